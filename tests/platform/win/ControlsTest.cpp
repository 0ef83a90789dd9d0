// The system controls driven as a user drives them, through the input injector: what they tell their
// parent, the state they answer, and a few pixels of what they draw.
#include "platform/win/Controls.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Scroll.h"
#include "platform/win/Window.h"

#include "tests/platform/win/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessik::Win;
using namespace Tessik::Win::ControlsTesting;
namespace Inject = Tessik::Win::Injector;

namespace {

using Codes = std::vector<int>;

class ControlsTest : public CControlsFixture
{
protected:
    // Codes of one control's WM_COMMAND notifications, in order.
    Codes CommandsOf(HWND control, std::initializer_list<int> only = {}) const
    {
        // An empty only lets every code through. A filter keeps the order of what remains, so two
        // codes given together show how they alternate. The log grows through a test, which is why
        // tests clear it before the steps they count.
        Codes codes;
        for (const Notice& notice : g_notices)
            if (notice.message == WM_COMMAND && notice.from == control &&
                (only.size() == 0 || std::find(only.begin(), only.end(), notice.code) != only.end()))
                codes.push_back(notice.code);
        return codes;
    }
    // The codes are held as int, so the TCN_ constants have to be cast before they are compared.
    Codes NotifiesOf(HWND control) const
    {
        Codes codes;
        for (const Notice& notice : g_notices)
            if (notice.message == WM_NOTIFY && notice.from == control)
                codes.push_back(notice.code);
        return codes;
    }
    // Holds up to 255 bytes and a zero. The cleared buffer makes the result an empty string if
    // nothing is written.
    static std::string Text(HWND hwnd)
    {
        char buffer[256] = {};
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        return buffer;
    }
    // Offsets count UTF-16 units, not bytes or characters, with the smaller one first.
    static std::pair<DWORD, DWORD> Selection(HWND edit)
    {
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    // Edits made with this share one place, so points such as 20, 20 fall inside them, and a
    // second one in the same test lies over the first. Tests with several edits therefore pick one
    // by focus or by message instead of clicking.
    HWND Edit(DWORD style = 0, const char* text = "")
    {
        return Control("Edit", text, WS_TABSTOP | ES_AUTOHSCROLL | style, 10, 10, 150, 23, WS_EX_CLIENTEDGE);
    }
};

// ---- Buttons ----

TEST_F(ControlsTest, PushButtonClicksWithTheMouseSpaceAndEnterButNotWhenReleasedOutside)
{
    HWND button = Control("Button", "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 75, 23);
    // The click also gives the button the focus, on which the key presses further down depend.
    Click(Screen(40, 20));
    EXPECT_EQ(CommandsOf(button), Codes{BN_CLICKED});
    EXPECT_EQ(GetFocus(), button);

    g_notices.clear();
    // Press inside, slide out, let go: the pushed state follows the pointer while the button is
    // held, and a release outside cancels the click.
    Inject::MoveMouse(Screen(40, 20).x, Screen(40, 20).y);
    Inject::PressButton();
    EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    Inject::MoveMouse(Screen(200, 100).x, Screen(200, 100).y);
    EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    Inject::ReleaseButton();
    EXPECT_TRUE(CommandsOf(button).empty());

    Inject::TypeKey(VK_SPACE);
    Inject::TypeKey(VK_RETURN);
    // Counts as a click like the two keys, so three notifications are expected.
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(CommandsOf(button), (Codes{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

    // A plain button shows the mouse over it, until the mouse leaves.
    Control("Button", "Plain", WS_TABSTOP, 100, 10, 75, 23);
    // x = 100 is the button's leftmost column, so the colour read is that of its frame.
    EXPECT_EQ(PixelAt(m_top, 100, 20), GetSysColor(COLOR_BTNSHADOW));
    Inject::MoveMouse(Screen(130, 20).x, Screen(130, 20).y);
    // The new frame colour shows once the pending painting has run.
    Inject::Pump();
    EXPECT_EQ(PixelAt(m_top, 100, 20), GetSysColor(COLOR_HIGHLIGHT));
    Inject::MoveMouse(Screen(300, 200).x, Screen(300, 200).y);
    Inject::Pump();
    EXPECT_EQ(PixelAt(m_top, 100, 20), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(ControlsTest, CheckStatesFollowTheStyle)
{
    struct Case
    {
        DWORD style;
        std::vector<LRESULT> afterClicks; // the check state after each of three clicks
    };
    // BS_CHECKBOX stays unchecked through its three steps yet still reports the clicks: without
    // the automatic style, setting the check is left to the parent.
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTOCHECKBOX | BS_PUSHLIKE, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
    };
    // One step per click, checked per step.
    for (const Case& c : cases) {
        // A new control for each style, destroyed at the end of the round so that the next one can
        // take the same place.
        HWND box = Control("Button", "Check", WS_TABSTOP | c.style, 10, 10, 100, 17);
        g_notices.clear();
        for (std::size_t i = 0; i < c.afterClicks.size(); ++i) {
            // The key reaches the box because the click of step 0 gave it the focus.
            if (i == 1)
                Inject::TypeKey(VK_SPACE); // Space toggles as a click does
            else
                Click(Screen(20, 18));
            EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), c.afterClicks[i]) << c.style << " step " << i;
        }
        EXPECT_EQ(CommandsOf(box), (Codes{BN_CLICKED, BN_CLICKED, BN_CLICKED})) << c.style;
        SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
        EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        DestroyWindow(box);
    }
}

TEST_F(ControlsTest, AutomaticRadioButtonsOfAGroupExcludeEachOther)
{
    // WS_GROUP starts a group that runs up to the next control with that style. A, B and C
    // therefore belong together, and "Other group" starts its own.
    HWND a = Control("Button", "A", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 10, 80, 17);
    HWND b = Control("Button", "B", BS_AUTORADIOBUTTON, 10, 30, 80, 17);
    HWND c = Control("Button", "C", BS_AUTORADIOBUTTON, 10, 50, 80, 17);
    HWND other = Control("Button", "Other group", WS_GROUP | BS_AUTORADIOBUTTON, 10, 70, 80, 17);
    // Checked beforehand, to show that clicks in the first group leave it alone.
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
    Click(Screen(15, 18));
    // A was checked by the click before, so it has to lose its check to C.
    Click(Screen(15, 58));
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A radio button reports double clicks; a plain push button does not.
    HWND push = Control("Button", "Push", BS_PUSHBUTTON, 100, 10, 75, 23);
    g_notices.clear();
    Click(Screen(15, 38));
    Click(Screen(15, 38));
    Click(Screen(120, 20));
    Click(Screen(120, 20));
    // The second press on B comes as a double click and is reported as one, and its release then
    // clicks again. That makes three codes for two clicks, where the push button gives two.
    EXPECT_EQ(CommandsOf(b), (Codes{BN_CLICKED, BN_DBLCLK, BN_CLICKED}));
    EXPECT_EQ(CommandsOf(push), (Codes{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ControlsTest, AControlPrintsIntoTheDeviceContextItIsGiven)
{
    HWND ok = Control("Button", "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 75, 23);
    BITMAPINFO info;
    // The bitmap has the button's size. The negative height puts the top row first in memory.
    info.bmiHeader.biWidth = 75;
    info.bmiHeader.biHeight = -23;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The control draws with its own corner at 0, 0 and not at its place in the parent, so column
    // 0 is its frame and 5, 3 its face.
    SendMessageA(ok, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(GetPixel(dc, 0, 10), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 5, 3), GetSysColor(COLOR_BTNFACE));
    // A bitmap must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(ControlsTest, AParentMayDestroyAControlFromInsideItsNotification)
{
    struct Case
    {
        const char* className;
        DWORD style;
        int code;
        // The input that leads the control to send the code, at which the parent destroys it. The
        // control's own code is still running at that moment and must not touch its state once the
        // notification returns.
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Button", BS_PUSHBUTTON, BN_CLICKED, [] { Click(Screen(20, 20)); }},
        {"Button", BS_AUTOCHECKBOX, BN_CLICKED, [] { Inject::TypeKey(VK_SPACE); }},
        {"Edit", ES_AUTOHSCROLL, EN_CHANGE, [] { Inject::TypeText("a"); }},
        {"Edit", ES_AUTOHSCROLL, EN_KILLFOCUS, [] { SetFocus(nullptr); }},
        {"ComboBox", CBS_DROPDOWNLIST, CBN_SELCHANGE, [] { Inject::TypeKey(VK_DOWN); }},
        {"ComboBox", CBS_DROPDOWNLIST, CBN_SELENDOK,
         [] {
             // The list is open when Enter accepts, so it has to go along with its combo box.
             Inject::TypeKey(VK_F4);
             Inject::TypeKey(VK_RETURN);
         }},
        {"ComboBox", CBS_DROPDOWNLIST, CBN_DROPDOWN, [] { Inject::TypeKey(VK_F4); }},
    };
    for (const Case& c : cases) {
        HWND control = Control(c.className, "", WS_TABSTOP | c.style, 10, 10, 100, 23);
        // The items matter to the combo box cases; the other classes are sent them alike.
        SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
        SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
        SetFocus(control);
        // Set after creation and focusing, so that the notifications of the preparation cannot
        // destroy the control early. The value -1 turns it off again.
        g_destroyOn = c.code;
        c.act();
        Inject::Pump();
        EXPECT_FALSE(IsWindow(control)) << c.className << " " << c.code;
        // A mouse capture must not outlive the window that held it.
        EXPECT_EQ(GetCapture(), nullptr);
        g_destroyOn = -1;
    }
}

// ---- Edit ----

TEST_F(ControlsTest, TypingEditsTheTextWithOneChangeNotificationPerChange)
{
    HWND edit = Edit();
    Click(Screen(20, 20));
    Inject::TypeText("abc");
    EXPECT_EQ(Text(edit), "abc");
    // Round brackets make three copies of the code; braces would make a list of the number 3 and
    // the code.
    EXPECT_EQ(CommandsOf(edit, {EN_CHANGE}), Codes(3, EN_CHANGE));
    // EN_UPDATE comes before EN_CHANGE for each character typed.
    EXPECT_EQ(CommandsOf(edit, {EN_UPDATE, EN_CHANGE}),
              (Codes{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    g_notices.clear();
    Inject::TypeKey(VK_BACK);
    Inject::TypeKey(VK_DELETE); // at the end: nothing to delete, no notification
    Inject::TypeKey(VK_HOME);
    Inject::TypeText("x");
    EXPECT_EQ(Text(edit), "xab");
    // Backspace and the x changed the text, "abc" to "ab" to "xab". Home moved the caret and
    // reports no change.
    EXPECT_EQ(CommandsOf(edit, {EN_CHANGE}), Codes(2, EN_CHANGE));
    // Text set by the program is a change of a single-line field too.
    g_notices.clear();
    SetWindowTextA(edit, "h\xC3\xA9llo");
    EXPECT_EQ(Text(edit), "h\xC3\xA9llo");
    EXPECT_EQ(CommandsOf(edit, {EN_CHANGE}), Codes{EN_CHANGE});
    // The caret goes back to the start; it stood behind the x before.
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 0u));
}

TEST_F(ControlsTest, SelectionWithShiftArrowsHomeEndControlAAndTheMouse)
{
    HWND edit = Edit(0, "hello world");
    Click(Screen(20, 20));
    // The click left the caret wherever x = 20 falls, so Home gives the steps a known start.
    Inject::TypeKey(VK_HOME);
    for (int i = 0; i < 3; ++i)
        Inject::TypeKey(VK_RIGHT, Inject::kShift);
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 3u));
    // A step by word runs to the start of the next word and takes the space along: "hello " is 6.
    Inject::TypeKey(VK_RIGHT, Inject::kControl | Inject::kShift);
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 6u));
    Inject::TypeKey(VK_END);
    // The selection is anchored at 11 and extended backwards, yet it is answered with the smaller
    // offset first.
    Inject::TypeKey(VK_HOME, Inject::kShift);
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 11u));
    Inject::TypeKey(VK_RIGHT); // collapses to the end
    EXPECT_EQ(Selection(edit), std::make_pair(11u, 11u));
    Inject::TypeKey('A', Inject::kControl);
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 11u));
    Inject::TypeText("new");
    EXPECT_EQ(Text(edit), "new");

    // Dragging from the left edge to the far right selects everything; a double click selects a word.
    SetWindowTextA(edit, "one two three");
    // 13 lies just inside the field's left edge and 155 near its right one, past the end of the
    // text.
    Inject::MoveMouse(Screen(13, 20).x, Screen(13, 20).y);
    Inject::PressButton();
    Inject::MoveMouse(Screen(155, 20).x, Screen(155, 20).y);
    Inject::ReleaseButton();
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 13u));
    EXPECT_EQ(GetCapture(), nullptr);
    // The text starts close to x = 15, so adding the width of "one t" lands within "two". That
    // word covers 4 to 7, without the space behind it.
    const POINT word = Screen(15 + TextWidthOf(edit, "one t"), 20);
    Click(word);
    Click(word);
    EXPECT_EQ(Selection(edit), std::make_pair(4u, 7u));
}

TEST_F(ControlsTest, ACharacterOutsideTheBasicPlaneIsOneStepForTheCaretTheMouseAndDeletion)
{
    // The letters are one UTF-16 unit each and the middle character two, so the valid caret places
    // are 0, 1, 3 and 4. The literal is split because the b would otherwise extend the hex escape.
    HWND edit = Edit(0, "a\xF0\x9F\x98\x80"
                        "b");
    SetFocus(edit);
    Inject::TypeKey(VK_HOME);
    Inject::TypeKey(VK_RIGHT);
    Inject::TypeKey(VK_RIGHT);
    EXPECT_EQ(Selection(edit), std::make_pair(3u, 3u));
    // Clicks at every second pixel across the text, so that both halves of the wide character are
    // hit. Offset 2 would stand between its two units.
    for (int x = 12; x < 60; x += 2) {
        Inject::AdvanceClock(2 * GetDoubleClickTime()); // single clicks, never double
        Click(Screen(x, 20));
        EXPECT_NE(Selection(edit).first, 2u) << x;
    }
    Inject::TypeKey(VK_END);
    // The first Backspace takes the b, the second both units of the character before it.
    Inject::TypeKey(VK_BACK);
    Inject::TypeKey(VK_BACK);
    EXPECT_EQ(Text(edit), "a");
}

TEST_F(ControlsTest, ClipboardRoundTripWithCutCopyAndPaste)
{
    HWND first = Edit(0, "hello world");
    HWND second = Control("Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, 10, 40, 150, 23);
    SetFocus(first);
    // Characters 6 to 11 are "world".
    SendMessageA(first, EM_SETSEL, 6, 11);
    Inject::TypeKey('C', Inject::kControl);
    SetFocus(second);
    Inject::TypeKey('V', Inject::kControl);
    // Shift+Insert pastes as Ctrl+V does. The caret stands behind the first paste, so the second
    // one follows it.
    Inject::TypeKey(VK_INSERT, Inject::kShift);
    EXPECT_EQ(Text(second), "worldworld");
    SetFocus(first);
    // Takes "hello " with its space, which shows up again at the end of the pasted result.
    SendMessageA(first, EM_SETSEL, 0, 6);
    Inject::TypeKey('X', Inject::kControl);
    EXPECT_EQ(Text(first), "world");
    Inject::TypeKey(VK_END);
    Inject::TypeKey('V', Inject::kControl);
    EXPECT_EQ(Text(first), "worldhello ");
    // A password field gives nothing to the clipboard.
    HWND secret = Control("Edit", "secret", ES_PASSWORD | ES_AUTOHSCROLL, 10, 70, 150, 23);
    // An end of -1 selects through to the end of the text.
    SendMessageA(secret, EM_SETSEL, 0, -1);
    SendMessageA(secret, WM_COPY, 0, 0);
    // Replaces the whole text of the second field. The clipboard should still hold "hello " from
    // the cut, not "secret".
    SendMessageA(second, EM_SETSEL, 0, -1);
    SendMessageA(second, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(second), "hello ");
    EXPECT_EQ(Text(secret), "secret");

    // The copied text is the clipboard's, in both forms; text others put there pastes.
    SendMessageA(first, EM_SETSEL, 0, 5);
    // The first field now reads "worldhello ", so 0 to 5 is "world".
    SendMessageA(first, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(m_top));
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(narrow)), "world");
    GlobalUnlock(narrow);
    EmptyClipboard();
    const char pasted[] = "caf\xC3\xA9";
    // The size takes in the zero: five bytes of text and one more.
    SetClipboardData(CF_TEXT, Detail::GlobalFromBytes(pasted, sizeof pasted));
    CloseClipboard();
    SendMessageA(second, EM_SETSEL, 0, -1);
    SendMessageA(second, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(second), "caf\xC3\xA9");
    // Four, not five: the accented letter takes two bytes but one UTF-16 unit.
    EXPECT_EQ(Selection(second), std::make_pair(4u, 4u));
}

