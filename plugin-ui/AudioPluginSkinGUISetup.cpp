// The editor's side of the settings dialogs and of the controls' MIDI set-up: the host the settings commands
// work through, and the set-up commands a skin reaches with "Show_<control>_ControlSetup".
#include "datamodel/ActionWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUILoader.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/MIDISetupCommands.h"
#include "plugin/AudioEngineControl.h"
#include "plugin/MIDIController.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"

#include <algorithm>
#include <string>

namespace Tessik::Audio::Plugin {

const IPluginGUIConnections& CAudioPluginSkinGUI::CSettings::GetConnections() const
{
    return m_gui.m_connections;
}

Win::HWND CAudioPluginSkinGUI::CSettings::GetSkinWindow() const
{
    return static_cast<Win::HWND>(m_gui.GetWindow());
}

System::ITimerProvider* CAudioPluginSkinGUI::CSettings::GetSkinTimers()
{
    return m_gui.m_skin != nullptr ? &m_gui.m_skin->GetTimerProvider() : nullptr;
}

System::IThreadInvoker* CAudioPluginSkinGUI::CSettings::GetSkinInvoker()
{
    return m_gui.m_skin != nullptr ? &m_gui.m_skin->GetThreadInvoker() : nullptr;
}

bool CAudioPluginSkinGUI::CSettings::IsUsingGlobalSkin() const
{
    return m_gui.m_useGlobalSkin;
}

void CAudioPluginSkinGUI::CSettings::SetUsingGlobalSkin(bool useGlobal)
{
    m_gui.m_useGlobalSkin = useGlobal;
}

const char* CAudioPluginSkinGUI::CSettings::GetSkinFile() const
{
    return m_gui.m_skinFile.GetCString();
}

void CAudioPluginSkinGUI::CSettings::SetSkinFile(const char* path)
{
    m_gui.m_skinFile = path != nullptr ? path : "";
}

Core::CCharString CAudioPluginSkinGUI::CSettings::GetDefaultSkinPath() const
{
    return m_gui.m_skinPaths->GetDefaultSkinPath(m_gui.m_skinFile);
}

void CAudioPluginSkinGUI::CSettings::ReloadSkin()
{
    m_gui.m_loader->LoadSkinWithFallback();
}

void CAudioPluginSkinGUI::CSettings::SetModified(bool modified)
{
    m_gui.m_tracking->SetModified(modified);
}

void CAudioPluginSkinGUI::CSettings::RecordUndoState()
{
    m_gui.m_tracking->RecordUndoState();
}

void CAudioPluginSkinGUI::CSettings::NotifyChanged()
{
    m_gui.m_tracking->GetModifiedChangedEvent().Notify();
    m_gui.m_presetCommands->GetState().GetActionsChangedEvent().Notify();
    m_gui.m_changedEvent.Notify();
}

CAudioPluginSkinGUI::CBuiltIns::~CBuiltIns() = default;

// ---- the controls' set-up commands ----

namespace {

using SetupAction = DataModel::Objects::TActionWrapper<Core::ICommand>;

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
    if (recording) {
        static const CParamInfo record(0, 0, 1, 0, "Recording", nullptr, nullptr, new CEnumToText("Off;On", 0));
        return record;
    }
    static const CParamInfo play(0, 0, 1, 0, "Play", nullptr, nullptr, new CEnumToText("Off;On", 0));
    return play;
}

} // namespace

