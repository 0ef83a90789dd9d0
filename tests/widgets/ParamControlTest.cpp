// The parameter bindings: positions written as clamped values (never a value that is not a number), the
// cached position and its event, range and visibility, fine mode refining the positions count, and
// captures forwarded once inside the binding's own gesture.
#include "widgets/ParamControl.h"

#include "tests/datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Tessik;
using DataModel::Controls::CParamControl;
using DataModel::Objects::CCaptureParam;

namespace {

using Counter = Tests::CCountingListener;

// The range is written before the value because the parameter clamps what it is given. A default
// of -10 would not survive a range that was still 0 to 1.
void Describe(CCaptureParam& param, int type, double min, double max, double defaultValue)
{
    param.GetWritableInfo().SetType(type);
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
    param.GetWritableInfo().SetDefault(defaultValue);
    param.SetValue(defaultValue);
}

} // namespace

// A position p becomes min + p * (max - min), so 0.75 on -10..10 gives 5. Finite positions outside
// 0..1 are clamped to the nearer end, while NaN and infinity both give the minimum. That makes
// infinity differ from 1.7, which gives the maximum.
TEST(ParamControlTest, PositionsBecomeClampedValues)
{
    CCaptureParam param;
    Describe(param, 2, -10, 10, 0);
    CParamControl control(&param);
    Counter moved;
    control.GetPositionChangedEvent().AddListener(moved);

    const struct
    {
        double position;
        double value;
    } cases[] = {{0.75, 5},
                 {1.7, 10},
                 {-3, -10},
                 {std::numeric_limits<double>::quiet_NaN(), -10},
                 {std::numeric_limits<double>::infinity(), -10},
                 {0.5, 0}};
    for (const auto& c : cases) {
        control.SetPosition(c.position);
        EXPECT_EQ(param.GetValue(), c.value) << c.position;
        EXPECT_FALSE(std::isnan(control.GetPosition()));
    }
    // The control starts at 0.5, the position of value 0. The cases move it to 0.75, 1 and 0, then
    // NaN and infinity leave it at 0, and the last case returns it to 0.5. Six writes therefore
    // give four events.
    EXPECT_EQ(moved.count, 4);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.5);

    param.SetValue(7);
    control.SetToDefault();
    EXPECT_EQ(param.GetValue(), 0);
    // Position 1 would write 10 here, so a value still at 0 shows that a disabled control does not
    // pass positions on.
    control.Enable(false);
    control.SetPosition(1);
    control.SetToDefault();
    EXPECT_EQ(param.GetValue(), 0);
}

TEST(ParamControlTest, WithoutAParameterNothingIsWritten)
{
    // The gesture state belongs to the control itself, so it can be captured with no parameter to
    // forward to. The position stays at its initial 0 because there is no range to map it through.
    CParamControl control(nullptr);
    control.SetPosition(0.7);
    control.SetToDefault();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(control.GetPosition(), 0);

    CCaptureParam param;
    // An integer range of 0..4 has 4 - 0 + 1 = 5 positions, and value 1 lies at 1/4.
    Describe(param, 1, 0, 4, 1);
    control.Connect(&param);
    EXPECT_EQ(control.GetPositionsCount(), 5);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.25);
    // Disconnecting stops the control from following the parameter but keeps the cached position.
    // Value 4 would otherwise have moved it to 1.
    control.Disconnect();
    param.SetValue(4);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.25);
}

TEST(ParamControlTest, RangeAndVisibilityAnswers)
{
    CCaptureParam param;
    Describe(param, 2, 0, 1, 0);
    CParamControl control(&param);
    param.SetValue(0.75);
    // Zoom 2 at zoom position 0 shows the values 0 to 0.5. Value 0.75 maps to 1.5 and is clamped
    // to 1, so it is outside the visible window yet still inside the parameter's range. The two
    // answers are independent.
    control.SetZoom(2);
    control.SetZoomPosition(0);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 1);
    EXPECT_FALSE(control.IsValueVisible());
    EXPECT_FALSE(control.IsValueOutOfRange());
    control.SetZoom(1);
    EXPECT_TRUE(control.IsValueVisible());

    // Above the maximum: out of range, clamped to the end, not visible.
    param.EnableClamp(false);
    // Clamping has to be off for the parameter to hold 1.5 at all.
    param.SetValue(1.5);
    EXPECT_TRUE(control.IsValueOutOfRange());
    EXPECT_DOUBLE_EQ(control.GetPosition(), 1);
    EXPECT_FALSE(control.IsValueVisible());
    // NaN counts as out of range and leaves the position at the 1 it had before, so no NaN reaches
    // the cache.
    param.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(control.IsValueOutOfRange());
    EXPECT_DOUBLE_EQ(control.GetPosition(), 1);

    // With no parameter both questions are answered false, so a false from IsValueOutOfRange does
    // not imply that the value is visible.
    control.Disconnect();
    EXPECT_FALSE(control.IsValueOutOfRange());
    EXPECT_FALSE(control.IsValueVisible());
    EXPECT_DOUBLE_EQ(control.GetPosition(), 1);
    EXPECT_EQ(control.GetControlledParam(), nullptr);
}

