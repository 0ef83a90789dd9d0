// The editor's own actions and objects in its skins, made for every load and only for the identifiers the
// skin uses; the preset, help and about operations behind them; the action types the editor adds.
#include "core/CStringUtils.h"
#include "core/Clipboard.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/MessageBoxProvider.h"
#include "datamodel/ActionWrapper.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamValueToText.h"
#include "dsp/FilterProductInfo.h"
#include "gui/FileDialog.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/GUISkinAboutDialog.h"
#include "plugin-ui/LoadPresetAction.h"
#include "plugin-ui/PluginModelObjects.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/HistoryManager.h"
#include "plugin/PresetsManager.h"
#include "serialization/ObjectClipboard.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessik::Audio::Plugin {

namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstAction;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

constexpr int kBooleanParam = 0;
constexpr int kContinuousParam = 2;
constexpr double kMinZoomPercent = 70.0;
constexpr double kMaxZoomPercent = 200.0;

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

class CAudioPluginSkinGUI::CUndoStateCommand : public virtual Core::ICommand
{
public:
    explicit CUndoStateCommand(std::shared_ptr<CAliveToken> token) : m_token(std::move(token)) {}
    void Execute() override;

private:
    std::shared_ptr<CAliveToken> m_token;
};

// ---- the action table ----

namespace {

using Editor = CAudioPluginSkinGUI;

template <class M, class G = std::nullptr_t>
IConstAction* MakeAsync(System::IThreadInvoker* invoker, Editor* gui, const char* name, M run, G enabled = nullptr)
{
    DataModel::Objects::TConstAsyncActionWrapper<Editor>* action = nullptr;
    if constexpr (std::is_null_pointer_v<G>)
        action = new DataModel::Objects::TConstAsyncActionWrapper<Editor>(invoker, gui, run);
    else
        action = new DataModel::Objects::TConstAsyncActionWrapper<Editor>(invoker, gui, run, enabled,
                                                                          &Editor::GetActionsChangedEvent);
    action->GetWritableInfo().SetName(name);
    return action;
}

template <class M, class G = std::nullptr_t>
IConstAction* MakeImmediate(Editor* gui, const char* name, M run, G enabled = nullptr)
{
    DataModel::Objects::TActionWrapper<Editor>* action = nullptr;
    if constexpr (std::is_null_pointer_v<G>)
        action = new DataModel::Objects::TActionWrapper<Editor>(gui, run);
    else
        action = new DataModel::Objects::TActionWrapper<Editor>(gui, run, enabled, &Editor::GetActionsChangedEvent);
    action->GetWritableInfo().SetName(name);
    return action;
}

} // namespace

void CAudioPluginSkinGUI::CreateBuiltIns()
{
    m_builtIns = std::make_unique<CBuiltIns>();
    System::IThreadInvoker* invoker = &m_skin->GetThreadInvoker();
    auto add = [this](const char* id, IConstAction* action) {
        m_builtIns->actions.push_back({id, std::unique_ptr<IConstAction>(action)});
    };
    add("OpenMenu", MakeAsync(invoker, this, "", &Editor::ShowMainMenu));
    add("OpenPresetsMenu", MakeAsync(invoker, this, "Presets", &Editor::ShowPresetsMenu));
    add("DisplayAbout", MakeAsync(invoker, this, "About", &Editor::DisplayAbout));
    add("OpenManual", MakeImmediate(this, "User Manual", &Editor::OpenManual, &Editor::IsManualAvailable));
    add("OpenWebsite",
        MakeImmediate(this, "Check for Updates", &Editor::OpenProductWebPage, &Editor::IsProductPageSet));
    // The dialogs are modal: they run after the click that asked for them has returned.
    CreateSettingsCommands();
    add("OpenPresetSettings", MakeAsync(invoker, this, "Preset Settings...", &Editor::OpenPresetSettings));
    add("OpenGlobalSettings", MakeAsync(invoker, this, "Global Settings...", &Editor::OpenGlobalSettings));
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager()) {
        using History = Serialization::IHistoryManager;
        using Step = DataModel::Objects::TConstAsyncActionWrapper<History>;
        auto* undo =
            new Step(invoker, history, &History::StepBack, &History::CanStepBack, &History::GetCanStepBackChangedEvent);
        undo->GetWritableInfo().SetName("Undo");
        add("Undo", undo);
        auto* redo = new Step(invoker, history, &History::StepForward, &History::CanStepForward,
                              &History::GetCanStepForwardChangedEvent);
        redo->GetWritableInfo().SetName("Redo");
        add("Redo", redo);
    }
    if (m_connections.GetPresetsManager() != nullptr) {
        add("LoadPreset", MakeAsync(invoker, this, "Load...", &Editor::LoadPresetWithDialog));
        add("SavePreset", MakeImmediate(this, "Save As...", &Editor::SavePresetAs, &Editor::IsPresetSavingAllowed));
        add("SaveCurrentPreset", MakeImmediate(this, "Save", &Editor::SavePreset, &Editor::IsSaveEnabled));
        add("RevertCurrentPreset", MakeAsync(invoker, this, "Revert", &Editor::RevertPreset, &Editor::IsRevertEnabled));
        add("SaveAsDefaultPreset",
            MakeImmediate(this, "Save As User Default", &Editor::SaveAsUserDefault, &Editor::IsPresetSavingAllowed));
        add("NextPreset", MakeAsync(invoker, this, "Next Preset", &Editor::LoadNextPreset));
        add("PreviousPreset", MakeAsync(invoker, this, "Previous Preset", &Editor::LoadPreviousPreset));
    }
    add("ResetPresetMIDISettings",
        MakeImmediate(this, "Use Global Control Settings", &Editor::UseGlobalControlSettings));
    add("SavePresetMIDISettingsAsGlobal",
        MakeImmediate(this, "Save As Global Control Settings", &Editor::SaveAsGlobalControlSettings));
    if (m_connections.GetMIDIController() != nullptr)
        add("Show_AllControls_Setup",
            MakeAsync(invoker, this, "Control Settings Window...", &Editor::OpenAllControlsSettings));
    add("gui.Reload", MakeImmediate(this, "Reload Skin", &Editor::ReloadSkin));
}

