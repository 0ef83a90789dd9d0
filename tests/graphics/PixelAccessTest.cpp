/*
 * Checks how pixels lie in memory, by writing through an accessor and comparing the raw bytes, and
 * by reading the colour back. The first tests lay accessors over plain buffers, so that byte
 * order, row order and stride can be worked out by hand. The later ones wrap cairo image surfaces
 * in a CCairoBitmap and take accessors or a draw surface from it. The accessors point into memory
 * held by the buffer or the cairo surface, which must stay alive while they are used.
 */
#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DSize;
using Tessik::Core::CColor;

// Blue comes first in memory at 24 and 32 bits, and 32 bits also sets the fourth byte to 255. At 8
// bits one grey byte is kept: (100, 50, 0) becomes 50 and reads back as (50, 50, 50).
TEST(PixelAccess, EachDepthStoresAndReadsItsLayout)
{
    // A 3 x 2 bitmap; the pixel written is (1, 0): row 0 from the top, or from the bottom for 16 bits.
    struct
    {
        int depth;
        CColor written;
        std::vector<std::uint8_t> bytes; // at the pixel's place
        int rowOffset;                   // byte offset of the written pixel
        // Differs from the written colour where the depth loses detail. With 16 bits, five bits
        // are kept per component: 255, 128, 7 become 31, 16, 0, which pack to 31 * 1024 + 16 * 32
        // = 0x7E00. Reading widens 16 to 16 * 8 + 16 / 4 = 132.
        CColor read;
    } const cases[] = {
        {32, CColor(10, 20, 30), {30, 20, 10, 255}, 4, CColor(10, 20, 30)},
        {24, CColor(10, 20, 30), {30, 20, 10}, 3, CColor(10, 20, 30)},
        {8, CColor(100, 50, 0), {50}, 1, CColor(50, 50, 50)},
        // 0x7E00 little-endian in the bottom row (stride 4 pixels = 8 bytes).
        {16, CColor(255, 128, 7), {0x00, 0x7E}, 8 + 2, CColor(255, 132, 0)},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> memory(64, 0);
        std::unique_ptr<IRGBPixelAccess> access(CreateDIBPixelAccess(memory.data(), C2DSize(3, 2), c.depth));
        ASSERT_TRUE(access) << c.depth;
        access->SetPixel(C2DPoint(1, 0), c.written);
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(memory[c.rowOffset + i], c.bytes[i]) << c.depth << " byte " << i;
        EXPECT_EQ(access->GetPixel(C2DPoint(1, 0)), c.read) << c.depth;
    }
    std::vector<std::uint8_t> memory(64, 0);
    // An unsupported depth or missing memory gives no accessor at all.
    EXPECT_EQ(CreateDIBPixelAccess(memory.data(), C2DSize(3, 2), 4), nullptr);
    EXPECT_EQ(CreateDIBPixelAccess(nullptr, C2DSize(3, 2), 32), nullptr);
}

TEST(PixelAccess, RowsFollowTheStride)
{
    // 24 bits, width 3: rows of 9 bytes padded to 12.
    EXPECT_EQ(GetDIBRowStride(3, 24), 12);
    // Rows are rounded up to a multiple of four bytes: 5 becomes 8, 3 * 2 = 6 becomes 8, and 3 * 4
    // = 12 stays.
    EXPECT_EQ(GetDIBRowStride(5, 8), 8);
    EXPECT_EQ(GetDIBRowStride(3, 16), 8);
    EXPECT_EQ(GetDIBRowStride(3, 32), 12);
    std::vector<std::uint8_t> memory(64, 0);
    std::unique_ptr<IRGBPixelAccess> access(CreateDIBPixelAccess(memory.data(), C2DSize(3, 2), 24));
    access->SetPixel(C2DPoint(0, 1), CColor(1, 2, 3));
    // Row 1 starts at byte 12, after the padding, with blue first and red two bytes later.
    EXPECT_EQ(memory[12], 3);
    EXPECT_EQ(memory[14], 1);

    // A written 16-bit component reads back with its top five bits.
    std::unique_ptr<IRGBPixelAccess> wide(CreateDIBPixelAccess(memory.data(), C2DSize(3, 2), 16, 0, false));
    // Steps of 17 run from 0 to exactly 255, so both ends are covered.
    for (int v = 0; v < 256; v += 17) {
        wide->SetPixel(C2DPoint(2, 1), CColor(v, v, v));
        const CColor back = wide->GetPixel(C2DPoint(2, 1));
        EXPECT_EQ(back.r >> 3, v >> 3);
        EXPECT_EQ(back.g >> 3, v >> 3);
    }
    wide->SetPixel(C2DPoint(0, 0), CColor(255, 255, 255));
    EXPECT_EQ(wide->GetPixel(C2DPoint(0, 0)), CColor(255, 255, 255));
    // White is 0x7FFF with the top bit unused, and its high byte is the second one.
    EXPECT_EQ(memory[1], 0x7F); // top-down when told so: row 0 first
}

