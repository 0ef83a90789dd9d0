/*
 * Puts the settings dialog in front of the user with copies of the MIDI control settings, and
 * writes those copies back only after a confirmed run, to the preset's controller or to the global
 * defaults. Both openers collect their values in locals, hand the dialog pointers to them and go
 * through Run, which restores and saves the dialog's state for that kind. Two more actions move
 * control settings between the layers with no dialog. A changed skin is named at once, but its
 * loading is posted, and one flag keeps a second reload from being queued meanwhile.
 */
#include "plugin-ui/SettingsCommands.h"

#include "core/Collections.h"
#include "dsp/FilterProductInfo.h"
#include "platform/win/Input.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "plugin-ui/MIDICCMessageTimerProxy.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/MIDIMapping.h"

#include <memory>

namespace Tessik::Audio::Plugin {

namespace {

using CSettingsCopy = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;

// Entry i describes parameter i. The entries point at infos reached through the collection, so
// they are good only while its parameters live. A null collection gives an empty list.
template <class Params>
CParamDescriptions Describe(const Params* params)
{
    CParamDescriptions descriptions;
    if (params != nullptr)
        for (int i = 0; i < params->GetCount(); ++i)
            descriptions.push_back(&params->Get(i).GetInfo());
    return descriptions;
}

// The count is taken from the source, so size the target for it first, as OpenPresetSettings does
// with its two copies.
void CopySettings(const IConstMIDICCSettings& from, IMIDICCSettings& to)
{
    CMIDIMapping::CopyMIDICCSettings(from, to, from.GetCount());
}

// For a product named "Echo" and the kind "Global Settings" the result is "Echo Global Settings";
// without product info it is the kind alone.
Core::CCharString Title(const IPluginGUIConnections& connections, const char* kind)
{
    Core::CCharString title("");
    if (const DSP::IConstFilterProductInfo* product = connections.GetProductInfo()) {
        title.Append(product->GetName());
        title.Append(" ");
    }
    title.Append(kind);
    return title;
}

// Over the owner, or over the screen without one.
void Centre(CPluginSettingsDialog& dialog, Win::HWND owner)
{
    Win::RECT area{0, 0, Win::GetSystemMetrics(Win::SM_CXSCREEN), Win::GetSystemMetrics(Win::SM_CYSCREEN)};
    if (owner != nullptr)
        Win::GetWindowRect(owner, &area);
    // The size is read from the real window, so this works only after the dialog has been created.
    Win::RECT own;
    Win::GetWindowRect(dialog.GetWindowHandle(), &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // The middle of the area less half the dialog: an owner from 100 to 900 and a dialog 300 wide
    // give (100 + 900 - 300) / 2 = 350, which leaves 250 on either side. The two zero sizes are
    // ignored because of SWP_NOSIZE.
    Win::SetWindowPos(dialog.GetWindowHandle(), nullptr, (area.left + area.right - width) / 2,
                      (area.top + area.bottom - height) / 2, 0, 0,
                      Win::SWP_NOSIZE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
}

// The live message as the dialog may read it: refreshed on the skin window's timer, never from the MIDI thread.
std::unique_ptr<CConstMIDICCMessageTimerProxy> MirrorLastMessage(IMIDIController* controller,
                                                                 System::ITimerProvider* timers)
{
    // Without a controller there is no message to mirror and without timers nothing to refresh it,
    // so the dialog is then given a null lastMessage.
    if (controller == nullptr || timers == nullptr)
        return nullptr;
    return std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastMessage(), *timers);
}

// A holder given to the dialog only where the plug-in has the value it stands for.
struct COptionalFlag
{
    // Takes a copy of the source's value, so a change made in the dialog stays in the holder until
    // the opener writes it back.
    explicit COptionalFlag(const Core::TIValue<bool>* source)
    {
        if (source == nullptr)
            return;
        holder.SetValue(source->GetValue());
        handed = &holder;
    }
    Core::TIValue<bool>* Get() const { return handed; }
    // A flag the plug-in lacks counts as not set, which sends the opener down the branch that
    // applies the edited copies.
    bool IsSet() const { return handed != nullptr && holder.GetValue(); }

    Core::TValue<bool> holder;
    // Points into this same object once set, so do not copy or move a COptionalFlag: the copy
    // would still refer to the first one's holder.
    Core::TIValue<bool>* handed = nullptr;
};

// The control actions need both layers.
bool BothLayers(const IPluginGUIConnections& connections, IAudioPluginDefaultSettings*& defaults,
                IMIDIController*& controller)
{
    // Both pointers are assigned even when the answer is false, so a caller must test the result
    // before it uses either.
    defaults = connections.GetDefaultSettings();
    controller = connections.GetMIDIController();
    return defaults != nullptr && controller != nullptr;
}

} // namespace

CSettingsCommands::CSettingsCommands(ISettingsCommandsHost& host) : m_host(host)
{
}

CSettingsCommands::~CSettingsCommands()
{
    // The posted command carries a bare pointer to this object and must not run once it is gone.
    // There is no invoker until a first reload has been posted.
    if (m_invoker) {
        m_invoker->SetEnabled(false);
        m_invoker->CancelPending();
    }
}

bool CSettingsCommands::Run(CPluginSettingsDialog& dialog, const char* title, bool global, int tab)
{
    const Win::HWND owner = m_host.GetSkinWindow();
    dialog.SetSkinChoiceAllowed(m_host.IsSkinChoiceAllowed());
    // Kept hidden through creation, centring and the restoring of its state, so the user does not
    // see it jump or switch pages.
    dialog.SetVisible(false);
    Serialization::CMemDataObject& state = m_dialogStates[global ? 1 : 0];
    bool confirmed = false;
    if (dialog.Create(owner)) {
        dialog.SetTitle(title);
        Centre(dialog, owner);
        dialog.DeSerialize(state);
        // Must follow DeSerialize, which brings back the remembered state: a tab the command asks
        // for then wins over the remembered one.
        dialog.SelectInitialTab(tab);
        dialog.SetVisible(true);
        if (m_dialogHook)
            m_dialogHook(dialog);
        confirmed = dialog.ShowModal();
    }
    // Done after a cancel too, so the dialog's own state outlives a run whose edits are thrown
    // away. Clearing first keeps the previous run's data out of the new state.
    state.Clear();
    dialog.Serialize(state);
    return confirmed;
}

void CSettingsCommands::OpenPresetSettings(int tab)
{
    const IPluginGUIConnections& connections = m_host.GetConnections();
    IMIDIController* controller = connections.GetMIDIController();
    if (controller == nullptr)
        return;
    IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
    const CParamDescriptions inputParams = Describe(connections.GetInputParams());
    const CParamDescriptions outputParams = Describe(connections.GetOutputParams());
    // The copies get the controller's own counts, so each setting has a place both on the way in
    // and on the way back.
    CSettingsCopy inputs(controller->GetInputCCSettings().GetCount());
    CSettingsCopy outputs(controller->GetOutputCCSettings().GetCount());
    CopySettings(controller->GetInputCCSettings(), inputs);
    CopySettings(controller->GetOutputCCSettings(), outputs);
    COptionalFlag useGlobalInputs(connections.GetUseGlobalInputSettings());
    COptionalFlag useGlobalOutputs(connections.GetUseGlobalOutputSettings());
    Core::TValue<bool> sendMIDI;
    sendMIDI.SetValue(controller->IsMidiOutForInputParamsEnabled());
    Core::TValue<bool> useGlobalSkin;
    useGlobalSkin.SetValue(m_host.IsUsingGlobalSkin());
    DataModel::CCaptureText skinPath(m_host.GetSkinFile());
    const auto lastMessage = MirrorLastMessage(controller, m_host.GetSkinTimers());

    // The dialog works through pointers to the locals above. They are declared before it and so
    // destroyed after it; keep that order when adding a value.
    CPluginSettingsDialog::CValues values;
    values.lastMessage = lastMessage.get();
    values.skinPath = &skinPath;
    values.inputParams = &inputParams;
    values.inputSettings = &inputs;
    values.outputParams = &outputParams;
    values.outputSettings = &outputs;
    values.useGlobalSkin = &useGlobalSkin;
    values.useGlobalInputSettings = useGlobalInputs.Get();
    values.useGlobalOutputSettings = useGlobalOutputs.Get();
    values.sendMIDIForInputs = &sendMIDI;
    CPluginSettingsDialog dialog(values);
    // Nothing of the preset has been written up to here, so leaving on a cancel needs no undoing.
    if (!Run(dialog, Title(connections, "Current Preset Settings").GetCString(), false, tab))
        return;

    // With the global choice on, edits in the input copy are dropped and the global values go
    // straight into the controller, together with the MIDI output switch. Inputs and outputs are
    // decided separately, so one may follow the global layer while the other keeps its own.
    if (useGlobalInputs.IsSet()) {
        if (defaults != nullptr) {
            defaults->GetInputCCSettings(controller->GetInputCCSettings());
            controller->SetMidiOutForInputParamsEnabled(defaults->IsMidiOutForInputParamsEnabled());
        }
    } else {
        CopySettings(inputs, controller->GetInputCCSettings());
        controller->SetMidiOutForInputParamsEnabled(sendMIDI.GetValue());
    }
    if (useGlobalOutputs.IsSet()) {
        if (defaults != nullptr)
            defaults->GetOutputCCSettings(controller->GetOutputCCSettings());
    } else {
        CopySettings(outputs, controller->GetOutputCCSettings());
    }
    // Written back whichever branch ran above, so turning the choice off is stored as well as
    // turning it on.
    if (Core::TIValue<bool>* flag = connections.GetUseGlobalInputSettings())
        flag->SetValue(useGlobalInputs.IsSet());
    if (Core::TIValue<bool>* flag = connections.GetUseGlobalOutputSettings())
        flag->SetValue(useGlobalOutputs.IsSet());
    m_host.SetUsingGlobalSkin(useGlobalSkin.GetValue());
    // The global choice wins over any path entered in the dialog.
    const Core::CCharString path =
        useGlobalSkin.GetValue() ? m_host.GetDefaultSkinPath() : Core::CCharString(skinPath.GetValue());
    // An unchanged path costs no reload. Otherwise the new name must be set before the reload is
    // posted, since the reload loads whatever file is named when it runs.
    if (!(path == m_host.GetSkinFile()) && m_host.GetSkinWindow() != nullptr) {
        m_host.SetSkinFile(path.GetCString());
        PostReload();
    }
    // Comes last, when the settings, the flags and the skin's name already hold their new values.
    m_host.SetModified(true);
    m_host.RecordUndoState();
    m_host.NotifyChanged();
}

void CSettingsCommands::OpenGlobalSettings()
{
    const IPluginGUIConnections& connections = m_host.GetConnections();
    IAudioPluginDefaultSettings* defaults = connections.GetDefaultSettings();
    if (defaults == nullptr)
        return;
    const CParamDescriptions inputParams = Describe(connections.GetInputParams());
    const CParamDescriptions outputParams = Describe(connections.GetOutputParams());
    // Sized by the parameters, one setting for each; a plug-in without a parameter collection gets
    // an empty copy.
    CSettingsCopy inputs(static_cast<int>(inputParams.size()));
    CSettingsCopy outputs(static_cast<int>(outputParams.size()));
    defaults->GetInputCCSettings(inputs);
    defaults->GetOutputCCSettings(outputs);
    Core::TValue<bool> sendMIDI;
    sendMIDI.SetValue(defaults->IsMidiOutForInputParamsEnabled());
    Core::TValue<double> refreshRate;
    refreshRate.SetValue(defaults->GetOutputRefreshRate());
    DataModel::CCaptureText skinPath(m_host.GetDefaultSkinPath().GetCString());
    // Unlike the preset dialog, this one opens without a controller too; only the live message is
    // then missing.
    const auto lastMessage = MirrorLastMessage(connections.GetMIDIController(), m_host.GetSkinTimers());

    CPluginSettingsDialog::CValues values;
    values.lastMessage = lastMessage.get();
    values.skinPath = &skinPath;
    values.inputParams = &inputParams;
    values.inputSettings = &inputs;
    values.outputParams = &outputParams;
    values.outputSettings = &outputs;
    values.refreshRate = &refreshRate;
    values.sendMIDIForInputs = &sendMIDI;
    CPluginSettingsDialog dialog(values);
    if (!Run(dialog, Title(connections, "Global Settings").GetCString(), true, kRememberedTab))
        return;

    defaults->SetInputCCSettings(inputs);
    defaults->SetOutputCCSettings(outputs);
    defaults->SetSkinFile(skinPath.GetValue());
    defaults->SetOutputRefreshRate(refreshRate.GetValue());
    defaults->SetMidiOutForInputParamsEnabled(sendMIDI.GetValue());
    // Must stay behind all five setters, so that what is saved includes each of them.
    defaults->Save();
    // Only a preset that follows the global skin is affected. One with a skin of its own keeps it
    // and is not marked as modified here.
    if (m_host.IsUsingGlobalSkin() && !(Core::CCharString(skinPath.GetValue()) == m_host.GetSkinFile()) &&
        m_host.GetSkinWindow() != nullptr) {
        m_host.SetSkinFile(skinPath.GetValue());
        PostReload();
        m_host.SetModified(true);
        if (connections.GetHistoryManager() != nullptr)
            m_host.RecordUndoState();
    }
}

void CSettingsCommands::UseGlobalControlSettings()
{
    const IPluginGUIConnections& connections = m_host.GetConnections();
    IAudioPluginDefaultSettings* defaults = nullptr;
    IMIDIController* controller = nullptr;
    if (!BothLayers(connections, defaults, controller))
        return;
    defaults->GetInputCCSettings(controller->GetInputCCSettings());
    defaults->GetOutputCCSettings(controller->GetOutputCCSettings());
    // With the flags on, the next preset dialog opens with the global choices set, and its "Ok"
    // reads the global values again.
    if (Core::TIValue<bool>* flag = connections.GetUseGlobalInputSettings())
        flag->SetValue(true);
    if (Core::TIValue<bool>* flag = connections.GetUseGlobalOutputSettings())
        flag->SetValue(true);
    m_host.RecordUndoState();
}

void CSettingsCommands::SaveAsGlobalControlSettings()
{
    const IPluginGUIConnections& connections = m_host.GetConnections();
    IAudioPluginDefaultSettings* defaults = nullptr;
    IMIDIController* controller = nullptr;
    if (!BothLayers(connections, defaults, controller))
        return;
    const Core::TIValue<bool>* useGlobalInputs = connections.GetUseGlobalInputSettings();
    const Core::TIValue<bool>* useGlobalOutputs = connections.GetUseGlobalOutputSettings();
    // A side that already follows the global layer has nothing of its own to save and is skipped;
    // a missing flag means the side has its own settings. With own inputs and global outputs, only
    // the input settings and the MIDI output switch are written.
    if (useGlobalInputs == nullptr || !useGlobalInputs->GetValue()) {
        defaults->SetInputCCSettings(controller->GetInputCCSettings());
        defaults->SetMidiOutForInputParamsEnabled(controller->IsMidiOutForInputParamsEnabled());
    }
    if (useGlobalOutputs == nullptr || !useGlobalOutputs->GetValue())
        defaults->SetOutputCCSettings(controller->GetOutputCCSettings());
    defaults->Save();
}

void CSettingsCommands::PostReload()
{
    // Several skin changes before the message loop gets round to the command end in one reload,
    // which takes the last name set.
    if (m_reloadPending)
        return;
    if (!m_invoker) {
        System::IThreadInvoker* target = m_host.GetSkinInvoker();
        // The pending flag is still false here, so a later call can try again once there is an
        // invoker.
        if (target == nullptr)
            return;
        m_invoker = std::make_unique<System::CCancellableThreadInvoker>(target);
    }
    // Later, from the message loop: the action that opened the dialog still runs inside a skin widget.
    // The invoker owns what it accepts and leaves a refused command here.
    std::unique_ptr<Core::ICommand> command(Core::NewCommand(this, &CSettingsCommands::OnReloadPosted));
    m_reloadPending = m_invoker->InvokeAsync(command.get(), true);
    if (m_reloadPending)
        command.release();
}

void CSettingsCommands::OnReloadPosted()
{
    // Cleared before the load, so that a skin change made while ReloadSkin runs can post a reload
    // of its own.
    m_reloadPending = false;
    m_host.ReloadSkin();
}

} // namespace Tessik::Audio::Plugin
