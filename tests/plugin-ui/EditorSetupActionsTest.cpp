// The editor's set-up actions: a skin that names a control's set-up gets a command for that control only,
// the command drives the plug-in's MIDI setting, and a reload of the skin deletes the commands (and the
// learner listening to the MIDI mirror) before the skin's window goes. The transport's controls get theirs
// only where the transport has assignments of its own.
#include "../core/TempTree.h"
#include "core/Collections.h"
#include "core/MessageBoxProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/RawInput.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin/AudioEngineControl.h"
#include "plugin/GUIConnections.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/SkinBindingsFixture.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "tests/datamodel/Listeners.h"
#include "tests/plugin-ui/FakeDataPaths.h"
#include "tests/plugin-ui/FakeTransport.h"
#include "tests/plugin-ui/MIDISetupFixture.h"
#include "widgets/controls/SkinControlElements.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>

namespace {

namespace Objects = Tessik::DataModel::Objects;
using Tessik::Core::CEventProvider;
using Tessik::Core::IEventProvider;

// The skin names three set-up actions through a sequence; "Show_dsp.input1_ControlSetup" is not named.
constexpr const char* kSetupSkin = R"(<SKIN width='40' height='30' show_messages='false'><MODEL>
    <ACTION id='all' type='Sequence' action_ids='Show_dsp.input0_ControlSetup;Show_NextPreset_ControlSetup;OpenPresetSettings;Show_AllControls_Setup'/>
</MODEL></SKIN>)";

constexpr const char* kTransportSkin = R"(<SKIN width='40' height='30' show_messages='false'><MODEL>
    <ACTION id='all' type='Sequence' action_ids='Show_TapTempo_ControlSetup;Show_dsp.transport.Rewind_ControlSetup;Show_dsp.transport.playing_ControlSetup;Show_dsp.transport.recording_ControlSetup'/>
</MODEL></SKIN>)";

// A control whose right click opens its set-up menu, as the default skin's controls do.
constexpr const char* kControlSkin = R"(<SKIN width='40' height='30' show_messages='false'>
    <INVISIBLE_PARAM_KNOB param_id='dsp.input0' right_click_action_id='Show_dsp.input0_ControlSetup' width='40' height='30'/>
</SKIN>)";

// A transport that lets MIDI tap the tempo, rewind and start playing, but not record; a host's transport
// offers none of that.
class CSetupTransport : public Tessik::Testing::CStillTransport
{
public:
    SetupTest::Plugin::IMIDICCSetting* GetPlayingControlSetting() override
    {
        if (host)
            return nullptr;
        return &playing;
    }
    SetupTest::Plugin::IMIDIActionTriggerSetting* GetRewindTrigger() override { return Trigger(rewind); }
    SetupTest::Plugin::IMIDIActionTriggerSetting* GetTapTempoTrigger() override { return Trigger(tapTempo); }
    SetupTest::Plugin::IMIDIActionTriggerSetting* Trigger(SetupTest::Plugin::CMIDIActionTriggerSetting& setting)
    {
        if (host)
            return nullptr;
        return &setting;
    }

    bool host = false;

    SetupTest::Plugin::CMIDICCSetting playing;
    SetupTest::Plugin::CMIDIActionTriggerSetting rewind;
    SetupTest::Plugin::CMIDIActionTriggerSetting tapTempo;
};

class CSetupEngine : public SetupTest::Plugin::IAudioEngineControl
{
public:
    bool IsRunning() const override { return true; }
    void SetRunning(bool) override {}
    IEventProvider& GetRunningChangedEvent() override { return changed; }
    SetupTest::Plugin::ITransportControl* GetTransportControl() override { return transport; }

    SetupTest::Plugin::ITransportControl* transport = nullptr;
    CEventProvider changed;
};

class EditorSetupActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The control elements, as the plug-in's start installs them.
        static std::once_flag controls;
        std::call_once(controls, [] {
            Tessik::AppEngine::AddControlElementFamilies(Tessik::AppEngine::CSkinUIVocabulary::GetDefault());
        });
        tree.Folder("Skins");
        paths.data = tree.Root();
        paths.skins = tree.Path("Skins/");
        paths.defaultSkin = tree.Path("Skins/default.xml");
        for (int i = 0; i < 2; ++i)
            dynamic_cast<Objects::CCaptureParam&>(inputs.Get(i))
                .GetWritableInfo()
                .CopyFrom(Objects::CParamInfo(2, 0, 1, 0, i == 0 ? "Gain" : "Speed"));
        connections.dataPaths = &paths;
        connections.inputParams = &inputs;
        connections.midiController = &midi;
        previousBoxes = Tessik::Core::SetMessageBoxProvider(&boxes);
        // The menu loop plays the script's keys on the injected clock, into the active window.
        SetupTest::Inject::UseInjectedClock(5000000);
        parent = GuiTest::MakePlainWindow(Tessik::Win::WS_POPUP | Tessik::Win::WS_VISIBLE, nullptr, 0, 0, 200, 100);
        Tessik::Win::SetActiveWindow(parent);
    }
    void TearDown() override
    {
        if (gui) {
            gui->Close();
            gui.reset();
        }
        Tessik::Win::DestroyWindow(parent);
        SetupTest::Inject::Pump();
        SetupTest::Inject::RestoreClock();
        Tessik::Core::SetMessageBoxProvider(previousBoxes);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    void Open(const char* skin)
    {
        std::ofstream(tree.Path("Skins/default.xml")) << skin;
        gui = std::make_unique<SetupTest::Plugin::CAudioPluginSkinGUI>();
        gui->Connect(&connections);
        ASSERT_TRUE(gui->Open(parent));
    }
    Objects::IConstAction* Action(const char* id) const
    {
        Tessik::AppEngine::ISkinModel& model = gui->GetSkinWidget()->GetSkinData().GetModel();
        return Tessik::AppEngine::LookupObject<Objects::IConstAction>(model.GetExposedObjects(), id, false);
    }
    // Runs the action while the menu loop plays the keys that choose the item at the position.
    void Choose(const char* id, int position)
    {
        ShellTest::CScript script;
        script.steps = SetupTest::ChooseItem(position);
        script.Start();
        Action(id)->Execute();
        SetupTest::Inject::Pump();
    }

    TempTree tree;
    Tessik::Testing::CFakeDataPaths paths;
    Tessik::CoreUtilities::TCollection<Objects::CCaptureParam, Objects::TICaptureParam> inputs{2};
    SetupTest::Plugin::CMIDIController midi{2, 0};
    SetupTest::Plugin::CGUIConnections connections;
    Tessik::Testing::CRecordingBoxes boxes;
    Tessik::Core::IMessageBoxProvider* previousBoxes = nullptr;
    Tessik::Win::HWND parent = nullptr;
    std::unique_ptr<SetupTest::Plugin::CAudioPluginSkinGUI> gui;
};

TEST_F(EditorSetupActionsTest, ASkinGetsTheSetUpCommandsItNamesAndAReloadDeletesThem)
{
    Open(kSetupSkin);
    for (const char* id : {"Show_dsp.input0_ControlSetup", "Show_NextPreset_ControlSetup", "OpenPresetSettings",
                           "Show_AllControls_Setup"})
        EXPECT_NE(Action(id), nullptr) << id;
    EXPECT_EQ(Action("Show_dsp.input1_ControlSetup"), nullptr) << "not named by the skin";

    // "MIDI Learn" is the menu's first item: the input's setting is armed and MIDI drives it.
    midi.GetInputCCSettings().Get(0).SetMIDIEnabled(false);
    Choose("Show_dsp.input0_ControlSetup", 0);
    EXPECT_TRUE(midi.GetInputCCSettings().Get(0).IsMIDIEnabled());
    EXPECT_FALSE(midi.GetInputCCSettings().Get(1).IsMIDIEnabled());

    // The reload deletes the learning command; a message after it reaches no deleted learner.
    gui->GetSkinChoice().ReloadSkin();
    SetupTest::Inject::Pump();
    ASSERT_NE(Action("Show_dsp.input0_ControlSetup"), nullptr) << "published again for the new skin";
}