IConstAction* CAudioPluginSkinGUI::FindBuiltInAction(const char* id) const
{
    if (m_builtIns == nullptr || id == nullptr)
        return nullptr;
    for (const CBuiltIns::CEntry& entry : m_builtIns->actions)
        if (entry.id == id)
            return entry.action.get();
    return nullptr;
}

// ---- publishing ----

void CAudioPluginSkinGUI::PublishBuiltIns(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used)
{
    if (m_builtIns == nullptr)
        return;
    using ConstString = DataModel::TConstCaptureValueWrapper<Editor, IConstStringInfo, CStringInfo, const char*>;
    using String = DataModel::TCaptureValueWrapper<Editor, IConstStringInfo, CStringInfo, const char*>;
    using ConstParam = DataModel::TConstCaptureValueWrapper<Editor, IConstParamInfo, CParamInfo, double>;
    using Param = DataModel::TCaptureValueWrapper<Editor, IConstParamInfo, CParamInfo, double>;
    // An object the model has already stays.
    const auto wanted = [&](const char* id) {
        return used.IsExposed(id) && model.GetObjects().GetObject(id) == nullptr;
    };

    if (m_connections.GetPresetsManager() != nullptr) {
        if (wanted("current_preset.name")) {
            auto* name = new ConstString(this, &Editor::GetCurrentPresetName, &m_presetNameChangedEvent);
            name->GetWritableInfo().CopyFrom(CStringInfo("Preset Name", nullptr, "No Name"));
            model.ExposeConstString("current_preset.name", static_cast<AppEngine::CStringForms::ConstObject*>(name),
                                    &used, 1);
        }
        const struct
        {
            const char* id;
            const char* (Editor::*getter)() const;
            void (Editor::*setter)(const char*);
        } paths[] = {{"current_preset.absolute_path", &Editor::GetPresetFileText, &Editor::SetPresetPath},
                     {"current_preset.path", &Editor::GetRelativePresetPath, &Editor::SetRelativePresetPath}};
        for (const auto& path : paths) {
            if (!wanted(path.id))
                continue;
            auto* text = new String(this, path.getter, path.setter, &m_presetPathChangedEvent);
            text->GetWritableInfo().CopyFrom(CStringInfo("Preset Path", nullptr, ""));
            model.ExposeString(path.id, static_cast<AppEngine::CStringForms::Object*>(text), &used, 1);
        }
        if (wanted("current_preset.modified")) {
            auto* modified = new ConstParam(this, &Editor::GetModifiedValue, &m_modifiedChangedEvent);
            modified->GetWritableInfo().CopyFrom(CParamInfo(kBooleanParam, 0, 1, 0, "Preset Modified"));
            model.ExposeConstParam("current_preset.modified",
                                   static_cast<AppEngine::CParamForms::ConstObject*>(modified), &used, 1);
        }
    }
    if (wanted("gui.zoom")) {
        auto* zoom = new Param(this, &Editor::GetZoomPercent, &Editor::SetZoomPercent);
        CParamInfo info(kContinuousParam, kMinZoomPercent, kMaxZoomPercent, 100, "Zoom", "%");
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
        zoom->GetWritableInfo().CopyFrom(info);
        model.ExposeParam("gui.zoom", static_cast<AppEngine::CParamForms::Object*>(zoom), &used, 1);
    }
    if (wanted("gui.skin_file")) {
        auto* skin = new String(this, &Editor::GetSkinFile, &Editor::SetSkinFileText);
        skin->GetWritableInfo().CopyFrom(
            CStringInfo("Skin File", nullptr, GetDefaultSkinPath(m_skinFile).GetCString()));
        model.ExposeString("gui.skin_file", static_cast<AppEngine::CStringForms::Object*>(skin), &used, 1);
    }

    using Enabled = DataModel::TConstCaptureValueWrapper<IConstAction, IConstParamInfo, CParamInfo, bool>;
    for (const CBuiltIns::CEntry& entry : m_builtIns->actions) {
        if (!wanted(entry.id.c_str()))
            continue;
        model.ExposeAction(entry.id.c_str(), entry.action.get(), &used, 0);
        const std::string enabledId = entry.id + ".enabled";
        if (!wanted(enabledId.c_str()))
            continue;
        auto* enabled =
            new Enabled(entry.action.get(), &Core::IConstEnable::IsEnabled, &entry.action->GetEnableChangedEvent());
        CParamInfo info(kBooleanParam, 0, 1, entry.action->IsEnabled() ? 1 : 0, enabledId.c_str());
        info.SetValueToText(new DataModel::Objects::CEnumToText("disabled;enabled", 0), true);
        enabled->GetWritableInfo().CopyFrom(info);
        model.ExposeConstParam(enabledId.c_str(), static_cast<AppEngine::CParamForms::ConstObject*>(enabled), &used, 1);
    }
    PublishSetupCommands(model, used);
}

