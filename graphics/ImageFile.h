// Image files by extension: PNG through libpng into premultiplied 32-bit bitmaps, SVG through a loader
// that the SVG layer installs, anything else through the bitmap file loader.
#pragma once

#include "graphics/Bitmap.h"

namespace Tessik::Graphics {

// The record holds one share for the caller (Release it); null on failure, when hasTransparency means
// nothing.
CSharedBitmapHandle* LoadImageFile(const char* path, bool* hasTransparency = nullptr);
CSharedBitmapHandle* LoadPngFile(const char* path, bool* hasTransparency = nullptr);

using SvgImageLoader = CSharedBitmapHandle* (*)(const char* path, double scale, bool* hasTransparency);
// Without one, SVG files go through the SVG layer (GetDefaultSvgImageLoader).
void SetSvgImageLoader(SvgImageLoader loader);

// The largest PNG side accepted: larger headers are refused before any memory is taken.
inline constexpr int kMaxImageSide = 16384;

} // namespace Tessik::Graphics
