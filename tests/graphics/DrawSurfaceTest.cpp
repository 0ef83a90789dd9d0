/*
 * Draws small shapes through the draw surface onto cairo images, then checks the pixels or reads
 * the state back from the same cairo context. The path, clip, source and mask persist from call to
 * call, so tests take a fresh CImageSurface or clear the path where leftovers would change the
 * result. Patterns, groups and clip iterators come back as pointers the caller owns, and a pattern
 * takes effect only once it is selected as source or mask. The last tests hand the target's raw
 * pixels to a stroker and check what state it receives.
 */
#include "SurfaceFixture.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Tessik::Graphics;
using Tessik::Tests::CImageSurface;

namespace {

// Reads the matrix from cairo itself, so the transform tests don't rely on the surface's own
// accessors.
cairo_matrix_t Matrix(cairo_t* context)
{
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    return m;
}

} // namespace

TEST(DrawSurface, RotationsReduceToExactQuarterTurns)
{
    // In cairo's matrix x' = xx * x + xy * y and y' = yx * x + yy * y. At 90 degrees (1, 0) goes
    // to (0, 1), which is downward on screen, so positive angles turn clockwise. Whole turns drop
    // out: 450 acts as 90, and -90 as 270. NaN counts as no turn.
    struct
    {
        double degrees;
        double xx, yx, xy, yy;
    } const cases[] = {
        {0, 1, 0, 0, 1},    {360, 1, 0, 0, 1},   {-360, 1, 0, 0, 1},   {NAN, 1, 0, 0, 1},  {90, 0, 1, -1, 0},
        {450, 0, 1, -1, 0}, {180, -1, 0, 0, -1}, {-180, -1, 0, 0, -1}, {270, 0, -1, 1, 0}, {-90, 0, -1, 1, 0},
    };
    for (const auto& c : cases) {
        CImageSurface s(4, 4);
        s.surface->GetTransform().Rotate(c.degrees);
        const cairo_matrix_t m = Matrix(s.Context());
        // Exact: no rounding residue such as cos(90°) = 6e-17.
        EXPECT_EQ(m.xx, c.xx) << c.degrees;
        EXPECT_EQ(m.yx, c.yx) << c.degrees;
        EXPECT_EQ(m.xy, c.xy) << c.degrees;
        EXPECT_EQ(m.yy, c.yy) << c.degrees;
        EXPECT_EQ(m.x0, 0) << c.degrees;
        EXPECT_EQ(m.y0, 0) << c.degrees;
    }
    CImageSurface s(4, 4);
    s.surface->GetTransform().Rotate(30);
    // Other angles go through the sine and cosine, so sin(30°) = 0.5 is compared with a tolerance.
    EXPECT_NEAR(Matrix(s.Context()).yx, 0.5, 1e-12);
}

TEST(DrawSurface, DeviceScaleAndPixelSnapping)
{
    CImageSurface s(20, 20);
    Tessik::Core::C2DVector scale = s.surface->GetDeviceScale();
    EXPECT_EQ(scale.x, 1);
    EXPECT_EQ(scale.y, 1);
    double x = 10.4;
    double y = 10.5;
    // The arguments are changed in place: 10.4 snaps down to 10, and the half in 10.5 goes up to
    // 11. Despite the name, the result is in user units, as the scaled case below shows.
    s.surface->UserToDevice(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 11);

    s.surface->GetTransform().Scale(2, 3);
    scale = s.surface->GetDeviceScale();
    EXPECT_EQ(scale.x, 2);
    EXPECT_EQ(scale.y, 3);
    // 1.3 user units are 2.6 device pixels: snapped to 3, back to 1.5 user units.
    x = 1.3;
    y = 1.3;
    s.surface->UserToDevice(x, y);
    EXPECT_DOUBLE_EQ(x, 1.5);
    // The axes snap separately: 1.3 x 3 = 3.9 device pixels becomes 4, which is 4/3 user units.
    EXPECT_DOUBLE_EQ(y, 4.0 / 3.0);

    // The target's device offset counts: half a pixel of offset moves the grid.
    CImageSurface shifted(20, 20);
    cairo_surface_set_device_offset(shifted.image, 0.5, 0);
    x = 3.2;
    y = 0;
    shifted.surface->UserToDevice(x, y);
    // 3.2 + 0.5 = 3.7 snaps to 4, and taking the offset off again leaves 3.5.
    EXPECT_DOUBLE_EQ(x, 3.5);
}

