#include "SurfaceFixture.h"

#include "graphics/Bitmap.h"
#include "graphics/DrawFunctions.h"

#include <gtest/gtest.h>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DRectangle;
using Tessik::Core::C2DSize;
using Tessik::Core::CColor;
using Tessik::Tests::CImageSurface;

TEST(DrawFunctions, SourceColourOpaqueFromOpacityOne)
{
    struct
    {
        double opacity;
        unsigned alpha;
    } const cases[] = {{1.0, 255}, {2.0, 255}, {0.5, 128}, {0.0, 0}};
    for (const auto& c : cases) {
        CImageSurface s(2, 2);
        SelectSourceColor(*s.surface, CColor(255, 0, 0), c.opacity);
        cairo_pattern_t* source = cairo_get_source(s.Context());
        double r, g, b, a;
        ASSERT_EQ(cairo_pattern_get_rgba(source, &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
        EXPECT_NEAR(r, 1.0, 1e-6);
        s.surface->Paint();
        EXPECT_NEAR(s.Alpha(0, 0), c.alpha, 1) << c.opacity;
    }
}

TEST(DrawFunctions, RectanglesLinesAndOutlines)
{
    CImageSurface s(10, 10);
    SelectSourceColor(*s.surface, CColor(255, 255, 255));
    s.surface->GetSettings().SetLineWidth(1);
    StrokeRectangle(*s.surface, C2DRectangle(1, 1, 0, 5));
    StrokeRectangle(*s.surface, C2DRectangle(1, 1, 5, -1));
    EXPECT_EQ(s.CountInk(), 0);

    // A 1-pixel outline covers the border pixels exactly: 4 x 4 rectangle → 12 pixels, all opaque.
    StrokeRectangle(*s.surface, C2DRectangle(2, 2, 4, 4));
    EXPECT_EQ(s.CountInk(), 12);
    EXPECT_EQ(s.Alpha(2, 2), 255u);
    EXPECT_EQ(s.Alpha(5, 5), 255u);
    EXPECT_EQ(s.Alpha(3, 3), 0u);

    CImageSurface lines(10, 10);
    SelectSourceColor(*lines.surface, CColor(255, 255, 255));
    lines.surface->GetSettings().SetLineWidth(1);
    // A horizontal pixel line starts at the first pixel's left edge and ends in the last one's centre.
    DrawPixelLine(*lines.surface, C2DPoint(1, 3), C2DPoint(5, 3));
    EXPECT_EQ(lines.Alpha(1, 3), 255u);
    EXPECT_EQ(lines.Alpha(4, 3), 255u);
    EXPECT_EQ(lines.Alpha(5, 3), 128u);
    EXPECT_EQ(lines.Alpha(1, 2), 0u);
    DrawPixelLine(*lines.surface, C2DPoint(8, 0), C2DPoint(8, 6));
    EXPECT_EQ(lines.Alpha(8, 2), 255u);
    EXPECT_EQ(lines.Alpha(7, 2), 0u);

    CImageSurface fill(10, 10);
    SelectSourceColor(*fill.surface, CColor(0, 0, 255));
    FillRectangle(*fill.surface, C2DRectangle(1, 2, 3, 4));
    EXPECT_EQ(fill.CountInk(), 12);
    fill.surface->GetSettings().SetLineWidth(1);
    DrawLine(*fill.surface, Tessik::Core::C2DVector(0, 9.5), Tessik::Core::C2DVector(10, 9.5));
    EXPECT_EQ(fill.CountInk(), 22);
}

TEST(DrawFunctions, ExcludedRectangleLeavesTheClip)
{
    CImageSurface s(10, 10);
    ClipToRectangle(*s.surface, C2DRectangle(0, 0, 8, 8));
    ExcludeRectangleFromClip(*s.surface, C2DRectangle(2, 2, 3, 3));
    EXPECT_FALSE(IsClipEmpty(*s.surface));
    s.surface->GetSource().SetRGB(1, 1, 1);
    s.surface->Paint();
    EXPECT_EQ(s.CountInk(), 64 - 9);
    EXPECT_EQ(s.Alpha(3, 3), 0u);
    EXPECT_EQ(s.Alpha(1, 1), 255u);

    ClipToRectangle(*s.surface, C2DRectangle(20, 20, 5, 5));
    EXPECT_TRUE(IsClipEmpty(*s.surface));
}

TEST(DrawFunctions, BitmapsPartsScaledAndFaded)
{
    // A 4 x 4 source, pixel (x, y) red 60x + 10, green 60y + 10.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(pixels));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            data[y * 4 + x] = 0xFF000000u | ((60 * x + 10) << 16) | ((60 * y + 10) << 8);
    cairo_surface_mark_dirty(pixels);
    CCairoBitmap bitmap(pixels);
    cairo_surface_destroy(pixels);

    CImageSurface s(10, 10);
    DrawBitmap(*s.surface, bitmap, C2DPoint(1, 2), C2DPoint(5, 5), C2DSize(2, 2));
    EXPECT_EQ(s.CountInk(), 4);
    EXPECT_EQ(s.Pixel(5, 5), 0xFF000000u | (70 << 16) | (130 << 8));
    EXPECT_EQ(s.Pixel(6, 6), 0xFF000000u | (130 << 16) | (190 << 8));

    CImageSurface faded(10, 10);
    DrawBitmapWithAlpha(*faded.surface, bitmap, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(4, 4), 51);
    EXPECT_NEAR(faded.Alpha(0, 0), 51, 1);

    // Doubled with the nearest pixel: each source pixel covers 2 x 2.
    CImageSurface scaled(10, 10);
    DrawBitmapScaled(*scaled.surface, bitmap, C2DRectangle(0, 0, 4, 4), C2DRectangle(1, 1, 8, 8), kExtendNone, 1.0,
                     false);
    EXPECT_EQ(scaled.CountInk(), 64);
    EXPECT_EQ(scaled.Pixel(3, 3), scaled.Pixel(4, 4));
    EXPECT_EQ(scaled.Pixel(3, 3), 0xFF000000u | (70 << 16) | (70 << 8));

    // An empty source rectangle draws nothing and leaves the state as it was.
    CImageSurface empty(10, 10);
    cairo_t* cr = empty.Context();
    empty.surface->GetSource().SetRGB(0, 1, 0);
    cairo_pattern_t* before = cairo_get_source(cr);
    DrawBitmapScaled(*empty.surface, bitmap, C2DRectangle(1, 1, 0, 4), C2DRectangle(0, 0, 8, 8), kExtendPad, 0.5, true);
    EXPECT_EQ(cairo_get_source(cr), before);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    EXPECT_EQ(m.x0, 0);
    EXPECT_EQ(m.xx, 1);
    EXPECT_EQ(empty.CountInk(), 0);
}

namespace {

// Every pixel with ink, as a bounding box.
C2DRectangle InkBox(const CImageSurface& s, int w, int h)
{
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s.Alpha(x, y) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return C2DRectangle(left, top, right - left + 1, bottom - top + 1);
}

// Black text of 14 units in the rectangle, with the ink's bounding box.
C2DRectangle DrawText(CImageSurface& s, int w, int h, const char* text, const C2DRectangle& r,
                      const CTextPlacement& placement)
{
    s.surface->GetFont().SelectFontFace("DejaVu Sans");
    s.surface->GetFont().SetFontSize(14);
    s.surface->GetSource().SetRGB(0, 0, 0);
    DrawTextInRectangle(*s.surface, text, r, placement);
    return InkBox(s, w, h);
}

} // namespace

TEST(DrawFunctions, RotatedTextTakesItsVerticalAlignmentAcrossTheTurn)
{
    // At a quarter turn the text's top faces the rectangle's left edge: top, centre and bottom move the ink
    // from that edge to the right one.
    struct Case
    {
        int vertical;
        int minX, maxX;
    } const cases[] = {{0, 10, 14}, {1, 20, 27}, {2, 33, 40}};
    for (const Case& c : cases) {
        CImageSurface s(60, 120);
        CTextPlacement placement;
        placement.angle = 90;
        placement.vertical = c.vertical;
        const C2DRectangle ink = DrawText(s, 60, 120, "HHHH", C2DRectangle(10, 10, 40, 100), placement);
        EXPECT_GE(ink.x, c.minX) << c.vertical;
        EXPECT_LE(ink.x, c.maxX) << c.vertical;
        EXPECT_LE(ink.x + ink.width, 50) << c.vertical;
    }
}

TEST(DrawFunctions, TextInRectangleAtAQuarterTurnRunsUpward)
{
    // 20 wide, 100 high: at 90 degrees the box is 100 x 20, from the bottom-left corner upward.
    CImageSurface s(40, 120);
    CTextPlacement placement;
    placement.angle = 90;
    placement.horizontal = 0;
    const C2DRectangle ink = DrawText(s, 40, 120, "HHHH", C2DRectangle(10, 10, 20, 100), placement);
    // Starting at the bottom: the ink ends near y = 110 and runs upward taller than wide.
    EXPECT_GE(ink.y + ink.height, 100);
    EXPECT_LE(ink.y + ink.height, 110);
    EXPECT_GT(ink.height, ink.width);
    EXPECT_GE(ink.x, 10);
    EXPECT_LE(ink.x + ink.width, 30);
    // The state is restored.
    cairo_matrix_t m;
    cairo_get_matrix(s.Context(), &m);
    EXPECT_EQ(m.xx, 1);
    EXPECT_EQ(m.x0, 0);

    // Horizontal, right-aligned, bottom-placed: the ink hugs the right edge.
    CImageSurface h(100, 40);
    CTextPlacement right;
    right.horizontal = 2;
    right.vertical = 2;
    const C2DRectangle hink = DrawText(h, 100, 40, "HH", C2DRectangle(0, 0, 100, 40), right);
    EXPECT_GE(hink.x + hink.width, 96);
    EXPECT_GT(hink.y, 15);
}
