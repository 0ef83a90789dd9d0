// The selection dialog's answers for each way of closing it, a list as wide as its longest item, and the
// drop-down list's one notification per change of its selection.
#include "SettingsTestSupport.h"

#include "plugin-ui/DropDownDialog.h"

#include <cstdio>

using namespace SettingsTest;
using Tessik::GUI::Dialogs::CDropDownDialog;

namespace {

// Drives a drop-down selection dialog with scripted clicks, keys and posted messages, then
// compares what its run returns and which item index it reports. Each test builds its own dialog,
// adds the items first, then creates the window and reads the list through the dialog. A second
// test counts selection notifications through a listener, and a third measures the list's width.
class DropDownDialogTest : public GuiFixture
{
protected:
    static void ClickNow(Win::HWND window)
    {
        const Win::POINT at = Centre(window);
        ShellTest::Click(at.x, at.y)();
    }
};

struct CCount : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

} // namespace

TEST_F(DropDownDialogTest, TheAnswerFollowsTheWayOfClosing)
{
    enum class Way
    {
        Ok,
        CancelAfterThird,
        CloseBox,
        Enter,
        EnterOnCancel
    };
    struct Case
    {
        const char* name;
        int items;
        Way way;
        bool accepted;
        int index;
    };
    // The reported index is independent of acceptance: Cancel after choosing the third item
    // returns false yet still reports 2, while the close box returns false with -1. An accepted
    // empty list also gives -1.
    const Case cases[] = {
        {"no items, Ok", 0, Way::Ok, true, -1},
        {"three items, Ok at once", 3, Way::Ok, true, 0},
        {"Cancel after choosing the third", 3, Way::CancelAfterThird, false, 2},
        {"close box", 3, Way::CloseBox, false, -1},
        {"Enter clicks Ok", 3, Way::Enter, true, 0},
        {"Enter in the list clicks Cancel once Cancel has had the focus", 3, Way::EnterOnCancel, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDropDownDialog dialog;
        // The second item gets a null text, and the count check below requires that it still
        // occupies a place in the list.
        for (int i = 0; i < c.items; ++i)
            dialog.AddItem(i == 1 ? nullptr : "Plug-in");
        dialog.SetText("Choose a plug-in:");
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.SetVisible(true);
        EXPECT_EQ(dialog.GetList().GetItemCount(), c.items);
        EXPECT_EQ(dialog.GetList().GetSelectedIndex(), c.items > 0 ? 0 : -1);
        ShellTest::CScript script;
        // The step captures the dialog and case by reference, so both must outlive the script. It
        // has to be started before the run, since it supplies the input that ends it.
        script.steps.push_back([&] {
            switch (c.way) {
            case Way::Ok:
                ClickNow(dialog.GetOkButton().GetWindowHandle());
                break;
            case Way::CancelAfterThird:
                dialog.GetList().SetSelectedIndex(2);
                ClickNow(dialog.GetCancelButton().GetWindowHandle());
                break;
            case Way::CloseBox:
                Win::PostMessageW(dialog.GetWindowHandle(), Win::WM_CLOSE, 0, 0);
                break;
            case Way::Enter:
                ShellTest::Key(Win::VK_RETURN)();
                break;
            case Way::EnterOnCancel:
                // Cancel gets the focus first and the list takes it back, so Enter pressed in the
                // list clicks Cancel. Without this detour, the Enter case above ends in Ok.
                dialog.GetCancelButton().SetFocus(true);
                dialog.GetList().SetFocus(true);
                ShellTest::Key(Win::VK_RETURN)();
                break;
            }
        });
        script.Start();
        // No case expects 99, so a run that leaves the index unwritten fails the comparison.
        int index = 99;
        EXPECT_EQ(dialog.Run(index), c.accepted);
        EXPECT_EQ(index, c.index);
        EXPECT_FALSE(dialog.IsCreated());
    }
}

TEST_F(DropDownDialogTest, KeyboardStepsNotifyOncePerChangeAndClosingTheListNothing)
{
    CDropDownDialog dialog;
    for (const char* item : {"One", "Two", "Three"})
        dialog.AddItem(item);
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.SetVisible(true);
    Inject::Pump();
    const std::string path = ShellTest::SavePicture({dialog.GetWindowHandle()}, "dropdown-dialog.png");
    std::printf("picture: %s\n", path.c_str());
    CCount changes;
    // Added after creation, so the initial selection of item 0 is not counted: two Down keys move
    // 0 to 1 to 2 and give exactly two notifications.
    dialog.GetList().GetSelectionChangedEvent().AddListener(&changes);
    dialog.GetList().SetFocus(true);
    Inject::Pump();
    Inject::TypeKey(Win::VK_DOWN);
    Inject::TypeKey(Win::VK_DOWN);
    Inject::Pump();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(dialog.GetList().GetSelectedIndex(), 2);
    Inject::TypeKey(Win::VK_DOWN);
    Inject::Pump();
    EXPECT_EQ(changes.count, 2) << "no change past the last item";
    // Opening and closing the drop-down part without a choice.
    Inject::TypeKey(Win::VK_F4);
    Inject::TypeKey(Win::VK_ESCAPE);
    Inject::Pump();
    EXPECT_EQ(changes.count, 2);
    // The counter is declared after the dialog and so is destroyed before it; removing it here
    // keeps the event from holding a dangling pointer.
    dialog.GetList().GetSelectionChangedEvent().RemoveListener(&changes);
}

TEST_F(DropDownDialogTest, TheListIsWideEnoughForItsLongestItem)
{
    int widths[2] = {};
    const char* const longest[2] = {"One", "A plug-in whose name runs rather long"};
    for (int i = 0; i < 2; ++i) {
        CDropDownDialog dialog;
        dialog.AddItem("Two");
        dialog.AddItem(longest[i]);
        ASSERT_TRUE(dialog.Create(nullptr));
        Tessik::Core::C2DSize size;
        dialog.GetList().GetSize(size);
        // The width is read right after creation, without showing the dialog, so the fitting to
        // the longest item must have happened by then.
        widths[i] = size.width;
    }
    EXPECT_EQ(widths[0], 75) << "short items keep the list's own width";
    EXPECT_GT(widths[1], 200);
}
