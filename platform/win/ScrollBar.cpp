// The "ScrollBar" class: arrows at both ends, a track and a thumb sized by the page. It moves nothing
// itself: it tells its parent what the user asks (WM_HSCROLL / WM_VSCROLL with the SB_* request, the
// control as lParam), and the parent sets the position. Held arrows and track repeat through a timer.
#include "platform/win/ControlSupport.h"

#include "platform/win/Focus.h"
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Scroll.h"
#include "platform/win/Styles.h"

#include <algorithm>

namespace Tessik::Win::Detail {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a held arrow or track waits 400 before its first repeat, then repeats at 50.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 50;
// Pixels. It is the shortest thumb and also the shortest track that gets a thumb.
constexpr int kMinThumb = 8;

// In order along the bar, from the top or left end.
enum class Zone
{
    None,
    LineBack,
    PageBack,
    Thumb,
    PageForward,
    LineForward
};

// One control's mouse state between messages. While pressed is not None the control is handling a
// held button: a drag for Thumb, timer repeats for the other zones.
struct BarState
{
    Zone pressed = Zone::None;
    int dragOffset = 0; // pointer to thumb start, along the bar
    // The position last reported in a drag. Painting uses it instead of the stored position, and
    // the release sends it once more.
    int trackPosition = 0;
};

TControlStates<BarState> g_bars;

bool Vertical(HWND hwnd)
{
    return (StyleOf(hwnd) & SBS_VERT) != 0;
}

struct Layout
{
    int length = 0;     // along the bar
    int arrow = 0;      // each arrow's length
    int thumbStart = 0; // along the bar
    int thumbLength = 0;
    bool thumb = false; // room and range for a thumb
};

// Takes the state lock through GetScrollInfo, so it must not be called with that lock held. If the
// call fails, the fields stay zero.
SCROLLINFO Info(HWND hwnd)
{
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd, SB_CTL, &info);
    return info;
}

// A vertical bar 20 wide and 200 high has arrows of 20 and a track of 160. With range 0..99 and
// page 10 the thumb is 160 * 10 / 100 = 16 long and has 144 pixels of room for 90 steps, so
// position 45 starts it at 20 + 144 * 45 / 90 = 92.
Layout LayoutOf(HWND hwnd, int position)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const bool vertical = Vertical(hwnd);
    Layout layout;
    layout.length = vertical ? client.bottom : client.right;
    const int thickness = vertical ? client.right : client.bottom;
    // Half the length is the limit, so that the arrows of a short bar never overlap: length 30 and
    // thickness 20 give two arrows of 15 and no track.
    layout.arrow = std::min(thickness, layout.length / 2);
    const SCROLLINFO info = Info(hwnd);
    const int track = layout.length - 2 * layout.arrow;
    const long long span = static_cast<long long>(info.nMax) - info.nMin + 1;
    // No thumb when the track is too short or the page covers the whole range. A page of 0 means
    // no page size was given, and the thumb gets its minimum length.
    if (track < kMinThumb || span <= 0 || (info.nPage > 0 && info.nPage >= span))
        return layout;
    layout.thumb = true;
    layout.thumbLength =
        info.nPage > 0 ? std::max<int>(kMinThumb, static_cast<int>(track * info.nPage / span)) : kMinThumb;
    // Steps from the minimum to the last position the clamp allows; 0 when there is just one,
    // which the division below has to avoid.
    const long long positions = span - std::max<long long>(static_cast<long long>(info.nPage) - 1, 0) - 1;
    const int room = track - layout.thumbLength;
    layout.thumbStart =
        layout.arrow + (positions > 0 ? static_cast<int>(room * (position - info.nMin) / positions) : 0);
    return layout;
}

// Goes by the stored position, not the drag position. In the example of LayoutOf, 0..19 is
// LineBack, 20..91 PageBack, 92..107 Thumb, 108..179 PageForward and the rest LineForward. Points
// beyond either end count as that end's arrow.
Zone ZoneAt(HWND hwnd, int along)
{
    const Layout layout = LayoutOf(hwnd, Info(hwnd).nPos);
    if (along < layout.arrow)
        return Zone::LineBack;
    if (along >= layout.length - layout.arrow)
        return Zone::LineForward;
    // Tested after the arrows, which keep working on a bar that has no thumb.
    if (!layout.thumb)
        return Zone::None;
    if (along < layout.thumbStart)
        return Zone::PageBack;
    if (along >= layout.thumbStart + layout.thumbLength)
        return Zone::PageForward;
    return Zone::Thumb;
}