TEST(CairoBitmap, FormatsSizesAndClear)
{
    // The reported depth alone does not decide access: RGB30 reports 24 but packs ten bits per
    // component, so it gets no accessor. RGB16_565 has six green bits, unlike the five-bit layout
    // tested above.
    struct
    {
        cairo_format_t format;
        int depth;
        bool accessible;
    } const cases[] = {
        {CAIRO_FORMAT_ARGB32, 32, true}, {CAIRO_FORMAT_RGB24, 24, true}, {CAIRO_FORMAT_RGB30, 24, false},
        {CAIRO_FORMAT_A8, 8, true},      {CAIRO_FORMAT_A1, 1, false},    {CAIRO_FORMAT_RGB16_565, 16, false},
    };
    for (const auto& c : cases) {
        cairo_surface_t* image = cairo_image_surface_create(c.format, 7, 5);
        CCairoBitmap bitmap(image);
        // The bitmap is used after this, so it depends on holding its own reference to the
        // surface.
        cairo_surface_destroy(image);
        EXPECT_EQ(bitmap.GetPixelFormat(), c.depth) << c.format;
        EXPECT_EQ(bitmap.GetSize(), C2DSize(7, 5));
        EXPECT_EQ(bitmap.GetHandle(), nullptr);
        EXPECT_EQ(bitmap.Clone(), nullptr);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        EXPECT_EQ(access != nullptr, c.accessible) << c.format;
    }

    // cairo keeps 24-bit pixels in four bytes: Clear and the accessor walk the real rows.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 7, 5);
    const int stride = cairo_image_surface_get_stride(image);
    // A non-zero pattern in the whole buffer makes bytes that Clear misses show up in the count
    // below.
    std::memset(cairo_image_surface_get_data(image), 0xAB, stride * 5);
    cairo_surface_mark_dirty(image);
    CCairoBitmap bitmap(image);
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    access->SetPixel(C2DPoint(6, 4), CColor(1, 2, 3));
    // The last pixel, at byte 4 * 28 + 6 * 4 = 136. An accessor assuming three-byte pixels and
    // 24-byte rows would have written at 114.
    const auto* last = cairo_image_surface_get_data(image) + 4 * stride + 6 * 4;
    EXPECT_EQ(last[0], 3);
    EXPECT_EQ(last[2], 1);
    EXPECT_EQ(access->GetPixel(C2DPoint(6, 4)), CColor(1, 2, 3));
    bitmap.Clear();
    const unsigned char* data = cairo_image_surface_get_data(image);
    int nonZero = 0;
    for (int i = 0; i < stride * 5; ++i)
        nonZero += data[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 0);
    cairo_surface_destroy(image);

    // Without a surface the queries give empty results, and Clear has to return without touching
    // memory.
    CCairoBitmap none(nullptr);
    EXPECT_EQ(none.GetSize(), C2DSize());
    EXPECT_EQ(none.GetBits(), nullptr);
    EXPECT_EQ(none.CreateDrawSurface(), nullptr);
    none.Clear();
}

TEST(CairoBitmap, DrawsIntoItsSurface)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    CCairoBitmap bitmap(image);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_TRUE(surface);
    surface->GetSource().SetRGB(0, 0, 1);
    surface->Paint();
    // Ends the drawing before the pixels are read straight from memory.
    surface.reset();
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    EXPECT_EQ(access->GetPixel(C2DPoint(3, 3)), CColor(0, 0, 255));
    cairo_surface_destroy(image);
}
