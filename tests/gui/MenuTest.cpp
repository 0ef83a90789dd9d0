// Menus: item texts, items that follow their actions, and popups chosen from inside the layer's menu loop
// (keys played by a script).
#include "GuiTestSupport.h"

#include "datamodel/Action.h"
#include "gui/Menu.h"
#include "gui/NativeTargets.h"
#include "platform/win/Menu.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using namespace Tessik::GUI;
using DataModel::Objects::CAction;
using ShellTest::CScript;
using ShellTest::Key;

namespace {

struct Counter : Core::INotify
{
    void Notify() override { ++calls; }
    int calls = 0;
};

struct Runs : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// The new action is meant for AddItem with its owned flag set, which leaves the deleting to the
// menu. The command is passed as not owned, so the Runs object must live as long as the action can
// be chosen.
CAction* MakeAction(const char* name, Runs* runs)
{
    auto* action = new CAction(runs, false);
    action->GetWritableInfo().SetName(name);
    return action;
}

std::string ItemText(Win::HMENU menu, int position)
{
    // Zeroed, so a failed query gives an empty text. A text longer than the buffer comes back cut
    // to fit it.
    char text[128] = {};
    Win::MENUITEMINFOA info;
    info.fMask = Win::MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    // TRUE makes the number a position in the menu and not a command identifier.
    Win::GetMenuItemInfoA(menu, static_cast<Win::UINT>(position), Win::TRUE, &info);
    return text;
}

Win::UINT ItemState(Win::HMENU menu, int position)
{
    Win::MENUITEMINFOA info;
    info.fMask = Win::MIIM_STATE;
    Win::GetMenuItemInfoA(menu, static_cast<Win::UINT>(position), Win::TRUE, &info);
    return info.fState;
}

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Win::Injector::UseInjectedClock(9000000);
        m_owner = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 400, 300);
        Win::SetActiveWindow(m_owner);
    }
    void TearDown() override
    {
        // A registry installed by a test was a local of that test and is already destroyed here,
        // so the installed pointer must be cleared.
        CAcceleratorRegistry::Install(nullptr);
        Win::DestroyWindow(m_owner);
        Win::Injector::Pump();
        Win::Injector::RestoreClock();
        GuiTest::Recorder::Get().Reset();
    }
    // The script has to be started first: Show runs the menu loop and returns only when the menu
    // closes, so no key could be sent from here in between.
    int Show(CPopupMenu& menu, CScript& script)
    {
        script.Start();
        return menu.Show(m_owner, Core::C2DPoint(50, 50));
    }
    Win::HWND m_owner = nullptr;
};

} // namespace

