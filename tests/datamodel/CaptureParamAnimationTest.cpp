#include "datamodel/CaptureParamAnimation.h"

#include "datamodel/Listeners.h"
#include "datamodel/ManualClock.h"
#include "datamodel/ParamFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::DataModel::Objects;
using Tessik::Tests::CManualCounter;
using Tessik::Tests::CManualTimers;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::CValueRecorder;
using Tessik::Tests::MakeParam;

namespace {

// The animation is built from pointers to the members above it, so it must stay declared last: it
// is then constructed after them and destroyed before them.
struct AnimationFixture : ::testing::Test
{
    CManualCounter counter;
    CManualTimers timers;
    std::unique_ptr<CCaptureParam> target = MakeParam(0, 1, 0.25);
    CCaptureParamAnimation animation{&timers, target.get(), &counter};

    void Tick(int count = 1) { timers.Run(counter, 50, count); }
};

} // namespace

TEST_F(AnimationFixture, StartsEqualToTheTargetAndMirrorsItsDescription)
{
    EXPECT_EQ(animation.GetValue(), 0.25);
    EXPECT_EQ(animation.GetInfo().GetMax(), 1);
    EXPECT_FALSE(animation.GetLink().IsAnimating());
    // The unit is changed after construction, so the animation has to pick up later edits of the
    // description too.
    target->GetWritableInfo().SetUnit("dB");
    EXPECT_STREQ(animation.GetInfo().GetUnit(), "dB");
}

TEST_F(AnimationFixture, AWriteGlidesTheTargetWhileTheAnimationReadsTheWrittenValue)
{
    CValueRecorder writes(*target);
    animation.SetValue(1);
    EXPECT_EQ(target->GetValue(), 0.25);
    EXPECT_EQ(animation.GetValue(), 1);
    Tick(2);
    // Two of five ticks cover 0.4 of the way from 0.25 to 1: 0.25 + 0.75 * 0.4 = 0.55.
    EXPECT_NEAR(target->GetValue(), 0.55, 1e-12);
    EXPECT_EQ(animation.GetValue(), 1);
    Tick(3);
    EXPECT_EQ(target->GetValue(), 1);
    EXPECT_EQ(writes.values.size(), 5u);
    CScopedListener changed(animation.GetValueChangedEvent());
    // The animation already reads 1, so writing it again is no change.
    animation.SetValue(1);
    EXPECT_EQ(changed.count, 0);
}

TEST_F(AnimationFixture, AChangeOfTheTargetFromElsewhereEndsTheTransition)
{
    animation.SetValue(1);
    Tick();
    // After one tick the target stands at 0.4. The direct write wins over the transition, and the
    // later ticks must not pull the target on towards 1.
    target->SetValue(0.1);
    EXPECT_EQ(animation.GetValue(), 0.1);
    EXPECT_FALSE(animation.GetLink().IsAnimating());
    Tick(5);
    EXPECT_EQ(target->GetValue(), 0.1);
}

TEST_F(AnimationFixture, DisabledItMovesTheTargetInsideTheWrite)
{
    animation.SetValue(1);
    Tick();
    CScopedListener enableChanged(animation.GetEnableChangedEvent());
    // Disabling in mid-transition jumps from 0.4 to the goal instead of leaving the target
    // halfway.
    animation.Enable(false);
    EXPECT_EQ(target->GetValue(), 1);
    EXPECT_EQ(enableChanged.count, 1);
    animation.SetValue(0.5);
    EXPECT_EQ(target->GetValue(), 0.5);
    // The duration waits until the animation is enabled again.
    animation.SetDuration(500);
    animation.SetValue(0);
    EXPECT_EQ(target->GetValue(), 0);
    animation.Enable(true);
    animation.SetValue(1);
    // With the new duration of 500, five ticks are 250, half of the way from 0 to 1; the next five
    // finish it.
    Tick(5);
    EXPECT_DOUBLE_EQ(target->GetValue(), 0.5);
    Tick(5);
    EXPECT_EQ(target->GetValue(), 1);
}

TEST_F(AnimationFixture, OutOfRangeWritesEndAtTheTargetsLimit)
{
    // The animation keeps the 3 it was given, while the target clamps the steps that pass its
    // maximum of 1.
    animation.SetValue(3);
    Tick(6);
    EXPECT_EQ(target->GetValue(), 1);
    EXPECT_EQ(animation.GetValue(), 3);
    // Text input is limited to the range; SetValue is not.
    EXPECT_TRUE(animation.SetValueAsText("7"));
    EXPECT_EQ(animation.GetValue(), 1);
    EXPECT_FALSE(animation.SetValueAsText("loud"));
}

TEST_F(AnimationFixture, GesturesReachTheTargetAndEndAfterTheTransition)
{
    animation.BeginCapture();
    EXPECT_TRUE(target->IsCaptured());
    animation.SetValue(0.75);
    // The end of the gesture is held back while the target still moves, so the target's gesture
    // encloses the whole glide.
    animation.EndCapture();
    EXPECT_TRUE(target->IsCaptured());
    Tick(5);
    EXPECT_FALSE(target->IsCaptured());
}

TEST(Animation, TypeOverrideAndUnconnectedUse)
{
    CManualCounter counter;
    CManualTimers timers;
    auto target = MakeParam(0, 10, 2.4);
    CCaptureParamAnimation animation(&timers, nullptr, &counter);
    animation.SetValue(5);
    EXPECT_EQ(animation.GetValue(), 5);
    EXPECT_EQ(animation.GetInfo().GetType(), 2);
    // The override is set before a target exists and must survive Connect. It changes the type the
    // animation reports, not the target's own description.
    animation.SetTypeOverride(1);
    animation.Connect(target.get());
    EXPECT_EQ(animation.GetInfo().GetType(), 1);
    EXPECT_EQ(target->GetInfo().GetType(), 2);
    // Connecting adopts the target's 2.4 and drops the 5 written earlier; the target is not moved.
    EXPECT_EQ(animation.GetValue(), 2.4);
    animation.Disconnect();
    // Once disconnected, a write must not reach the former target, yet the description taken from
    // it stays readable.
    animation.SetValue(8);
    timers.Run(counter, 50, 6);
    EXPECT_EQ(target->GetValue(), 2.4);
    EXPECT_EQ(animation.GetInfo().GetMax(), 10);
}
