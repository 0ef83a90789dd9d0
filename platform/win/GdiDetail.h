// What the rest of the window layer (the paint cycle, the graphics layer, the display back end) needs of
// GDI beyond the Win32 functions: the pixman region behind an HRGN, DCs over a top-level's back buffer,
// and the surface, origin and clip a cairo drawing on a DC must use. These functions are the layer's own.
#pragma once

#include "platform/win/Gdi.h"

#include <cairo.h>
#include <pixman.h>

#include <vector>

namespace Tessik::Win::Detail {

// The region an HRGN holds (null for anything else); owned by the region object, valid until it is
// deleted. Changing it changes the region.
pixman_region32_t* RegionOf(HRGN region);
// Adds the rectangle to the region in place: what CombineRgn with RGN_OR and a rectangular region gives,
// without a region object made and deleted for it. FALSE for anything but a region.
BOOL UniteRgnWithRect(HRGN region, const RECT& rect);

// A DC drawing on surface (a top-level's back buffer) with its device (0,0) at deviceOrigin on the
// surface (a child window's position in the top-level), clipped to systemClip (surface coordinates,
// copied; null: the whole surface) and attributed to window for WindowFromDC. The surface is referenced
// until DestroySurfaceDC.
HDC CreateSurfaceDC(cairo_surface_t* surface, HWND window, POINT deviceOrigin, const pixman_region32_t* systemClip);
void DestroySurfaceDC(HDC dc);

// What the graphics layer draws through on a DC: its surface (borrowed; null for the screen DC), where
// the DC's device (0,0) lies on the surface, the viewport origin (logical (0,0) in device coordinates)
// and the effective clip (system clip within application clip, in device coordinates; empty: nothing
// may be drawn). A cairo context on surface translated by surfaceOrigin + viewportOrigin and clipped to
// clip (shifted by surfaceOrigin) draws in the DC's logical coordinates.
struct DrawingTarget
{
    cairo_surface_t* surface = nullptr;
    POINT surfaceOrigin;
    POINT viewportOrigin;
    std::vector<RECT> clip;
};
BOOL GetDCDrawingTarget(HDC dc, DrawingTarget* target);
// Before drawing on the target: brings the surface up to date with the DC's bitmap (a DIB section of
// fewer than 32 bits draws through a 32-bit copy).
void BeginDCDrawing(HDC dc);
// After drawing: flushes cairo and writes the pixels back to the DC's bitmap where it keeps its own.
void EndDCDrawing(HDC dc);

// The DPI GetDeviceCaps(LOGPIXELSX/Y) answers (96 until the layer sets it).
void SetScreenDpi(UINT dpi);
UINT ScreenDpi();

// The colour of a system colour index (COLOR_*), CLR_INVALID for an unknown one.
COLORREF SystemColour(int index);

} // namespace Tessik::Win::Detail
