// Keyboard focus, mouse capture and the Tab order, kept per thread by the layer itself (child windows
// have no window of the display): WM_SETFOCUS / WM_KILLFOCUS and WM_CAPTURECHANGED as Win32 sends them.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

// Focus belongs to a window of the calling thread; focusing a window of an inactive top-level window
// activates that first. A null window removes the focus. Returns the previous focus window.
HWND SetFocus(HWND window);
HWND GetFocus();

// Mouse messages go to the capture window until it is released. Returns the previous capture window.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The next (or previous) visible, enabled WS_TABSTOP window after control among dialog's descendants
// (children of WS_EX_CONTROLPARENT windows count as the dialog's own), wrapping at the ends; control
// itself when there is no other, null when there is none at all.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

} // namespace Tessik::Win
