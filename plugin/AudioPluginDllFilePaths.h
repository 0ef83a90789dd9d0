// The data paths of this plug-in library: computed once from where the library lies and from its package
// description (maker, family, variant).
#pragma once

#include "plugin/AudioPluginDataPath.h"

namespace Tessik::Audio::Plugin {

class IPackageInfo;

class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
    // Null: the default maker, no family and no variant.
    explicit CAudioPluginDllFilePaths(const IPackageInfo* package = nullptr);
};

} // namespace Tessik::Audio::Plugin
