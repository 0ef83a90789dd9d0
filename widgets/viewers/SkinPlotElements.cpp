// Each handler creates its widget, binds it by identifier, reads its axes and drawing attributes, publishes
// the widget values a skin may name, and places the widget.
#include "widgets/viewers/SkinPlotElements.h"
#include "widgets/viewers/SkinViewerAttributes.h"

#include "datamodel/EnumToText.h"
#include "gui/Events.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinParser.h"
#include "skin/ui/Drawers.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinParamViewerAttributes.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/viewers/ColorScale.h"
#include "widgets/viewers/CurveGraph.h"
#include "widgets/viewers/CurveOverTimeColorMap.h"
#include "widgets/viewers/CurveScales.h"
#include "widgets/viewers/Grid.h"
#include "widgets/viewers/MouseCoordinates.h"
#include "widgets/viewers/Ruler.h"
#include "widgets/viewers/SurfaceColorMap.h"
#include "widgets/viewers/XYCurvesGraph.h"
#include "widgets/viewers/ZoomSelector.h"

#include <cmath>
#include <limits>
#include <string>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::GUIWidgets;
using DataModel::Controls::CCurveViewer;
using DataModel::Controls::CParamViewerConfig;
using DataModel::Controls::ICurveViewer;
using DataModel::Controls::ISurfaceViewer;
using DataModel::Objects::CParamInfo;
using Attributes = Containers::IConstNamedAttributes;

// Upper bound for the extra-pixel and count parameters published below. Only the counts let a skin
// narrow it, through their "max" sub-attribute.
constexpr int kMaxCount = std::numeric_limits<int>::max();

// Builds the full name of an attribute belonging to one axis: "x_zoom_" and "param_id" give
// "x_zoom_param_id". A null prefix counts as none, because constructing a std::string from a null
// pointer is undefined; name has no such guard and must not be null.
std::string Prefixed(const char* prefix, const char* name)
{
    return std::string(prefix != nullptr ? prefix : "") + name;
}

// Binds the curve named by "curve_id", or by "x_curve_id" when the prefix is "x_". The callback
// holds the binding by reference, so it may only run while the widget that contains the binding
// exists.
void BindCurve(CSkinUIElementsHandler& handler, CCurveViewer& binding, const Attributes& attributes,
               const char* prefix = nullptr)
{
    BindControl<DataModel::Objects::TIConstCaptureCurve>(
        handler, "curve_id", binding, [&binding](auto* curve) { binding.Connect(curve); }, attributes, prefix);
}

// The same for a parameter description: the identifier comes from "param_info_id" behind the
// optional prefix, and the configuration is captured by reference, so it has to outlive the
// callback.
void BindParamInfo(CSkinUIElementsHandler& handler, CParamViewerConfig& config, const Attributes& attributes,
                   const char* prefix = nullptr)
{
    BindControl<DataModel::Objects::IConstParamInfo>(
        handler, "param_info_id", config, [&config](auto* info) { config.SetParamInfo(info); }, attributes, prefix);
}

// "fast" selects the fast mode; anything else the best one.
int ReadAntiAliasMode(const Attributes& attributes)
{
    return attributes.IsValueEqual("anti_alias_mode", "fast") ? 4 : 6;
}

// Read-only <id>.x_extra_pixels and <id>.y_extra_pixels over a drawer's getters and its extra-pixels event.
template <class Drawer>
bool PublishExtraPixels(CSkinModelFactory& factory, const Attributes& attributes, Drawer& drawer)
{
    // Starts as success and turns false once either axis fails; a failure on the X axis does not
    // keep the Y axis from being published.
    bool result = true;
    // The getters are named through the template parameter, so any drawer with these two getters
    // and GetExtraPixelsChangedEvent can be passed, whether or not it shares a base class with the
    // others.
    const std::pair<const char*, double (Drawer::*)() const> axes[] = {{"x_extra_pixels", &Drawer::GetXExtraPixels},
                                                                       {"y_extra_pixels", &Drawer::GetYExtraPixels}};
    for (const auto& [suffix, getter] : axes) {
        // An empty identifier means there is nothing to publish for this axis. It is skipped
        // without counting as a failure.
        const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, suffix);
        if (id.IsEmpty())
            continue;
        // Only the described default is rounded, so 2.4 extra pixels are described with a default
        // of 2, while the parameter itself is built over the getter. The default is the value at
        // this moment, and the start handlers call this before the widget gets its size and place.
        const CParamInfo info(1, 0, kMaxCount, std::round((drawer.*getter)()), id.GetCString());
        // The call stands to the left of && so that it runs even when result is already false. The
        // wrapper is given the drawer's address, which ties the parameter to the life of the
        // widget holding the drawer.
        result = factory.GetModel()->ExposeConstParam(id.GetCString(),
                                                      Wrappers::MakeConstParam<Drawer, double>(
                                                          &drawer, info, getter, &drawer.GetExtraPixelsChangedEvent()),
                                                      &factory.GetUsedNames(), 1) &&
                 result;
    }
    return result;
}

