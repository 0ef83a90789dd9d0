/*
 * Tests curves and surfaces that record a live source over time, with a clock and timers moved by
 * hand so that samples land at exact moments. Each timer tick stores the source's current value in
 * a ring, and reading takes a time in seconds relative to the newest sample: zero is now, negative
 * values lie in the past. Between samples the result is interpolated, and before the oldest one
 * the source's default is used.
 */
#include "datamodel/CaptureSurfaceFromCurveOverTime.h"
#include "datamodel/CurveFromParamOverTime.h"

#include "datamodel/Listeners.h"
#include "datamodel/ManualClock.h"
#include "datamodel/ParamFixture.h"
#include "math/Constants.h"
#include "math/StatelessFunctions.h"

#include <gtest/gtest.h>

using namespace Tessik::DataModel::Objects;
using Tessik::Math::CConstantFunction;
using Tessik::Tests::CManualCounter;
using Tessik::Tests::CManualTimers;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::MakeParam;

namespace {

// The curve holds pointers to the other three members, so it is declared last: it is built after
// them and destroyed before them.
struct CurveOverTimeFixture : ::testing::Test
{
    CManualCounter counter;
    CManualTimers timers;
    std::unique_ptr<CCaptureParam> param = MakeParam(0, 10, 0);
    CCurveFromParamOverTime curve{param.get(), &timers, &counter};

    void Sample(double value)
    {
        // The value is set before the clock moves, so the tick at the end of the 50 ms records it.
        param->SetValue(value);
        timers.Run(counter, 50);
    }
};

} // namespace

TEST_F(CurveOverTimeFixture, DefaultsToTenSecondsAtFiftyMilliseconds)
{
    EXPECT_EQ(curve.GetRefreshTime(), 50);
    EXPECT_EQ(timers.PeriodOfOnly(), 50);
    // Ten seconds at 50 ms make 200 samples, which fit into 256, the next power of two.
    EXPECT_EQ(curve.GetHistory().GetCapacity(), 256);
    EXPECT_EQ(curve.GetInfo().GetXInfo().GetMin(), -10);
    EXPECT_EQ(curve.GetInfo().GetXInfo().GetMax(), 0);
    EXPECT_STREQ(curve.GetInfo().GetXInfo().GetUnit(), "s");
    EXPECT_EQ(curve.GetInfo().GetYInfo().GetMax(), 10);
}

TEST_F(CurveOverTimeFixture, ReadsTheNewestSampleAndInterpolatesBackInTime)
{
    param->GetWritableInfo().SetDefault(5);
    CScopedListener changed(curve.GetValueChangedEvent());
    Sample(2);
    // One sample: the past is the source's default.
    EXPECT_EQ(curve.GetValue()(0), 2);
    EXPECT_EQ(curve.GetValue()(-0.01), 5);
    Sample(4);
    EXPECT_EQ(changed.count, 2);
    struct
    {
        // The samples 2 and 4 are 50 ms apart, so -0.025 lies halfway and gives 3. A time after
        // the newest sample reads 4, and -0.2 is older than both and gives the default 5.
        double t, expected;
    } const cases[] = {{0, 4}, {3, 4}, {-0.025, 3}, {-0.05, 2}, {-0.2, 5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(curve.GetValue()(c.t), c.expected) << c.t;
}

TEST_F(CurveOverTimeFixture, PausingKeepsTheHistoryAndTheClockRuns)
{
    Sample(1);
    curve.SetPaused(true);
    CScopedListener changed(curve.GetValueChangedEvent());
    // These two ticks are not recorded, but they move the clock by 100 ms, which widens the gap to
    // the next sample.
    Sample(9);
    Sample(9);
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 1);
    curve.SetPaused(false);
    Sample(7);
    // The gap of 150 ms is bridged by interpolation.
    EXPECT_DOUBLE_EQ(curve.GetValue()(-0.075), 4);
}

TEST_F(CurveOverTimeFixture, DurationAndPeriodResizeAndEmptyTheRing)
{
    Sample(1);
    curve.SetRefreshTime(0);
    EXPECT_EQ(timers.PeriodOfOnly(), 0);
    // The smallest step is one millisecond, so ten seconds need 10000 samples and get 16384
    // places.
    EXPECT_EQ(curve.GetHistory().GetCapacity(), 16384);
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 0);
    // Skins cannot ask for more than an hour, nor for a negative history or period.
    curve.SetDuration(2147483647);
    // An hour at one sample per millisecond would need 3600000 places; the capacity stops at
    // 1048576.
    EXPECT_EQ(curve.GetHistory().GetCapacity(), 1 << 20);
    EXPECT_EQ(curve.GetInfo().GetXInfo().GetMin(), -3600);
    curve.SetDuration(-5);
    EXPECT_EQ(curve.GetInfo().GetXInfo().GetMin(), 0);
    EXPECT_EQ(curve.GetHistory().GetCapacity(), 1);
    curve.SetRefreshTime(-1);
    EXPECT_EQ(curve.GetRefreshTime(), 1);
    EXPECT_EQ(timers.PeriodOfOnly(), 0);
}

