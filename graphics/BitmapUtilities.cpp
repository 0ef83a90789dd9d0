/*
 * Builds new bitmaps from existing ones and answers questions about their pixels. Copies and
 * conversions to 32 bits are drawn through draw surfaces; alpha and luminance are then worked out
 * directly on the pixel words, addressed from the top row whatever the order in memory. Source
 * bitmaps are not altered, so work that changes pixels runs on a private copy. DrawInto blends
 * over what the target holds, so the callers here clear a new bitmap before drawing into it.
 */
#include "graphics/BitmapUtilities.h"

#include "graphics/DrawFunctions.h"
#include "graphics/GdiBridge.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Tessik::Graphics {

namespace {

// 32-bit pixel rows of a bitmap: the DIB memory counted from the top row.
std::uint32_t* Row(IBitmap& bitmap, int y)
{
    auto* bits = static_cast<std::uint8_t*>(bitmap.GetBits());
    const Core::C2DSize size = bitmap.GetSize();
    const int stride = GetDIBRowStride(size.width, 32);
    // A bottom-up bitmap stores its last row first: with a height of 10, y = 0 is row 9 in memory.
    const int row = IsBitmapBottomUp(bitmap.GetHandle()) ? size.height - 1 - y : y;
    return reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(row) * stride);
}

bool Is32BitsWithPixels(const IBitmap& bitmap)
{
    // The handle is required because Row asks it for the row order. A cairo bitmap has none and is
    // therefore copied into a DIB.
    return bitmap.GetPixelFormat() == 32 && bitmap.GetBits() != nullptr && bitmap.GetHandle() != nullptr;
}

// The bitmap itself when it already is 32 bits of the size, else a copy drawn into one.
const IBitmap& As32Bits(const IBitmap& bitmap, const Core::C2DSize& size, std::unique_ptr<CDIBBitmap>& copy)
{
    if (Is32BitsWithPixels(bitmap) && bitmap.GetSize() == size)
        return bitmap;
    // The caller must keep the copy as long as it uses the returned reference. Clearing matters
    // for a smaller source: the area it does not cover stays 0.
    copy = std::make_unique<CDIBBitmap>(size, 32);
    copy->Clear();
    DrawInto(bitmap, *copy);
    return *copy;
}

} // namespace

void DrawInto(const IBitmap& source, IBitmap& target)
{
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    if (!surface)
        return;
    // Without extension the source is transparent outside its own area, so painting there leaves
    // the target as it was.
    surface->GetSource().SetBitmap(source, 0, 0, kExtendNone, kFilterBilinear);
    const Core::C2DSize size = source.GetSize();
    surface->GetPath().Rectangle(0, 0, size.width, size.height);
    surface->Paint();
}

ISharedBitmap* CreateScaledCopy(const IBitmap& bitmap, double factor)
{
    const Core::C2DSize size = bitmap.GetSize();
    const Core::C2DSize scaled(static_cast<int>(std::lround(size.width * factor)),
                               static_cast<int>(std::lround(size.height * factor)));
    auto* copy = new CDIBBitmap(scaled, bitmap.GetPixelFormat());
    copy->Clear();
    std::unique_ptr<IDrawSurface> surface(copy->CreateDrawSurface());
    if (surface && size.width > 0 && size.height > 0) {
        // The scale comes from the rounded sizes, not from the factor: a width of 5 at 1.5 gives
        // 7.5, rounded to 8, and a scale of 1.6 that fills all 8 columns.
        surface->GetTransform().Scale(static_cast<double>(scaled.width) / size.width,
                                      static_cast<double>(scaled.height) / size.height);
        // Padding keeps the edges from fading where the filter samples outside.
        surface->GetSource().SetBitmap(bitmap, 0, 0, kExtendPad, kFilterBilinear);
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(0, 0, size.width, size.height);
        surface->ClipWithPath();
        surface->Paint();
    }
    return copy;
}

