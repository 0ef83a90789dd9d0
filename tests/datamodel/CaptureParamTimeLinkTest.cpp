/*
 * Checks the one-way link that moves a target parameter to the source's value over time. A source
 * change sets start and goal, then timer ticks write values computed from elapsed clock time until
 * the duration has passed. Gestures are forwarded as well, but an end that arrives in
 * mid-transition waits for the last step. The manual clock and timers make each step repeatable; a
 * new link has to be enabled before it reacts.
 */
#include "datamodel/CaptureParamTimeLink.h"

#include "datamodel/Listeners.h"
#include "datamodel/ManualClock.h"
#include "datamodel/ParamFixture.h"

#include <gtest/gtest.h>

using Tessik::DataModel::Objects::CCaptureParam;
using Tessik::DataModel::Objects::CCaptureParamTimeLink;
using Tessik::Tests::CManualCounter;
using Tessik::Tests::CManualTimers;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::CValueRecorder;
using Tessik::Tests::MakeParam;

namespace {

// The link must remain the last member: it refers to the clock, the timers and both parameters,
// and is destroyed before them. Source and target both start at 0, so enabling the link moves
// nothing.
struct TimeLinkFixture : ::testing::Test
{
    CManualCounter counter;
    CManualTimers timers;
    std::unique_ptr<CCaptureParam> source = MakeParam(0, 1, 0);
    std::unique_ptr<CCaptureParam> target = MakeParam(0, 1, 0);
    CCaptureParamTimeLink link{&timers, source.get(), target.get(), &counter};

    void SetUp() override { link.Enable(true); }
    void Tick(int count = 1) { timers.Run(counter, 50, count); }
};

} // namespace