void CAudioPluginSkinGUI::RegisterActionTypes(AppEngine::CSkinModelFactory& factory)
{
    DefinePluginConstants(m_connections, factory);
    if (m_connections.GetPresetsManager() != nullptr)
        factory.AddBuiltInActionFactory("LoadPresetFile", new CLoadPresetActionFactory(this), true);
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions != nullptr && extensions->addHostActionTypes != nullptr)
        extensions->addHostActionTypes(factory, &m_hostLock, &m_hostChangeCommand);
    // Each model factory gets copies: it owns what it is given.
    for (const CCustomActionType& type : m_customActionTypes)
        factory.AddCustomActionFactory(type.name.c_str(), type.factory->Clone(), true);
    for (const auto& [name, value] : m_variables)
        factory.SetVariable(name.c_str(), value.c_str());
}

bool CAudioPluginSkinGUI::AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                                 bool owned)
{
    std::unique_ptr<AppEngine::ICustomActionFactory> kept(owned ? factory : nullptr);
    if (factory == nullptr || Core::StrIsEmpty(typeName))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const CCustomActionType& type : m_customActionTypes)
        if (type.name == typeName)
            return false;
    m_customActionTypes.push_back({typeName, std::move(kept), factory});
    return true;
}

void CAudioPluginSkinGUI::SetVariable(const char* name, const char* value)
{
    if (Core::StrIsEmpty(name))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_variables.emplace_back(name, value != nullptr ? value : "");
}

void CAudioPluginSkinGUI::OnHostedPluginChanged()
{
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (!m_presetLoading && !m_stateLoading && (history == nullptr || !history->IsApplyingState()))
        SetModified(true);
}

bool CAudioPluginSkinGUI::AddCustomWidgetFactory(const char* elementName,
                                                 const AppEngine::ICustomWidgetFactory* factory, bool owned)
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions == nullptr || extensions->addCustomWidgetFactory == nullptr || factory == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_customWidgetTypes.push_back({TextOrEmpty(elementName), factory, owned});
    return true;
}

// ---- zoom and skin file ----

void CAudioPluginSkinGUI::SetZoomPercent(double percent)
{
    const double zoom = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent) / 100.0;
    if (zoom == m_zoom)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_zoom = zoom;
    }
    NotifyStateEdited();
    RequestReload();
    PostUndoState();
}

void CAudioPluginSkinGUI::SetSkinFileText(const char* path)
{
    if (path == nullptr || m_skinFile == path)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_skinFile = path;
    }
    RequestReload();
    PostUndoState();
}

void CAudioPluginSkinGUI::ReloadSkin()
{
    m_forceReload = true;
    RequestReload();
}

