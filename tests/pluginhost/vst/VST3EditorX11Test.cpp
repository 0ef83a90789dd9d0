// A real VST 3 editor embedded in our window under Xvfb: it asks the frame for the run loop and draws
// from its timers and descriptor handlers, which our pump serves.
#include "pluginhost/vst/VST3PluginAdapter.h"

#include "tests/pluginhost/EditorX11Support.h"

#include <filesystem>
#include <memory>

// Fontconfig and Mesa keep blocks from the editor's first use whose stacks end in the unloaded module, so
// the leak check cannot judge them here (full stacks would, at many times the run time); what the host
// holds is checked by counts instead.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

namespace VST3 = Tessik::Audio::VST3Host;

constexpr char kZamComp[] = "/usr/lib/vst3/ZamComp.vst3";

class VST3EditorX11 : public X11Test::EditorX11Fixture
{};

TEST_F(VST3EditorX11, AZamEditorOpensInOurWindowDrawsFromTheRunLoopAndReleasesIt)
{
    if (!std::filesystem::exists(kZamComp))
        GTEST_SKIP() << "zam-plugins missing";
    VST3::CVST3PluginAdapter::CVST3ShellIterator classes(kZamComp);
    classes.GoToFirst();
    ASSERT_FALSE(classes.IsEnd());
    std::unique_ptr<VST3::CVST3PluginAdapter> plugin(VST3::CreateVST3PluginAdapter(kZamComp, classes.GetClassId()));
    classes.GoToEnd();
    ASSERT_NE(plugin, nullptr);
    auto* editor = dynamic_cast<VST3::CVST3EditorAdapter*>(plugin->GetEditor());
    ASSERT_NE(editor, nullptr);
    OpenIdleAndClose(*editor);
    EXPECT_EQ(editor->GetRunLoop().GetTimerCount() + editor->GetRunLoop().GetEventHandlerCount(), 0)
        << "the editor left handlers registered";
}

} // namespace
