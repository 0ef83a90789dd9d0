// The curve graph: the three styles in pixels in both orientations, values that are not finite, the
// samples taken for each kind of X axis, culling to the clip, repaints of only what a change moves (and
// frame after frame over a backdrop), the cases that draw nothing, hit tests and the extra pixels of a zoom.
#include "PlotFixture.h"

#include "math/Constants.h"
#include "math/LUTFunction.h"
#include "widgets/viewers/CurveGraph.h"
#include "widgets/viewers/PlotGeometry.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace Tessik;
using DataModel::GUIWidgets::CColumnSpanStroker;
using DataModel::GUIWidgets::CCurveGraphics;
using DataModel::GUIWidgets::CGUICurveViewer;
using PlotTest::CCurveModel;
using PlotTest::Picture;
using PlotTest::Rows;

namespace {

struct CurveGraphFixture
{
    explicit CurveGraphFixture(std::function<double(double)> f, double yDefault = 0)
        : model(std::move(f), 0, 1, yDefault), widget(&model.curve)
    {
        Graphics().SetSize(Core::C2DSize(11, 11));
    }
    CCurveGraphics& Graphics() { return widget.GetCurveGraphics(); }
    std::string Draw(int width = 11, int height = 11)
    {
        Tests::CImageSurface image(width, height);
        Graphics().Draw(*image.surface);
        return Picture(image);
    }

    CCurveModel model;
    CGUICurveViewer widget;
};

// Paints the graph over what an image shows, in an area cleared first, as the painter's backdrop does.
void Repaint(CCurveGraphics& graphics, Tests::CImageSurface& shown, const Core::C2DRectangle& area)
{
    cairo_t* context = shown.Context();
    cairo_save(context);
    cairo_rectangle(context, area.x, area.y, area.width, area.height);
    cairo_clip(context);
    cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
    cairo_paint(context);
    cairo_set_operator(context, CAIRO_OPERATOR_OVER);
    graphics.Draw(*shown.surface);
    cairo_restore(context);
}

// A curve of 100 samples that runs just below the area from sample 30 to 90 and, from 50 to 70, is a shelf at
// top or a zigzag between top and bottom, whose sharp joins' miters reach a wide line into the bottom rows.
std::function<double(double)> ShelfBelowTheArea(double top, double bottom)
{
    return [=](double x) {
        const int k = static_cast<int>(std::lround(x * 99));
        if (k < 30 || k > 90)
            return 0.5 + 0.3 * std::sin(x * 9);
        if (k < 50 || k > 70)
            return -0.1;
        return k % 2 == 1 ? bottom : top;
    };
}

// Far below the area from sample 30 to 90, but for samples 50 to 70 at the given value.
std::function<double(double)> FarBelowAround(double middle)
{
    return [=](double x) {
        const int k = static_cast<int>(std::lround(x * 99));
        if (k < 30 || k > 90)
            return 0.5 + 0.3 * std::sin(x * 9);
        return k >= 50 && k <= 70 ? middle : -2.0;
    };
}

// A fresh 100x40 graph of the curve at the width, anti-aliased.
std::unique_ptr<CurveGraphFixture> MakeWideGraph(const std::function<double(double)>& f, double width)
{
    auto graph = std::make_unique<CurveGraphFixture>(f);
    graph->Graphics().SetSize(Core::C2DSize(100, 40));
    graph->Graphics().SetLineWidth(width);
    graph->Graphics().SetAntiAlias(true);
    return graph;
}

// What an image shows must be the picture a fresh graph of the curve at the width paints.
void ExpectShowsAFreshPaint(const Tests::CImageSurface& shown, const std::function<double(double)>& f, double width,
                            const std::string& name)
{
    Tests::CImageSurface expected(100, 40);
    MakeWideGraph(f, width)->Graphics().Draw(*expected.surface);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(shown.Pixel(x, y), expected.Pixel(x, y)) << name << " " << x << "," << y;
}

} // namespace

TEST(CurveGraphTest, StylesDrawTheirShapesInBothOrientations)
{
    const struct
    {
        int style;
        bool vertical;
        double yDefault;
        std::string picture;
    } cases[] = {
        // The line ends at the last point's pixel centre, which the rasteriser leaves out.
        {CCurveGraphics::kCurve, false, 0,
         Rows({"...........", ".........#.", "........#..", ".......#...", "......#....", ".....#.....", "....#......",
               "...#.......", "..#........", ".#.........", "#.........."})},
        {CCurveGraphics::kCurve, true, 0,
         Rows({"...........", ".#.........", "..#........", "...#.......", "....#......", ".....#.....", "......#....",
               ".......#...", "........#..", ".........#.", "..........#"})},
        // Bars from the origin row at 0.5; the sample on the origin draws nothing.
        {CCurveGraphics::kBarGraph, false, 0.5,
         Rows({"..........#", ".........##", "........###", ".......####", "......#####", "#####......", "####.......",
               "###........", "##.........", "#..........", "..........."})},
        // The area reaches the pixel centres of the origin row and the last column.
        {CCurveGraphics::kFilled, false, 0,
         Rows({"..........#", "...........", ".........#.", "........##.", ".......###.", "......####.", ".....#####.",
               "....######.", "...#######.", "..########.", "..........."})},
        {CCurveGraphics::kFilled, true, 0,
         Rows({"...........", "#..........", "##.........", "###........", "####.......", "#####......", "######.....",
               "#######....", "########...", "#########..", "..........."})},
        {7, false, 0,
         Rows({"...........", "...........", "...........", "...........", "...........", "...........", "...........",
               "...........", "...........", "...........", "..........."})},
    };
    for (const auto& c : cases) {
        CurveGraphFixture graph([](double x) { return x; }, c.yDefault);
        graph.Graphics().SetGraphStyle(c.style);
        graph.widget.GetBinding().SetVertical(c.vertical);
        EXPECT_EQ(graph.Draw(), c.picture) << "style " << c.style << (c.vertical ? " vertical" : "");
    }
}