// A read-write count whose "min", "max" and "default" sub-attributes override the range and the default.
template <class Target>
bool PublishCount(CSkinModelFactory& factory, const Attributes& attributes, Target& target, const char* suffix,
                  int (Target::*getter)() const, void (Target::*setter)(int))
{
    // An unused count is a success, not an error: the function returns true without touching the
    // model.
    const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, suffix);
    if (id.IsEmpty())
        return true;
    // The default is what the getter returns now, so a caller has to apply the skin's own
    // attribute first. With positions_count="512" already set on the drawer, the parameter is
    // described with a default of 512; published earlier, it would carry the drawer's initial
    // value.
    CParamInfo info(1, 0, kMaxCount, (target.*getter)(), id.GetCString());
    // The sub-attributes must be read into info before MakeParam receives it. The outcome is kept
    // apart from that of ExposeParam, so a bad sub-attribute makes the element report failure but
    // the parameter is still exposed.
    const bool described = factory.ParseSubParamInfo(info, attributes, suffix);
    const bool added = factory.GetModel()->ExposeParam(
        id.GetCString(), Wrappers::MakeParam<Target, int>(&target, info, getter, setter), &factory.GetUsedNames(), 1);
    return described && added;
}

// Publishes a boolean property under <id>.<suffix>. The callers list the text for false first, as
// in "running;paused" over IsPaused. When getter and setter belong to a base class, Target has to
// be named explicitly: deduction would find the derived drawer in one argument and the base in the
// others, and fail.
template <class Target>
bool PublishOnOff(CSkinModelFactory& factory, const Attributes& attributes, Target& target, const char* suffix,
                  const char* texts, bool (Target::*getter)() const, void (Target::*setter)(bool))
{
    const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, suffix);
    // The || stops at an empty identifier, so an unused flag yields true and PublishFlag is not
    // called.
    return id.IsEmpty() || factory.PublishFlag(id, attributes, suffix, texts, target, getter, setter);
}

// Colour, pen, antialiasing and line width of the two line plots.
void ApplyLineAttributes(CSkinUIElementsHandler& handler, CLineGraphicsBase& drawer, const Attributes& attributes,
                         int graphStyle)
{
    // The fallback is the handler's current text colour, so the caller must have pushed the
    // element's text attributes beforehand; otherwise the line would take the colour of the
    // surrounding element.
    drawer.SetColor(attributes.GetColorValue("color", handler.GetCurrentTextColor()));
    drawer.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
    // Passed in because the two plots read "graph_style" differently: the curve graph goes through
    // ReadGraphStyle, the XY plot knows just dots and curve.
    drawer.SetGraphStyle(graphStyle);
    drawer.SetAntiAlias(!attributes.IsFalse("anti_alias"));
    drawer.SetAntiAliasMode(ReadAntiAliasMode(attributes));
    // The skin's width is in unscaled units: 1.5 at a scale factor of 2 is drawn 3 wide.
    drawer.SetLineWidth(attributes.GetDoubleValue("line_width", 1.0) * handler.GetScaleFactor());
}

// Colours, antialiasing and, when sampled is true, the sample rate of a colour map. Without
// attributes the map runs from black for low values to white for high ones. The curve-over-time
// map passes false and sets its sample rate itself.
void ApplyColorMapAttributes(CColorMapGraphicsBase& drawer, const Attributes& attributes, bool sampled)
{
    drawer.SetLowColor(attributes.GetColorValue("low_color", Core::CColor(0, 0, 0)));
    drawer.SetHighColor(attributes.GetColorValue("high_color", Core::CColor(255, 255, 255)));
    drawer.SetAntiAlias(!attributes.IsFalse("anti_alias"));
    if (sampled)
        drawer.SetSampleRate(attributes.GetFloatValue("sample_rate", 1.0f));
}

// Gives 1 for "vertical" and 0 for any other text, so a misspelt orientation ends up horizontal
// without a message.
int ReadOrientation(const Attributes& attributes)
{
    return attributes.IsValueEqual("orientation", "vertical") ? 1 : 0;
}