TEST(DrawSurface, TextBoxInBothModes)
{
    CImageSurface s(10, 10);
    IDrawFont& font = s.surface->GetFont();
    font.SelectFontFace("DejaVu Sans");
    font.SetFontSize(20);
    cairo_font_extents_t fe;
    // Cairo's own extents are the reference. They must be read after the face and size are set,
    // since they describe the context's current font.
    cairo_font_extents(s.Context(), &fe);

    // An empty string still has the height of a line in typographic mode, so blank lines keep
    // their space. The box is relative to the baseline, hence the negative top.
    const CDoubleRectangle emptyLine = font.GetTextExtents("", kTextAsTypographicLine);
    EXPECT_EQ(emptyLine.width, 0);
    EXPECT_DOUBLE_EQ(emptyLine.y, -fe.ascent);
    EXPECT_DOUBLE_EQ(emptyLine.height, fe.ascent + fe.descent);
    EXPECT_EQ(font.GetTextExtents("", kTextBoundaries).height, 0);

    // Any mode but 1 is the ink box; letters with and without descenders differ only there.
    const CDoubleRectangle a = font.GetTextExtents("a", kTextBoundaries);
    const CDoubleRectangle g = font.GetTextExtents("g", 7);
    EXPECT_LT(a.y, 0);
    EXPECT_GT(g.height, a.height);
    EXPECT_EQ(font.GetTextExtents("a", 1).height, font.GetTextExtents("g", 1).height);

    // A glyph that overhangs to the left: the box starts at its ink and is wider than the advance.
    font.SelectFontFace("DejaVu Sans", kFontSlantItalic);
    cairo_text_extents_t te;
    cairo_text_extents(s.Context(), "j", &te);
    // Guards the test: without a negative bearing the glyph would not overhang, and the checks
    // below would not exercise the widened box.
    ASSERT_LT(te.x_bearing, 0);
    const CDoubleRectangle j = font.GetTextExtents("j", 1);
    EXPECT_DOUBLE_EQ(j.x, te.x_bearing);
    // The box runs from the ink's left edge to the advance: a bearing of -2 and an advance of 6,
    // for example, give a width of 8.
    EXPECT_DOUBLE_EQ(j.width, te.x_advance - te.x_bearing);
    const Tessik::Core::C2DVector size = font.GetTextSize("j", 1);
    EXPECT_EQ(size.x, j.width);
    EXPECT_EQ(size.y, j.height);
}

TEST(DrawSurface, PathOutlivesFillStrokeAndClip)
{
    CImageSurface s(20, 20);
    IDrawPath& path = s.surface->GetPath();
    path.Rectangle(5, 5, 10, 10);
    s.surface->GetSource().SetRGB(1, 0, 0);
    s.surface->FillPath();
    s.surface->GetSource().SetRGB(0, 0, 1);
    s.surface->GetSettings().SetLineWidth(2);
    // Strokes the same rectangle without building it again. The 2-unit line covers one unit on
    // either side of the edge at x = 5, so column 5 turns blue while the middle keeps the red
    // fill.
    s.surface->StrokePath();
    EXPECT_EQ(s.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(5, 10), 0xFF0000FFu);
    EXPECT_EQ(s.Pixel(2, 2), 0u);

    double l, t, r, b;
    path.GetExtents(l, t, r, b);
    EXPECT_EQ(l, 5);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(r, 15);
    EXPECT_EQ(b, 15);
    path.Clear();
    path.GetExtents(l, t, r, b);
    // An empty path reports zeros for all four edges.
    EXPECT_EQ(l + t + r + b, 0);

    // Clip then fill paints exactly the clipped area.
    CImageSurface c(20, 20);
    c.surface->GetPath().Rectangle(2, 3, 4, 5);
    c.surface->ClipWithPath();
    c.surface->GetSource().SetRGB(0, 1, 0);
    // Clipping also leaves the path in place, so this fill has a rectangle to paint.
    c.surface->FillPath();
    // Without this the new rectangle would be added to the old one. The fill of the whole image
    // must then stay inside the 4 x 5 clip.
    c.surface->GetPath().Clear();
    c.surface->GetPath().Rectangle(0, 0, 20, 20);
    c.surface->FillPath();
    EXPECT_EQ(c.CountInk(), 4 * 5);
}

