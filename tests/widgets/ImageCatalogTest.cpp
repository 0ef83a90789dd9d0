// Image catalogs answer neutrally for empty slots and bad indexes, hit-test images placed at an origin, and
// the drawers built on them size themselves from their images and redraw only on a real change; the pushable
// state ranks disabled above pushed.
#include "TestImages.h"

#include "tests/graphics/SurfaceFixture.h"
#include "widgets/MultiImageDrawer.h"
#include "widgets/PushableWidgetState.h"

#include <gtest/gtest.h>

using namespace Tessik;
using namespace Tessik::Graphics;
using DataModel::GUIWidgets::CPushableWidgetState;
namespace State = DataModel::GUIWidgets::PushableWidget;

namespace {

// Keeps the number of redraw requests and the area of the latest one.
struct RedrawCounter : Core::TIArgNotify<const Core::C2DRectangle&>
{
    void Notify(const Core::C2DRectangle& area) override
    {
        ++count;
        last = area;
    }
    int count = 0;
    Core::C2DRectangle last;
};

} // namespace

TEST(ImageCatalogTest, EmptySlotsAndBadIndexesAnswerNeutrally)
{
    CImageCatalog catalog(5);
    ASSERT_TRUE(catalog.SetImage(1, WidgetTest::SolidImage(10, 10, Core::CColor(255, 0, 0)), nullptr));
    Tests::CImageSurface surface(20, 20);
    // -1, 5 and 7 lie outside the five slots; 0 and 4 are valid but empty. Both kinds must answer
    // alike: no size, no hit, transparent, and an opacity change that still reports success.
    for (int slot : {-1, 0, 4, 5, 7}) {
        catalog.DrawAt(slot, *surface.surface, Core::C2DPoint());
        EXPECT_EQ(catalog.GetImageSize(slot), Core::C2DSize()) << slot;
        EXPECT_FALSE(catalog.HitTest(slot, Core::C2DPoint(1, 1), Core::C2DPoint())) << slot;
        EXPECT_TRUE(catalog.IsTransparent(slot)) << slot;
        EXPECT_TRUE(catalog.SetOpacity(slot, 0.5)) << slot;
    }
    // The surface was handed to every DrawAt above, so this covers all five slots at once.
    EXPECT_EQ(surface.CountInk(), 0);
    // Out of range: refused, and the caller keeps the image.
    std::unique_ptr<ISharedImageResource> kept(WidgetTest::SolidImage(4, 4, Core::CColor()));
    // Passed with get(), not release(): after a refusal the unique_ptr still owns the image and
    // frees it. An accepted image, such as the one in slot 1, is left to the catalog.
    EXPECT_FALSE(catalog.SetImage(7, kept.get(), nullptr));
    EXPECT_EQ(catalog.GetCount(), 5);
    EXPECT_FALSE(catalog.IsTransparent(1));
}

// The hit area includes its first pixel and excludes its end: 10 pixels from origin 20 cover 20 to
// 29, so 29 hits while 19 and 30 miss.
TEST(ImageCatalogTest, HitTestAtAnOrigin)
{
    CImageCatalog catalog(2);
    catalog.SetImage(0, WidgetTest::SolidImage(10, 10, Core::CColor(0, 0, 255)), nullptr);
    const struct
    {
        int x, y;
        bool hit;
    } points[] = {{20, 20, true}, {29, 29, true}, {30, 25, false}, {25, 30, false}, {19, 25, false}};
    for (const auto& p : points)
        EXPECT_EQ(catalog.HitTest(0, Core::C2DPoint(p.x, p.y), Core::C2DPoint(20, 20)), p.hit) << p.x << "," << p.y;
}

TEST(ImageCatalogTest, DrawPartPaintsOnlyTheSourceArea)
{
    CImageCatalog catalog(1);
    catalog.SetImage(0, WidgetTest::KnobStrip(3, 10), nullptr);
    Tests::CImageSurface surface(30, 30);
    // The strip stacks three 10 x 10 frames downwards, so the area starting at y = 10 is frame 1.
    // Painted at (5, 5) it covers 5 to 14 in both directions, which is why 4 and 15 must stay
    // empty.
    catalog.DrawPart(0, *surface.surface, Core::C2DRectangle(0, 10, 10, 10), Core::C2DPoint(5, 5));
    const Core::CColor frame1 = WidgetTest::FrameColour(1, 1);
    EXPECT_EQ(surface.Red(5, 5), frame1.r);
    EXPECT_EQ(surface.Alpha(4, 5), 0u);
    EXPECT_EQ(surface.Alpha(15, 15), 0u); // the next frame is not painted
    EXPECT_NE(surface.Alpha(14, 14), 0u);
}

