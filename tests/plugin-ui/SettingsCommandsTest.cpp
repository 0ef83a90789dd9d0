// The settings commands over a plug-in's MIDI controller and global settings: what "Ok" applies and every
// other way of closing does not, the pages remembered per way of opening, the skin reload that waits for the
// message loop, and the two actions that copy control settings between the layers.
#include "SettingsTestSupport.h"

#include "plugin-ui/SettingsCommands.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "tests/plugin-ui/FakeDataPaths.h"

#include <deque>
#include <functional>

using namespace SettingsTest;
using Plugin::CPluginSettingsDialog;
using Plugin::CSettingsCommands;

namespace {

// Made before the settings that read them.
struct CPathsHolder
{
    Testing::CFakeDataPaths paths;
};

// Bases are constructed in the order listed, so paths already exists when the settings'
// constructor takes its address, and it is destroyed after them. As a plain member it would be
// made too late.
class CCountingDefaults : private CPathsHolder, public Plugin::CAudioPluginDefaultSettings
{
public:
    CCountingDefaults() : CAudioPluginDefaultSettings(&paths) {}
    // Counts the call in place of a real save and reports success, so tests can check how often
    // the settings were saved.
    bool Save() override
    {
        ++saves;
        return true;
    }
    int saves = 0;
};

// Keeps what is posted until the test runs it.
class CQueuedInvoker : public System::IThreadInvoker
{
public:
    // Commands still queued when a test ends are deleted without being executed.
    ~CQueuedInvoker() override { Drop(); }
    bool Invoke(Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    // Nothing runs here. With destroyAfter set, the queue owns the command until RunAll or Drop
    // deletes it; otherwise the poster keeps ownership.
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override
    {
        queue.push_back({command, destroyAfter});
        return true;
    }
    bool IsInvokerThread() const override { return true; }
    void RunAll()
    {
        // The queue is checked again after each command, so one posted by a running command is run
        // in the same call.
        while (!queue.empty()) {
            // Copied out of the queue, not bound by reference, because pop_front destroys the
            // entry. Popping before Execute also keeps the loop sound if the command posts more or
            // empties the queue.
            const auto [command, destroy] = queue.front();
            queue.pop_front();
            command->Execute();
            if (destroy)
                delete command;
        }
    }
    void Drop()
    {
        for (const auto& [command, destroy] : queue)
            if (destroy)
                delete command;
        queue.clear();
    }
    std::deque<std::pair<Core::ICommand*, bool>> queue;
};

class CNoTimers : public System::ITimerProvider
{
public:
    bool StartTimer(int, Core::ICommand*) override { return true; }
    void StopTimer(Core::ICommand*, bool) override {}
};

// Stands in for the plug-in's side with plain fields that tests set and read. ReloadSkin just
// counts, and SetSkinFile just stores the path, so choosing a skin and loading it can be checked
// separately.
class CHost : public Plugin::ISettingsCommandsHost
{
public:
    const Plugin::IPluginGUIConnections& GetConnections() const override { return connections; }
    Win::HWND GetSkinWindow() const override { return window; }
    System::ITimerProvider* GetSkinTimers() override { return &timers; }
    System::IThreadInvoker* GetSkinInvoker() override { return &invoker; }
    bool IsSkinChoiceAllowed() const override { return true; }
    bool IsUsingGlobalSkin() const override { return usingGlobalSkin; }
    void SetUsingGlobalSkin(bool useGlobal) override { usingGlobalSkin = useGlobal; }
    // The pointer leads into skinFile, so it must not be kept across a SetSkinFile.
    const char* GetSkinFile() const override { return skinFile.c_str(); }
    void SetSkinFile(const char* path) override { skinFile = path; }
    Core::CCharString GetDefaultSkinPath() const override { return Core::CCharString(globalSkin.c_str()); }
    void ReloadSkin() override { ++reloads; }
    void SetModified(bool value) override { modified = value; }
    void RecordUndoState() override { ++undoStates; }
    void NotifyChanged() override { ++changes; }