TEST(CurveGraphTest, ValuesBeyondTheScaleLandOutsideTheArea)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const std::string empty =
        Rows({"...........", "...........", "...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...........", "..........."});
    // Flat lines at every value, then a spike at 0.4 that must stay a spike above the line, however far.
    const struct
    {
        double value;
        double spike;
        int bottomInk; // ink in the rows below the line
    } cases[] = {{kInf, kInf, 0}, {-kInf, -kInf, 0}, {nan, nan, 0},  {1e12, 1e12, 0},
                 {0.5, kInf, 0},  {0.5, 1e12, 0},    {0.5, -1e12, 1}};
    for (const auto& c : cases) {
        CurveGraphFixture graph([&](double x) { return std::fabs(x - 0.4) < 1e-9 ? c.spike : c.value; });
        Tests::CImageSurface image(11, 11);
        graph.Graphics().Draw(*image.surface);
        if (!std::isfinite(c.value) || c.value > 1) {
            EXPECT_EQ(Picture(image), empty) << c.value;
            continue;
        }
        int below = 0;
        for (int y = 6; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                below += image.Alpha(x, y) != 0 ? 1 : 0;
        EXPECT_GT(image.Alpha(1, 5), 0u) << c.spike;
        EXPECT_EQ(below > 0 ? 1 : 0, c.bottomInk) << c.spike;
    }
}

// Positions at and past the far bound, and those that are not finite, land where the graph draws them.
TEST(CurveGraphTest, PositionsAreHeldWithinTheFarBound)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        double position, held;
    } cases[] = {{0.25, 0.25}, {100, 100},  {-100, -100},  {100.5, 100},        {-100.5, -100},
                 {1e300, 100}, {kInf, 2.0}, {-kInf, -1.0}, {std::nan(""), -1.0}};
    for (const auto& c : cases)
        EXPECT_EQ(DataModel::GUIWidgets::SanitizePosition(c.position), c.held) << c.position;
    EXPECT_TRUE(std::signbit(DataModel::GUIWidgets::SanitizePosition(-0.0)));
}

TEST(CurveGraphTest, SamplesFollowTheRateOrTheDiscretePositions)
{
    const struct
    {
        float rate;
        int positions; // -1 continuous
        std::vector<double> arguments;
    } cases[] = {
        {1.0f, -1, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
        {0.5f, -1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        // Samples that fall short of the last pixel: the curve's end closes the line.
        {0.3f, -1, {0, 1 / 3.0, 2 / 3.0, 1}},
        {1.0f, 2, {0, 1}},
        {1.0f, 3, {0, 0.5, 1}},
    };
    for (const auto& c : cases) {
        CurveGraphFixture graph([](double x) { return x; });
        graph.Graphics().SetSampleRate(c.rate);
        if (c.positions != -1) {
            graph.model.curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(1, 0, c.positions - 1, 0));
            graph.model.function->arguments.clear();
        }
        graph.Draw();
        const std::vector<double>& seen = graph.model.function->arguments;
        ASSERT_EQ(seen.size(), c.arguments.size()) << c.rate << " " << c.positions;
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i] / (c.positions == -1 ? 1 : c.positions - 1), c.arguments[i], 1e-6) << i;
    }
}

