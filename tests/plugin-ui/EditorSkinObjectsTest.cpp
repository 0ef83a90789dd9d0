// The editor's skin binds to the plug-in's objects: a skin that links to an input parameter, an output curve
// and a MIDI setting reads the plug-in's values and writes through the input, and the plug-in's objects the
// skin does not use are not published in it.
#include "../core/TempTree.h"
#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/MessageBoxProvider.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/Value.h"
#include "gui/GuiTestSupport.h"
#include "math/Constants.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin/GUIConnections.h"
#include "plugin/MIDIController.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/SkinBindingsFixture.h"
#include "skin/model/SkinModelFactory.h"
#include "tests/plugin-ui/FakeDataPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Objects = Tessik::DataModel::Objects;
namespace Win = Tessik::Win;
using CurveSource =
    Tessik::DataModel::TIConstCaptureObjectFactory<const Tessik::Math::IFunction&, Objects::IConstCurveInfo>;

// Each link joins an object the skin declares itself to one the plug-in publishes: "gain" to
// dsp.input0, "cc" to midi.input0.cc and "response" to dsp.output_curve0. The test relies on these
// three being the only plug-in ids named here, because it later checks that neighbouring ids are
// absent.
constexpr const char* kSkin = R"(<SKIN width='40' height='30' show_messages='false'><MODEL>
    <PARAM id='gain' min='0' max='1'/>
    <PARAM id='cc' min='0' max='127'/>
    <CURVE id='response'/>
    <PARAM_LINK from='dsp.input0' to='gain'/>
    <PARAM_LINK from='midi.input0.cc' to='cc'/>
    <CURVE_LINK from='dsp.output_curve0' to='response'/>
</MODEL></SKIN>)";

// A vector of one element that ignores the index and hands out whatever curve points to. It owns
// nothing, so the factory has to be set before the first Get and has to outlive the editor's use
// of it.
struct COutputCurves : Tessik::Containers::IConstVector<CurveSource>
{
    int GetCount() const override { return 1; }
    const CurveSource& Get(int) const override { return *curve; }
    const CurveSource* curve = nullptr;
};

TEST(EditorSkinObjectsTest, ASkinBindsToThePluginsObjectsItUsesAndGetsNoOthers)
{
    TempTree tree;
    tree.Folder("Skins");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the editor reads it.
    std::ofstream(tree.Path("Skins/default.xml")) << kSkin;
    Tessik::Testing::CFakeDataPaths paths;
    paths.data = tree.Root();
    paths.skins = tree.Path("Skins/");
    paths.defaultSkin = tree.Path("Skins/default.xml");

    Tessik::CoreUtilities::TCollection<Objects::CCaptureParam, Objects::TICaptureParam> inputs(2);
    // The collection hands out the interface, and the writable info is reached through the
    // concrete class. A reference cast throws on a wrong type instead of giving null.
    dynamic_cast<Objects::CCaptureParam&>(inputs.Get(0))
        .GetWritableInfo()
        .CopyFrom(Objects::CParamInfo(2, 0, 1, 0, "Gain"));
    // Set before the editor opens, so that 0.25 read from "gain" later proves the link took the
    // input's value at load.
    inputs.Get(0).SetValue(0.25);
    Tessik::System::CCriticalSection lock;
    Tessik::Math::CConstantFunction flat(3.0);
    Plugin::CCurveOutputFactories::Factory curve;
    curve.SetInfo(Objects::CCurveInfo("Spectrum"));
    curve.SetSharedLock(&lock);
    // The curve keeps working with the addresses of two locals. Both the lock and the function are
    // declared before it and so are destroyed after it.
    curve.AdoptOutputValue(&flat);
    COutputCurves curves;
    curves.curve = &curve;
    Plugin::CMIDIController midi(2, 0);
    // This controller number is the value the skin's "cc" parameter must show through
    // midi.input0.cc.
    midi.GetInputCCSettings().Get(0).SetNumber(7);
    Tessik::Core::TValue<double> rate;
    rate.SetValue(44100.0);

    Plugin::CGUIConnections connections;
    connections.dataPaths = &paths;
    connections.inputParams = &inputs;
    connections.outputCurves = &curves;
    connections.midiController = &midi;
    connections.sampleRate = &rate;
    Tessik::Testing::CRecordingBoxes boxes;
    // The recorder is a local, so the provider it replaces is kept and put back before the
    // recorder is destroyed.
    Tessik::Core::IMessageBoxProvider* previousBoxes = Tessik::Core::SetMessageBoxProvider(&boxes);
    Win::HWND parent = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 200, 100);
    {
        // The inner block ends the editor's life while its parent window, the connections and all
        // the objects they point to still exist.
        Plugin::CAudioPluginSkinGUI gui;
        gui.Connect(&connections);
        ASSERT_TRUE(gui.Open(parent));
        ASSERT_NE(gui.GetSkinWidget(), nullptr);
        Tessik::AppEngine::ISkinModel& model = gui.GetSkinWidget()->GetSkinData().GetModel();
        auto find = [&model](const char* id) {
            return Tessik::AppEngine::LookupObject<Objects::TICaptureParam>(model.GetExposedObjects(), id, false);
        };
        Objects::TICaptureParam* gain = find("gain");
        ASSERT_NE(gain, nullptr) << "the skin loaded";
        EXPECT_DOUBLE_EQ(gain->GetValue(), 0.25) << "read from the plug-in's input";
        // Writes to the plug-in's object as published in the skin's model, not to "gain"; the
        // input must go from 0.25 to 0.75.
        find("dsp.input0")->SetValue(0.75);
        EXPECT_DOUBLE_EQ(inputs.Get(0).GetValue(), 0.75) << "written through to the plug-in's input";
        EXPECT_DOUBLE_EQ(find("cc")->GetValue(), 7);
        auto* response =
            Tessik::AppEngine::LookupObject<Objects::TIConstCaptureCurve>(model.GetExposedObjects(), "response", false);
        ASSERT_NE(response, nullptr);
        // GetValue returns the function itself, which is then called. A constant function gives
        // 3.0 at every position, so 0.5 is an arbitrary choice.
        EXPECT_DOUBLE_EQ(response->GetValue()(0.5), 3.0);

        // The plug-in has what several of these ids stand for: there are two inputs, and a sample
        // rate is connected. They are missing because the skin does not name them, and that holds
        // even for siblings of objects it does use, such as midi.input0.channel beside
        // midi.input0.cc.
        for (const char* unused :
             {"dsp.input1", "dsp.sample_rate", "midi.input1.cc", "midi.input0.channel", "dsp.input0.paused"})
            EXPECT_EQ(model.GetExposedObjects().GetObject(unused), nullptr) << unused;
        EXPECT_TRUE(boxes.boxes.empty());
        gui.Close();
    }
    Win::DestroyWindow(parent);
    Tessik::Core::SetMessageBoxProvider(previousBoxes);
}

} // namespace