TEST(DrawSurface, ArcsRunClockwiseOnScreen)
{
    // A quarter from 0 to 90 degrees lies right and below the centre; the negative arc covers the rest.
    struct
    {
        bool negative;
        bool rightBelow, leftBelow, leftAbove;
    } const cases[] = {{false, true, false, false}, {true, false, true, true}};
    for (const auto& c : cases) {
        CImageSurface s(40, 40);
        // The arc is joined to the current point by a line, so starting at the centre and closing
        // the path gives a pie slice. The probes lie about 11 units from the centre, well within
        // the radius of 15.
        s.surface->GetPath().MoveTo(20, 20);
        if (c.negative)
            s.surface->GetPath().ArcNegative(20, 20, 15, 0, 90);
        else
            s.surface->GetPath().Arc(20, 20, 15, 0, 90);
        s.surface->GetPath().Close();
        s.surface->GetSource().SetRGB(1, 1, 1);
        s.surface->FillPath();
        EXPECT_EQ(s.Alpha(28, 28) != 0, c.rightBelow) << c.negative;
        EXPECT_EQ(s.Alpha(12, 28) != 0, c.leftBelow) << c.negative;
        EXPECT_EQ(s.Alpha(12, 12) != 0, c.leftAbove) << c.negative;
    }
}

TEST(DrawSurface, NewSubPathKeepsAnArcFromTheLastPoint)
{
    struct
    {
        bool newSubPath;
        bool connected;
    } const cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        CImageSurface s(40, 40);
        IDrawPath& path = s.surface->GetPath();
        // An arc starts with a line from the current point, here from (2, 20) to (35, 20), which
        // crosses the probe at x = 10. NewSubPath drops the current point, and with it that line.
        path.MoveTo(2, 20);
        if (c.newSubPath)
            path.NewSubPath();
        path.Arc(30, 20, 5, 0, 360);
        s.surface->GetSource().SetRGB(1, 1, 1);
        s.surface->StrokePath();
        EXPECT_EQ(s.Alpha(10, 20) != 0, c.connected) << c.newSubPath;
    }
}

TEST(DrawSurface, MasksReplaceEachOtherAndOutliveTheirPattern)
{
    CImageSurface plain(4, 4);
    plain.surface->GetSource().SetRGB(1, 1, 1);
    // With no mask selected, painting with a mask is a plain paint.
    plain.surface->PaintWithMask();
    EXPECT_EQ(plain.Pixel(1, 1), 0xFFFFFFFFu);

    CImageSurface half(4, 4);
    half.surface->GetSource().SetRGB(1, 1, 1);
    // Only the mask's alpha matters: its black does not darken the white source.
    half.surface->GetMask().SetRGBA(0, 0, 0, 0.5);
    half.surface->PaintWithMask();
    EXPECT_NEAR(half.Alpha(1, 1), 128, 1);

    // Each selection replaces the mask; a pattern destroyed after selection still masks.
    CImageSurface s(4, 4);
    s.surface->GetMask().SetRGBA(0, 0, 0, 0.9);
    std::unique_ptr<IDrawPattern> mask(s.surface->GetPatterns().NewRGBA(0, 0, 0, 0.25));
    ASSERT_TRUE(mask);
    mask->SelectAsMask();
    mask.reset();
    s.surface->GetSource().SetRGB(1, 1, 1);
    s.surface->PaintWithMask();
    // 0.25 x 255 is about 64. Had the two masks been multiplied, 0.9 x 0.25 would have given about
    // 57.
    EXPECT_NEAR(s.Alpha(1, 1), 64, 1);

    // The mask is the surface's, not part of the saved state.
    CImageSurface r(4, 4);
    r.surface->SaveState();
    r.surface->GetMask().SetRGBA(0, 0, 0, 0.5);
    // If this dropped the mask, the paint below would be fully opaque instead of half.
    r.surface->RestoreState();
    r.surface->GetSource().SetRGB(1, 1, 1);
    r.surface->PaintWithMask();
    EXPECT_NEAR(r.Alpha(1, 1), 128, 1);
}