TEST(ImageCatalogTest, SlotCountAndSameImage)
{
    CDynamicImageCatalog catalog(5);
    auto* bitmap = new CDIBBitmap(Core::C2DSize(4, 4));
    catalog.SetImage(3, new CSharedBitmapResource(bitmap, 1.0, false, nullptr, "a"), nullptr);
    // Share gives a second resource on the same bitmap, and that makes slots 3 and 4 the same
    // image. An empty slot or an index out of range, as in 0 and 9 below, is never the same as
    // slot 3.
    catalog.SetImage(4, new CSharedBitmapResource(bitmap->Share(), 1.0, false, nullptr, "a"), nullptr);
    catalog.SetImage(1, WidgetTest::SolidImage(4, 4, Core::CColor()), nullptr);
    EXPECT_TRUE(catalog.AreSameImage(3, 4));
    EXPECT_FALSE(catalog.AreSameImage(1, 3)); // equal pixels, another image
    EXPECT_FALSE(catalog.AreSameImage(0, 3));
    EXPECT_FALSE(catalog.AreSameImage(3, 9));
    // Shrinking to three slots drops images 3 and 4 for good: growing back to five brings empty
    // slots, while slot 1 is untouched.
    catalog.SetCount(3);
    EXPECT_EQ(catalog.GetImageSize(3), Core::C2DSize());
    catalog.SetCount(5);
    EXPECT_FALSE(catalog.HasImage(3));
    EXPECT_FALSE(catalog.HasImage(4));
    EXPECT_TRUE(catalog.HasImage(1));
}

TEST(ImageCatalogTest, MultiImageDrawerSizesAndRedraws)
{
    CMultiImageDrawer drawer;
    drawer.SetCount(2);
    drawer.SetImage(0, WidgetTest::SolidImage(10, 40, Core::CColor(255, 0, 0)), nullptr);
    drawer.SetImage(1, WidgetTest::SolidImage(30, 20, Core::CColor(0, 255, 0)), nullptr);
    // Takes the largest width and the largest height separately: 30 from the second image and 40
    // from the first, a size that neither image has.
    drawer.UpdateSize();
    Core::C2DSize size;
    EXPECT_EQ(drawer.GetSize(size), Core::C2DSize(30, 40));
    RedrawCounter redraws;
    drawer.GetRedrawEvent().AddListener(redraws);
    // Index 0 is already the current one, so nothing is redrawn.
    drawer.SetIndex(0);
    EXPECT_EQ(redraws.count, 0);
    drawer.SetIndex(1);
    EXPECT_EQ(redraws.count, 1);
    // The whole drawer is redrawn, not just the new 30 x 20 image, since the old one reached down
    // to 40.
    EXPECT_EQ(redraws.last, Core::C2DRectangle(0, 0, 30, 40));
    Tests::CImageSurface surface(40, 40);
    drawer.Draw(*surface.surface);
    // Image 1 sits at the top left, so its last pixel is (29, 19) and the row below is empty.
    EXPECT_EQ(surface.Green(29, 19), 255u);
    EXPECT_EQ(surface.Alpha(29, 20), 0u);
    EXPECT_TRUE(drawer.HitTest(Core::C2DPoint(29, 19)));
    // Inside the drawer and inside image 0, but the hit test asks only the image now shown.
    EXPECT_FALSE(drawer.HitTest(Core::C2DPoint(5, 30)));
}

