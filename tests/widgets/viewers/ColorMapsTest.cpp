// The colour scale and the surface colour map: bands and ramps in both orientations, premultiplied pixels
// at an opacity below 1, the grids sampled for rates and discrete positions, and images that grow but never
// shrink.
#include "PlotFixture.h"

#include "widgets/viewers/ColorMapPixels.h"
#include "widgets/viewers/ColorScale.h"
#include "widgets/viewers/SurfaceColorMap.h"

#include <set>

using namespace Tessik;
using DataModel::GUIWidgets::CGUIColorScaleViewer;
using DataModel::GUIWidgets::CGUISurfaceColorMap;
using DataModel::Objects::CParamInfo;

namespace {

// Reads one packed pixel of a strip or image. A bitmap with no pixels to read gives 0, a word that
// no case below expects, so a missing picture fails the comparison. The cast only serves the
// accessor, which takes a mutable bitmap; nothing is written through it.
std::uint32_t Word(const Graphics::CDIBBitmap* bitmap, int x, int y)
{
    DataModel::GUIWidgets::CPixelWords words(const_cast<Graphics::CDIBBitmap*>(bitmap));
    return words.IsEmpty() ? 0 : words.At(x, y);
}

// Each byte within 1: the 2D library's filter rounds.
bool Near(std::uint32_t a, std::uint32_t b)
{
    // The bytes are compared one by one, so 0x80808080 and 0x807F7F7F count as near although the
    // whole words lie far apart.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

} // namespace

// The strip's words must match exactly, while the stretched picture is only held to Near, since
// the filter may round.
TEST(ColorScaleTest, BandsRunFromLowToHighAlongTheScale)
{
    const struct
    {
        int orientation;
        // Equal ends leave no range to divide by: the 0.5 to 0.5 case expects the low colour in
        // every band.
        double min, max;
        // Opacity 0.5 makes alpha 0x80, and each channel is scaled by it: the middle grey 127
        // becomes 127 * 128 / 255, about 64, hence 0x40.
        double opacity;
        std::uint32_t first, middle, last; // strip words in strip order
    } cases[] = {
        {0, 0, 1, 1.0, 0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF},
        // Vertical strips start at the top: the high colour.
        {1, 0, 1, 1.0, 0xFFFFFFFF, 0xFF7F7F7F, 0xFF000000},
        {0, 0.5, 0.5, 1.0, 0xFF000000, 0xFF000000, 0xFF000000},
        // Premultiplied, as the 2D library reads the words.
        {0, 0, 1, 0.5, 0x80000000, 0x80404040, 0x80808080},
    };
    for (const auto& c : cases) {
        CParamInfo info(2, c.min, c.max, c.min);
        CGUIColorScaleViewer scale(&info);
        // Three positions fall at 0, 0.5 and 1 of the range, which gives the low, middle and high
        // words of the table.
        scale.GetScale().SetPositionsCount(3);
        auto& drawer = scale.GetColorScaleGraphics();
        drawer.SetOrientation(c.orientation);
        drawer.SetOpacity(c.opacity);
        const bool vertical = c.orientation != 0;
        // 31 pixels a band: the centre pixel of each samples its band alone.
        drawer.SetSize(vertical ? Core::C2DSize(10, 93) : Core::C2DSize(93, 10));
        Tests::CImageSurface image(vertical ? 10 : 93, vertical ? 93 : 10);
        drawer.Draw(*image.surface);
        // The strip is one pixel thick, so the index runs along the scale and the other coordinate
        // stays 0.
        const auto word = [&](int i) { return Word(drawer.GetStrip(), vertical ? 0 : i, vertical ? i : 0); };
        EXPECT_EQ(word(0), c.first) << c.orientation << " " << c.opacity;
        EXPECT_EQ(word(1), c.middle);
        EXPECT_EQ(word(2), c.last);
        // In the picture each band's colour stands at the band's centre.
        for (int band = 0; band < 3; ++band) {
            // Bands of 31 pixels have their centres at 15, 46 and 77.
            const int at = 15 + 31 * band;
            EXPECT_TRUE(Near(image.Pixel(vertical ? 0 : at, vertical ? at : 0), word(band))) << band;
        }
    }
}

TEST(ColorScaleTest, TheStripGrowsButNeverShrinksAndColoursRedraw)
{
    CParamInfo info(2, 0, 1, 0);
    CGUIColorScaleViewer scale(&info);
    auto& drawer = scale.GetColorScaleGraphics();
    // The last pass goes back to 200 pixels and must still find the strip of 300 from the pass
    // before.
    for (const auto& [width, held] : {std::pair{200, 200}, std::pair{300, 300}, std::pair{200, 300}}) {
        drawer.SetSize(Core::C2DSize(width, 10));
        Tests::CImageSurface image(width, 10);
        drawer.Draw(*image.surface);
        ASSERT_NE(drawer.GetStrip(), nullptr);
        EXPECT_EQ(drawer.GetStrip()->GetSize(), Core::C2DSize(held, 1));
        EXPECT_EQ(Word(drawer.GetStrip(), 0, 0), 0xFF000000u) << width;
        // In the last pass this is pixel 199 of a strip of 300. It is nearly white only if the
        // ramp spans the drawn width; spread over the held 300 it would be about 0xA9.
        EXPECT_GT(Word(drawer.GetStrip(), width - 1, 0), 0xFFFDFDFDu) << width;
    }
    PlotTest::CRedrawCount redraws(drawer);
    drawer.SetLowColor(Core::CColor(0, 0, 0));
    drawer.SetOrientation(0);
    EXPECT_EQ(redraws.count, 1);

    // A viewer with no parameter behind it has no range to show, and its drawing must leave the
    // image untouched.
    CGUIColorScaleViewer unbound;
    unbound.GetColorScaleGraphics().SetSize(Core::C2DSize(50, 10));
    Tests::CImageSurface image(50, 10);
    unbound.GetColorScaleGraphics().Draw(*image.surface);
    EXPECT_EQ(image.CountInk(), 0);
}

namespace {

struct SurfaceFixture
{
    explicit SurfaceFixture(std::function<double(double, double)> f)
        : function(new PlotTest::CLambdaSurface(std::move(f))), surface(function, true), map(&surface)
    {
        surface.GetWritableInfo().SetXInfo(CParamInfo(2, 0, 1, 0));
        surface.GetWritableInfo().SetYInfo(CParamInfo(2, 0, 1, 0));
        surface.GetWritableInfo().SetZInfo(CParamInfo(2, 0, 1, 0));
        map.GetBinding().Connect(&surface);
    }
    // Members are initialised in this order, and each of the later two takes the one before it, so
    // the order must stay. The pointer is kept to read back the arguments the function was called
    // with.
    PlotTest::CLambdaSurface* function;
    DataModel::Objects::CCaptureSurface surface;
    CGUISurfaceColorMap map;
};

} // namespace

// Orientation 1 swaps the axes: x then rises from bottom to top, as y does in orientation 0.
TEST(SurfaceColorMapTest, RampsFollowTheAxesInBothOrientations)
{
    const struct
    {
        bool zIsX;
        int orientation;
        bool blackAtLeft, blackAtBottom; // where the low end lies
    } cases[] = {{true, 0, true, false}, {true, 1, false, true}, {false, 0, false, true}};
    for (const auto& c : cases) {
        SurfaceFixture f([&](double x, double y) { return c.zIsX ? x : y; });
        f.map.GetDrawer().SetOrientation(c.orientation);
        f.map.GetDrawer().SetSize(Core::C2DSize(40, 40));
        Tests::CImageSurface image(40, 40);
        f.map.GetDrawer().Draw(*image.surface);
        PlotTest::SavePng(image, "surface-" + std::to_string(c.zIsX) + std::to_string(c.orientation));
        // The probes sit one pixel inside the edges, halfway along them. A pixel is 1/40 of the
        // ramp, about 6 of 255, which the bounds 10 and 245 allow for.
        const unsigned left = image.Red(1, 20), right = image.Red(38, 20);
        const unsigned top = image.Red(20, 1), bottom = image.Red(20, 38);
        if (c.blackAtLeft) {
            EXPECT_LT(left, 10u);
            EXPECT_GT(right, 245u);
            // Across the ramp the colour must not change.
            EXPECT_NEAR(top, bottom, 2);
        } else {
            EXPECT_LT(bottom, 10u) << c.zIsX << c.orientation;
            EXPECT_GT(top, 245u);
            EXPECT_NEAR(left, right, 2);
        }
        EXPECT_EQ(image.Alpha(0, 0), 255u);
        EXPECT_EQ(image.Alpha(39, 39), 255u);
    }
}

TEST(SurfaceColorMapTest, TheGridFollowsTheRateOrTheDiscretePositions)
{
    {
        SurfaceFixture f([](double x, double) { return x; });
        f.map.GetDrawer().SetSize(Core::C2DSize(100, 50));
        f.map.GetDrawer().SetSampleRate(0.5f);
        Tests::CImageSurface image(100, 50);
        f.map.GetDrawer().Draw(*image.surface);
        // Half a sample per pixel makes 50 columns by 25 rows, with the function called once per
        // node, while the image keeps the full 100 by 50.
        EXPECT_EQ(f.function->arguments.size(), 50u * 25u);
        EXPECT_EQ(f.map.GetDrawer().GetImage()->GetSize(), Core::C2DSize(100, 50));
        // Stretched, the grid still reaches every edge opaque.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{0, 49}, std::pair{99, 49}})
            EXPECT_EQ(image.Alpha(x, y), 255u) << x << "," << y;
    }
    {
        SurfaceFixture f([](double x, double) { return x; });
        // This info has the discrete positions 0, 1, 2 and 3, so x is sampled there and not once
        // per pixel of the width.
        f.surface.GetWritableInfo().SetXInfo(CParamInfo(1, 0, 3, 0));
        f.map.GetDrawer().SetSize(Core::C2DSize(30, 20));
        f.map.GetDrawer().SetOpacity(0.5);
        f.map.GetDrawer().GetXExtraPixels();
        Tests::CImageSurface image(30, 20);
        f.map.GetDrawer().Draw(*image.surface);
        // The set folds the repeats of each row, leaving the distinct x values.
        std::set<double> columns;
        for (const auto& [x, y] : f.function->arguments)
            columns.insert(x);
        EXPECT_EQ(columns, (std::set<double>{0, 1, 2, 3}));
        // Alpha 128 throughout, the colour premultiplied by it.
        EXPECT_EQ(Word(f.map.GetDrawer().GetImage(), 3, 0), 0x80808080u);
        // The image holds one pixel per position here: column 0 is the low colour, while column 3,
        // whose value 3 exceeds the z range of 0 to 1, takes the high one.
        EXPECT_EQ(Word(f.map.GetDrawer().GetImage(), 0, 19), 0x80000000u);
    }
    {
        SurfaceFixture f([](double x, double) { return x; });
        f.map.GetDrawer().SetSize(Core::C2DSize(300, 20));
        int extra = 0;
        Tests::CScopedListener onExtra(f.map.GetDrawer().GetExtraPixelsChangedEvent(), [&] { ++extra; });
        f.map.GetBinding().GetXAxisConfig().SetZoom(2);
        EXPECT_EQ(extra, 1);
        // At zoom 2 the axis is 600 pixels long, 300 more than the drawer shows.
        EXPECT_DOUBLE_EQ(f.map.GetDrawer().GetXExtraPixels(), 300);
        // A rate no screen can show is held to the bitmap limit.
        f.map.GetDrawer().SetSampleRate(1e6f);
        f.map.GetDrawer().SetSize(Core::C2DSize(3, 2));
        // Cleared so that the count covers the next drawing alone.
        f.function->arguments.clear();
        Tests::CImageSurface image(3, 2);
        f.map.GetDrawer().Draw(*image.surface);
        // The held rate comes to four samples per pixel each way: 3 * 4 by 2 * 4.
        EXPECT_EQ(f.function->arguments.size(), 12u * 8u);
    }
}