// The send is synchronous: the parent has normally set the new position by the time it returns, so
// the repaint shows it. The parent may also have destroyed the control, hence the IsWindow test
// here and in the callers. Only the low 16 bits of position fit, so 70000 arrives as 4464; the
// parent can read the full value with SIF_TRACKPOS.
void Tell(HWND hwnd, WORD request, int position = 0)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(request, position & 0xFFFF),
                 reinterpret_cast<LPARAM>(hwnd));
    if (IsWindow(hwnd))
        InvalidateRect(hwnd, nullptr, FALSE);
}

// The horizontal requests have the same values (SB_LINELEFT equals SB_LINEUP), so one mapping
// serves both directions. Callers do not pass None or Thumb.
WORD RequestOf(Zone zone)
{
    switch (zone) {
    case Zone::LineBack:
        return SB_LINEUP;
    case Zone::PageBack:
        return SB_PAGEUP;
    case Zone::PageForward:
        return SB_PAGEDOWN;
    case Zone::LineForward:
        return SB_LINEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// Writes the window's own record, where GetScrollInfo finds it. A window that is already gone is
// ignored.
void SetTrackPosition(HWND hwnd, int position)
{
    LayerState& layer = State();
    std::lock_guard<std::mutex> lock(layer.mutex);
    if (Window* window = FindLocked(hwnd))
        window->scroll[SB_CTL].trackPosition = position;
}

// The inverse of the thumb placement in LayoutOf, rounded to the nearest step. There, a start of
// 92 is offset 72, and (72 * 90 + 72) / 144 gives 45 again. The offset is held within the room, so
// dragging past an end yields the first or last position.
int PositionForThumb(HWND hwnd, int thumbStart)
{
    const SCROLLINFO info = Info(hwnd);
    const Layout layout = LayoutOf(hwnd, info.nPos);
    const int room = layout.length - 2 * layout.arrow - layout.thumbLength;
    const long long positions = static_cast<long long>(info.nMax) - info.nMin + 1 -
                                std::max<long long>(static_cast<long long>(info.nPage) - 1, 0) - 1;
    if (room <= 0 || positions <= 0)
        return info.nMin;
    const int offset = std::clamp(thumbStart - layout.arrow, 0, room);
    return info.nMin + static_cast<int>((offset * positions + room / 2) / room);
}

void DrawChevron(HDC dc, const RECT& box, bool vertical, bool forward, COLORREF colour)
{
    CDCCairo cr(dc);
    if (!cr)
        return;
    // The sign of d turns the chevron: its tip lies 2 pixels from the centre towards the end it
    // points at, its arms 4 pixels to each side.
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0, d = forward ? 2 : -2;
    SetSourceColour(cr.get(), colour);
    cairo_set_line_width(cr.get(), 1.5);
    if (vertical) {
        cairo_move_to(cr.get(), cx - 4, cy - d);
        cairo_line_to(cr.get(), cx, cy + d);
        cairo_line_to(cr.get(), cx + 4, cy - d);
    } else {
        cairo_move_to(cr.get(), cx - d, cy - 4);
        cairo_line_to(cr.get(), cx + d, cy);
        cairo_line_to(cr.get(), cx - d, cy + 4);
    }
    cairo_stroke(cr.get());
}

void Paint(HWND hwnd, const BarState& state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const bool vertical = Vertical(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    // In a drag the thumb follows the pointer even if the parent does not set the position until
    // the release.
    const Layout layout = LayoutOf(hwnd, state.pressed == Zone::Thumb ? state.trackPosition : Info(hwnd).nPos);
    // Turns a stretch along the bar into a rectangle across its full thickness, for either
    // direction.
    auto span = [&](int from, int to) {
        return vertical ? RECT{client.left, from, client.right, to} : RECT{from, client.top, to, client.bottom};
    };
    FillSolid(dc, client, GetSysColor(COLOR_3DLIGHT));
    const RECT back = span(0, layout.arrow), forward = span(layout.length - layout.arrow, layout.length);
    FillSolid(dc, back, GetSysColor(state.pressed == Zone::LineBack ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    FillSolid(dc, forward, GetSysColor(state.pressed == Zone::LineForward ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    const COLORREF ink = GetSysColor(enabled && layout.thumb ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    DrawChevron(dc, back, vertical, false, ink);
    DrawChevron(dc, forward, vertical, true, ink);
    if (layout.thumb && enabled) {
        RECT thumb = span(layout.thumbStart, layout.thumbStart + layout.thumbLength);
        if (vertical)
            thumb = RECT{thumb.left + 2, thumb.top, thumb.right - 2, thumb.bottom};
        else
            thumb = RECT{thumb.left, thumb.top + 2, thumb.right, thumb.bottom - 2};
        FillSolid(dc, thumb, GetSysColor(state.pressed == Zone::Thumb ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
    }
}

// Signed coordinates: with the mouse captured, the pointer may be left of or above the control.
int Along(HWND hwnd, LPARAM lParam)
{
    return Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
}

} // namespace

LRESULT ScrollBarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the state alive to the end of this call, even if a parent told of a
    // request destroys the control.
    std::shared_ptr<BarState> state = g_bars.For(hwnd, message);
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (IsPaintMessage(message))
        return PaintMessage(hwnd, message, wParam, [&](HDC dc) { Paint(hwnd, *state, dc); });
    switch (message) {
    case WM_GETDLGCODE:
        // Keeps dialog navigation from taking the arrow keys.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a normal press, so quick clicks on an arrow are
    // not lost.
    case WM_LBUTTONDBLCLK: {
        if (StyleOf(hwnd) & WS_TABSTOP)
            SetFocus(hwnd);
        const int along = Along(hwnd, lParam);
        const Zone zone = ZoneAt(hwnd, along);
        if (zone == Zone::None)
            return 0;
        state->pressed = zone;
        SetCapture(hwnd);
        if (zone == Zone::Thumb) {
            const SCROLLINFO info = Info(hwnd);
            // Where in the thumb it was grabbed: a press at 97 on a thumb starting at 92 keeps 5.
            // Without it the thumb would jump to put its start under the pointer.
            state->dragOffset = along - LayoutOf(hwnd, info.nPos).thumbStart;
            state->trackPosition = info.nPos;
            SetTrackPosition(hwnd, info.nPos);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        Tell(hwnd, RequestOf(zone));
        SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && state->pressed != Zone::None && state->pressed != Zone::Thumb) {
            // Setting the same timer id again replaces the long first delay with the short one.
            SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
            POINT cursor;
            GetCursorPos(&cursor);
            ScreenToClient(hwnd, &cursor);
            // A held page request stops once the thumb reaches the pointer.
            if (ZoneAt(hwnd, Vertical(hwnd) ? cursor.y : cursor.x) == state->pressed)
                Tell(hwnd, RequestOf(state->pressed));
        }
        return 0;
    case WM_MOUSEMOVE:
        if (state->pressed == Zone::Thumb) {
            const int position = PositionForThumb(hwnd, Along(hwnd, lParam) - state->dragOffset);
            // Several pixels can map to one position; the parent hears only of changes.
            if (position != state->trackPosition) {
                state->trackPosition = position;
                // Stored before the parent is told, since its handler may ask for the track
                // position.
                SetTrackPosition(hwnd, position);
                Tell(hwnd, SB_THUMBTRACK, position);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        const Zone pressed = state->pressed;
        if (pressed == Zone::None)
            return 0;
        // Cleared before the capture is released: the release brings WM_CAPTURECHANGED, which
        // would otherwise take this for a cancelled press.
        state->pressed = Zone::None;
        KillTimer(hwnd, kRepeatTimer);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (pressed == Zone::Thumb)
            Tell(hwnd, SB_THUMBPOSITION, state->trackPosition);
        if (IsWindow(hwnd))
            Tell(hwnd, SB_ENDSCROLL);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse. The press ends without a message to the parent.
        if (state->pressed != Zone::None && reinterpret_cast<HWND>(lParam) != hwnd) {
            state->pressed = Zone::None;
            KillTimer(hwnd, kRepeatTimer);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN: {
        const bool vertical = Vertical(hwnd);
        // Here SB_ENDSCROLL stands for a key this bar does not use, such as left on a vertical
        // bar; such keys go on to DefWindowProcA.
        WORD request = SB_ENDSCROLL;
        switch (wParam) {
        case VK_UP:
            request = vertical ? SB_LINEUP : SB_ENDSCROLL;
            break;
        case VK_DOWN:
            request = vertical ? SB_LINEDOWN : SB_ENDSCROLL;
            break;
        case VK_LEFT:
            request = vertical ? SB_ENDSCROLL : SB_LINELEFT;
            break;
        case VK_RIGHT:
            request = vertical ? SB_ENDSCROLL : SB_LINERIGHT;
            break;
        case VK_PRIOR:
            request = SB_PAGEUP;
            break;
        case VK_NEXT:
            request = SB_PAGEDOWN;
            break;
        case VK_HOME:
            request = SB_TOP;
            break;
        case VK_END:
            request = SB_BOTTOM;
            break;
        default:
            break;
        }
        if (request == SB_ENDSCROLL)
            break;
        // A key is a complete action, so the end follows each request at once.
        Tell(hwnd, request);
        if (IsWindow(hwnd))
            Tell(hwnd, SB_ENDSCROLL);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // The SBM_ messages work on the control's own record and tell the parent nothing, so a parent
    // can set the position from inside its scroll handler without causing another request.
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
    case SBM_SETPOS:
        return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
        return SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
    case SBM_GETRANGE:
        return GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace Tessik::Win::Detail
