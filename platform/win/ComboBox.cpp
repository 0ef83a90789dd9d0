// The "ComboBox" class as a drop-down list: the selected item in a field with an arrow, and a list in a
// top-level popup that holds the mouse while it is open. A choice with the mouse or Enter gives
// CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE when the selection moved; Escape, a click elsewhere or
// the loss of the focus give CBN_SELENDCANCEL and CBN_CLOSEUP. Keys and the wheel step the selection
// with one CBN_SELCHANGE a step, open or closed.
#include "platform/win/ControlSupport.h"

#include "platform/win/Focus.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace Tessik::Win::Detail {

namespace {

// Runs a drop-down list from two window procedures that share one ComboState: one for the field,
// one for the popup, which finds its combo through its user data. Messages change the state and
// invalidate; painting then reads the state afresh. Open, Step, Choose and Cancel carry the
// transitions, the last two through Close. A notification can end with the combo destroyed, so
// several paths check IsWindow before going on, while the shared pointer held by the running
// procedure keeps the state itself alive.
constexpr int kMaxVisibleItems = 30;
constexpr int kArrowWidth = 17;

struct ComboItem
{
    std::u16string text;
    LPARAM data = 0;
};

// selection is -1 or a valid index into items; the code that adds, removes or selects items keeps
// it so, and readers such as WM_GETTEXT rely on it. hot is separate: the mouse moves hot alone,
// and it becomes the selection when a choice is made.
struct ComboState
{
    std::vector<ComboItem> items;
    int selection = -1;
    bool dropped = false;
    HWND list = nullptr;
    int hot = -1; // the item under the mouse (or the keys) in the open list
    int top = 0;  // first item shown in the list
    // 0 until first measured; Open measures it again each time, so a changed font counts from the
    // next opening.
    int itemHeight = 0;
    bool fieldHot = false; // the mouse is over the field
};

// Keyed by the combo's window. The popup has no entry of its own and looks up that of its combo.
TControlStates<ComboState> g_combos;

int Count(const ComboState& state)
{
    return static_cast<int>(state.items.size());
}

int ItemHeight(HWND hwnd)
{
    CMeasureDC dc(hwnd);
    return LineHeight(dc.get()) + 4;
}

// At least 1, so that an empty list still opens with the height of one row; 40 items give 30 and
// the list scrolls.
int VisibleItems(const ComboState& state)
{
    return std::clamp(Count(state), 1, kMaxVisibleItems);
}

// Null until Open has stored the combo in the new popup, so messages sent during the popup's
// creation find no combo and get the default handling.
HWND ComboOfList(HWND list)
{
    return reinterpret_cast<HWND>(GetWindowLongPtrA(list, GWLP_USERDATA));
}

// Moves top by the least that shows hot. With 40 items, 30 visible and top 0, a hot of 35 gives
// top 6, so rows 6 to 35 show. The final clamp also pulls top back after items were removed, and
// runs even when nothing is hot.
void KeepHotVisible(ComboState& state)
{
    const int visible = VisibleItems(state);
    if (state.hot >= 0) {
        if (state.hot < state.top)
            state.top = state.hot;
        if (state.hot >= state.top + visible)
            state.top = state.hot - visible + 1;
    }
    state.top = std::clamp(state.top, 0, std::max(0, Count(state) - visible));
}

// Nothing is erased beforehand (FALSE), as both paint functions fill their whole client area
// first.
void RedrawBoth(HWND hwnd, const ComboState& state)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    if (state.list && state.dropped)
        InvalidateRect(state.list, nullptr, FALSE);
}

// Where the list goes on the screen: under the field, or above it when the screen has no room below.
RECT ListRect(HWND hwnd, const ComboState& state)
{
    RECT field;
    GetWindowRect(hwnd, &field);
    // The 2 pixels are the frame, one above and one below the rows; PaintList and ItemAt count on
    // the same offset of 1.
    const int height = VisibleItems(state) * state.itemHeight + 2;
    RECT rect{field.left, field.bottom, field.right, field.bottom + height};
    const int screenBottom = GetSystemMetrics(SM_CYSCREEN);
    // Example: 5 rows of 20 need 102 pixels. With the field from 976 to 1000 on a screen 1080
    // high, the list would end at 1102, so it goes above and starts at 874. If it fits neither way
    // it stays below.
    if (screenBottom > 0 && rect.bottom > screenBottom && field.top - height >= 0)
        rect = RECT{field.left, field.top - height, field.right, field.top};
    return rect;
}