// The current element's name followed by the text, as a warning.
void Warn(CSkinUIElementsHandler& handler, const char* text)
{
    // Without a log the warning is dropped. With one, a GRID element produces "GRID, not connected
    // to any parameter information (x or y)", which is why the texts passed in begin with a comma.
    // A null element name is replaced by an empty one before the string is built.
    if (Core::IMessageLog* log = handler.GetMessageLog()) {
        const char* element = handler.GetParser().GetCurrentElementName();
        const std::string message = std::string(element != nullptr ? element : "") + text;
        log->LogMessage(Core::IMessageLog::Warning, message.c_str(), 0);
    }
}

// Rounds to the nearest whole pixel, halves away from zero: a margin of 3 at scale 1.5 is 4.5 and
// becomes 5. A plain cast would cut it to 4.
int ScaledMargin(double margin, double scale)
{
    return static_cast<int>(std::lround(margin * scale));
}

// Turns the plot tags into widgets. A start handler first pushes the element's text attributes,
// since later colour and font fallbacks read them, then creates and configures its widget,
// publishes what the skin uses, and attaches the widget last. Failures are gathered in a result
// instead of returning early, so a widget with a bad attribute is still attached and the element
// still reports the error.
class CPlotElementsFamily : public ISkinUIElementFamily
{
public:
    explicit CPlotElementsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        // The names registered here have to agree with those the start handlers bind. BindCurve
        // without a prefix reads "curve_id", so the tags sharing that attribute are registered
        // together; XY_CURVES_GRAPH binds with "x_" and "y_" and therefore registers "x_curve_id"
        // and "y_curve_id".
        for (const char* tag :
             {"CURVE_GRAPH", "CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE", "CURVE_OVER_TIME_COLOR_MAP"})
            handler.RegisterUsedNames(tag, {"curve_id"}, true);
        for (const char* tag : {"RULER", "COLOR_SCALE"})
            handler.RegisterUsedNames(tag, {"param_info_id"}, true);
        handler.RegisterUsedNames("GRID", {"x_param_info_id", "y_param_info_id", "z_param_info_id"}, true);
        handler.RegisterUsedNames("XY_CURVES_GRAPH", {"x_curve_id", "y_curve_id"}, true);
        handler.RegisterUsedNames("SURFACE_COLORMAP_2DPLOT", {"surface_id"}, true);
    }

    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        using Start = bool (CPlotElementsFamily::*)(const Attributes&);
        // A new plot element needs a row here and, if it refers to objects by identifier, an entry
        // in RegisterPreParseHandlers. The loop below gives each row the same end handler.
        const std::pair<const char*, Start> starts[] = {
            {"CURVE_GRAPH", &CPlotElementsFamily::StartCurveGraph},
            {"CURVE_OVER_TIME_COLOR_MAP", &CPlotElementsFamily::StartCurveOverTime},
            {"CURVE_GRID", &CPlotElementsFamily::StartCurveGrid},
            {"CURVE_XSCALE", &CPlotElementsFamily::StartCurveXScale},
            {"CURVE_YSCALE", &CPlotElementsFamily::StartCurveYScale},
            {"GRID", &CPlotElementsFamily::StartGrid},
            {"RULER", &CPlotElementsFamily::StartRuler},
            {"COLOR_SCALE", &CPlotElementsFamily::StartColorScale},
            {"SURFACE_COLORMAP_2DPLOT", &CPlotElementsFamily::StartSurfaceColorMap},
            {"XY_CURVES_GRAPH", &CPlotElementsFamily::StartXYCurves},
        };
        for (const auto& entry : starts) {
            // Copied so that the lambda can hold the member pointer by value. The table is local,
            // and a reference into it would dangle once this function returns, long before an
            // element is parsed.
            const auto start = entry.second;
            // The lambda also captures this, so the family must stay alive as long as the handler
            // may call its start handlers.
            handler.RegisterStart(entry.first,
                                  [this, start](const Attributes& attributes) { return (this->*start)(attributes); });
            handler.RegisterEnd(entry.first, [&handler] { return handler.EndWidget(); });
        }
    }

