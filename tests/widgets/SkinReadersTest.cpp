// The readers that skin elements share, through a small element family: DIAL holds a parameter control bound
// by "param_id" (and a prefix from "prefix"), LABEL a text drawer over a string viewer bound by "string_id",
// TIP a font of its own that reads the font attributes like a tooltip does.
#include "SkinElementsFixture.h"

#include "datamodel/CaptureParam.h"
#include "graphics/TextDrawer.h"
#include "skin/parser/SkinParser.h"
#include "widgets/ParamControl.h"
#include "widgets/ParamTextViewer.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinParamViewerAttributes.h"
#include "widgets/SkinTextAttributes.h"
#include "widgets/StringControl.h"

#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::Testing;
using DataModel::Controls::CParamControl;

namespace {

// The elements leave what they build or compute in static vectors, in the order their tags start.
// The tests look there afterwards, since the family itself is created inside the vocabulary's
// callback and is out of their reach.
class CReadersFamily : public AppEngine::ISkinUIElementFamily
{
public:
    explicit CReadersFamily(AppEngine::CSkinUIElementsHandler& handler) : m_handler(handler)
    {
        AppEngine::InstallFontAttributes(handler);
    }

    void RegisterPreParseHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        // The attribute names are given whole, so the prefixed forms that the tests use are listed
        // beside the plain one.
        handler.RegisterUsedNames("DIAL", {"param_id", "x_param_id", "x_zoom_param_id"}, true);
        handler.RegisterUsedNames("LABEL", {"string_id"}, true);
    }
    void RegisterElementHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        // The callbacks capture this family and the handler by reference, so neither may go away
        // while they can still be called.
        handler.RegisterStart("DIAL", [this](const auto& attributes) { return StartDial(attributes); });
        handler.RegisterStart("LABEL", [this](const auto& attributes) { return StartLabel(attributes); });
        handler.RegisterStart("TIP", [this](const auto& attributes) { return StartTip(attributes); });
        for (const char* tag : {"DIAL", "LABEL"})
            handler.RegisterEnd(tag, [&handler] { return handler.EndWidget(); });
        // TIP attaches no widget, so it has no EndWidget() to call and takes back its own
        // PushTextAttributes. Without this its font would carry over to the elements after it.
        handler.RegisterEnd("TIP", [&handler] {
            handler.PopTextAttributes();
            return true;
        });
    }

    // The control starts unbound and is bound from the attributes, and the mapping attributes
    // follow once its parameter is in place. The same prefix goes to both readers, so one
    // element's binding and its mapping are read under matching names.
    bool StartDial(const Containers::IConstNamedAttributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto& control = *controls.emplace_back(std::make_unique<CParamControl>(nullptr));
        const char* prefix = attributes.GetValue("prefix");
        AppEngine::BindParamControl(m_handler, "param_id", control, attributes, prefix);
        const bool applied = AppEngine::ApplyParamControlAttributes(m_handler, control, attributes, prefix);
        auto* box = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(true, true), true);
        // The attach call stands first so that it runs even when an attribute was not applied.
        // With the operands swapped, a failure would skip it and leave the new box unattached.
        return m_handler.AttachLightWidget(box, attributes, true, false, true, true, true) && applied;
    }

    // The text passes from the viewer to the drawer and from there to the widget. The size reader
    // reports which dimensions the attributes fixed, and the widget is told the opposite, so a
    // dimension that was not given stays free.
    bool StartLabel(const Containers::IConstNamedAttributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        auto& viewer = *strings.emplace_back(std::make_unique<DataModel::Controls::CStringViewer>(nullptr));
        AppEngine::BindStringViewer(m_handler, "string_id", viewer, attributes);
        // The drawer works on the viewer itself, so the viewer has to outlive it. The strings
        // vector sees to that by keeping it until the skin is unloaded.
        auto* drawer = new Graphics::CTextDrawer(viewer, false);
        drawers.push_back(drawer);
        const bool applied = AppEngine::ApplyTextDrawerAttributes(m_handler, *drawer, attributes);
        bool widthFixed = false, heightFixed = false;
        AppEngine::ApplyTextDrawerSize(m_handler, *drawer, attributes, widthFixed, heightFixed);
        fixed.emplace_back(widthFixed, heightFixed);
        auto* label = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
        return m_handler.AttachLightWidget(label, attributes, false, false, !widthFixed, !heightFixed, true) && applied;
    }

    // The attributes are pushed before the font is read, so the recorded size already combines the
    // element's own attributes with those of its parents.
    bool StartTip(const Containers::IConstNamedAttributes& attributes)
    {
        m_handler.PushTextAttributes(attributes, false);
        tipFonts.push_back(m_handler.GetCurrentFont().font.GetSize());
        return true;
    }

    // Outlive the skin's disconnect commands, which the fixture runs at unload.
    static inline std::vector<std::unique_ptr<CParamControl>> controls;
    static inline std::vector<std::unique_ptr<DataModel::Controls::CStringViewer>> strings;
    // Plain pointers into the loaded skin: they may be used until Unload() and must be dropped
    // after it.
    static inline std::vector<Graphics::CTextDrawer*> drawers;
    static inline std::vector<std::pair<bool, bool>> fixed;
    static inline std::vector<int> tipFonts;