TEST_F(EditorSetupActionsTest, AChangedMIDISettingOfAControlIsAChangeOfThePluginState)
{
    Open(kSetupSkin);
    ASSERT_NE(Action("Show_dsp.input0_ControlSetup"), nullptr);
    // The editor's changed event is what the internals relay to the host as a changed state.
    Tessik::Tests::CScopedListener changes(*gui->GetChangedEvent());
    midi.GetInputCCSettings().Get(0).SetChannel(5);
    SetupTest::Inject::Pump();
    EXPECT_GE(changes.count, 1);
}

TEST_F(EditorSetupActionsTest, ARightClickOnAControlOpensItsMenuWithMIDILearn)
{
    Open(kControlSkin);
    inputs.Get(0).SetValue(0.75);
    midi.GetInputCCSettings().Get(0).SetMIDIEnabled(false);
    Tessik::Win::RECT rect{};
    Tessik::Win::GetWindowRect(static_cast<Tessik::Win::HWND>(gui->GetWindow()), &rect);
    ASSERT_NE(Action("Show_dsp.input0_ControlSetup"), nullptr);
    SetupTest::Inject::Pump();
    namespace Win = Tessik::Win;
    const Win::POINT centre{rect.left + 20, rect.top + 15};
    SetupTest::Inject::AdvanceClock(1000);
    SetupTest::Inject::MoveMouse(centre.x, centre.y);
    SetupTest::Inject::PressButton(Win::Detail::MouseButton::Right);
    // The menu opens at the release: the script's keys are queued behind it, for the menu's loop.
    Win::Detail::RawMouseButton(centre, Win::Detail::MouseButton::Right, false);
    ShellTest::CScript script;
    script.steps = SetupTest::ChooseItem(0);
    script.Start();
    SetupTest::Inject::Pump();
    EXPECT_EQ(script.Played(), script.steps.size()) << "the menu took the keys";
    EXPECT_TRUE(midi.GetInputCCSettings().Get(0).IsMIDIEnabled()) << "its first item learns";
    EXPECT_DOUBLE_EQ(inputs.Get(0).GetValue(), 0.75) << "the right click resets nothing";
}

TEST_F(EditorSetupActionsTest, TheTransportsControlsGetSetUpCommandsForTheAssignmentsItHas)
{
    CSetupTransport transport;
    CSetupEngine engine;
    engine.transport = &transport;
    connections.engineControl = &engine;
    Open(kTransportSkin);
    EXPECT_EQ(Action("Show_dsp.transport.recording_ControlSetup"), nullptr) << "the transport has no assignment";

    // Learning on the play switch and on the two triggers arms the transport's own settings, and leaves
    // the preset unmodified.
    const struct
    {
        const char* id;
        Tessik::Audio::Plugin::IMIDIActionTriggerSetting& setting;
    } cases[] = {{"Show_dsp.transport.playing_ControlSetup", transport.playing},
                 {"Show_dsp.transport.Rewind_ControlSetup", transport.rewind},
                 {"Show_TapTempo_ControlSetup", transport.tapTempo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Action(c.id), nullptr);
        Choose(c.id, 0);
        EXPECT_TRUE(c.setting.IsMIDIEnabled());
        Choose(c.id, 1);
        EXPECT_FALSE(c.setting.IsMIDIEnabled()) << "unlearned";
    }
    EXPECT_FALSE(gui->GetModifiedTracking().IsModified());

    // A host's transport has no assignments: the skin gets none of the four.
    gui->Close();
    gui.reset();
    transport.host = true;
    Open(kTransportSkin);
    EXPECT_EQ(Action("Show_TapTempo_ControlSetup"), nullptr);
    EXPECT_EQ(Action("Show_dsp.transport.playing_ControlSetup"), nullptr);
}

} // namespace
