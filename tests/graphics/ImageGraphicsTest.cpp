/*
 * Draws a two-colour image through CImageGraphics in its natural, stretched and tiled modes and
 * checks single pixels of the target: the colour at a point shows which part of the image landed
 * there, zero alpha that nothing did. The image counts its own draws, which together with the size
 * of the cache tells a repaint from the cache from a new rendering. An image set with true belongs
 * to the graphics, so a test that keeps a pointer to it may use it only as long as the graphics
 * holds it.
 */
#include "graphics/ImageGraphics.h"
#include "graphics/DrawFunctions.h"
#include "graphics/GdiBridge.h"

#include "ImageFixtures.h"
#include "SurfaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DSize;
using Tessik::Tests::CImageSurface;

namespace {

// An opaque image, red on its left half and blue on its right, that counts how often it is drawn.
class CTwoColourImage : public ISharedImageResource
{
public:
    // The flag decides just what SetOpacity answers; the painting stays opaque in both cases.
    CTwoColourImage(int width, int height, bool acceptsOpacity = true)
        : m_size(width, height), m_acceptsOpacity(acceptsOpacity)
    {
    }

    // Counts calls of Draw; CreateBitmapForScale paints without passing through it and leaves the
    // count alone.
    int draws = 0;
    // The last value given to SetPadEdges, kept so that a test can see whether it was put back
    // after a draw.
    bool pad = false;

    C2DSize& GetSize(C2DSize& out) const override
    {
        out = m_size;
        return out;
    }
    ISharedBitmap* CreateBitmapForScale(double zoom) const override
    {
        // Sizes round to the nearest whole pixel, halves upwards: 10 at zoom 1.25 is 12.5 and
        // gives 13.
        auto* bitmap = new CDIBBitmap(C2DSize(static_cast<int>(std::lround(m_size.width * zoom)),
                                              static_cast<int>(std::lround(m_size.height * zoom))));
        std::unique_ptr<IDrawSurface> surface(bitmap->CreateDrawSurface());
        // Scaling the surface lets Paint keep working in the image's own units.
        surface->GetTransform().Scale(zoom, zoom);
        Paint(*surface);
        return bitmap;
    }
    bool IsTransparent() const override { return false; }
    void SetPadEdges(bool padEdges) override { pad = padEdges; }
    const void* GetNativeImage() const override { return nullptr; }
    void Draw(IDrawSurface& surface) override
    {
        ++draws;
        Paint(surface);
    }
    // Hits everywhere, so a miss seen by a test comes from the graphics and not from the image.
    bool HitTest(const C2DPoint&) const override { return true; }
    bool SetOpacity(double) override { return m_acceptsOpacity; }

private:
    // Halves are split at a whole number: a width of 5 would give 2 columns of red and 3 of blue.
    void Paint(IDrawSurface& surface) const
    {
        const int half = m_size.width / 2;
        surface.GetSource().SetRGB(1, 0, 0);
        FillRectangle(surface, Tessik::Core::C2DRectangle(0, 0, half, m_size.height));
        surface.GetSource().SetRGB(0, 0, 1);
        FillRectangle(surface, Tessik::Core::C2DRectangle(half, 0, m_size.width - half, m_size.height));
    }

    C2DSize m_size;
    bool m_acceptsOpacity;
};

// Exact values on purpose: a pixel blended at an edge counts neither as red nor as blue.
bool IsRed(const CImageSurface& s, int x, int y)
{
    return s.Red(x, y) == 255 && s.Blue(x, y) == 0 && s.Alpha(x, y) == 255;
}
bool IsBlue(const CImageSurface& s, int x, int y)
{
    return s.Blue(x, y) == 255 && s.Red(x, y) == 0 && s.Alpha(x, y) == 255;
}

// Keeps a picture to look at; the checks read the surface and not this file.
void Save(const CImageSurface& s, const char* name)
{
    cairo_surface_write_to_png(s.image, Tessik::Tests::TempPath(name).c_str());
}

} // namespace

