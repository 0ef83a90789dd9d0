/*
 * Fetches a window's pixels through the calling thread's X connection, and separately holds the
 * OpenGL driver with a display opened once and never closed.
 */
#include "platform/win/x11/ReadBack.h"

#include "platform/win/x11/Connection.h"
#include "platform/win/x11/X11.h"

#include <GL/glx.h>

namespace Tessik::Win::X11 {

std::vector<std::uint32_t> ReadScreenPixels(HWND window, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    Detail::Connection* connection = Detail::Current();
    const unsigned long xid = XWindowOf(window);
    if (!connection || !xid || width <= 0 || height <= 0)
        return pixels;
    // XGetImage raises BadMatch when the window is not viewable or the rectangle reaches past it;
    // the scope must be open first so that this ends as an empty result.
    Detail::ErrorScope scope(connection);
    XSync(connection->display, False);
    XImage* image = XGetImage(connection->display, xid, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image || scope.Failed()) {
        if (image)
            XDestroyImage(image);
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The mask drops the top byte, so 0xFF102030 is returned as 0x102030.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

void KeepGlDriverLoaded()
{
    // Initialised on the first call only: a failed open stays null and is not retried.
    static Display* const display = [] {
        Display* opened = XOpenDisplay(nullptr);
        int count = 0;
        if (opened)
            if (GLXFBConfig* configs = glXChooseFBConfig(opened, DefaultScreen(opened), nullptr, &count))
                XFree(configs);
        return opened;
    }();
    (void)display;
}

} // namespace Tessik::Win::X11