TEST(DrawSurface, GradientsWithSoftAndHardEdges)
{
    CImageSurface s(100, 1);
    std::unique_ptr<IGradientDrawPattern> soft(s.surface->GetPatterns().NewLinearGradient(0, 0, 100, 0));
    ASSERT_TRUE(soft);
    soft->AddColorStopRGB(0, 1, 0, 0);
    soft->AddColorStopRGB(1, 0, 1, 0);
    soft->SelectAsSource();
    s.surface->Paint();
    EXPECT_GE(s.Red(0, 0), 250u);
    EXPECT_LE(s.Green(0, 0), 5u);
    EXPECT_GE(s.Green(99, 0), 250u);
    // Pixel 50 is sampled at its centre, 50.5 of 100, so red is 0.495 x 255, about 126.
    EXPECT_NEAR(s.Red(50, 0), 126, 3);

    CImageSurface h(100, 1);
    std::unique_ptr<IGradientDrawPattern> hard(h.surface->GetPatterns().NewLinearGradient(0, 0, 100, 0));
    // Two stops at the same offset make a hard edge at x = 50, and their order decides the sides:
    // the first colour fills everything before it, the second everything after. The probes at 48
    // and 51 keep clear of the edge itself.
    hard->AddColorStopRGB(0.5, 1, 0, 0);
    hard->AddColorStopRGB(0.5, 0, 1, 0);
    hard->SelectAsSource();
    h.surface->Paint();
    EXPECT_EQ(h.Pixel(10, 0), 0xFFFF0000u);
    EXPECT_EQ(h.Pixel(48, 0), 0xFFFF0000u);
    EXPECT_EQ(h.Pixel(51, 0), 0xFF00FF00u);
    EXPECT_EQ(h.Pixel(90, 0), 0xFF00FF00u);

    CImageSurface r(21, 21);
    std::unique_ptr<IGradientDrawPattern> radial(r.surface->GetPatterns().NewRadialGradient(10, 10, 0, 10, 10, 10));
    ASSERT_TRUE(radial);
    // Half of the radius of 10 puts the edge 5 units from the centre. Pixel (10, 12) is about 2.5
    // units away and opaque; (10, 18) is about 8.5 away and clear.
    radial->AddColorStopRGBA(0.5, 1, 1, 1, 1);
    radial->AddColorStopRGBA(0.5, 0, 0, 0, 0);
    radial->SelectAsSource();
    r.surface->Paint();
    EXPECT_EQ(r.Alpha(10, 12), 255u);
    EXPECT_EQ(r.Alpha(10, 18), 0u);
}