void Open(HWND hwnd, ComboState& state)
{
    if (state.dropped || !IsWindowEnabled(hwnd))
        return;
    // Sent before anything is measured, so a handler can still fill the list and the size below
    // counts the new items.
    NotifyCommand(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd))
        return;
    state.itemHeight = ItemHeight(hwnd);
    // The popup is created on first use and kept hidden between openings; only a missing or
    // destroyed one is made again.
    if (!state.list || !IsWindow(state.list)) {
        state.list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kComboListClass, "", WS_POPUP,
                                     0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        if (!state.list)
            return;
        SetWindowLongPtrA(state.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
    }
    // The open list starts with the current selection marked and scrolled into view.
    state.hot = state.selection;
    KeepHotVisible(state);
    state.dropped = true;
    const RECT rect = ListRect(hwnd, state);
    SetWindowPos(state.list, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(state.list, nullptr, FALSE);
    // With the capture, presses outside the popup reach ComboListProcedure too, which is how a
    // click elsewhere can close the list.
    SetCapture(state.list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the list. notify: the end of a choice (accepted or not) rather than a close by message.
void Close(HWND hwnd, ComboState& state, bool accepted, bool notify, int before)
{
    if (!state.dropped)
        return;
    // Cleared before the capture is released: the WM_CAPTURECHANGED that follows then finds the
    // list closed and does not cancel a choice that is being accepted.
    state.dropped = false;
    if (state.list && GetCapture() == state.list)
        ReleaseCapture();
    if (state.list)
        ShowWindow(state.list, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (notify) {
        NotifyCommand(hwnd, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
        if (!IsWindow(hwnd))
            return;
    }
    NotifyCommand(hwnd, CBN_CLOSEUP);
    // before is the selection ahead of the choice. Steps by key have already sent their own
    // CBN_SELCHANGE, so pressing Enter on the item they reached sends no second one.
    if (IsWindow(hwnd) && accepted && state.selection != before)
        NotifyCommand(hwnd, CBN_SELCHANGE);
}

// An index out of range, such as a hot of -1, keeps the old selection but still closes the list as
// accepted.
void Choose(HWND hwnd, ComboState& state, int index)
{
    const int before = state.selection;
    if (index >= 0 && index < Count(state))
        state.selection = index;
    Close(hwnd, state, true, true, before);
}

// Does nothing when the list is closed. It does not undo steps made by key while the list was
// open: the selection stays where they left it.
void Cancel(HWND hwnd, ComboState& state)
{
    Close(hwnd, state, false, true, state.selection);
}

// A step of the keys or the wheel: one CBN_SELCHANGE when the selection moves.
void Step(HWND hwnd, ComboState& state, int index)
{
    if (Count(state) == 0)
        return;
    // Callers may pass an index beyond either end. It is clamped, and at an end the result equals
    // the selection, so no notification goes out.
    index = std::clamp(index, 0, Count(state) - 1);
    if (index == state.selection)
        return;
    state.selection = index;
    // hot follows the selection so that an open list marks and shows the new item.
    state.hot = index;
    KeepHotVisible(state);
    RedrawBoth(hwnd, state);
    // Comes last, when the state is complete: the handler may query the combo or destroy it.
    NotifyCommand(hwnd, CBN_SELCHANGE);
}

void DrawArrow(HDC dc, const RECT& box, COLORREF colour)
{
    CDCCairo cr(dc);
    if (!cr)
        return;
    // The arrow is an open chevron around the middle of the box, 8 units wide and 4 high.
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    SetSourceColour(cr.get(), colour);
    cairo_set_line_width(cr.get(), 1.5);
    cairo_move_to(cr.get(), cx - 4, cy - 2);
    cairo_line_to(cr.get(), cx, cy + 2);
    cairo_line_to(cr.get(), cx + 4, cy - 2);
    cairo_stroke(cr.get());
}

void PaintField(HWND hwnd, ComboState& state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    FillSolid(dc, client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    // The frame takes the highlight colour with the focus, with the list open, or with the mouse
    // over an enabled field.
    FrameSolid(
        dc, client,
        GetSysColor(focused || state.dropped || (state.fieldHot && enabled) ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    RECT arrow{client.right - Scaled(hwnd, kArrowWidth), client.top + 1, client.right - 1, client.bottom - 1};
    if (state.dropped)
        FillSolid(dc, arrow, GetSysColor(COLOR_3DLIGHT));
    DrawArrow(dc, arrow, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT text{client.left + 2, client.top + 2, arrow.left - 1, client.bottom - 2};
    // While the list is open the marked row is shown there, so the field drops its own highlight.
    const bool highlight = focused && !state.dropped && enabled;
    if (highlight)
        FillSolid(dc, text, GetSysColor(COLOR_HIGHLIGHT));
    if (state.selection >= 0 && state.selection < Count(state)) {
        const std::u16string& caption = state.items[static_cast<std::size_t>(state.selection)].text;
        RECT inner{text.left + 2, text.top, text.right - 2, text.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &inner,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (highlight)
        DrawFocusRectangle(dc, text);
    // The caller's device context gets its previous font back, so the control's font does not stay
    // selected in it.
    SelectObject(dc, oldFont);
}

void PaintList(HWND list, HWND combo, ComboState& state, HDC dc)
{
    RECT client;
    GetClientRect(list, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(combo));
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    FrameSolid(dc, client, GetSysColor(COLOR_WINDOWFRAME));
    const int visible = VisibleItems(state);
    const bool scrolls = Count(state) > visible;
    // A list that scrolls gives up 6 pixels at the right of its rows for the position bar drawn
    // below.
    const int right = client.right - 1 - (scrolls ? 6 : 0);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < visible && state.top + i < Count(state); ++i) {
        const int index = state.top + i;
        RECT row{client.left + 1, client.top + 1 + i * state.itemHeight, right,
                 client.top + 1 + (i + 1) * state.itemHeight};
        const bool hot = index == state.hot;
        if (hot)
            FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text{row.left + 4, row.top, row.right - 2, row.bottom};
        const std::u16string& caption = state.items[static_cast<std::size_t>(index)].text;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (scrolls) {
        // Where the shown items lie in the whole list.
        const int track = client.bottom - client.top - 2;
        // Example: 40 items, 30 visible, rows of 20 make a track of 600. At top 10 the bar starts
        // at 151 and is 450 high, ending at 601, just inside the frame. Very long lists keep a bar
        // of at least 8 pixels, and scrolls guarantees that the count is not 0.
        const int thumbTop = client.top + 1 + track * state.top / Count(state);
        const int thumbHeight = std::max(8, track * visible / Count(state));
        FillSolid(dc, RECT{right + 1, thumbTop, client.right - 2, thumbTop + thumbHeight},
                  GetSysColor(COLOR_BTNSHADOW));
    }
    SelectObject(dc, oldFont);
}

int ItemAt(const ComboState& state, HWND list, int x, int y)
{
    RECT client;
    GetClientRect(list, &client);
    if (x < client.left || x >= client.right || y < client.top + 1 || y >= client.bottom - 1 || state.itemHeight <= 0)
        return -1;
    // Takes off the 1 pixel frame before dividing. With top 6, rows of 20 and y 45, this is 6 + 44
    // / 20 = 8. The frame, and any space after the last item, give -1.
    const int index = state.top + (y - client.top - 1) / state.itemHeight;
    return index < Count(state) ? index : -1;
}

// The result is the count of UTF-8 bytes without the zero. When bounded, size includes the zero,
// and size 0 writes nothing. Otherwise the buffer must hold the whole text and its zero, so
// callers ask CB_GETLBTEXTLEN first and add 1.
LRESULT CopyText(const std::u16string& text, WPARAM size, LPARAM buffer, bool bounded)
{
    const std::string utf8 = ToUtf8(text.c_str(), static_cast<int>(text.size()));
    char* out = reinterpret_cast<char*>(buffer);
    if (!out)
        return CB_ERR;
    std::size_t count = utf8.size();
    if (bounded) {
        if (size == 0)
            return 0;
        count = std::min(count, static_cast<std::size_t>(size) - 1);
        // Steps back while the first byte left out is a continuation byte, so no character is cut
        // in half. Example: "né" has 3 bytes; with size 3 the count falls from 2 to 1 and only "n"
        // is copied.
        while (count > 0 && count < utf8.size() && (static_cast<unsigned char>(utf8[count]) & 0xC0) == 0x80)
            --count;
    }
    std::memcpy(out, utf8.data(), count);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

int FirstMatch(const ComboState& state, char16_t c)
{
    auto lower = [](char16_t u) { return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u; };
    const int n = Count(state);
    for (int k = 1; k <= n; ++k) {
        // The search begins after the selection, wraps, and tries the selection itself last, so
        // typing the same letter again walks through the matching items. With 3 items and
        // selection 1 the order is 2, 0, 1; with no selection it is 0, 1, 2.
        const int index = (std::max(state.selection, -1) + k + n) % n;
        const std::u16string& text = state.items[static_cast<std::size_t>(index)].text;
        if (!text.empty() && lower(text[0]) == lower(c))
            return index;
    }
    return -1;
}

// Each message group returns nothing for a message it leaves to the default handling.
using Handled = std::optional<LRESULT>;

Handled FieldMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        if (state.list && IsWindow(state.list))
            DestroyWindow(state.list);
        state.list = nullptr;
        state.dropped = false;
        // The state is tidied up here, but the message still goes on to the default handling.
        return std::nullopt;
    case WM_GETDLGCODE:
        // With the list open the combo asks for all keys, otherwise a dialog would take Enter and
        // Escape for its own buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // The list does not outlive the focus. The cancel notifications go out before
        // CBN_KILLFOCUS, and their handlers may destroy the window, hence the check.
        Cancel(hwnd, state);
        if (!IsWindow(hwnd))
            return 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (!wParam)
            Cancel(hwnd, state);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return std::nullopt;
    }
}

Handled MouseMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        TrackHover(hwnd, message, &state.fieldHot);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        // Moving the focus runs handlers of the window that loses it, and one of them may have
        // destroyed this combo.
        if (!IsWindow(hwnd))
            return 0;
        if (state.dropped)
            Cancel(hwnd, state);
        else
            Open(hwnd, state);
        return 0;
    case WM_MOUSEWHEEL: {
        if (state.dropped) {
            // With the list open the wheel only scrolls it, three rows a notch, and leaves the
            // selection alone; a delta of 120 lowers top by 3.
            state.top -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
            state.top = std::clamp(state.top, 0, std::max(0, Count(state) - VisibleItems(state)));
            InvalidateRect(state.list, nullptr, FALSE);
            return 0;
        }
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        // Each notch is a step of its own with its own notification, so the window is checked
        // before each. Turning the wheel forward moves to lower indexes, and without a selection
        // the first step picks item 0.
        for (int i = 0; i < std::abs(notches) && IsWindow(hwnd); ++i)
            Step(hwnd, state, state.selection < 0 ? 0 : state.selection + (notches > 0 ? -1 : 1));
        return 0;
    }
    default:
        return std::nullopt;
    }
}

void ToggleDropDown(HWND hwnd, ComboState& state)
{
    // Closing this way accepts the marked item, as Enter does; it is not a cancel.
    if (state.dropped)
        Choose(hwnd, state, state.hot);
    else
        Open(hwnd, state);
}

Handled ComboKeyDown(HWND hwnd, ComboState& state, WPARAM key)
{
    // One less than a full page, so one row of the old page stays in view: 30 visible rows give a
    // step of 29.
    const int page = VisibleItems(state) - 1;
    const int current = state.selection;
    switch (key) {
    case VK_F4:
        ToggleDropDown(hwnd, state);
        return 0;
    case VK_RETURN:
        // With the list closed, Enter (and Escape below) is left to the default handling.
        if (!state.dropped)
            return std::nullopt;
        Choose(hwnd, state, state.hot);
        return 0;
    case VK_ESCAPE:
        if (!state.dropped)
            return std::nullopt;
        Cancel(hwnd, state);
        return 0;
    case VK_UP:
    case VK_LEFT:
        Step(hwnd, state, current < 0 ? 0 : current - 1);
        return 0;
    case VK_DOWN:
    // Without a selection current is -1, so this goes to item 0.
    case VK_RIGHT:
        Step(hwnd, state, current + 1);
        return 0;
    case VK_PRIOR:
        Step(hwnd, state, current - page);
        return 0;
    case VK_NEXT:
        Step(hwnd, state, current + page);
        return 0;
    case VK_HOME:
        Step(hwnd, state, 0);
        return 0;
    case VK_END:
        Step(hwnd, state, Count(state) - 1);
        return 0;
    default:
        return std::nullopt;
    }
}

Handled KeyMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        if ((wParam == VK_DOWN || wParam == VK_UP) && GetKeyState(VK_MENU) < 0) {
            ToggleDropDown(hwnd, state);
            return 0;
        }
        return std::nullopt;
    case WM_KEYDOWN:
        return ComboKeyDown(hwnd, state, wParam);
    case WM_CHAR:
        // Control characters are swallowed here; Enter and Escape have already acted as
        // WM_KEYDOWN.
        if (wParam >= 0x20) {
            const int match = FirstMatch(state, static_cast<char16_t>(wParam));
            if (match >= 0)
                Step(hwnd, state, match);
        }
        return 0;
    default:
        return std::nullopt;
    }
}

Handled TextMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // The text is that of the selected item and cannot be set on its own.
        return CB_ERR;
    case WM_GETTEXT:
        if (state.selection < 0)
            return CopyText(u"", wParam, lParam, true);
        return CopyText(state.items[static_cast<std::size_t>(state.selection)].text, wParam, lParam, true);
    case WM_GETTEXTLENGTH:
        if (state.selection < 0)
            return 0;
        // Asks through the window's own message, so the length is counted in UTF-8 bytes, as
        // WM_GETTEXT copies them.
        return static_cast<LRESULT>(SendMessageA(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(state.selection), 0));
    default:
        return std::nullopt;
    }
}

// The messages that add, remove or reserve items.
Handled ItemChangeMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        ComboItem item;
        item.text = ToUtf16(reinterpret_cast<const char*>(lParam), -1);
        int index = Count(state);
        // An index of -1 appends, as CB_ADDSTRING does. An index equal to the count is accepted
        // too; any other outside the list is refused.
        if (message == CB_INSERTSTRING && static_cast<int>(wParam) != -1) {
            index = static_cast<int>(wParam);
            if (index < 0 || index > Count(state))
                return CB_ERR;
        }
        state.items.insert(state.items.begin() + index, std::move(item));
        // Keeps the same item selected: with selection 2, an insertion at 0 moves it to 3. No
        // selection (-1) is less than any index and stays.
        if (state.selection >= index)
            ++state.selection;
        RedrawBoth(hwnd, state);
        return index;
    }
    case CB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count(state))
            return CB_ERR;
        state.items.erase(state.items.begin() + index);
        // Removing the selected item leaves no selection, and removing an earlier one shifts the
        // index down. The parent gets no CBN_SELCHANGE for either; the result is the number of
        // items left.
        if (state.selection == index)
            state.selection = -1;
        else if (state.selection > index)
            --state.selection;
        state.hot = std::min(state.hot, Count(state) - 1);
        KeepHotVisible(state);
        RedrawBoth(hwnd, state);
        return Count(state);
    }
    case CB_RESETCONTENT:
        // Closes first, while the items still exist; an open list gives CBN_CLOSEUP alone.
        Close(hwnd, state, false, false, state.selection);
        state.items.clear();
        state.selection = -1;
        state.hot = -1;
        state.top = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_INITSTORAGE:
        state.items.reserve(state.items.size() + wParam);
        return static_cast<LRESULT>(state.items.capacity());
    default:
        return std::nullopt;
    }
}