TEST(CurveGraphTest, APartialRepaintEvaluatesOnlyTheClippedStretch)
{
    for (bool vertical : {false, true}) {
        for (int style : {CCurveGraphics::kCurve, CCurveGraphics::kBarGraph, CCurveGraphics::kFilled}) {
            CurveGraphFixture graph([](double x) { return 0.5 + 0.4 * std::sin(x * 20); }, 0.5);
            graph.Graphics().SetSize(Core::C2DSize(vertical ? 40 : 100, vertical ? 100 : 40));
            graph.Graphics().SetGraphStyle(style);
            graph.widget.GetBinding().SetVertical(vertical);
            Tests::CImageSurface whole(vertical ? 40 : 100, vertical ? 100 : 40);
            graph.Graphics().Draw(*whole.surface);
            EXPECT_EQ(graph.model.function->arguments.size(), 100u);

            // Columns (or rows) 40 to 49 only.
            graph.model.function->arguments.clear();
            Tests::CImageSurface part(vertical ? 40 : 100, vertical ? 100 : 40);
            if (vertical)
                cairo_rectangle(part.Context(), 0, 40, 40, 10);
            else
                cairo_rectangle(part.Context(), 40, 0, 10, 40);
            cairo_clip(part.Context());
            graph.Graphics().Draw(*part.surface);
            const std::vector<double>& seen = graph.model.function->arguments;
            EXPECT_LE(seen.size(), 13u) << style << vertical;
            for (double x : seen) {
                EXPECT_GE(x * 99, 38 - 1e-9) << style << vertical;
                EXPECT_LE(x * 99, 51 + 1e-9) << style << vertical;
            }
            for (int i = 40; i < 50; ++i)
                for (int j = 0; j < 40; ++j) {
                    const int x = vertical ? j : i;
                    const int y = vertical ? i : j;
                    ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y << " style " << style;
                }
        }
    }
}

TEST(CurveGraphTest, AChangeRepaintsOnlyTheStretchOfLineItMoves)
{
    // A base curve with a dip far below the area from 0.78 to 0.87; each change moves one stretch.
    const auto curve = [](double bump, double from, double to, double dip) {
        return [=](double x) {
            if (x >= 0.78 && x <= 0.87)
                return x >= 0.8 && x <= 0.85 ? dip : -5.0;
            return 0.5 + 0.3 * std::sin(x * 9) + (x >= from && x <= to ? bump : 0.0);
        };
    };
    // A gentle wave that a change lifts by less than a pixel over most of its length.
    const auto wave = [](double lift) {
        return [=](double x) { return 0.5 + 0.04 * std::sin(x * 9) + (x >= 0.05 && x <= 0.95 ? lift : 0.0); };
    };
    // A low line with a spike at sample 50 narrow enough to be joined by a miter that reaches far above it.
    const auto spike = [](double rise) {
        return [=](double x) { return std::lround(x * 99) == 50 ? 0.3 + rise / 39 : 0.3; };
    };
    const struct
    {
        const char* name;
        std::function<double(double)> before, after;
        int from, to; // the columns that must be repainted; none when from > to
    } cases[] = {
        {"bump", curve(0, 0, 0, -5), curve(0.2, 0.5, 0.55, -5), 49, 56},
        {"below the area", curve(0, 0, 0, -5), curve(0, 0, 0, -6), 1, 0},
        {"unchanged", curve(0, 0, 0, -5), curve(0, 0, 0, -5), 1, 0},
        {"band", wave(0), wave(0.02), 5, 95},
        {"sharp join", spike(7), spike(7.5), 49, 51},
    };
    for (bool vertical : {false, true})
        for (double width : {1.0, 2.5})
            for (const auto& c : cases) {
                const std::string name = std::string(c.name) + (vertical ? " vertical " : " ") + std::to_string(width);
                CurveGraphFixture graph([](double) { return 0.0; });
                const int length = 100, breadth = 40;
                const int w = vertical ? breadth : length, h = vertical ? length : breadth;
                graph.Graphics().SetSize(Core::C2DSize(w, h));
                graph.Graphics().SetLineWidth(width);
                graph.Graphics().SetAntiAlias(true);
                graph.widget.GetBinding().SetVertical(vertical);
                Tests::CImageSurface shown(w, h);
                const auto repaint = [&](const Core::C2DRectangle& area) { Repaint(graph.Graphics(), shown, area); };
                const Core::C2DRectangle whole(0, 0, w, h);
                repaint(whole);
                // The curve as shown, after a first change.
                graph.model.curve.SetValue(PlotTest::CLambdaCurve(c.before));
                repaint(whole);

                PlotTest::CRedrawCount redraws(graph.Graphics());
                graph.model.curve.SetValue(PlotTest::CLambdaCurve(c.after));
                if (c.from > c.to) {
                    EXPECT_EQ(redraws.count, 0) << name;
                    continue;
                }
                ASSERT_EQ(redraws.count, 1) << name;
                const Core::C2DRectangle area = redraws.areas.front();
                const int start = vertical ? area.y : area.x, extent = vertical ? area.height : area.width;
                EXPECT_LE(start, c.from) << name;
                EXPECT_GE(start + extent, c.to) << name;
                EXPECT_LE(extent, c.to - c.from + 2 * (5 * width + 4)) << name;

                // The area repainted over what was shown gives the picture of the changed curve (a vertical
                // graph is stroked by cairo, whose antialiasing varies between paints: its area is enough).
                repaint(area);
                if (vertical)
                    continue;
                CurveGraphFixture fresh(c.after);
                fresh.Graphics().SetSize(Core::C2DSize(w, h));
                fresh.Graphics().SetLineWidth(width);
                fresh.Graphics().SetAntiAlias(true);
                Tests::CImageSurface expected(w, h);
                fresh.Graphics().Draw(*expected.surface);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(shown.Pixel(x, y), expected.Pixel(x, y)) << name << " " << x << "," << y;
            }
}