private:
    AppEngine::CSkinUIElementsHandler& m_handler;
};

// Each test starts with an empty set of recorded elements and a factory that knows DIAL, LABEL and
// TIP.
class SkinReadersTest : public CSkinElementsFixture
{
protected:
    SkinReadersTest()
    {
        // The family is added before the factory is made from the vocabulary. The callback builds
        // a new family for the handler it is given.
        vocabulary.AddFamily("readers", [](AppEngine::CSkinUIElementsHandler& handler) {
            return std::make_unique<CReadersFamily>(handler);
        });
        MakeFactory(vocabulary);
    }
    ~SkinReadersTest() override
    {
        // Unloading must come before the vectors are cleared, because the skin's disconnect
        // commands still reach the controls and viewers in them. The base destructor would unload
        // only after this body, when they are gone. It calls Unload() again, by then with no
        // commands left to run.
        Unload();
        // Static vectors outlive the fixture. Left full, they would make index 0 in the next test
        // refer to an element of this one.
        CReadersFamily::controls.clear();
        CReadersFamily::strings.clear();
        CReadersFamily::drawers.clear();
        CReadersFamily::fixed.clear();
        CReadersFamily::tipFonts.clear();
    }
    // Loads without expecting the errors a test provokes.
    bool LoadQuietly(const std::string& content) { return LoadString("<SKIN>" + content + "</SKIN>"); }
    // The index is the order of the DIAL tags in the markup. at() throws when loading stopped
    // before that element, where operator[] would read past the end.
    CParamControl& Control(size_t index) { return *CReadersFamily::controls.at(index); }
};

// The second DIAL leaves out what the first sets, so it shows the values a control keeps by
// itself: no grid, not reversed and a fine factor of 10.
TEST_F(SkinReadersTest, MappingAttributesReachTheControl)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL>"
                     "<DIAL param_id='p' positions_count='11' response_curve='log' reverse='true' fine_ratio='4'/>"
                     "<DIAL param_id='p' zoom='4' offset='0.25' scale='Log' use_parameter_curve='false'/>"
                     "<DIAL prefix='x_' x_param_id='p' x_zoom='2' x_scale='log' zoom='8'/>"));
    EXPECT_EQ(Control(0).GetPositionsCount(), 11);
    EXPECT_TRUE(Control(0).IsReverse());
    EXPECT_EQ(Control(0).GetFineFactor(), 4);
    EXPECT_EQ(Control(1).GetPositionsCount(), -1);
    EXPECT_FALSE(Control(1).IsReverse());
    EXPECT_EQ(Control(1).GetFineFactor(), 10);
    EXPECT_DOUBLE_EQ(Control(1).GetZoom(), 4);
    EXPECT_DOUBLE_EQ(Control(1).GetZoomPosition(), 0.25);
    // With prefix "x_" the reader takes x_zoom and leaves the plain zoom of 8 alone.
    EXPECT_DOUBLE_EQ(Control(2).GetZoom(), 2);
}

