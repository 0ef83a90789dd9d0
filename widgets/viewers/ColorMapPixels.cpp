/*
 * Turns opacities and colours into pixel words and gives bitmaps to write them to. A drawer makes
 * a bitmap, wraps it in the word view, checks that this is not empty, then stores the pixels.
 */
#include "widgets/viewers/ColorMapPixels.h"

#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

std::uint32_t OpacityToAlpha(double opacity)
{
    // An opacity of 0.5 gives trunc(128.0) = 128; negative values and NaN fall through to 0 before
    // the cast.
    const double alpha = std::trunc(opacity * 255 + 0.5);
    return alpha >= 255 ? 255u : alpha > 0 ? static_cast<std::uint32_t>(alpha) : 0u;
}

std::uint32_t PremultipliedPixel(const Core::CColor& color, std::uint32_t alpha)
{
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    const auto scaled = [alpha](unsigned char c) { return (c * alpha + 127) / 255; };
    return alpha << 24 | scaled(color.r) << 16 | scaled(color.g) << 8 | scaled(color.b);
}

CPixelWords::CPixelWords(Graphics::IBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->GetPixelFormat() != Graphics::k32Bits)
        return;
    const Core::C2DSize size = bitmap->GetSize();
    m_words = static_cast<std::uint32_t*>(bitmap->GetBits());
    if (m_words == nullptr)
        return;
    m_width = size.width;
    m_height = size.height;
    m_stride = Graphics::GetDIBRowStride(size.width, Graphics::k32Bits) / 4;
}

std::unique_ptr<Graphics::CDIBBitmap> MakeBitmap(const Core::C2DSize& size)
{
    if (size.width < 1 || size.height < 1)
        return nullptr;
    auto bitmap = std::make_unique<Graphics::CDIBBitmap>(size);
    if (bitmap->GetBits() == nullptr || bitmap->GetSize() != size)
        return nullptr;
    return bitmap;
}

} // namespace Tessik::DataModel::GUIWidgets