TEST(CurveGraphTest, ALineBelowTheAreaRepaintsOnlyWhereItsInkReachesIn)
{
    // The line runs just below the area (a 40-pixel breadth), and where the changes are it is a shelf or a
    // zigzag.
    const auto curve = ShelfBelowTheArea;
    const struct
    {
        const char* name;
        double width;
        std::function<double(double)> before, after;
        bool repaints;
    } cases[] = {
        {"shelf", 2.5, curve(-0.1, -0.1), curve(-0.15, -0.15), false},
        {"shelf", 1, curve(-0.1, -0.1), curve(-0.15, -0.15), false},
        {"thin zigzag", 1, curve(-0.1, -0.2), curve(-0.1, -0.22), false},
        {"wide zigzag", 2.5, curve(-0.1, -0.2), curve(-0.1, -0.22), true},
        {"far below", 2.5, curve(-2, -2.5), curve(-2, -3), false},
        {"into the area", 1, curve(-0.1, -0.1), curve(0.2, 0.2), true},
        // Far below on one side of the change only, to its very ends: the line that shows is enough.
        {"up from far below", 1, FarBelowAround(-2), FarBelowAround(0.2), true},
        {"down to far below", 2.5, FarBelowAround(0.2), FarBelowAround(-2), true},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.name) + " " + std::to_string(c.width);
        auto graph = MakeWideGraph([](double) { return 0.0; }, c.width);
        Tests::CImageSurface shown(100, 40);
        const auto repaint = [&](const Core::C2DRectangle& area) { Repaint(graph->Graphics(), shown, area); };
        repaint(Core::C2DRectangle(0, 0, 100, 40));
        graph->model.curve.SetValue(PlotTest::CLambdaCurve(c.before));
        repaint(Core::C2DRectangle(0, 0, 100, 40));

        PlotTest::CRedrawCount redraws(graph->Graphics());
        graph->model.curve.SetValue(PlotTest::CLambdaCurve(c.after));
        EXPECT_EQ(redraws.count, c.repaints ? 1 : 0) << name;
        for (const Core::C2DRectangle& area : redraws.areas) {
            EXPECT_LE(area.width, 21 + 2 * (5 * c.width + 4)) << name;
            repaint(area);
        }
        // What is shown is the changed line's picture, whether repainted or not.
        ExpectShowsAFreshPaint(shown, c.after, c.width, name);
    }
}

TEST(CurveGraphTest, AChangeJudgesTheLineBeforeItAtTheWidthNowDrawn)
{
    // On a shelf just below the area (samples 30 to 90) a zigzag, whose miters reach into the area at 2.5
    // pixels but not at 1, drops far below: moved while drawn thin and gone once drawn wide, its ink must be
    // cleared.
    const auto curve = ShelfBelowTheArea;
    const auto graph = MakeWideGraph([](double) { return 0.0; }, 1);
    Tests::CImageSurface shown(100, 40);
    const Core::C2DRectangle whole(0, 0, 100, 40);
    Repaint(graph->Graphics(), shown, whole);
    graph->model.curve.SetValue(PlotTest::CLambdaCurve(curve(-0.1, -0.2)));
    Repaint(graph->Graphics(), shown, whole);
    // Thin, the zigzag's move shows nowhere.
    graph->model.curve.SetValue(PlotTest::CLambdaCurve(curve(-0.11, -0.22)));
    Repaint(graph->Graphics(), shown, whole);
    graph->Graphics().SetLineWidth(2.5);
    Repaint(graph->Graphics(), shown, whole);

    PlotTest::CRedrawCount redraws(graph->Graphics());
    graph->model.curve.SetValue(PlotTest::CLambdaCurve(curve(-2, -3)));
    ASSERT_EQ(redraws.count, 1);
    Repaint(graph->Graphics(), shown, redraws.areas.front());
    ExpectShowsAFreshPaint(shown, curve(-2, -3), 2.5, "");
}

