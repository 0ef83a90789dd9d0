// The grid: its main, subdivision and origin lines at the columns and rows their scale's positions give,
// stepping from the default value's position even when a zoom puts it outside the view, the partial
// intervals at the edges, the cases that draw nothing, and counts too large to draw line by line.
#include "PlotFixture.h"

#include "widgets/viewers/Grid.h"

#include <climits>

using namespace Tessik;
using DataModel::GUIWidgets::CGUIGrid;
using DataModel::Objects::CParamInfo;

namespace {

const Core::CColor kMain(255, 0, 0);
const Core::CColor kSubdiv(0, 255, 0);
const Core::CColor kOrigin(0, 0, 255);

struct GridFixture
{
    GridFixture()
    {
        auto& drawer = grid.GetGridGraphics();
        drawer.SetColor(kMain);
        drawer.SetSubdivColor(kSubdiv);
        drawer.SetOriginColor(kOrigin);
        drawer.SetSize(Core::C2DSize(21, 21));
    }
    // Along the middle row (X lines) or column (Y lines): M main, S subdivision, O origin, . nothing.
    std::string Lines(bool x)
    {
        Tests::CImageSurface image(21, 21);
        grid.GetGridGraphics().Draw(*image.surface);
        std::string text;
        for (int i = 0; i < 21; ++i) {
            const int px = x ? i : 10;
            const int py = x ? 10 : i;
            text += image.Alpha(px, py) == 0    ? '.'
                    : image.Red(px, py) > 200   ? 'M'
                    : image.Green(px, py) > 200 ? 'S'
                    : image.Blue(px, py) > 200  ? 'O'
                                                : '?';
        }
        return text;
    }

    CParamInfo info{2, 0, 1, 0};
    CGUIGrid grid;
};

} // namespace

TEST(GridTest, LinesStepFromTheDefaultPositionBothWays)
{
    const struct
    {
        const char* name;
        bool x;
        int positions;
        double defaultValue;
        int subdivisions;
        double zoom, zoomPosition;
        const char* lines;
    } cases[] = {
        {"from the start", true, 5, 0, 1, 1, 0, "O.S..M.S..M.S..M.S..M"},
        {"from the middle", true, 3, 0.5, 1, 1, 0, "M....S....O....S....M"},
        {"no subdivisions", true, 3, 0.5, 0, 1, 0, "M.........O.........M"},
        // Zoomed so that the default lies at 1.5, outside: the lines still step from it.
        {"default outside", true, 5, 0.75, 0, 2, 0, "M.........M.........M"},
        // The partial interval at the left edge draws the subdivisions that fall inside; the one at the
        // right edge stops at its first subdivision outside (21), so 19 and 16 stay empty.
        {"partial intervals", true, 5, 0, 3, 2, 0.3, ".S..M.S..S.S..M......"},
        // Rows: the partial interval at the top draws every subdivision inside.
        {"partial rows", false, 5, 0, 3, 2, 0.3, ".S..S.M..S.S..S.M..S."},
        {"rows from the bottom", false, 5, 0, 1, 1, 0, "M..S.M..S.M..S.M..S.O"},
        {"rows from the middle", false, 3, 0.5, 1, 1, 0, "M....S....O....S....M"},
    };
    for (const auto& c : cases) {
        GridFixture f;
        f.info.SetDefault(c.defaultValue);
        auto& axis = c.x ? f.grid.GetXAxisConfig() : f.grid.GetYAxisConfig();
        axis.SetParamInfo(&f.info);
        axis.SetPositionsCount(c.positions);
        axis.SetZoom(c.zoom);
        axis.SetZoomPosition(c.zoomPosition);
        auto& drawer = f.grid.GetGridGraphics();
        (c.x ? drawer.SetYLinesVisible(false) : drawer.SetXLinesVisible(false));
        (c.x ? drawer.SetXSubdivCount(c.subdivisions) : drawer.SetYSubdivCount(c.subdivisions));
        EXPECT_EQ(f.Lines(c.x), c.lines) << c.name;
    }
}

TEST(GridTest, HiddenSetsEmptySizesAndUnboundScales)
{
    {
        // Without a parameter a scale is continuous: a line on every column, the origin at 0.
        GridFixture f;
        f.grid.GetGridGraphics().SetYLinesVisible(false);
        EXPECT_EQ(f.Lines(true), "OMMMMMMMMMMMMMMMMMMMM");
        f.grid.GetGridGraphics().SetXLinesVisible(false);
        EXPECT_EQ(f.Lines(true), ".....................");
    }
    for (const Core::C2DSize& size : {Core::C2DSize(0, 21), Core::C2DSize(21, 0)}) {
        GridFixture f;
        f.grid.GetGridGraphics().SetSize(size);
        Tests::CImageSurface image(21, 21);
        f.grid.GetGridGraphics().Draw(*image.surface);
        EXPECT_EQ(image.CountInk(), 0);
    }
    {
        // A grid one pixel wide over a discrete scale puts everything on its one column.
        GridFixture f;
        f.grid.GetXAxisConfig().SetParamInfo(&f.info);
        f.grid.GetXAxisConfig().SetPositionsCount(5);
        f.grid.GetGridGraphics().SetYLinesVisible(false);
        f.grid.GetGridGraphics().SetSize(Core::C2DSize(1, 21));
        EXPECT_EQ(f.Lines(true), "O....................");
    }
}

TEST(GridTest, CountsFromASkinAreDrawnInBoundedTime)
{
    GridFixture f;
    f.grid.GetXAxisConfig().SetParamInfo(&f.info);
    f.grid.GetXAxisConfig().SetPositionsCount(INT_MAX);
    f.grid.GetGridGraphics().SetXSubdivCount(INT_MAX);
    f.grid.GetGridGraphics().SetYLinesVisible(false);
    EXPECT_EQ(f.Lines(true).find('.'), std::string::npos);
    // A default position a million views away.
    f.grid.GetXAxisConfig().SetPositionsCount(5);
    f.grid.GetXAxisConfig().SetZoom(1e6);
    f.grid.GetXAxisConfig().SetZoomPosition(0.5);
    f.grid.GetGridGraphics().SetXSubdivCount(0);
    EXPECT_EQ(f.Lines(true).size(), 21u);
}

TEST(GridTest, ZoomAndSizeTellTheExtraPixelsAndSettersRedrawOnChange)
{
    GridFixture f;
    auto& drawer = f.grid.GetGridGraphics();
    int extra = 0;
    Tests::CScopedListener onExtra(drawer.GetExtraPixelsChangedEvent(), [&] { ++extra; });
    PlotTest::CRedrawCount redraws(drawer);
    f.grid.GetYAxisConfig().SetZoom(2);
    EXPECT_EQ(extra, 1);
    EXPECT_DOUBLE_EQ(drawer.GetYExtraPixels(), 21);
    EXPECT_DOUBLE_EQ(drawer.GetXExtraPixels(), 0);
    const int afterZoom = redraws.count;
    EXPECT_GE(afterZoom, 1);
    drawer.SetXSubdivCount(2);
    drawer.SetXSubdivCount(2);
    drawer.SetOriginColor(kOrigin);
    EXPECT_EQ(redraws.count, afterZoom + 1);
    EXPECT_EQ(drawer.GetXSubdivCount(), 2);
}
