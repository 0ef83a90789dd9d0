// The window layer's X11 back end: windows that must be seen get X windows on a connection of the
// calling thread (opened with the first of them, closed with the last), their back buffers are blitted
// from the damage, and X input enters the layer's raw input path. This header includes no X header.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win::X11 {

// Makes the back end the layer's display for the process; idempotent. Before it the layer is headless.
void Install();

// A layer window standing for a foreign X window (the host's editor parent): a child window created
// in it is shown inside that X window, and its size request reaches the foreign window. Null when the
// display cannot be opened or the X window does not exist. Destroy it with DestroyWindow.
HWND WrapForeignWindow(unsigned long xWindow);

// Whether the calling thread's connection is open.
bool IsConnected();
// The X window that shows a layer window (its top-level's, for a child without one of its own); 0 when
// there is none.
unsigned long XWindowOf(HWND window);

// X resources the calling thread's connection holds; tests check that nothing stays behind.
struct ResourceCounts
{
    int windows = 0;
    int images = 0;
    int cursors = 0;
    int contexts = 0;
};
ResourceCounts Resources();

} // namespace Tessik::Win::X11