private:
    // The widget's size from "width" and "height", then its place in the current parent.
    bool Attach(GUI::CLightWidget* widget, const Attributes& attributes)
    {
        // The size is applied before the widget is placed, and its outcome is stored rather than
        // tested at once: a bad width or height makes the element fail, but the widget is still
        // attached to its parent.
        const bool sized = m_handler.ApplyWidgetSize(*widget, attributes);
        return m_handler.AttachLightWidget(widget, attributes, false, true, true, true, true) && sized;
    }

    bool StartCurveGraph(const Attributes& attributes)
    {
        // Has to come before ApplyLineAttributes, which falls back on the current text colour when
        // the skin gives no "color".
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CGUICurveViewer();
        CCurveGraphics& drawer = widget->GetCurveGraphics();
        BindCurve(m_handler, widget->GetBinding(), attributes);
        bool result = ApplyCurveViewerAxesAttributes(m_handler, widget->GetBinding(), attributes);
        ApplyLineAttributes(m_handler, drawer, attributes, ReadGraphStyle(attributes, "graph_style"));
        // Read here and not in ApplyLineAttributes, because the XY plot, which shares that
        // function, takes a "positions_count" instead of a sample rate.
        drawer.SetSampleRate(attributes.GetFloatValue("sample_rate", 1.0f));
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        // From here on each step is written as call && result. Turned round, the first failure
        // would short-circuit the rest and leave later parameters unpublished.
        result = PublishExtraPixels(factory, attributes, drawer) && result;
        // The accessors are members of CLineGraphicsBase, so the template argument is spelled out
        // and the drawer converts to its base. By now ApplyLineAttributes has run, so the getter
        // returns the skin's setting.
        result = PublishOnOff<CLineGraphicsBase>(factory, attributes, drawer, "anti_alias", "Off;On",
                                                 &CLineGraphicsBase::GetAntiAlias, &CLineGraphicsBase::SetAntiAlias) &&
                 result;
        return Attach(widget, attributes) && result;
    }

    bool StartCurveOverTime(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        CSkinModelFactory& factory = m_handler.GetModelFactory();
        auto* widget = new CGUICurveOverTimeColorMap(factory.GetModel()->GetTimerProvider());
        CGUICurveOverTimeColorMapDrawer& drawer = widget->GetDrawer();
        BindCurve(m_handler, widget->GetBinding(), attributes);
        // The curve's values run along the map's Y axis and come out as its colour (Z).
        bool result =
            ApplyParamViewerConfigAttributes(m_handler, widget->GetBinding().GetXAxisConfig(), attributes, "y_");
        result = ApplyParamViewerConfigAttributes(m_handler, widget->GetBinding().GetYAxisConfig(), attributes, "z_") &&
                 result;
        ApplyColorMapAttributes(drawer, attributes, false);
        // Set only for "vertical". Otherwise the drawer keeps the orientation it was constructed
        // with, unlike the surface map, whose orientation is set in both cases.
        if (ReadOrientation(attributes) == 1)
            drawer.SetOrientation(1);
        // Without the attribute the map is set to 5000 ms, that is five seconds.
        drawer.SetDuration(attributes.GetIntValue("duration_ms", 5000));
        // Applied before the flag is published below, so that IsPaused already gives the skin's
        // starting state.
        drawer.SetPaused(attributes.IsTrue("paused"));
        // ApplyColorMapAttributes was called with sampled false, so this is where "sample_rate"
        // takes effect for this map.
        drawer.SetSampleRate(attributes.GetFloatValue("sample_rate", 1.0f));
        result = PublishExtraPixels(factory, attributes, drawer) && result;
        result = PublishOnOff<CGUICurveOverTimeColorMapDrawer>(factory, attributes, drawer, "paused", "running;paused",
                                                               &CGUICurveOverTimeColorMapDrawer::IsPaused,
                                                               &CGUICurveOverTimeColorMapDrawer::SetPaused) &&
                 result;
        return Attach(widget, attributes) && result;
    }

    bool StartCurveGrid(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CGUICurveGridViewer();
        CGridGraphics& drawer = widget->GetGridGraphics();
        BindCurve(m_handler, widget->GetBinding(), attributes);
        bool result = ApplyCurveViewerAxesAttributes(m_handler, widget->GetBinding(), attributes);
        // The fallbacks form a chain: "color" falls back on the text colour and "subdiv_color" on
        // "color", but "origin_color" goes straight to the text colour. With only color="red"
        // given, lines and subdivisions are red and the origin keeps the text colour. GRID
        // differs: there the origin follows "color" too.
        const Core::CColor text = m_handler.GetCurrentTextColor();
        drawer.SetOriginColor(attributes.GetColorValue("origin_color", text));
        drawer.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
        const Core::CColor color = attributes.GetColorValue("color", text);
        drawer.SetColor(color);
        drawer.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
        drawer.SetSubdivColor(attributes.GetColorValue("subdiv_color", color));
        drawer.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
        // Both counts default to 0. They are fixed at this point, since this element does not
        // publish them as parameters the way GRID does.
        drawer.SetXSubdivCount(attributes.GetIntValue("x_subdiv_count", 0));
        drawer.SetYSubdivCount(attributes.GetIntValue("y_subdiv_count", 0));
        result = PublishExtraPixels(m_handler.GetModelFactory(), attributes, drawer) && result;
        return Attach(widget, attributes) && result;
    }

    // The two curve scales: labels in the current font and the colour, a margin in pixels as given, and
    // labels centred on their graduations when the alignment along the axis says "center".
    bool StartCurveScale(CGUICurveRuler* widget, const Attributes& attributes, const char* margin, const char* align)
    {
        // The widget arrives newly created, and the caller must already have pushed the text
        // attributes, because both the colour and the font below come from the handler's current
        // state.
        CGUIRulerGraphics& drawer = widget->GetRulerGraphics();
        BindCurve(m_handler, widget->GetBinding(), attributes);
        bool result = ApplyCurveViewerAxesAttributes(m_handler, widget->GetBinding(), attributes);
        result = m_handler.GetModelFactory().ParseParamDataToText(drawer.GetLabelTextViewer(), attributes) && result;
        drawer.SetTextColor(attributes.GetColorValue("color", m_handler.GetCurrentTextColor()));
        // Not multiplied by the scale factor, in contrast to RULER, which passes its margin
        // through ScaledMargin.
        drawer.SetMargin(attributes.GetIntValue(margin, 0));
        drawer.SetCenterLabels(attributes.IsValueEqual(align, "center"));
        drawer.SetFont(Graphics::CFont(m_handler.GetCurrentFont().font));
        return Attach(widget, attributes) && result;
    }
    bool StartCurveXScale(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        // The X scale runs horizontally, so its margin and its centring come from the horizontal
        // attributes; the Y scale passes the vertical pair.
        return StartCurveScale(new CGUIXCurveRuler(), attributes, "h_margin", "text_h_align");
    }
    bool StartCurveYScale(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        return StartCurveScale(new CGUIYCurveRuler(), attributes, "v_margin", "text_v_align");
    }

    bool StartGrid(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CGUIGrid();
        CGridGraphics& drawer = widget->GetGridGraphics();
        bool result = true;
        // Tests whether the attribute is present, not whether the identifier leads to a
        // description. An identifier that cannot be resolved therefore still leaves the axis lines
        // switched on.
        const bool hasX = attributes.GetValue("x_param_info_id") != nullptr;
        const bool hasY = attributes.GetValue("y_param_info_id") != nullptr;
        // An axis without a description draws no lines.
        if (hasX) {
            // Binding and axis attributes go together: without "x_param_info_id", the other "x_"
            // axis attributes are not read by this handler either.
            BindParamInfo(m_handler, widget->GetXAxisConfig(), attributes, "x_");
            result = ApplyParamViewerConfigAttributes(m_handler, widget->GetXAxisConfig(), attributes, "x_") && result;
        } else {
            drawer.SetXLinesVisible(false);
        }
        if (hasY) {
            BindParamInfo(m_handler, widget->GetYAxisConfig(), attributes, "y_");
            result = ApplyParamViewerConfigAttributes(m_handler, widget->GetYAxisConfig(), attributes, "y_") && result;
        } else {
            drawer.SetYLinesVisible(false);
        }
        // Only a warning: result is left as it is, and the grid is still configured, published and
        // attached.
        if (!hasX && !hasY)
            Warn(m_handler, ", not connected to any parameter information (x or y)");

        const double scale = m_handler.GetScaleFactor();
        const Core::CColor color = attributes.GetColorValue("color", m_handler.GetCurrentTextColor());
        // Kept unscaled because it is also the fallback for the origin and subdivision widths,
        // each of which is scaled once below. With line_width 2 and scale 1.5 all three come out
        // as 3; scaling it here would give the two fallbacks 4.5.
        const double width = attributes.GetDoubleValue("line_width", 1.0);
        drawer.SetColor(color);
        drawer.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
        drawer.SetLineWidth(width * scale);
        drawer.SetOriginColor(attributes.GetColorValue("origin_color", color));
        drawer.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
        drawer.SetOriginLineWidth(attributes.GetDoubleValue("origin_line_width", width) * scale);
        drawer.SetSubdivColor(attributes.GetColorValue("subdiv_color", color));
        drawer.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
        drawer.SetSubdivLineWidth(attributes.GetDoubleValue("subdiv_line_width", width) * scale);
        // These setters must precede the PublishCount calls below, which take the described
        // default from the getters: x_subdiv_count="4" is then published with a default of 4.
        drawer.SetXSubdivCount(attributes.GetIntValue("x_subdiv_count", 0));
        drawer.SetYSubdivCount(attributes.GetIntValue("y_subdiv_count", 0));

        CSkinModelFactory& factory = m_handler.GetModelFactory();
        result = PublishExtraPixels(factory, attributes, drawer) && result;
        result = PublishCount(factory, attributes, drawer, "x_subdiv_count", &CGridGraphics::GetXSubdivCount,
                              &CGridGraphics::SetXSubdivCount) &&
                 result;
        result = PublishCount(factory, attributes, drawer, "y_subdiv_count", &CGridGraphics::GetYSubdivCount,
                              &CGridGraphics::SetYSubdivCount) &&
                 result;
        return Attach(widget, attributes) && result;
    }

    bool StartRuler(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CGUIRuler();
        CGUIRulerGraphics& drawer = widget->GetRulerGraphics();
        BindParamInfo(m_handler, widget->GetScale(), attributes);
        bool result = ApplyParamViewerConfigAttributes(m_handler, widget->GetScale(), attributes);
        result = m_handler.GetModelFactory().ParseParamDataToText(drawer.GetLabelTextViewer(), attributes) && result;
        // The label drawer's text attributes, with the current font; its font objects are published with them.
        result = ApplyTextDrawerAttributes(m_handler, drawer.GetTextDrawer(), attributes) && result;
        // Comes after ApplyTextDrawerAttributes, so that "color", or else the current text colour,
        // is the label colour that remains.
        drawer.SetTextColor(attributes.GetColorValue("color", m_handler.GetCurrentTextColor()));
        const bool vertical = ReadOrientation(attributes) == 1;
        drawer.SetOrientation(vertical ? 1 : 0);
        // "margin" serves either orientation, and the attribute of the ruler's own direction
        // overrides it. A horizontal ruler with margin 4 and h_margin 6 at scale 1.5 gets 9
        // pixels, without h_margin it gets 6, and a v_margin is ignored.
        const int margin = attributes.GetIntValue("margin", 0);
        drawer.SetMargin(ScaledMargin(attributes.GetIntValue(vertical ? "v_margin" : "h_margin", margin),
                                      m_handler.GetScaleFactor()));
        drawer.SetCenterLabels(attributes.IsValueEqual(vertical ? "text_v_align" : "text_h_align", "center"));
        // Across the axis, labels keep to the side facing the plot unless the skin says otherwise.
        Graphics::CTextLayout layout;
        // The layout is read, changed in one field at most and written back whole, so the other
        // settings made by ApplyTextDrawerAttributes survive. An alignment the skin gave is kept,
        // because each test requires its attribute to be absent.
        drawer.GetTextDrawer().GetTextLayout(layout);
        if (!vertical && attributes.GetValue("text_v_align") == nullptr)
            layout.verticalAlignment = 0;
        if (vertical && attributes.GetValue("text_h_align") == nullptr)
            layout.horizontalAlignment = 2;
        drawer.GetTextDrawer().SetTextLayout(layout);
        // The font has to be set before the height is fitted to the text, since the height of a
        // label depends on it. Attach comes last, so that a "height" in the skin can replace the
        // fitted one.
        drawer.SetFont(Graphics::CFont(m_handler.GetCurrentFont().font));
        // One label tall unless the skin gives a height.
        drawer.FitHeightToText();
        return Attach(widget, attributes) && result;
    }

    bool StartColorScale(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CGUIColorScaleViewer();
        CColorScaleGraphics& drawer = widget->GetColorScaleGraphics();
        BindParamInfo(m_handler, widget->GetScale(), attributes);
        const bool result = ApplyParamViewerConfigAttributes(m_handler, widget->GetScale(), attributes);
        // The same black and white defaults as in ApplyColorMapAttributes. Changing only one of
        // the two places would make a colour scale disagree with a map drawn beside it when the
        // skin names no colours.
        drawer.SetLowColor(attributes.GetColorValue("low_color", Core::CColor(0, 0, 0)));
        drawer.SetHighColor(attributes.GetColorValue("high_color", Core::CColor(255, 255, 255)));
        drawer.SetOrientation(ReadOrientation(attributes));
        return Attach(widget, attributes) && result;
    }

    bool StartSurfaceColorMap(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CGUISurfaceColorMap();
        CGUISurfaceColorMapDrawer& drawer = widget->GetDrawer();
        // A reference, not a copy: the callback below must connect the surface to the widget's own
        // binding.
        auto& binding = widget->GetBinding();
        BindControl<DataModel::Objects::TIConstCaptureSurface>(
            m_handler, "surface_id", binding, [&binding](auto* surface) { binding.Connect(surface); }, attributes);
        bool result = ApplySurfaceViewerAxesAttributes(m_handler, binding, attributes);
        // Passing true lets the helper read "sample_rate" as well, so it is not set again here.
        ApplyColorMapAttributes(drawer, attributes, true);
        drawer.SetOrientation(ReadOrientation(attributes));
        result = PublishExtraPixels(m_handler.GetModelFactory(), attributes, drawer) && result;
        return Attach(widget, attributes) && result;
    }

    bool StartXYCurves(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* widget = new CXYCurvesViewer();
        CXYCurvesGraphics& drawer = widget->GetXYCurvesGraphics();
        // Two independent curve bindings, one giving the horizontal and one the vertical position;
        // the prefixes lead to "x_curve_id" and "y_curve_id".
        BindCurve(m_handler, widget->GetXBinding(), attributes, "x_");
        BindCurve(m_handler, widget->GetYBinding(), attributes, "y_");
        // Both bindings are vertical unless the skin says otherwise.
        bool result = ApplyCurveViewerAxesAttributes(m_handler, widget->GetXBinding(), attributes, "x_curve.", true);
        // The axis prefix differs from the identifier prefix: "y_curve_id" names the curve, while
        // its axis attributes begin with "y_curve." and a dot.
        result =
            ApplyCurveViewerAxesAttributes(m_handler, widget->GetYBinding(), attributes, "y_curve.", true) && result;
        // Any text other than "curve", or no attribute at all, gives dots.
        const int style =
            attributes.IsValueEqual("graph_style", "curve") ? CXYCurvesGraphics::kCurve : CXYCurvesGraphics::kDots;
        ApplyLineAttributes(m_handler, drawer, attributes, style);
        // Set before PublishCount further down reads it back as the default; 1024 positions unless
        // the skin says otherwise.
        drawer.SetPositionsCount(attributes.GetIntValue("positions_count", 1024));

        CSkinModelFactory& factory = m_handler.GetModelFactory();
        result = PublishExtraPixels(factory, attributes, drawer) && result;
        result = PublishOnOff<CLineGraphicsBase>(factory, attributes, drawer, "anti_alias", "Off;On",
                                                 &CLineGraphicsBase::GetAntiAlias, &CLineGraphicsBase::SetAntiAlias) &&
                 result;
        // The style is a number with names, so neither PublishOnOff nor PublishCount fits and the
        // parameter is described by hand over 0 to 1, with the current style as its default.
        const Core::CCharString styleId = factory.UsedDerivedId(attributes, nullptr, "graph_style");
        if (!styleId.IsEmpty()) {
            CParamInfo info;
            result = factory.DescribeDerivedParam(info, styleId, attributes, "graph_style", 0, 1,
                                                  drawer.GetGraphStyle(), 1) &&
                     result;
            // The texts follow the numeric order of the styles, starting at 0, so they must be
            // kept in step with kDots and kCurve. They are attached before MakeParam receives
            // info, as the wrapper is built from the finished description.
            info.SetValueToText(new DataModel::Objects::CEnumToText("Dots;Curve", 0), true);
            CLineGraphicsBase* target = &drawer;
            result = factory.GetModel()->ExposeParam(
                         styleId.GetCString(),
                         Wrappers::MakeParam<CLineGraphicsBase, int>(target, info, &CLineGraphicsBase::GetGraphStyle,
                                                                     &CLineGraphicsBase::SetGraphStyle),
                         &factory.GetUsedNames(), 1) &&
                     result;
        }
        result = PublishCount(factory, attributes, drawer, "positions_count", &CXYCurvesGraphics::GetPositionsCount,
                              &CXYCurvesGraphics::SetPositionsCount) &&
                 result;
        return Attach(widget, attributes) && result;
    }

    // A reference the family does not own; the handler has to outlive it.
    CSkinUIElementsHandler& m_handler;
};