TEST(ImageCatalogTest, FilmStripPicksFramesAndSkipsRedrawsOfTheSameImage)
{
    CMultiFilmStripDrawer strip;
    strip.SetCount(5);
    CDIBBitmap* bitmap = WidgetTest::KnobStripBitmap(4, 12);
    strip.SetImage(1, new CSharedBitmapResource(bitmap, 1.0, false, nullptr, "strip"), nullptr);
    strip.SetImage(2, new CSharedBitmapResource(bitmap->Share(), 1.0, false, nullptr, "strip"), nullptr);
    strip.SetFramesCount(4);
    strip.UpdateSize();
    Core::C2DSize size;
    // The bitmap is 12 wide and 4 x 12 = 48 high. Vertical frames are 12 x 48/4 = 12 x 12; side by
    // side they are 12/4 = 3 wide and 48 high. SetVertical brings the size up to date without
    // another UpdateSize.
    EXPECT_EQ(strip.GetSize(size), Core::C2DSize(12, 12));
    strip.SetVertical(false);
    EXPECT_EQ(strip.GetSize(size), Core::C2DSize(3, 48));
    strip.SetVertical(true);

    RedrawCounter redraws;
    strip.GetRedrawEvent().AddListener(redraws);
    strip.SetImageIndex(1);
    EXPECT_EQ(redraws.count, 1); // from the empty slot 0
    strip.SetImageIndex(2);
    EXPECT_EQ(redraws.count, 1); // the same image
    strip.SetFrameIndex(2);
    strip.SetFrameIndex(2);
    // Only the first of the two calls changes the frame, so the count rises from 1 to 2.
    EXPECT_EQ(redraws.count, 2);
    Tests::CImageSurface surface(12, 12);
    strip.Draw(*surface.surface);
    EXPECT_EQ(surface.Red(0, 0), WidgetTest::FrameColour(2, 1).r);
    EXPECT_TRUE(strip.HitTest(Core::C2DPoint(11, 11)));
    // The bitmap goes on below y = 11, but a hit counts only within the size of one frame.
    EXPECT_FALSE(strip.HitTest(Core::C2DPoint(11, 12)));
}

TEST(ImageCatalogTest, FilmStripFramesOfALongStripAndFramesOutsideIt)
{
    CMultiFilmStripDrawer strip;
    strip.SetCount(1);
    strip.SetImage(0, WidgetTest::KnobStrip(64, 32), nullptr);
    strip.SetFramesCount(64);
    strip.UpdateSize();
    Core::C2DSize size;
    EXPECT_EQ(strip.GetSize(size), Core::C2DSize(32, 32));

    // Frames past either end show the nearest end frame; a count below 1 is one frame.
    const struct
    {
        int frame;
        int shown;
    } cases[] = {{10, 10}, {0, 0}, {63, 63}, {64, 63}, {500, 63}, {-4, 0}};
    // With 64 frames the valid range is 0 to 63: 64 and 500 show frame 63, and -4 shows frame 0.
    for (const auto& c : cases) {
        strip.SetFrameIndex(c.frame);
        Tests::CImageSurface surface(32, 32);
        strip.Draw(*surface.surface);
        EXPECT_EQ(surface.Red(0, 0), WidgetTest::FrameColour(c.shown, 1).r) << c.frame;
    }
    strip.SetFramesCount(0);
    EXPECT_EQ(strip.GetFramesCount(), 1);
    // One frame is the whole strip, 64 x 32 = 2048 high, so a point at y = 2000 now hits.
    EXPECT_EQ(strip.GetSize(size), Core::C2DSize(32, 2048));
    EXPECT_TRUE(strip.HitTest(Core::C2DPoint(5, 2000)));
}

// The pushed flag and the widget's enabled state are kept apart, and GetValue combines them on
// each call.
TEST(ImageCatalogTest, PushableStateRanksDisabledAbovePushed)
{
    GUI::LightWidgets::CGraphicsLightWidget widget(new C2DEmptyGraphics(true, true), true);
    CPushableWidgetState state(widget);
    EXPECT_EQ(state.GetValue(), State::kNormal);
    int pushedEvents = 0;
    struct Count : Core::INotify
    {
        explicit Count(int& c) : n(c) {}
        void Notify() override { ++n; }
        int& n;
    } counter(pushedEvents);
    state.GetPushedChangedEvent().AddListener(counter);

    widget.Enable(false);
    // The flag is stored and reported even while the widget is disabled; the repeated call changes
    // nothing and sends no event.
    state.SetPushed(true);
    state.SetPushed(true);
    EXPECT_EQ(pushedEvents, 1);
    EXPECT_EQ(state.GetValue(), State::kDisabled);
    widget.Enable(true);
    // Pushed shows up without a new SetPushed, because disabling only hid it.
    EXPECT_EQ(state.GetValue(), State::kPushed);
    state.SetPushed(false);
    EXPECT_EQ(state.GetValue(), State::kNormal);
    // One event for each real change of the flag; enabling and disabling add none.
    EXPECT_EQ(pushedEvents, 2);
}
