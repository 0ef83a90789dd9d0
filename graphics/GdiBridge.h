// Crossing between cairo and the window layer's GDI: cairo surfaces and contexts over device contexts and
// bitmaps, the cairo transform and clip applied to a device context, and the GDI helpers around painting.
// A surface "over a DC" is an image surface over the DC's bitmap or back buffer with its origin and clip.
#pragma once

#include "core/Geometry.h"
#include "platform/win/Gdi.h"

#include <cairo.h>

namespace Tessik::Graphics {

class IBitmap;

// The context for painting into a device context: viewport origin folded into the transform (the DC is
// left at (0, 0)) and the DC's clip applied. Null when the DC has nothing cairo can draw on.
cairo_t* CreateContextForDC(Win::HDC dc);
// The same for one paint, whose drawing ends with EndContextDrawing: on a window's DC the surface over the back
// buffer is kept with it from paint to paint (a new context each time, so no state carries over).
cairo_t* CreatePaintContextForDC(Win::HDC dc);
// A surface for drawing into the bitmap, with its device context attached when it has a handle.
cairo_surface_t* CreateCairoSurfaceForDrawing(IBitmap& bitmap);
// A surface for reading the bitmap as a pattern source; target is ignored.
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t* target);
cairo_surface_t* CreateCairoSurfaceForHandle(Win::HBITMAP handle, cairo_surface_t* target);
// The bitmap view of the context's target, owned by the caller.
IBitmap* CreateTargetBitmap(cairo_t* context);
Win::HDC GetContextDC(cairo_t* context);
void ApplyTransformToDC(cairo_t* context, Win::HDC dc);
void ApplyClipToDC(cairo_t* context, Win::HDC dc);
void ClipWithDCRegion(Win::HDC dc, cairo_t* context);
bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path);
// An image surface over the bitmap's pixels through a memory DC with the bitmap selected, which the surface
// owns (bitmaps of fewer than 32 bits draw through the layer's 32-bit copy, written back when the surface
// goes). With attachDC, GetContextDC of a context on it answers that DC.
cairo_surface_t* CreateSurfaceOverBitmap(Win::HBITMAP bitmap, bool attachDC);
// Ends the DC drawing of a context made over a DC now (flushed and handed to the layer), rather than when
// the context's last reference goes.
void EndContextDrawing(cairo_t* context);
// Clips with the region's rectangles, its device units taken as user units; an empty region changes nothing.
void ClipWithRegion(Win::HRGN region, cairo_t* context);
// The cairo font size of a GDI font: its character height.
double GetFontCharacterHeight(Win::HFONT font, Win::HDC dc);
// A window's DC goes back to its window, any other is deleted.
void ReleaseDeviceContext(Win::HDC dc);
// Makes the GDI font current in the context, sized to its character height.
void SelectGdiFont(cairo_t* context, Win::HFONT font);

// A top-down DIB section; null unless both sizes are above 0. 1 and 8 bits get black/white and grey tables.
Win::HBITMAP CreateDIB(const Core::C2DSize& size, int bitsPerPixel);
int GetBitsPerPixel(Win::HBITMAP bitmap);
void* GetBitmapBits(Win::HBITMAP bitmap);
Core::C2DSize GetBitmapSize(Win::HBITMAP bitmap);
// Whether the pixel memory holds the bottom row first.
bool IsBitmapBottomUp(Win::HBITMAP bitmap);
Win::HBITMAP GetSelectedDIB(Win::HDC dc);
void DeleteBitmapHandle(Win::HBITMAP bitmap);
Core::C2DPoint GetViewportOrigin(Win::HDC dc);
void OffsetViewport(Win::HDC dc, int dx, int dy);
void IntersectClip(Win::HDC dc, const Core::C2DRectangle& rectangle);
void SaveDeviceContext(Win::HDC dc);
void RestoreDeviceContext(Win::HDC dc);
void BlitBitmap(Win::HDC dc, Win::HBITMAP bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                const Core::C2DSize& size);
// A bitmap file as a DIB section; 32-bit files are premultiplied and report alpha, others become 32 bits.
Win::HBITMAP LoadBitmapFile(const char* path, bool* hasAlpha = nullptr);
// A 24-bit bitmap becomes a new top-down 32-bit one with alpha 255 (the input is deleted); others unchanged.
Win::HBITMAP ConvertTo32Bits(Win::HBITMAP bitmap);

} // namespace Tessik::Graphics
