#include "plugin-ui/AudioPluginSkinGUILoader.h"

#include "core/FileSystem.h"
#include "gui/FileDialog.h"
#include "gui/PlatformShims.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIExtensions.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/AudioPluginSkinGUIState.h"
#include "plugin-ui/AudioPluginSkinGUIWindow.h"
#include "plugin-ui/PluginModelObjects.h"
#include "plugin-ui/SkinModelPublisher.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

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

// ---- the skin widget ----

CAudioPluginSkinGUI::CSkinLoader::CSkinLoader(CAudioPluginSkinGUI& gui) : m_gui(gui)
{
}

CAudioPluginSkinGUI::CSkinLoader::~CSkinLoader() = default;

void CAudioPluginSkinGUI::CSkinLoader::MakeSkinWidget()
{
    if (m_gui.m_skin != nullptr)
        return;
    // The process's vocabulary with the plug-in's constants, action types, widget types and the editor's own
    // objects for every skin this widget parses.
    m_vocabulary = std::make_unique<AppEngine::CSkinUIVocabulary>(AppEngine::CSkinUIVocabulary::GetDefault());
    m_vocabulary->AddActionTypes(
        [this](AppEngine::CSkinModelFactory& factory) { m_gui.m_extensions->RegisterActionTypes(factory); });
    m_gui.m_extensions->AddWidgetTypes(*m_vocabulary);
    AddSkinModelPublisher(*m_vocabulary, "plug-in editor objects",
                          [this](AppEngine::ISkinModel& model, const AppEngine::ISkinModel::IdSet& used) {
                              if (m_gui.m_builtIns != nullptr)
                                  m_gui.m_builtIns->Publish(model, used);
                          });
    m_gui.m_skin = std::make_unique<AppEngine::CGUISkinWidget>(m_gui.m_connections.GetModelContext(), *m_vocabulary);
    m_gui.m_tracking->Follow(*m_gui.m_skin, true);
    // The plug-in's objects in each skin, for the identifiers it uses.
    m_gui.m_skin->SetPreparedStep([this](AppEngine::ISkinModel& model) {
        PublishPluginObjectsInSkin(m_gui.m_connections, model, &m_gui.m_skin->GetModelChangeCommand(),
                                   &m_gui.m_skin->GetChangeCountCommand());
    });
    m_gui.m_builtIns = std::make_unique<CBuiltIns>(m_gui);
    m_gui.m_stateFormat->RestoreSkinState(*m_gui.m_skin);
}

void CAudioPluginSkinGUI::CSkinLoader::DeleteSkinWidget()
{
    if (m_gui.m_skin == nullptr)
        return;
    m_gui.m_window->Destroy();
    // Also when the window went without us: the copies' timer runs on the skin widget.
    m_gui.m_stateCopies->Stop();
    m_gui.m_tracking->Follow(*m_gui.m_skin, false);
    m_gui.m_stateFormat->KeepSkinState(*m_gui.m_skin);
    m_gui.m_skin->Unload();
    m_gui.m_builtIns->DeleteSetupCommands();
    m_gui.m_skin.reset();
    // The unloaded skin no longer reaches them.
    m_gui.m_builtIns.reset();
}

// ---- loading ----

int CAudioPluginSkinGUI::CSkinLoader::ShowError(const char* text)
{
    return m_gui.m_window->ShowError(text, "Error");
}

bool CAudioPluginSkinGUI::CSkinLoader::AskToChoose(const char* text)
{
    // The text offers a choice or a cancel: the box has the two buttons it names. A box closed without a
    // button is a cancel.
    std::fprintf(stderr, "Error: %s\n", text);
    GUI::CMessageBoxDescription box;
    box.owner = static_cast<GUI::NativeWindow>(m_gui.GetWindow());
    box.text = text;
    box.caption = "Error";
    box.buttons[0] = "OK";
    box.buttons[1] = "Cancel";
    box.buttonsCount = 2;
    box.iconType = 2;
    return GUI::ShowCustomMessageBox(box) == 0;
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
    // A new load answers for the skin: what an earlier one left to report is no longer reported.
    m_factoryFailed = false;
    if (m_gui.m_skinChoice->IsGenericEditor()) {
        m_gui.m_useGlobalSkin = false;
        return LoadSkin(m_gui.m_window->GetParent());
    }
    const Core::CCharString global = m_gui.m_skinPaths->GetDefaultSkinPath(m_gui.m_skinFile);
    if (m_gui.m_skinFile.IsEmpty() || m_gui.m_useGlobalSkin || !System::FileExists(m_gui.m_skinFile.GetCString())) {
        m_gui.m_skinFile = global;
        m_gui.m_useGlobalSkin = true;
    }
    bool loaded = LoadSkin(m_gui.m_window->GetParent());
    // Cancel loads the default skin, as the box says.
    if (!loaded && interactive && AskToChoose(kLoadErrorText))
        loaded = ChooseSkinFile();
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
    if (m_gui.m_skinChoice->IsGenericEditor())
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
    // No file dialog here: it would hold the host's idle in its loop until a user answered. The fallback that
    // loaded stays, the one report says why, and the skins menu picks another skin.
    if (m_factoryFailed)
        m_heldReports.Add(CHeldReports::EKind::Error, kFactoryErrorText, "Error");
    m_factoryFailed = false;
    m_heldReports.ShowAll(m_gui.GetWindow());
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
        if (!AskToChoose(kRetryErrorText))
            return false;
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
    m_factoryFailed = false;
}

} // namespace Tessik::Audio::Plugin
