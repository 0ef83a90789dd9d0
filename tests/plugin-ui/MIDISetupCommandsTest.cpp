// The control context menus: learn toggles, unlearn switches MIDI off, automation only for outputs, the
// set-up dialog kept and shown again, edits in it clear the use-global flag inside the gesture, "All
// Controls" runs after the command is done with, and nothing stays registered after the command.
#include "plugin-ui/MIDISetupCommands.h"

#include "tests/plugin-ui/MIDISetupFixture.h"

#include "datamodel/ParamInfo.h"
#include "graphics/LightWidgets.h"

#include <memory>

namespace {

using namespace SetupTest;
using Plugin::CMIDIAutomSetupCommand;
using Plugin::CMIDITriggerSetupCommand;

// Positions in the menu, counted from 0 as ChooseItem expects, so the order must match the menu's.
// The last one is chosen only on commands that were given an opener.
enum
{
    kLearn,
    kUnlearn,
    kAutomation,
    kSettings,
    kAllSettings
};

struct CCountingCommand : Core::ICommand
{
    void Execute() override { ++runs; }
    int runs = 0;
};

class MIDISetupCommandsTest : public SetupFixture
{
protected:
    // The command works on the fixture's own setting, message and flag by reference or pointer, so
    // it must go before they do. Without an opener the menu ends at the settings item.
    std::unique_ptr<CMIDIAutomSetupCommand> MakeCommand(bool output, CMIDIAutomSetupCommand::SettingsOpener opener = {})
    {
        return std::make_unique<CMIDIAutomSetupCommand>(*host, setting, message, control, capture, &stateChanged,
                                                        &useGlobal, std::move(opener), output);
    }

    DataModel::Objects::CParamInfo control{2, 20, 20000, 1000, "Frequency"};
    CCountingCommand stateChanged;
};

TEST_F(MIDISetupCommandsTest, LearnTogglesAndUnlearnSwitchesMIDIOff)
{
    auto command = MakeCommand(false);
    ChooseFrom(*command, ChooseItem(kLearn));
    ASSERT_NE(command->GetLearner(), nullptr);
    EXPECT_TRUE(command->GetLearner()->IsEnabled());
    EXPECT_TRUE(setting.IsMIDIEnabled());
    EXPECT_FALSE(useGlobal.GetValue());
    // The record reads as a gesture's begin, the change of the use-global flag, the change of the
    // setting and the gesture's end. Both changes have to lie between one begin and one end.
    EXPECT_EQ(order, "bgse") << "one gesture";

    message.SetMessage(Plugin::CMIDICCMessageRecord{3, 21, 9}, false);
    EXPECT_EQ(setting.GetNumber(), 21) << "learning";
    // The same item starts and stops learning. Stopping deletes the learner but keeps MIDI on and
    // the learned number in force.
    ChooseFrom(*command, ChooseItem(kLearn));
    EXPECT_EQ(command->GetLearner(), nullptr) << "the second choice stops";
    EXPECT_TRUE(setting.IsMIDIEnabled());

    ChooseFrom(*command, ChooseItem(kUnlearn));
    EXPECT_FALSE(setting.IsMIDIEnabled()) << "without a learner only MIDI goes off";
    ChooseFrom(*command, ChooseItem(kLearn));
    ChooseFrom(*command, ChooseItem(kUnlearn));
    EXPECT_EQ(command->GetLearner(), nullptr);
    EXPECT_FALSE(setting.IsMIDIEnabled());
    // Both the learner and MIDI are off by now, so the number stays at 21 and does not become 30.
    message.SetMessage(Plugin::CMIDICCMessageRecord{4, 30, 9}, false);
    EXPECT_EQ(setting.GetNumber(), 21);
}

TEST_F(MIDISetupCommandsTest, TheAutomationItemTogglesOnlyForOutputs)
{
    auto input = MakeCommand(false);
    setting.SetAutomationEnabled(true);
    // Drops what the preparation above recorded, so that the check below sees only the menu's own
    // gesture.
    order.clear();
    // Return on the greyed item does nothing; Escape then closes the menu.
    std::vector<std::function<void()>> keys = ChooseItem(kAutomation);
    keys.push_back(ShellTest::Key(Win::VK_ESCAPE));
    ChooseFrom(*input, keys);
    EXPECT_TRUE(setting.IsAutomationEnabled());
    EXPECT_TRUE(useGlobal.GetValue());
    // The gesture is opened and closed even when the menu changes nothing, hence a begin and an
    // end with nothing between them.
    EXPECT_EQ(order, "be");
    input.reset();

    auto output = MakeCommand(true);
    ChooseFrom(*output, ChooseItem(kAutomation));
    EXPECT_FALSE(setting.IsAutomationEnabled());
    EXPECT_FALSE(useGlobal.GetValue());
    ChooseFrom(*output, ChooseItem(kAutomation));
    EXPECT_TRUE(setting.IsAutomationEnabled());
}

TEST_F(MIDISetupCommandsTest, TheDialogIsKeptAndItsEditsStopUsingTheGlobalSettings)
{
    auto command = MakeCommand(true);
    MoveTo(30, 40);
    ChooseFrom(*command, ChooseItem(kSettings));
    Plugin::CGUIControlSetupDialog* dialog = command->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsCreated());
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->IsOutput());
    Core::C2DPoint first;
    dialog->GetPosition(first);
    // The dialog opens at the mouse: MoveTo takes an offset within the test window, and adding the
    // window's corner gives the screen position.
    EXPECT_EQ(first, Core::C2DPoint(kLeft + 30, kTop + 40));

    MoveTo(60, 10);
    ChooseFrom(*command, ChooseItem(kSettings));
    // The second choice moves the existing dialog to the new mouse position instead of building
    // another.
    EXPECT_EQ(command->GetDialog(), dialog) << "the same dialog";
    Core::C2DPoint second;
    dialog->GetPosition(second);
    EXPECT_EQ(second, Core::C2DPoint(kLeft + 60, kTop + 10));

    // An edit in the dialog: its gesture holds both the flag change and the setting change.
    order.clear();
    ASSERT_FALSE(dialog->GetNativeControls().empty());
    // On an output, the first native control switches automation, as the check after the click
    // shows. The flag is cleared before the setting is written.
    ClickCentre(*dialog->GetNativeControls().front());
    EXPECT_TRUE(setting.IsAutomationEnabled());
    EXPECT_FALSE(useGlobal.GetValue());
    EXPECT_EQ(order, "bgse");
}

