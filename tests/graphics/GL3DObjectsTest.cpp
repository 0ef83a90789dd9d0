// The 3-D objects: redraw notification through the tree, and the geometry each object emits, read from a
// recording GL table.
#include "GlRecording.h"

#include "graphics/GL3DObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Tessik;
using namespace Tessik::GUI::OpenGL;
using namespace Tessik::DataModel::GUIWidgets;

namespace {

struct Counter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// An object that only records that it was drawn.
class CProbe : public C3DObjectBase
{
public:
    // The order list is held by reference and must be alive whenever the probe is drawn.
    explicit CProbe(std::vector<int>& order, int id) : m_order(order), m_id(id) {}

protected:
    void DrawContent() override { m_order.push_back(m_id); }

private:
    std::vector<int>& m_order;
    int m_id;
};

struct FakeAxis : IAxisPositions
{
    int count = -1, visible = -1;
    double origin = 0.0, start = 0.0, end = 1.0;
    Core::CEventProvider changed;
    int GetEffectivePositionsCount() const override { return count; }
    int GetVisiblePositionsCount() const override { return visible; }
    double GetDefaultValuePosition(bool) const override { return origin; }
    double GetRangeStartPosition(bool) const override { return start; }
    double GetRangeEndPosition(bool) const override { return end; }
    Core::IEventProvider& GetChangedEvent() override { return changed; }
};

// The height is x * y, so any emitted vertex can be checked from its own coordinates. The
// evaluation counter is mutable because the height is asked for through a const method.
struct FakeSurface : ISurfacePositions
{
    FakeAxis x, y;
    mutable int evaluations = 0;
    Core::CEventProvider changed;
    IAxisPositions* GetXAxisConfig() override { return &x; }
    IAxisPositions* GetYAxisConfig() override { return &y; }
    double GetZPositionAt(double px, double py, bool) const override
    {
        ++evaluations;
        return px * py;
    }
    Core::IEventProvider& GetChangedEvent() override { return changed; }
};

// Falls from 1 at position 0 to 0 at position 1, so the two ends of a curve are easy to tell
// apart.
struct FakeCurve : ICurvePositions
{
    FakeAxis x, y;
    Core::CEventProvider changed;
    IAxisPositions* GetXAxisConfig() override { return &x; }
    IAxisPositions* GetYAxisConfig() override { return &y; }
    double GetYPositionAt(double px, bool) const override { return 1.0 - px; }
    Core::IEventProvider& GetChangedEvent() override { return changed; }
};

TEST(GL3DObjects, RedrawReachesTheRootOnlyThroughVisibleObjects)
{
    C3DCompositeObject root;
    Counter redraws;
    root.GetRedrawEvent().AddListener(redraws);
    auto* group = new C3DCompositeObject;
    root.AddChild(group, nullptr);
    EXPECT_EQ(redraws.count, 1);
    std::vector<int> order;
    auto* leaf = new CProbe(order, 1);
    group->AddChild(leaf, nullptr);
    EXPECT_EQ(redraws.count, 2);

    group->SetVisible(false);
    group->SetVisible(false);
    EXPECT_EQ(redraws.count, 3) << "hiding notifies once";
    // The leaf is itself visible, but the hidden group above it stops the notification on its way
    // to the root.
    leaf->SetOpacity(0.5f);
    EXPECT_EQ(redraws.count, 3) << "a change inside a hidden group";
    group->SetVisible(true);
    EXPECT_EQ(redraws.count, 4);

    leaf->SetVisible(false);
    // Taken after the leaf was hidden, so the checks below measure only the opacity and position
    // changes.
    const int before = redraws.count;
    leaf->SetOpacity(0.25f);
    EXPECT_EQ(redraws.count, before) << "opacity of a hidden object";
    // Position behaves differently from opacity: moving the leaf notifies the root even while the
    // leaf is hidden.
    leaf->SetPosition(1, 2, 3);
    EXPECT_EQ(redraws.count, before + 1) << "moving a hidden object";
    root.GetRedrawEvent().RemoveListener(&redraws);
}

TEST(GL3DObjects, OpacityIsClampedAndUnchangedValuesNotifyNothing)
{
    struct Case
    {
        float set, stored;
    };
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.3f, 0.3f}}) {
        C3DCompositeObject object;
        object.SetOpacity(c.set);
        EXPECT_FLOAT_EQ(object.GetOpacity(), c.stored) << c.set;
    }
    C3DCompositeObject object;
    Counter redraws;
    object.GetRedrawEvent().AddListener(redraws);
    // A new object is already fully opaque and visible. The value 1.2 is clamped to 1.0 before it
    // counts as a change, so neither call notifies.
    object.SetOpacity(1.2f);
    object.SetVisible(true);
    EXPECT_EQ(redraws.count, 0);
    object.GetRedrawEvent().RemoveListener(&redraws);
}

