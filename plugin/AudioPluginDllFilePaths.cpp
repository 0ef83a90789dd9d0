/*
 * Hands a module's file path, with the package's maker, family and variant, to the base's
 * ComputePaths once, inside the constructor; without a package all three strings go in as null.
 */
#include "plugin/AudioPluginDllFilePaths.h"

#include "core/Module.h"
#include "dsp/PackageInfo.h"

namespace Tessik::Audio::Plugin {

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package)
{
    const System::CModule module(static_cast<const void*>(nullptr));
    ComputePaths(module.GetFilePath(), package != nullptr ? package->GetMaker() : nullptr,
                 package != nullptr ? package->GetFamily() : nullptr,
                 package != nullptr ? package->GetVariant() : nullptr);
}

} // namespace Tessik::Audio::Plugin