TEST_F(MIDISetupCommandsTest, AllControlsRunsAfterTheCommandAndNeverOnADeletedOne)
{
    int opened = 0;
    std::unique_ptr<CMIDIAutomSetupCommand> command;
    // The opener deletes the very command that started it. That is possible only because it is
    // called from the window's message loop after Execute has returned.
    command = MakeCommand(false, [&] {
        ++opened;
        // What a settings dialog's skin reload does.
        command.reset();
    });
    ShellTest::CScript script;
    script.steps = ChooseItem(kAllSettings);
    script.Start();
    // Executed directly, because ChooseFrom also pumps the messages. That would run the queued
    // opener before the test could see that Execute itself had not called it.
    command->Execute();
    EXPECT_EQ(opened, 0) << "not from inside the command";
    EXPECT_EQ(order, "be");
    Inject::Pump();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(command, nullptr);

    command = MakeCommand(true, [&] { ++opened; });
    ChooseFrom(*command, ChooseItem(kAllSettings));
    // Pumped by ChooseFrom: it ran once.
    EXPECT_EQ(opened, 2);
    ShellTest::CScript again;
    again.steps = ChooseItem(kAllSettings);
    again.Start();
    command->Execute();
    // The opener is queued at this point but has not run. Deleting the command must withdraw it,
    // so the pump leaves the count at 2.
    command.reset();
    Inject::Pump();
    EXPECT_EQ(opened, 2) << "dropped with the command";
}