// ---- presets ----

bool CAudioPluginSkinGUI::IsPresetSavingAllowed() const
{
    CAudioPluginOptions options;
    return m_connections.GetOptions(options).stateSerialization;
}

void CAudioPluginSkinGUI::SetPresetPath(const char* path)
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr || path == nullptr)
        return;
    System::CFilePath normalised(path);
    normalised.Normalize();
    presets->SetCurrentPresetFilePath(normalised.GetPath());
    SetModified(true);
    RefreshPresetState();
}

void CAudioPluginSkinGUI::SetRelativePresetPath(const char* path)
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths == nullptr || Core::StrIsEmpty(path))
        return;
    for (const char* folder : {paths->GetFactoryPresetsFolder(), paths->GetUserPresetsFolder()}) {
        if (Core::StrIsEmpty(folder))
            continue;
        const Core::CCharString candidate = System::JoinPath(folder, path);
        if (System::FileExists(candidate.GetCString())) {
            SetPresetPath(candidate.GetCString());
            return;
        }
    }
    std::fprintf(stderr, "The preset '%s' is in neither presets folder\n", path);
}

bool CAudioPluginSkinGUI::LoadPresetWithDialog()
{
    if (m_connections.GetPresetsManager() == nullptr)
        return false;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths()) {
        const Core::CCharString initial = !m_savablePresetPath.IsEmpty()
                                              ? m_savablePresetPath
                                              : System::JoinPath(paths->GetUserPresetsFolder(), "Preset File");
        dialog.SetFileName(initial.GetCString());
    }
    Core::CCharString path;
    if (!AskForFile(dialog, path))
        return false;
    if (LoadPresetFile(path.GetCString(), nullptr))
        return true;
    ShowPresetError("Could not load preset file. Invalid preset file.", "Load Preset Error");
    return false;
}

void CAudioPluginSkinGUI::StepPreset(void (IPresetsManager::*step)())
{
    if (IPresetsManager* presets = m_connections.GetPresetsManager()) {
        BeginPresetLoad();
        (presets->*step)();
        EndPresetLoad(true);
    }
}

void CAudioPluginSkinGUI::LoadNextPreset()
{
    StepPreset(&IPresetsManager::NextPreset);
}

void CAudioPluginSkinGUI::LoadPreviousPreset()
{
    StepPreset(&IPresetsManager::PreviousPreset);
}

bool CAudioPluginSkinGUI::SaveAsUserDefault()
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    // The flag stays when nothing was saved.
    if (presets == nullptr || !presets->SaveDefaultPreset())
        return false;
    SetModified(false);
    PostUndoState();
    return true;
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
    if (IPresetsManager* presets = m_connections.GetPresetsManager())
        presets->RemoveDefaultPreset();
}

std::string CAudioPluginSkinGUI::GetClipboardCategory() const
{
    std::string category = "Preset_";
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths != nullptr && !Core::StrIsEmpty(paths->GetPackageKey()))
        return category + paths->GetPackageKey();
    if (const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo())
        category += std::string(TextOrEmpty(product->GetMaker())) + "_" + TextOrEmpty(product->GetName()) + "_";
    return category;
}

bool CAudioPluginSkinGUI::CopyPreset()
{
    Serialization::ISerializable* state = m_connections.GetPluginState();
    if (state == nullptr)
        return false;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    if (clipboard.Copy(*state, nullptr, GetClipboardCategory().c_str()))
        return true;
    ShowPresetError("Failed to copy preset to clipboard.", "Copy Preset Error");
    return false;
}

bool CAudioPluginSkinGUI::PastePreset()
{
    Serialization::ISerializable* state = m_connections.GetPluginState();
    if (state == nullptr)
        return false;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    const bool pasted = clipboard.Paste(*state, nullptr, GetClipboardCategory().c_str());
    if (!pasted)
        ShowPresetError("Could not paste preset from clipboard.", "Paste Preset Error");
    PostUndoState();
    return pasted;
}

bool CAudioPluginSkinGUI::CanPastePreset() const
{
    if (m_connections.GetPluginState() == nullptr)
        return false;
    const Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    return clipboard.HasData(nullptr, GetClipboardCategory().c_str());
}

// ---- undo ----

void CAudioPluginSkinGUI::CUndoStateCommand::Execute()
{
    if (m_token->gui != nullptr)
        m_token->gui->RecordUndoState();
}

void CAudioPluginSkinGUI::RecordUndoState()
{
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (history != nullptr && !history->IsApplyingState())
        history->PushState();
}

