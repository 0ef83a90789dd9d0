#include "plugin-ui/AudioPluginSkinGUILoader.h"

#include "core/FileSystem.h"
#include "gui/FileDialog.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/AudioPluginSkinGUIWindow.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "skin/bindings/GUISkinWidget.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::AdoptText;
using SkinGUIDetail::IsInside;

// ---- skin paths ----

Core::CCharString CAudioPluginSkinGUI::CSkinPaths::GetFactoryDefaultSkinPath(const Core::CCharString& current) const
{
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings()) {
        char* path = nullptr;
        settings->GetDefaultSkinFile(path);
        return AdoptText(path);
    }
    if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths())
        return Core::CCharString(paths->GetDefaultSkinFilePath());
    return current;
}

Core::CCharString CAudioPluginSkinGUI::CSkinPaths::GetDefaultSkinPath(const Core::CCharString& current) const
{
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return GetFactoryDefaultSkinPath(current);
    char* path = nullptr;
    settings->GetSkinFile(path);
    Core::CCharString global = AdoptText(path);
    if (global.IsEmpty() || !System::FileExists(global.GetCString()))
        return GetFactoryDefaultSkinPath(current);
    return global;
}

void CAudioPluginSkinGUI::CSkinPaths::StoreGlobalSkin(const char* path) const
{
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings()) {
        settings->SetSkinFile(path);
        if (!settings->Save())
            std::fprintf(stderr, "The global skin '%s' could not be saved in the settings\n", path);
    }
}

bool CAudioPluginSkinGUI::CSkinPaths::IsTrustedSkinPath(const char* path) const
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths == nullptr)
        return true;
    return IsInside(path, paths->GetSkinsFolder()) || IsInside(path, paths->GetUserSkinsFolder()) ||
           IsInside(path, paths->GetDataFolder());
}

// ---- loading ----

int CAudioPluginSkinGUI::CSkinLoader::ShowError(const char* text)
{
    return m_gui.m_window->ShowError(text, "Error");
}

bool CAudioPluginSkinGUI::CSkinLoader::LoadSkin(void* parent)
{
    m_gui.m_window->SetLoading(true);
    bool result = true;
    const double scale = m_gui.m_skinChoice->GetLoadScale();
    if (m_forceReload || !m_gui.m_skin->IsLoaded(m_gui.m_skinFile.GetCString(), scale)) {
        m_forceReload = false;
        m_gui.m_skin->Unload();
        if (m_gui.m_builtIns != nullptr)
            m_gui.m_builtIns->DeleteSetupCommands();
        result = System::FileExists(m_gui.m_skinFile.GetCString()) &&
                 m_gui.m_skin->Load(m_gui.m_skinFile.GetCString(), scale);
    }
    if (result && !m_gui.m_skin->IsCreated())
        result = parent != nullptr && m_gui.m_window->Create(parent);
    m_gui.m_window->SetLoading(false);
    m_gui.m_window->ReportSizeChange();
    return result;
}

bool CAudioPluginSkinGUI::CSkinLoader::LoadSkinWithFallback(bool interactive)
{
    CStateWrite write(m_gui);
    // Nothing to load into before the first Open.
    if (m_gui.m_skin == nullptr)
        return false;
    // A new load answers for the skin: a choice still due for an earlier one is no longer asked.
    m_choiceDue = false;
    m_factoryFailed = false;
    if (m_gui.m_genericEditor) {
        m_gui.m_useGlobalSkin = false;
        return LoadSkin(m_gui.m_window->GetParent());
    }
    const Core::CCharString global = m_gui.m_skinPaths->GetDefaultSkinPath(m_gui.m_skinFile);
    if (m_gui.m_skinFile.IsEmpty() || m_gui.m_useGlobalSkin || !System::FileExists(m_gui.m_skinFile.GetCString())) {
        m_gui.m_skinFile = global;
        m_gui.m_useGlobalSkin = true;
    }
    bool loaded = LoadSkin(m_gui.m_window->GetParent());
    if (!loaded && interactive) {
        ShowError(kLoadErrorText);
        loaded = ChooseSkinFile();
    } else if (!loaded) {
        m_choiceDue = true;
        m_choiceGlobal = m_gui.m_useGlobalSkin;
        m_failedSkinFile = m_gui.m_skinFile;
    }
    if (!loaded && !LoadFallbackSkin()) {
        if (interactive)
            ShowError(kFactoryErrorText);
        else
            m_factoryFailed = true;
        return false;
    }
    StoreGlobalSkinIfChanged();
    return true;
}

