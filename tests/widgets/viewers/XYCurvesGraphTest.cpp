// The XY curves graph: points from two curves side by side as dots or a polyline, the counts that draw
// nothing, counts held to a bound, unbound curves and the extra pixels of a zoom.
#include "PlotFixture.h"

#include "widgets/viewers/PlotGeometry.h"
#include "widgets/viewers/XYCurvesGraph.h"

#include <climits>

using namespace Tessik;
using DataModel::GUIWidgets::CXYCurvesGraphics;
using DataModel::GUIWidgets::CXYCurvesViewer;
using PlotTest::CCurveModel;
using PlotTest::Picture;
using PlotTest::Rows;

namespace {

// x = t and y = t²: points from the bottom left to the top right of an 11 x 11 area.
struct XYFixture
{
    XYFixture() : x([](double t) { return t; }), y([](double t) { return t * t; }), viewer(&x.curve, &y.curve)
    {
        Graphics().SetSize(Core::C2DSize(11, 11));
    }
    CXYCurvesGraphics& Graphics() { return viewer.GetXYCurvesGraphics(); }
    std::string Draw()
    {
        Tests::CImageSurface image(11, 11);
        Graphics().Draw(*image.surface);
        return Picture(image);
    }

    CCurveModel x;
    CCurveModel y;
    CXYCurvesViewer viewer;
};

} // namespace

TEST(XYCurvesGraphTest, PointsAreDotsOrSegments)
{
    const std::string nothing =
        Rows({"...........", "...........", "...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...........", "..........."});
    const struct
    {
        int style;
        int count;
        double width;
        std::string picture;
    } cases[] = {
        // (0, 10), (5, 7.5) and (10, 0) in pixel corners: squares of side 2 centred on them.
        {CXYCurvesGraphics::kDots, 3, 2,
         Rows({".........##", "...........", "...........", "...........", "...........", "...........", "....##.....",
               "....##.....", "...........", "#..........", "#.........."})},
        {CXYCurvesGraphics::kDots, 3, 0, nothing},
        {CXYCurvesGraphics::kCurve, 2, 1,
         Rows({".........#.", "........#..", ".......#...", "......#....", ".....#.....", "....#......", "...#.......",
               "..#........", ".#.........", "#..........", "..........."})},
        {CXYCurvesGraphics::kCurve, 1, 1, nothing},
        {CXYCurvesGraphics::kCurve, 0, 1, nothing},
        {CXYCurvesGraphics::kDots, -4, 2, nothing},
    };
    for (const auto& c : cases) {
        XYFixture f;
        f.Graphics().SetGraphStyle(c.style);
        f.Graphics().SetPositionsCount(c.count);
        f.Graphics().SetLineWidth(c.width);
        EXPECT_EQ(f.Draw(), c.picture) << "style " << c.style << " count " << c.count;
    }
}

TEST(XYCurvesGraphTest, CountsAreBoundedAndUnboundCurvesStayOnOneSpot)
{
    XYFixture f;
    f.Graphics().SetPositionsCount(INT_MAX);
    f.Draw();
    EXPECT_LE(f.x.function->arguments.size(), 11u * DataModel::GUIWidgets::kMaxSamplesPerPixel);
    EXPECT_EQ(f.x.function->arguments.size(), f.y.function->arguments.size());

    // Without curves every point is at the Y axes' default positions: the bottom left corner.
    CXYCurvesViewer unbound;
    auto& drawer = unbound.GetXYCurvesGraphics();
    drawer.SetSize(Core::C2DSize(11, 11));
    drawer.SetLineWidth(2);
    Tests::CImageSurface image(11, 11);
    drawer.Draw(*image.surface);
    EXPECT_EQ(image.CountInk(), 2);
    EXPECT_GT(image.Alpha(0, 9), 0u);
    EXPECT_GT(image.Alpha(0, 10), 0u);
}

TEST(XYCurvesGraphTest, ZoomOfTheValueAxesTellsTheExtraPixels)
{
    XYFixture f;
    int extra = 0;
    Tests::CScopedListener onExtra(f.Graphics().GetExtraPixelsChangedEvent(), [&] { ++extra; });
    PlotTest::CRedrawCount redraws(f.Graphics());
    f.viewer.GetXBinding().GetYAxisConfig().SetZoom(2);
    f.viewer.GetYBinding().GetYAxisConfig().SetZoom(4);
    EXPECT_EQ(extra, 2);
    EXPECT_DOUBLE_EQ(f.Graphics().GetXExtraPixels(), 11);
    EXPECT_DOUBLE_EQ(f.Graphics().GetYExtraPixels(), 33);
    EXPECT_EQ(redraws.count, 2);
    f.Graphics().SetPositionsCount(1024);
    f.Graphics().SetGraphStyle(CXYCurvesGraphics::kDots);
    EXPECT_EQ(redraws.count, 2);
}
