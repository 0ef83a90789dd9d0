// A real VST 2 editor (DPF's, on its own X connection) embedded in our window under Xvfb.
#include "pluginhost/vst2/VSTPluginAdapter.h"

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

constexpr char kDpfEqualizer[] = "/usr/lib/vst/3BandEQ-vst.so";

class VSTEditorX11 : public X11Test::EditorX11Fixture
{};

TEST_F(VSTEditorX11, ADpfEditorOpensInOurWindowDrawsAndLeavesWithClose)
{
    if (!std::filesystem::exists(kDpfEqualizer))
        GTEST_SKIP() << "dpf-plugins-vst missing";
    std::unique_ptr<Tessik::Audio::VSTHost::CVSTPluginAdapter> plugin(
        Tessik::Audio::VSTHost::LoadVSTPlugin(kDpfEqualizer, 0));
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(plugin->GetEditor(), nullptr);
    OpenIdleAndClose(*plugin->GetEditor());
}

} // namespace