// Menus draw a single ampersand as an underline mark, so item texts need it doubled to show it.
// The menu's own name is handed back unchanged.
TEST_F(MenuTest, ItemTextsDoubleAmpersandsAndShowShortcuts)
{
    CMenu menu("File & Edit");
    EXPECT_STREQ(menu.GetName(), "File & Edit");
    EXPECT_STREQ(CMenu(nullptr).GetName(), "");
    const struct
    {
        const char* text;
        const char* shortcut;
        const char* shown;
    } plain[] = {
        {"Save & Close", "C", "Save && Close\tCtrl+C"},
        {"Open", nullptr, "Open"},
        {"Open", "", "Open"},
        {nullptr, "S", "\tCtrl+S"},
    };
    for (const auto& c : plain)
        EXPECT_EQ(ItemText(menu.GetHandle(), menu.AddItemWithAccelerator(c.text, c.shortcut)), c.shown);

    // Action items register their first character with Control (and Shift for upper case).
    Runs runs;
    // No registry is installed yet, so the shortcut is dropped and the text does not promise it.
    EXPECT_EQ(ItemText(menu.GetHandle(), menu.AddItem(MakeAction("Undo", &runs), true, "z")), "Undo");
    CAcceleratorRegistry registry;
    CAcceleratorRegistry::Install(&registry);
    // Only the first character counts: the capital in "Zed" asks for Shift, the small z below does
    // not.
    const int redo = menu.AddItem(MakeAction("Redo & Again", &runs), true, "Zed");
    const int undo = menu.AddItem(MakeAction("Undo", &runs), true, "z");
    EXPECT_EQ(ItemText(menu.GetHandle(), redo), "Redo && Again\tCtrl+Shift+Z");
    EXPECT_EQ(ItemText(menu.GetHandle(), undo), "Undo\tCtrl+Z");
    // The separator takes up a position like any other item. After four plain items and the first
    // Undo, Redo is at 5, Undo at 6 and the separator at 7, which makes 8 items.
    EXPECT_EQ(menu.AddSeparator(), undo + 1);
    EXPECT_EQ(menu.GetItemCount(), undo + 2);
    // The shortcut runs the action; removing the items gives the accelerators back.
    EXPECT_TRUE(registry.DispatchCommand(CAcceleratorRegistry::kFirstIdentifier));
    EXPECT_EQ(runs.count, 1);
    // Removes all items, not one. It has to come before the test ends: the registry and the
    // command are declared after the menu and die before it, so no item may still refer to them.
    menu.RemoveItem(false);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_FALSE(registry.DispatchCommand(CAcceleratorRegistry::kFirstIdentifier));
    EXPECT_FALSE(registry.DispatchCommand(CAcceleratorRegistry::kFirstIdentifier + 1));
}

TEST_F(MenuTest, ADisabledActionGreysItsItemUntilDisconnected)
{
    Runs runs;
    CAction action(&runs, false);
    action.GetWritableInfo().SetName("Bypass");
    // Disabled before it is added, so the item must take over the state it finds and not just
    // follow later changes.
    action.Enable(false);
    CMenu menu;
    const int item = menu.AddItem(&action, false, nullptr);
    EXPECT_EQ(ItemState(menu.GetHandle(), item) & Win::MFS_GRAYED, Win::MFS_GRAYED);
    action.Enable(true);
    EXPECT_EQ(ItemState(menu.GetHandle(), item) & Win::MFS_GRAYED, 0u);
    EXPECT_TRUE(menu.CheckItem(item, true));
    EXPECT_EQ(ItemState(menu.GetHandle(), item) & Win::MFS_CHECKED, Win::MFS_CHECKED);
    // Despite its name this cuts the link between items and actions. The item stays as it is, and
    // the disabling that follows no longer greys it.
    menu.GetItemInfo(false);
    action.Enable(false);
    EXPECT_EQ(ItemState(menu.GetHandle(), item) & Win::MFS_GRAYED, 0u);
    // There is no item at position 5, which is reported and not ignored.
    EXPECT_FALSE(menu.EnableItem(5, false));
}

