// Menus: the item store, and TrackPopupMenu driven by keys and the mouse from inside its loop.
#include "platform/win/Menu.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik::Win;
using namespace ShellTest;

namespace {

// Stored with each text item by Add and read back as dwItemData in ItemsStoreWhatTheyAreGiven;
// separators don't carry it.
constexpr ULONG_PTR kTag = 0x49746D44;

// Items as the framework's menus insert them: by position, id = position + 1, tagged item data.
int Add(HMENU menu, const char16_t* text, HMENU subMenu = nullptr, UINT state = 0)
{
    // The count before the insertion is the index of the new last item, so Add appends. In an
    // empty menu position is 0 and the identifier 1; a separator takes up a position too.
    // Identifiers repeat between menus because each menu counts from its own start.
    const int position = GetMenuItemCount(menu);
    MENUITEMINFOW info;
    info.fMask = MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_BITMAP | MIIM_FTYPE | (subMenu ? MIIM_SUBMENU : 0);
    info.fType = MFT_STRING;
    // Starting at 1 keeps identifiers apart from 0, which TrackPopupMenu with TPM_RETURNCMD gives
    // when nothing was chosen.
    info.wID = static_cast<UINT>(position + 1);
    info.dwItemData = kTag;
    info.dwTypeData = const_cast<char16_t*>(text);
    info.hSubMenu = subMenu;
    EXPECT_TRUE(InsertMenuItemW(menu, static_cast<UINT>(position), TRUE, &info));
    // The insertion mask has no MIIM_STATE, so a state goes in through a second call. With state 0
    // the call is skipped and the item keeps the state it was inserted with.
    if (state) {
        MENUITEMINFOW stateInfo;
        stateInfo.fMask = MIIM_STATE;
        stateInfo.fState = state;
        EXPECT_TRUE(SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &stateInfo));
    }
    return position;
}

// Gives the separator neither text nor identifier. It still counts as a position, which shifts the
// items after it.
void AddSeparator(HMENU menu)
{
    MENUITEMINFOW info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    info.fType = MFT_SEPARATOR;
    InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
}

// With MNS_NOTIFYBYPOS a choice reaches the owner as WM_MENUCOMMAND, with the position in wParam
// and the menu handle in lParam, instead of WM_COMMAND with an identifier. The handle is passed
// back so that the call can wrap CreatePopupMenu.
HMENU NotifyByPosition(HMENU menu)
{
    MENUINFO info;
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_NOTIFYBYPOS;
    EXPECT_TRUE(SetMenuInfo(menu, &info));
    return menu;
}

// Builds the same two menus for each test. In root, Open is 0, Recent 1, the separator 2, Disabled
// 3 and Exit 4; in recent, Default is 0, Bright 1 (checked) and Locked 2 (greyed). The scripts
// count key presses by these positions, so adding or moving an item changes what they reach.
class MenuTest : public ::testing::Test
{
protected:
    HWND owner = nullptr;
    HMENU root = nullptr, recent = nullptr;

