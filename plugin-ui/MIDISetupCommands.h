// What a right click on a control of the editor offers: a popup menu at the mouse with MIDI learn and
// unlearn, host automation (outputs) and the control's set-up dialog, for a parameter or for an action
// trigger. The editor keeps one command per control and deletes them all before it loads another skin.
#pragma once

#include "core/CancellableThreadInvoker.h"
#include "core/Command.h"
#include "datamodel/Capture.h"
#include "gui/Widget.h"
#include "plugin-ui/MIDILearner.h"
#include "plugin-ui/MIDISetupDialog.h"

#include <functional>
#include <memory>
#include <string>

namespace Tessik::Audio::Plugin {

// The part both commands share: the menu, the learner, the dialog shown at the mouse and the listener
// that makes every change of the setting a change of the plug-in state.
class CMIDISetupCommandBase : public virtual Core::ICommand
{
public:
    CMIDISetupCommandBase(const CMIDISetupCommandBase&) = delete;
    CMIDISetupCommandBase& operator=(const CMIDISetupCommandBase&) = delete;
    // Removes what the constructor added.
    ~CMIDISetupCommandBase() override;

    // Null while not learning.
    CMIDIMessageLearner* GetLearner() const { return m_learner.get(); }

protected:
    // The window, the message, the capture and the setting's event must outlive the command; the
    // state-changed command (may be null) too.
    CMIDISetupCommandBase(GUI::IWidget& window, const IConstMIDICCMessage& message, Core::ICapture& capture,
                          IMIDIActionTriggerSetting& setting, Core::ICommand* stateChanged);

    // Shows the items at the mouse; the chosen item's position, -1 for none.
    struct CItem
    {
        std::string text;
        bool checked = false;
        bool enabled = true;
    };
    int ShowMenu(const std::vector<CItem>& items);
    // "MIDI Learn": stops learning, or starts it with the learner given (true then).
    bool ToggleLearn(const std::function<std::unique_ptr<CMIDIMessageLearner>()>& makeLearner);
    // "MIDI Unlearn": stops learning and switches MIDI off.
    void Unlearn();
    // Creates the window under the editor's top-level window when it has none, and shows it at the mouse.
    void ShowDialog(CMIDISetupDialogBase& dialog);
    // Also counts the value's changes as changes of the plug-in state.
    void AddStateSource(Core::IEventProvider& event);

    GUI::IWidget& m_window;
    const IConstMIDICCMessage& m_message;
    Core::ICapture& m_capture;

private:
    void OnSettingChanged();

    IMIDIActionTriggerSetting& m_trigger;
    std::unique_ptr<CMIDIMessageLearner> m_learner;
    Core::ICommand* m_stateChanged;
    std::vector<Core::IEventProvider*> m_stateSources;
    Core::TCommand<CMIDISetupCommandBase> m_stateListener{this, &CMIDISetupCommandBase::OnSettingChanged};
};

// The parameter's menu: "MIDI Learn", "MIDI Unlearn", the automation switch (outputs only), the control's
// set-up dialog and, with an opener, the settings of every control.
class CMIDIAutomSetupCommand : public CMIDISetupCommandBase
{
public:
    // Opens the settings dialog on the page of every control's settings. It runs after the menu, posted to
    // the window's thread: the editor may delete this command meanwhile (a skin reload).
    using SettingsOpener = std::function<void()>;

    // useGlobal (the preset's "use the global settings" flag of the direction) may be null, for controls
    // that have none; without an opener the menu has no "All Controls" item.
    CMIDIAutomSetupCommand(GUI::IWidget& window, IMIDICCSetting& setting, const IConstMIDICCMessage& message,
                           const DataModel::Objects::IConstParamInfo& parameter, Core::ICapture& capture,
                           Core::ICommand* stateChanged, Core::TIValue<bool>* useGlobal, SettingsOpener openSettings,
                           bool output);
    ~CMIDIAutomSetupCommand() override;

    void Execute() override;
    // Null until the first "Control Settings...".
    CGUIControlSetupDialog* GetDialog() const { return m_dialog.get(); }

private:
    enum EItem
    {
        kLearn,
        kUnlearn,
        kAutomation,
        kSettings,
        kAllSettings
    };

    // An edit in the dialog makes the preset keep its own settings of this direction.
    void StopUsingGlobal();
    void ClearUseGlobal();
    void OpenAllSettings();

    IMIDICCSetting& m_setting;
    const DataModel::Objects::IConstParamInfo& m_parameter;
    Core::TIValue<bool>* m_useGlobal;
    SettingsOpener m_openSettings;
    bool m_output;
    Core::TCommand<CMIDIAutomSetupCommand> m_stopGlobal{this, &CMIDIAutomSetupCommand::StopUsingGlobal};
    std::unique_ptr<CGUIControlSetupDialog> m_dialog;
    // Settles nothing: what is still posted when the command goes is dropped.
    System::CCancellableThreadInvoker m_posted;
};

// The action trigger's menu: "MIDI Learn", "MIDI Unlearn", "Control Settings...".
class CMIDITriggerSetupCommand : public CMIDISetupCommandBase
{
public:
    CMIDITriggerSetupCommand(GUI::IWidget& window, IMIDIActionTriggerSetting& setting,
                             const IConstMIDICCMessage& message, const char* displayName, Core::ICapture& capture,
                             Core::ICommand* stateChanged);

    void Execute() override;
    CGUIActionTriggerSetupDialog* GetDialog() const { return m_dialog.get(); }

private:
    enum EItem
    {
        kLearn,
        kUnlearn,
        kSettings
    };

    IMIDIActionTriggerSetting& m_setting;
    std::string m_displayName;
    std::unique_ptr<CGUIActionTriggerSetupDialog> m_dialog;
};

} // namespace Tessik::Audio::Plugin
