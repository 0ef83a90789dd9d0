// The controls' MIDI set-up: the set-up commands a skin reaches with "Show_<control>_ControlSetup".
#include "datamodel/ActionWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUISettings.h"
#include "plugin-ui/MIDISetupCommands.h"
#include "plugin/AudioEngineControl.h"
#include "plugin/MIDIController.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <string>

namespace Tessik::Audio::Plugin {

CSkinGUIBuiltIns::~CSkinGUIBuiltIns() = default;

// ---- the controls' set-up commands ----

namespace {

using SetupAction = DataModel::Objects::TActionWrapper<Core::ICommand>;

// SetupId("dsp.input", 3) gives "Show_dsp.input3_ControlSetup", and SetupId("TapTempo") gives
// "Show_TapTempo_ControlSetup", as a negative index leaves the number out. The text has to match
// what skins refer to, letter for letter.
std::string SetupId(const char* control, int index = -1)
{
    std::string id = "Show_";
    id += control;
    if (index >= 0)
        id += std::to_string(index);
    id += "_ControlSetup";
    return id;
}

// What the set-up dialog of a transport switch shows; one pair for the whole process.
const DataModel::Objects::IConstParamInfo& TransportSwitchInfo(bool recording)
{
    using DataModel::Objects::CEnumToText;
    using DataModel::Objects::CParamInfo;
    // Each description is built at its first use and stays until the process ends, so the returned
    // reference outlasts any editor and its commands.
    if (recording) {
        static const CParamInfo record(0, 0, 1, 0, "Recording", nullptr, nullptr, new CEnumToText("Off;On", 0));
        return record;
    }
    static const CParamInfo play(0, 0, 1, 0, "Play", nullptr, nullptr, new CEnumToText("Off;On", 0));
    return play;
}

} // namespace

// Builds a set-up command for each known control that the skin refers to and that has no object of
// that name yet: first the parameters' settings, then the triggers, then the transport's two
// switches. It may run several times before DeleteSetupCommands, and each run adds to the same
// list.
void CSkinGUIBuiltIns::PublishSetupCommands(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used)
{
    IMIDIController* controller = m_context.GetConnections().GetMIDIController();
    System::ITimerProvider* timers = model.GetTimerProvider();
    // The commands need the widget as their window, the controller for their settings and the
    // timers for the mirror. Without any one of them nothing is published and no list is made.
    if (m_context.GetSkin() == nullptr || controller == nullptr || timers == nullptr)
        return;
    // A skin and its sub-skins publish into one list, deleted when the skin unloads.
    if (m_setups == nullptr)
        m_setups = std::make_unique<CSetups>();
    CSetups* kept = m_setups.get();
    const auto publish = [&](const std::string& id, Core::ICommand* command) {
        // The list takes the command and then the action. The action calls the command through a
        // pointer, so the command has to live at least as long.
        kept->commands.emplace_back(command);
        auto* action = new SetupAction(command, &Core::ICommand::Execute);
        kept->actions.emplace_back(action);
        model.ExposeAction(id.c_str(), action, &used, 0);
    };
    const auto mirror = [&]() -> const IConstMIDICCMessage& {
        // One mirror of the controller's last message serves all the commands. It is made when the
        // first of them is published, so a skin without set-up controls gets none.
        if (kept->mirror == nullptr)
            kept->mirror = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastMessage(), *timers);
        return *kept->mirror;
    };
    const auto wanted = [&](const std::string& id) {
        // An id the skin does not mention costs no command, and an id already present in the model
        // is left as it is, so nothing is published twice under one name.
        return used.IsExposed(id.c_str()) && model.GetExposedObjects().GetObject(id.c_str()) == nullptr;
    };
    GUI::IWidget& window = *m_context.GetSkin();
    Core::ICapture& capture = m_context.GetSkin()->GetSkinData();
    CSettingsCommands* commands = &m_targets.settings.GetCommands();

