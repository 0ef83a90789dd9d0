// The editor's window taken down with the host's window before the editor is closed: what ran on the skin
// widget's timers stops with the editor, with or without a skin that loaded.
#include "SkinGUIFixture.h"
#include "plugin/AudioPluginInternals.h"

#include <cstdio>

namespace {

struct CGUIConnectedFlag : Plugin::IConnectNotify
{
    void SetGUIConnected(bool connected) override { value = connected; }
    bool value = false;
};

class SkinWindowLifetimeTest : public AudioPluginSkinGUITest
{};

TEST_F(SkinWindowLifetimeTest, AWindowGoneWithItsParentIsLetGoOfByTheEditor)
{
    CRecordingPresets presets;
    CGUIConnectedFlag connected;
    connections.presets = &presets;
    connections.connectNotify = &connected;
    const struct
    {
        const char* name;
        bool skin;
        bool close; // the host closes the editor, or the plug-in goes with it open
    } cases[] = {
        {"closed, no skin", false, true},
        {"closed", true, true},
        {"plug-in gone, no skin", false, false},
        {"plug-in gone", true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.skin)
            Write("Skins/default.xml", Skin(320, 200));
        else
            std::remove(tree.Path("Skins/default.xml").c_str());
        Connect();
        ASSERT_TRUE(gui->Open(parent));
        ASSERT_TRUE(connected.value);
        Win::DestroyWindow(parent);
        parent = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 800, 600);
        if (row.close)
            gui->Close();
        else
            gui->Connect(nullptr);
        EXPECT_FALSE(connected.value) << "the plug-in is told its editor went";
        gui.reset();
    }
}

} // namespace