// The two pads that write a pointer's place: the mouse coordinates pad and the zoom selector.
class CPointerPadsFamily : public ISkinUIElementFamily
{
public:
    explicit CPointerPadsFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}

    void RegisterPreParseHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("XY_PARAM_PAD", {"x_param_id", "y_param_id", "z_param_id"}, true);
        // These six names are the prefixes in StartZoomSelector joined to "param_id". An axis
        // added there needs its attribute here as well.
        handler.RegisterUsedNames("XY_ZOOM_SELECT_PAD",
                                  {"x_param_id", "y_param_id", "x_zoom_param_id", "y_zoom_param_id",
                                   "x_offset_param_id", "y_offset_param_id"},
                                  true);
    }
    void RegisterElementHandlers(CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("XY_PARAM_PAD",
                              [this](const Attributes& attributes) { return StartMousePad(attributes); });
        handler.RegisterStart("XY_ZOOM_SELECT_PAD",
                              [this](const Attributes& attributes) { return StartZoomSelector(attributes); });
        for (const char* tag : {"XY_PARAM_PAD", "XY_ZOOM_SELECT_PAD"})
            handler.RegisterEnd(tag, [&handler] { return handler.EndWidget(); });
    }

private:
    using Axis = std::pair<const char*, DataModel::Controls::CParamControl*>;

    // Each axis present is bound; every axis reads its mapping.
    template <size_t N>
    bool BindAxes(const Attributes& attributes, const Axis (&axes)[N], bool& any)
    {
        // Runs in two passes, so that all parameters are bound before the first mapping is read.
        // The axis count N is deduced from the array: two for the mouse pad, six for the zoom
        // selector.
        bool result = true;
        any = false;
        for (const auto& [prefix, control] : axes) {
            // The presence test needs the full name, whereas BindParamControl takes the bare name
            // and the prefix separately. As any is set from the attribute alone, it stays true
            // even if the binding itself fails.
            if (attributes.GetValue(Prefixed(prefix, "param_id").c_str()) != nullptr) {
                any = true;
                BindParamControl(m_handler, "param_id", *control, attributes, prefix);
            }
        }
        for (const auto& [prefix, control] : axes)
            result = ApplyParamControlAttributes(m_handler, *control, attributes, prefix) && result;
        return result;
    }
    bool Attach(GUI::CLightWidget* widget, const Attributes& attributes)
    {
        // As with the plots, a failed size does not stop the widget from being attached. The first
        // flag passed on the next line is true here and false for the plots, so the two Attach
        // functions are not interchangeable.
        const bool sized = m_handler.ApplyWidgetSize(*widget, attributes);
        return m_handler.AttachLightWidget(widget, attributes, true, true, true, true, true) && sized;
    }

    bool StartMousePad(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        // Created without parameters; BindAxes connects them afterwards from the skin's
        // attributes.
        auto* pad = new CGUIParamMouseCoordinates(nullptr, nullptr);
        bool any = false;
        const Axis axes[] = {{"x_", &pad->GetXBinding()}, {"y_", &pad->GetYBinding()}};
        const bool result = BindAxes(attributes, axes, any);
        // A pad without parameters is reported but still attached, and the warning does not change
        // the result.
        if (!any)
            Warn(m_handler, ", not connected to any parameter (x or y)");
        return Attach(pad, attributes) && result;
    }

    bool StartZoomSelector(const Attributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto* selector = new CGUIXYZoomSelector(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        bool any = false;
        // The prefixes decide which attributes reach which control: "x_offset_" makes
        // "x_offset_param_id" bind the X offset. The array holds pointers into the selector and is
        // needed only during the BindAxes call.
        const Axis axes[] = {{"x_", &selector->GetXBinding()},
                             {"y_", &selector->GetYBinding()},
                             {"x_zoom_", &selector->GetXZoomBinding()},
                             {"y_zoom_", &selector->GetYZoomBinding()},
                             {"x_offset_", &selector->GetXOffsetBinding()},
                             {"y_offset_", &selector->GetYOffsetBinding()}};
        const bool result = BindAxes(attributes, axes, any);
        // White by default, not the current text colour that the line plots fall back on.
        selector->SetColor(attributes.GetColorValue("color", Core::CColor(255, 255, 255)));
        // "ctrl" selects the Control key; any other text, or no attribute, leaves Alt as the key.
        selector->GetMouseControl().SetResetModifierKey(
            attributes.IsValueEqual("reset_modifier_key", "ctrl") ? GUI::kKeyControl : GUI::kKeyAlt);
        return Attach(selector, attributes) && result;
    }

    CSkinUIElementsHandler& m_handler;
};

} // namespace

// Hands the vocabulary two factories, each creating a fresh family around the handler it is called
// with. The lambdas capture nothing, so the vocabulary may call them at any later time and for
// several handlers.
void AddPlotElementFamilies(CSkinUIVocabulary& vocabulary)
{
    vocabulary.AddFamily("plot elements", [](CSkinUIElementsHandler& handler) {
        return std::make_unique<CPlotElementsFamily>(handler);
    });
    vocabulary.AddFamily("pointer pad elements",
                         [](CSkinUIElementsHandler& handler) { return std::make_unique<CPointerPadsFamily>(handler); });
}

} // namespace Tessik::AppEngine