    Plugin::CGUIConnections connections;
    Win::HWND window = nullptr;
    CNoTimers timers;
    CQueuedInvoker invoker;
    bool usingGlobalSkin = false;
    std::string skinFile = "/skins/own.xml";
    std::string globalSkin = "/skins/global.xml";
    int reloads = 0;
    bool modified = false;
    int undoStates = 0;
    int changes = 0;
};

enum class Close
{
    Ok,
    Cancel,
    Escape,
    CloseBox
};

class SettingsCommandsTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        inputs.Add("Bypass", 0, 1);
        inputs.Add("Gain", -24, 24, "dB");
        outputs.Add("Peak", 0, 1);
        // The info objects read inputs and outputs by reference, so the parameters have to be
        // added before their descriptions are handed over.
        defaults.SetParameterDescriptions(inputsInfo, outputsInfo);
        host.window = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
        host.connections.midiController = &controller;
        host.connections.defaultSettings = &defaults;
        host.connections.inputParams = &inputs;
        host.connections.outputParams = &constOutputs;
        host.connections.midiInputDefault = &useGlobalInputs;
        host.connections.midiOutputDefault = &useGlobalOutputs;
        // Channel 3 is the known starting point: the tests copy in 9, 12 or 5, so a setting that
        // was left alone can be told from one that was overwritten.
        for (int i = 0; i < 2; ++i)
            controller.GetInputCCSettings().Get(i).SetChannel(3);
    }
    void TearDown() override
    {
        // Goes before the base TearDown, which pumps the remaining messages and then removes the
        // painting this window may still need.
        Win::DestroyWindow(host.window);
        GuiFixture::TearDown();
    }
    // Runs edit on the built dialog, then closes it the given way from inside its modal loop.
    void Script(Close way, std::function<void(CPluginSettingsDialog&)> edit = nullptr,
                CSettingsCommands* target = nullptr)
    {
        (target != nullptr ? *target : commands).SetDialogHook([this, way, edit](CPluginSettingsDialog& dialog) {
            // Counted inside the hook, so opened stays 0 when a command returns without building a
            // dialog.
            ++opened;
            if (edit)
                edit(dialog);
            // Held by the fixture because the step runs after this hook has returned. Each opening
            // replaces the script before, and the step's reference to the dialog is good just
            // while that dialog is open.
            m_script = std::make_unique<ShellTest::CScript>();
            m_script->steps.push_back([&dialog, way] {
                switch (way) {
                case Close::Ok:
                case Close::Cancel: {
                    const Win::POINT at =
                        Centre((way == Close::Ok ? dialog.GetOkButton() : dialog.GetCancelButton()).GetWindowHandle());
                    // ShellTest::Click returns a callable, and the trailing parentheses run it at
                    // once. The position is worked out inside the step, when the dialog is already
                    // in its modal loop.
                    ShellTest::Click(at.x, at.y)();
                    break;
                }
                case Close::Escape:
                    // Escape goes to the window with the focus, which the edits may have left on a
                    // child control.
                    Win::SetFocus(dialog.GetWindowHandle());
                    ShellTest::Key(Win::VK_ESCAPE)();
                    break;
                case Close::CloseBox:
                    // Posted, not sent, so this step returns before the dialog handles the close.
                    Win::PostMessageW(dialog.GetWindowHandle(), Win::WM_CLOSE, 0, 0);
                    break;
                }
            });
            m_script->Start();
        });
    }
    // The controller's live setting, not the copy the dialog edits, so it shows what has really
    // been applied.
    Plugin::IMIDICCSetting& Input(int i) { return controller.GetInputCCSettings().Get(i); }

    CParams inputs;
    CParams outputs;
    CConstParams constOutputs{outputs};
    CParamsInfo inputsInfo{inputs};
    CParamsInfo outputsInfo{outputs};
    // Two inputs and one output, matching the parameters SetUp adds.
    Plugin::CMIDIController controller{2, 1};
    CCountingDefaults defaults;
    Core::TValue<bool> useGlobalInputs;
    Core::TValue<bool> useGlobalOutputs;
    CHost host;
    // Declared after host so that it is destroyed first, while the host and its invoker still
    // exist.
    CSettingsCommands commands{host};
    int opened = 0;

private:
    std::unique_ptr<ShellTest::CScript> m_script;
};

} // namespace

TEST_F(SettingsCommandsTest, OkAppliesTheEditedCopiesAndEveryOtherCloseAppliesNothing)
{
    for (const auto& [way, applied] : {std::pair{Close::Ok, true}, std::pair{Close::Cancel, false},
                                       std::pair{Close::Escape, false}, std::pair{Close::CloseBox, false}}) {
        SCOPED_TRACE(static_cast<int>(way));
        // The Ok pass switches this on, so each pass starts again from off; the click below is a
        // toggle and would otherwise turn it off.
        Input(1).SetMIDIEnabled(false);
        host.modified = false;
        host.undoStates = 0;
        Script(way, [this](CPluginSettingsDialog& dialog) {
            Click(*dialog.GetInputPane().GetRows()[1].midi);
            Click(*dialog.GetInputPane().GetSendMIDIBox());
            EXPECT_FALSE(Input(1).IsMIDIEnabled()) << "the dialog edits a copy";
        });
        commands.OpenPresetSettings(CSettingsCommands::kControlInputTab);
        EXPECT_EQ(Input(1).IsMIDIEnabled(), applied);
        EXPECT_EQ(controller.IsMidiOutForInputParamsEnabled(), applied);
        EXPECT_EQ(host.modified, applied);
        // Two settings are edited, yet one Ok records a single undo state.
        EXPECT_EQ(host.undoStates, applied ? 1 : 0);
        EXPECT_TRUE(commands.GetDialogState(false).HasValue("tab")) << "the page is remembered either way";
        // Undoes the Ok pass, or the Cancel pass would find the flag still on and fail its check.
        controller.SetMidiOutForInputParamsEnabled(false);
    }
}