TEST(ImageGraphics, NaturalSizeAndStretchFlags)
{
    CImageGraphics graphics;
    graphics.SetSize(C2DSize(20, 10));
    CImageSurface empty(20, 10);
    graphics.Draw(*empty.surface);
    EXPECT_EQ(empty.CountInk(), 0);
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_EQ(graphics.GetImageSize(), C2DSize(0, 0));

    auto* image = new CTwoColourImage(10, 10);
    graphics.SetImage(image, true);
    CImageSurface natural(20, 10);
    graphics.Draw(*natural.surface);
    EXPECT_TRUE(IsRed(natural, 2, 5));
    EXPECT_TRUE(IsBlue(natural, 7, 5));
    EXPECT_EQ(natural.Alpha(15, 5), 0u) << "the image covers the left half only";
    EXPECT_TRUE(graphics.IsTransparent()) << "even an opaque image leaves part of the area";

    // Ten image columns now cover twenty, so the border between the colours moves from 5 to 10: 8
    // is still red, 12 already blue.
    graphics.SetHorizontalStretch(true);
    CImageSurface stretched(20, 10);
    graphics.Draw(*stretched.surface);
    EXPECT_TRUE(IsRed(stretched, 8, 5));
    EXPECT_TRUE(IsBlue(stretched, 12, 5));
    EXPECT_TRUE(IsBlue(stretched, 19, 5));
    EXPECT_FALSE(image->pad) << "edge padding only while the stretched image draws";

    // At the image's own size nothing is left uncovered, so an opaque image makes the whole
    // drawing opaque.
    graphics.FitSizeToImage();
    C2DSize size;
    EXPECT_EQ(graphics.GetSize(size), C2DSize(10, 10));
    EXPECT_FALSE(graphics.IsTransparent());
}

TEST(ImageGraphics, TiledCopiesAndHits)
{
    CImageGraphics graphics;
    auto* image = new CTwoColourImage(10, 10);
    graphics.SetImage(image, true);
    graphics.SetDrawMode(kImageTiled);
    // Copies start at 0, 10 and 20, and the third is cut off at 25 inside its red half, which is
    // why blue is looked for at 7 and 17 only.
    graphics.SetSize(C2DSize(25, 10));
    CImageSurface tiled(25, 10);
    graphics.Draw(*tiled.surface);
    Save(tiled, "tiled.png");
    for (int x : {2, 12, 22})
        EXPECT_TRUE(IsRed(tiled, x, 5)) << x;
    for (int x : {7, 17})
        EXPECT_TRUE(IsBlue(tiled, x, 5)) << x;
    EXPECT_EQ(graphics.GetCache().GetSize(), C2DSize(25, 10));

    // A repaint at the same scale only paints the cache; a new scale renders it again.
    const int draws = image->draws;
    CImageSurface again(25, 10);
    graphics.Draw(*again.surface);
    EXPECT_EQ(image->draws, draws);
    CImageSurface doubled(50, 20);
    doubled.surface->GetTransform().Scale(2, 2);
    graphics.Draw(*doubled.surface);
    EXPECT_EQ(graphics.GetCache().GetSize(), C2DSize(50, 20));
    // Device 38 is 19 in the drawing, column 9 of the second copy.
    EXPECT_TRUE(IsBlue(doubled, 38, 10));

    EXPECT_TRUE(graphics.HitTest(C2DPoint(23, 5))) << "tested in the image at (3, 5)";
    EXPECT_FALSE(graphics.HitTest(C2DPoint(-1, 5)));

    // Opacity is applied by the drawer in the cached modes.
    EXPECT_TRUE(graphics.SetOpacity(0.5));
    CImageSurface half(25, 10);
    graphics.Draw(*half.surface);
    // Half of 255 is 127.5, so the tolerance accepts either rounding.
    EXPECT_NEAR(double(half.Alpha(22, 5)), 128, 1);
}

