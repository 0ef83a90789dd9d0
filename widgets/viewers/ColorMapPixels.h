// What the colour maps share: premultiplied 32-bit pixel words (the 2D library reads 0xAARRGGBB words as
// premultiplied, so a colour at an alpha below 255 must be scaled by it), row access to a bitmap's words,
// and bitmaps whose sides a skin's sizes and rates cannot push past a sane limit.
#pragma once

#include "core/Color.h"
#include "graphics/Bitmap.h"

#include <cstdint>
#include <memory>

namespace Tessik::DataModel::GUIWidgets {

// A side no colour map's bitmap exceeds: more samples than this add nothing a screen can show.
inline constexpr int kMaxBitmapSide = 4096;
// Samples per pixel a colour map takes at the most, whatever its rate.
inline constexpr int kMaxBitmapSamplesPerPixel = 4;

// trunc(opacity × 255 + 0.5), held to a byte.
std::uint32_t OpacityToAlpha(double opacity);

std::uint32_t PremultipliedPixel(const Core::CColor& color, std::uint32_t alpha);

// The words of a 32-bit bitmap, rows top to bottom; empty when the bitmap has no pixels.
class CPixelWords
{
public:
    explicit CPixelWords(Graphics::IBitmap* bitmap);

    bool IsEmpty() const { return m_words == nullptr; }
    std::uint32_t& At(int x, int y) { return m_words[static_cast<std::ptrdiff_t>(y) * m_stride + x]; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    std::uint32_t* m_words = nullptr;
    int m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};

// A new bitmap of the size, or null when a side is below 1 or the pixels could not be made.
std::unique_ptr<Graphics::CDIBBitmap> MakeBitmap(const Core::C2DSize& size);

} // namespace Tessik::DataModel::GUIWidgets