// The ids in USE decide which of an element's properties are published as parameters. Here d
// publishes its value, zoom, offset and count, and e its zoom alone.
TEST_F(SkinReadersTest, BoundControlMovesItsParameterAndPublishesItsState)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='gain' min='0' max='10' default='5'/></MODEL>"
                     "<USE ids='d.value;d.zoom;d.offset;d.positions_count;e.zoom'/>"
                     "<DIAL id='d' param_id='gain' positions_count='11'/>"
                     "<DIAL id='e' param_id='gain' zoom='3' zoom.max='20'/>"));
    ASSERT_EQ(Control(0).GetParam(), AppEngine::GetParam(Model().GetExposedObjects(), "gain", false));
    EXPECT_DOUBLE_EQ(Control(0).GetPosition(), 0.5);

    // The published position writes through the control, inside a gesture of its own.
    auto* value = AppEngine::GetParam(Model().GetExposedObjects(), "d.value", false);
    // A missing parameter ends the test here instead of being dereferenced below.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInfo().GetType(), 1);
    EXPECT_DOUBLE_EQ(value->GetInfo().GetMax(), 1);
    // The write goes through the control and its 11 positions: 0.8 is the ninth of them and gives
    // 0 + 0.8 * 10 = 8. The next step goes the other way, from the control to the published value.
    value->SetValue(0.8);
    EXPECT_DOUBLE_EQ(Value("gain"), 8);
    Control(0).SetPosition(0.1);
    EXPECT_DOUBLE_EQ(Value("d.value"), 0.1);

    auto* zoom = AppEngine::GetParam(Model().GetExposedObjects(), "d.zoom", false);
    ASSERT_NE(zoom, nullptr);
    // A published zoom runs from 1 to 10 unless the element says otherwise. The zoom.max attribute
    // raises the upper limit to 20 for e.
    EXPECT_DOUBLE_EQ(zoom->GetInfo().GetMin(), 1);
    EXPECT_DOUBLE_EQ(zoom->GetInfo().GetMax(), 10);
    EXPECT_DOUBLE_EQ(AppEngine::GetParam(Model().GetExposedObjects(), "e.zoom", false)->GetInfo().GetMax(), 20);
    EXPECT_DOUBLE_EQ(Value("e.zoom"), 3);
    EXPECT_DOUBLE_EQ(Value("d.positions_count"), 11);
    EXPECT_TRUE(Exists("d.offset"));
    // The element has a bound control, but its value was not asked for and so is not published.
    EXPECT_FALSE(Exists("e.value"));
}

// Three ways to fail, in markup order: an identifier that does not exist, one that names a string
// instead of a parameter, and no identifier at all, which is reported under an empty name. The
// fourth DIAL binds, because its prefix makes the reader use x_zoom_param_id and ignore the
// unsuitable param_id.
TEST_F(SkinReadersTest, BindingsReportWhatTheyCannotConnect)
{
    EXPECT_FALSE(LoadQuietly("<MODEL><STRING id='s'/><PARAM id='p'/></MODEL>"
                             "<DIAL param_id='missing'/><DIAL param_id='s'/><DIAL/>"
                             "<DIAL prefix='x_zoom_' param_id='s' x_zoom_param_id='p'/>"));
    const std::vector<std::string> expected = {"missing: Unknown identifier (object does not exist).",
                                               "s: Unknown parameter identifier (wrong object type).",
                                               ": Unknown identifier (object does not exist)."};
    std::vector<std::string> errors = log.Texts(Core::IMessageLog::Error);
    // Messages after the first three are not compared. Taking the smaller size keeps resize() from
    // padding a short list with empty strings, so missing messages show up as a difference in
    // length.
    errors.resize(std::min(errors.size(), expected.size()));
    EXPECT_EQ(errors, expected);
    EXPECT_NE(Control(3).GetParam(), nullptr);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Control(i).GetParam(), nullptr) << i;
}