TEST(CurveGraphTest, PaintsOfTheInvalidatedAreasOverABackdropGiveTheFullPicture)
{
    // A spectrum's look: a noise floor with a peak. Each frame changes it, and only the areas the change
    // invalidated are painted, as the painter does: the backdrop copied into them and the curve drawn in one
    // paint clipped to them all. After every frame the picture is the one a full paint of the new curve gives.
    const auto spectrum = [](double peak, double floor, int frame) {
        return [=](double x) {
            const double noise = 0.02 * std::sin(x * 313 + frame * 1.7) + 0.015 * std::sin(x * 97 - frame);
            return floor + noise + (0.9 - floor) * std::exp(-std::pow((x - peak) * 40, 2));
        };
    };
    // The sample nearest x in a graph of 121 samples.
    const auto at = [](double x) { return static_cast<int>(std::lround(x * 120)); };
    const std::vector<std::function<double(double)>> frames = {
        spectrum(0.5, 0.2, 0),
        spectrum(0.5, 0.2, 1),
        spectrum(0.52, 0.21, 2),
        // A step, and the floor lifting beside it.
        [&](double x) { return x < 0.3 ? 0.25 : 0.6 + 0.01 * std::sin(x * 200); },
        [&](double x) { return x < 0.35 ? 0.3 : 0.6 + 0.01 * std::sin(x * 211); },
        // Spikes far above the top and below the bottom, then back.
        [&](double x) { return at(x) == 30   ? 40.0
                               : at(x) == 80 ? -30.0
                                             : spectrum(0.5, 0.2, 3)(x); },
        [&](double x) { return at(x) == 31   ? 1e9
                               : at(x) == 79 ? -1e9
                                             : spectrum(0.5, 0.2, 4)(x); },
        spectrum(0.5, 0.2, 5),
        // Sharp zigzags, whose miters reach far past their points, moving up and down.
        [&](double x) { return at(x) >= 40 && at(x) < 70 ? (at(x) % 2 ? 0.3 : 0.36) : 0.2; },
        [&](double x) { return at(x) >= 42 && at(x) < 72 ? (at(x) % 2 ? 0.5 : 0.54) : 0.2; },
        [&](double x) { return at(x) >= 42 && at(x) < 72 ? (at(x) % 3 ? 0.02 : -0.01) : 0.2; },
        // A still frame, then a lone sample at the top and the bottom rows.
        [&](double x) { return at(x) >= 42 && at(x) < 72 ? (at(x) % 3 ? 0.02 : -0.01) : 0.2; },
        [&](double x) { return at(x) == 60   ? 1.0
                               : at(x) == 61 ? 0.0
                                             : 0.2; },
        spectrum(0.3, 0.1, 6),
    };
    const int length = 121, breadth = 60;
    // The grid and background the curve is drawn over, opaque as the painter's backdrop.
    const auto backdrop = [](Tests::CImageSurface& image) {
        cairo_t* context = image.Context();
        cairo_save(context);
        cairo_identity_matrix(context);
        cairo_set_source_rgb(context, 0.1, 0.12, 0.14);
        cairo_paint(context);
        cairo_set_source_rgb(context, 0.3, 0.3, 0.35);
        for (int i = 0; i < 130; i += 10) {
            cairo_rectangle(context, i, 0, 1, 130);
            cairo_rectangle(context, 0, i, 130, 1);
        }
        cairo_fill(context);
        cairo_restore(context);
    };
    const struct
    {
        double width;
        float rate;
        bool vertical;
    } cases[] = {
        {1.0, 1.0f, false}, {1.25, 2.0f, false}, {2.0, 1.0f, false}, {3.5, 1.0f, false}, {2.0, 0.5f, false},
        {6.0, 1.0f, false}, {20.0, 1.0f, false}, {1.0, 1.0f, true},  {3.5, 1.0f, true},
    };
    for (const auto& c : cases) {
        const int w = c.vertical ? breadth : length, h = c.vertical ? length : breadth;
        const auto make = [&](const std::function<double(double)>& f) {
            auto graph = std::make_unique<CurveGraphFixture>(f);
            graph->Graphics().SetSize(Core::C2DSize(w, h));
            graph->Graphics().SetLineWidth(c.width);
            graph->Graphics().SetAntiAlias(true);
            graph->Graphics().SetColor(Core::CColor(230, 200, 60));
            graph->Graphics().SetSampleRate(c.rate);
            graph->widget.GetBinding().SetVertical(c.vertical);
            return graph;
        };
        // The graph draws in a state of its own, as the painter gives it.
        const auto draw = [](CCurveGraphics& graphics, Tests::CImageSurface& image) {
            image.surface->SaveState();
            graphics.Draw(*image.surface);
            image.surface->RestoreState();
        };
        const auto full = [&](CCurveGraphics& graphics, Tests::CImageSurface& image) {
            backdrop(image);
            draw(graphics, image);
        };
        auto graph = make([](double) { return 0.0; });
        Tests::CImageSurface shown(w, h);
        full(graph->Graphics(), shown);
        auto before = std::make_unique<Tests::CImageSurface>(w, h);
        full(make([](double) { return 0.0; })->Graphics(), *before);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const std::string name = "width " + std::to_string(c.width) + " rate " + std::to_string(c.rate) +
                                     (c.vertical ? " vertical" : "") + " frame " + std::to_string(f);
            PlotTest::CRedrawCount redraws(graph->Graphics());
            graph->model.curve.SetValue(PlotTest::CLambdaCurve(frames[f]));
            if (!redraws.areas.empty()) {
                cairo_t* context = shown.Context();
                cairo_save(context);
                for (const Core::C2DRectangle& area : redraws.areas)
                    cairo_rectangle(context, area.x, area.y, area.width, area.height);
                cairo_clip(context);
                backdrop(shown);
                draw(graph->Graphics(), shown);
                cairo_restore(context);
            }
            auto fresh = make(frames[f]);
            auto expected = std::make_unique<Tests::CImageSurface>(w, h);
            full(fresh->Graphics(), *expected);
            // Every pixel the change alters lies in the areas.
            const auto inside = [&](int x, int y) {
                for (const Core::C2DRectangle& r : redraws.areas)
                    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
                        return true;
                return false;
            };
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool changes = before->Pixel(x, y) != expected->Pixel(x, y);
                    ASSERT_TRUE(!changes || inside(x, y)) << name << " at " << x << "," << y;
                }
            // What the spans stroke is the same whatever the clip; cairo's antialiasing varies with it.
            if (!c.vertical && c.width <= CColumnSpanStroker::kMaxOutlineWidth) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(shown.Pixel(x, y), expected->Pixel(x, y)) << name << " at " << x << "," << y;
            }
            before = std::move(expected);
        }
    }
}

