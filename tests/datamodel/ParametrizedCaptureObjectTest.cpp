#include "datamodel/ParametrizedCaptureObject.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureParam.h"
#include "math/Constants.h"
#include "math/FormulaParser.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsCombination.h"
#include "math/StatelessFunctions.h"

#include <gtest/gtest.h>

using namespace Tessik;
using DataModel::Objects::CCaptureCurve;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureSurface;
using DataModel::Objects::CParametrizedCaptureCurve;
using DataModel::Objects::CParametrizedCaptureParam;
using DataModel::Objects::CParamInfo;

namespace {

struct CParametrizedCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// a + g(x), as the formula "a + g(x)" compiles.
TParametrizedFunction<Math::IFunction>* BuildFormula()
{
    auto* formula = new TParametrizedFunction<Math::IFunction>;
    auto* a = new Math::CConstantFunction;
    auto* g = new Math::CFunctionProxy(nullptr);
    formula->AddConstantParameter("a", a);
    formula->AddFunctionParameter("g", g);
    formula->SetFunction(new Math::CFunctionsCombination(a, g, Math::GetSumFunction().Clone(), true));
    return formula;
}

struct CFixture
{
    // The bound objects outlive the curve, which disconnects from them when it goes.
    CCaptureParam a, b;
    CCaptureCurve g;
    CParametrizedCounter value, begin, end;
    CParametrizedCaptureCurve curve{BuildFormula()};
    CFixture()
    {
        a.GetWritableInfo().CopyFrom(CParamInfo(2, -100, 100, 0));
        b.GetWritableInfo().CopyFrom(CParamInfo(2, -100, 100, 0));
        a.SetValue(2);
        curve.GetValueChangedEvent().AddListener(value);
        curve.GetBeginCaptureEvent().AddListener(begin);
        curve.GetEndCaptureEvent().AddListener(end);
    }
};

} // namespace

TEST(ParametrizedCaptureObject, BoundValuesGoIntoTheFormula)
{
    CFixture f;
    f.curve.BindParamVariable("a", &f.a);
    EXPECT_EQ(f.value.count, 1) << "the current value is put in at once";
    f.curve.BindCurveVariable("g", &f.g);
    EXPECT_EQ(f.curve.GetValue()(3), 5) << "a + x";
    f.a.SetValue(10);
    EXPECT_EQ(f.curve.GetValue()(3), 13);
    EXPECT_EQ(f.value.count, 3);

    // A name the formula does not use keeps its handler but announces nothing.
    f.curve.BindParamVariable("unused", &f.b);
    f.b.SetValue(4);
    EXPECT_EQ(f.value.count, 3);
    f.b.BeginCapture();
    EXPECT_EQ(f.begin.count, 1) << "its capture is still counted";
    EXPECT_TRUE(f.curve.IsCaptured());
    f.b.EndCapture();
    EXPECT_EQ(f.end.count, 1);
    EXPECT_FALSE(f.curve.IsCaptured());
}

TEST(ParametrizedCaptureObject, CapturesOfBoundObjectsCountAsOneGesture)
{
    CFixture f;
    f.a.BeginCapture();
    f.curve.BindParamVariable("a", &f.a);
    EXPECT_EQ(f.begin.count, 1) << "an already captured source begins at once";
    EXPECT_TRUE(f.curve.IsCaptured());
    f.curve.BindCurveVariable("g", &f.g);
    f.g.BeginCapture();
    EXPECT_EQ(f.begin.count, 1);
    f.a.EndCapture();
    EXPECT_EQ(f.end.count, 0);
    f.g.EndCapture();
    EXPECT_EQ(f.end.count, 1);
    EXPECT_FALSE(f.curve.IsCaptured());

    // Replacing the source of a variable ends the edit the replaced source had begun; its later end and
    // changes no longer count.
    f.a.BeginCapture();
    f.curve.BindParamVariable("a", &f.b);
    EXPECT_EQ(f.curve.GetCapturedCount(), 0);
    EXPECT_EQ(f.end.count, 2);
    EXPECT_FALSE(f.curve.IsCaptured());
    f.a.EndCapture();
    f.a.SetValue(50);
    EXPECT_EQ(f.end.count, 2);
    f.b.SetValue(7);
    EXPECT_EQ(f.curve.GetValue()(0), 7);

    // Disconnecting in the middle of an edit ends it.
    f.g.BeginCapture();
    EXPECT_EQ(f.begin.count, 3);
    f.curve.Disconnect();
    EXPECT_EQ(f.curve.GetCapturedCount(), 0);
    EXPECT_EQ(f.end.count, 3);
    EXPECT_FALSE(f.curve.IsCaptured());
    f.g.EndCapture();
    EXPECT_EQ(f.end.count, 3);
    f.b.SetValue(8);
    EXPECT_EQ(f.curve.GetValue()(0), 7) << "disconnected";
}

TEST(ParametrizedCaptureObject, AParameterIsTheResultOfItsFormula)
{
    // "g" is both a scalar and a curve of the formula; each connection feeds only its own kind.
    CCaptureParam g;
    g.GetWritableInfo().CopyFrom(CParamInfo(2, -100, 100, 0));
    g.SetValue(1);
    CCaptureCurve curve(new Math::CConstantFunction(10.0), true);
    CCaptureSurface surface(new Math::CConstantBinaryFunction(100.0), true);
    CParametrizedCaptureParam param(CFormulaParser().ParseParametrizedConstant("g + g(2)"));
    CParametrizedCounter value, begin, end;
    param.GetValueChangedEvent().AddListener(value);
    param.GetBeginCaptureEvent().AddListener(begin);
    param.GetEndCaptureEvent().AddListener(end);
    EXPECT_EQ(param.GetValue(), 2) << "unbound: g = 0 and g(x) = x";

    param.BindParamVariable("g", &g);
    EXPECT_EQ(param.GetValue(), 3);
    param.BindCurveVariable("g", &curve);
    EXPECT_EQ(param.GetValue(), 11);
    param.BindSurfaceVariable("g", &surface);
    EXPECT_EQ(value.count, 2) << "the formula has no surface g";
    g.SetValue(5);
    EXPECT_EQ(param.GetValue(), 15);
    EXPECT_EQ(value.count, 3);

    // Captures of a parameter and a curve make one gesture; the object's own flag stays clear.
    g.BeginCapture();
    curve.BeginCapture();
    g.EndCapture();
    EXPECT_EQ(begin.count, 1);
    EXPECT_EQ(end.count, 0);
    EXPECT_TRUE(param.IsCaptured());
    curve.EndCapture();
    EXPECT_EQ(end.count, 1);
    EXPECT_FALSE(param.IsCaptured());

    static_cast<Core::IDisconnect&>(param).Disconnect();
    g.SetValue(7);
    EXPECT_EQ(param.GetValue(), 15) << "disconnected";
    EXPECT_EQ(value.count, 3);
}
