// The paint cycle of the layer's windows: update regions, WM_PAINT, BeginPaint / EndPaint.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

} // namespace Tessik::Win
