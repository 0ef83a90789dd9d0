// Cursors of the window layer: the shared system cursors by their Win32 identifiers, cursors loaded
// from .cur files, and the current cursor. The display back end maps the handles to real cursors.
#pragma once

#include "platform/win/Types.h"

#include <cstdint>
#include <vector>

namespace Tessik::Win {

inline LPCSTR MAKEINTRESOURCEA(std::uint16_t id)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}

inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCEA(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCEA(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCEA(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCEA(32649);
inline const LPCSTR IDC_APPSTARTING = MAKEINTRESOURCEA(32650);

// What the back end needs to realise a cursor.
struct CursorInfo
{
    std::uint16_t systemId = 0; // a system cursor, or 0 for one loaded from a file
    int width = 0;
    int height = 0;
    int hotSpotX = 0;
    int hotSpotY = 0;
};

// System cursors (null instance) are shared and never destroyed; null for an unknown identifier.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Reads a .cur file; null when it is missing or not a cursor file.
HCURSOR LoadCursorFromFileA(LPCSTR path);
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorInfoOf(HCURSOR cursor, CursorInfo* info);

// The layer's own, for the back end: the pixels of a cursor loaded from a file, premultiplied ARGB32
// rows from the top (what an Xcursor image holds). False for system cursors.
struct CursorImage
{
    int width = 0;
    int height = 0;
    int hotSpotX = 0;
    int hotSpotY = 0;
    std::vector<std::uint32_t> argb;
};
BOOL GetCursorImage(HCURSOR cursor, CursorImage* image);
// Reads a .cur file, choosing the image nearest size pixels (LoadCursorFromFileA asks for 32).
HCURSOR LoadCursorFile(LPCSTR path, int size);

} // namespace Tessik::Win
