#include "platform/win/ScrollWindow.h"

#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <vector>

namespace Tessik::Win {

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrolled, const RECT* clip)
{
    if (!IsWindow(window))
        return FALSE;
    if (!scrolled && !clip && (dx != 0 || dy != 0)) {
        // Collected first: moving a child may reorder nothing, but a child's handler may destroy another.
        std::vector<HWND> children;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        for (HWND child : children) {
            if (!IsWindow(child))
                continue;
            RECT rect{};
            GetWindowRect(child, &rect);
            POINT origin{rect.left, rect.top};
            ScreenToClient(window, &origin);
            SetWindowPos(child, nullptr, origin.x + dx, origin.y + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // No pixels are copied here: what moved repaints, children included.
    if (scrolled) {
        InvalidateRect(window, scrolled, TRUE);
        return TRUE;
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

} // namespace Tessik::Win
