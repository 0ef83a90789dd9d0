// The plot elements loaded from short skins over a model of formula curves and parameters: what each element
// builds and binds, the defaults and followers of its drawing attributes, a ruler's own height, the objects it
// publishes, the GRID warning, and the pixels of a graph with its grid and scales.
#include "../SkinElementsFixture.h"
#include "PlotFixture.h"

#include "datamodel/CaptureText.h"
#include "widgets/viewers/ColorScale.h"
#include "widgets/viewers/CurveGraph.h"
#include "widgets/viewers/CurveOverTimeColorMap.h"
#include "widgets/viewers/CurveScales.h"
#include "widgets/viewers/Grid.h"
#include "widgets/viewers/MouseCoordinates.h"
#include "widgets/viewers/Ruler.h"
#include "widgets/viewers/SkinPlotElements.h"
#include "widgets/viewers/SurfaceColorMap.h"
#include "widgets/viewers/XYCurvesGraph.h"
#include "widgets/viewers/ZoomSelector.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Testing;
using namespace Tessik::DataModel::GUIWidgets;

namespace {

// The spectrum swings between -60 and -20, as the sine adds at most 20 either way to -40, so it
// stays inside its Y range of -80 to 0. The parameter level lends its range to rulers, grids and
// colour scales, and serves as an identifier of the wrong type where a curve is expected.
const char* const kModel = "<MODEL><FORMULA_CURVE id='ramp' formula='x' x_min='0' x_max='1' y_min='0' y_max='1'/>"
                           "<FORMULA_CURVE id='spectrum' formula='-40 + 20*sin(log(x)*2)' x_min='20' "
                           "x_max='20000' x_default='20' y_min='-80' y_max='0' y_default='-80'/>"
                           "<FORMULA_SURFACE id='plane' formula='x*y'/>"
                           "<PARAM id='level' min='-60' max='0' default='-20'/></MODEL>";

// Loads each skin over kModel, then reaches the results from two sides: Built gives the widget an
// element made, while Curve, Value and ValueText go through the model's exposed objects. Comparing
// the two shows that a widget is bound to the model's own object and that a published parameter
// acts on the widget.
class SkinPlotElementsTest : public CSkinElementsFixture
{
protected:
    SkinPlotElementsTest()
    {
        // The plot families go into the vocabulary before the factory is made from it, so the
        // factory knows their elements.
        AppEngine::AddPlotElementFamilies(vocabulary);
        MakeFactory(vocabulary);
    }
    // The content follows kModel, so it may refer to the ids declared there, and it may bring a
    // further MODEL element of its own.
    bool LoadPlots(const std::string& content) { return Load(kModel + content); }
    // The index counts the root's child widgets in skin order. MODEL and USE elements make no
    // widget and are not counted, so the first plot element is 0.
    template <class Widget>
    Widget& Built(size_t index)
    {
        auto* built = dynamic_cast<Widget*>(&Child(index));
        EXPECT_NE(built, nullptr) << index;
        return *built;
    }
    // Returns the model's object under its read-only curve type, for comparing by address with the
    // curve a widget is bound to.
    const DataModel::Objects::TIConstCaptureCurve* Curve(const char* id)
    {
        return AppEngine::LookupObject<DataModel::Objects::TIConstCaptureCurve>(Model().GetExposedObjects(), id, false);
    }
    // A published parameter's value as its description writes it.
    std::string ValueText(const char* id)
    {
        // A missing parameter, or one without a text conversion, gives "?", so the comparison in
        // the test fails with a readable value.
        const auto* param = AppEngine::GetConstParam(Model().GetExposedObjects(), id, false);
        if (param == nullptr || param->GetInfo().GetValueToText() == nullptr)
            return "?";
        // The conversion leaves its result in an array that the caller must free with delete[], so
        // the text is copied into a string first. A pointer still null counts as empty text.
        char* text = nullptr;
        param->GetInfo().GetValueToText()->ValueToText(param->GetValue(), text);
        const std::string result = text != nullptr ? text : "";
        delete[] text;
        return result;
    }
    // The tests compare the whole list, so an unexpected extra warning fails them as surely as a
    // missing one.
    std::vector<std::string> Warnings() const { return log.Texts(Core::IMessageLog::Warning); }
    // The skin's root with its subtree, through the painter the graphics layer installed.
    void Paint(Tests::CImageSurface& image) { GUI::GetLightWidgetPainter()->Draw(root, *image.surface); }
};

TEST_F(SkinPlotElementsTest, CurveGraphBindsItsCurveAndReadsItsDrawing)
{
    // The first graph names only its curve and size and so shows the defaults. The second sets
    // nearly everything, with text_color beside color to show which of them wins.
    ASSERT_TRUE(LoadPlots("<CURVE_GRAPH curve_id='ramp' width='20' height='10'/>"
                          "<CURVE_GRAPH curve_id='spectrum' text_color='#102030' color='#FF0000' graph_style='filled' "
                          "anti_alias='false' anti_alias_mode='fast' sample_rate='2' line_width='2' scaling='1.5' "
                          "orientation='vertical' x_scale='log' y_zoom='2'/>"));
    auto& plain = Built<CGUICurveViewer>(0);
    EXPECT_EQ(plain.GetBinding().GetCurve(), Curve("ramp"));
    const CCurveGraphics& defaults = plain.GetCurveGraphics();
    EXPECT_EQ(defaults.GetColor(), Core::CColor(0, 0, 0));
    EXPECT_EQ(defaults.GetGraphStyle(), CCurveGraphics::kCurve);
    EXPECT_TRUE(defaults.GetAntiAlias());
    EXPECT_EQ(defaults.GetAntiAliasMode(), 6);
    EXPECT_DOUBLE_EQ(defaults.GetLineWidth(), 1);
    EXPECT_FLOAT_EQ(defaults.GetSampleRate(), 1);
    EXPECT_FALSE(plain.GetBinding().IsVertical());

    auto& set = Built<CGUICurveViewer>(1);
    EXPECT_EQ(set.GetBinding().GetCurve(), Curve("spectrum"));
    const CCurveGraphics& drawing = set.GetCurveGraphics();
    // The element's own color overrides text_color, which would have given 16, 32, 48.
    EXPECT_EQ(drawing.GetColor(), Core::CColor(255, 0, 0));
    EXPECT_EQ(drawing.GetGraphStyle(), CCurveGraphics::kFilled);
    EXPECT_FALSE(drawing.GetAntiAlias());
    // The name 'fast' is stored as mode 4, where the graph without the attribute has 6.
    EXPECT_EQ(drawing.GetAntiAliasMode(), 4);
    EXPECT_FLOAT_EQ(drawing.GetSampleRate(), 2);
    // The line width is multiplied by the scaling: 2 * 1.5 = 3.
    EXPECT_DOUBLE_EQ(drawing.GetLineWidth(), 3);
    EXPECT_TRUE(set.GetBinding().IsVertical());
    // On the log axis the geometric middle of 20 Hz..20 kHz sits half-way.
    EXPECT_NEAR(set.GetBinding().GetXAxisConfig().ValueToPosition(std::sqrt(20.0 * 20000.0), false), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(set.GetBinding().GetYAxisConfig().GetZoom(), 2);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SkinPlotElementsTest, PublishesWhatTheSkinNamesOnly)
{
    ASSERT_TRUE(
        LoadPlots("<USE ids='g.anti_alias;g.x_extra_pixels;g.orientation;xy.graph_style;"
                  "xy.positions_count;xy.x_curve.orientation;grid.x_subdiv_count;map.paused'/>"
                  "<CURVE_GRAPH id='g' curve_id='ramp' x_zoom='3' width='10' height='10'/>"
                  "<CURVE_GRAPH curve_id='ramp'/>"
                  "<XY_CURVES_GRAPH id='xy' x_curve_id='ramp' y_curve_id='ramp' graph_style='curve' "
                  "positions_count='64' positions_count.max='100'/>"
                  "<GRID id='grid' y_param_info_id='level.info' x_param_info_id='level.info' x_subdiv_count='4'/>"
                  "<CURVE_OVER_TIME_COLOR_MAP id='map' curve_id='ramp' paused='true'/>"));
    // The expected texts come from each parameter's own value descriptions, so they check the
    // wording a skin would show as well as the state.
    EXPECT_EQ(ValueText("g.anti_alias"), "On");
    EXPECT_DOUBLE_EQ(Value("g.x_extra_pixels"), 20);
    // The graph has this setting just as it has x_extra_pixels, but USE does not name it, so it is
    // not published.
    EXPECT_FALSE(Exists("g.y_extra_pixels"));
    EXPECT_EQ(ValueText("g.orientation"), "horizontal");
    // A published parameter is a live handle: writing 0 has to switch anti-aliasing off in the
    // graph's drawer, not merely change a stored number.
    AppEngine::GetParam(Model().GetExposedObjects(), "g.anti_alias", false)->SetValue(0);
    EXPECT_FALSE(Built<CGUICurveViewer>(0).GetCurveGraphics().GetAntiAlias());

    EXPECT_EQ(ValueText("xy.graph_style"), "Curve");
    // The skin gives the count as 64 and narrows its range through positions_count.max, so value
    // and maximum are checked separately.
    EXPECT_DOUBLE_EQ(Value("xy.positions_count"), 64);
    EXPECT_DOUBLE_EQ(AppEngine::GetParam(Model().GetExposedObjects(), "xy.positions_count", false)->GetInfo().GetMax(),
                     100);
    EXPECT_TRUE(Exists("xy.x_curve.orientation"));
    // Without "orientation" the XY graph's bindings are vertical, where a curve graph's are horizontal.
    EXPECT_EQ(ValueText("xy.x_curve.orientation"), "vertical");
    EXPECT_TRUE(Built<CXYCurvesViewer>(2).GetXBinding().IsVertical());
    EXPECT_TRUE(Built<CXYCurvesViewer>(2).GetYBinding().IsVertical());
    // Value 0 selects dots, replacing the curve style the skin asked for.
    AppEngine::GetParam(Model().GetExposedObjects(), "xy.graph_style", false)->SetValue(0);
    EXPECT_EQ(Built<CXYCurvesViewer>(2).GetXYCurvesGraphics().GetGraphStyle(), CXYCurvesGraphics::kDots);

    // The skin starts the count at 4; writing 7 has to arrive in the grid's drawer as a whole
    // number.
    AppEngine::GetParam(Model().GetExposedObjects(), "grid.x_subdiv_count", false)->SetValue(7);
    EXPECT_EQ(Built<CGUIGrid>(3).GetGridGraphics().GetXSubdivCount(), 7);
    EXPECT_EQ(ValueText("map.paused"), "paused");
}

TEST_F(SkinPlotElementsTest, GridsFollowTheirColourAndSwitchOffMissingAxes)
{
    ASSERT_TRUE(LoadPlots("<GRID text_color='#010203'/>"
                          "<GRID y_param_info_id='level.info' color='#00FF00' line_width='2' scaling='1.5' "
                          "x_subdiv_count='3'/>"
                          "<CURVE_GRID curve_id='ramp' text_color='#010203' color='#00FF00'/>"));
    // Only the first grid lacks both axes, so there is one warning. The second has a Y axis alone,
    // which is accepted silently and just hides the X lines.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"GRID, not connected to any parameter information (x or y)"});
    auto& bare = Built<CGUIGrid>(0);
    EXPECT_FALSE(bare.GetGridGraphics().GetXLinesVisible());
    EXPECT_FALSE(bare.GetGridGraphics().GetYLinesVisible());

    auto& yOnly = Built<CGUIGrid>(1);
    EXPECT_FALSE(yOnly.GetGridGraphics().GetXLinesVisible());
    EXPECT_TRUE(yOnly.GetGridGraphics().GetYLinesVisible());
    // Compared by address: the grid's axis refers to the parameter's own description and not to a
    // copy of it.
    EXPECT_EQ(yOnly.GetYAxisConfig().GetParamInfo(),
              &AppEngine::GetConstParam(Model().GetExposedObjects(), "level", false)->GetInfo());
    // The count is kept although the X lines are switched off for want of an axis.
    EXPECT_EQ(yOnly.GetGridGraphics().GetXSubdivCount(), 3);

    // Drawn at 3 pixels, every line green: origin and subdivisions follow the colour.
    yOnly.SetSize(Core::C2DSize(12, 12));
    // Column 6 lies in the middle of this small image, and walking down it crosses the horizontal
    // lines. With the X lines off, whatever is painted there belongs to the Y axis.
    Tests::CImageSurface image(12, 12);
    yOnly.GetWidgetGraphics()->Draw(*image.surface);
    int rows = 0;
    for (int y = 0; y < 12; ++y)
        if (image.Alpha(6, y) != 0) {
            ++rows;
            EXPECT_EQ(image.Green(6, y), 255u) << y;
            EXPECT_EQ(image.Red(6, y), 0u) << y;
        }
    EXPECT_EQ(rows % 3, 0) << PlotTest::Picture(image);
    EXPECT_GT(rows, 0);

    EXPECT_EQ(Built<CGUICurveGridViewer>(2).GetBinding().GetCurve(), Curve("ramp"));
}

TEST_F(SkinPlotElementsTest, ScalesAndRulersPlaceTheirLabels)
{
    // The expected alignments are the stored numbers: left is 0 and center 1 across, center 1 and
    // bottom 2 down. Centring on the positions follows the alignment along the ruler, so
    // text_h_align for a horizontal one and text_v_align for a vertical one. It needs the
    // attribute: the first ruler is aligned to 1 by default and still not centred.
    const struct
    {
        const char* element;
        int orientation;
        bool centred;
        // The plain margin is multiplied by the scaling, 4 * 2 = 8 in the first row, while
        // h_margin and v_margin on the curve scales stay 5 under a scaling of 2.
        int margin;
        int hAlign;
        int vAlign;
    } cases[] = {
        {"<RULER param_info_id='level.info' margin='4' scaling='2'/>", 0, false, 8, 1, 0},
        {"<RULER param_info_id='level.info' orientation='vertical' v_margin='3'/>", 1, false, 3, 2, 1},
        {"<RULER param_info_id='level.info' orientation='vertical' text_v_align='center' text_h_align='left'/>", 1,
         true, 0, 0, 1},
        {"<RULER param_info_id='level.info' text_h_align='center' text_v_align='bottom'/>", 0, true, 0, 1, 2},
        {"<CURVE_XSCALE curve_id='spectrum' h_margin='5' scaling='2' text_h_align='center'/>", 0, true, 5, 1, 1},
        {"<CURVE_YSCALE curve_id='spectrum' v_margin='5' scaling='2'/>", 1, false, 5, 1, 1},
    };
    // The elements are joined into one skin, so a row's place in the table is also the index of
    // its widget.
    std::string skin;
    for (const auto& c : cases)
        skin += c.element;
    ASSERT_TRUE(LoadPlots(skin));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto* ruler = dynamic_cast<GUI::CLightWidget*>(&Child(i));
        CGUIRulerGraphics* drawer = nullptr;
        // Plain rulers and curve scales are separate classes that share the drawer type. Each
        // branch checks its own kind of binding and then hands the drawer to the common checks.
        if (auto* plain = dynamic_cast<CGUIRuler*>(ruler)) {
            EXPECT_NE(plain->GetScale().GetParamInfo(), nullptr) << i;
            drawer = &plain->GetRulerGraphics();
        } else if (auto* curve = dynamic_cast<CGUICurveRuler*>(ruler)) {
            EXPECT_EQ(curve->GetBinding().GetCurve(), Curve("spectrum")) << i;
            drawer = &curve->GetRulerGraphics();
        }
        // Stops the test when the widget is of neither class, since the checks below go through
        // this pointer.
        ASSERT_NE(drawer, nullptr) << i;
        EXPECT_EQ(drawer->GetOrientation(), cases[i].orientation) << i;
        EXPECT_EQ(drawer->GetCenterLabels(), cases[i].centred) << i;
        EXPECT_EQ(drawer->GetMargin(), cases[i].margin) << i;
        // The first four rows are the plain rulers; the text layout is compared for these alone.
        if (i < 4) {
            Graphics::CTextLayout layout;
            drawer->GetTextDrawer().GetTextLayout(layout);
            EXPECT_EQ(layout.horizontalAlignment, cases[i].hAlign) << i;
            EXPECT_EQ(layout.verticalAlignment, cases[i].vAlign) << i;
        }
    }
}

TEST_F(SkinPlotElementsTest, ARulerWithoutAHeightIsOneLabelTall)
{
    ASSERT_TRUE(LoadPlots("<RULER param_info_id='level.info' width='50'/>"
                          "<RULER param_info_id='level.info' width='25' scaling='2'/>"
                          "<RULER param_info_id='level.info' orientation='vertical' width='50'/>"
                          "<RULER param_info_id='level.info' width='50' height='25'/>"
                          "<RULER param_info_id='level.info' width='50' height='25' scaling='2'/>"));
    // A label's height in a ruler's own font, measured apart from the ruler.
    const auto labelHeight = [](const CGUIRulerGraphics& ruler) {
        // The probe text is the default of level with two decimals. Using the font the ruler ended
        // up with means that scaling is already part of the measured height.
        DataModel::CCaptureText text("-20.00");
        Graphics::CTextDrawer probe(text, true);
        probe.SetFont(ruler.GetFont());
        Core::C2DSize size;
        return probe.GetSize(size).height;
    };
    // Scaling applies to the sizes given in the skin: width 25 at scaling 2 becomes 50, and 50 by
    // 25 becomes 100 by 50. A missing height is one label for the vertical ruler as well.
    const struct
    {
        int width, height; // -1: one label's height
    } expected[] = {{50, -1}, {50, -1}, {50, -1}, {50, 25}, {100, 50}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        auto& ruler = Built<CGUIRuler>(i);
        const int height = expected[i].height != -1 ? expected[i].height : labelHeight(ruler.GetRulerGraphics());
        // Without this, a font that measured nothing would let a ruler of zero height pass the
        // comparison below.
        EXPECT_GT(height, 0) << i;
        Core::C2DSize drawn, placed;
        // This call also fills drawn, which the next line compares with the size the layout sees,
        // so the two have to stay in this order.
        EXPECT_EQ(ruler.GetRulerGraphics().GetSize(drawn), Core::C2DSize(expected[i].width, height)) << i;
        EXPECT_EQ(ruler.GetSizeObject().GetSize(placed), drawn) << i;
    }
    // Scaling scales the font, and so the height it fits.
    Core::C2DSize small, large;
    Built<CGUIRuler>(0).GetRulerGraphics().GetSize(small);
    Built<CGUIRuler>(1).GetRulerGraphics().GetSize(large);
    EXPECT_GT(large.height, small.height);
}

TEST_F(SkinPlotElementsTest, ColourMapsAndXYGraphsTakeTheirSettings)
{
    ASSERT_TRUE(LoadPlots("<COLOR_SCALE param_info_id='level.info' low_color='#0000FF' orientation='vertical'/>"
                          "<SURFACE_COLORMAP_2DPLOT surface_id='plane' high_color='#FF0000' sample_rate='0.5' "
                          "orientation='vertical' z_zoom='2'/>"
                          "<CURVE_OVER_TIME_COLOR_MAP curve_id='ramp' duration_ms='800' orientation='vertical' "
                          "y_zoom='2' z_reverse='true'/>"
                          "<XY_CURVES_GRAPH x_curve_id='ramp' y_curve_id='spectrum' graph_style='filled' "
                          "x_curve.x_zoom='2' y_curve.y_zoom='3'/>"
                          "<XY_CURVES_GRAPH x_curve_id='ramp' y_curve_id='ramp' graph_style='curve' line_width='2' "
                          "orientation='horizontal'/>"));
    auto& scale = Built<CGUIColorScaleViewer>(0);
    EXPECT_EQ(scale.GetColorScaleGraphics().GetOrientation(), 1);
    EXPECT_NE(scale.GetScale().GetParamInfo(), nullptr);

    auto& surface = Built<CGUISurfaceColorMap>(1);
    EXPECT_NE(surface.GetBinding().GetSurface(), nullptr);
    EXPECT_EQ(surface.GetDrawer().GetOrientation(), 1);
    EXPECT_FLOAT_EQ(surface.GetDrawer().GetSampleRate(), 0.5f);
    // The skin does not mention anti_alias, so this is the default, as is the unpaused state of
    // the map over time below.
    EXPECT_TRUE(surface.GetDrawer().GetAntiAlias());
    EXPECT_DOUBLE_EQ(surface.GetBinding().GetZAxisConfig().GetZoom(), 2);

    auto& overTime = Built<CGUICurveOverTimeColorMap>(2);
    EXPECT_EQ(overTime.GetBinding().GetCurve(), Curve("ramp"));
    EXPECT_EQ(overTime.GetDrawer().GetDuration(), 800);
    EXPECT_EQ(overTime.GetDrawer().GetOrientation(), 1);
    EXPECT_FALSE(overTime.GetDrawer().IsPaused());
    // The curve's X axis is read under "y_", its values under "z_".
    EXPECT_DOUBLE_EQ(overTime.GetBinding().GetXAxisConfig().GetZoom(), 2);
    EXPECT_TRUE(overTime.GetBinding().GetYAxisConfig().IsReverse());

    auto& dots = Built<CXYCurvesViewer>(3);
    EXPECT_EQ(dots.GetXBinding().GetCurve(), Curve("ramp"));
    EXPECT_EQ(dots.GetYBinding().GetCurve(), Curve("spectrum"));
    // The XY graph has no filled style, and the request for one ends up as dots without failing
    // the load.
    EXPECT_EQ(dots.GetXYCurvesGraphics().GetGraphStyle(), CXYCurvesGraphics::kDots);
    // The count used when the skin gives no positions_count.
    EXPECT_EQ(dots.GetXYCurvesGraphics().GetPositionsCount(), 1024);
    // The prefix picks the binding and the rest of the name picks the axis, so x_curve.x_zoom
    // lands on the X axis of the first binding and y_curve.y_zoom on the Y axis of the second.
    EXPECT_DOUBLE_EQ(dots.GetXBinding().GetXAxisConfig().GetZoom(), 2);
    EXPECT_DOUBLE_EQ(dots.GetYBinding().GetYAxisConfig().GetZoom(), 3);
    EXPECT_EQ(Built<CXYCurvesViewer>(4).GetXYCurvesGraphics().GetGraphStyle(), CXYCurvesGraphics::kCurve);
    EXPECT_DOUBLE_EQ(Built<CXYCurvesViewer>(4).GetXYCurvesGraphics().GetLineWidth(), 2);
    EXPECT_TRUE(dots.GetXBinding().IsVertical());
    // One orientation attribute turns both bindings together.
    EXPECT_FALSE(Built<CXYCurvesViewer>(4).GetXBinding().IsVertical());
    EXPECT_FALSE(Built<CXYCurvesViewer>(4).GetYBinding().IsVertical());
}

TEST_F(SkinPlotElementsTest, PointerPadsBindWhatTheyAreGiven)
{
    // The extra MODEL adds zoom and offset to the parameters of kModel, and makes no widget, so
    // the first pad still has index 0.
    ASSERT_TRUE(LoadPlots("<MODEL><PARAM id='zoom' min='1' max='10'/><PARAM id='offset'/></MODEL>"
                          "<XY_PARAM_PAD/><XY_PARAM_PAD y_param_id='level' y_reverse='true'/>"
                          "<XY_ZOOM_SELECT_PAD x_zoom_param_id='zoom' x_offset_param_id='offset'/>"
                          "<XY_ZOOM_SELECT_PAD color='#102030' y_param_id='level'/>"));
    // A pad with one axis bound is accepted without a word, and so are both zoom selectors; only
    // the pad with neither axis warns.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"XY_PARAM_PAD, not connected to any parameter (x or y)"});
    auto& pad = Built<CGUIParamMouseCoordinates>(1);
    EXPECT_EQ(pad.GetYBinding().GetParam(), AppEngine::GetParam(Model().GetExposedObjects(), "level", false));
    // The axis the skin left out stays unbound instead of borrowing the parameter of the other.
    EXPECT_EQ(pad.GetXBinding().GetParam(), nullptr);
    EXPECT_TRUE(pad.GetYBinding().IsReverse());

    auto& selector = Built<CGUIXYZoomSelector>(2);
    EXPECT_EQ(selector.GetXZoomBinding().GetParam(), AppEngine::GetParam(Model().GetExposedObjects(), "zoom", false));
    EXPECT_EQ(selector.GetXOffsetBinding().GetParam(),
              AppEngine::GetParam(Model().GetExposedObjects(), "offset", false));
    // Without a colour the selection rectangle is white. The next selector gives #102030, which is
    // 16, 32, 48 in decimal.
    EXPECT_EQ(selector.GetSelectorGraphics().GetRectangle().GetColor(), Core::CColor(255, 255, 255));
    EXPECT_EQ(Built<CGUIXYZoomSelector>(3).GetSelectorGraphics().GetRectangle().GetColor(), Core::CColor(16, 32, 48));
}

TEST_F(SkinPlotElementsTest, MissingCurveIsReportedAtLinkTime)
{
    // Goes through LoadString because the load is meant to fail. The first graph names an id that
    // does not exist, the second one that exists but is a parameter.
    EXPECT_FALSE(LoadString(std::string("<SKIN>") + kModel +
                            "<CURVE_GRAPH curve_id='nothing'/><CURVE_GRAPH curve_id='level'/></SKIN>"));
    const std::vector<std::string> errors = log.Texts(Core::IMessageLog::Error);
    // Further errors may follow these two, so only a minimum is asked for. The assertion also
    // guards the indexing below.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0], "nothing: Unknown identifier (object does not exist).");
    EXPECT_EQ(errors[1], "level: Unknown read only curve identifier (wrong object type).");
    // The widget is built before its curve is looked up, so it exists after the failed load, with
    // no curve bound.
    EXPECT_EQ(Built<CGUICurveViewer>(0).GetBinding().GetCurve(), nullptr);
}

// A spectrum over a log-frequency axis, with its grid and both scales.
TEST_F(SkinPlotElementsTest, GraphWithGridAndScalesPaints)
{
    // Each pass starts from an unloaded skin and an emptied log, and sets the scale before the
    // factory is made and the skin loaded, so nothing from the pass at 1.0 carries over into the
    // one at 1.5.
    for (const double scale : {1.0, 1.5}) {
        Unload();
        log.lines.clear();
        widget.skinUI.scale = scale;
        MakeFactory(vocabulary);
        // Shared by the scales, the grid and the graph, so that lines and labels fall on the same
        // log axis as the curve they annotate.
        const std::string common = " curve_id='spectrum' x_scale='log' ";
        // The annotations take a label or a line per position: a decade apart along X, 20 dB along Y.
        const std::string positions = common + "x_positions_count='4' y_positions_count='5' ";
        // The test root takes the skin's size as it stands, in pixels.
        const Core::C2DSize size(static_cast<int>(316 * scale), static_cast<int>(190 * scale));
        // The sizes add up to the root's: 36 + 280 = 316 across and 170 + 20 = 190 down. The empty
        // cell under the Y scale moves the X scale to the right by 36, so that it starts where the
        // graph does. The grid comes before the graph in the layer stack.
        ASSERT_TRUE(LoadString("<SKIN width='" + std::to_string(size.width) + "' height='" +
                               std::to_string(size.height) + "'>" + kModel +
                               "<COLUMN><ROW>"
                               "<CURVE_YSCALE" +
                               positions +
                               "width='36' height='170' color='#C0C8D0' value_format='.0' "
                               "text_v_align='center' v_margin='6'/>"
                               "<LAYER_STACK width='280' height='170'>"
                               "<CURVE_GRID" +
                               positions +
                               "width='280' height='170' color='#404850' origin_color='#7080A0' x_subdiv_count='1' "
                               "y_subdiv_count='1' subdiv_color='#282C30'/>"
                               "<CURVE_GRAPH" +
                               common +
                               "width='280' height='170' color='#40E0A0' graph_style='filled' line_width='1.5'/>"
                               "</LAYER_STACK></ROW><ROW><CELL width='36' height='20'/>"
                               "<CURVE_XSCALE" +
                               positions +
                               "width='280' height='20' color='#C0C8D0' "
                               "text_h_align='center' value_format='.0'/>"
                               "</ROW></COLUMN></SKIN>"))
            << scale;
        EXPECT_TRUE(Warnings().empty());
        Tests::CImageSurface image(size.width, size.height);
        // A dark background, whose green is far below the threshold of the count, so bare pixels
        // cannot pass for the spectrum.
        cairo_set_source_rgb(image.Context(), 0.08, 0.09, 0.1);
        cairo_paint(image.Context());
        Paint(image);
        PlotTest::SavePng(image, "skin_plot_" + std::to_string(static_cast<int>(scale * 100)));

        // The filled spectrum's colour stands inside the graph, below its curve.
        int spectrum = 0;
        // The graph's #40E0A0 passes with green 0xE0 and red 0x40. The labels' #C0C8D0 is green
        // enough too but has too much red, and the grid's colours are not green enough.
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (image.Green(x, y) > 0xC0 && image.Red(x, y) < 0x60)
                    ++spectrum;
        // At scale 1 this asks for more than 316 * 190 / 8 = 7505 pixels. The curve does not fall
        // below -60, a quarter of the way up its axis, so a fill down to the bottom covers at
        // least about 280 * 170 / 4 = 11900. An outline alone would fall far short.
        EXPECT_GT(spectrum, size.width * size.height / 8) << scale;
    }
}

} // namespace
