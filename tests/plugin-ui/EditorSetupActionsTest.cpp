// The editor's set-up actions: a skin that names a control's set-up gets a command for that control only,
// the command drives the plug-in's MIDI setting, and a reload of the skin deletes the commands (and the
// learner listening to the MIDI mirror) before the skin's window goes.
#include "../core/TempTree.h"
#include "core/Collections.h"
#include "core/MessageBoxProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin/GUIConnections.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/SkinBindingsFixture.h"
#include "skin/model/SkinModelFactory.h"
#include "tests/plugin-ui/FakeDataPaths.h"
#include "tests/plugin-ui/MIDISetupFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace Objects = Tessik::DataModel::Objects;

// The skin names three set-up actions through a sequence; "Show_dsp.input1_ControlSetup" is not named.
constexpr const char* kSetupSkin = R"(<SKIN width='40' height='30' show_messages='false'><MODEL>
    <ACTION id='all' type='Sequence' action_ids='Show_dsp.input0_ControlSetup;Show_NextPreset_ControlSetup;OpenPresetSettings;Show_AllControls_Setup'/>
</MODEL></SKIN>)";

TEST(EditorSetupActionsTest, ASkinGetsTheSetUpCommandsItNamesAndAReloadDeletesThem)
{
    TempTree tree;
    tree.Folder("Skins");
    std::ofstream(tree.Path("Skins/default.xml")) << kSetupSkin;
    Tessik::Testing::CFakeDataPaths paths;
    paths.data = tree.Root();
    paths.skins = tree.Path("Skins/");
    paths.defaultSkin = tree.Path("Skins/default.xml");

    Tessik::CoreUtilities::TCollection<Objects::CCaptureParam, Objects::TICaptureParam> inputs(2);
    for (int i = 0; i < 2; ++i)
        dynamic_cast<Objects::CCaptureParam&>(inputs.Get(i)).GetWritableInfo().CopyFrom(
            Objects::CParamInfo(2, 0, 1, 0, i == 0 ? "Gain" : "Speed"));
    SetupTest::Plugin::CMIDIController midi(2, 0);
    SetupTest::Plugin::CGUIConnections connections;
    connections.dataPaths = &paths;
    connections.inputParams = &inputs;
    connections.midiController = &midi;
    Tessik::Testing::CRecordingBoxes boxes;
    Tessik::Core::IMessageBoxProvider* previousBoxes = Tessik::Core::SetMessageBoxProvider(&boxes);
    // The menu loop plays the script's keys on the injected clock, into the active window.
    SetupTest::Inject::UseInjectedClock(5000000);
    Tessik::Win::HWND parent = GuiTest::MakePlainWindow(Tessik::Win::WS_POPUP | Tessik::Win::WS_VISIBLE, nullptr, 0, 0, 200, 100);
    Tessik::Win::SetActiveWindow(parent);
    {
        SetupTest::Plugin::CAudioPluginSkinGUI gui;
        gui.Connect(&connections);
        ASSERT_TRUE(gui.Open(parent));
        const auto action = [&gui](const char* id) {
            Tessik::AppEngine::ISkinModel& model = gui.GetSkinWidget()->GetSkinData().GetModel();
            return Tessik::AppEngine::LookupObject<Objects::IConstAction>(model.GetObjects(), id, false);
        };
        for (const char* id : {"Show_dsp.input0_ControlSetup", "Show_NextPreset_ControlSetup", "OpenPresetSettings",
                               "Show_AllControls_Setup"})
            EXPECT_NE(action(id), nullptr) << id;
        EXPECT_EQ(action("Show_dsp.input1_ControlSetup"), nullptr) << "not named by the skin";

        // "MIDI Learn" is the menu's first item: the input's setting is armed and MIDI drives it.
        midi.GetInputCCSettings().Get(0).SetMIDIEnabled(false);
        ShellTest::CScript script;
        script.steps = SetupTest::ChooseItem(0);
        script.Start();
        action("Show_dsp.input0_ControlSetup")->Execute();
        SetupTest::Inject::Pump();
        EXPECT_TRUE(midi.GetInputCCSettings().Get(0).IsMIDIEnabled());
        EXPECT_FALSE(midi.GetInputCCSettings().Get(1).IsMIDIEnabled());

        // The reload deletes the learning command; a message after it reaches no deleted learner.
        gui.ReloadSkin();
        SetupTest::Inject::Pump();
        ASSERT_NE(action("Show_dsp.input0_ControlSetup"), nullptr) << "published again for the new skin";
        gui.Close();
    }
    Tessik::Win::DestroyWindow(parent);
    SetupTest::Inject::Pump();
    SetupTest::Inject::RestoreClock();
    Tessik::Core::SetMessageBoxProvider(previousBoxes);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
