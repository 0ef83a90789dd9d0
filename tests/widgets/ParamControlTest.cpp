// The parameter bindings: positions written as clamped values (never a value that is not a number), the
// cached position and its event, fine mode refining the positions count, and captures forwarded once.
#include "widgets/ParamControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tessik;
using DataModel::Controls::CParamControl;
using DataModel::Objects::CCaptureParam;

namespace {

struct Counter : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

void Describe(CCaptureParam& param, int type, double min, double max, double defaultValue)
{
    param.GetWritableInfo().SetType(type);
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
    param.GetWritableInfo().SetDefault(defaultValue);
    param.SetValue(defaultValue);
}

} // namespace

TEST(ParamControlTest, PositionsBecomeClampedValues)
{
    CCaptureParam param;
    Describe(param, 2, -10, 10, 0);
    CParamControl control(&param);
    Counter moved;
    control.GetValueChangedEvent().AddListener(moved);

    const struct
    {
        double position;
        double value;
    } cases[] = {{0.75, 5},
                 {1.5, 10},
                 {-3, -10},
                 {std::numeric_limits<double>::quiet_NaN(), -10},
                 {std::numeric_limits<double>::infinity(), -10},
                 {0.5, 0}};
    for (const auto& c : cases) {
        control.SetPosition(c.position);
        EXPECT_EQ(param.GetValue(), c.value) << c.position;
        EXPECT_FALSE(std::isnan(control.GetPosition()));
    }
    EXPECT_EQ(moved.count, 4);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.5);

    param.SetValue(7);
    control.ResetToDefault();
    EXPECT_EQ(param.GetValue(), 0);
    control.Enable(false);
    control.SetPosition(1);
    control.ResetToDefault();
    EXPECT_EQ(param.GetValue(), 0);
}

TEST(ParamControlTest, WithoutAParameterNothingIsWritten)
{
    CParamControl control(nullptr);
    control.SetPosition(0.7);
    control.ResetToDefault();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(control.GetPosition(), 0);

    CCaptureParam param;
    Describe(param, 1, 0, 4, 1);
    control.Connect(&param);
    EXPECT_EQ(control.GetPositionsCount(), 5);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.25);
    control.Disconnect();
    param.SetValue(4);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.25);
}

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

    // An integer parameter has no room for more positions: fine mode stays off.
    CCaptureParam integer;
    Describe(integer, 1, 0, 10, 0);
    CParamControl discrete(&integer);
    discrete.SetFineMode(true);
    EXPECT_FALSE(discrete.IsFineMode());
    EXPECT_EQ(discrete.GetPositionsCount(), 11);
}

TEST(ParamControlTest, CapturesAreForwardedOnce)
{
    CCaptureParam param;
    Describe(param, 2, 0, 1, 0);
    CParamControl control(&param);
    Counter begins, ends, mirrored;
    param.GetBeginCaptureEvent().AddListener(begins);
    param.GetEndCaptureEvent().AddListener(ends);
    control.GetCaptureState().GetBeginCaptureEvent().AddListener(mirrored);
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_TRUE(control.GetCaptureState().IsCaptured());
    control.EndCapture();
    control.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(mirrored.count, 1);
    EXPECT_FALSE(param.IsCaptured());
}