TEST(GL3DObjects, ChildrenDrawInListOrderAndABeforeThatIsNoChildAppends)
{
    GlTest::ScopedRecording recording;
    std::vector<int> order;
    C3DCompositeObject root;
    auto* last = new CProbe(order, 3);
    root.AddChild(last, nullptr);
    root.AddChild(new CProbe(order, 1), last);
    // Never added to the root, so it is no valid place to insert before, and probe 4 goes to the
    // end. The list grows as 3, then 1 3, then 1 3 4, then 1 3 4 5, where 5 is hidden and not
    // drawn.
    CProbe stranger(order, 9);
    root.AddChild(new CProbe(order, 4), &stranger);
    auto* hidden = new CProbe(order, 5);
    root.AddChild(hidden, nullptr);
    hidden->SetVisible(false);
    root.Draw();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
    // One push and one pop for the root and for each of the three visible probes; the hidden probe
    // adds none.
    EXPECT_EQ(recording->pushes, 4);
    EXPECT_EQ(recording->pops, 4);
}

TEST(GL3DObjects, AColourSurfaceSamplesEachValueOnceAndEmitsAQuadPerCell)
{
    struct Case
    {
        int countX, countY;
        int samples, quads;
    };
    // Without counts the surface uses 128 positions per axis. With 3 x 5 positions there are 15
    // samples and 2 x 4 = 8 cells, thus 32 vertices, so corners shared by neighbouring cells are
    // not evaluated again. A single position on one axis spans no cell, and the source is not
    // asked at all.
    for (const Case& c : {Case{-1, -1, 128 * 128, 127 * 127}, Case{3, 5, 15, 2 * 4}, Case{1, 5, 0, 0}}) {
        GlTest::ScopedRecording recording;
        FakeSurface source;
        source.x.count = c.countX;
        source.y.count = c.countY;
        C3DColorSurface surface(&source);
        surface.Draw();
        EXPECT_EQ(source.evaluations, c.samples) << c.countX << " x " << c.countY;
        EXPECT_EQ(recording->Vertices(GL_QUADS), 4 * c.quads) << c.countX << " x " << c.countY;
    }
    // Every vertex lies on the surface, and the draw style picks the polygon mode.
    GlTest::ScopedRecording recording;
    FakeSurface source;
    source.x.count = 4;
    source.y.count = 4;
    C3DColorSurface surface(&source);
    // Styles 0, 1 and 2 select points, lines and filled polygons; the unknown style 7 draws filled
    // as well.
    for (int style : {0, 1, 2, 7})
        surface.SetDrawStyle(style), surface.Draw();
    EXPECT_EQ(recording->polygonModes, (std::vector<GLenum>{GL_POINT, GL_LINE, GL_FILL, GL_FILL}));
    for (const auto& vertex : recording->blocks.front().vertices)
        EXPECT_NEAR(vertex[2], vertex[0] * vertex[1], 1e-12);
}

TEST(GL3DObjects, AColourSurfaceWithoutSourceIsFlat)
{
    GlTest::ScopedRecording recording;
    // A null source is allowed: the surface still emits all the cells of its default 128 x 128
    // positions.
    C3DColorSurface surface(nullptr);
    surface.Draw();
    EXPECT_EQ(recording->Vertices(GL_QUADS), 127 * 127 * 4);
}