// The event follows the position and not the value: 0.5 on 0..1 and 5 on 0..10 are both position
// 0.5, so switching between them announces nothing. The former parameter must also be let go, or
// its change to 1 would be counted.
TEST(ParamControlTest, ConnectingAtTheCachedPositionIsQuiet)
{
    CCaptureParam first, second;
    Describe(first, 2, 0, 1, 0.5);
    Describe(second, 2, 0, 10, 5);
    CParamControl control(&first);
    Counter moved;
    control.GetPositionChangedEvent().AddListener(moved);
    control.Connect(&second);
    EXPECT_EQ(moved.count, 0);
    EXPECT_EQ(control.GetControlledParam(), &second);
    first.SetValue(1);
    EXPECT_EQ(moved.count, 0);
    second.SetValue(10);
    EXPECT_EQ(moved.count, 1);
}

// Fine mode divides each interval of the grid, not each position: n positions become (n - 1) *
// factor + 1. With the initial factor 10, 11 positions have 10 intervals and give 101, and the
// original count comes back when the mode ends.
TEST(ParamControlTest, FineModeRefinesDiscretePositions)
{
    CCaptureParam real;
    Describe(real, 2, 0, 1, 0);
    CParamControl continuous(&real);
    continuous.SetPositionsCount(11);
    continuous.SetFineMode(true);
    EXPECT_TRUE(continuous.IsFineMode());
    EXPECT_EQ(continuous.GetPositionsCount(), 101);
    continuous.SetFineMode(false);
    EXPECT_EQ(continuous.GetPositionsCount(), 11);

    // The factor moves an active fine grid with it; 0 counts as 1.
    continuous.SetPositionsCount(5);
    // Five positions have 4 intervals, so the counts are 4 * 10 + 1 = 41, then 4 * 4 + 1 = 17,
    // then 4 * 1 + 1 = 5.
    continuous.SetFineMode(true);
    EXPECT_EQ(continuous.GetPositionsCount(), 41);
    continuous.SetFineFactor(4);
    EXPECT_EQ(continuous.GetPositionsCount(), 17);
    continuous.SetFineFactor(0);
    EXPECT_EQ(continuous.GetFineFactor(), 1);
    EXPECT_EQ(continuous.GetPositionsCount(), 5);

    // Leaving fine mode snaps the cached position back to the coarse grid.
    continuous.SetFineFactor(10);
    // The fine grid of 41 has steps of 0.025, so 0.3 lies on it exactly. The coarse grid has steps
    // of 0.25, where 0.3 is nearest to 0.25.
    real.SetValue(0.3);
    EXPECT_DOUBLE_EQ(continuous.GetPosition(), 0.3);
    continuous.SetFineMode(false);
    EXPECT_DOUBLE_EQ(continuous.GetPosition(), 0.25);

    // An integer parameter has no room for more positions: fine mode stays off.
    CCaptureParam integer;
    Describe(integer, 1, 0, 10, 0);
    CParamControl discrete(&integer);
    discrete.SetFineMode(true);
    EXPECT_FALSE(discrete.IsFineMode());
    EXPECT_EQ(discrete.GetPositionsCount(), 11);
}

// The control's own events enclose the parameter's: it announces its begin before forwarding and
// its end after. An end without a begin, and a repeated begin or end, add nothing to the order.
TEST(ParamControlTest, CapturesAreForwardedOnceInsideTheOwnGesture)
{
    CCaptureParam param;
    Describe(param, 2, 0, 1, 0);
    CParamControl control(&param);
    std::string order;
    Tests::CScopedListener ownBegin(control.GetBeginCaptureEvent(), [&] { order += 'B'; });
    Tests::CScopedListener ownEnd(control.GetEndCaptureEvent(), [&] { order += 'E'; });
    Tests::CScopedListener paramBegin(param.GetBeginCaptureEvent(), [&] { order += 'b'; });
    Tests::CScopedListener paramEnd(param.GetEndCaptureEvent(), [&] { order += 'e'; });
    control.Enable(false); // a disabled control still makes the gesture
    control.EndCapture();
    control.BeginCapture();
    control.BeginCapture();
    control.EndCapture();
    control.EndCapture();
    EXPECT_EQ(order, "BbeE");
    control.Enable(true);
    Counter begins, ends, mirrored;
    param.GetBeginCaptureEvent().AddListener(begins);
    param.GetEndCaptureEvent().AddListener(ends);
    // The capture object of the control reports the parameter's gesture, so it too sees one begin
    // for the two calls.
    control.GetParamCapture().GetBeginCaptureEvent().AddListener(mirrored);
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_TRUE(control.GetParamCapture().IsCaptured());
    control.EndCapture();
    control.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(mirrored.count, 1);
    EXPECT_FALSE(param.IsCaptured());
}
