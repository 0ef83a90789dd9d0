// The colour drawer fills its size, blends below opacity 1, and redraws only when its colour changed.
#include "graphics/ColorDrawer.h"
#include "tests/graphics/SurfaceFixture.h"

#include <gtest/gtest.h>

using namespace Tessik;
using Graphics::CColorDrawer;

TEST(ColorDrawerTest, FillsItsSizeWithItsOpacity)
{
    // An opacity above 1 must paint like 1, so 1.5 also expects 255. Half of 255 is 127.5, and the
    // tolerance of 1 below accepts either rounding.
    const struct
    {
        double opacity;
        unsigned alpha;
    } cases[] = {{1.0, 255}, {1.5, 255}, {0.5, 128}};
    for (const auto& c : cases) {
        CColorDrawer drawer(Core::CColor(255, 0, 0), true);
        drawer.SetSize(Core::C2DSize(6, 4));
        EXPECT_TRUE(drawer.SetOpacity(c.opacity));
        Tests::CImageSurface surface(10, 10);
        drawer.Draw(*surface.surface);
        EXPECT_NEAR(surface.Alpha(5, 3), c.alpha, 1) << c.opacity;
        EXPECT_NEAR(surface.Red(5, 3), c.alpha, 1) << c.opacity; // premultiplied
        // A 6 x 4 size covers columns 0 to 5 and rows 0 to 3, so (5, 3) is the last painted pixel
        // and these two are the first ones outside.
        EXPECT_EQ(surface.Alpha(6, 3), 0u);
        EXPECT_EQ(surface.Alpha(5, 4), 0u);
        EXPECT_TRUE(drawer.IsTransparent());
    }
    // Without SetSize there is nothing to fill. IsTransparent follows the constructor's flag, not
    // the opacity: it stays false even at 0.2.
    CColorDrawer empty(Core::CColor(0, 0, 255), false);
    Tests::CImageSurface surface(4, 4);
    empty.Draw(*surface.surface);
    EXPECT_EQ(surface.CountInk(), 0);
    empty.SetOpacity(0.2);
    EXPECT_FALSE(empty.IsTransparent());
}

TEST(ColorDrawerTest, RedrawsOnlyOnAColourChange)
{
    CColorDrawer drawer(Core::CColor(10, 20, 30), false);
    drawer.SetSize(Core::C2DSize(8, 5));
    struct Counter : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        void Notify(const Core::C2DRectangle& area) override
        {
            ++count;
            last = area;
        }
        int count = 0;
        Core::C2DRectangle last;
    } redraws;
    drawer.GetRedrawEvent().AddListener(redraws);
    drawer.SetColor(Core::CColor(10, 20, 30));
    EXPECT_EQ(redraws.count, 0);
    // One step in blue is enough to count as a change, and the event carries the drawer's whole
    // area from its own origin.
    drawer.SetColor(Core::CColor(10, 20, 31));
    EXPECT_EQ(redraws.count, 1);
    EXPECT_EQ(redraws.last, Core::C2DRectangle(0, 0, 8, 5));
    EXPECT_EQ(drawer.GetColor(), Core::CColor(10, 20, 31));
}