// The heights kept from a change draw, in any stretch a clip shows, the very pixels a graph that samples the
// curve as it paints draws there: the first and last samples of the stretch, and the end that closes a line
// whose samples fall short of the last pixel.
TEST(CurveGraphTest, KeptHeightsDrawTheStretchAFreshSamplingDraws)
{
    const auto f = [](double x) { return 0.5 + 0.35 * std::sin(x * 23) * std::cos(x * 5); };
    const struct
    {
        float rate;
        double width;
        double from, to; // the clip's columns
    } cases[] = {
        {1.0f, 1.0, 0, 100},  {1.0f, 3.0, 0, 7},    {1.0f, 3.0, 41, 53},   {1.0f, 3.0, 93, 100},   {0.3f, 1.0, 0, 100},
        {0.3f, 3.0, 90, 100}, {0.3f, 2.0, 97, 100}, {2.0f, 2.0, 30, 31.5}, {2.0f, 1.0, 98.5, 100}, {0.5f, 6.0, 60, 75},
    };
    for (const auto& c : cases) {
        const std::string name =
            "rate " + std::to_string(c.rate) + " width " + std::to_string(c.width) + " from " + std::to_string(c.from);
        const auto make = [&](const std::function<double(double)>& curve) {
            auto graph = MakeWideGraph(curve, c.width);
            graph->Graphics().SetSampleRate(c.rate);
            return graph;
        };
        const auto paint = [&](CCurveGraphics& graphics, Tests::CImageSurface& image) {
            cairo_rectangle(image.Context(), c.from, 0, c.to - c.from, 40);
            cairo_clip(image.Context());
            graphics.Draw(*image.surface);
        };
        auto kept = make([](double) { return 0.1; });
        Tests::CImageSurface first(100, 40);
        kept->Graphics().Draw(*first.surface);
        kept->model.curve.SetValue(PlotTest::CLambdaCurve(f));
        Tests::CImageSurface shown(100, 40);
        paint(kept->Graphics(), shown);
        Tests::CImageSurface expected(100, 40);
        paint(make(f)->Graphics(), expected);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(shown.Pixel(x, y), expected.Pixel(x, y)) << name << " at " << x << "," << y;
    }
}

TEST(CurveGraphTest, EachSamplingAsksTheCurveForAllItsSamplesAtOnce)
{
    // Kept axis values (a log axis) or values worked out for the run (a linear one), a whole paint, a
    // clipped one and the sampling of a change.
    for (bool logAxis : {false, true}) {
        CurveGraphFixture graph([](double x) { return 0.5 + 0.4 * std::sin(x * 20); });
        graph.model.curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(2, 10, 10000, 10));
        graph.widget.GetBinding().GetXAxisConfig().SetLogScale(logAxis);
        graph.Graphics().SetSize(Core::C2DSize(100, 40));
        PlotTest::CLambdaCurve* const function = graph.model.function;
        Tests::CImageSurface whole(100, 40);
        graph.Graphics().Draw(*whole.surface);
        EXPECT_EQ(function->runs, std::vector<int>{100}) << logAxis;

        function->runs.clear();
        Tests::CImageSurface part(100, 40);
        cairo_rectangle(part.Context(), 40, 0, 10, 40);
        cairo_clip(part.Context());
        graph.Graphics().Draw(*part.surface);
        ASSERT_EQ(function->runs.size(), 1u) << logAxis;
        EXPECT_LE(function->runs[0], 13) << logAxis;

        // A change of a curve that has been shown samples it whole, in one run, and its paint draws those
        // samples.
        graph.model.curve.SetValue(PlotTest::CLambdaCurve([](double x) { return 0.5 + 0.4 * std::cos(x * 20); }));
        const auto& changed = dynamic_cast<const PlotTest::CLambdaCurve&>(graph.model.curve.GetValue());
        ASSERT_EQ(changed.runs, std::vector<int>{100}) << logAxis;
        const std::size_t asked = changed.arguments.size();
        graph.Graphics().Draw(*whole.surface);
        EXPECT_EQ(changed.arguments.size(), asked) << logAxis;
    }
}

