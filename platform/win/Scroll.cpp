// Scroll information kept per window and bar, clamped as Win32 clamps it.
#include "platform/win/Scroll.h"

#include "platform/win/Error.h"
#include "platform/win/LayerState.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"

#include <algorithm>

namespace Tessik::Win {

using namespace Detail;

namespace {

// The page goes first because the last position depends on it. With range 0..99 and page 10 the
// span is 100 and the last position 99 - 9 = 90, so 95 becomes 90; page 150 becomes 100 and leaves
// position 0 alone. A page of 0 acts like 1 and allows 99. The sums are 64-bit because a full int
// range has a span of 2^32.
void Clamp(ScrollState& bar)
{
    const long long span = static_cast<long long>(bar.maximum) - bar.minimum + 1;
    bar.page = static_cast<UINT>(std::clamp<long long>(bar.page, 0, std::max<long long>(span, 0)));
    const long long last =
        static_cast<long long>(bar.maximum) - std::max<long long>(static_cast<long long>(bar.page) - 1, 0);
    bar.position =
        static_cast<int>(std::clamp<long long>(bar.position, bar.minimum, std::max<long long>(last, bar.minimum)));
}

// The bar's record, state lock held; null (with the last error) for a bad window or bar.
ScrollState* BarLocked(HWND hwnd, int bar)
{
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // SB_BOTH is refused here, since it names two records. What passes is 0 to 2, the index into
    // the window's scroll array.
    if (bar < SB_HORZ || bar > SB_CTL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The pointer is good only while the caller keeps the state lock.
    return &window->scroll[bar];
}

} // namespace

// Changes just the fields chosen in fMask; nTrackPos is not read. A null info or a bad window or
// bar returns 0, which can also be a real position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    int position = 0;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        ScrollState* record = BarLocked(hwnd, bar);
        if (!record || !info)
            return 0;
        if (info->fMask & SIF_RANGE) {
            record->minimum = info->nMin;
            // An inverted range shrinks to the single value nMin.
            record->maximum = std::max(info->nMax, info->nMin);
        }
        if (info->fMask & SIF_PAGE)
            record->page = info->nPage;
        if (info->fMask & SIF_POS)
            record->position = info->nPos;
        // Clamped once, after the fields are in. Going from 0..10 to 0..100 with position 50 in
        // one call keeps 50; clamping against the old range would have cut it to 10.
        Clamp(*record);
        position = record->position;
    }
    // A scroll-bar control shows its information.
    if (redraw && bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    return position;
}

// Fields not asked for keep what the caller had in them.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ScrollState* record = BarLocked(hwnd, bar);
    if (!record || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = record->minimum;
        info->nMax = record->maximum;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = record->page;
    if (info->fMask & SIF_POS)
        info->nPos = record->position;
    // The drag position in full 32 bits, which the scroll messages cannot carry in their 16-bit
    // half of wParam.
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = record->trackPosition;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw)
{
    int previous = 0;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        ScrollState* record = BarLocked(hwnd, bar);
        if (!record)
            return 0;
        previous = record->position;
        record->position = position;
        Clamp(*record);
    }
    // The state mutex is not recursive and is released before this call out.
    if (redraw && bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ScrollState* record = BarLocked(hwnd, bar);
    // 0 may be a position or a failure; only a failure sets the last error.
    return record ? record->position : 0;
}

// The unnamed redraw flag has no effect. Page and position may shrink with the range: page 50 at
// position 40 on 0..99 becomes page 10 at position 0 on 0..9, and widening the range again does
// not bring them back.
BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ScrollState* record = BarLocked(hwnd, bar);
    if (!record)
        return FALSE;
    record->minimum = minimum;
    record->maximum = std::max(maximum, minimum);
    Clamp(*record);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ScrollState* record = BarLocked(hwnd, bar);
    if (!record || !minimum || !maximum)
        return FALSE;
    *minimum = record->minimum;
    *maximum = record->maximum;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD flags = 0;
    switch (bar) {
    case SB_HORZ:
        flags = WS_HSCROLL;
        break;
    case SB_VERT:
        flags = WS_VSCROLL;
        break;
    case SB_BOTH:
        flags = WS_HSCROLL | WS_VSCROLL;
        break;
    // SB_CTL ends here too, as no style bit stands for it.
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only style bits change. The scroll records stay, so a bar shown again has its old range,
    // page and position.
    if (show)
        window->style |= flags;
    else
        window->style &= ~flags;
    return TRUE;
}

} // namespace Tessik::Win