TEST_F(CurveOverTimeFixture, TicksDaysIntoUptimeKeepDistinctTimes)
{
    // Seven days are 604800 s, where single precision moves in steps of 0.0625 s. Samples 50 ms
    // apart could then fall on the same time.
    counter.AdvanceMs(7.0 * 24 * 3600 * 1000);
    Sample(1);
    Sample(3);
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 2);
    EXPECT_NEAR(curve.GetValue()(-0.025), 2, 1e-6);
}

TEST_F(CurveOverTimeFixture, DetachingKeepsTheSamplesWithADefaultOfZero)
{
    param->GetWritableInfo().SetDefault(5);
    Sample(1);
    curve.Disconnect();
    // Three more periods pass after the disconnect without adding a sample.
    timers.Run(counter, 50, 3);
    EXPECT_EQ(curve.GetHistory().GetPointsCount(), 1);
    EXPECT_EQ(curve.GetValue()(0), 1);
    EXPECT_EQ(curve.GetValue()(-1), 0);
    // The source's description no longer reaches the curve.
    param->GetWritableInfo().SetMax(100);
    EXPECT_EQ(curve.GetInfo().GetYInfo().GetMax(), 10);
}

TEST(SurfaceOverTime, RecordsClonesOfTheCurveAndReadsThemAtX)
{
    CManualCounter counter;
    CManualTimers timers;
    CCaptureCurve source(new CConstantFunction(1));
    source.GetWritableInfo().SetYInfo(CParamInfo(2, 0, 10, 3));
    CCaptureSurfaceFromCurveOverTime surface(&source, &timers, &counter);
    EXPECT_EQ(timers.PeriodOfOnly(), 100);
    EXPECT_EQ(surface.GetHistory().GetCapacity(), 128);
    // The surface's Z range comes from the curve's Y range, as its X axis is time.
    EXPECT_EQ(surface.GetInfo().GetZInfo().GetMax(), 10);
    EXPECT_EQ(surface.GetInfo().GetXInfo().GetMin(), -10);

    timers.Run(counter, 100);
    // The first recorded curve must stay the constant 1 although the source now holds a new
    // function.
    source.SetValue(Tessik::Math::GetSquareFunction());
    timers.Run(counter, 100);
    EXPECT_EQ(surface.GetValue()(0, 3), 9);
    // Halfway between the two recordings at x = 3: the constant gives 1, the square 9, and the
    // mean is 5.
    EXPECT_DOUBLE_EQ(surface.GetValue()(-0.05, 3), 5);
    // Before the oldest curve: the source curve's default, as a flat curve.
    EXPECT_EQ(surface.GetValue()(-5, 3), 3);

    CScopedListener changed(surface.GetValueChangedEvent());
    surface.Disconnect();
    // Losing the source changes the default from 3 to 0, and so the surface's values, which is why
    // listeners are told.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(surface.GetValue()(-5, 3), 0);
    surface.SetDuration(1000);
    EXPECT_EQ(changed.count, 2);
}