TEST(CurveGraphTest, DegenerateSizesAndRatesDrawNothing)
{
    const struct
    {
        int width, height;
        float rate;
        bool discrete;
    } cases[] = {{0, 10, 1, false},  {10, 0, 1, false},   {-3, 10, 1, false},   {1, 10, 1, false},
                 {10, 10, 0, false}, {10, 10, -1, false}, {10, 10, NAN, false}, {10, 1, 1, true}};
    for (const auto& c : cases) {
        CurveGraphFixture graph([](double x) { return x; });
        if (c.discrete)
            graph.model.curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(1, 0, 4, 0));
        graph.Graphics().SetSize(Core::C2DSize(c.width, c.height));
        graph.Graphics().SetSampleRate(c.rate);
        graph.model.function->arguments.clear();
        Tests::CImageSurface image(10, 10);
        graph.Graphics().Draw(*image.surface);
        EXPECT_EQ(image.CountInk(), 0) << c.width << "x" << c.height << " rate " << c.rate;
        EXPECT_TRUE(graph.model.function->arguments.empty());
    }
    // A huge rate is held to a bounded number of samples per pixel.
    CurveGraphFixture graph([](double x) { return x; });
    graph.Graphics().SetSampleRate(1e9f);
    graph.Draw();
    EXPECT_LE(graph.model.function->arguments.size(), 11u * DataModel::GUIWidgets::kMaxSamplesPerPixel + 1);
}

TEST(CurveGraphTest, HitsFollowTheStyleAndTheOrientation)
{
    // y = x on 11 x 11 with the origin at 0.5: at distance 8 the curve stands at 8 (row 2 from the top,
    // or column 8 of a vertical graph), the origin at 5.
    const struct
    {
        int style;
        bool vertical;
        int along, across; // across: the value axis in pixels from the low end
        bool hit;
    } cases[] = {
        {CCurveGraphics::kCurve, false, 8, 8, true},     {CCurveGraphics::kCurve, false, 8, 6, false},
        {CCurveGraphics::kCurve, false, 8, 9, true},     {CCurveGraphics::kCurve, true, 8, 8, true},
        {CCurveGraphics::kCurve, true, 8, 3, false},     {CCurveGraphics::kBarGraph, false, 8, 6, true},
        {CCurveGraphics::kBarGraph, false, 8, 9, false}, {CCurveGraphics::kFilled, true, 8, 6, true},
        {CCurveGraphics::kFilled, true, 8, 9, false},    {CCurveGraphics::kFilled, true, 2, 4, true},
        {CCurveGraphics::kFilled, true, 2, 7, false},    {7, false, 8, 8, false},
    };
    for (const auto& c : cases) {
        CurveGraphFixture graph([](double x) { return x; }, 0.5);
        graph.Graphics().SetGraphStyle(c.style);
        graph.widget.GetBinding().SetVertical(c.vertical);
        const Core::C2DPoint point =
            c.vertical ? Core::C2DPoint(c.across, c.along) : Core::C2DPoint(c.along, 10 - c.across);
        EXPECT_EQ(graph.Graphics().HitTest(point), c.hit)
            << "style " << c.style << (c.vertical ? " vertical " : " ") << c.along << "," << c.across;
    }
}

TEST(CurveGraphTest, ZoomAndSizeTellTheExtraPixelsAndChangesRedraw)
{
    CurveGraphFixture graph([](double x) { return x; });
    int extra = 0;
    Tests::CScopedListener onExtra(graph.Graphics().GetExtraPixelsChangedEvent(), [&] { ++extra; });
    PlotTest::CRedrawCount redraws(graph.Graphics());
    graph.widget.GetBinding().GetXAxisConfig().SetZoom(3);
    EXPECT_EQ(extra, 1);
    EXPECT_DOUBLE_EQ(graph.Graphics().GetXExtraPixels(), 22);
    graph.Graphics().SetSize(Core::C2DSize(20, 30));
    EXPECT_EQ(extra, 2);
    EXPECT_DOUBLE_EQ(graph.Graphics().GetXExtraPixels(), 40);
    EXPECT_DOUBLE_EQ(graph.Graphics().GetYExtraPixels(), 0);

    redraws.count = 0;
    graph.Graphics().SetColor(Core::CColor(1, 2, 3));
    graph.Graphics().SetColor(Core::CColor(1, 2, 3));
    graph.Graphics().SetLineWidth(2);
    graph.model.curve.SetValue(Math::CConstantFunction(0.5)); // the curve's values change
    EXPECT_EQ(redraws.count, 3);
}

