// What the resource manager and the drawers build on bitmaps: scaled copies, alpha maps, luminance masks,
// drawing one bitmap into another and reading one pixel. New bitmaps are owned by the caller.
#pragma once

#include "graphics/Bitmap.h"

namespace Tessik::Graphics {

// Sizes round half away from zero; a zero size gives a bitmap without a handle.
ISharedBitmap* CreateScaledCopy(const IBitmap& bitmap, double factor);
// An 8-bit bitmap whose grey level is the source's alpha.
ISharedBitmap* CreateAlphaMap(const IBitmap& bitmap);
// The image's colours with the mask's luminance as alpha (premultiplied); the mask is stretched over
// nothing: a smaller mask leaves the rest transparent.
ISharedBitmap* ApplyLuminanceMask(const IBitmap& image, const IBitmap& mask);
void DrawInto(const IBitmap& source, IBitmap& target);
// Black outside the bitmap or without pixel access.
Core::CColor GetPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point);
// The hit rule of rendered pictures: brightness (R + 2G + B) / 4 of the pixel at the point 51 or more.
bool IsBrightPixel(const IBitmap& bitmap, const Core::C2DPoint& point);
// Whether some pixel of a 32-bit bitmap is not fully opaque; true without pixels.
bool ScanBitmapForTransparency(const IBitmap& bitmap);

} // namespace Tessik::Graphics
