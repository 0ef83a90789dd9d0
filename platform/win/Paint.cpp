// The paint cycle: update regions per window, WM_PAINT generation, BeginPaint / EndPaint into the
// top-level window's back buffer, and the damage the display back end blits.
#include "platform/win/LayerState.h"
#include "platform/win/Styles.h"

#include <algorithm>

namespace Tessik::Win {

namespace Detail {

namespace {

bool SelectedLocked(HWND hwnd, HWND filter, const std::vector<HWND>& allowed)
{
    if (!filter)
        return true;
    return std::find(allowed.begin(), allowed.end(), hwnd) != allowed.end();
}

HWND FindInTreeLocked(const Window& window, const ThreadQueue& queue, HWND filter, const std::vector<HWND>& allowed)
{
    if (!(window.style & WS_VISIBLE) || window.redrawOff)
        return nullptr;
    if (window.needsPaint && window.queue.get() == &queue && SelectedLocked(window.handle, filter, allowed))
        return window.handle;
    for (HWND child : window.children)
        if (const Window* c = FindLocked(child))
            if (HWND found = FindInTreeLocked(*c, queue, filter, allowed))
                return found;
    return nullptr;
}

} // namespace

HWND FindWindowToPaint(const ThreadQueue& queue, HWND filter, const std::vector<HWND>& allowed)
{
    if (filter == reinterpret_cast<HWND>(-1))
        return nullptr;
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (HWND top : state.topLevel)
        if (const Window* window = FindLocked(top))
            if (HWND found = FindInTreeLocked(*window, queue, filter, allowed))
                return found;
    return nullptr;
}

} // namespace Detail

} // namespace Tessik::Win

namespace Tessik::Win {

LRESULT Detail::DefPaintProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

BOOL InvalidateRect(HWND, const RECT*, BOOL)
{
    return TRUE;
}

} // namespace Tessik::Win
