// The paint cycle of the layer's windows: update regions, WM_PAINT when nothing else waits,
// BeginPaint / EndPaint clipped to the update region and the visible area (WS_CLIPCHILDREN,
// WS_CLIPSIBLINGS by z-order), painting into the top-level window's back buffer.
#pragma once

#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Tessik::Win {

struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// Children share the change unless the window has WS_CLIPCHILDREN (RDW_ALLCHILDREN / RDW_NOCHILDREN
// decide otherwise). A null window stands for every top-level window of the calling thread. Windows
// have no frames: RDW_FRAME changes nothing; RDW_ERASENOW paints as RDW_UPDATENOW does. A window
// turned off by WM_SETREDRAW takes no invalidation.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
// Sends WM_PAINT at once to the window and its children that have an update region.
BOOL UpdateWindow(HWND window);
// The update region's bounds (client coordinates); non-zero when it is not empty. The erase request is
// left to BeginPaint.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// NULLREGION, SIMPLEREGION or COMPLEXREGION; ERROR for a bad window or region.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);

// Validates the update region; sends WM_ERASEBKGND when an erase is pending.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

namespace Detail {

// For the display back end: the back buffer of a top-level window (an ARGB32 image surface of its
// size, made again when the size changes; the layer keeps the reference) and the rectangles painted
// since the last call, in surface coordinates.
BOOL GetTopLevelSurface(HWND topLevel, cairo_surface_t** surface);
BOOL TakeDamage(HWND topLevel, std::vector<RECT>& rectangles);
// Lets go of a top-level window's back buffer (its display connection closes); the next paint makes another.
void DropBackBuffer(HWND topLevel);

// GetDC and ReleaseDC of a window: a DC over its top-level window's back buffer; what it draws becomes
// damage when it is released.
HDC GetWindowDC(HWND window);
int ReleaseWindowDC(HWND window, HDC dc);

} // namespace Detail

} // namespace Tessik::Win
