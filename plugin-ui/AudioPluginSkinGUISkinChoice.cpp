#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"

#include "core/FilePath.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin/AudioPluginDefaultSettings.h"

#include <algorithm>

namespace Tessik::Audio::Plugin {

void CAudioPluginSkinGUI::CSkinChoice::SetSkinForPreset(const char* path)
{
    CStateWrite write(m_gui);
    System::CFilePath normalised(path != nullptr ? path : "");
    normalised.Normalize();
    if (m_gui.m_skinFile == Core::CCharString(normalised.GetPath()))
        return;
    m_gui.m_skinFile = normalised.GetPath();
    m_gui.m_useGlobalSkin = false;
    m_gui.m_tracking->NotifyStateEdited();
    m_gui.m_tracking->RecordUndoState();
    m_gui.m_loader->RequestReload();
}

bool CAudioPluginSkinGUI::CSkinChoice::SelectSkin(const char* path)
{
    CStateWrite write(m_gui);
    const Core::CCharString previous = m_gui.m_skinFile;
    const bool previousGlobal = m_gui.m_useGlobalSkin;
    m_gui.m_skinFile = path;
    m_gui.m_useGlobalSkin = false;
    if (m_gui.m_loader->LoadSkinWithFallback()) {
        m_gui.m_tracking->NotifyStateEdited();
        m_gui.m_tracking->RecordUndoState();
        return true;
    }
    if (m_gui.m_skinFile == previous)
        m_gui.m_useGlobalSkin = previousGlobal;
    return false;
}

void CAudioPluginSkinGUI::CSkinChoice::UseGlobalSkin()
{
    CStateWrite write(m_gui);
    if (m_gui.m_useGlobalSkin)
        return;
    m_gui.m_useGlobalSkin = true;
    const Core::CCharString path = m_gui.m_skinPaths->GetDefaultSkinPath(m_gui.m_skinFile);
    if (path == m_gui.m_skinFile)
        return;
    m_gui.m_skinFile = path;
    m_gui.m_loader->LoadSkinWithFallback();
    m_gui.m_tracking->NotifyStateEdited();
    m_gui.m_tracking->RecordUndoState();
}

void CAudioPluginSkinGUI::CSkinChoice::LoadSkinForPreset()
{
    CStateWrite write(m_gui);
    const Core::CCharString previous = m_gui.m_skinFile;
    const bool previousGlobal = m_gui.m_useGlobalSkin;
    m_gui.m_useGlobalSkin = false;
    if (!m_gui.m_loader->ChooseSkinFile()) {
        // A failed choice may have replaced the skin: the previous one comes back.
        const bool changed = !(m_gui.m_skinFile == previous);
        if (changed)
            m_gui.m_skinFile = previous;
        if (!changed || !m_gui.m_loader->LoadSkinWithFallback()) {
            m_gui.m_useGlobalSkin = previousGlobal;
            return;
        }
    }
    m_gui.m_useGlobalSkin = false;
    m_gui.m_tracking->NotifyStateEdited();
    m_gui.m_tracking->RecordUndoState();
}

void CAudioPluginSkinGUI::CSkinChoice::SaveAsGlobalSkin()
{
    CStateWrite write(m_gui);
    IAudioPluginDefaultSettings* settings = m_gui.m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return;
    m_gui.m_tracking->SetModified(!m_gui.m_useGlobalSkin);
    m_gui.m_useGlobalSkin = true;
    char* stored = nullptr;
    settings->GetSkinFile(stored);
    Core::CCharString global;
    if (stored != nullptr)
        global.Adopt(stored);
    if (!(global == m_gui.m_skinFile))
        m_gui.m_skinPaths->StoreGlobalSkin(m_gui.m_skinFile.GetCString());
}

void CAudioPluginSkinGUI::CSkinChoice::SetZoomPercent(double percent)
{
    const double zoom = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent) / 100.0;
    if (zoom == m_gui.m_zoom)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
        m_gui.m_zoom = zoom;
    }
    m_gui.m_tracking->NotifyStateEdited();
    m_gui.m_loader->RequestReload();
    m_gui.m_tracking->PostUndoState();
}

void CAudioPluginSkinGUI::CSkinChoice::SetSkinFileText(const char* path)
{
    if (path == nullptr || m_gui.m_skinFile == path)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
        m_gui.m_skinFile = path;
    }
    m_gui.m_loader->RequestReload();
    m_gui.m_tracking->PostUndoState();
}

void CAudioPluginSkinGUI::CSkinChoice::ReloadSkin()
{
    m_gui.m_loader->ReloadSkin();
}

} // namespace Tessik::Audio::Plugin
