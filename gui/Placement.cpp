/*
 * Converts points between a widget's client area and the screen, answers questions about a
 * widget's window, and centres a rectangle over an owner window or the screen, working on window
 * handles and logical coordinates.
 */
#include "gui/Placement.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace Tessik::GUI {

void WidgetClientToScreen(const IWidget& widget, Core::C2DPoint& point)
{
    ClientToScreenLogical(widget.GetWindowHandle(), point);
}

void WidgetScreenToClient(const IWidget& widget, Core::C2DPoint& point)
{
    ScreenToClientLogical(widget.GetWindowHandle(), point);
}

Win::HWND GetTopLevelWindowHandle(const IWidget& widget)
{
    return GetTopLevelAncestor(widget.GetWindowHandle());
}

bool IsInActiveWindow(const IWidget& widget)
{
    const Win::HWND top = GetTopLevelWindowHandle(widget);
    // Without the null test, a widget with no top-level window would count as active whenever the
    // calling thread has no active window.
    return top && top == Win::GetActiveWindow();
}

bool IsWidgetWindow(Win::HWND window)
{
    return GetWidgetOfWindow(window) != nullptr;
}

Core::C2DPoint GetCenteredPosition(Win::HWND owner, const Core::C2DSize& size)
{
    Core::C2DPoint position;
    if (owner) {
        const Core::C2DPoint origin = GetLogicalScreenPosition(owner);
        const Core::C2DSize outer = GetLogicalOuterSize(owner);
        // An owner at (100, 100) sized 800 x 600 puts a 400 x 300 rectangle at (300, 250).
        position =
            Core::C2DPoint(origin.x + (outer.width - size.width) / 2, origin.y + (outer.height - size.height) / 2);
    } else {
        position = Core::C2DPoint((GetLogicalSystemMetric(Win::SM_CXSCREEN) - size.width) / 2,
                                  (GetLogicalSystemMetric(Win::SM_CYSCREEN) - size.height) / 2);
    }
    // A rectangle larger than its owner, or an owner near an edge, can give a position off the
    // screen, hence the clamp.
    return ClampToVirtualScreen(Core::C2DRectangle(position, size));
}

} // namespace Tessik::GUI
