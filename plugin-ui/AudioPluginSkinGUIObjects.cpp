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
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUISettings.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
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

using SkinGUIDetail::TextOrEmpty;

// Builds a table of named actions for a skin and exposes to the skin's model those it uses, along
// with the preset, zoom and skin file values. The constructor wraps member functions of the menus,
// help, settings, presets and loader objects and leaves out entries whose connection is missing.
// Publishing asks for each identifier whether the skin uses it and the model still lacks it, and
// only then creates or exposes the object. The table owns its actions while the model gets plain
// pointers to them, so the table has to live as long as the model may use them.
constexpr int kBooleanParam = 0;
constexpr int kContinuousParam = 2;

} // namespace

// ---- the action table ----

namespace {

// An action on a member function of the editor or of one of its parts; an enabled getter comes with the part's
// event for it. Started during a gesture of the skin, it holds the skin's capture until its queued call has
// run, so that what the call writes still belongs to the gesture.
template <class T, class M, class G = std::nullptr_t>
IConstAction* MakeAsync(System::IThreadInvoker* invoker, Core::ICapture* capture, T* target, const char* name, M run,
                        G enabled = nullptr)
{
    // The branch not taken is never instantiated, so a target without GetActionsChangedEvent, such
    // as CSkinGUIMenus, compiles as long as no enabled getter is passed. With a plain if, both
    // branches would have to compile for each target type.
    DataModel::Objects::TConstAsyncActionWrapper<T>* action = nullptr;
    if constexpr (std::is_null_pointer_v<G>)
        action = new DataModel::Objects::TConstAsyncActionWrapper<T>(invoker, target, run, nullptr, nullptr, capture);
    else
        action = new DataModel::Objects::TConstAsyncActionWrapper<T>(invoker, target, run, enabled,
                                                                     &T::GetActionsChangedEvent, capture);
    action->GetWritableInfo().SetName(name);
    // The caller takes ownership of the returned action; the constructor's add puts it into a
    // unique_ptr.
    return action;
}

// The counterpart of MakeAsync for calls that need no queue: the wrapper gets neither an invoker
// nor a capture. It suits short operations and those that defer their own work. An enabled getter
// again requires the target to have GetActionsChangedEvent, and the caller owns the result.
template <class T, class M, class G = std::nullptr_t>
IConstAction* MakeImmediate(T* target, const char* name, M run, G enabled = nullptr)
{
    DataModel::Objects::TActionWrapper<T>* action = nullptr;
    if constexpr (std::is_null_pointer_v<G>)
        action = new DataModel::Objects::TActionWrapper<T>(target, run);
    else
        action = new DataModel::Objects::TActionWrapper<T>(target, run, enabled, &T::GetActionsChangedEvent);
    action->GetWritableInfo().SetName(name);
    return action;
}

} // namespace

