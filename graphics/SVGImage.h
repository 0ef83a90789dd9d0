// SVG pictures: parsed from files or inline text (librsvg), drawn as vectors on a drawing surface in picture
// units (CSS pixels, 96 per inch), and rasterised into 32-bit bitmaps at any scale.
#pragma once

#include "core/Color.h"
#include "graphics/DrawSurface.h"
#include "platform/win/Gdi.h"

namespace Tessik::Graphics {

class CSharedBitmapHandle;

class IConstSVGImage
{
public:
    // In picture units; 0 without a picture.
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    // At the surface's origin, in picture units.
    virtual void Draw(IDrawSurface& surface) const = 0;
    virtual ~IConstSVGImage() = default;

    // A 32-bit bitmap of the picture at the scale, owned by the caller; null (and transparent) when a side
    // would be below one pixel or above kMaxImageSide.
    Win::HBITMAP Rasterize(double scale, bool* hasTransparency = nullptr) const;
};

// Files take black as the current colour; null when the file cannot be read or parsed.
IConstSVGImage* LoadSVGImageFile(const char* path);
// Paint values written "currentcolor" take the colour; null for a null text or a parse failure.
IConstSVGImage* CreateSVGImageFromText(const char* text, const Core::CColor& currentColor);
Win::HBITMAP RasterizeSVGFile(const char* path, double scale, bool* hasTransparency = nullptr);

// What LoadImageFile uses for ".svg" files when no other loader is installed.
using SvgFileLoader = CSharedBitmapHandle* (*)(const char* path, double scale, bool* hasTransparency);
SvgFileLoader GetDefaultSvgImageLoader();

} // namespace Tessik::Graphics
