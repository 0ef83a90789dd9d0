// The host program's icon for our own top-level windows: a Linux executable carries none, but the host's
// top-level window shows one, as _NET_WM_ICON or as the icon pixmap of its WM_HINTS.
#include "platform/win/Icon.h"
#include "platform/win/x11/Connection.h"

#include <X11/Xatom.h>

#include <atomic>

namespace Tessik::Win::X11::Detail {

namespace {

using Tessik::Win::Detail::IconPixels;

// Larger pictures than this are no icon a window manager would show; the bound keeps a hostile property small.
constexpr long kLargestSide = 1024;
constexpr long kMostWords = 4 * (2 + kLargestSide * kLargestSide);

// The pictures of the window's _NET_WM_ICON that are whole; empty without one.
IconPixels NetWmIcon(Connection& connection, ::Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    IconPixels pixels;
    if (XGetWindowProperty(connection.display, window, connection.atoms.netWmIcon, 0, kMostWords, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success)
        return pixels;
    if (data && type == XA_CARDINAL && format == 32) {
        // 32-bit items come to the client as longs.
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const unsigned long width = words[at], height = words[at + 1];
            if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
                count - at - 2 < width * height)
                break;
            for (unsigned long i = at; i < at + 2 + width * height; ++i)
                pixels.push_back(static_cast<std::uint32_t>(words[i]));
            at += 2 + width * height;
        }
    }
    if (data)
        XFree(data);
    return pixels;
}

// A pixmap's picture: a bitmap black where set, a pixmap of the screen's depth in its colours; the mask's
// bits, when there is one, say which pixels show.
IconPixels PixmapIcon(Connection& connection, Pixmap pixmap, Pixmap mask)
{
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    IconPixels pixels;
    if (!XGetGeometry(connection.display, pixmap, &root, &x, &y, &width, &height, &border, &depth) || width == 0 ||
        height == 0 || width > kLargestSide || height > kLargestSide ||
        (depth != 1 && depth != static_cast<unsigned>(connection.depth)))
        return pixels;
    XImage* image = XGetImage(connection.display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    XImage* maskImage = mask ? XGetImage(connection.display, mask, 0, 0, width, height, 1, ZPixmap) : nullptr;
    pixels.reserve(2 + static_cast<std::size_t>(width) * height);
    pixels.push_back(width);
    pixels.push_back(height);
    for (unsigned row = 0; row < height; ++row)
        for (unsigned column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
            std::uint32_t colour = depth == 1 ? (value ? 0x000000u : 0xFFFFFFu) : (value & 0xFFFFFFu);
            const bool shown = !maskImage || XGetPixel(maskImage, static_cast<int>(column), static_cast<int>(row));
            pixels.push_back(shown ? 0xFF000000u | colour : 0u);
        }
    if (maskImage)
        XDestroyImage(maskImage);
    XDestroyImage(image);
    return pixels;
}

IconPixels HintsIcon(Connection& connection, ::Window window)
{
    XWMHints* hints = XGetWMHints(connection.display, window);
    if (!hints)
        return {};
    IconPixels pixels;
    if ((hints->flags & IconPixmapHint) && hints->icon_pixmap)
        pixels = PixmapIcon(connection, hints->icon_pixmap, (hints->flags & IconMaskHint) ? hints->icon_mask : 0);
    XFree(hints);
    return pixels;
}

bool HasProperty(Connection& connection, ::Window window, Atom property)
{
    int count = 0;
    Atom* properties = XListProperties(connection.display, window, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = properties[i] == property;
    if (properties)
        XFree(properties);
    return found;
}

} // namespace

void ReadHostProgramIcon(Connection& connection, ::Window host)
{
    static std::atomic<bool> read{false};
    if (read.exchange(true))
        return;
    // Up from the host's window to its top-level client: the window a window manager marked with WM_STATE, or
    // without one the child of the root.
    ::Window window = host;
    for (int depth = 0; window && depth < 64; ++depth) {
        IconPixels pixels = NetWmIcon(connection, window);
        if (pixels.empty())
            pixels = HintsIcon(connection, window);
        if (!pixels.empty()) {
            Tessik::Win::Detail::SetHostProgramIcon(std::move(pixels));
            return;
        }
        if (HasProperty(connection, window, connection.atoms.wmState))
            return;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection.display, window, &root, &parent, &children, &count))
            return;
        if (children)
            XFree(children);
        if (parent == root)
            return;
        window = parent;
    }
}

void SetIcon(Connection& connection, ::Window window, HICON icon)
{
    const IconPixels pixels = Tessik::Win::Detail::PixelsOfIcon(icon);
    if (pixels.empty())
        return;
    const std::vector<long> words(pixels.begin(), pixels.end());
    XChangeProperty(connection.display, window, connection.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(words.data()), static_cast<int>(words.size()));
}

} // namespace Tessik::Win::X11::Detail
