// Scrolling a window's contents: its child windows move by the distance and the client area repaints
// with them (the layer copies no pixels).
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

// Device pixels. With null rectangles every child window moves along (as Win32 does then); a scroll
// limited to a rectangle moves no child and only repaints it.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrolled, const RECT* clip);

} // namespace Tessik::Win
