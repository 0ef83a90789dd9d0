// The "SysTabControl32" class: one row of tabs over a framed page area. A click on a tab, or Left,
// Right, Home and End with the focus, asks the parent with TCN_SELCHANGING (TRUE keeps the tab), then
// selects and tells it with TCN_SELCHANGE; TCM_SETCURSEL selects without asking. The first tab
// inserted becomes the selection.
#include "platform/win/ControlSupport.h"

#include "platform/win/Focus.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <algorithm>
#include <cstring>

namespace Tessik::Win::Detail {

namespace {

constexpr int kTabPadding = 6; // text to tab edge, each side
constexpr int kMinTabWidth = 40;
constexpr int kRaise = 2;     // the selected tab stands this much higher
constexpr int kPageInset = 3; // page frame and room inside it

// One tab as inserted. The text is kept in UTF-16 whichever message width brought it, and
// converted again when it is read through the ANSI message.
struct Tab
{
    std::u16string text;
    int image = -1;
    LPARAM data = 0;
};

struct TabState
{
    std::vector<Tab> tabs;
    // Index into tabs, or -1 when no tab is selected. Insertions and deletions before the selected
    // tab must move it along, so that it keeps naming the same tab.
    int selection = -1;
};

TControlStates<TabState> g_tabs;

int Count(const TabState& state)
{
    return static_cast<int>(state.tabs.size());
}

int RowHeight(HDC dc)
{
    return LineHeight(dc) + 8;
}

// The tabs' rectangles, left to right, in client coordinates; the selected one included raised.
std::vector<RECT> TabRects(HDC dc, const TabState& state)
{
    // These are the unraised rectangles: TabAt and Paint widen the selected one themselves. They
    // are computed afresh on each call, so a new font or text needs no cached layout to be
    // updated.
    std::vector<RECT> rects;
    const int row = RowHeight(dc);
    // Starting at kRaise leaves the first tab room to grow to the left when it is the selected
    // one.
    int x = kRaise;
    for (const Tab& tab : state.tabs) {
        // A text of 20 pixels needs 20 + 12 = 32 and gets the minimum of 40; one of 50 pixels gets
        // 62.
        const int width = std::max(kMinTabWidth, TextWidth(dc, tab.text) + 2 * kTabPadding);
        rects.push_back(RECT{x, kRaise, x + width, kRaise + row});
        x += width;
    }
    return rects;
}

int TabAt(HWND hwnd, const TabState& state, int x, int y)
{
    CMeasureDC dc(hwnd);
    const std::vector<RECT> rects = TabRects(dc.get(), state);
    for (int i = 0; i < Count(state); ++i) {
        RECT r = rects[static_cast<std::size_t>(i)];
        // The selected tab is tested in its raised size, as it is painted. Where it overlaps a
        // neighbour by kRaise pixels, the lower index wins, because the loop returns the first
        // match.
        if (i == state.selection)
            r = RECT{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom};
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

// A change the user makes: the parent may refuse it.
void UserSelect(HWND hwnd, TabState& state, int index)
{
    // This check lets the key handling pass selection - 1 or + 1 without testing the ends: Left on
    // the first tab and Right on the last do nothing. With no selection, Right gives index 0 and
    // picks the first tab.
    if (index < 0 || index >= Count(state) || index == state.selection)
        return;
    // The parent's handler runs inside this call and may destroy the control, so the window is
    // checked again before anything is changed.
    if (NotifyParent(hwnd, TCN_SELCHANGING) || !IsWindow(hwnd))
        return;
    // Set between the two notifications: a parent that sends TCM_GETCURSEL gets the old tab during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    state.selection = index;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, TCN_SELCHANGE);
}

void Paint(HWND hwnd, TabState& state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    const bool enabled = IsWindowEnabled(hwnd);
    const COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    const int row = RowHeight(dc);
    const std::vector<RECT> rects = TabRects(dc, state);
    // The strip behind the tabs shows the parent; the page area has the face colour.
    RECT strip{client.left, client.top, client.right, client.top + kRaise + row};
    {
        // The clip keeps the parent's background inside the strip. The saved DC state brings the
        // old clip back, without which the page and its frame could not be painted.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
        PaintParentBackground(hwnd, dc, WM_CTLCOLORSTATIC);
        RestoreDC(dc, saved);
    }
    // The page begins one pixel above the end of the strip, so its top frame line lies in the last
    // pixel row of the tabs. It is painted before them, and they draw over that line.
    RECT page{client.left, strip.bottom - 1, client.right, client.bottom};
    FillSolid(dc, page, GetSysColor(COLOR_BTNFACE));
    FrameSolid(dc, page, frame);
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == hwnd;
    for (int i = 0; i < Count(state); ++i) {
        RECT r = rects[static_cast<std::size_t>(i)];
        const bool selected = i == state.selection;
        // The same enlargement as in TabAt; the two must stay equal, or clicks would not match
        // what is seen.
        if (selected)
            r = RECT{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom};
        FillSolid(dc, r, GetSysColor(selected ? COLOR_BTNFACE : COLOR_3DLIGHT));
        // Left, top and right edges; the selected tab opens into the page.
        FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, frame);
        FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, frame);
        FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, frame);
        if (selected)
            FillSolid(dc, RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, GetSysColor(COLOR_BTNFACE));
        const std::u16string& text = state.tabs[static_cast<std::size_t>(i)].text;
        RECT label{r.left, r.top, r.right, r.bottom};
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (selected && focused)
            DrawFocusRectangle(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
    }
    SelectObject(dc, oldFont);
}

template <typename Char>
LRESULT Insert(HWND hwnd, TabState& state, WPARAM where, const TTabItem<Char>* item)
{
    // The result is the new tab's index, or -1 when nothing was inserted.
    if (!item)
        return -1;
    // Fields that the mask does not name keep their defaults: no text, image -1 and data 0.
    Tab tab;
    if ((item->mask & TCIF_TEXT) && item->pszText) {
        if constexpr (sizeof(Char) == 1)
            tab.text = ToUtf16(item->pszText, -1);
        else
            tab.text = item->pszText;
    }
    if (item->mask & TCIF_IMAGE)
        tab.image = item->iImage;
    if (item->mask & TCIF_PARAM)
        tab.data = item->lParam;
    // A position past the end appends: 10 with three tabs becomes 3. A value that turns negative
    // as an int is refused below.
    const int index = std::min(static_cast<int>(where), Count(state));
    if (index < 0)
        return -1;
    state.tabs.insert(state.tabs.begin() + index, std::move(tab));
    // Without a selection, tab 0 becomes the selected one, even if the new tab went elsewhere, as
    // can happen after the selected tab was deleted. Otherwise an insertion at or before the
    // selection moves it: selection 1 with a new tab at 1 becomes 2, which is still the same tab.
    // The parent is not notified of either.
    if (state.selection < 0)
        state.selection = 0;
    else if (state.selection >= index)
        ++state.selection;
    InvalidateRect(hwnd, nullptr, FALSE);
    return index;
}

template <typename Char>
LRESULT GetItem(const TabState& state, WPARAM where, TTabItem<Char>* item)
{
    const int index = static_cast<int>(where);
    if (!item || index < 0 || index >= Count(state))
        return FALSE;
    const Tab& tab = state.tabs[static_cast<std::size_t>(index)];
    // A missing or zero-sized buffer just skips the text; the other fields are still filled and
    // the result is TRUE.
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        if constexpr (sizeof(Char) == 1) {
            const std::string utf8 = ToUtf8(tab.text.c_str(), static_cast<int>(tab.text.size()));
            // cchTextMax counts the terminator, and here it counts UTF-8 bytes: a room of 4 takes
            // at most 3 bytes and the zero.
            const std::size_t n = std::min(utf8.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::memcpy(item->pszText, utf8.data(), n);
            item->pszText[n] = 0;
        } else {
            // The same limit, counted in UTF-16 units.
            const std::size_t n = std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
            std::copy_n(tab.text.data(), n, item->pszText);
            item->pszText[n] = 0;
        }
    }
    if (item->mask & TCIF_IMAGE)
        item->iImage = tab.image;
    if (item->mask & TCIF_PARAM)
        item->lParam = tab.data;
    return TRUE;
}

} // namespace

LRESULT TabControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Holding the shared_ptr here keeps the state alive until this call returns, even when a
    // notified parent destroys the window in the middle of it.
    std::shared_ptr<TabState> state = g_tabs.For(hwnd, message);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, *state, dc); });
    switch (message) {
    case WM_GETDLGCODE:
        // Makes a dialog leave the arrow keys to this control instead of moving the focus with
        // them.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair may arrive as a double click; treating it as a press lets
    // two fast clicks on different tabs both count.
    case WM_LBUTTONDBLCLK: {
        const int index = TabAt(hwnd, *state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (index < 0)
            return 0;
        SetFocus(hwnd);
        // SetFocus sends messages whose handlers may destroy this window, hence the test.
        if (IsWindow(hwnd))
            UserSelect(hwnd, *state, index);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
            UserSelect(hwnd, *state, state->selection - 1);
            return 0;
        case VK_RIGHT:
            UserSelect(hwnd, *state, state->selection + 1);
            return 0;
        case VK_HOME:
            UserSelect(hwnd, *state, 0);
            return 0;
        case VK_END:
            UserSelect(hwnd, *state, Count(*state) - 1);
            return 0;
        default:
            break;
        }
        break;
    case TCM_INSERTITEMA:
        return Insert(hwnd, *state, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_INSERTITEMW:
        return Insert(hwnd, *state, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMA:
        return GetItem(*state, wParam, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_GETITEMW:
        return GetItem(*state, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_DELETEITEM: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count(*state))
            return FALSE;
        state->tabs.erase(state->tabs.begin() + index);
        // Deleting the selected tab leaves none selected, and no neighbour takes over. Deleting an
        // earlier one shifts the index: selection 3 becomes 2 when tab 1 goes.
        if (state->selection == index)
            state->selection = -1;
        else if (state->selection > index)
            --state->selection;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        state->tabs.clear();
        state->selection = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return Count(*state);
    case TCM_GETCURSEL:
        return state->selection;
    case TCM_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count(*state))
            return -1;
        // The answer is the former index, which is -1 if nothing was selected; an index out of
        // range also answers -1 but changes nothing.
        const int previous = state->selection;
        state->selection = index;
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case TCM_GETITEMRECT: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count(*state) || !lParam)
            return FALSE;
        // The rectangle is the unraised one, for the selected tab too.
        CMeasureDC dc(hwnd);
        *reinterpret_cast<RECT*>(lParam) = TabRects(dc.get(), *state)[static_cast<std::size_t>(index)];
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        CMeasureDC dc(hwnd);
        // Distance from the control's top to the page's content. With a line height of 16 the row
        // is 24, so it is 2 + 24 - 1 + 3 = 28; the - 1 matches the page starting one pixel inside
        // the strip in Paint.
        const int top = kRaise + RowHeight(dc.get()) - 1 + kPageInset;
        // A nonzero wParam turns a page rectangle into the control's rectangle that surrounds it;
        // zero goes the other way, by the same amounts.
        if (wParam) {
            rect->left -= kPageInset;
            rect->top -= top;
            rect->right += kPageInset;
            rect->bottom += kPageInset;
        } else {
            rect->left += kPageInset;
            rect->top += top;
            rect->right -= kPageInset;
            rect->bottom -= kPageInset;
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace Tessik::Win::Detail