void CAudioPluginSkinGUI::CBuiltIns::PublishSetupCommands(AppEngine::ISkinModel& model,
                                                          const AppEngine::ISkinModelExposure& used)
{
    IMIDIController* controller = m_gui.m_connections.GetMIDIController();
    System::ITimerProvider* timers = model.GetTimerProvider();
    if (m_gui.m_skin == nullptr || controller == nullptr || timers == nullptr)
        return;
    // A skin and its sub-skins publish into one list, deleted when the skin unloads.
    if (setups == nullptr)
        setups = std::make_unique<CSetups>();
    CSetups* kept = setups.get();
    const auto publish = [&](const std::string& id, Core::ICommand* command) {
        kept->commands.emplace_back(command);
        auto* action = new SetupAction(command, &Core::ICommand::Execute);
        kept->actions.emplace_back(action);
        model.ExposeAction(id.c_str(), action, &used, 0);
    };
    const auto mirror = [&]() -> const IConstMIDICCMessage& {
        if (kept->mirror == nullptr)
            kept->mirror = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastMessage(), *timers);
        return *kept->mirror;
    };
    const auto wanted = [&](const std::string& id) {
        return used.IsExposed(id.c_str()) && model.GetExposedObjects().GetObject(id.c_str()) == nullptr;
    };
    GUI::IWidget& window = *m_gui.m_skin;
    Core::ICapture& capture = m_gui.m_skin->GetSkinData();
    CSettingsCommands* commands = &settings->GetCommands();

    const struct
    {
        const char* control;
        bool output;
    } directions[] = {{"dsp.input", false}, {"dsp.output", true}};
    for (const auto& direction : directions) {
        IMIDICCSettings& list = direction.output ? controller->GetOutputCCSettings() : controller->GetInputCCSettings();
        const int params =
            direction.output
                ? (m_gui.m_connections.GetOutputParams() != nullptr ? m_gui.m_connections.GetOutputParams()->GetCount()
                                                                    : 0)
                : (m_gui.m_connections.GetInputParams() != nullptr ? m_gui.m_connections.GetInputParams()->GetCount()
                                                                   : 0);
        // A setting beyond the parameters has no parameter to describe it.
        const int count = std::min(list.GetCount(), params);
        for (int i = 0; i < count; ++i) {
            const std::string id = SetupId(direction.control, i);
            if (!wanted(id))
                continue;
            const DataModel::Objects::IConstParamInfo& info =
                direction.output ? m_gui.m_connections.GetOutputParams()->Get(i).GetInfo()
                                 : m_gui.m_connections.GetInputParams()->Get(i).GetInfo();
            const int tab =
                direction.output ? CSettingsCommands::kControlOutputTab : CSettingsCommands::kControlInputTab;
            CMIDIAutomSetupCommand::SettingsOpener opener;
            if (commands != nullptr)
                opener = [commands, tab] { commands->OpenPresetSettings(tab); };
            Core::TIValue<bool>* useGlobal = direction.output ? m_gui.m_connections.GetUseGlobalOutputSettings()
                                                              : m_gui.m_connections.GetUseGlobalInputSettings();
            publish(id, new CMIDIAutomSetupCommand(window, list.Get(i), mirror(), info, capture,
                                                   &m_gui.m_tracking->GetMIDISettingChangeCommand(), useGlobal,
                                                   std::move(opener), direction.output));
        }
    }
    // The transport's assignments belong to the transport, not to the preset: their edits change no state,
    // and they have no global settings to follow.
    IAudioEngineControl* engine = m_gui.m_connections.GetAudioEngineControl();
    ITransportControl* transport = engine != nullptr ? engine->GetTransportControl() : nullptr;
    const struct
    {
        const char* control;
        const char* name;
        IMIDIActionTriggerSetting* setting;
        Core::ICommand* stateChanged;
    } triggers[] = {
        {"NextPreset", "Next Preset", &controller->GetNextPresetTrigger(),
         &m_gui.m_tracking->GetMIDISettingChangeCommand()},
        {"PreviousPreset", "Previous Preset", &controller->GetPreviousPresetTrigger(),
         &m_gui.m_tracking->GetMIDISettingChangeCommand()},
        {"TapTempo", "Tap Tempo", transport != nullptr ? transport->GetTapTempoTrigger() : nullptr, nullptr},
        {"dsp.transport.Rewind", "Rewind", transport != nullptr ? transport->GetRewindTrigger() : nullptr, nullptr}};
    for (const auto& trigger : triggers) {
        const std::string id = SetupId(trigger.control);
        if (trigger.setting != nullptr && wanted(id))
            publish(id, new CMIDITriggerSetupCommand(window, *trigger.setting, mirror(), trigger.name, capture,
                                                     trigger.stateChanged));
    }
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
        if (control.setting != nullptr && wanted(id))
            publish(id, new CMIDIAutomSetupCommand(window, *control.setting, mirror(),
                                                   TransportSwitchInfo(control.recording), capture, nullptr, nullptr,
                                                   {}, false));
    }
}

void CAudioPluginSkinGUI::CBuiltIns::DeleteSetupCommands()
{
    if (setups == nullptr)
        return;
    setups->actions.clear();
    setups->commands.clear();
    setups.reset();
}

} // namespace Tessik::Audio::Plugin