// For action_id the shorter "action" wins when it is present, with the prefix put in front if
// there is one. The last row shows that the short form does not stand in for param_id: the full
// prefixed name comes back even though the element has no such attribute.
TEST(SkinBindingAttributeTest, ActionPrefersItsShortName)
{
    const struct
    {
        const char* attributes;
        const char* name;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"action=a;action_id=b", "action_id", nullptr, "action"},
        {"action_id=b", "action_id", nullptr, "action_id"},
        {"x_action=a", "action_id", "x_", "x_action"},
        {"action=a", "param_id", "x_zoom_", "x_zoom_param_id"},
    };
    for (const auto& c : cases) {
        Containers::CNamedAttributes attributes;
        // Each row packs its attributes as name=value pairs separated by semicolons, and every
        // pair is split at its first equals sign.
        AppEngine::ForEachListItem(c.attributes, [&](const char* item) {
            const std::string pair = item;
            attributes.SetValue(pair.substr(0, pair.find('=')).c_str(), pair.substr(pair.find('=') + 1).c_str());
        });
        EXPECT_EQ(AppEngine::BindingAttributeName(attributes, c.name, c.prefix), c.expected) << c.attributes;
    }
}

// An absolute size replaces the parent's and a signed or percentage size starts from it, after
// which the skin scale applies: (13 + 2) * 2 = 30. A negative result stops at 0. A size that
// cannot be read falls back to font_height, or to the parent's size without one.
TEST_F(SkinReadersTest, FontSizesCascade)
{
    struct SizeCase
    {
        double scale;
        const char* parent;
        const char* child;
        int height;
    };
    const std::vector<SizeCase> cases = {
        {2, "font_size='13'", "font_size='12'", 24},    {2, "font_size='13'", "font_size='+2'", 30},
        {1, "font_size='12'", "font_size='-100'", 0},   {1, "font_size='13'", "font_size='150%'", 19},
        {2, "font_size='13'", "font_size='150%'", 39},  {1, "font_size='13'", "font_size='large' font_height='9'", 9},
        {1, "font_size='13'", "font_size='large'", 13},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.child);
        // The previous skin goes first, then the scale changes, and the factory is made last so
        // that it works with the new scale. The recorded sizes are static and have to be emptied
        // by hand between cases.
        Unload();
        CReadersFamily::tipFonts.clear();
        widget.skinUI.scale = c.scale;
        MakeFactory(vocabulary);
        ASSERT_TRUE(Load(std::string("<ROW ") + c.parent + "><TIP " + c.child + "/></ROW>"));
        ASSERT_EQ(CReadersFamily::tipFonts.size(), 1u);
        EXPECT_EQ(CReadersFamily::tipFonts[0], c.height);
    }
    // The log is not cleared in the loop, so this covers all the cases, including the unreadable
    // size.
    EXPECT_TRUE(log.Texts(Core::IMessageLog::Warning).empty());
}

// The warning depends on a relative size crossing modes. "+1" in character mode starts from a
// parent in cell mode, so it warns and still gives 13. The absolute 20 needs no parent size, and
// 200% stays in cell mode and gives 24, so both are silent.
TEST_F(SkinReadersTest, MixedSizeModesWarnAndStillApply)
{
    ASSERT_TRUE(Load("<ROW font_size='12' font_size_mode='cell'>"
                     "<TIP font_size_mode='character' font_size='+1'/><TIP font_size='20' font_size_mode='character'/>"
                     "<TIP font_size_mode='cell' font_size='200%'/></ROW>"));
    EXPECT_EQ(CReadersFamily::tipFonts, (std::vector<int>{13, 20, 24}));
    EXPECT_EQ(
        log.Texts(Core::IMessageLog::Warning),
        (std::vector<std::string>{"TIP font_size=+1: mixing font size modes may result in unexpected font size"}));
}

