// The curve-over-time colour map on a clock driven by hand: where the ring stands after a given time, the
// columns a tick writes for fractions of a column, whole turns and long gaps, pausing and resuming, the
// unrolled picture in both orientations, resizing, discrete positions, and the widget's timer.
#include "PlotFixture.h"

#include "tests/datamodel/ManualClock.h"
#include "widgets/viewers/ColorMapPixels.h"
#include "widgets/viewers/CurveOverTimeColorMap.h"

using namespace Tessik;
using DataModel::GUIWidgets::CGUICurveOverTimeColorMap;
using DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer;

namespace {

// A ring of 100 columns 10 deep spanning 5 s: one column every 50 ms.
struct TimeMapFixture
{
    TimeMapFixture() : model([this](double) { return level; }), map(&timers, &model.curve, &clock)
    {
        Drawer().SetSize(Core::C2DSize(100, 10));
        // The first look at the size starts the clock.
        Drawer().Tick();
    }
    CGUICurveOverTimeColorMapDrawer& Drawer() { return map.GetDrawer(); }
    void Tick(double ms)
    {
        clock.AdvanceMs(ms);
        Drawer().Tick();
    }
    // The alpha of each ring column's bottom pixel (time along x), '.' 0, '#' 255, '?' else.
    std::string Columns(int from, int to)
    {
        DataModel::GUIWidgets::CPixelWords words(const_cast<Graphics::CDIBBitmap*>(Drawer().GetBitmap()));
        std::string text;
        for (int i = from; i < to; ++i) {
            const std::uint32_t alpha = words.IsEmpty() ? 0 : words.At(i, 9) >> 24;
            text += alpha == 0 ? '.' : alpha == 255 ? '#' : '?';
        }
        return text;
    }
    std::uint32_t Word(int x, int y)
    {
        DataModel::GUIWidgets::CPixelWords words(const_cast<Graphics::CDIBBitmap*>(Drawer().GetBitmap()));
        return words.At(x, y);
    }

    double level = 1.0;
    Tests::CManualCounter clock;
    Tests::CManualTimers timers;
    PlotTest::CCurveModel model;
    CGUICurveOverTimeColorMap map;
};

} // namespace

TEST(CurveOverTimeTest, TheRingAdvancesAColumnPerColumnTime)
{
    for (int ticks : {20, 1}) {
        TimeMapFixture f;
        for (int i = 0; i < ticks; ++i)
            f.Tick(1000.0 / ticks);
        EXPECT_EQ(f.Drawer().GetRingPosition(), 20) << ticks;
        EXPECT_EQ(f.Drawer().GetRingSize(), Core::C2DSize(100, 10));
        // Column 0 is never written before the ring wraps.
        EXPECT_EQ(f.Columns(0, 23), ".####################..") << ticks;
    }
}

TEST(CurveOverTimeTest, FractionsOfAColumnCarryOverAndSkippedColumnsFade)
{
    TimeMapFixture f;
    f.level = 0;
    f.Tick(50);
    EXPECT_EQ(f.Drawer().GetRingPosition(), 1);
    f.level = 1;
    f.Tick(20); // 0.4 of a column: nothing yet, nothing accounted
    EXPECT_EQ(f.Drawer().GetRingPosition(), 1);
    EXPECT_EQ(f.Columns(0, 4), ".#..");
    f.Tick(60); // 1.6 columns since the last write: two, the first halfway between the snapshots
    EXPECT_EQ(f.Drawer().GetRingPosition(), 3);
    EXPECT_EQ(f.Word(1, 9), 0xFF000000u);
    EXPECT_EQ(f.Word(2, 9), 0xFF7F7F7Fu);
    EXPECT_EQ(f.Word(3, 9), 0xFFFFFFFFu);

    // Exactly one whole turn due writes nothing, but the time is accounted: the next column follows.
    f.Tick(5000);
    EXPECT_EQ(f.Drawer().GetRingPosition(), 3);
    f.Tick(50);
    EXPECT_EQ(f.Drawer().GetRingPosition(), 4);

    // After an hour without ticks every column is stale: the picture starts again.
    f.Tick(3600.0 * 1000);
    EXPECT_EQ(f.Drawer().GetRingPosition(), -1);
    EXPECT_EQ(f.Columns(0, 10), "..........");
    f.Tick(100);
    EXPECT_EQ(f.Drawer().GetRingPosition(), 2);
}