TEST_F(TimeLinkFixture, GlidesInStepsOverTheDurationAndEndsExactlyOnTheGoal)
{
    EXPECT_EQ(timers.PeriodOfOnly(), 50);
    CValueRecorder writes(*target);
    source->SetValue(1);
    EXPECT_EQ(target->GetValue(), 0);
    // Five ticks fill the duration of 250. The sixth shows that a finished transition writes
    // nothing more.
    Tick(6);
    const std::vector<double> expected{0.2, 0.4, 0.6, 0.8, 1.0};
    ASSERT_EQ(writes.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(writes.values[i], expected[i], 1e-12) << i;
    EXPECT_EQ(target->GetValue(), 1.0);
    EXPECT_FALSE(link.IsAnimating());
}

TEST_F(TimeLinkFixture, ProgressFollowsTheClockNotTheTicks)
{
    source->SetValue(1);
    // A single tick after 125 of 250 gives half the way, not one fifth. The next one comes far too
    // late, and progress is capped so that the target does not overshoot.
    timers.Run(counter, 125);
    EXPECT_DOUBLE_EQ(target->GetValue(), 0.5);
    timers.Run(counter, 1000);
    EXPECT_EQ(target->GetValue(), 1.0);
}

TEST_F(TimeLinkFixture, ANonPositiveDurationWritesOnceInsideTheChange)
{
    link.SetDuration(0);
    CValueRecorder writes(*target);
    // The target is written before SetValue returns; no tick is needed.
    source->SetValue(0.7);
    EXPECT_EQ(writes.values, std::vector<double>{0.7});
    EXPECT_FALSE(link.IsAnimating());
}

TEST_F(TimeLinkFixture, DroppingTheDurationToZeroFinishesARunningTransition)
{
    source->SetValue(1);
    Tick();
    ASSERT_TRUE(link.IsAnimating());
    // The target stands at 0.2 here. A negative duration counts like zero, and the remaining way
    // is covered inside this call.
    link.SetDuration(-5);
    EXPECT_EQ(target->GetValue(), 1.0);
    EXPECT_FALSE(link.IsAnimating());
}

TEST_F(TimeLinkFixture, TheLastStepCanMissTheGoalInTheLastBitAndStillEnds)
{
    // A zero duration puts both parameters at 0.7 without a glide, which sets the starting point
    // for the rounding case.
    link.SetDuration(0);
    source->SetValue(0.7);
    link.SetDuration(250);
    source->BeginCapture();
    source->SetValue(0.1);
    source->EndCapture();
    EXPECT_TRUE(target->IsCaptured());
    Tick(5);
    // Start plus difference times full progress is rounded in binary arithmetic and misses 0.1 in
    // the last bit. The end must therefore be recognised by progress; comparing the target with
    // the goal would leave the transition running and the gesture held.
    EXPECT_EQ(target->GetValue(), 0.7 + (0.1 - 0.7) * 1.0);
    EXPECT_NE(target->GetValue(), 0.1);
    EXPECT_FALSE(link.IsAnimating());
    // The gesture the source ended meanwhile ends on the target with the transition.
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkFixture, AClampingTargetEndsAtItsLimitAndReleasesTheGesture)
{
    // The source may now reach 2 while the target stops at 1, so the target never equals the goal
    // and the transition must end regardless.
    source->GetWritableInfo().SetMax(2);
    source->BeginCapture();
    source->SetValue(2);
    source->EndCapture();
    Tick(5);
    EXPECT_EQ(target->GetValue(), 1.0);
    EXPECT_FALSE(link.IsAnimating());
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkFixture, AChangeInMidTransitionRestartsFromTheIntermediateValue)
{
    source->SetValue(1);
    Tick(2);
    ASSERT_NEAR(target->GetValue(), 0.4, 1e-12);
    source->SetValue(0);
    Tick();
    // The new transition starts at 0.4 with a full duration, so one tick takes off a fifth of 0.4
    // and leaves 0.32.
    EXPECT_NEAR(target->GetValue(), 0.4 - 0.4 * 0.2, 1e-12);
    Tick(4);
    EXPECT_EQ(target->GetValue(), 0);
}

TEST_F(TimeLinkFixture, AChangeBackToTheTargetsValueStopsTheTransitionAndDeliversThePendingEnd)
{
    source->BeginCapture();
    source->SetValue(1);
    Tick(2);
    const double reached = target->GetValue();
    source->EndCapture();
    EXPECT_TRUE(target->IsCaptured());
    // The goal now equals where the target already is, so nothing is left to glide. The held-back
    // end must be delivered here, as no last step will come to do it.
    source->SetValue(reached);
    EXPECT_FALSE(link.IsAnimating());
    EXPECT_FALSE(target->IsCaptured());
    CValueRecorder writes(*target);
    Tick(3);
    EXPECT_TRUE(writes.values.empty());
}

TEST_F(TimeLinkFixture, AGestureEndingInMidTransitionEndsOnTheTargetWhenTheTransitionIsOver)
{
    CScopedListener begins(target->GetBeginCaptureEvent());
    CScopedListener ends(target->GetEndCaptureEvent());
    source->BeginCapture();
    source->SetValue(1);
    source->EndCapture();
    Tick();
    EXPECT_EQ(ends.count, 0);
    // A second gesture before the end arrives is not forwarded; the first end still comes.
    source->BeginCapture();
    // One tick before and four now complete the transition. The target is released although the
    // source is captured again by its second gesture.
    Tick(4);
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(target->IsCaptured());
}

TEST_F(TimeLinkFixture, PausingOrDisablingKeepsARunningTransitionButStartsNoNewOne)
{
    source->SetValue(1);
    Tick();
    link.Pause(true);
    Tick(4);
    EXPECT_EQ(target->GetValue(), 1.0);
    // This change is ignored while paused, but not lost: resuming compares the two sides again and
    // starts the glide to 0.
    source->SetValue(0);
    Tick(5);
    EXPECT_EQ(target->GetValue(), 1.0);
    link.Pause(false);
    Tick(5);
    EXPECT_EQ(target->GetValue(), 0);

    source->SetValue(1);
    // The transition to 1 was started before disabling and runs to its end.
    link.Enable(false);
    Tick(5);
    EXPECT_EQ(target->GetValue(), 1.0);
}

TEST_F(TimeLinkFixture, RefreshTimeRestartsTheTimerOnlyWhenItChanges)
{
    const int starts = timers.starts;
    // Setting the period already in use must not restart the timer; only the change to 20 does.
    link.SetRefreshTime(50);
    EXPECT_EQ(timers.starts, starts);
    link.SetRefreshTime(20);
    EXPECT_EQ(timers.starts, starts + 1);
    EXPECT_EQ(timers.PeriodOfOnly(), 20);
    EXPECT_EQ(link.GetRefreshTime(), 20);
}

TEST(TimeLink, StopsItsTimerWhenDestroyedAndWorksWithoutObjects)
{
    CManualCounter counter;
    CManualTimers timers;
    {
        // With neither parameter the link still runs its timer, and the ticks must cope with the
        // null pointers.
        CCaptureParamTimeLink link(&timers, nullptr, nullptr, &counter);
        link.Enable(true);
        timers.Run(counter, 50, 2);
        EXPECT_FALSE(link.IsAnimating());
        EXPECT_EQ(timers.periods.size(), 1u);
    }
    // The inner scope has destroyed the link. A timer left registered would call into a dead
    // object.
    EXPECT_TRUE(timers.periods.empty());
    EXPECT_TRUE(timers.destroyed.empty());
}