ISharedBitmap* CreateAlphaMap(const IBitmap& bitmap)
{
    const Core::C2DSize size = bitmap.GetSize();
    CDIBBitmap premultiplied(size, 32);
    premultiplied.Clear();
    DrawInto(bitmap, premultiplied);
    if (premultiplied.GetBits() != nullptr)
        for (int y = 0; y < size.height; ++y) {
            std::uint32_t* row = Row(premultiplied, y);
            for (int x = 0; x < size.width; ++x) {
                // Alpha is the top byte. It becomes an opaque grey, so 0x80 turns into 0xFF808080
                // and drawing into the 8-bit map carries the level over without blending.
                const std::uint32_t a = row[x] >> 24;
                row[x] = 0xFF000000u | (a << 16) | (a << 8) | a;
            }
        }
    auto* map = new CDIBBitmap(size, 8);
    if (std::unique_ptr<IDrawSurface> surface{map->CreateDrawSurface()})
        DrawBitmap(*surface, premultiplied, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size);
    return map;
}

ISharedBitmap* ApplyLuminanceMask(const IBitmap& image, const IBitmap& mask)
{
    const Core::C2DSize size = image.GetSize();
    std::unique_ptr<CDIBBitmap> imageCopy;
    std::unique_ptr<CDIBBitmap> maskCopy;
    // The casts are there because Row takes a non-const bitmap; both bitmaps are just read.
    IBitmap& colours = const_cast<IBitmap&>(As32Bits(image, image.GetSize(), imageCopy));
    IBitmap& levels = const_cast<IBitmap&>(As32Bits(mask, size, maskCopy));
    auto* result = new CDIBBitmap(size, 32);
    if (result->GetBits() == nullptr || colours.GetBits() == nullptr || levels.GetBits() == nullptr)
        return result;
    for (int y = 0; y < size.height; ++y) {
        const std::uint32_t* from = Row(colours, y);
        const std::uint32_t* by = Row(levels, y);
        std::uint32_t* to = Row(*result, y);
        for (int x = 0; x < size.width; ++x) {
            const std::uint32_t m = by[x];
            // The weights add up to 4, so the level stays within 0 to 255. For a mask pixel
            // 0x00FF8000 it is (0 + 2 * 128 + 255) / 4 = 127.
            const std::uint32_t d = ((m & 0xFF) + 2 * ((m >> 8) & 0xFF) + ((m >> 16) & 0xFF)) / 4;
            const std::uint32_t c = from[x];
            // Each channel is scaled by the level, so it cannot exceed the new alpha, as
            // premultiplied pixels require: 200 at level 127 becomes 99. The alpha bytes of image
            // and mask are not read.
            to[x] = (d << 24) | ((((c >> 16) & 0xFF) * d / 255) << 16) | ((((c >> 8) & 0xFF) * d / 255) << 8) |
                    ((c & 0xFF) * d / 255);
        }
    }
    return result;
}

Core::CColor GetPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = bitmap.GetSize();
    // The accessors do not check coordinates, so the bounds must be tested before one is used.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return {};
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    return access ? access->GetPixel(point) : Core::CColor();
}

bool IsBrightPixel(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::CColor color = GetPixelColor(bitmap, point);
    // 51 is exactly a fifth of 255 and counts as bright.
    const int brightness = (color.r + 2 * color.g + color.b) / 4;
    // The division drops the remainder: green 102 alone gives 204 / 4 = 51 and is bright, green
    // 101 gives 50 and is not.
    return brightness >= 51;
}

bool ScanBitmapForTransparency(const IBitmap& bitmap)
{
    const auto* pixels = static_cast<const std::uint8_t*>(bitmap.GetBits());
    // Other depths have no alpha byte to look at here and count as transparent too.
    if (pixels == nullptr || bitmap.GetPixelFormat() != k32Bits)
        return true;
    const Core::C2DSize size = bitmap.GetSize();
    const int stride = GetDIBRowStride(size.width, 32);
    for (int x = 0; x < size.width; ++x)
        for (int y = 0; y < size.height; ++y)
            if (pixels[y * stride + x * 4 + 3] != 255)
                return true;
    return false;
}

} // namespace Tessik::Graphics