TEST(DrawSurface, ClipRectanglesAndExtents)
{
    CImageSurface s(20, 20);
    s.surface->GetPath().Rectangle(2, 3, 5, 6);
    s.surface->ClipWithPath();
    EXPECT_EQ(s.surface->GetClipping().GetClipExtents(), CDoubleRectangle(2, 3, 5, 6));
    EXPECT_TRUE(s.surface->GetClipping().IsInClip(3, 4));
    EXPECT_FALSE(s.surface->GetClipping().IsInClip(10, 4));
    std::unique_ptr<Tessik::Containers::IConstIterator<CDoubleRectangle>> it(
        s.surface->GetClipping().GetClipRectangles());
    ASSERT_TRUE(it);
    // A new iterator stands at the end until GoToFirst is called, and stepping past the end leaves
    // it there.
    EXPECT_TRUE(it->IsEnd());
    it->GoToFirst();
    ASSERT_FALSE(it->IsEnd());
    EXPECT_EQ(it->GetCurrent(), CDoubleRectangle(2, 3, 5, 6));
    it->GoToNext();
    EXPECT_TRUE(it->IsEnd());
    it->GoToNext();
    EXPECT_TRUE(it->IsEnd());

    CImageSurface rotated(20, 20);
    rotated.surface->GetTransform().Translate(10, 10);
    rotated.surface->GetTransform().Rotate(30);
    rotated.surface->GetPath().Rectangle(-3, -3, 6, 6);
    rotated.surface->ClipWithPath();
    // A clip turned by 30 degrees can't be expressed as upright rectangles, so there is no
    // iterator at all. Callers must check for null.
    EXPECT_EQ(rotated.surface->GetClipping().GetClipRectangles(), nullptr);
}

TEST(DrawSurface, DashesAndZeroWidthStrokes)
{
    CImageSurface s(20, 1);
    const double dashes[] = {4, 2};
    s.surface->GetSettings().SetDash(dashes, 2, 0);
    s.surface->GetSettings().SetLineWidth(1);
    // The line's centre at y = 0.5 and its width of 1 cover row 0 exactly, so each pixel is either
    // full or empty. Each period is 4 pixels on and 2 off; the loop checks three whole periods.
    s.surface->GetPath().MoveTo(0, 0.5);
    s.surface->GetPath().LineTo(20, 0.5);
    s.surface->GetSource().SetRGB(1, 1, 1);
    s.surface->StrokePath();
    for (int x = 0; x < 18; ++x)
        EXPECT_EQ(s.Alpha(x, 0), x % 6 < 4 ? 255u : 0u) << x;

    // A count of 0 turns dashing off again.
    s.surface->GetSettings().SetDash(dashes, 0, 0);
    // The path is still there, so the solid stroke goes over the dashed one and fills the gap at
    // pixel 5.
    s.surface->StrokePath();
    EXPECT_EQ(s.Alpha(5, 0), 255u);

    CImageSurface z(20, 20);
    // A width of 0 draws nothing at all, not even a hairline, for open and closed shapes alike.
    z.surface->GetSettings().SetLineWidth(0);
    z.surface->GetPath().MoveTo(0, 0);
    z.surface->GetPath().LineTo(20, 20);
    z.surface->GetPath().Rectangle(2, 2, 10, 10);
    z.surface->GetSource().SetRGB(1, 1, 1);
    z.surface->StrokePath();
    EXPECT_EQ(z.CountInk(), 0);
}

TEST(DrawSurface, GroupsComeBackAsPatterns)
{
    CImageSurface s(4, 4);
    s.surface->PushGroup();
    s.surface->GetSource().SetRGB(0, 0, 1);
    s.surface->Paint();
    std::unique_ptr<IDrawPattern> group(s.surface->PopGroup());
    ASSERT_TRUE(group);
    // Popping a group paints nothing by itself; the target changes only when the pattern is
    // selected and painted.
    EXPECT_EQ(s.CountInk(), 0);
    group->SelectAsSource();
    s.surface->PaintWithAlpha(0.5);
    EXPECT_NEAR(s.Alpha(0, 0), 128, 1);
    EXPECT_NEAR(s.Blue(0, 0), 128, 1);
}

