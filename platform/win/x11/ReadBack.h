// What the screen shows of a layer window, read back from the X server: for tests and snapshots that
// check pixels of windows drawn through X (OpenGL windows included). This header includes no X header.
#pragma once

#include "platform/win/Types.h"

#include <cstdint>
#include <vector>

namespace Tessik::Win::X11 {

// The width x height pixels at (x, y) of the X window that shows the window (see XWindowOf), row after
// row as 0xRRGGBB, after every request so far has reached the server. Empty when there is none.
std::vector<std::uint32_t> ReadScreenPixels(HWND window, int x, int y, int width, int height);

// Keeps the OpenGL driver loaded for the rest of the process (a connection of its own): unloaded with
// the last connection, what it keeps at exit could not be named in a leak report. For tests.
void KeepGlDriverLoaded();

} // namespace Tessik::Win::X11
