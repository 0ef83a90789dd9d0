// GLX for the layer's OpenGL windows.
#include "platform/win/x11/Connection.h"

namespace Tessik::Win::X11::Detail {

void ReleaseGl(Connection&, HWND) {}

} // namespace Tessik::Win::X11::Detail