bool CAudioPluginSkinGUI::CSkinLoader::LoadSkinHeld()
{
    // Opened by a hosting skin at the user's request: its reports show at once.
    if (m_gui.m_genericEditor)
        return LoadSkinWithFallback();
    // A host asking for the rectangle, even one with no user at all, must not wait for a modal loop.
    CReportHold hold(m_heldReports);
    return LoadSkinWithFallback(false);
}

bool CAudioPluginSkinGUI::CSkinLoader::LoadFallbackSkin()
{
    if (!m_gui.m_useGlobalSkin) {
        m_gui.m_useGlobalSkin = true;
        m_gui.m_skinFile = m_gui.m_skinPaths->GetDefaultSkinPath(m_gui.m_skinFile);
        if (LoadSkin(m_gui.m_window->GetParent()))
            return true;
    }
    const Core::CCharString factory = m_gui.m_skinPaths->GetFactoryDefaultSkinPath(m_gui.m_skinFile);
    // The file that just failed fails again, and its report would show twice.
    if (factory == m_gui.m_skinFile)
        return false;
    m_gui.m_skinFile = factory;
    return LoadSkin(m_gui.m_window->GetParent());
}

void CAudioPluginSkinGUI::CSkinLoader::StoreGlobalSkinIfChanged()
{
    if (m_gui.m_useGlobalSkin && m_gui.m_skinFile != m_gui.m_skinPaths->GetDefaultSkinPath(m_gui.m_skinFile))
        m_gui.m_skinPaths->StoreGlobalSkin(m_gui.m_skinFile.GetCString());
}

void CAudioPluginSkinGUI::CSkinLoader::ShowHeldReports()
{
    CStateWrite write(m_gui);
    if (m_gui.m_skin == nullptr || !m_gui.m_skin->IsCreated())
        return;
    m_heldReports.ShowAll(m_gui.GetWindow());
    if (!m_choiceDue)
        return;
    m_choiceDue = false;
    // What the fallback left loaded (or the factory default skin that failed too) stays on a cancel.
    const Core::CCharString fallback = m_gui.m_skinFile;
    const bool factoryFailed = m_factoryFailed;
    m_factoryFailed = false;
    m_gui.m_useGlobalSkin = m_choiceGlobal;
    // The dialog starts at the skin that failed, as it would have inside the load.
    m_gui.m_skinFile = m_failedSkinFile;
    ShowError(kLoadErrorText);
    if (ChooseSkinFile()) {
        StoreGlobalSkinIfChanged();
        return;
    }
    m_gui.m_skinFile = fallback;
    m_gui.m_useGlobalSkin = true;
    // A failed choice unloaded the fallback: it loads again (unchanged otherwise).
    if (factoryFailed || !LoadSkin(m_gui.m_window->GetParent()))
        ShowError(kFactoryErrorText);
}

bool CAudioPluginSkinGUI::CSkinLoader::ChooseSkinFile()
{
    for (;;) {
        GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(m_gui.m_useGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFilter("Skin Files (*.xml)", "*.xml");
        if (System::FileExists(m_gui.m_skinFile.GetCString()))
            dialog.SetFileName(m_gui.m_skinFile.GetCString());
        Core::CCharString path;
        if (!m_gui.m_window->AskForFile(dialog, path))
            return false;
        m_gui.m_skinFile = path;
        if (LoadSkin(m_gui.m_window->GetParent()))
            return true;
        ShowError(kRetryErrorText);
    }
}

void CAudioPluginSkinGUI::CSkinLoader::RequestReload()
{
    if (m_reloadPosted || m_gui.m_skin == nullptr || !m_gui.m_skin->IsCreated())
        return;
    m_reloadPosted = m_gui.m_skin->GetThreadInvoker().InvokeAsync(
        new CPostedCall(m_gui.m_alive, [](CAudioPluginSkinGUI& gui) { gui.m_loader->OnReloadPosted(); }), true);
}

void CAudioPluginSkinGUI::CSkinLoader::OnReloadPosted()
{
    CStateWrite write(m_gui);
    if (!m_reloadPosted)
        return;
    m_reloadPosted = false;
    // Any call of the host that pumps the window's thread may run it.
    LoadSkinHeld();
}

void CAudioPluginSkinGUI::CSkinLoader::ReloadSkin()
{
    m_forceReload = true;
    RequestReload();
}

void CAudioPluginSkinGUI::CSkinLoader::ForgetReports()
{
    m_heldReports.Clear();
    m_choiceDue = false;
    m_factoryFailed = false;
}

} // namespace Tessik::Audio::Plugin
