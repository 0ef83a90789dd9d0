// The layer's cursors as X cursors: system cursors from the Xcursor theme by name (the core cursor font
// when the theme lacks one), cursors loaded from files from their own pixels.
#include "platform/win/x11/Connection.h"

#include "platform/win/Cursor.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include <cstring>

namespace Tessik::Win::X11::Detail {

namespace {

// One row for each system cursor id. Null name slots are skipped, and fontShape is what remains
// when no theme name loads.
struct SystemCursor
{
    std::uint16_t id;
    const char* names[3]; // theme names, most specific first
    unsigned fontShape;
};

constexpr SystemCursor kSystemCursors[] = {
    {32512, {"default", "left_ptr", nullptr}, XC_left_ptr},
    {32513, {"text", "xterm", nullptr}, XC_xterm},
    {32514, {"wait", "watch", nullptr}, XC_watch},
    {32515, {"crosshair", "cross", nullptr}, XC_crosshair},
    {32516, {"up-arrow", "center_ptr", nullptr}, XC_center_ptr},
    {32642, {"nwse-resize", "size_fdiag", "bottom_right_corner"}, XC_bottom_right_corner},
    {32643, {"nesw-resize", "size_bdiag", "bottom_left_corner"}, XC_bottom_left_corner},
    {32644, {"ew-resize", "sb_h_double_arrow", nullptr}, XC_sb_h_double_arrow},
    {32645, {"ns-resize", "sb_v_double_arrow", nullptr}, XC_sb_v_double_arrow},
    {32646, {"move", "fleur", nullptr}, XC_fleur},
    {32648, {"not-allowed", "crossed_circle", nullptr}, XC_X_cursor},
    {32649, {"pointer", "hand2", nullptr}, XC_hand2},
    {32650, {"progress", "left_ptr_watch", nullptr}, XC_watch},
};

::Cursor LoadSystem(Display* display, std::uint16_t id)
{
    // The names are tried in order and the first one the theme has wins: 32649 asks for "pointer",
    // then "hand2", and ends at XC_hand2 from the core font. An id that is in no row gets the
    // plain arrow.
    for (const SystemCursor& entry : kSystemCursors) {
        if (entry.id != id)
            continue;
        for (const char* name : entry.names)
            if (name)
                if (::Cursor cursor = XcursorLibraryLoadCursor(display, name))
                    return cursor;
        return XCreateFontCursor(display, entry.fontShape);
    }
    return XCreateFontCursor(display, XC_left_ptr);
}

::Cursor LoadImage(Display* display, HCURSOR handle)
{
    CursorImage image;
    // The pixel count is checked before the image is used, so a 32 by 32 cursor needs at least
    // 1024 values. An unreadable, empty or short image becomes the arrow.
    if (!GetCursorImage(handle, &image) || image.width <= 0 || image.height <= 0 ||
        image.argb.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return XCreateFontCursor(display, XC_left_ptr);
    XcursorImage* xImage = XcursorImageCreate(image.width, image.height);
    // None tells CursorFor that there is nothing to keep, so a later call tries again.
    if (!xImage)
        return None;
    xImage->xhot = static_cast<XcursorDim>(image.hotSpotX);
    xImage->yhot = static_cast<XcursorDim>(image.hotSpotY);
    // Both are premultiplied ARGB rows from the top.
    std::memcpy(xImage->pixels, image.argb.data(), image.argb.size() * sizeof(std::uint32_t));
    // The X cursor lives on the server on its own, so the client-side image can go straight after.
    const ::Cursor cursor = XcursorImageLoadCursor(display, xImage);
    XcursorImageDestroy(xImage);
    return cursor;
}

} // namespace

::Cursor CursorFor(Connection& connection, HCURSOR handle)
{
    CursorInfo info;
    if (!handle || !GetCursorInfoOf(handle, &info))
        return None;
    // The handle's value is the cache key: once a handle has loaded, the same X cursor is returned
    // until FreeCursors empties the map.
    const auto key = reinterpret_cast<std::uintptr_t>(handle);
    auto it = connection.cursors.find(key);
    if (it != connection.cursors.end())
        return it->second;
    const ::Cursor cursor =
        info.systemId ? LoadSystem(connection.display, info.systemId) : LoadImage(connection.display, handle);
    if (cursor)
        connection.cursors[key] = cursor;
    return cursor;
}

void FreeCursors(Connection& connection)
{
    for (auto& entry : connection.cursors)
        XFreeCursor(connection.display, entry.second);
    // Without this, CursorFor would hand out ids that were just freed.
    connection.cursors.clear();
}

} // namespace Tessik::Win::X11::Detail
