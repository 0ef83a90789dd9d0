/*
 * Registers window classes on demand and works out where a window of a given size sits centred,
 * over its owner's root window or else over the primary screen.
 */
#include "platform/win/ShellWindow.h"

#include <algorithm>

#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace Tessik::Win::Detail {

void RegisterShellClass(const char* name, WNDPROC procedure)
{
    WNDCLASSEXA existing{};
    // A name already registered ends here, so callers may repeat the call before each window they
    // create.
    if (GetClassInfoExA(nullptr, name, &existing))
        return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassExA(&windowClass);
}

POINT CentredOn(HWND owner, int width, int height)
{
    RECT around{0, 0, 0, 0};
    if (owner && IsWindow(owner))
        GetWindowRect(GetAncestor(owner, GA_ROOT), &around);
    if (around.right - around.left <= 0)
        around = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // For example, left 100, width 300 and a 400 wide window give 100 + (300 - 400) / 2 = 50.
    return POINT{std::max(0, around.left + (around.right - around.left - width) / 2),
                 std::max(0, around.top + (around.bottom - around.top - height) / 2)};
}

} // namespace Tessik::Win::Detail