TEST(CurveGraphTest, ALogAxisSamplesWhatEachChangeOfTheAxisOrSizeAsks)
{
    // A graph drawn once and then changed must sample as a graph built with the change does.
    const struct
    {
        const char* name;
        std::function<void(CurveGraphFixture&)> change;
    } cases[] = {
        {"range",
         [](CurveGraphFixture& g) {
             g.model.curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(2, 20, 2000, 20));
         }},
        {"zoom", [](CurveGraphFixture& g) { g.widget.GetBinding().GetXAxisConfig().SetZoom(2); }},
        {"zoom position",
         [](CurveGraphFixture& g) {
             g.widget.GetBinding().GetXAxisConfig().SetZoom(2);
             g.widget.GetBinding().GetXAxisConfig().SetZoomPosition(0.5);
         }},
        {"reverse", [](CurveGraphFixture& g) { g.widget.GetBinding().GetXAxisConfig().SetReverse(true); }},
        {"linear", [](CurveGraphFixture& g) { g.widget.GetBinding().GetXAxisConfig().SetLogScale(false); }},
        {"size", [](CurveGraphFixture& g) { g.Graphics().SetSize(Core::C2DSize(23, 11)); }},
        {"rate", [](CurveGraphFixture& g) { g.Graphics().SetSampleRate(0.5f); }},
    };
    const auto make = [] {
        auto graph = std::make_unique<CurveGraphFixture>([](double x) { return std::log10(x) / 4; });
        graph->model.curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(2, 10, 10000, 10));
        graph->widget.GetBinding().GetXAxisConfig().SetLogScale(true);
        return graph;
    };
    for (const auto& c : cases) {
        auto changed = make();
        changed->Draw(23);
        changed->model.function->arguments.clear();
        c.change(*changed);
        const std::string picture = changed->Draw(23);

        auto fresh = make();
        fresh->model.function->arguments.clear();
        c.change(*fresh);
        EXPECT_EQ(picture, fresh->Draw(23)) << c.name;
        // The last sampling of each: the changed graph may have sampled at the change already.
        const std::vector<double>& seen = changed->model.function->arguments;
        const std::vector<double>& wanted = fresh->model.function->arguments;
        ASSERT_GE(seen.size(), wanted.size()) << c.name;
        EXPECT_EQ(std::vector<double>(seen.end() - static_cast<std::ptrdiff_t>(wanted.size()), seen.end()), wanted)
            << c.name;
    }
}

namespace {

// A tone's spectrum as the analyser publishes it: the points of a Hann-windowed sine at -12 dB (on a bin),
// a spline table from 0 Hz to Nyquist with one point a bin of a transform of 2 ^ (precision + 4) samples,
// and the floor beyond the main lobe.
Math::TLUTFunction<Math::CDoubleSplineTable> ToneSpectrum(double frequency, int precision, double rate)
{
    const int size = 1 << (precision + 4);
    const int count = size / 2;
    const double step = rate / size;
    std::vector<double> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double d = i - frequency / step;
        double w = 1.0;
        if (std::abs(d) >= 2)
            w = 0;
        else if (std::abs(std::abs(d) - 1) < 1e-9)
            w = 0.5;
        else if (d != 0)
            w = std::sin(M_PI * d) / (M_PI * d) / (1 - d * d);
        points[static_cast<std::size_t>(i)] = w > 0 ? -12 + 20 * std::log10(w) : -200;
    }
    Math::TLUTFunction<Math::CDoubleSplineTable> spectrum(0, nullptr, 0, step * (count - 1));
    spectrum.GetTable().SetValues(points.data(), count);
    return spectrum;
}

} // namespace

TEST(CurveGraphTest, NarrowPeaksOnALogAxisKeepTheirLevelAtEveryPrecision)
{
    // The default skin's plot: 10 Hz to 22 kHz across 560 columns, -120 to 0 dB up 360 rows.
    constexpr int kWidth = 560, kHeight = 360;
    constexpr double kRate = 48000, kLow = 10, kHigh = 22000;
    const double frequencies[] = {50, 1000, 3004, 15000, 15022};
    const int precisions[] = {4, 7, 9, 11};
    for (const double frequency : frequencies) {
        for (const int precision : precisions) {
            const auto spectrum = ToneSpectrum(frequency, precision, kRate);
            const Math::CDoubleSplineTable& table = spectrum.GetTable();
            double level = -200;
            for (int i = 0; i < table.GetCount(); ++i)
                level = std::max(level, table.GetValues()[i + 1]);
            DataModel::Objects::CCaptureCurve curve(spectrum.Clone(), true);
            curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(2, kLow, kHigh, 1000));
            curve.GetWritableInfo().SetYInfo(DataModel::Objects::CParamInfo(2, -120, 0, -120));
            CGUICurveViewer widget(&curve);
            widget.GetBinding().GetXAxisConfig().SetLogScale(true);
            CCurveGraphics& graph = widget.GetCurveGraphics();
            graph.SetSize(Core::C2DSize(kWidth, kHeight));
            graph.SetAntiAlias(true);
            // Drawn afresh, then from the heights a change of the curve keeps.
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1)
                    curve.SetValue(spectrum);
                Tests::CImageSurface image(kWidth, kHeight);
                graph.Draw(*image.surface);
                const int column =
                    static_cast<int>(std::lround(std::log(frequency / kLow) / std::log(kHigh / kLow) * (kWidth - 1)));
                int top = kHeight;
                for (int x = std::max(0, column - 3); x <= std::min(kWidth - 1, column + 3); ++x)
                    for (int y = 0; y < top; ++y)
                        if (image.Alpha(x, y) >= 128) {
                            top = y;
                            break;
                        }
                ASSERT_LT(top, kHeight) << frequency << " Hz, precision " << precision;
                const double shown = -120 + 120.0 * (kHeight - 1 - top) / (kHeight - 1);
                EXPECT_NEAR(shown, level, 1.0) << frequency << " Hz, precision " << precision << ", pass " << pass;
            }
        }
    }
}