// Fills the action table once, from the connections as they are now; a history, presets manager or
// MIDI controller that comes later adds no entries. The context must have a skin already, since
// its invoker and data are taken without a null test. The actions keep pointers to the targets,
// which therefore have to outlive this object.
CSkinGUIBuiltIns::CSkinGUIBuiltIns(CSkinGUIContext& context, CModifiedTracking& tracking,
                                   const CBuiltInTargets& targets)
    : m_context(context), m_tracking(tracking), m_targets(targets)
{
    System::IThreadInvoker* invoker = &m_context.GetSkin()->GetThreadInvoker();
    Core::ICapture* capture = &m_context.GetSkin()->GetSkinData();
    // Takes over the raw pointer, so an action passed here must not be deleted or added a second
    // time.
    auto add = [this](const char* id, IConstAction* action) {
        m_actions.push_back({id, std::unique_ptr<IConstAction>(action)});
    };
    // A menu or dialog holds no level of the skin's capture while the user has it open: the host's automation
    // and restores meanwhile are no edit of the preset, and the user's choices mark it themselves (a menu
    // item's action in its own gesture, a dialog's settings as state edits, a preset load in its frame).
    Core::ICapture* const modal = nullptr;
    add("OpenMenu", MakeAsync(invoker, modal, &m_targets.menus, "", &CSkinGUIMenus::ShowMainMenu));
    add("OpenPresetsMenu", MakeAsync(invoker, modal, &m_targets.menus, "Presets", &CSkinGUIMenus::ShowPresetsMenu));
    CSkinGUIHelp* help = &m_targets.help;
    add("DisplayAbout", MakeAsync(invoker, modal, help, "About", &CSkinGUIHelp::DisplayAbout));
    // The getter and the actions-changed event let the skin show this as disabled when there is no
    // manual to open.
    add("OpenManual", MakeImmediate(help, "User Manual", &CSkinGUIHelp::OpenManual, &CSkinGUIHelp::IsManualAvailable));
    add("OpenWebsite",
        MakeImmediate(help, "Check for Updates", &CSkinGUIHelp::OpenProductWebPage, &CSkinGUIHelp::IsProductPageSet));
    // The dialogs are modal: they run after the click that asked for them has returned.
    CSkinGUISettings* dialogs = &m_targets.settings;
    add("OpenPresetSettings",
        MakeAsync(invoker, modal, dialogs, "Preset Settings...", &CSkinGUISettings::OpenPresetSettings));
    add("OpenGlobalSettings",
        MakeAsync(invoker, modal, dialogs, "Global Settings...", &CSkinGUISettings::OpenGlobalSettings));
    // Without a history the table has no "Undo" or "Redo" at all, and Find gives null for them.
    if (Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager()) {
        using History = Serialization::IHistoryManager;
        using Step = DataModel::Objects::TConstAsyncActionWrapper<History>;
        // Built directly instead of through MakeAsync because each step has its own change event,
        // while MakeAsync ties an enabled getter to GetActionsChangedEvent. No capture is passed,
        // so the queued step is not kept inside the gesture that started it.
        auto* undo =
            new Step(invoker, history, &History::StepBack, &History::CanStepBack, &History::GetCanStepBackChangedEvent);
        undo->GetWritableInfo().SetName("Undo");
        add("Undo", undo);
        auto* redo = new Step(invoker, history, &History::StepForward, &History::CanStepForward,
                              &History::GetCanStepForwardChangedEvent);
        redo->GetWritableInfo().SetName("Redo");
        add("Redo", redo);
    }
    if (m_context.GetConnections().GetPresetsManager() != nullptr) {
        using Presets = CPresetCommands;
        Presets* presets = &m_targets.presets;
        add("LoadPreset", MakeAsync(invoker, modal, presets, "Load...", &Presets::LoadPresetWithDialog));
        // The identifiers and the methods do not match by name: "SavePreset" runs SavePresetAs,
        // and "SaveCurrentPreset" on the next line runs SavePreset. Skins refer to the
        // identifiers, so renaming one breaks the skins that use it.
        add("SavePreset", MakeImmediate(presets, "Save As...", &Presets::SavePresetAs, &Presets::IsSavingAllowed));
        add("SaveCurrentPreset", MakeImmediate(presets, "Save", &Presets::SavePreset, &Presets::IsSaveEnabled));
        // Revert, next and previous load without a dialog, so they take the skin's real capture,
        // unlike "LoadPreset" above with its file dialog.
        add("RevertCurrentPreset",
            MakeAsync(invoker, capture, presets, "Revert", &Presets::RevertPreset, &Presets::IsRevertEnabled));
        add("SaveAsDefaultPreset",
            MakeImmediate(presets, "Save As User Default", &Presets::SaveAsUserDefault, &Presets::IsSavingAllowed));
        add("NextPreset", MakeAsync(invoker, capture, presets, "Next Preset", &Presets::LoadNextPreset));
        add("PreviousPreset", MakeAsync(invoker, capture, presets, "Previous Preset", &Presets::LoadPreviousPreset));
    }
    // These two are added even without a MIDI controller; only the window for all controls depends
    // on one.
    add("ResetPresetMIDISettings",
        MakeImmediate(dialogs, "Use Global Control Settings", &CSkinGUISettings::UseGlobalControlSettings));
    add("SavePresetMIDISettingsAsGlobal",
        MakeImmediate(dialogs, "Save As Global Control Settings", &CSkinGUISettings::SaveAsGlobalControlSettings));
    if (m_context.GetConnections().GetMIDIController() != nullptr)
        add("Show_AllControls_Setup", MakeAsync(invoker, modal, dialogs, "Control Settings Window...",
                                                &CSkinGUISettings::OpenAllControlsSettings));
    // An immediate action is enough because ReloadSkin only sets the force flag and posts the
    // load. The skin is unloaded later, when the posted call runs, and not in the middle of the
    // click on its own control. A request while a reload is already posted adds no second one.
    add("gui.Reload", MakeImmediate(&m_targets.loader, "Reload Skin", &CSkinLoader::ReloadSkin));
}