    const struct
    {
        // The prefix to which the setting's index is appended; the flag beside it selects the
        // output side in each choice below.
        const char* control;
        bool output;
    } directions[] = {{"dsp.input", false}, {"dsp.output", true}};
    for (const auto& direction : directions) {
        IMIDICCSettings& list = direction.output ? controller->GetOutputCCSettings() : controller->GetInputCCSettings();
        // A missing parameter list counts as zero parameters. That keeps the loop from running,
        // which is why its body uses the list without another null check.
        const int params = direction.output ? (m_context.GetConnections().GetOutputParams() != nullptr
                                                   ? m_context.GetConnections().GetOutputParams()->GetCount()
                                                   : 0)
                                            : (m_context.GetConnections().GetInputParams() != nullptr
                                                   ? m_context.GetConnections().GetInputParams()->GetCount()
                                                   : 0);
        // A setting beyond the parameters has no parameter to describe it.
        const int count = std::min(list.GetCount(), params);
        // With 10 settings and 8 parameters, i runs from 0 to 7 and the last two settings get no
        // command.
        for (int i = 0; i < count; ++i) {
            const std::string id = SetupId(direction.control, i);
            if (!wanted(id))
                continue;
            const DataModel::Objects::IConstParamInfo& info =
                direction.output ? m_context.GetConnections().GetOutputParams()->Get(i).GetInfo()
                                 : m_context.GetConnections().GetInputParams()->Get(i).GetInfo();
            const int tab =
                direction.output ? CSettingsCommands::kControlOutputTab : CSettingsCommands::kControlInputTab;
            CMIDIAutomSetupCommand::SettingsOpener opener;
            // Both values are captured by copy because the opener is called long after this
            // function has returned. The settings object behind the pointer has to outlive the
            // published commands.
            if (commands != nullptr)
                opener = [commands, tab] { commands->OpenPresetSettings(tab); };
            Core::TIValue<bool>* useGlobal = direction.output ? m_context.GetConnections().GetUseGlobalOutputSettings()
                                                              : m_context.GetConnections().GetUseGlobalInputSettings();
            publish(id, new CMIDIAutomSetupCommand(window, list.Get(i), mirror(), info, capture,
                                                   &m_tracking.GetMIDISettingChangeCommand(), useGlobal,
                                                   std::move(opener), direction.output));
        }
    }
    // The transport's assignments belong to the transport, not to the preset: their edits change no state,
    // and they have no global settings to follow.
    IAudioEngineControl* engine = m_context.GetConnections().GetAudioEngineControl();
    // Without an engine or a transport the preset triggers below are still published; just the
    // rows that need the transport drop out.
    ITransportControl* transport = engine != nullptr ? engine->GetTransportControl() : nullptr;
    const struct
    {
        const char* control;
        const char* name;
        // Null when there is no transport or it offers no such trigger; the loop tests this before
        // it dereferences the setting.
        IMIDIActionTriggerSetting* setting;
        // What the command is given to report an edit with; the two preset triggers share the one
        // that the parameters' settings use.
        Core::ICommand* stateChanged;
    } triggers[] = {
        {"NextPreset", "Next Preset", &controller->GetNextPresetTrigger(), &m_tracking.GetMIDISettingChangeCommand()},
        {"PreviousPreset", "Previous Preset", &controller->GetPreviousPresetTrigger(),
         &m_tracking.GetMIDISettingChangeCommand()},
        {"TapTempo", "Tap Tempo", transport != nullptr ? transport->GetTapTempoTrigger() : nullptr, nullptr},
        {"dsp.transport.Rewind", "Rewind", transport != nullptr ? transport->GetRewindTrigger() : nullptr, nullptr}};
    for (const auto& trigger : triggers) {
        const std::string id = SetupId(trigger.control);
        if (trigger.setting != nullptr && wanted(id))
            publish(id, new CMIDITriggerSetupCommand(window, *trigger.setting, mirror(), trigger.name, capture,
                                                     trigger.stateChanged));
    }
    // The table below calls the transport directly, so this return has to stay ahead of it.
    if (transport == nullptr)
        return;
    const struct
    {
        const char* control;
        bool recording;
        IMIDICCSetting* setting;
    } switches[] = {{"dsp.transport.playing", false, transport->GetPlayingControlSetting()},
                    {"dsp.transport.recording", true, transport->GetRecordingControlSetting()}};
    for (const auto& control : switches) {
        const std::string id = SetupId(control.control);
        // The same kind of command as for a parameter, but with no change command, no global
        // switch, an empty opener and false for the output side.
        if (control.setting != nullptr && wanted(id))
            publish(id, new CMIDIAutomSetupCommand(window, *control.setting, mirror(),
                                                   TransportSwitchInfo(control.recording), capture, nullptr, nullptr,
                                                   {}, false));
    }
}

// Ends everything published since the list was made. The model was handed these same action
// pointers, so nothing may trigger them after this call; a later publish starts a new list.
void CSkinGUIBuiltIns::DeleteSetupCommands()
{
    if (m_setups == nullptr)
        return;
    // Actions go before commands because each one points at its command.
    m_setups->actions.clear();
    m_setups->commands.clear();
    // The mirror goes last, with the list itself, since the commands were constructed with a
    // reference to it.
    m_setups.reset();
}

} // namespace Tessik::Audio::Plugin
