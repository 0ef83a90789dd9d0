// Undo by steps, as a user of the editor meets it: each gesture (a knob drag, a typed value, a preset load) is
// one step, and undo and redo walk them one at a time.
#include "plugin/vst2/StatefulPlug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TessikExt::VSTPlugin::Testing {
namespace {

// The host parameters as the editor's controls write them: one capture around the writes of a gesture.
class CEditorGestures
{
public:
    explicit CEditorGestures(CStatefulPlug& plug)
        : m_internals(plug.Internals()), m_params(*plug.Internals().GetEditorLink().GetGUIConnections().inputParams)
    {
    }
    void Gesture(int index, std::vector<double> writes)
    {
        auto& param = m_params.Get(index);
        param.BeginCapture();
        for (double value : writes)
            param.SetValue(value);
        param.EndCapture();
    }
    // "Level" and "Mode", the probe's two inputs.
    std::pair<double, double> Values() { return {m_params.Get(1).GetValue(), m_params.Get(2).GetValue()}; }
    void Set(double level, double mode)
    {
        m_params.Get(1).SetValue(level);
        m_params.Get(2).SetValue(mode);
    }
    int Steps() { return dynamic_cast<Tessik::Serialization::CIncrementalHistoryManager&>(History()).GetCount(); }
    Tessik::Serialization::IHistoryManager& History() { return m_internals.GetHistoryManager(); }

private:
    Tessik::Audio::Plugin::CAudioPluginInternals& m_internals;
    Tessik::Audio::Plugin::IHostParams& m_params;
};

} // namespace

TEST(PluginUndoTest, UndoAfterThreeGesturesWalksBackThreeStatesAndRedoForwardAgain)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("undo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string preset = (folder / "Low.preset").string();
    {
        CStatefulPlug plug;
        CEditorGestures editor(plug);
        auto& internals = plug.Internals();
        editor.Set(2.0, 0.0);
        ASSERT_TRUE(internals.GetPresets().SavePreset(preset.c_str(), nullptr));
        editor.Set(5.0, 1.0);

        // The editor opens on this thread and records where the user starts.
        internals.SetGUIConnected(true);
        editor.History().UpdateCurrentState();

        editor.Gesture(1, {6.0, 6.5, 7.0}); // a knob drag
        editor.Gesture(2, {3.0});           // a typed value
        ASSERT_TRUE(internals.GetPresets().LoadPresetFile(preset.c_str(), nullptr));
        using State = std::pair<double, double>;
        const std::vector<State> states = {{5.0, 1.0}, {7.0, 1.0}, {7.0, 3.0}, {2.0, 0.0}};
        EXPECT_EQ(editor.Values(), states[3]);
        EXPECT_EQ(editor.Steps(), 4);

        for (int k = 2; k >= 0; --k) {
            ASSERT_TRUE(editor.History().CanStepBack()) << k;
            editor.History().StepBack();
            EXPECT_EQ(editor.Values(), states[static_cast<std::size_t>(k)]) << "undo to " << k;
        }
        EXPECT_FALSE(editor.History().CanStepBack());
        for (int k = 1; k <= 3; ++k) {
            ASSERT_TRUE(editor.History().CanStepForward()) << k;
            editor.History().StepForward();
            EXPECT_EQ(editor.Values(), states[static_cast<std::size_t>(k)]) << "redo to " << k;
        }
        EXPECT_FALSE(editor.History().CanStepForward());
        // Undoing and redoing recorded nothing of its own.
        EXPECT_EQ(editor.Steps(), 4);
    }
    std::filesystem::remove_all(folder);
}

// Only the editor's own gestures are steps: one that ends on another thread (a MIDI controller on the audio
// thread) or while no editor is open records nothing.
TEST(PluginUndoTest, GesturesAwayFromTheEditorRecordNoStep)
{
    CStatefulPlug plug;
    CEditorGestures editor(plug);
    editor.Gesture(1, {6.0});
    EXPECT_EQ(editor.Steps(), 0);

    plug.Internals().SetGUIConnected(true);
    editor.History().UpdateCurrentState();
    std::thread other([&] { editor.Gesture(1, {7.0}); });
    other.join();
    EXPECT_EQ(editor.Steps(), 1);
    editor.Gesture(1, {8.0});
    EXPECT_EQ(editor.Steps(), 2);

    plug.Internals().SetGUIConnected(false);
    editor.Gesture(1, {9.0});
    EXPECT_EQ(editor.Steps(), 2);
}

// An undo step gives back only what differs between its two states: a value the host automated meanwhile,
// which no step recorded, stays where the host put it.
TEST(PluginUndoTest, AnUndoStepChangesOnlyWhatItsGestureChanged)
{
    CStatefulPlug plug;
    CEditorGestures editor(plug);
    plug.Internals().SetGUIConnected(true);
    editor.History().UpdateCurrentState();
    editor.Gesture(2, {3.0});
    editor.Set(9.0, 3.0); // the host moves "Level"
    editor.History().StepBack();
    EXPECT_EQ(editor.Values(), (std::pair<double, double>{9.0, 1.0}));
    editor.History().StepForward();
    EXPECT_EQ(editor.Values(), (std::pair<double, double>{9.0, 3.0}));
}

} // namespace TessikExt::VSTPlugin::Testing
