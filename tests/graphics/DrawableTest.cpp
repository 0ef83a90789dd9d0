/*
 * Tests the base drawable and the empty graphics through their events, hit tests and opacity
 * calls, and checks how an opaque area is taken out of a clip. Small listeners count or store what
 * the events deliver. The clip test works on a 50 x 50 surface: it sets a clip, lets the drawable
 * shrink it, paints, and then counts the ink.
 */
#include "SurfaceFixture.h"

#include "graphics/2DGraphicsBase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DRectangle;
using Tessik::Core::C2DSize;
using Tessik::Tests::CImageSurface;

namespace {

class COpaque : public C2DGraphicsBase
{
public:
    explicit COpaque(bool transparent = false) : m_transparent(transparent) {}
    void Draw(IDrawSurface&) override {}
    bool HitTest(const C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return m_transparent; }

private:
    bool m_transparent;
};

// Copies each rectangle, so the areas can be compared after the notifications have returned.
struct CRedrawLog : Tessik::Core::TIArgNotify<const C2DRectangle&>
{
    void Notify(const C2DRectangle& r) override { areas.push_back(r); }
    std::vector<C2DRectangle> areas;
};

struct CCount : Tessik::Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

} // namespace

TEST(Drawable, SizeNotifiesOnlyChangesAndNeverGoesNegative)
{
    COpaque drawer;
    CCount changed;
    drawer.GetSizeChangedEvent().AddListener(changed);
    drawer.SetSize(C2DSize(0, 10));
    EXPECT_EQ(changed.count, 1);
    // The expected count rises to 2 here although the size read back is still 0 x 10; setting 0 x
    // 10 again leaves it at 2.
    drawer.SetSize(C2DSize(-5, 10));
    EXPECT_EQ(changed.count, 2);
    C2DSize size;
    EXPECT_EQ(drawer.GetSize(size), C2DSize(0, 10));
    drawer.SetSize(C2DSize(0, 10));
    EXPECT_EQ(changed.count, 2);
    EXPECT_FALSE(drawer.SetOpacity(1.0));
}

TEST(Drawable, InvalidateAsksForTheWholeArea)
{
    COpaque drawer;
    CRedrawLog log;
    drawer.GetRedrawEvent().AddListener(log);
    drawer.Invalidate();
    drawer.SetSize(C2DSize(7, 3));
    drawer.Invalidate();
    // Both entries come from Invalidate, so SetSize must not ask for a redraw itself. An empty
    // drawable still reports its 0 x 0 area.
    ASSERT_EQ(log.areas.size(), 2u);
    EXPECT_EQ(log.areas[0], C2DRectangle(0, 0, 0, 0));
    EXPECT_EQ(log.areas[1], C2DRectangle(0, 0, 7, 3));
}

TEST(Drawable, OpaqueAreaLeavesTheClip)
{
    struct
    {
        bool transparent;
        C2DRectangle clip;
        int painted; // of the 50 x 50 surface after the exclusion
    } const cases[] = {
        {false, C2DRectangle(0, 0, 15, 50), 15 * 50 - 5 * 20},
        {false, C2DRectangle(40, 40, 10, 10), 100},
        {true, C2DRectangle(0, 0, 15, 50), 15 * 50},
    };
    // The drawable covers 10 to 30 on both axes. The first clip overlaps it by 5 x 20, so 750 -
    // 100 = 650 remain; the second misses it and keeps 100; the transparent drawable removes
    // nothing.
    for (const auto& c : cases) {
        CImageSurface s(50, 50);
        COpaque drawer(c.transparent);
        drawer.SetSize(C2DSize(20, 20));
        s.surface->GetPath().Rectangle(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
        s.surface->ClipWithPath();
        drawer.ExcludeOpaqueArea(*s.surface, C2DPoint(10, 10), c.clip);
        s.surface->GetSource().SetRGB(1, 1, 1);
        s.surface->Paint();
        EXPECT_EQ(s.CountInk(), c.painted) << c.clip.x;
    }
}

TEST(Drawable, EmptyGraphicsHitsInsideWhenAsked)
{
    C2DEmptyGraphics hit(true, true);
    hit.SetSize(C2DSize(30, 20));
    struct
    {
        C2DPoint point;
        bool inside;
    } const cases[] = {{{0, 0}, true}, {{29, 19}, true}, {{30, 5}, false}, {{5, 20}, false}, {{-1, 5}, false}};
    // The right and bottom edges are exclusive: with a width of 30, x = 29 hits and x = 30 misses.
    for (const auto& c : cases)
        EXPECT_EQ(hit.HitTest(c.point), c.inside) << c.point.x << "," << c.point.y;
    // The second flag decides hits: 5,5 lies inside 30 x 20 and still misses. The first is what
    // IsTransparent reports.
    C2DEmptyGraphics through(true, false);
    through.SetSize(C2DSize(30, 20));
    EXPECT_FALSE(through.HitTest(C2DPoint(5, 5)));
    EXPECT_TRUE(through.SetOpacity(0.3));
    EXPECT_TRUE(through.IsTransparent());
    EXPECT_FALSE(C2DEmptyGraphics(false, true).IsTransparent());
}