// The messages that read or set one item, or the selection.
Handled ItemAccessMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < Count(state);
    switch (message) {
    case CB_GETCOUNT:
        return Count(state);
    case CB_GETCURSEL:
        return state.selection;
    case CB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and answers CB_ERR. No
        // notification is sent, since the program made the change itself.
        state.selection = valid ? index : -1;
        state.hot = state.selection;
        KeepHotVisible(state);
        RedrawBoth(hwnd, state);
        return valid ? index : CB_ERR;
    case CB_GETLBTEXT:
        if (!valid)
            return CB_ERR;
        return CopyText(state.items[static_cast<std::size_t>(index)].text, 0, lParam, false);
    case CB_GETLBTEXTLEN: {
        if (!valid)
            return CB_ERR;
        const std::u16string& text = state.items[static_cast<std::size_t>(index)].text;
        return static_cast<LRESULT>(ToUtf8(text.c_str(), static_cast<int>(text.size())).size());
    }
    case CB_FINDSTRINGEXACT: {
        const std::u16string wanted = ToUtf16(reinterpret_cast<const char*>(lParam), -1);
        const int n = Count(state);
        for (int k = 1; k <= n; ++k) {
            // index is the item to start after, and the search wraps round to it last. With 4
            // items and index 2 the order is 3, 0, 1, 2; a negative index starts at item 0.
            const int at = ((index < 0 ? -1 : index) + k) % n;
            if (state.items[static_cast<std::size_t>(at)].text == wanted)
                return at;
        }
        return CB_ERR;
    }
    case CB_GETITEMDATA:
        if (!valid)
            return CB_ERR;
        return state.items[static_cast<std::size_t>(index)].data;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        state.items[static_cast<std::size_t>(index)].data = lParam;
        return CB_OKAY;
    default:
        return std::nullopt;
    }
}

