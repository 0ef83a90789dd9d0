/*
 * Runs the right-click menus of the editor's controls. Execute shows the menu first and then
 * carries out the chosen item between BeginCapture and EndCapture, so that its edits form one
 * gesture. The base class holds the learner and the listeners that report changes, while each
 * derived command builds its own item list and keeps its dialog after the first use. The position
 * of an item in that list is also its case in the switch, so list and enum must change together.
 */
#include "plugin-ui/MIDISetupCommands.h"

#include "gui/PlatformShims.h"
#include "platform/win/Window.h"
#include "plugin-ui/PluginMenuPopup.h"

namespace Tessik::Audio::Plugin {

namespace {

Core::C2DPoint MousePosition()
{
    Core::C2DPoint point;
    GUI::GetMousePosition(point);
    return point;
}

// The opener's own copy travels with the posted call, so it runs whatever happened to the command.
class CRunOpener : public virtual Core::ICommand
{
public:
    explicit CRunOpener(std::function<void()> opener) : m_opener(std::move(opener)) {}
    void Execute() override { m_opener(); }

private:
    std::function<void()> m_opener;
};

} // namespace

CMIDISetupCommandBase::CMIDISetupCommandBase(GUI::IWidget& window, const IConstMIDICCMessage& message,
                                             Core::ICapture& capture, IMIDIActionTriggerSetting& setting,
                                             Core::ICommand* stateChanged)
    : m_window(window), m_message(message), m_capture(capture), m_trigger(setting), m_stateChanged(stateChanged)
{
    // Listening to the setting itself reports a change whether it came from the menu, the learner
    // or the dialog.
    AddStateSource(setting.GetChangedEvent());
}

CMIDISetupCommandBase::~CMIDISetupCommandBase()
{
    // Holds just the events that AddStateSource registered, so it is empty when there is no
    // state-changed command.
    for (Core::IEventProvider* source : m_stateSources)
        source->RemoveListener(&m_stateListener);
}

void CMIDISetupCommandBase::AddStateSource(Core::IEventProvider& event)
{
    // With no command to run nothing is registered, which is why OnSettingChanged can use the
    // pointer unchecked.
    if (m_stateChanged == nullptr)
        return;
    event.AddListener(m_stateListener);
    m_stateSources.push_back(&event);
}

void CMIDISetupCommandBase::OnSettingChanged()
{
    m_stateChanged->Execute();
}

int CMIDISetupCommandBase::ShowMenu(const std::vector<CItem>& items)
{
    CMenuEntries entries;
    for (std::size_t i = 0; i < items.size(); ++i) {
        CMenuEntry entry;
        entry.text = items[i].text;
        entry.checked = items[i].checked;
        entry.enabled = items[i].enabled;
        // The position in the full list, disabled items included, so that the result can be
        // compared with EItem.
        entry.index = static_cast<int>(i);
        entries.push_back(entry);
    }
    const CMenuEntry* chosen = ShowMenuEntries(entries, m_window.GetWindowHandle(), MousePosition());
    // The -1 for a dismissed menu matches no case and ends in the default branch of the callers.
    return chosen != nullptr ? chosen->index : -1;
}

bool CMIDISetupCommandBase::ToggleLearn(const std::function<std::unique_ptr<CMIDIMessageLearner>()>& makeLearner)
{
    // The learner's existence is the learning state: the menu's check mark tests the same pointer.
    if (m_learner != nullptr) {
        m_learner.reset();
        return false;
    }
    // The callers build the learner disarmed; it starts to react to messages with the Enable call
    // below.
    m_learner = makeLearner();
    m_learner->Enable(true);
    return true;
}

void CMIDISetupCommandBase::Unlearn()
{
    // Ends learning before MIDI is switched off. The learned channel and number stay in the
    // setting.
    m_learner.reset();
    m_trigger.SetMIDIEnabled(false);
}

void CMIDISetupCommandBase::ShowDialog(CMIDISetupDialogBase& dialog)
{
    if (!dialog.IsCreated()) {
        // Created hidden, so that the window first appears once it has been moved to the mouse.
        dialog.SetVisible(false);
        const Win::HWND window = m_window.GetWindowHandle();
        dialog.Create(window != nullptr ? Win::GetAncestor(window, Win::GA_ROOT) : nullptr);
    }
    dialog.SetPosition(MousePosition());
    dialog.SetVisible(true);
}

CMIDIAutomSetupCommand::CMIDIAutomSetupCommand(GUI::IWidget& window, IMIDICCSetting& setting,
                                               const IConstMIDICCMessage& message,
                                               const DataModel::Objects::IConstParamInfo& parameter,
                                               Core::ICapture& capture, Core::ICommand* stateChanged,
                                               Core::TIValue<bool>* useGlobal, SettingsOpener openSettings, bool output)
    : CMIDISetupCommandBase(window, message, capture, setting, stateChanged), m_setting(setting),
      m_parameter(parameter), m_useGlobal(useGlobal), m_openSettings(std::move(openSettings)), m_output(output),
      m_posted(&window.GetThreadInvoker())
{
    // The base knows only the setting, so the flag is added here; its removal is still left to the
    // base destructor.
    if (m_useGlobal != nullptr)
        AddStateSource(m_useGlobal->GetValueChangedEvent());
}

CMIDIAutomSetupCommand::~CMIDIAutomSetupCommand()
{
    // Refuses new calls before dropping the waiting ones, so that none can slip in between.
    m_posted.SetEnabled(false);
    m_posted.CancelPending();
}

void CMIDIAutomSetupCommand::Execute()
{
    // In EItem order: a choice of 2 is the third entry, kAutomation. For inputs that entry shows
    // the current state but cannot be chosen.
    std::vector<CItem> items = {
        {"MIDI Learn", GetLearner() != nullptr, true},
        {"MIDI Unlearn", false, true},
        {m_output ? "Enable Automation Output" : "Enable Automation", m_setting.IsAutomationEnabled(), m_output},
        {m_output ? "Control Output Settings..." : "Control Settings...", false, true},
    };
    // Optional, and therefore last: leaving it out shifts no other position.
    if (m_openSettings)
        items.push_back({m_output ? "All Controls Output Settings..." : "All Controls Settings...", false, true});
    // The user's choice is one gesture; the menu's modal run is none, so that the host's automation meanwhile is
    // no edit.
    const int choice = ShowMenu(items);
    // Also reached with no choice, which gives an empty gesture. Each case leaves by break so that
    // EndCapture follows.
    m_capture.BeginCapture();
    switch (choice) {
    case kLearn:
        // Only starting to learn changes the flag and the setting; choosing the item again just
        // drops the learner.
        if (ToggleLearn([this] { return std::make_unique<CMIDILearner>(m_message, m_setting, false); })) {
            ClearUseGlobal();
            m_setting.SetMIDIEnabled(true);
        }
        break;
    case kUnlearn:
        Unlearn();
        break;
    case kAutomation:
        ClearUseGlobal();
        m_setting.SetAutomationEnabled(!m_setting.IsAutomationEnabled());
        break;
    case kSettings:
        if (m_dialog == nullptr) {
            m_dialog = std::make_unique<CGUIControlSetupDialog>(m_setting, m_message, m_parameter, m_capture, m_output,
                                                                &m_window.GetThreadInvoker());
            // Added once, as the dialog is kept. m_stopGlobal is declared before m_dialog and so
            // is destroyed after it.
            m_dialog->GetEditStartedEvent().AddListener(m_stopGlobal);
        }
        ShowDialog(*m_dialog);
        break;
    case kAllSettings:
        OpenAllSettings();
        break;
    default:
        break;
    }
    m_capture.EndCapture();
}

void CMIDIAutomSetupCommand::OpenAllSettings()
{
    // Never from here: the dialog may reload the skin, which deletes this command while it runs.
    // A refused call (the window is going) is left here.
    auto opener = std::make_unique<CRunOpener>(m_openSettings);
    // Once the call is accepted the command no longer belongs to this function; otherwise the
    // unique_ptr deletes it on return.
    if (m_posted.InvokeAsync(opener.get(), true))
        opener.release();
}

// Opens no gesture of its own: Execute calls it with the capture already begun.
void CMIDIAutomSetupCommand::ClearUseGlobal()
{
    if (m_useGlobal != nullptr)
        m_useGlobal->SetValue(false);
}

void CMIDIAutomSetupCommand::StopUsingGlobal()
{
    if (m_useGlobal == nullptr)
        return;
    // The dialog's edit has begun the gesture already: ending it here would leave the edit itself outside.
    const bool ownGesture = !m_capture.IsCaptured();
    if (ownGesture)
        m_capture.BeginCapture();
    m_useGlobal->SetValue(false);
    if (ownGesture)
        m_capture.EndCapture();
}

// The name is copied, with null becoming an empty string, so the pointer later handed to the
// dialog stays valid as long as this command.
CMIDITriggerSetupCommand::CMIDITriggerSetupCommand(GUI::IWidget& window, IMIDIActionTriggerSetting& setting,
                                                   const IConstMIDICCMessage& message, const char* displayName,
                                                   Core::ICapture& capture, Core::ICommand* stateChanged)
    : CMIDISetupCommandBase(window, message, capture, setting, stateChanged), m_setting(setting),
      m_displayName(displayName != nullptr ? displayName : "")
{
}

void CMIDITriggerSetupCommand::Execute()
{
    // Three fixed items, matching this class's own EItem, where kSettings is 2 and not 3 as in the
    // parameter's menu.
    const int choice = ShowMenu({{"MIDI Learn", GetLearner() != nullptr, true},
                                 {"MIDI Unlearn", false, true},
                                 {"Control Settings...", false, true}});
    m_capture.BeginCapture();
    switch (choice) {
    case kLearn:
        // A trigger has no global flag to clear, so starting to learn only switches MIDI on.
        if (ToggleLearn([this] { return std::make_unique<CMIDITriggerLearner>(m_message, m_setting, false); }))
            m_setting.SetMIDIEnabled(true);
        break;
    case kUnlearn:
        Unlearn();
        break;
    case kSettings:
        // Built on first use and reused afterwards; ShowDialog then only moves and shows a window
        // that already exists.
        if (m_dialog == nullptr)
            m_dialog = std::make_unique<CGUIActionTriggerSetupDialog>(m_setting, m_message, m_displayName.c_str(),
                                                                      m_capture, &m_window.GetThreadInvoker());
        ShowDialog(*m_dialog);
        break;
    default:
        break;
    }
    m_capture.EndCapture();
}

} // namespace Tessik::Audio::Plugin
