// What a hosted editor is embedded in: the X window that shows our window. With the X11 back end installed
// and no X window showing it, 0: a plug-in is never handed a number that names no X window. A headless
// layer has no X windows at all; there the handle itself stands for the parent.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Audio::Plugin {

unsigned long EditorParentWindow(Win::HWND parent);

} // namespace Tessik::Audio::Plugin
