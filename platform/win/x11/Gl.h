// The X11 back end's OpenGL windows: a window whose DC gets a pixel format gets an X child window of its
// own with a GLX visual (multisampled when asked and offered); its contexts are made current only around
// drawing, and the pump releases one left current before returning to the host. The calls themselves
// are the layer's (platform/win/OpenGL.h); Install routes them here. This header includes no X or GL header.
#pragma once

#include "platform/win/OpenGL.h"

namespace Tessik::Win::X11::Detail {

const Tessik::Win::Detail::GlBackEnd& GlBackEndTable();

} // namespace Tessik::Win::X11::Detail