TEST(CurveOverTimeTest, PausingFreezesAndResumingStartsAgain)
{
    TimeMapFixture f;
    f.Tick(500);
    ASSERT_EQ(f.Drawer().GetRingPosition(), 10);
    f.Drawer().SetPaused(true);
    f.Tick(500);
    EXPECT_TRUE(f.Drawer().IsPaused());
    EXPECT_EQ(f.Drawer().GetRingPosition(), 10);
    f.Drawer().SetPaused(true); // no change
    EXPECT_EQ(f.Columns(0, 12), ".##########.");
    f.Drawer().SetPaused(false);
    EXPECT_EQ(f.Drawer().GetRingPosition(), -1);
    EXPECT_EQ(f.Columns(0, 12), "............");
    f.Tick(100);
    EXPECT_EQ(f.Drawer().GetRingPosition(), 2);
    f.Drawer().SetPaused(false); // no change: no reset
    EXPECT_EQ(f.Drawer().GetRingPosition(), 2);
    f.Drawer().SetDuration(1000);
    EXPECT_EQ(f.Drawer().GetRingPosition(), -1);
}

TEST(CurveOverTimeTest, TheNewestSnapshotsStandAtTheLeadingEdge)
{
    for (int orientation : {0, 1}) {
        TimeMapFixture f;
        f.Drawer().SetOrientation(orientation);
        const Core::C2DSize size = orientation == 0 ? Core::C2DSize(100, 10) : Core::C2DSize(10, 100);
        f.Drawer().SetSize(size);
        Tests::CImageSurface before(size.width, size.height);
        f.Drawer().Draw(*before.surface);
        EXPECT_EQ(before.CountInk(), 0) << "nothing before the first tick";
        f.Tick(0);
        for (int i = 0; i < 20; ++i)
            f.Tick(50);
        Tests::CImageSurface image(size.width, size.height);
        f.Drawer().Draw(*image.surface);
        PlotTest::SavePng(image, "over-time-" + std::to_string(orientation));
        // Ring columns 0 to 20 fill the last 21 pixels; the 20 written ones are opaque white.
        for (int i = 0; i < 100; ++i) {
            const int x = orientation == 0 ? i : 5;
            const int y = orientation == 0 ? 5 : i;
            if (i >= 81) {
                EXPECT_EQ(image.Pixel(x, y), 0xFFFFFFFFu) << orientation << " " << i;
            } else if (i < 78) {
                EXPECT_EQ(image.Alpha(x, y), 0u) << orientation << " " << i;
            }
        }
    }
}

TEST(CurveOverTimeTest, ResizingRescalesThePictureAndDiscretePositionsSetTheDepth)
{
    TimeMapFixture f;
    f.Tick(1000);
    f.Drawer().SetSize(Core::C2DSize(200, 10));
    f.Tick(0);
    EXPECT_EQ(f.Drawer().GetRingPosition(), 40);
    EXPECT_EQ(f.Drawer().GetBitmap()->GetSize(), Core::C2DSize(200, 10));
    EXPECT_EQ(f.Columns(4, 38), std::string(34, '#'));

    // Eight positions on the curve's X axis: a ring eight deep, sampled at each position.
    f.model.curve.GetWritableInfo().SetXInfo(DataModel::Objects::CParamInfo(1, 0, 7, 0));
    f.model.function->arguments.clear();
    f.Tick(50);
    EXPECT_EQ(f.Drawer().GetRingSize(), Core::C2DSize(200, 8));
    EXPECT_EQ(f.model.function->arguments, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(CurveOverTimeTest, TheWidgetTicksEveryFiftyMillisecondsUntilItGoes)
{
    Tests::CManualCounter clock;
    Tests::CManualTimers timers;
    {
        PlotTest::CCurveModel model([](double) { return 1.0; });
        CGUICurveOverTimeColorMap map(&timers, &model.curve, &clock);
        map.GetDrawer().SetSize(Core::C2DSize(100, 10));
        EXPECT_EQ(timers.PeriodOfOnly(), 50);
        PlotTest::CRedrawCount redraws(map.GetDrawer());
        timers.Run(clock, 50, 4);
        EXPECT_EQ(map.GetDrawer().GetRingPosition(), 3); // the first tick starts the clock
        EXPECT_EQ(redraws.count, 4);
    }
    EXPECT_TRUE(timers.periods.empty());
    EXPECT_EQ(timers.destroyed.size(), 1u);
}