TEST_F(MenuTest, ASubMenuChoiceReturnsItsPositionRunsItsActionAndNotifiesBothMenus)
{
    Runs first, second, top;
    CPopupMenu popup;
    auto* sub = new CMenu("More");
    sub->AddItem(MakeAction("One", &first), true, nullptr);
    sub->AddItem(MakeAction("Two", &second), true, nullptr);
    popup.AddItem(MakeAction("Top", &top), true, nullptr);
    popup.AddSubMenu(sub, true);
    EXPECT_EQ(ItemText(popup.GetHandle(), 1), "More");
    Counter popupChosen, subChosen;
    popup.GetItemChosenEvent().AddListener(popupChosen);
    sub->GetItemChosenEvent().AddListener(subChosen);

    CScript script;
    // Right opens the sub-menu on its first item.
    script.steps = {Key(Win::VK_DOWN), Key(Win::VK_DOWN), Key(Win::VK_RIGHT), Key(Win::VK_DOWN), Key(Win::VK_RETURN)};
    // The keys go to Top, to More, into the sub-menu at One, on to Two, and choose it. The result
    // is the position inside the sub-menu: here More happens to be at 1 too, but in the last run
    // below One gives 0.
    EXPECT_EQ(Show(popup, script), 1);
    // All keys were used, so the menu did not close before the script was through.
    EXPECT_EQ(script.Played(), script.steps.size());
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(first.count + top.count, 0);
    EXPECT_EQ(subChosen.calls, 1);
    EXPECT_EQ(popupChosen.calls, 1);

    // A choice in the popup itself notifies the popup only.
    CScript direct;
    direct.steps = {Key(Win::VK_DOWN), Key(Win::VK_RETURN)};
    EXPECT_EQ(Show(popup, direct), 0);
    EXPECT_EQ(top.count, 1);
    EXPECT_EQ(subChosen.calls, 1);
    EXPECT_EQ(popupChosen.calls, 2);

    // Disconnected, the sub-menu's choices are no longer relayed.
    popup.GetItemInfo(true);
    CScript again;
    again.steps = {Key(Win::VK_DOWN), Key(Win::VK_DOWN), Key(Win::VK_RIGHT), Key(Win::VK_RETURN)};
    // The action still runs and the sub-menu still notifies its own listeners. Only the popup's
    // event stays at 2.
    EXPECT_EQ(Show(popup, again), 0);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(subChosen.calls, 2);
    EXPECT_EQ(popupChosen.calls, 2);
}

// Down highlights an item before Escape, so a mere highlight must not count as a choice. -1 can
// never be a position, which sets a dismissal apart from choosing the first item.
TEST_F(MenuTest, ADismissedPopupGivesMinusOneAndRunsNothing)
{
    Runs runs;
    CPopupMenu popup;
    popup.AddItem(MakeAction("Load", &runs), true, nullptr);
    Counter chosen;
    popup.GetItemChosenEvent().AddListener(chosen);
    CScript script;
    script.steps = {Key(Win::VK_DOWN), Key(Win::VK_ESCAPE)};
    EXPECT_EQ(Show(popup, script), -1);
    EXPECT_EQ(runs.count, 0);
    EXPECT_EQ(chosen.calls, 0);
}

TEST_F(MenuTest, AnActionThatDeletesItsMenuEndsTheChoiceSafely)
{
    // On the heap, because the command deletes it while its Show is still running.
    auto* popup = new CPopupMenu;
    struct DeleteMenu : Core::ICommand
    {
        // Points at the test's variable, so the command can also set that to null and the test can
        // tell that it ran.
        CPopupMenu** menu;
        void Execute() override
        {
            delete *menu;
            *menu = nullptr;
        }
    } command;
    command.menu = &popup;
    // Not owned by the menu: deleting the menu must not delete the action whose command is being
    // executed at that moment.
    CAction action(&command, false);
    popup->AddItem(&action, false, nullptr);
    CScript script;
    script.steps = {Key(Win::VK_DOWN), Key(Win::VK_RETURN)};
    script.Start();
    // The position must be returned although the menu no longer exists, so Show cannot read it
    // from the object after the action has run.
    EXPECT_EQ(popup->Show(m_owner, Core::C2DPoint(50, 50)), 0);
    EXPECT_EQ(popup, nullptr);
}

TEST_F(MenuTest, RemovingItemsEmptiesSubMenusOnlyWhenAsked)
{
    CMenu sub("Sub");
    sub.AddItemWithAccelerator("A", nullptr);
    sub.AddItemWithAccelerator("B", nullptr);
    CMenu menu;
    menu.AddSubMenu(&sub, false);
    menu.RemoveItem(false);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_EQ(sub.GetItemCount(), 2);
    // Windows destroys a sub-menu's handle when its item is deleted from the parent, so a handle
    // that is still valid shows that the sub-menu was only detached.
    EXPECT_TRUE(Win::IsMenu(sub.GetHandle()));
    menu.AddSubMenu(&sub, false);
    // With true the emptying reaches into the sub-menu, though the menu does not own it.
    menu.RemoveItem(true);
    EXPECT_EQ(sub.GetItemCount(), 0);
}