TEST_F(SettingsCommandsTest, UsingTheGlobalInputSettingsDiscardsTheEditsAndAnOkAlwaysModifies)
{
    CSettings global(2);
    global.GetElement(0).SetChannel(9);
    global.GetElement(1).SetChannel(9);
    defaults.SetInputCCSettings(global);
    defaults.SetMidiOutForInputParamsEnabled(true);
    // Set before opening, so the pane starts with its channel controls disabled. On Ok the global
    // channel 9 replaces the preset's 3.
    useGlobalInputs.SetValue(true);
    Script(Close::Ok, [](CPluginSettingsDialog& dialog) {
        EXPECT_FALSE(dialog.GetInputPane().GetRows()[0].channel->IsEnabled());
    });
    commands.OpenPresetSettings(CSettingsCommands::kControlInputTab);
    EXPECT_EQ(Input(0).GetChannel(), 9);
    EXPECT_TRUE(controller.IsMidiOutForInputParamsEnabled());
    EXPECT_TRUE(useGlobalInputs.GetValue());
    EXPECT_TRUE(host.modified) << "even without a change";
    EXPECT_EQ(host.changes, 1);
}

TEST_F(SettingsCommandsTest, ASkinChangeIsLoadedFromTheMessageLoopNeverInsideTheCommand)
{
    Script(Close::Ok,
           [](CPluginSettingsDialog& dialog) { Type(dialog.GetGeneralPane().GetSkinPathBox(), "/skins/new.xml"); });
    commands.OpenPresetSettings(CSettingsCommands::kRememberedTab);
    EXPECT_EQ(host.skinFile, "/skins/new.xml");
    EXPECT_EQ(host.reloads, 0) << "the action that opened the dialog is still running";
    EXPECT_TRUE(commands.IsReloadPending());
    // Plays the part of the message loop: the path was stored during the command, but the load sat
    // in the queue until now.
    host.invoker.RunAll();
    EXPECT_EQ(host.reloads, 1);

    // Confirming the global skin for this state loads the global file; a skin unchanged loads nothing.
    Script(Close::Ok, [](CPluginSettingsDialog& dialog) { Click(*dialog.GetGeneralPane().GetUseGlobalSkinBox()); });
    commands.OpenPresetSettings(CSettingsCommands::kRememberedTab);
    host.invoker.RunAll();
    EXPECT_EQ(host.skinFile, "/skins/global.xml");
    EXPECT_TRUE(host.usingGlobalSkin);
    EXPECT_EQ(host.reloads, 2);
    // Ok without an edit: the count stays at 2 from the two changes before.
    Script(Close::Ok);
    commands.OpenPresetSettings(CSettingsCommands::kRememberedTab);
    host.invoker.RunAll();
    EXPECT_EQ(host.reloads, 2);

    // Commands that go first drop their posted reload.
    host.usingGlobalSkin = false;
    {
        // Lives in its own block so that it is destroyed with its reload still pending. Running
        // the queue afterwards must neither reach the dead object nor raise the count above 2.
        CSettingsCommands other(host);
        Script(
            Close::Ok,
            [](CPluginSettingsDialog& dialog) { Type(dialog.GetGeneralPane().GetSkinPathBox(), "/skins/third.xml"); },
            &other);
        other.OpenPresetSettings(CSettingsCommands::kRememberedTab);
        EXPECT_TRUE(other.IsReloadPending());
    }
    host.invoker.RunAll();
    EXPECT_EQ(host.reloads, 2);
}