// Gives the action with exactly this identifier, or null when the table has none. The table keeps
// ownership, so the caller must not delete the result or hold it longer than this object lives.
IConstAction* CSkinGUIBuiltIns::Find(const char* id) const
{
    // Comparing a std::string with a null pointer is undefined, so null has to leave before the
    // loop.
    if (id == nullptr)
        return nullptr;
    for (const CEntry& entry : m_actions)
        if (entry.id == id)
            return entry.action.get();
    return nullptr;
}

// ---- publishing ----

void CSkinGUIBuiltIns::Publish(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used)
{
    // An object the model has already stays.
    const auto wanted = [&](const char* id) {
        // The model is asked afresh at each check, so an object exposed before this call, whoever
        // made it, wins over the editor's own. The test for use comes first and spares the lookup
        // for identifiers the skin does not have.
        return used.IsExposed(id) && model.GetExposedObjects().GetObject(id) == nullptr;
    };

    using PresetString = DataModel::TCaptureValueWrapper<CPresetState, IConstStringInfo, CStringInfo, const char*>;
    using PresetName = DataModel::TConstCaptureValueWrapper<CPresetState, IConstStringInfo, CStringInfo, const char*>;
    CPresetState* preset = &m_targets.presets.GetState();
    if (m_context.GetConnections().GetPresetsManager() != nullptr) {
        if (wanted("current_preset.name")) {
            // The const wrapper has a getter and an event but no setter: a skin can show the name
            // and follow its changes but cannot write it.
            auto* name =
                new PresetName(preset, &CPresetState::GetCurrentPresetName, &preset->GetPresetNameChangedEvent());
            name->GetWritableInfo().CopyFrom(CStringInfo("Preset Name", nullptr, "No Name"));
            model.ExposeConstString("current_preset.name", static_cast<AppEngine::CStringForms::ConstObject*>(name),
                                    &used, 1);
        }
        // Two views of the same preset file that differ only in their getter and setter, so one
        // loop publishes both. A further path form needs just another row with a matching pair of
        // CPresetState methods.
        const struct
        {
            const char* id;
            const char* (CPresetState::*getter)() const;
            void (CPresetState::*setter)(const char*);
        } paths[] = {
            {"current_preset.absolute_path", &CPresetState::GetPresetFile, &CPresetState::SetPresetPath},
            {"current_preset.path", &CPresetState::GetRelativePresetPath, &CPresetState::SetRelativePresetPath}};
        for (const auto& path : paths) {
            if (!wanted(path.id))
                continue;
            // Both forms listen to the same event, so one change of the preset's path refreshes
            // the absolute and the relative text together.
            auto* text = new PresetString(preset, path.getter, path.setter, &preset->GetPresetPathChangedEvent());
            text->GetWritableInfo().CopyFrom(CStringInfo("Preset Path", nullptr, ""));
            model.ExposeString(path.id, static_cast<AppEngine::CStringForms::Object*>(text), &used, 1);
        }
        if (wanted("current_preset.modified")) {
            using Modified =
                DataModel::TConstCaptureValueWrapper<CModifiedTracking, IConstParamInfo, CParamInfo, double>;
            auto* modified =
                new Modified(&m_tracking, &CModifiedTracking::GetModifiedValue, &m_tracking.GetModifiedChangedEvent());
            // The range fits GetModifiedValue, which gives 1.0 for a changed preset and 0.0
            // otherwise. SetModified notifies only when the flag really changes, so repeated edits
            // do not refresh the skin each time.
            modified->GetWritableInfo().CopyFrom(CParamInfo(kBooleanParam, 0, 1, 0, "Preset Modified"));
            model.ExposeConstParam("current_preset.modified",
                                   static_cast<AppEngine::CParamForms::ConstObject*>(modified), &used, 1);
        }
    }
    // Zoom and skin file lie outside the presets block, so a plug-in without a presets manager
    // still offers them.
    if (wanted("gui.zoom")) {
        using Zoom = DataModel::TCaptureValueWrapper<CSkinChoice, IConstParamInfo, CParamInfo, double>;
        auto* zoom = new Zoom(&m_targets.skinChoice, &CSkinChoice::GetZoomPercent, &CSkinChoice::SetZoomPercent);
        // The value is in percent and not a factor: 100 is a zoom factor of 1.
        CParamInfo info(kContinuousParam, CSkinChoice::kMinZoomPercent, CSkinChoice::kMaxZoomPercent, 100, "Zoom", "%");
        // The format drops the decimals, so 87.6 is shown as 88; the value itself is not rounded
        // by this.
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
        zoom->GetWritableInfo().CopyFrom(info);
        model.ExposeParam("gui.zoom", static_cast<AppEngine::CParamForms::Object*>(zoom), &used, 1);
    }
    if (wanted("gui.skin_file")) {
        using File = DataModel::TCaptureValueWrapper<CSkinChoice, IConstStringInfo, CStringInfo, const char*>;
        auto* skin = new File(&m_targets.skinChoice, &CSkinChoice::GetSkinFile, &CSkinChoice::SetSkinFileText);
        // The default path is worked out once, at publishing, from the skin file in use then; a
        // later change of the default skin does not reach this info.
        skin->GetWritableInfo().CopyFrom(CStringInfo(
            "Skin File", nullptr, m_context.GetSkinPaths().GetDefaultSkinPath(m_context.GetSkinFile()).GetCString()));
        model.ExposeString("gui.skin_file", static_cast<AppEngine::CStringForms::Object*>(skin), &used, 1);
    }

    using Enabled = DataModel::TConstCaptureValueWrapper<IConstAction, IConstParamInfo, CParamInfo, bool>;
    // Each action may bring a second object, a read-only flag under its identifier plus
    // ".enabled", such as "Undo.enabled" for "Undo". The flag is reached only after its action was
    // exposed in this same pass: when the action is not wanted, because the skin does not use it
    // or the model has one already, its flag is skipped too.
    for (const CEntry& entry : m_actions) {
        if (!wanted(entry.id.c_str()))
            continue;
        // The model gets a pointer to an action the table still owns, unlike the wrappers made
        // with new in this method, which the table does not keep.
        model.ExposeAction(entry.id.c_str(), entry.action.get(), &used, 0);
        const std::string enabledId = entry.id + ".enabled";
        if (!wanted(enabledId.c_str()))
            continue;
        // Reads IsEnabled from the action itself and follows its enable event, so the flag agrees
        // with the state the action reports without a copy being kept here.
        auto* enabled =
            new Enabled(entry.action.get(), &Core::IConstEnable::IsEnabled, &entry.action->GetEnableChangedEvent());
        // The action's state at publishing goes into the info; later values come through the
        // wrapper's getter.
        CParamInfo info(kBooleanParam, 0, 1, entry.action->IsEnabled() ? 1 : 0, enabledId.c_str());
        info.SetValueToText(new DataModel::Objects::CEnumToText("disabled;enabled", 0), true);
        enabled->GetWritableInfo().CopyFrom(info);
        model.ExposeConstParam(enabledId.c_str(), static_cast<AppEngine::CParamForms::ConstObject*>(enabled), &used, 1);
    }
    // Comes last and gets the same model and filter, so the table's own identifiers are already
    // exposed when the setup commands are added.
    PublishSetupCommands(model, used);
}

} // namespace Tessik::Audio::Plugin
