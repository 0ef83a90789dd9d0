// The default button of a skin's window follows the focus: the skin's push buttons are registered with the
// window's manager, the last of them that gained or lost the focus is the default, and Enter in any control
// of the window (an edit box too) clicks it.
#include "graphics/GuiPainting.h"
#include "gui/WidgetAdapter.h"
#include "gui/Window.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "skin/bindings/GUISkinWidget.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/skin/bindings/SkinBindingsFixture.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/NativePushButton.h"
#include "widgets/controls/SkinControlElements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;

namespace {

// Loads a small skin from a temporary XML file into a real window, moves the focus and types keys
// through the injector, and compares the manager's default button with the clicks recorded. Find
// collects the native widgets from the window tree, and a CClickLog on each button appends its
// letter to one shared vector, which therefore shows both who was clicked and in what order. The
// second half destroys and creates the same skin object again, and goes on using the widget
// pointers and listeners gathered in the first.
struct CClickLog : Core::INotify
{
    CClickLog(std::vector<char>& log, char name) : m_log(log), m_name(name) {}
    void Notify() override { m_log.push_back(m_name); }

private:
    // Held by reference so that several logs can write into one sequence; the vector has to
    // outlive them.
    std::vector<char>& m_log;
    char m_name;
};

// The native widgets under a window, depth first, of one type.
template <class W>
void Find(Win::HWND parent, std::vector<W*>& found)
{
    for (Win::HWND child = Win::GetWindow(parent, Win::GW_CHILD); child != nullptr;
         child = Win::GetWindow(child, Win::GW_HWNDNEXT)) {
        // The cast gives null for a widget of another type as well as for a null widget, so both
        // are passed over.
        if (auto* typed = dynamic_cast<W*>(GUI::GetWidgetFromHandle(child)))
            found.push_back(typed);
        // Descends whether or not the child matched, so a widget nested in containers of other
        // types is still found.
        Find(child, found);
    }
}

TEST(DefaultButtonFocusTest, TabbingThroughTwoSkinButtonsIntoAnEditBoxEnterClicksTheLastFocusedButton)
{
    Graphics::InstallGuiPainting();
    // The call hands back the provider it replaces, kept here to be put back at the end.
    Core::IMessageBoxProvider* previous = Core::SetMessageBoxProvider(nullptr);
    Testing::CRecordingBoxes boxes;
    Core::SetMessageBoxProvider(&boxes);
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/default-button-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/skin.xml";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // Load reads the file.
    std::ofstream(path) << "<SKIN show_messages='true'><MODEL><STRING id='text'/>"
                           "<ACTION id='a' type='Sequence' action_ids='a' name='First'/>"
                           "<ACTION id='b' type='Sequence' action_ids='b' name='Second'/>"
                           "</MODEL><WINDOW id='w' visible='true' width='320' height='60'><ROW>"
                           "<SYSTEM_ACTION_BUTTON action_id='a' default_button='true'/>"
                           "<SYSTEM_ACTION_BUTTON action_id='b'/><TEXT_EDIT_BOX string_id='text' width='100'/>"
                           "</ROW></WINDOW></SKIN>";
    AppEngine::CSkinUIVocabulary vocabulary(AppEngine::CSkinUIVocabulary::GetDefault());
    AppEngine::AddControlElementFamilies(vocabulary);
    {
        AppEngine::CGUISkinWidget skin(nullptr, vocabulary);
        Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 200, 100);
        skin.SetSize(Core::C2DSize(200, 100));
        ASSERT_TRUE(skin.CreateIn(top));
        const bool loaded = skin.Load(path.c_str(), 1.0);
        // Reported ahead of the assertion on the result, so a failed load also shows the messages
        // it raised.
        for (const auto& box : boxes.boxes)
            ADD_FAILURE() << box.caption << ": " << box.text;
        ASSERT_TRUE(loaded);
        Inject::Pump();
        ASSERT_EQ(skin.GetSkinData().GetWindows().size(), 1u);
        GUI::IWindow& window = *skin.GetSkinData().GetWindows()[0];
        ASSERT_NE(window.GetWindowHandle(), nullptr);

        std::vector<DataModel::GUIWidgets::CGUISysActionButton*> buttons;
        std::vector<DataModel::GUIWidgets::CGUISysStringEditBox*> edits;
        Find(window.GetWindowHandle(), buttons);
        Find(window.GetWindowHandle(), edits);
        // Left to right, as the row places them.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) {
            // Find returns siblings in window order; sorting by x is what lets index 0 stand for
            // action a and index 1 for b below.
            Core::C2DPoint pa, pb;
            return a->GetPosition(pa).x < b->GetPosition(pb).x;
        });
        ASSERT_EQ(buttons.size(), 2u);
        ASSERT_EQ(edits.size(), 1u);
        std::vector<char> clicks;
        CClickLog first(clicks, 'a'), second(clicks, 'b');
        buttons[0]->GetClickEventProvider().AddListener(first);
        buttons[1]->GetClickEventProvider().AddListener(second);
        GUI::CDefaultButtonManager& manager = window.GetDefaultButtonManager();
        // The skin chose the first; registered, both follow the focus.
        EXPECT_EQ(manager.GetDefaultButton(), buttons[0]);

        Win::SetActiveWindow(window.GetWindowHandle());
        buttons[0]->SetFocus(true);
        Inject::TypeKey(Win::VK_TAB);
        EXPECT_TRUE(buttons[1]->HasFocus());
        Inject::TypeKey(Win::VK_TAB);
        EXPECT_TRUE(edits[0]->HasFocus());
        // The focus went from button 0 to button 1 to the edit box, so button 1 was the last
        // button to lose it and stays the default.
        EXPECT_EQ(manager.GetDefaultButton(), buttons[1]);
        Inject::TypeKey(Win::VK_RETURN);
        EXPECT_EQ(clicks, std::vector<char>{'b'});

        // The skin closed and opened again without reading it (an editor closed and opened): the window is
        // made again, and its buttons still follow the focus.
        skin.Destroy();
        Inject::Pump();
        ASSERT_TRUE(skin.CreateIn(top));
        Inject::Pump();
        ASSERT_NE(window.GetWindowHandle(), nullptr) << "the skin's window is made again";
        EXPECT_TRUE(buttons[1]->IsDefault()) << "the default keeps its look in the window made again";
        Win::SetActiveWindow(window.GetWindowHandle());
        // The default is button 1 at this point, so the focus visits button 0 last: only a manager
        // that still follows it ends on button 0.
        buttons[1]->SetFocus(true);
        buttons[0]->SetFocus(true);
        edits[0]->SetFocus(true);
        ASSERT_TRUE(edits[0]->HasFocus());
        EXPECT_EQ(manager.GetDefaultButton(), buttons[0]) << "the last button the focus left";
        Inject::TypeKey(Win::VK_RETURN);
        // The log was not cleared, so 'b' is the click from before the window was made again and
        // exactly one 'a' has joined it.
        EXPECT_EQ(clicks, (std::vector<char>{'b', 'a'}));

        // The logs are declared after the skin and so die before it; taking them off here leaves
        // no button holding a dead listener.
        buttons[0]->GetClickEventProvider().RemoveListener(&first);
        buttons[1]->GetClickEventProvider().RemoveListener(&second);
        skin.Unload();
        skin.Destroy();
        Win::DestroyWindow(top);
        Inject::Pump();
    }
    // Comes after the inner block, so the recorder serves until the skin is gone, and before the
    // local recorder itself is destroyed.
    Core::SetMessageBoxProvider(previous);
    std::filesystem::remove_all(folder);
}

} // namespace