TEST_F(SettingsCommandsTest, EachWayOfOpeningRemembersItsOwnPage)
{
    // Matches no expected page, so a hook that never ran fails the check instead of passing by
    // chance.
    int selected = -2;
    const auto remember = [&selected](CPluginSettingsDialog& dialog) {
        selected = dialog.GetTabWidget().GetSelection();
    };
    Script(Close::Cancel, remember);
    commands.OpenPresetSettings(CSettingsCommands::kControlOutputTab);
    EXPECT_EQ(selected, 2);
    Script(Close::Escape, remember);
    commands.OpenGlobalSettings();
    EXPECT_EQ(selected, 0) << "the global kind has its own memory";
    Script(Close::Cancel, remember);
    // Page 2 comes back from the first opening, although that one was cancelled and the global
    // dialog was opened at page 0 in between. The next opening names a page, which wins over the
    // remembered one.
    commands.OpenPresetSettings(CSettingsCommands::kRememberedTab);
    EXPECT_EQ(selected, 2);
    Script(Close::Cancel, remember);
    commands.OpenPresetSettings(CSettingsCommands::kControlInputTab);
    EXPECT_EQ(selected, 1);
}

TEST_F(SettingsCommandsTest, GlobalSettingsAreStoredAndSavedAndReloadTheSkinOnlyForAStateUsingThem)
{
    for (const bool usingGlobal : {false, true}) {
        SCOPED_TRACE(usingGlobal);
        host.usingGlobalSkin = usingGlobal;
        // On the second pass the global settings already hold other.xml from the first, so the
        // reload expected then cannot depend on the stored path having changed.
        host.skinFile = "/skins/global.xml";
        host.reloads = 0;
        Script(Close::Ok, [](CPluginSettingsDialog& dialog) {
            Type(dialog.GetGeneralPane().GetSkinPathBox(), "/skins/other.xml");
            // A rate of 1000 is typed, but 500 is what ends up stored.
            Type(*dialog.GetGeneralPane().GetRefreshRateBox(), "1000");
        });
        // The settings live through both passes, so the check is on the increase and not on the
        // total.
        const int saves = defaults.saves;
        commands.OpenGlobalSettings();
        host.invoker.RunAll();
        EXPECT_EQ(defaults.saves, saves + 1);
        EXPECT_DOUBLE_EQ(defaults.GetOutputRefreshRate(), 500.0);
        char* stored = nullptr;
        defaults.GetSkinFile(stored);
        EXPECT_STREQ(stored, "/skins/other.xml");
        // GetSkinFile hands over an array that the caller has to free.
        delete[] stored;
        EXPECT_EQ(host.reloads, usingGlobal ? 1 : 0);
        EXPECT_EQ(host.skinFile, usingGlobal ? "/skins/other.xml" : "/skins/global.xml");
    }
}

TEST_F(SettingsCommandsTest, TheControlSettingsActionsCopyBetweenTheLayers)
{
    CSettings global(2);
    global.GetElement(0).SetChannel(12);
    defaults.SetInputCCSettings(global);
    commands.UseGlobalControlSettings();
    EXPECT_EQ(Input(0).GetChannel(), 12);
    EXPECT_TRUE(useGlobalInputs.GetValue() && useGlobalOutputs.GetValue());
    EXPECT_EQ(host.undoStates, 1);

    // With both flags set only an unchanged save happens.
    Input(0).SetChannel(5);
    // Both flags are on, so the preset's channel 5 is not copied and the global layer keeps 12,
    // though a save is still counted.
    commands.SaveAsGlobalControlSettings();
    EXPECT_EQ(defaults.saves, 1);
    CSettings read(2);
    defaults.GetInputCCSettings(read);
    EXPECT_EQ(read.GetElement(0).GetChannel(), 12);

    // Clearing the input flag alone is enough for the inputs to be copied: the same call now turns
    // the global 12 into 5.
    useGlobalInputs.SetValue(false);
    commands.SaveAsGlobalControlSettings();
    defaults.GetInputCCSettings(read);
    EXPECT_EQ(read.GetElement(0).GetChannel(), 5);
    EXPECT_EQ(defaults.saves, 2);
}

TEST_F(SettingsCommandsTest, NothingOpensOrChangesWithoutTheControllerOrTheGlobalSettings)
{
    // If a dialog did open, this would close it, so the test would fail on the opened count
    // instead of waiting in a modal loop.
    Script(Close::Ok);
    host.connections.midiController = nullptr;
    commands.OpenPresetSettings(CSettingsCommands::kRememberedTab);
    commands.UseGlobalControlSettings();
    commands.SaveAsGlobalControlSettings();
    // Put back so that the second half tests the absence of the global settings alone.
    host.connections.midiController = &controller;
    host.connections.defaultSettings = nullptr;
    commands.OpenGlobalSettings();
    commands.UseGlobalControlSettings();
    commands.SaveAsGlobalControlSettings();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(defaults.saves, 0);
    EXPECT_EQ(host.undoStates, 0);
}