TEST_F(MIDISetupCommandsTest, AllControlsRefusedByTheWindowsThreadLeavesNothingBehind)
{
    // The window's thread takes no more calls (its window is going), as a window invoker refuses.
    struct CRefusingInvoker : System::IThreadInvoker
    {
        // Returns false without running or keeping the command, so whatever the caller prepared
        // for the call is still the caller's to release.
        bool Invoke(Core::ICommand*, bool) override { return false; }
        bool InvokeAsync(Core::ICommand*, bool) override { return false; }
        bool IsInvokerThread() const override { return true; }
    };
    struct CClosingHost : GuiTest::CTestHost
    {
        using CTestHost::CTestHost;
        System::IThreadInvoker& GetThreadInvoker() override { return refusing; }
        CRefusingInvoker refusing;
    };
    CClosingHost closing(new GUI::LightWidgets::CTextLightWidget(true, true), true);
    ASSERT_TRUE(closing.CreateIn(top));
    int opened = 0;
    CMIDIAutomSetupCommand command(
        closing, setting, message, control, capture, &stateChanged, &useGlobal, [&] { ++opened; }, true);
    // The choice tries to queue the opener and is refused. It must not fall back to calling the
    // opener directly, so the count stays 0.
    ChooseFrom(command, ChooseItem(kAllSettings));
    EXPECT_EQ(opened, 0);
}

TEST_F(MIDISetupCommandsTest, ListenersGoWithTheCommand)
{
    // Three commands come and go on the same setting and flag. Each one that left its listeners
    // behind would add 2 to the count below.
    for (int load = 0; load < 3; ++load) {
        auto command = MakeCommand(true);
        command.reset();
    }
    auto command = MakeCommand(true);
    setting.SetChannel(5);
    useGlobal.SetValue(false);
    // One run for the channel and one for the flag, both from the only living command.
    EXPECT_EQ(stateChanged.runs, 2) << "once per change, whatever the earlier commands";
    command.reset();
    setting.SetChannel(6);
    EXPECT_EQ(stateChanged.runs, 2);

    // The state command, the flag and the opener are all optional. With none of them the menu
    // still works, and its changes reach no counter.
    CMIDIAutomSetupCommand transport(*host, setting, message, control, capture, nullptr, nullptr, {}, false);
    ChooseFrom(transport, ChooseItem(kSettings));
    ASSERT_NE(transport.GetDialog(), nullptr) << "four items, the last one the dialog";
    EXPECT_EQ(stateChanged.runs, 2);
}

TEST_F(MIDISetupCommandsTest, TriggerMenuLearnsUnlearnsAndShowsItsDialog)
{
    // This menu has no automation item, so its settings item is at position 2 and not at 3 as in
    // the other menu.
    enum
    {
        kTriggerLearn,
        kTriggerUnlearn,
        kTriggerSettings
    };
    Plugin::CMIDIActionTriggerSetting trigger;
    // Set before the command exists and therefore not counted; it lets the test see learning turn
    // the kind into 0.
    trigger.SetType(1);
    CMIDITriggerSetupCommand command(*host, trigger, message, "Next Preset", capture, &stateChanged);
    ChooseFrom(command, ChooseItem(kTriggerLearn));
    ASSERT_NE(command.GetLearner(), nullptr);
    EXPECT_TRUE(trigger.IsMIDIEnabled());
    message.SetMessage(Plugin::CMIDICCMessageRecord{2, 64, 1}, false);
    EXPECT_EQ(trigger.GetType(), 0);
    EXPECT_EQ(trigger.GetNumber(), 64);
    ChooseFrom(command, ChooseItem(kTriggerUnlearn));
    EXPECT_EQ(command.GetLearner(), nullptr);
    EXPECT_FALSE(trigger.IsMIDIEnabled());
    // Learn switches MIDI on, the message changes the kind, the channel and the number, and
    // unlearn switches MIDI off: 1 + 3 + 1 = 5.
    EXPECT_EQ(stateChanged.runs, 5) << "every change counts";

    ChooseFrom(command, ChooseItem(kTriggerSettings));
    ASSERT_NE(command.GetDialog(), nullptr);
    EXPECT_STREQ(command.GetDialog()->GetTitle(), "\"Next Preset\" - MIDI Control Settings");
    // Two begins in a row would mean that a gesture was opened inside one that had not ended.
    EXPECT_EQ(order.find("bb"), std::string::npos);
}

} // namespace