TEST(GL3DObjects, AGridDrawsLinesOneStepApartFromTheOrigin)
{
    GlTest::ScopedRecording recording;
    FakeAxis x, y, z;
    // With 11 positions over the range 0 to 1, the step is 1 / 10 = 0.1, and the origin 0.5 falls
    // on one of them.
    for (FakeAxis* axis : {&x, &y, &z})
        axis->origin = 0.5, axis->count = 11;
    C3DGrid grid(&x, &y, &z);
    grid.Draw();
    ASSERT_EQ(recording->blocks.size(), 1u);
    const auto& vertices = recording->blocks.front().vertices;
    // 11 positions on each of three axes, two lines each.
    ASSERT_EQ(vertices.size(), 3u * 11 * 2 * 2);
    std::vector<double> xs;
    // Each position emits two lines, which is four vertices. The first 44 vertices therefore
    // belong to the x axis, and every fourth one gives the x of the next position.
    for (std::size_t i = 0; i < 11 * 4; i += 4)
        xs.push_back(vertices[i][0]);
    EXPECT_NEAR(xs.front(), 0.5, 1e-6) << "the walk starts at the origin";
    // The walk begins in the middle of the range, so the positions are sorted before they are
    // compared with 0.0, 0.1 and so on up to 1.0.
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], 0.1 * static_cast<double>(i), 1e-6);
    // A count of 1 on any axis draws nothing.
    y.count = 1;
    recording->blocks.clear();
    grid.Draw();
    EXPECT_TRUE(recording->blocks.empty());
}

TEST(GL3DObjects, CurvesDrawSegmentsAndACurtainOfQuads)
{
    struct Case
    {
        int count, lineVertices, quadVertices;
    };
    // A curve through n positions has n - 1 segments of two vertices each: 5 positions give 8 line
    // vertices, and 1 gives none.
    for (const Case& c : {Case{1, 0, 0}, Case{2, 2, 6}, Case{5, 8, 18}}) {
        GlTest::ScopedRecording recording;
        FakeCurve xCurve, yCurve;
        // Moves the foot of the curtain to x = 0.25, while the y curve keeps its origin at 0.
        xCurve.y.origin = 0.25;
        C3DXYZCurves curves(&xCurve, &yCurve);
        curves.SetPositionsCount(c.count);
        curves.Draw();
        EXPECT_EQ(recording->Vertices(GL_LINES), c.lineVertices) << c.count;
        EXPECT_EQ(recording->Vertices(GL_QUADS), c.quadVertices) << c.count;
        if (c.count == 2) {
            // The lines are block 0 and the curtain is block 1. A point takes its x and y from the
            // two curves and its z from the position: position 0 gives 1, 1, 0 and position 1
            // gives 0, 0, 1. A foot keeps that z but takes x and y from the origins, 0.25 and 0.
            const auto& quad = recording->blocks[1].vertices;
            // foot(0), point(0), point(1), foot(1)
            EXPECT_EQ(quad[0], (std::array<double, 3>{0.25, 0.0, 0.0}));
            EXPECT_EQ(quad[1], (std::array<double, 3>{1.0, 1.0, 0.0}));
            EXPECT_EQ(quad[2], (std::array<double, 3>{0.0, 0.0, 1.0}));
            EXPECT_EQ(quad[3], (std::array<double, 3>{0.25, 0.0, 1.0}));
        }
    }
}

TEST(GL3DObjects, ASourceChangeRedrawsAVisibleObject)
{
    FakeSurface source;
    C3DColorSurface surface(&source);
    Counter redraws;
    surface.GetRedrawEvent().AddListener(redraws);
    source.changed.Notify();
    surface.SetVisible(false);
    // The surface is hidden by now, so this second change of the source must add nothing to the
    // count.
    source.changed.Notify();
    EXPECT_EQ(redraws.count, 2) << "the change, then the hiding";
    surface.GetRedrawEvent().RemoveListener(&redraws);
}

TEST(GL3DObjects, TheGradientRunsThroughHueSaturationAndValue)
{
    Graphics::CHSVGradient gradient;
    // A gradient with no colours set gives mid grey at its centre.
    const auto grey = gradient.GetColorAt(0.5);
    EXPECT_NEAR(grey.r, 0.5, 1e-12);
    EXPECT_NEAR(grey.g, 0.5, 1e-12);
    gradient.SetLowColor(Core::CColor(255, 0, 0));
    gradient.SetHighColor(Core::CColor(0, 0, 255));
    // Red has hue 0 and blue hue 4 on a scale of six, so the middle is hue 2, pure green. Blending
    // the red, green and blue values directly would give a dark purple of 0.5, 0, 0.5.
    const auto middle = gradient.GetColorAt(0.5);
    EXPECT_NEAR(middle.r, 0.0, 1e-12);
    EXPECT_NEAR(middle.g, 1.0, 1e-12) << "hue 2 halfway between 0 and 4";
    EXPECT_NEAR(middle.b, 0.0, 1e-12);
}

} // namespace
