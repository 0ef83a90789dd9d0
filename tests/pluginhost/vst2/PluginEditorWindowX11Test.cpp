// A real VST 2 editor (DPF's) shown in the plug-in editor window under Xvfb: the window takes the editor's
// size as its client size, carries the prefix and the plug-in's name in its title, keeps the editor idling
// until it has drawn, and closes the editor with its native window.
#include "pluginhost/PluginEditorWindow.h"
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "tests/pluginhost/EditorX11Support.h"

#include "gui/PlatformShims.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr char kEditorWindowEqualizer[] = "/usr/lib/vst/3BandEQ-vst.so";

class PluginEditorWindowX11 : public X11Test::EditorX11Fixture
{};

TEST_F(PluginEditorWindowX11, TheWindowFitsTitlesAndIdlesTheEditor)
{
    using Tessik::Audio::PluginHost::CPluginEditorWindow;
    CPluginEditorWindow nothing;
    EXPECT_FALSE(nothing.AttachEditor(nullptr, nullptr, nullptr, false));
    EXPECT_FALSE(nothing.IsCreated());

    if (!std::filesystem::exists(kEditorWindowEqualizer))
        GTEST_SKIP() << "dpf-plugins-vst missing";
    std::unique_ptr<Tessik::Audio::VSTHost::CVSTPluginAdapter> plugin(
        Tessik::Audio::VSTHost::LoadVSTPlugin(kEditorWindowEqualizer, 0));
    ASSERT_NE(plugin, nullptr);
    Tessik::Audio::Plugin::IPluginEditor* editor = plugin->GetEditor();
    ASSERT_NE(editor, nullptr);

    auto window = std::make_unique<CPluginEditorWindow>();
    window->SetTitlePrefix("Slot 1: ");
    ASSERT_TRUE(window->AttachEditor(editor, plugin->GetProductInfo(), nullptr, false));
    EXPECT_EQ(std::string(window->GetTitle()), std::string("Slot 1: ") + plugin->GetProductInfo()->GetName());
    window->SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return Tessik::Win::X11::XWindowOf(window->GetWindowHandle()) != 0; }));
    const auto xid = static_cast<::Window>(Tessik::Win::X11::XWindowOf(window->GetWindowHandle()));

    // Only the window's own idle timer opens and runs the editor here.
    Tessik::Core::C2DSize wanted, client;
    EXPECT_TRUE(PumpUntil([&] {
        editor->GetSize(wanted);
        return wanted.width > 32 && ChildCount(xid) > 0 && DistinctColours(xid, wanted.width, wanted.height) > 16;
    })) << "the editor did not draw inside the editor window";
    Tessik::GUI::GetWindowSize(client, window->GetWindowHandle());
    EXPECT_EQ(client, wanted);

    window->Destroy();
    EXPECT_FALSE(window->IsCreated());
    editor->GetSize(wanted);
    EXPECT_EQ(wanted.width, 0) << "the editor was not closed with the window";
    window.reset();
}

} // namespace