TEST(DrawSurface, BitmapSourcesPlaceTheirOrigin)
{
    // A 20 x 20 source whose pixel (x, y) holds red x and green y.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(pixels));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            data[y * 20 + x] = 0xFF000000u | (x << 16) | (y << 8);
    // Cairo must be told about pixels written straight into its memory, or it may go on using what
    // it knew of them before.
    cairo_surface_mark_dirty(pixels);
    CCairoBitmap bitmap(pixels);
    // This gives up only the test's own reference; the bitmap is used until the end of the test.
    cairo_surface_destroy(pixels);

    // SetBitmap shows the bitmap's pixel (10, 5) at the user origin.
    CImageSurface s(4, 4);
    s.surface->GetSource().SetBitmap(bitmap, 10, 5, kExtendNone, kFilterNearest);
    s.surface->Paint();
    EXPECT_EQ(s.Pixel(0, 0), 0xFF0A0500u);

    // The factory's pattern puts the bitmap's origin at the user point instead.
    CImageSurface p(4, 4);
    std::unique_ptr<IDrawPattern> pattern(p.surface->GetPatterns().NewBitmapPattern(bitmap, 2, 1));
    ASSERT_TRUE(pattern);
    pattern->SetFilter(kFilterNearest);
    pattern->SelectAsSource();
    p.surface->Paint();
    EXPECT_EQ(p.Pixel(2, 1), 0xFF000000u);
    // Pixel (3, 3) less the placement (2, 1) is source pixel (1, 2), so red is 1 and green is 2.
    // Pixel (0, 0) lies before the bitmap's origin and stays clear.
    EXPECT_EQ(p.Pixel(3, 3), 0xFF010200u);
    EXPECT_EQ(p.Alpha(0, 0), 0u);

    // A bitmap mask: alpha of its pixels, placed as the source selector places them.
    CImageSurface m(4, 4);
    m.surface->GetMask().SetBitmap(bitmap, 1, 1, kExtendNone, kFilterNearest);
    m.surface->GetSource().SetRGB(1, 1, 1);
    m.surface->PaintWithMask();
    // The source is opaque throughout, so the mask lets the white through in full whatever the
    // bitmap's colours are.
    EXPECT_EQ(m.Alpha(0, 0), 255u);
}