void CAudioPluginSkinGUI::PostUndoState()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    if (history == nullptr || history->IsApplyingState() || m_skin == nullptr || !m_skin->IsCreated())
        return;
    m_skin->GetThreadInvoker().InvokeAsync(new CUndoStateCommand(m_alive), true);
}

// ---- help and about ----

bool CAudioPluginSkinGUI::IsManualAvailable() const
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    return paths != nullptr && System::FileExists(paths->GetManualFilePath());
}

void CAudioPluginSkinGUI::OpenManual()
{
    if (IsManualAvailable())
        System::ShellOpen(m_connections.GetFilePaths()->GetManualFilePath(), nullptr);
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths != nullptr && System::FolderExists(paths->GetLegalFolder()))
        System::ShellOpen(paths->GetLegalFolder(), nullptr);
}

bool CAudioPluginSkinGUI::IsProductPageSet() const
{
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    return extensions != nullptr && !Core::StrIsEmpty(extensions->productWebPage);
}

void CAudioPluginSkinGUI::OpenProductWebPage()
{
    if (IsProductPageSet())
        System::ShellOpen(GetPluginGUIExtensions()->productWebPage, nullptr);
}

void CAudioPluginSkinGUI::GetAboutMessage(std::string& caption, std::string& text) const
{
    const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo();
    const std::string name = product != nullptr ? TextOrEmpty(product->GetName()) : "This Plug-in";
    caption = "About " + name;
    text = name;
    if (product != nullptr) {
        if (!Core::StrIsEmpty(product->GetVersion()))
            text += std::string(" (v") + product->GetVersion() + ")";
        if (!Core::StrIsEmpty(product->GetMaker()))
            text += std::string(", by ") + product->GetMaker();
    }
    CAudioPluginOptions options;
    if (m_connections.GetOptions(options).skinChoiceAllowed) {
        const AppEngine::CGUISkinWidget* skin = m_skin.get();
        const auto line = [&text](const char* label, const char* value) {
            if (!Core::StrIsEmpty(value))
                text += std::string(label) + value;
        };
        line("\nSkin: ", skin != nullptr ? skin->GetName() : nullptr);
        line("\nSkin design: ", skin != nullptr ? skin->GetAuthor() : nullptr);
        line("\nSkin comment: ", skin != nullptr ? skin->GetComment() : nullptr);
        text += std::string("\nTUIML engine version: ") + (skin != nullptr ? skin->GetEngineVersion() : "");
    }
    if (product != nullptr)
        text += std::string("\n\nLegal: ") + TextOrEmpty(product->GetLegalNotice());
    text += "\n\nBuilt on the Tessik framework.";
    const CPluginGUIExtensions* extensions = GetPluginGUIExtensions();
    if (extensions != nullptr && !Core::StrIsEmpty(extensions->frameworkWebPage))
        text += std::string(" ") + extensions->frameworkWebPage;
}

void CAudioPluginSkinGUI::DisplayAbout()
{
    const IAudioPluginDataPath* paths = m_connections.GetFilePaths();
    if (paths != nullptr && System::FileExists(paths->GetAboutFilePath())) {
        AppEngine::CGUISkinAboutDialog dialog(paths->GetAboutFilePath(), LoadScale());
        if (const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo()) {
            dialog.SetProductInfo(*product);
            const char* skinName = m_skin != nullptr ? m_skin->GetName() : nullptr;
            const char* author = m_skin != nullptr ? m_skin->GetAuthor() : nullptr;
            dialog.SetSkinConstant("SKIN_NAME", Core::StrIsEmpty(skinName) ? "No Name" : skinName);
            dialog.SetSkinConstant("SKIN_AUTHOR", Core::StrIsEmpty(author) ? "Unknown" : author);
            dialog.SetSkinConstant("SKIN_ENGINE_VERSION", m_skin != nullptr ? m_skin->GetEngineVersion() : "");
        }
        if (dialog.Create(static_cast<Win::HWND>(GetWindow()))) {
            m_aboutDialog = &dialog;
            dialog.SetVisible(true);
            dialog.RunModal(true);
            m_aboutDialog = nullptr;
            return;
        }
        std::fprintf(stderr, "The about skin '%s' could not be shown\n", paths->GetAboutFilePath());
    }
    std::string caption;
    std::string text;
    GetAboutMessage(caption, text);
    if (Core::IMessageBoxProvider* boxes = Core::GetMessageBoxProvider())
        boxes->ShowInformationMessageBox(GetWindow(), text.c_str(), caption.c_str());
}

} // namespace Tessik::Audio::Plugin
