/*
 * Tests read-only parameters that compute their value from other objects: a constant, a curve at
 * an x parameter, or a surface at x and y. The curve and surface readers evaluate on demand, relay
 * the changes of their sources, and use the default of the value axis while a source is missing.
 * They hold plain pointers to their sources.
 */
#include "datamodel/CaptureFunctionValueParam.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"

#include "datamodel/Listeners.h"
#include "datamodel/ParamFixture.h"
#include "math/Constants.h"
#include "math/StatelessFunctions.h"

#include <gtest/gtest.h>

using namespace Tessik::DataModel::Objects;
using Tessik::Math::CConstant;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::MakeParam;

TEST(ConstantAdapter, ReadsTheConstantOnEveryCall)
{
    CConstantToCaptureParamAdapter empty;
    EXPECT_EQ(empty.GetValue(), 0);
    EXPECT_FALSE(empty.IsCaptured());
    CConstant constant(2.5);
    CConstantToCaptureParamAdapter borrowed(&constant, false);
    EXPECT_EQ(borrowed.GetValue(), 2.5);
    // The adapter reads through its pointer, so the new value shows at once, without any
    // notification.
    constant.SetValue(4);
    EXPECT_EQ(borrowed.GetValue(), 4);
    EXPECT_EQ(borrowed.GetInfo().GetType(), 2);
}

TEST(CurveValueParam, ReadsTheCurveAtTheParameterAndTakesItsValueAxis)
{
    // Sources outlive the reader.
    CCaptureCurve curve(Tessik::Math::GetSquareFunction().Clone());
    CCaptureCurve other(Tessik::Math::GetIdentityFunction().Clone());
    auto x = MakeParam(0, 10, 3);
    CCaptureCurveValueParam reader;
    EXPECT_EQ(reader.GetValue(), 0);
    curve.GetWritableInfo().SetYInfo(CParamInfo(2, 0, 100, 7, "level", "dB"));
    reader.SetCurve(&curve);
    // There is no x parameter yet, so the reader gives the default of the curve's value axis, 7.
    EXPECT_EQ(reader.GetValue(), 7);
    EXPECT_STREQ(reader.GetInfo().GetUnit(), "dB");

    CScopedListener changed(reader.GetValueChangedEvent());
    reader.SetXParam(x.get());
    EXPECT_EQ(changed.count, 0);
    // The square curve at x = 3 gives 9, and at x = 4 below 16. Attaching x fired nothing, but
    // changing its value does.
    EXPECT_EQ(reader.GetValue(), 9);
    x->SetValue(4);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(reader.GetValue(), 16);

    // The curve's description reaches the reader; the parameter's does not.
    curve.GetWritableInfo().SetYInfo(CParamInfo(2, 0, 50, 0, "level", "V"));
    EXPECT_STREQ(reader.GetInfo().GetUnit(), "V");
    x->GetWritableInfo().SetUnit("Hz");
    EXPECT_STREQ(reader.GetInfo().GetUnit(), "V");

    // Replacing the curve fires nothing; a change of the new curve does.
    reader.SetCurve(&other);
    EXPECT_EQ(changed.count, 1);
    // The identity curve at x = 4. The reader has left the old curve, so changing that one below
    // is not counted.
    EXPECT_EQ(reader.GetValue(), 4);
    curve.SetValue(Tessik::Math::GetIdentityFunction());
    EXPECT_EQ(changed.count, 1);
    other.SetValue(Tessik::Math::GetSquareFunction());
    EXPECT_EQ(changed.count, 2);
}

TEST(CurveValueParam, RelaysOverlappingGesturesAsOne)
{
    CCaptureCurve curve;
    auto x = MakeParam(0, 1);
    CCaptureCurveValueParam reader(&curve, x.get());
    CScopedListener begins(reader.GetBeginCaptureEvent());
    CScopedListener ends(reader.GetEndCaptureEvent());
    x->BeginCapture();
    curve.BeginCapture();
    // The curve's gesture is still open, so the reader stays captured. Its end event comes with
    // the last source to finish, giving one begin and one end in all.
    x->EndCapture();
    EXPECT_TRUE(reader.IsCaptured());
    EXPECT_EQ(ends.count, 0);
    curve.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    // After this the gesture on x no longer reaches the reader, and begins stays at 1.
    reader.Disconnect();
    x->BeginCapture();
    EXPECT_EQ(begins.count, 1);
}

TEST(SurfaceValueParam, NeedsAllThreeSources)
{
    CCaptureSurface surface(Tessik::Math::GetProductFunction().Clone());
    CSurfaceInfo& info = surface.GetWritableInfo();
    info.SetZInfo(CParamInfo(2, 0, 10, 5));
    auto x = MakeParam(0, 10, 2);
    auto y = MakeParam(0, 10, 3);
    CCaptureSurfaceValueParam reader(&surface, x.get());
    // Without y the reader falls back to the z axis default, 5. With y attached the product is 2 *
    // 3 = 6, and 2 * 4 = 8 once y changes.
    EXPECT_EQ(reader.GetValue(), 5);
    reader.SetYParam(y.get());
    EXPECT_EQ(reader.GetValue(), 6);
    CScopedListener changed(reader.GetValueChangedEvent());
    y->SetValue(4);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(reader.GetValue(), 8);
}