TEST_F(ControlsTest, UndoTakesBackTheLastChangeAndUndoingAgainRedoesIt)
{
    HWND edit = Edit(0, "base");
    SetFocus(edit);
    Inject::TypeKey(VK_END);
    Inject::TypeText(" text"); // one run of typing: one step
    EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), TRUE);
    Inject::TypeKey('Z', Inject::kControl);
    EXPECT_EQ(Text(edit), "base");
    // Undoing is itself a change that can be undone, so Ctrl+Z goes back and forth between "base"
    // and "base text".
    Inject::TypeKey('Z', Inject::kControl);
    EXPECT_EQ(Text(edit), "base text");
    SendMessageA(edit, EM_SETSEL, 0, 4);
    Inject::TypeKey(VK_DELETE);
    EXPECT_EQ(Text(edit), " text");
    g_notices.clear();
    // The message does the same as the key and answers whether it undid something. The text
    // changes once, so one EN_CHANGE follows.
    EXPECT_EQ(SendMessageA(edit, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(Text(edit), "base text");
    EXPECT_EQ(CommandsOf(edit, {EN_CHANGE}), Codes{EN_CHANGE});
    SetWindowTextA(edit, "fresh"); // the program's text leaves nothing to undo
    EXPECT_EQ(SendMessageA(edit, EM_CANUNDO, 0, 0), FALSE);
}

TEST_F(ControlsTest, NumberReadOnlyAndLimitRefuseWhatTheyMust)
{
    HWND number = Edit(ES_NUMBER);
    SetFocus(number);
    // Typed characters are judged one at a time, so the digits stay and the rest is dropped.
    Inject::TypeText("1a2-3");
    EXPECT_EQ(Text(number), "123");
    SendMessageA(Edit(0, "x4"), WM_COPY, 0, 0); // nothing selected: clipboard unchanged
    HWND source = Edit(0, "x4");
    SendMessageA(source, EM_SETSEL, 0, -1);
    SendMessageA(source, WM_COPY, 0, 0);
    // A paste is refused as a whole if it holds anything but digits. Filtering it would have left
    // "1234".
    SendMessageA(number, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(number), "123");

    HWND readOnly = Edit(ES_READONLY, "fixed");
    SetFocus(readOnly);
    g_notices.clear();
    Inject::TypeText("zz");
    Inject::TypeKey(VK_BACK);
    // Selecting and copying still work in a read-only field; the copied "fixed" is pasted further
    // down.
    Inject::TypeKey('A', Inject::kControl);
    Inject::TypeKey('C', Inject::kControl);
    EXPECT_EQ(Text(readOnly), "fixed");
    EXPECT_TRUE(CommandsOf(readOnly, {EN_CHANGE}).empty());
    SendMessageA(number, EM_SETSEL, 0, -1);
    SendMessageA(number, EM_SETREADONLY, FALSE, 0);
    HWND target = Edit();
    SendMessageA(target, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(target), "fixed");

    SendMessageA(target, EM_LIMITTEXT, 7, 0);
    SetFocus(target);
    Inject::TypeKey(VK_END);
    g_notices.clear();
    // "fixed" has 5 characters and the limit is 7: a and b fit, and c is refused with EN_MAXTEXT
    // in place of EN_CHANGE.
    Inject::TypeText("abc");
    EXPECT_EQ(Text(target), "fixedab");
    EXPECT_EQ(CommandsOf(target, {EN_CHANGE, EN_MAXTEXT}), (Codes{EN_CHANGE, EN_CHANGE, EN_MAXTEXT}));
    EXPECT_EQ(SendMessageA(target, EM_GETLIMITTEXT, 0, 0), 7);
}

TEST_F(ControlsTest, SelectionMessagesAndFocusNotifications)
{
    HWND edit = Edit(0, "abcdef");
    struct Case
    {
        long start, end;
        DWORD wantStart, wantEnd;
    };
    // Start and end may come in either order, and an end past the text is cut to its length, 6.
    // The cases run on one edit, so the last starts from the selection 2 to 6: a start of -1
    // removes it and leaves the caret at 6.
    const Case cases[] = {{1, 3, 1, 3}, {4, 2, 2, 4}, {0, -1, 0, 6}, {2, 100, 2, 6}, {-1, 0, 6, 6}};
    for (const Case& c : cases) {
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(Selection(edit), std::make_pair(c.wantStart, c.wantEnd)) << c.start << "," << c.end;
    }
    SendMessageA(edit, EM_SETSEL, 1, 3);
    // Replaces "bc", characters 1 to 3. The caret ends up behind the new text, at 1 + 3 = 4.
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(Text(edit), "aXYZdef");
    EXPECT_EQ(Selection(edit), std::make_pair(4u, 4u));
    // With no pointers given, the answer carries the start in its low word and the end in its high
    // word.
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELPARAM(4, 4));

    // The left margin goes in the low word, the right one in the high word.
    SendMessageA(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
    EXPECT_EQ(SendMessageA(edit, EM_GETMARGINS, 0, 0), MAKELPARAM(5, 7));

    HWND other = Edit();
    // Cleared after both edits exist, so that what follows is due to the two focus changes.
    g_notices.clear();
    SetFocus(edit);
    SetFocus(other);
    EXPECT_EQ(CommandsOf(edit), (Codes{EN_SETFOCUS, EN_KILLFOCUS}));
    EXPECT_EQ(CommandsOf(other), Codes{EN_SETFOCUS});
}

TEST_F(ControlsTest, TheCaretBlinksWhileTheFieldHasTheFocusAndShowsAtOnceOnAChange)
{
    HWND edit = Edit();
    // Counts dark pixels near the left end of the field, inside its frame. The field is empty, so
    // dark pixels there can only be the caret.
    const auto inkInField = [&] {
        int dark = 0;
        for (int y = 12; y < 31; ++y)
            for (int x = 12; x < 40; ++x)
                dark += GetRValue(PixelAt(m_top, x, y)) < 128;
        return dark;
    };
    Inject::Pump();
    EXPECT_EQ(inkInField(), 0);
    SetFocus(edit);
    Inject::Pump();
    EXPECT_GT(inkInField(), 8);
    // Moves the injected clock by one blink step, so the caret goes from shown to hidden and with
    // the next step back again.
    Inject::AdvanceClock(530);
    Inject::Pump();
    EXPECT_EQ(inkInField(), 0);
    Inject::AdvanceClock(530);
    Inject::Pump();
    EXPECT_GT(inkInField(), 8);
    // Hides the caret first, so that the key press has something to bring back. End does not move
    // it in an empty field.
    Inject::AdvanceClock(530);
    Inject::Pump();
    Inject::TypeKey(VK_END); // a key shows it again at once
    EXPECT_GT(inkInField(), 8);
    SetFocus(nullptr);
    Inject::Pump();
    EXPECT_EQ(inkInField(), 0);
}

TEST_F(ControlsTest, MultiLineEditMovesBetweenLines)
{
    HWND edit = Control("Edit", "", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, 150, 80, WS_EX_CLIENTEDGE);
    SetFocus(edit);
    Inject::TypeText("first");
    Inject::TypeKey(VK_RETURN);
    Inject::TypeText("second");
    // Enter puts in two characters, so the second line starts at 5 + 2 = 7.
    EXPECT_EQ(Text(edit), "first\r\nsecond");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    Inject::TypeKey(VK_HOME);
    // Up from the start of the second line goes to the start of the first, and the selection takes
    // in the line break: 0 to 7.
    Inject::TypeKey(VK_UP, Inject::kShift);
    EXPECT_EQ(Selection(edit), std::make_pair(0u, 7u));
    Inject::TypeKey(VK_END, Inject::kControl);
    // From the end of the text at 13 back to the start of the word "second" at 7.
    Inject::TypeKey(VK_LEFT, Inject::kShift | Inject::kControl);
    EXPECT_EQ(Selection(edit), std::make_pair(7u, 13u));

    // Without ES_AUTOHSCROLL the lines wrap between words to the width; Down goes to the next shown line.
    const char* words = "alpha beta gamma delta";
    // Wide enough for "alpha beta" and a little more, but not for "gamma" as well, so the words
    // come out as two lines.
    HWND wrapping = Control("Edit", words, ES_MULTILINE, 10, 100, 20 + TextWidthOf(edit, "alpha beta"), 80);
    HWND scrolling =
        Control("Edit", words, ES_MULTILINE | ES_AUTOHSCROLL, 10, 190, 20 + TextWidthOf(edit, "alpha beta"), 80);
    EXPECT_EQ(SendMessageA(wrapping, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(scrolling, EM_GETLINECOUNT, 0, 0), 1);
    SetFocus(wrapping);
    Inject::TypeKey(VK_DOWN);
    Inject::TypeKey(VK_HOME);
    // The second shown line starts with "gamma", at offset 11.
    EXPECT_EQ(Selection(wrapping), std::make_pair(11u, 11u));
    // Wrapping is a matter of display and adds no line breaks to the text.
    EXPECT_EQ(Text(wrapping), words);

    // The wheel scrolls a multi-line field by three lines a notch, as far as its last line.
    SetWindowTextA(edit, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15");
    SetFocus(edit);
    Inject::TurnWheel(-1);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    // Nine notches ask for 27 lines where there are 15. The exact stop depends on how many lines
    // fit, so it is checked as a range.
    Inject::TurnWheel(-9);
    const LRESULT last = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(last, 6);
    EXPECT_LT(last, 15);
    Inject::TypeKey(VK_HOME, Inject::kControl); // the caret's line comes back into view
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(ControlsTest, ParentColoursTheEditThroughItsColourMessage)
{
    HWND edit = Edit(0, "      ");
    // The fixture's parent answers the edit's colour message with this brush while it is set, and
    // with a green text background.
    g_editBrush = CreateSolidBrush(RGB(255, 0, 0));
    InvalidateRect(edit, nullptr, TRUE);
    Inject::Pump();
    // The brush fills the field; the characters (spaces here) stand on the text background.
    EXPECT_EQ(PixelAt(m_top, 10 + 120, 10 + 12), RGB(255, 0, 0));
    // Spaces leave no ink, so this point under them has the pure background colour. The point
    // before it lies to the right of the text.
    EXPECT_EQ(PixelAt(m_top, 10 + 6, 10 + 12), RGB(0, 255, 0));
    DeleteObject(g_editBrush);
    // Reset before the next paint, so that the parent does not hand out the deleted brush.
    g_editBrush = nullptr;
    InvalidateRect(edit, nullptr, TRUE);
    Inject::Pump();
    EXPECT_EQ(PixelAt(m_top, 10 + 120, 10 + 12), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(m_top, 10 + 6, 10 + 12), GetSysColor(COLOR_WINDOW));
}

// ---- Combo box ----

class ComboTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_combo =
            Control("ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 120, 23, WS_EX_CLIENTEDGE);
        for (const char* item : {"Red", "Green", "Blue", "Cyan"})
            SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Selects "Red", the start from which the tests count their steps. The log is cleared
        // last, so the tests see their own notifications alone.
        SendMessageA(m_combo, CB_SETCURSEL, 0, 0);
        g_notices.clear();
    }
    bool Dropped() const { return SendMessageA(m_combo, CB_GETDROPPEDSTATE, 0, 0) == TRUE; }
    // The middle of an item in screen coordinates, while the list is open. The list's rectangle
    // less a pixel of border above and below is shared by the four items of SetUp. For a list 66
    // high a row is 16, and item 2 is clicked at 1 + 32 + 8 = 41 below the top.
    POINT ItemPoint(int index) const
    {
        RECT list;
        SendMessageA(m_combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
        const int height = (list.bottom - list.top - 2) / 4;
        return POINT{list.left + 20, list.top + 1 + index * height + height / 2};
    }
    HWND m_combo = nullptr;
};

TEST_F(ComboTest, AMouseChoiceGivesSelEndOkThenSelChange)
{
    // The click gives the combo box the focus before it opens the list, which sets the order of
    // the two codes checked below.
    Click(Screen(50, 20));
    ASSERT_TRUE(Dropped());
    EXPECT_EQ(CommandsOf(m_combo), (Codes{CBN_SETFOCUS, CBN_DROPDOWN}));
    g_notices.clear();
    const POINT item = ItemPoint(2);
    Inject::MoveMouse(item.x, item.y);
    Click(item);
    EXPECT_FALSE(Dropped());
    // The change is reported after the list has closed, so a parent that handles it finds no open
    // list.
    EXPECT_EQ(CommandsOf(m_combo), (Codes{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(m_combo), "Blue");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboTest, EscapeAClickOutsideAndTheFocusLeavingCancel)
{
    HWND elsewhere = Control("Edit", "", WS_TABSTOP, 200, 10, 50, 23);
    // Brings back the open list with the focus on the combo box. The log is cleared at the end, so
    // the checks see just what closing sends.
    const auto reopen = [&] {
        SendMessageA(m_combo, CB_SHOWDROPDOWN, TRUE, 0);
        SetFocus(m_combo);
        ASSERT_TRUE(Dropped());
        g_notices.clear();
    };
    reopen();
    Inject::TypeKey(VK_ESCAPE);
    EXPECT_EQ(CommandsOf(m_combo), (Codes{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    reopen();
    // A point that lies on neither the list nor a control.
    Click(Screen(250, 150));
    EXPECT_EQ(CommandsOf(m_combo), (Codes{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_FALSE(Dropped());
    reopen();
    Click(Screen(50, 20)); // the field itself closes the list
    EXPECT_EQ(CommandsOf(m_combo), (Codes{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_FALSE(Dropped());
    reopen();
    SetFocus(elsewhere);
    // Filtered, because the loss of focus may bring a code of its own.
    EXPECT_EQ(CommandsOf(m_combo, {CBN_SELENDCANCEL, CBN_CLOSEUP}), (Codes{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    // None of the four ways of cancelling moved the selection.
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ComboTest, KeysAndTheWheelStepTheSelectionOneChangeAStep)
{
    SetFocus(m_combo);
    g_notices.clear();
    Inject::TypeKey(VK_DOWN);
    Inject::TypeKey(VK_DOWN);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 2);
    // Turning the wheel towards the user steps down, from 2 to 3.
    Inject::TurnWheel(-1);
    Inject::TypeKey(VK_DOWN); // at the end: no step
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 3);
    Inject::TurnWheel(2);
    Inject::TypeKey(VK_HOME);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 0);
    // Down twice, one notch down, two notches up and Home: 2 + 1 + 2 + 1 = 6. The Down at the end
    // of the list adds none.
    EXPECT_EQ(CommandsOf(m_combo), Codes(6, CBN_SELCHANGE));
    // Typing a letter jumps to the next item starting with it.
    g_notices.clear();
    Inject::TypeText("c");
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 3);
    // Open: each step is a change; Enter accepts without another one.
    Inject::TypeKey(VK_F4);
    ASSERT_TRUE(Dropped());
    // From "Cyan" up to "Blue", reported at once although the list is still open.
    Inject::TypeKey(VK_UP);
    Inject::TypeKey(VK_RETURN);
    EXPECT_FALSE(Dropped());
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(CommandsOf(m_combo), (Codes{CBN_SELCHANGE, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboTest, ItemMessages)
{
    EXPECT_EQ(SendMessageA(m_combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("First")), 0);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), 1); // the selection moves with its item
    // 9 lies past the end, so nothing is inserted and the count below stays at 5.
    EXPECT_EQ(SendMessageA(m_combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCOUNT, 0, 0), 5);
    char buffer[16] = {};
    // The length leaves out the zero. Index 4 is "Cyan", moved up by the insertion.
    EXPECT_EQ(SendMessageA(m_combo, CB_GETLBTEXTLEN, 4, 0), 4);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "Cyan");
    // A start of -1 searches from the first item.
    EXPECT_EQ(SendMessageA(m_combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Blue")), 3);
    // Deletes "Red", which was selected: the answer is the number of items left, and there is no
    // selection afterwards.
    EXPECT_EQ(SendMessageA(m_combo, CB_DELETESTRING, 1, 0), 4);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessageA(m_combo, CB_SETCURSEL, 7, 0), CB_ERR);
    SendMessageA(m_combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(m_combo, CB_GETCOUNT, 0, 0), 0);
    // Changes made by messages from the program are not reported to the parent.
    EXPECT_TRUE(CommandsOf(m_combo).empty());
}

// ---- Tab control ----

TEST_F(ControlsTest, TabSelectionChangesWithClicksAndKeys)
{
    HWND tabs = Control("SysTabControl32", "", WS_TABSTOP, 10, 10, 300, 150);
    const std::u16string titles[] = {u"General", u"MIDI", u"About"};
    for (int i = 0; i < 3; ++i) {
        TCITEMW item;
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = const_cast<WCHAR*>(titles[i].c_str());
        EXPECT_EQ(SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
    // The first tab put in becomes the selected one without being asked for.
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
    RECT third;
    SendMessageA(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
    // The rectangle is relative to the tab control, whose place at 10, 10 is added to reach the
    // middle of the third tab. The click also gives it the focus for the keys below.
    Click(Screen(10 + (third.left + third.right) / 2, 10 + (third.top + third.bottom) / 2));
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(NotifiesOf(tabs), (Codes{static_cast<int>(TCN_SELCHANGING), static_cast<int>(TCN_SELCHANGE)}));
    Inject::TypeKey(VK_LEFT);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
    // The parent may keep the tab.
    g_refuseTabChange = true;
    g_notices.clear();
    Inject::TypeKey(VK_HOME);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
    // The refusal comes as the parent's answer to TCN_SELCHANGING, so TCN_SELCHANGE does not
    // follow.
    EXPECT_EQ(NotifiesOf(tabs), (Codes{static_cast<int>(TCN_SELCHANGING)}));
    g_refuseTabChange = false;
    // The program's selection asks nobody and answers the previous one.
    g_notices.clear();
    EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 0, 0), 1);
    EXPECT_TRUE(NotifiesOf(tabs).empty());

    // FALSE turns the control's area into the page area below the tabs, and TRUE turns it back.
    // Both must use the same margins to return to exactly 0, 0, 300, 150.
    RECT area{0, 0, 300, 150};
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_GT(area.top, third.bottom - 1);
    EXPECT_LT(area.right, 300);
    SendMessageA(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 300);
    EXPECT_EQ(area.bottom, 150);
    SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
    // Without tabs there is no selection.
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), -1);
}

// ---- Tooltip ----

class TooltipTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // SS_NOTIFY lets the static control take part in mouse input.
        m_host = Control("Static", "", SS_NOTIFY, 20, 20, 100, 50);
        m_tip = CreateWindowExA(0, "tooltips_class32", "", TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, m_host, nullptr,
                                nullptr, nullptr);
        TOOLINFOW tool;
        // With TTF_IDISHWND the tool is a window, named by its handle in uId, and covers that
        // window's whole area.
        tool.uFlags = TTF_IDISHWND | TTF_TRANSPARENT;
        tool.hwnd = m_host;
        tool.uId = reinterpret_cast<UINT_PTR>(m_host);
        // Ends with SetUp, so the tip has to keep a copy of its own.
        std::u16string noText = u"No text";
        tool.lpszText = noText.data();
        ASSERT_TRUE(SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    }
    void TearDown() override
    {
        // The tip goes before the base class takes down the window that owns it.
        DestroyWindow(m_tip);
        ControlsTest::TearDown();
    }
    // What the host does with every mouse move, as the framework's tooltip relays it.
    void MoveOverHost(int x, int y)
    {
        const POINT point = Screen(x, y);
        Inject::MoveMouse(point.x, point.y);
        // No position is filled in, so the pointer's place is the one MoveMouse has just set.
        MSG relayed;
        relayed.hwnd = m_host;
        relayed.message = WM_MOUSEMOVE;
        SendMessageW(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    void SetText(const std::u16string& text)
    {
        TOOLINFOW tool;
        // hwnd and uId together name the tool, so they must be the same pair that SetUp
        // registered.
        tool.hwnd = m_host;
        tool.uId = reinterpret_cast<UINT_PTR>(m_host);
        std::u16string copy = text;
        tool.lpszText = copy.data();
        SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    int TipHeight() const
    {
        RECT rect;
        GetWindowRect(m_tip, &rect);
        return rect.bottom - rect.top;
    }
    HWND m_host = nullptr;
    HWND m_tip = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheInitialDelayAndHidesWhenTold)
{
    // A child window cannot own another, so the owner is the host's top-level parent.
    EXPECT_EQ(GetWindow(m_tip, GW_OWNER), m_top);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(m_tip, GWL_STYLE)) & WS_POPUP);
    MoveOverHost(30, 30);
    // The initial delay equals the double-click time. Ten short of it nothing shows, and the
    // further 20 below pass it by ten. Had the second move started the delay over, the tip would
    // still be hidden.
    Inject::AdvanceClock(GetDoubleClickTime() - 10);
    Inject::Pump();
    EXPECT_FALSE(IsWindowVisible(m_tip));
    MoveOverHost(32, 31); // moving within the tool does not start over
    Inject::AdvanceClock(20);
    Inject::Pump();
    ASSERT_TRUE(IsWindowVisible(m_tip));
    RECT rect;
    GetWindowRect(m_tip, &rect);
    EXPECT_GT(rect.top, Screen(32, 31).y); // below the pointer
    EXPECT_GT(rect.right - rect.left, TextWidthOf(m_tip, "No text"));

    // The text follows while shown; with a maximum width, line breaks give lines.
    const int oneLine = TipHeight();
    SetText(u"Gain\n-3.0 dB");
    // No maximum width is set yet, so the line break does not make a second line.
    EXPECT_EQ(TipHeight(), oneLine);
    // Answers the maximum set before, where -1 stands for none.
    EXPECT_EQ(SendMessageA(m_tip, TTM_SETMAXTIPWIDTH, 0, 4096), -1);
    SetText(u"Gain\n-3.0 dB");
    EXPECT_GT(TipHeight(), oneLine);

    SendMessageA(m_tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(m_tip));
    MoveOverHost(40, 40);
    Inject::AdvanceClock(5000);
    Inject::Pump();
    EXPECT_FALSE(IsWindowVisible(m_tip)); // inactive: nothing shows
    SendMessageA(m_tip, TTM_ACTIVATE, TRUE, 0);
    // The tip needs a new move to start its delay again after being switched on.
    MoveOverHost(41, 40);
    Inject::AdvanceClock(GetDoubleClickTime());
    Inject::Pump();
    EXPECT_TRUE(IsWindowVisible(m_tip));
    Inject::AdvanceClock(10 * GetDoubleClickTime()); // the automatic pop
    Inject::Pump();
    EXPECT_FALSE(IsWindowVisible(m_tip));
    MoveOverHost(200, 150); // off every tool: nothing pending
    Inject::AdvanceClock(GetDoubleClickTime());
    Inject::Pump();
    EXPECT_FALSE(IsWindowVisible(m_tip));
}

TEST_F(TooltipTest, MovingToAnotherToolShowsItsTextAfterTheShorterReshowDelay)
{
    TOOLINFOA area;
    area.hwnd = m_top;
    // A tool that is an area of a window: the number is free to choose, and the rectangle is in
    // that window's client coordinates.
    area.uId = 7;
    area.rect = RECT{200, 100, 300, 200};
    char text[] = "Area";
    area.lpszText = text;
    ASSERT_TRUE(SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&area)));
    MoveOverHost(30, 30);
    Inject::AdvanceClock(GetDoubleClickTime());
    Inject::Pump();
    ASSERT_TRUE(IsWindowVisible(m_tip));
    const int hostWidth = [&] {
        RECT rect;
        GetWindowRect(m_tip, &rect);
        return static_cast<int>(rect.right - rect.left);
    }();
    MoveOverHost(250, 150); // relayed by the host's parent, which is the area's window
    EXPECT_FALSE(IsWindowVisible(m_tip));
    // A fifth of the double-click time is enough here because a tip was showing just before. With
    // 500 milliseconds that is 100.
    Inject::AdvanceClock(GetDoubleClickTime() / 5);
    Inject::Pump();
    ASSERT_TRUE(IsWindowVisible(m_tip));
    RECT rect;
    GetWindowRect(m_tip, &rect);
    EXPECT_LT(rect.right - rect.left, hostWidth); // "Area" is shorter than "No text"
    // Removing the tool whose text is showing takes the tip away at once.
    SendMessageA(m_tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_FALSE(IsWindowVisible(m_tip));
}

TEST_F(TooltipTest, ATrackingTipShowsAtOnceWhereTold)
{
    TOOLINFOW tool;
    tool.hwnd = m_host;
    tool.uId = reinterpret_cast<UINT_PTR>(m_host);
    // Set before tracking starts, so that the tip appears there from the first.
    SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 250));
    SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_TRUE(IsWindowVisible(m_tip));
    RECT rect;
    GetWindowRect(m_tip, &rect);
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.top, 250);
    // Moves the tip while it is shown, without switching tracking off and on.
    SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(310, 260));
    GetWindowRect(m_tip, &rect);
    EXPECT_EQ(rect.left, 310);
    Inject::AdvanceClock(60000);
    Inject::Pump();
    EXPECT_TRUE(IsWindowVisible(m_tip)); // no automatic pop while tracking
    SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(IsWindowVisible(m_tip));
}

// ---- Scroll bar ----

TEST_F(ControlsTest, ScrollBarTellsItsParentWhatTheUserAsks)
{
    HWND bar = Control("ScrollBar", "", SBS_VERT, 10, 10, 17, 200);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 99;
    info.nPage = 10;
    SendMessageA(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    g_notices.clear();
    // The bar runs from y = 10 to 210 and its arrows are 17 high, so 200 falls on the lower one.
    // The position stays 0 after each click, since moving it is left to the parent, and 150 is
    // still below the thumb.
    Click(Screen(18, 200)); // the lower arrow
    Click(Screen(18, 150)); // the track below the thumb
    const Codes expected{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL};
    Codes got;
    for (const Notice& notice : g_notices)
        if (notice.message == WM_VSCROLL && notice.from == bar)
            got.push_back(notice.code);
    EXPECT_EQ(got, expected);
    // Dragging the thumb tracks positions, then gives the last one.
    g_notices.clear();
    // 30 is 20 into the bar, on the thumb that starts below the arrow at 17. Its free way is
    // roughly 200 - 34 - 17 = 149 pixels for 90 positions, so dragging it 80 pixels gives about
    // 48. The check for more than 40 leaves room for rounding.
    Inject::MoveMouse(Screen(18, 30).x, Screen(18, 30).y);
    Inject::PressButton();
    Inject::MoveMouse(Screen(18, 110).x, Screen(18, 110).y);
    Inject::ReleaseButton();
    ASSERT_GE(g_notices.size(), 3u);
    // The number of tracking codes is left open, so the last two codes are counted from the end.
    EXPECT_EQ(g_notices[0].code, SB_THUMBTRACK);
    EXPECT_EQ(g_notices[g_notices.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_GT(g_notices[g_notices.size() - 2].position, 40);
    EXPECT_EQ(g_notices.back().code, SB_ENDSCROLL);

    // The parent's position shows: the thumb stands at the top, then at the bottom.
    const auto thumbAt = [&](int y) { return PixelAt(m_top, 18, 10 + y) == GetSysColor(COLOR_BTNSHADOW); };
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    Inject::Pump();
    // 17 + 5 lies just below the upper arrow, and 200 - 17 - 5 just above the lower one.
    EXPECT_TRUE(thumbAt(17 + 5));
    EXPECT_FALSE(thumbAt(200 - 17 - 5));
    // Sets the position alone and leaves range and page as they are. 90 is the furthest it can go:
    // 99 - 10 + 1.
    info.fMask = SIF_POS;
    info.nPos = 90;
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    Inject::Pump();
    EXPECT_FALSE(thumbAt(17 + 5));
    EXPECT_TRUE(thumbAt(200 - 17 - 5));
}

} // namespace