TEST(ImageGraphics, StretchedCacheAtDeviceScale)
{
    CImageGraphics graphics;
    auto* image = new CTwoColourImage(10, 10);
    graphics.SetImage(image, true);
    graphics.SetDrawMode(kImageStretched);
    // At scale 1.5 this is 60 by 30 pixels with the colours meeting at device 30; the checks at 28
    // and 32 keep clear of smoothing there.
    graphics.SetSize(C2DSize(40, 20));
    CImageSurface scaled(60, 30);
    scaled.surface->GetTransform().Scale(1.5, 1.5);
    graphics.Draw(*scaled.surface);
    Save(scaled, "stretched.png");
    EXPECT_EQ(graphics.GetCache().GetSize(), C2DSize(60, 30));
    EXPECT_TRUE(IsRed(scaled, 28, 15));
    EXPECT_TRUE(IsBlue(scaled, 32, 15));
    EXPECT_TRUE(IsBlue(scaled, 59, 29));
    EXPECT_EQ(image->draws, 1);

    CImageSurface repaint(60, 30);
    repaint.surface->GetTransform().Scale(1.5, 1.5);
    graphics.Draw(*repaint.surface);
    EXPECT_EQ(image->draws, 1);
    graphics.SetSize(C2DSize(20, 20));
    // Drawn twice after the resize: the first draw renders the cache at 20 * 1.5 = 30 pixels, the
    // second must reuse it. Only the count and the cache size matter, as the surface still holds
    // the earlier picture.
    graphics.Draw(*repaint.surface);
    graphics.Draw(*repaint.surface);
    EXPECT_EQ(image->draws, 2) << "a new size renders the cache once";
    EXPECT_EQ(graphics.GetCache().GetSize(), C2DSize(30, 30));

    // Points of the drawing map back into the image.
    EXPECT_TRUE(graphics.HitTest(C2DPoint(19, 19)));
    // The right edge itself is outside: with a width of 20, the point 19 hits and 20 does not.
    EXPECT_FALSE(graphics.HitTest(C2DPoint(20, 5)));
}

TEST(ImageGraphics, EdgesSnapOnFractionalScalesOnly)
{
    struct Case
    {
        double scale;
        int flags;
        bool snapped;
    };
    const Case cases[] = {{1.25, 15, true}, {1.25, 0, false}, {1.0, 15, false}, {2.0, 15, false}};
    for (const Case& c : cases) {
        CImageGraphics graphics;
        graphics.SetImage(new CTwoColourImage(10, 10), true);
        graphics.SetHorizontalStretch(true);
        graphics.SetVerticalStretch(true);
        graphics.SetPixelSnapEdges(c.flags);
        graphics.SetSize(C2DSize(10, 10));
        CImageSurface target(30, 30);
        target.surface->GetTransform().Scale(c.scale, c.scale);
        // Set after the scale, so the offset is scaled too: at 1.25 the left edge lies at 0.375,
        // and an edge left there covers just part of pixel 0, whose alpha then stays below 255.
        target.surface->GetTransform().Translate(0.3, 0.3);
        graphics.Draw(*target.surface);
        // The left edge lies at device 0.3 x scale: a whole pixel only when it moved.
        EXPECT_EQ(target.Alpha(0, 5) == 255, c.snapped) << c.scale << " flags " << c.flags;
    }
}

TEST(ImageGraphics, OpacityInNaturalModeIsTheResourcesChoice)
{
    CImageGraphics graphics;
    graphics.SetImage(new CTwoColourImage(10, 10, false), true);
    graphics.SetSize(C2DSize(10, 10));
    EXPECT_FALSE(graphics.SetOpacity(0.5));
    CImageSurface opaque(10, 10);
    graphics.Draw(*opaque.surface);
    // The refused opacity must not be applied by other means either.
    EXPECT_EQ(opaque.Alpha(5, 5), 255u);
    EXPECT_TRUE(CImageGraphics().SetOpacity(0.5)) << "the empty resource accepts any opacity";

    // Replacing the image: the old one goes when owned, a borrowed one stays the caller's.
    CTwoColourImage borrowed(4, 4);
    graphics.SetImage(&borrowed, false);
    EXPECT_EQ(graphics.GetImageSize(), C2DSize(4, 4));
    // The borrowed image is declared after the graphics and destroyed before it, so it has to be
    // let go here.
    graphics.SetImage(nullptr, false);
    EXPECT_EQ(graphics.GetImageSize(), C2DSize(0, 0));
}
