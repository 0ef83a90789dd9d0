// The ruler and the curve scales: each label's text and box origin in drawing order for both orientations,
// margins and centring, the half-step tolerance, a default position outside the view, the cases that draw
// nothing, what redraws, and round labels on a logarithmic scale.
#include "PlotFixture.h"

#include "widgets/viewers/CurveScales.h"
#include "widgets/viewers/Ruler.h"

#include <sstream>

using namespace Tessik;
using DataModel::GUIWidgets::CGUIRuler;
using DataModel::Objects::CParamInfo;

namespace {

// Records each text written with the origin of the box it was written in.
class CLabelRecorder : public Graphics::CairoDrawSurface
{
public:
    using CairoDrawSurface::CairoDrawSurface;
    void WriteText(const char* text) override
    {
        cairo_matrix_t m;
        cairo_get_matrix(GetCairoContext(), &m);
        log << text << "@" << m.x0 << "," << m.y0 << " ";
        CairoDrawSurface::WriteText(text);
    }
    std::ostringstream log;
};

std::string Labels(Graphics::I2DDrawer& drawer, int width, int height)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(image);
    std::string text;
    {
        CLabelRecorder surface(context);
        drawer.Draw(surface);
        text = surface.log.str();
    }
    cairo_destroy(context);
    cairo_surface_destroy(image);
    return text;
}

} // namespace

TEST(RulerTest, LabelsStartAtTheDefaultAndRunUpThenDown)
{
    const struct
    {
        const char* name;
        int orientation, width, height, margin, positions;
        double min, max, defaultValue, zoom;
        const char* labels;
    } cases[] = {
        {"3 positions", 0, 101, 20, 0, 3, 0, 100, 0, 1, "0.00@0,0 50.00@50,0 100.00@100,0 "},
        {"middle default", 0, 101, 20, 0, 5, 0, 100, 50, 1, "50.00@50,0 75.00@75,0 100.00@100,0 25.00@25,0 0.00@0,0 "},
        {"margins", 0, 101, 20, 10, 3, 0, 100, 0, 1, "0.00@10,0 50.00@50,0 100.00@90,0 "},
        // Additions of 0.1 overshoot 1 slightly; the half-step tolerance keeps the last label.
        {"11 positions", 0, 201, 20, 0, 11, 0, 10, 0, 1,
         "0.00@0,0 1.00@20,0 2.00@40,0 3.00@60,0 4.00@80,0 5.00@100,0 6.00@120,0 7.00@140,0 8.00@160,0 9.00@180,0 "
         "10.00@200,0 "},
        // Position 0 anchors at H - margin, position 1 at margin + 1.
        {"vertical", 1, 40, 101, 0, 3, 0, 100, 0, 1, "0.00@0,101 50.00@0,51 100.00@0,1 "},
        {"vertical margins", 1, 40, 101, 5, 3, 0, 100, 0, 1, "0.00@0,96 50.00@0,51 100.00@0,6 "},
        // A continuous scale two pixels long steps by 1; zoom 3 puts the default at 3, outside the view.
        {"default outside", 0, 2, 20, 0, -1, 0, 1, 1, 3, "1.00@3,0 0.67@2,0 0.33@1,0 0.00@0,0 "},
        {"one position", 0, 101, 20, 0, 1, 0, 100, 0, 1, ""},
    };
    for (const auto& c : cases) {
        CParamInfo info(2, c.min, c.max, c.defaultValue);
        CGUIRuler ruler(&info);
        ruler.GetScale().SetPositionsCount(c.positions);
        ruler.GetScale().SetZoom(c.zoom);
        auto& drawer = ruler.GetRulerGraphics();
        drawer.SetSize(Core::C2DSize(c.width, c.height));
        drawer.SetOrientation(c.orientation);
        drawer.SetMargin(c.margin);
        drawer.SetCenterLabels(false);
        EXPECT_EQ(Labels(drawer, c.width, c.height), c.labels) << c.name;
    }
}

TEST(RulerTest, CentredLabelsSitOnTheirPositions)
{
    CParamInfo info(2, 0, 100, 0);
    CGUIRuler ruler(&info);
    ruler.GetScale().SetPositionsCount(3);
    auto& drawer = ruler.GetRulerGraphics();
    drawer.SetSize(Core::C2DSize(101, 20));
    // Each label's box starts half its width before its position; the vertical column moves up once.
    const std::string horizontal = Labels(drawer, 101, 20);
    EXPECT_EQ(horizontal.find("0.00@0,0"), std::string::npos) << horizontal;
    EXPECT_NE(horizontal.find("0.00@-"), std::string::npos) << horizontal;
    drawer.SetOrientation(1);
    drawer.SetSize(Core::C2DSize(40, 101));
    drawer.FitHeightToText();
    Core::C2DSize size;
    const int lift = drawer.GetSize(size).height / 2;
    drawer.SetSize(Core::C2DSize(40, 101));
    std::ostringstream expected;
    expected << "0.00@0," << 101 - lift << " 50.00@0," << 51 - lift << " 100.00@0," << 1 - lift << " ";
    EXPECT_GT(lift, 0);
    EXPECT_EQ(Labels(drawer, 40, 101), expected.str());
}

