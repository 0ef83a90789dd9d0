/*
 * Resolves skin file paths on demand: it keeps no paths of its own and asks the plug-in's
 * connections on each call. The lookup falls from the global skin to the factory default and, when
 * no source is connected, to the path the caller passed in.
 */
#include "plugin-ui/AudioPluginSkinGUIPaths.h"

#include "core/FileSystem.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::AdoptText;
using SkinGUIDetail::IsInside;

Core::CCharString CSkinPaths::GetFactoryDefaultSkinPath(const Core::CCharString& current) const
{
    // Connected settings decide alone: their answer is returned even when it is empty, and the
    // data path is asked only without them.
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings()) {
        char* path = nullptr;
        settings->GetDefaultSkinFile(path);
        return AdoptText(path);
    }
    if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths())
        return Core::CCharString(paths->GetDefaultSkinFilePath());
    return current;
}

Core::CCharString CSkinPaths::GetDefaultSkinPath(const Core::CCharString& current) const
{
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return GetFactoryDefaultSkinPath(current);
    char* path = nullptr;
    settings->GetSkinFile(path);
    Core::CCharString global = AdoptText(path);
    // A global skin that is unset or whose file has since been deleted falls back here, so a stale
    // setting does not reach the caller.
    if (global.IsEmpty() || !System::FileExists(global.GetCString()))
        return GetFactoryDefaultSkinPath(current);
    return global;
}

void CSkinPaths::StoreGlobalSkin(const char* path) const
{
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings()) {
        settings->SetSkinFile(path);
        // A failed save is only reported; the new path stays set in the settings object.
        if (!settings->Save())
            std::fprintf(stderr, "The global skin '%s' could not be saved in the settings\n", path);
    }
}

bool CSkinPaths::IsTrustedSkinPath(const char* path) const
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths == nullptr)
        return true;
    return IsInside(path, paths->GetSkinsFolder()) || IsInside(path, paths->GetUserSkinsFolder()) ||
           IsInside(path, paths->GetDataFolder());
}

} // namespace Tessik::Audio::Plugin
