// What the user changes in the editor outside the plug-in's parameters (the zoom, a skin chosen from the
// menu or for the preset) reaches the plug-in internals through the editor's changed event, modifies the
// preset and is one undo step.
#include "../core/TempTree.h"
#include "../plugin/CoreFixture.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin/HistoryManager.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/parser/SkinModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using namespace CoreTesting;
namespace Win = Tessik::Win;
using Tessik::DataModel::Objects::TICaptureParam;

// Opens a plug-in editor on a temporary skin and makes three changes: the zoom, a menu skin and a
// preset skin. After each change the message queue is drained, then the changed event, the
// modified flag and the history length are checked. The cases share one editor and run in order,
// each starting from the skin the previous one left.
void Pump()
{
    Win::MSG message;
    // The limit of 100 messages keeps a window that goes on posting from hanging the test.
    for (int i = 0; i < 100 && Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE); ++i)
        Win::DispatchMessageW(&message);
}

TEST(EditorChangesTest, ZoomAndSkinChoicesReachTheInternalsModifyThePresetAndAreOneUndoStepEach)
{
    TempTree tree;
    // Requiring gui.zoom lets the zoom case find that object in the loaded model. Both files hold
    // the same text, so the skin cases differ only by path.
    const std::string skin = "<SKIN width='120' height='60' show_messages='false'>"
                             "<REQUIRED_OBJECTS object_ids='gui.zoom'/></SKIN>";
    std::ofstream(tree.Path("a.xml")) << skin;
    std::ofstream(tree.Path("b.xml")) << skin;
    CCoreSetup setup;
    auto* gui = new Plugin::CAudioPluginSkinGUI();
    setup.gui = gui;
    CCore core(setup);
    auto* history =
        dynamic_cast<Tessik::Serialization::CIncrementalHistoryManager*>(gui->GetConnections().GetHistoryManager());
    ASSERT_NE(history, nullptr);
    CCounter changes;
    core.internals->GetEditorLink().GetChangedEvent().AddListener(changes);
    Win::HWND parent = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
    // Set before opening, so the editor starts on a.xml; the later cases go to b.xml and back,
    // making each a real change.
    gui->GetSkinChoice().SetSkinForPreset(tree.Path("a.xml").c_str());
    ASSERT_TRUE(gui->Open(parent));
    Pump();
    ASSERT_TRUE(gui->GetSkinWidget()->IsLoaded());

    const struct
    {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"zoom",
         [&] {
             auto* zoom = Tessik::AppEngine::LookupObject<TICaptureParam>(
                 gui->GetSkinWidget()->GetSkinData().GetModel().GetExposedObjects(), "gui.zoom", false);
             ASSERT_NE(zoom, nullptr);
             // Picks a value different from the current one: 150 becomes 120, anything else
             // becomes 150.
             zoom->SetValue(zoom->GetValue() == 150 ? 120 : 150);
         }},
        {"skin of the menu", [&] { EXPECT_TRUE(gui->GetSkinChoice().SelectSkin(tree.Path("b.xml").c_str())); }},
        {"skin for the preset", [&] { gui->GetSkinChoice().SetSkinForPreset(tree.Path("a.xml").c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Flag, counter and history length are taken afresh per case, so an earlier change cannot
        // satisfy a later check.
        gui->GetModifiedTracking().SetModified(false);
        changes.count = 0;
        const int steps = history->GetCount();
        c.make();
        Pump();
        // Several notifications are allowed per change, but the history must grow by exactly one.
        EXPECT_GE(changes.count, 1) << "the internals heard of it";
        EXPECT_TRUE(gui->GetModifiedTracking().IsModified());
        EXPECT_EQ(history->GetCount(), steps + 1) << "one undo step";
    }
    core.internals->GetEditorLink().GetChangedEvent().RemoveListener(&changes);
    // The editor was opened in the parent window, so it is closed before that window is destroyed.
    gui->Close();
    Win::DestroyWindow(parent);
}

} // namespace
