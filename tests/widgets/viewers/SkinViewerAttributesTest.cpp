// The axis readers and bindings of curve viewers, through a small GRAPH element holding one viewer; its
// "prefix" attribute is the prefix the reader is given.
#include "../SkinElementsFixture.h"

#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/SkinViewerAttributes.h"

#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::Testing;
using DataModel::Controls::CCurveViewer;

namespace {

// Each GRAPH start tag makes one viewer, binds it to the curve named by curve_id, then hands it to
// the axis reader with the element's own prefix. The reader's result decides whether the start
// handler succeeds.
class CGraphFamily : public AppEngine::ISkinUIElementFamily
{
public:
    explicit CGraphFamily(AppEngine::CSkinUIElementsHandler& handler) : m_handler(handler) {}
    void RegisterPreParseHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        handler.RegisterUsedNames("GRAPH", {"curve_id"}, true);
    }
    void RegisterElementHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        handler.RegisterStart("GRAPH", [this](const Containers::IConstNamedAttributes& attributes) {
            // Stored before anything is bound or read, so a viewer whose curve is refused can
            // still be inspected after the failed load.
            auto& viewer = *viewers.emplace_back(std::make_unique<CCurveViewer>());
            AppEngine::BindCurveViewer(m_handler, "curve_id", viewer, attributes);
            return AppEngine::ApplyCurveViewerAxesAttributes(m_handler, viewer, attributes,
                                                             attributes.GetValue("prefix"));
        });
        handler.RegisterEnd("GRAPH", [] { return true; });
    }
    // Static because the vocabulary's callback creates the family, leaving tests no instance to
    // ask. Viewers stand in element order and stay until the fixture empties the list.
    static inline std::vector<std::unique_ptr<CCurveViewer>> viewers;

private:
    AppEngine::CSkinUIElementsHandler& m_handler;
};

class SkinViewerAttributesTest : public CSkinElementsFixture
{
protected:
    SkinViewerAttributesTest()
    {
        vocabulary.AddFamily("graphs", [](AppEngine::CSkinUIElementsHandler& handler) {
            return std::make_unique<CGraphFamily>(handler);
        });
        MakeFactory(vocabulary);
    }
    ~SkinViewerAttributesTest() override
    {
        // Unload goes first: parameters exposed by the loaded skin write to these viewers, so the
        // viewers have to outlive it.
        Unload();
        CGraphFamily::viewers.clear();
    }
};

TEST_F(SkinViewerAttributesTest, AxesReadTheirPrefixesAndOrientationItsOwnName)
{
    ASSERT_TRUE(Load("<MODEL><CURVE id='c'/></MODEL>"
                     "<USE ids='g.orientation;g.x_zoom;h.x_curve.orientation;h.x_curve.y_zoom'/>"
                     "<GRAPH id='g' curve_id='c' x_zoom='4' y_reverse='true' orientation='vertical'/>"
                     "<GRAPH id='h' curve_id='c' prefix='x_curve.' x_curve.x_zoom='3' x_zoom='9' y_zoom='7'/>"));
    CCurveViewer& g = *CGraphFamily::viewers.at(0);
    CCurveViewer& h = *CGraphFamily::viewers.at(1);
    EXPECT_NE(g.GetCurve(), nullptr);
    EXPECT_DOUBLE_EQ(g.GetXAxisConfig().GetZoom(), 4);
    EXPECT_TRUE(g.GetYAxisConfig().IsReverse());
    EXPECT_TRUE(g.IsVertical());
    // With prefix "x_curve." the reader takes x_curve.x_zoom='3' and passes over the plain
    // x_zoom='9'. The plain y_zoom='7' is likewise unread, so Y keeps zoom 1.
    EXPECT_DOUBLE_EQ(h.GetXAxisConfig().GetZoom(), 3);
    EXPECT_DOUBLE_EQ(h.GetYAxisConfig().GetZoom(), 1);
    EXPECT_FALSE(h.IsVertical());

    // Orientation is exposed as a number, 1 for vertical and 0 otherwise, under the element's id,
    // then the prefix, then the name.
    EXPECT_DOUBLE_EQ(Value("g.orientation"), 1);
    EXPECT_DOUBLE_EQ(Value("g.x_zoom"), 4);
    EXPECT_DOUBLE_EQ(Value("h.x_curve.orientation"), 0);
    EXPECT_TRUE(Exists("h.x_curve.y_zoom"));
    // The exposed parameter is live: setting it after loading turns the viewer itself.
    AppEngine::GetParam(Model().GetExposedObjects(), "h.x_curve.orientation", false)->SetValue(1);
    EXPECT_TRUE(h.IsVertical());
}

TEST_F(SkinViewerAttributesTest, CurveOfTheWrongKindIsReported)
{
    // The id "s" exists but names a string, so the error is about the type and not a missing
    // object.
    EXPECT_FALSE(LoadString("<SKIN><MODEL><STRING id='s'/></MODEL><GRAPH curve_id='s'/></SKIN>"));
    const std::vector<std::string> errors = log.Texts(Core::IMessageLog::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "s: Unknown read only curve identifier (wrong object type).");
    // The viewer was made all the same, and the refused curve leaves it unbound.
    EXPECT_EQ(CGraphFamily::viewers.at(0)->GetCurve(), nullptr);
}

} // namespace