TEST(DrawSurface, InterfacesByIdentifier)
{
    CImageSurface s(4, 4);
    EXPECT_EQ(s.surface->GetInterface(kCairoContextInterfaceId), s.Context());
    const Tessik::Runtime::IDynamicObject& constSurface = *s.surface;
    EXPECT_EQ(constSurface.GetInterface(kCairoContextInterfaceId), s.Context());
    // An identifier that an image target can't serve, or an unknown one, gives null.
    EXPECT_EQ(s.surface->GetInterface(kDeviceContextInterfaceId), nullptr);
    EXPECT_EQ(s.surface->GetInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
    void* bitmap = s.surface->GetInterface(kTargetBitmapInterfaceId);
    ASSERT_NE(bitmap, nullptr);
    // Asking twice gives the same object, so callers can compare or keep the pointer while the
    // surface lives.
    EXPECT_EQ(s.surface->GetInterface(kTargetBitmapInterfaceId), bitmap);
    EXPECT_EQ(static_cast<IBitmap*>(bitmap)->GetSize(), Tessik::Core::C2DSize(4, 4));
}

namespace {

// Lays one opaque white pixel at a pixel of the target, keeping what it was handed.
struct PixelStroker : IPixelStroker
{
    bool StrokePixels(const CStrokeTarget& target) override
    {
        ++calls;
        // Copied before the decision to decline, so a test can inspect the target even after a
        // false answer.
        seen = target;
        if (!lay)
            return false;
        // The stride is in bytes, so the row is found before the cast and x then counts whole
        // pixels. These are raw image coordinates, with no transform, offset or clip applied.
        reinterpret_cast<std::uint32_t*>(target.pixels + y * target.stride)[x] = 0xffffffffu;
        return true;
    }
    bool lay = true;
    int x = 0, y = 0;
    int calls = 0;
    CStrokeTarget seen;
};

} // namespace

TEST(DrawSurface, StrokeIntoPixelsHandsTheTargetAndItsStrokeState)
{
    CImageSurface s(20, 10);
    // The offset and the translation get different values, so the checks can tell that the stroker
    // receives them apart: x0 is 2 and offsetX is 3, not a sum of 5.
    cairo_surface_set_device_offset(s.image, 3, 0);
    s.surface->GetTransform().Translate(2, 1);
    s.surface->GetSettings().SetLineWidth(2.5);
    s.surface->GetSettings().SetLineJoin(2);
    s.surface->GetSource().SetRGBA(0.25, 0.5, 1, 0.75);
    // Translated by (2, 1), this rectangle starts at (3, 2) in the clip handed over. With the
    // device offset it covers image columns 6 to 9 and rows 2 to 4, so the stroker's pixel (7, 3)
    // lies within it.
    s.surface->GetPath().Rectangle(1, 1, 4, 3);
    s.surface->ClipWithPath();
    PixelStroker stroker;
    stroker.x = 7;
    stroker.y = 3;
    ASSERT_TRUE(s.surface->StrokeIntoPixels(stroker));
    const CStrokeTarget& t = stroker.seen;
    EXPECT_EQ(t.xx, 1);
    EXPECT_EQ(t.x0, 2);
    EXPECT_EQ(t.y0, 1);
    EXPECT_EQ(t.offsetX, 3);
    EXPECT_EQ(t.width, 20);
    EXPECT_EQ(t.stride, cairo_image_surface_get_stride(s.image));
    EXPECT_EQ(t.lineWidth, 2.5);
    EXPECT_EQ(t.lineJoin, 2);
    EXPECT_EQ(t.blendMode, kDrawOpOver);
    EXPECT_TRUE(t.sourceIsColor);
    // The source's opacity comes through unmultiplied by anything else, apart from the check that
    // the source is a plain colour.
    EXPECT_EQ(t.alpha, 0.75);
    // The clip in the target's units (the transform set aside, before the device offset).
    ASSERT_TRUE(t.clipIsRectangles);
    ASSERT_EQ(t.clip.size(), 1u);
    EXPECT_EQ(t.clip[0].x, 3);
    EXPECT_EQ(t.clip[0].y, 2);
    EXPECT_EQ(t.clip[0].width, 4);
    EXPECT_EQ(t.clip[0].height, 3);
    EXPECT_EQ(s.Pixel(7, 3), 0xffffffffu);

    // A gradient is no colour; a stroker that declines leaves the answer false.
    std::unique_ptr<IGradientDrawPattern> gradient(s.surface->GetPatterns().NewLinearGradient(0, 0, 1, 0));
    gradient->SelectAsSource();
    stroker.lay = false;
    EXPECT_FALSE(s.surface->StrokeIntoPixels(stroker));
    // The stroker was still called and saw the gradient; the false answer above was its own.
    EXPECT_FALSE(stroker.seen.sourceIsColor);
}

TEST(DrawSurface, StrokeIntoPixelsLandsInTheGroupAndOnlyOnImages)
{
    // The group's surface is marked changed: its pixels reach the target when the group is painted.
    CImageSurface s(8, 8);
    s.surface->PushGroup();
    PixelStroker stroker;
    stroker.x = 2;
    stroker.y = 5;
    ASSERT_TRUE(s.surface->StrokeIntoPixels(stroker));
    std::unique_ptr<IDrawPattern> group(s.surface->PopGroup());
    ASSERT_NE(group, nullptr);
    group->SelectAsSource();
    s.surface->Paint();
    EXPECT_EQ(s.Pixel(2, 5), 0xffffffffu);
    EXPECT_EQ(s.CountInk(), 1);

    // Nor alpha-only images nor other targets get as far as the stroker.
    CImageSurface alphaOnly(8, 8, CAIRO_FORMAT_A8);
    EXPECT_FALSE(alphaOnly.surface->StrokeIntoPixels(stroker));
    const cairo_rectangle_t extents{0, 0, 8, 8};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* context = cairo_create(recording);
    {
        // The inner scope ends the draw surface before the context it draws through is destroyed.
        CairoDrawSurface surface(context);
        EXPECT_FALSE(surface.StrokeIntoPixels(stroker));
    }
    cairo_destroy(context);
    cairo_surface_destroy(recording);
    // The one call is the stroke into the group: both refusals came before the stroker was asked.
    EXPECT_EQ(stroker.calls, 1);
}
