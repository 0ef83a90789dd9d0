// Placement of widgets and windows through their window handles: client and screen coordinates, the
// top-level window of a widget, and centring a window on its owner or the screen. Logical pixels.
#pragma once

#include "gui/Widget.h"

namespace Tessik::GUI {

void WidgetClientToScreen(const IWidget& widget, Core::C2DPoint& point);
void WidgetScreenToClient(const IWidget& widget, Core::C2DPoint& point);
// Null when the widget has no window or a child window has no parent.
Win::HWND GetTopLevelWindowHandle(const IWidget& widget);
bool IsInActiveWindow(const IWidget& widget);
// A native widget of the system is attached to the window.
bool IsWidgetWindow(Win::HWND window);

// Where a window of the size lies centred on its owner (null: the screen), moved into the virtual screen.
Core::C2DPoint GetCenteredPosition(Win::HWND owner, const Core::C2DSize& size);

// Centres the window once, and once more when moving it changed its size (a screen of another scale).
template <class W>
void CenterWindow(W& window)
{
    Core::C2DSize before;
    window.GetSize(before);
    window.SetPosition(GetCenteredPosition(window.GetParent(), before));
    Core::C2DSize after;
    window.GetSize(after);
    if (after != before)
        window.SetPosition(GetCenteredPosition(window.GetParent(), after));
}

} // namespace Tessik::GUI
