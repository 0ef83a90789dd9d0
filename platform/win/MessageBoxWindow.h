// The layer's own message boxes: modal windows with the text wrapped to a readable width, an icon, and
// push buttons drawn by the box (OK, or up to four custom labels with a default one).
#pragma once

#include "platform/win/MessageBox.h"

namespace Tessik::Win::Detail {

// The default provider. Boxes of type MB_OK (with any icon) and custom-button boxes; other button sets
// are not the layer's and fail (0). Enter or Space presses the focused button (first the default one),
// Left/Right/Tab move the focus, Escape and the close request answer IDOK for an OK box and IDCANCEL for
// a custom one. The owner is disabled while the box is open.
IMessageBoxProvider& LayerMessageBoxes();

// The screen rectangle of a button (0-based) of an open box; false for anything else. For tests.
bool GetMessageBoxButtonRect(HWND box, int index, RECT* screen);

} // namespace Tessik::Win::Detail