TEST(RulerTest, UnboundScalesDrawNothingAndChangesRedraw)
{
    CGUIRuler unbound;
    unbound.GetRulerGraphics().SetSize(Core::C2DSize(101, 20));
    EXPECT_EQ(Labels(unbound.GetRulerGraphics(), 101, 20), "");

    CParamInfo info(2, 0, 100, 0);
    CGUIRuler ruler(&info);
    auto& drawer = ruler.GetRulerGraphics();
    PlotTest::CRedrawCount redraws(drawer);
    drawer.SetMargin(0);
    drawer.SetCenterLabels(true);
    drawer.SetTextColor(Core::CColor(0, 0, 0));
    EXPECT_EQ(redraws.count, 0);
    drawer.SetFont(drawer.GetFont());
    drawer.SetMargin(4);
    ruler.GetScale().SetPositionsCount(5);
    EXPECT_EQ(redraws.count, 3);

    // A default position a million views away draws a bounded number of labels.
    ruler.GetScale().SetZoom(1e6);
    drawer.SetSize(Core::C2DSize(101, 20));
    const std::string labels = Labels(drawer, 101, 20);
    EXPECT_LT(std::count(labels.begin(), labels.end(), '@'), 20);
}

TEST(RulerTest, CurveScalesFollowTheirCurvesAxesInAFixedOrientation)
{
    PlotTest::CCurveModel model([](double x) { return x; }, 0, 100);
    DataModel::GUIWidgets::CGUIXCurveRuler xScale;
    DataModel::GUIWidgets::CGUIYCurveRuler yScale;
    xScale.GetRulerGraphics().SetSize(Core::C2DSize(101, 20));
    yScale.GetRulerGraphics().SetSize(Core::C2DSize(40, 101));
    // Before a curve is connected nothing is drawn.
    EXPECT_EQ(Labels(xScale.GetRulerGraphics(), 101, 20), "");
    for (auto* scale : {static_cast<DataModel::GUIWidgets::CGUICurveRuler*>(&xScale),
                        static_cast<DataModel::GUIWidgets::CGUICurveRuler*>(&yScale)}) {
        scale->GetBinding().Connect(&model.curve);
        scale->GetBinding().SetVertical(scale == &xScale); // the binding's orientation turns no scale
        scale->GetBinding().GetXAxisConfig().SetPositionsCount(3);
        scale->GetBinding().GetYAxisConfig().SetPositionsCount(3);
        scale->GetRulerGraphics().SetCenterLabels(false);
    }
    EXPECT_EQ(Labels(xScale.GetRulerGraphics(), 101, 20), "0.00@0,0 50.00@50,0 100.00@100,0 ");
    EXPECT_EQ(Labels(yScale.GetRulerGraphics(), 40, 101), "0.00@0,101 50.00@0,51 100.00@0,1 ");

    // The curve grid steps through the curve's X positions.
    DataModel::GUIWidgets::CGUICurveGridViewer grid(&model.curve);
    grid.GetBinding().GetXAxisConfig().SetPositionsCount(3);
    grid.GetGridGraphics().SetYLinesVisible(false);
    grid.GetGridGraphics().SetSize(Core::C2DSize(21, 5));
    Tests::CImageSurface image(21, 5);
    grid.GetGridGraphics().Draw(*image.surface);
    std::string columns;
    for (int x = 0; x < 21; ++x)
        columns += image.Alpha(x, 2) != 0 ? '#' : '.';
    EXPECT_EQ(columns, "#.........#.........#");
}

TEST(RulerTest, LogarithmicDecadesReadAsRoundNumbersWithPrefixes)
{
    // A logarithmic scale over whole decades, with one position per decade, puts a round label with its SI
    // prefix on every 1, 2 or 5, as the default skin's frequency axis has them.
    const struct
    {
        double min, max;
        int positions;
        const char* labels;
    } cases[] = {
        {20, 20000, 4, "20@0,0 200@100,0 2k@200,0 20k@300,0 "},
        {50, 5000, 3, "50@0,0 500@150,0 5k@300,0 "},
        {100, 10000, 3, "100@0,0 1k@150,0 10k@300,0 "},
    };
    for (const auto& c : cases) {
        CParamInfo info(2, c.min, c.max, c.min);
        CGUIRuler ruler(&info);
        ruler.GetScale().SetLogScale(true);
        ruler.GetScale().SetPositionsCount(c.positions);
        auto& drawer = ruler.GetRulerGraphics();
        auto& text = drawer.GetLabelTextViewer();
        text.SetFormat("{value}");
        text.GetNumberConverter().SetValueFormat(".0");
        text.GetNumberConverter().SetSignificantDigits(2);
        text.GetNumberConverter().SetPrefixMode(true);
        drawer.SetSize(Core::C2DSize(301, 20));
        drawer.SetCenterLabels(false);
        EXPECT_EQ(Labels(drawer, 301, 20), c.labels) << c.min;
    }
}
