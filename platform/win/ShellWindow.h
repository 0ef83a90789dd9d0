// Window plumbing shared by the layer's own menus, message boxes, dialogs and drag loop.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win::Detail {

// Registers the layer's private class once (an arrow cursor, no background).
void RegisterShellClass(const char* name, WNDPROC procedure);

// The top-left corner that centres a window of that size on the owner's top-level window, or on the
// primary screen without an owner; never left of or above (0, 0).
POINT CentredOn(HWND owner, int width, int height);

} // namespace Tessik::Win::Detail