Handled DropDownMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_SHOWDROPDOWN:
        if (wParam)
            Open(hwnd, state);
        else
            Close(hwnd, state, false, false, state.selection);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (!lParam)
            return CB_ERR;
        // The list may not have been opened yet, and without a row height the rectangle would have
        // no room for rows.
        if (!state.itemHeight)
            state.itemHeight = ItemHeight(hwnd);
        *reinterpret_cast<RECT*>(lParam) = ListRect(hwnd, state);
        return CB_OKAY;
    default:
        return std::nullopt;
    }
}

Handled ComboMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    // No message is handled by two of the groups, so their order does not change an answer; keep
    // it so when adding one.
    return FirstGroupAnswer<ComboState>(
        {FieldMessage, MouseMessage, KeyMessage, TextMessage, ItemChangeMessage, ItemAccessMessage, DropDownMessage},
        hwnd, state, message, wParam, lParam);
}

} // namespace

LRESULT ComboBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This local shared pointer must last for the whole call: a handler may destroy the window
    // while functions below still use the state.
    std::shared_ptr<ComboState> state = g_combos.For(hwnd, message);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { PaintField(hwnd, *state, dc); });
    // The test is whether there is an answer, not what it is: an answer of 0 also ends the
    // handling.
    if (Handled result = ComboMessage(hwnd, *state, message, wParam, lParam))
        return *result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT ComboListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND combo = ComboOfList(list);
    std::shared_ptr<ComboState> state = combo ? g_combos.Get(combo) : nullptr;
    if (!state)
        return DefWindowProcA(list, message, wParam, lParam);
    if (IsPaintMessage(message))
        return PaintMessage(list, message, wParam, [&](HDC dc) { PaintList(list, combo, *state, dc); });
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click in the popup must not activate it, because the combo would lose the focus and
        // WM_KILLFOCUS would cancel the list.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        const int index = ItemAt(*state, list, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Off the items the last mark stays, so Enter still has an item to take.
        if (index >= 0 && index != state->hot) {
            state->hot = index;
            InvalidateRect(list, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The list holds the mouse: a press outside it ends the choice without one.
        if (ItemAt(*state, list, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) < 0) {
            RECT client;
            GetClientRect(list, &client);
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // A press on the frame or on blank space inside the popup hits no item but leaves the
            // list open.
            if (x < client.left || x >= client.right || y < client.top || y >= client.bottom)
                Cancel(combo, *state);
        }
        return 0;
    case WM_LBUTTONUP: {
        const int index = ItemAt(*state, list, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The choice falls on release, so one can press on the field, drag to an item and let go.
        // The release of the click that opened the list hits no item there and changes nothing.
        if (index >= 0)
            Choose(combo, *state, index);
        return 0;
    }
    case WM_MOUSEWHEEL:
        return SendMessageA(combo, message, wParam, lParam);
    case WM_CAPTURECHANGED:
        // Someone else took the mouse: the list cannot stay open without it.
        if (state->dropped && reinterpret_cast<HWND>(lParam) != list)
            Cancel(combo, *state);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(list, message, wParam, lParam);
}

} // namespace Tessik::Win::Detail
