// The entry of raw input into the layer: the display back end (and the test injector) report what the
// pointer and the keys did; the layer hit-tests, applies capture, focus, activation and double clicks,
// and posts the messages to the calling thread's windows. Call on the thread that owns the windows.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win::Detail {

// Physical buttons: with swapped buttons the left one sends the right-button messages.
enum class MouseButton
{
    Left,
    Right,
    Middle,
    X1,
    X2
};

// Screen coordinates.
void RawMouseMove(POINT screen);
// time is when the button moved, in the source's milliseconds (X: the server's time, wrapping at 32 bits): a
// double click is judged on the presses' own times, not on when the layer happened to read them. Without it, now.
void RawMouseButton(POINT screen, MouseButton button, bool down, DWORD time);
void RawMouseButton(POINT screen, MouseButton button, bool down);
// Delta in WHEEL_DELTA units per notch (positive away from the user, or to the right).
void RawMouseWheel(POINT screen, int delta, bool horizontal);

// A key went down (again, for an auto-repeat) or up. text is what the display's layout gives the press
// (UTF-8, may be null or empty: the layer's own layout then answers TranslateMessage); VK_PACKET with a
// text types that text. Left/right modifier keys also set the generic one. The key message goes to the window
// that has the focus when it is taken from the queue.
void RawKeyEvent(UINT virtualKey, UINT scanCode, bool down, bool extended, const char* text);

} // namespace Tessik::Win::Detail
