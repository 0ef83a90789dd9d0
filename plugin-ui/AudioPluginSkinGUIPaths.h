// Where the global and the factory default skins are, and where a skin a state names may come from.
#pragma once

#include "core/CharString.h"
#include "plugin/GUIConnections.h"

namespace Tessik::Audio::Plugin {

class CSkinPaths
{
public:
    explicit CSkinPaths(const CGUIConnections& connections) : m_connections(connections) {}

    // The global skin of the global settings, or the factory default skin when that file does not exist;
    // current unchanged without global settings.
    Core::CCharString GetDefaultSkinPath(const Core::CCharString& current) const;
    Core::CCharString GetFactoryDefaultSkinPath(const Core::CCharString& current) const;
    void StoreGlobalSkin(const char* path) const;
    // Whether a skin path read from a state or a preset lies in a folder this plug-in installs or keeps skins in.
    bool IsTrustedSkinPath(const char* path) const;

private:
    const CGUIConnections& m_connections;
};

} // namespace Tessik::Audio::Plugin