TEST_F(SkinReadersTest, TextDrawerTakesTheElementsTextAttributes)
{
    // Text colour and weight are set on the COLUMN to show that a LABEL inherits them, while the
    // background and alignment are the first LABEL's own.
    ASSERT_TRUE(Load("<MODEL><STRING id='s' default='Hello'/></MODEL>"
                     "<USE ids='t.text_color.r;t.background_color.g;t.font_size;u.background_color.g'/>"
                     "<COLUMN text_color='#102030' font_weight='bold'>"
                     "<LABEL id='t' string_id='s' word_break='true' multiline='true' background_color='#204060'"
                     " text_h_align='left' text_v_align='bottom' width='50'/>"
                     "<LABEL id='u' string_id='s' word_break='true' text_transform='uppercase'/></COLUMN>"));
    // Both references point into the loaded skin and hold until it is unloaded.
    Graphics::CTextDrawer& wrapped = *CReadersFamily::drawers.at(0);
    Graphics::CTextDrawer& plain = *CReadersFamily::drawers.at(1);
    Graphics::CTextLayout layout;
    wrapped.GetTextLayout(layout);
    // Word break takes effect for the first LABEL because its width of 50 gives the lines
    // something to break at.
    EXPECT_EQ(layout.flags, Graphics::CTextLayout::kWordBreak);
    EXPECT_EQ(layout.horizontalAlignment, 0);
    EXPECT_EQ(layout.verticalAlignment, 2);
    // Without a width the text never wraps.
    plain.GetTextLayout(layout);
    EXPECT_EQ(layout.flags, Graphics::CTextLayout::kSingleLine);
    EXPECT_EQ(layout.horizontalAlignment, 1);
    // Each pair holds fixed width and fixed height. The first LABEL fixes its width alone, and the
    // second leaves both to the text.
    EXPECT_EQ(CReadersFamily::fixed, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}}));

    Core::CColor color;
    EXPECT_EQ(wrapped.GetTextColor(color), Core::CColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(wrapped.IsTransparent());
    EXPECT_TRUE(plain.IsTransparent());
    EXPECT_EQ(wrapped.GetFont().GetFont().GetWeight(), 700);
    Core::C2DSize size;
    EXPECT_EQ(wrapped.GetSize(size).width, 50);
    EXPECT_GT(plain.GetSize(size).width, 0);

    // Colour channels are published as fractions of 255, so 0x10 reads as 16 / 255, about 0.063.
    EXPECT_NEAR(Value("t.text_color.r"), 0x10 / 255.0, 1e-6);
    EXPECT_NEAR(Value("t.background_color.g"), 0x40 / 255.0, 1e-6);
    EXPECT_TRUE(Exists("t.font_size"));
    // No background colour, nothing to publish.
    EXPECT_FALSE(Exists("u.background_color.g"));
    // The published channel works in both directions: writing 1.0 sets the drawer's red to 255.
    AppEngine::GetParam(Model().GetExposedObjects(), "t.text_color.r", false)->SetValue(1.0);
    EXPECT_EQ(wrapped.GetTextColor(color).r, 255);
}

// Connecting compares the new text with the old one. The first connect turns an empty text into
// the parameter's and notifies, while repeating it changes nothing and stays silent.
TEST(ParamTextViewerConnectTest, ConnectAnnouncesOnlyChangedTextAndDisconnectStopsFollowing)
{
    DataModel::Objects::CCaptureParam param;
    param.GetWritableInfo().SetMax(10);
    param.SetValue(2);
    DataModel::Controls::CParamTextViewer viewer(nullptr);
    struct : Core::INotify
    {
        void Notify() override { ++count; }
        int count = 0;
    } changes;
    viewer.GetValueChangedEvent().AddListener(changes);
    viewer.Connect(&param);
    EXPECT_EQ(changes.count, 1);
    const std::string text = viewer.GetValue();
    viewer.Connect(&param);
    EXPECT_EQ(changes.count, 1);
    // Connecting to null acts as a disconnect: the text is kept without a notification, and the
    // change to 3 no longer arrives.
    viewer.Connect(nullptr);
    param.SetValue(3);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(viewer.GetValue(), text);
    // The listener is declared after the viewer and is destroyed before it, so it is taken off the
    // event while both still exist.
    viewer.GetValueChangedEvent().RemoveListener(&changes);
}

} // namespace