    void SetUp() override
    {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "MenuTestOwner";
        RegisterClassExA(&windowClass);
        owner = CreateWindowExA(0, "MenuTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
        SetFocus(owner);
        recent = NotifyByPosition(CreatePopupMenu());
        Add(recent, u"Default.preset");
        Add(recent, u"Bright && Airy.preset", nullptr, MFS_CHECKED);
        Add(recent, u"Locked.preset", nullptr, MFS_GRAYED);
        root = NotifyByPosition(CreatePopupMenu());
        Add(root, u"&Open\u2026\tCtrl+O");
        Add(root, u"&Recent", recent);
        AddSeparator(root);
        Add(root, u"&Disabled", nullptr, MFS_GRAYED);
        Add(root, u"E&xit\tCtrl+Q");
        // The pointer starts on the point where Track opens the menu.
        Inject::MoveMouse(100, 100);
    }
    void TearDown() override
    {
        // This takes recent along, since it is still attached to root; destroying it separately
        // would hit a dead handle.
        DestroyMenu(root);
        DestroyWindow(owner);
        // A class can't be unregistered while one of its windows exists, so the owner goes first.
        UnregisterClassA("MenuTestOwner", nullptr);
        Inject::Pump();
    }

    // When any is false, no WM_MENUCOMMAND was waiting and the other two fields keep their
    // defaults.
    struct Choice
    {
        bool any = false;
        WPARAM position = 0;
        HMENU menu = nullptr;
    };
    // Runs the menu at (100, 100) with the script, then takes the owner's WM_MENUCOMMAND as the
    // framework does; nothing else may have been posted for the owner.
    Choice Track(CScript& script, UINT flags = TPM_RIGHTBUTTON)
    {
        // The script has to be started first: TrackPopupMenu doesn't return until the menu closes,
        // and the steps play inside its loop.
        script.Start();
        // Without TPM_RETURNCMD the result tells that the menu ran, not that something was chosen,
        // so it must be true after Escape as well.
        EXPECT_TRUE(TrackPopupMenu(root, flags, 100, 100, 0, owner, nullptr));
        EXPECT_EQ(Detail::GetTrackingPopup(0), nullptr);
        Choice choice;
        MSG msg;
        // PM_REMOVE takes the message off the queue; otherwise a later Track in the same test
        // would report this choice again.
        if (PeekMessageW(&msg, owner, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE))
            choice = Choice{true, msg.wParam, reinterpret_cast<HMENU>(msg.lParam)};
        EXPECT_FALSE(PeekMessageW(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
        return choice;
    }
};

// The picture's pixel (0xRRGGBB) for a colour.
std::uint32_t Rgb(COLORREF colour)
{
    // A COLORREF holds red in its low byte, so red and blue trade places: RGB(0x12, 0x34, 0x56) is
    // 0x563412 as a COLORREF and becomes 0x123456.
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

// Scans from the top and gives the first matching row, or -1 if the column lacks the colour. Since
// -1 is below the lower bounds tested in the picture test, a missing highlight fails there too.
int FirstInColumn(cairo_surface_t* picture, int x, std::uint32_t colour)
{
    for (int y = 0; y < cairo_image_surface_get_height(picture); ++y)
        if (Pixel(picture, x, y) == colour)
            return y;
    return -1;
}

} // namespace

TEST_F(MenuTest, KeysNavigateIntoASubMenuAndChooseThere)
{
    // Two Downs reach Recent, and Right opens it with item 0 highlighted. Two more Downs reach
    // Locked at 2, where Enter does nothing; the next Down wraps to 0, another reaches 1, and
    // Enter chooses it.
    CScript script;
    HWND subPopup = nullptr;
    // Down over the greyed item (it takes the highlight) wraps to the first; Enter on a greyed item
    // chooses nothing.
    script.steps = {Key(VK_DOWN), Key(VK_DOWN),  Key(VK_RIGHT),  [&] { subPopup = Detail::GetTrackingPopup(1); },
                    Key(VK_DOWN), Key(VK_DOWN),  Key(VK_RETURN), Key(VK_DOWN),
                    Key(VK_DOWN), Key(VK_RETURN)};
    const Choice choice = Track(script);
    EXPECT_NE(subPopup, nullptr);
    // Had Enter on the greyed item closed the menu, the later steps would have been left unplayed.
    EXPECT_EQ(script.Played(), script.steps.size());
    ASSERT_TRUE(choice.any);
    EXPECT_EQ(choice.menu, recent);
    EXPECT_EQ(choice.position, 1u);
    // The handle was saved while the sub-menu was open; its window must be gone once tracking
    // ends.
    EXPECT_FALSE(IsWindow(subPopup));
}

TEST_F(MenuTest, EscapeAndAClickOutsideGiveNoCommand)
{
    {
        CScript script; // Escape closes the sub-menu first, then the menu
        script.steps = {Key(VK_DOWN),
                        Key(VK_DOWN),
                        Key(VK_RIGHT),
                        Key(VK_ESCAPE),
                        [&] { EXPECT_EQ(Detail::GetTrackingPopup(1), nullptr); },
                        Key(VK_ESCAPE)};
        EXPECT_FALSE(Track(script).any);
        // If the first Escape had closed both levels, the remaining steps could not have played.
        EXPECT_EQ(script.Played(), script.steps.size());
    }
    {
        CScript script;
        // Down highlights Open first, so the click, inside the owner but away from the popup, must
        // also not choose the highlighted item.
        script.steps = {Key(VK_DOWN), Click(500, 350)};
        EXPECT_FALSE(Track(script).any);
    }
    {
        CScript script; // Left closes a sub-menu without closing the menu
        script.steps = {Key(VK_DOWN),
                        Key(VK_DOWN),
                        Key(VK_RIGHT),
                        Key(VK_LEFT),
                        [&] { EXPECT_NE(Detail::GetTrackingPopup(0), nullptr); },
                        Key(VK_ESCAPE)};
        EXPECT_FALSE(Track(script).any);
    }
}

TEST_F(MenuTest, MnemonicsAndTheMouseChoose)
{
    {
        CScript script;
        script.steps = {Key('D'), Key('X')}; // "&Disabled" is greyed: no choice; "E&xit" is chosen
        const Choice choice = Track(script);
        ASSERT_TRUE(choice.any);
        EXPECT_EQ(choice.menu, root);
        // Exit is the fourth text item but sits at position 4, because the separator holds
        // position 2.
        EXPECT_EQ(choice.position, 4u);
    }
    {
        CScript script;
        RECT item{};
        // The release of the opening click at the menu's corner chooses nothing; hovering opens the
        // sub-menu, a click inside it chooses.
        script.steps = {[] {
                            Detail::RawMouseButton(POINT{100, 100}, Detail::MouseButton::Right, false);
                        },
                        Move(130, 140),
                        [&] {
                            // ASSERT leaves just this lambda, not the test; the script carries on
                            // with its next step.
                            ASSERT_NE(Detail::GetTrackingPopup(1), nullptr);
                            GetWindowRect(Detail::GetTrackingPopup(1), &item);
                        },
                        [&] { Click(item.left + 40, item.top + 10)(); }};
        const Choice choice = Track(script);
        ASSERT_TRUE(choice.any);
        EXPECT_EQ(choice.menu, recent);
        EXPECT_EQ(choice.position, 0u);
    }
    {
        CScript script; // with TPM_RETURNCMD the identifier comes back and nothing is posted
        script.steps = {Key('O')};
        // Track isn't used here because it drops the value TrackPopupMenu returns, which is the
        // identifier under test: Open is at position 0, so 1.
        script.Start();
        EXPECT_EQ(TrackPopupMenu(root, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 1);
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
        EXPECT_FALSE(PeekMessageW(&msg, owner, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE));
    }
}

TEST_F(MenuTest, PictureOfAPopupWithItsSubMenuOpen)
{
    CScript script;
    std::string path;
    // The fourth key moves the sub-menu's highlight from its first row to its second, while Recent
    // stays highlighted in root. The popups exist only during tracking, so the pixels are read
    // from within the script.
    script.steps = {Key(VK_DOWN),
                    Key(VK_DOWN),
                    Key(VK_RIGHT),
                    Key(VK_DOWN),
                    [&] {
                        HWND top = Detail::GetTrackingPopup(0), sub = Detail::GetTrackingPopup(1);
                        ASSERT_TRUE(top && sub);
                        path = SavePicture({top, sub}, "menu.png");
                        cairo_surface_t* picture = Picture(top);
                        RECT rect;
                        GetClientRect(top, &rect);
                        // A frame, the plain background, and "Recent" (the second row) highlighted.
                        EXPECT_EQ(Pixel(picture, 0, rect.bottom / 2), Rgb(GetSysColor(COLOR_BTNSHADOW)));
                        EXPECT_EQ(Pixel(picture, rect.right - 5, 5), Rgb(GetSysColor(COLOR_MENU)));
                        const int first = FirstInColumn(picture, rect.right - 5, Rgb(GetSysColor(COLOR_HIGHLIGHT)));
                        EXPECT_GT(first, 20);
                        EXPECT_LT(first, 60);
                        // The sub-menu's highlight must start at row 20 or lower, which shows that
                        // Down moved it off the first item.
                        EXPECT_GE(FirstInColumn(Picture(sub), 40, Rgb(GetSysColor(COLOR_HIGHLIGHT))), 20);
                    },
                    Key(VK_ESCAPE),
                    Key(VK_ESCAPE)};
    EXPECT_FALSE(Track(script).any);
    // path is set inside the script, so an empty one also reveals that the step stopped early or
    // never ran.
    EXPECT_FALSE(path.empty());
}

TEST(MenuItemsTest, ItemsStoreWhatTheyAreGiven)
{
    HMENU sub = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    Add(sub, u"inner");
    Add(menu, u"first");
    Add(menu, u"sub", sub);
    AddSeparator(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetSubMenu(menu, 1), sub);

    MENUITEMINFOW info;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_FTYPE;
    EXPECT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info)); // a null buffer asks the length
    EXPECT_EQ(info.cch, 5u);
    char16_t text[4];
    info.dwTypeData = text;
    // On input cch is the buffer size in characters, terminator included: 4 leaves room for three
    // letters, so "first" comes back as "fir". On output, as above, it is the length.
    info.cch = 4;
    EXPECT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(std::u16string(text), u"fir");
    EXPECT_EQ(info.wID, 1u);
    EXPECT_EQ(info.dwItemData, kTag);
    EXPECT_EQ(info.fState, 0u);
    // By command the search goes into sub-menus.
    MENUITEMINFOA narrow;
    char name[16];
    narrow.fMask = MIIM_STRING;
    narrow.dwTypeData = name;
    narrow.cch = sizeof name;
    EXPECT_TRUE(GetMenuItemInfoA(menu, 1, FALSE, &narrow)); // "first" has id 1; "inner" too, but later
    EXPECT_STREQ(name, "first");
    MENUITEMINFOW state;
    state.fMask = MIIM_STATE;
    state.fState = MFS_CHECKED | MFS_GRAYED;
    EXPECT_TRUE(SetMenuItemInfoW(menu, 0, TRUE, &state));
    // Cleared before reading back, so that the flags compared below come from the menu and not
    // from the earlier assignment.
    state.fState = 0;
    EXPECT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &state));
    EXPECT_EQ(state.fState, MFS_CHECKED | MFS_GRAYED);
    MENUITEMINFOW separator;
    separator.fMask = MIIM_FTYPE | MIIM_DATA;
    EXPECT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &separator));
    EXPECT_EQ(separator.fType, MFT_SEPARATOR);
    EXPECT_EQ(separator.dwItemData, 0u);
    // Three items occupy positions 0 to 2, so 3 is just past the end.
    EXPECT_FALSE(GetMenuItemInfoW(menu, 3, TRUE, &separator));
    MENUITEMINFOW wrongSize;
    // Position 0 exists, so the failure expected here can come only from the structure size.
    wrongSize.cbSize = 48;
    EXPECT_FALSE(GetMenuItemInfoW(menu, 0, TRUE, &wrongSize));

    // Removing leaves the sub-menu alive; destroying a menu destroys the sub-menus it still holds.
    EXPECT_TRUE(RemoveMenu(menu, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_TRUE(IsMenu(sub));
    // Attached again so that DestroyMenu has a sub-menu to take with it.
    Add(menu, u"again", sub);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
    // A dead handle gives -1, which differs from the 0 of an empty menu.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(DestroyMenu(menu));
}
