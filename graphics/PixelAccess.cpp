// The pixel accessors, one iterator per depth over raw pixel memory.
#include "graphics/Bitmap.h"

#include <cstring>

namespace Tessik::Graphics {

namespace {

// Row y of the bitmap, counted in memory from the top or, for bottom-up memory, from the bottom.
class CRowAddress
{
public:
    // Only borrows the memory, which must outlive the accessor built on it.
    CRowAddress(void* pixels, int height, int stride, bool bottomUp)
        : m_pixels(static_cast<std::uint8_t*>(pixels)), m_height(height), m_stride(stride), m_bottomUp(bottomUp)
    {
    }
    // With a height of 10 in bottom-up memory, y = 0 is row 9. Nothing is checked: y must lie in 0
    // to height - 1.
    std::uint8_t* Row(int y) const
    {
        const long row = m_bottomUp ? m_height - y - 1 : y;
        return m_pixels + row * static_cast<long>(m_stride);
    }

private:
    std::uint8_t* m_pixels;
    int m_height;
    int m_stride;
    bool m_bottomUp;
};

class CDIB8MonoIterator
{
public:
    explicit CDIB8MonoIterator(const CRowAddress& rows) : m_rows(rows) {}
    Core::CColor Get(int x, int y) const
    {
        const std::uint8_t v = m_rows.Row(y)[x];
        return {v, v, v};
    }
    // Green counts double. The sum is formed in int, so white gives 1020 / 4 = 255 without
    // overflow; pure green gives 127.
    void Set(int x, int y, const Core::CColor& c)
    {
        m_rows.Row(y)[x] = static_cast<std::uint8_t>((c.r + 2 * c.g + c.b) / 4);
    }

private:
    CRowAddress m_rows;
};

class CDIB16BGRIterator
{
public:
    explicit CDIB16BGRIterator(const CRowAddress& rows) : m_rows(rows) {}
    // Five bits widened by repeating their top bits, so 31 reads as 255 and the top five bits survive.
    static std::uint8_t Widen(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
    Core::CColor Get(int x, int y) const
    {
        // Copied bytewise, so the address needs no alignment.
        std::uint16_t v;
        std::memcpy(&v, m_rows.Row(y) + 2 * x, 2);
        return {Widen((v >> 10) & 31), Widen((v >> 5) & 31), Widen(v & 31)};
    }
    // The low three bits of each channel are lost: 200 is stored as 25 and reads back as 206,
    // which then stays stable. The top bit of the word is written as 0.
    void Set(int x, int y, const Core::CColor& c)
    {
        const std::uint16_t v = static_cast<std::uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
        std::memcpy(m_rows.Row(y) + 2 * x, &v, 2);
    }

private:
    CRowAddress m_rows;
};

class CDIB24BGRIterator
{
public:
    explicit CDIB24BGRIterator(const CRowAddress& rows) : m_rows(rows) {}
    Core::CColor Get(int x, int y) const
    {
        const std::uint8_t* p = m_rows.Row(y) + 3 * x;
        return {p[2], p[1], p[0]};
    }
    // Blue comes first in memory, red last.
    void Set(int x, int y, const Core::CColor& c)
    {
        std::uint8_t* p = m_rows.Row(y) + 3 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }

private:
    CRowAddress m_rows;
};

class CDIB32BGRIterator
{
public:
    explicit CDIB32BGRIterator(const CRowAddress& rows) : m_rows(rows) {}
    Core::CColor Get(int x, int y) const
    {
        std::uint32_t v;
        std::memcpy(&v, m_rows.Row(y) + 4 * x, 4);
        return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    // The top byte is always written as 255, whatever it held before; Get ignores it.
    void Set(int x, int y, const Core::CColor& c)
    {
        const std::uint32_t v = 0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
        std::memcpy(m_rows.Row(y) + 4 * x, &v, 4);
    }

private:
    CRowAddress m_rows;
};

// The depth is fixed by the iterator type, so a pixel costs one virtual call and no switch. The
// row address is held by value and may be built from a local.
template <class TIterator>
class TDIBPixelAccess : public virtual IRGBPixelAccess
{
public:
    explicit TDIBPixelAccess(const CRowAddress& rows) : m_iterator(rows) {}
    Core::CColor GetPixel(const Core::C2DPoint& point) override { return m_iterator.Get(point.x, point.y); }
    void SetPixel(const Core::C2DPoint& point, const Core::CColor& color) override
    {
        m_iterator.Set(point.x, point.y, color);
    }

private:
    TIterator m_iterator;
};

} // namespace

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits take 15 bytes and give 16. The
// product is formed in long long so that a wide row does not overflow int.
int GetDIBRowStride(int width, int bitsPerPixel)
{
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(width) * bitsPerPixel + 31) / 32 * 4);
}

// Without an explicit direction, 16-bit memory is taken as bottom-up and other depths as top-down.
IRGBPixelAccess* CreateDIBPixelAccess(void* pixels, const Core::C2DSize& size, int bitsPerPixel, int stride)
{
    return CreateDIBPixelAccess(pixels, size, bitsPerPixel, stride, bitsPerPixel == 16);
}

// The caller owns the result. It is null for null pixels, an empty size or a depth other than 8,
// 16, 24 or 32.
IRGBPixelAccess* CreateDIBPixelAccess(void* pixels, const Core::C2DSize& size, int bitsPerPixel, int stride,
                                      bool bottomUp)
{
    if (pixels == nullptr || size.width <= 0 || size.height <= 0)
        return nullptr;
    // A stride of 0 means rows are padded as GetDIBRowStride computes; any other value is used as
    // given.
    if (stride == 0)
        stride = GetDIBRowStride(size.width, bitsPerPixel);
    const CRowAddress rows(pixels, size.height, stride, bottomUp);
    switch (bitsPerPixel) {
    case 8:
        return new TDIBPixelAccess<CDIB8MonoIterator>(rows);
    case 16:
        return new TDIBPixelAccess<CDIB16BGRIterator>(rows);
    case 24:
        return new TDIBPixelAccess<CDIB24BGRIterator>(rows);
    case 32:
        return new TDIBPixelAccess<CDIB32BGRIterator>(rows);
    default:
        return nullptr;
    }
}

} // namespace Tessik::Graphics
