// Swept curves: recorded clones, interpolation between curves, the default curve, saving and restoring.
#include "math/SweptCurvesFunction.h"

#include "math/Constants.h"

#include "StreamAccess.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::Math;

using namespace TestSupport;

namespace {
// A recorder with curves c(x) = value + x at times 0, 1, 2, ...
CSweptCurvesFunction Recorded(std::initializer_list<double> values, int capacity = 4)
{
    CSweptCurvesFunction swept;
    swept.SetCapacity(capacity);
    double time = 0.0;
    for (double value : values) {
        CConstantFunction curve(value);
        EXPECT_TRUE(swept.AddPoint(time++, curve));
    }
    return swept;
}

TEST(SweptCurves, RecordsIndependentClones)
{
    CSweptCurvesFunction swept;
    CConstantFunction curve(10.0);
    EXPECT_FALSE(swept.AddPoint(0.0, curve));
    swept.SetCapacity(4);
    ASSERT_TRUE(swept.AddPoint(0.0, curve));
    ASSERT_TRUE(swept.AddPoint(1.0, curve));
    curve.SetValue(99.0);
    EXPECT_EQ(swept(0.0, 5.0), 10.0);
    EXPECT_EQ(swept(-1.0, 5.0), 10.0);
    EXPECT_FALSE(swept.AddPoint(1.0, curve));
}

TEST(SweptCurves, InterpolatesBetweenCurvesAndFallsBackToTheDefault)
{
    CSweptCurvesFunction swept = Recorded({10, 20});
    EXPECT_EQ(swept(0.0, 3.0), 20.0);
    EXPECT_EQ(swept(-0.5, 3.0), 15.0);
    EXPECT_EQ(swept(-1.0, 3.0), 10.0);
    EXPECT_EQ(swept(-1.5, 3.0), 0.0);
    swept.SetDefaultValue(CConstantFunction(-4.0));
    EXPECT_EQ(swept(-1.5, 3.0), -4.0);

    CSweptCurvesFunction ring = Recorded({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ring.GetPointsCount(), 4);
    EXPECT_EQ(ring(-3.0, 0.0), 3.0);
    EXPECT_EQ(ring(-3.5, 0.0), 0.0);
}

TEST(SweptCurves, CopiesOwnTheirCurves)
{
    auto source = std::make_unique<CSweptCurvesFunction>(Recorded({10, 20}));
    std::unique_ptr<IBinaryFunction> clone(source->Clone());
    source.reset();
    EXPECT_EQ((*clone)(-0.5, 0.0), 15.0);
}

TEST(SweptCurves, SavesAndRestores)
{
    const CSweptCurvesFunction swept = Recorded({10, 20, 30});
    CMemoryStream stream;
    ASSERT_TRUE(swept.Serialize(stream));
    const CMemoryStream* values = FindObject(stream, "values");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(*Get<std::int32_t>(*values, "valueCount"), 4);
    EXPECT_EQ(*Get<bool>(*FindObject(*values, "value3"), "isNull"), true);
    EXPECT_EQ(*Get<std::string>(*FindObject(*values, "value1"), "type"), CConstantFunction::ClassId);
    EXPECT_EQ(*Get<std::string>(*FindObject(stream, "defaultValue"), "type"), CConstantFunction::ClassId);

    // Into a fresh object, through the registry, and into one that holds curves of the same class.
    CSweptCurvesFunction fresh;
    ASSERT_TRUE(fresh.DeSerialize(stream));
    CSweptCurvesFunction reused = Recorded({7, 7, 7, 7});
    ASSERT_TRUE(reused.DeSerialize(stream));
    for (double t = -3.0; t <= 0.5; t += 0.25) {
        EXPECT_EQ(fresh(t, 1.0), swept(t, 1.0)) << t;
        EXPECT_EQ(reused(t, 1.0), swept(t, 1.0)) << t;
    }
}

TEST(SweptCurves, RestoredGapsAndBrokenRingsStaySafe)
{
    CMemoryStream stream;
    ASSERT_TRUE(Recorded({10, 20, 30}).Serialize(stream));
    // A slot inside the valid points saved as null answers as the default curve.
    CMemoryStream& gap = stream.Object("values").Object("value1");
    gap.WriteBool("isNull", true);
    gap.Remove("type");
    CSweptCurvesFunction restored;
    ASSERT_TRUE(restored.DeSerialize(stream));
    EXPECT_EQ(restored(-1.0, 0.0), 0.0);
    EXPECT_EQ(restored(-0.5, 0.0), 15.0);

    // Arrays that do not form a power-of-two ring empty the object.
    stream.WriteInt("mask", 7);
    CSweptCurvesFunction emptied = Recorded({1, 2});
    emptied.SetDefaultValue(CConstantFunction(5.0));
    EXPECT_FALSE(emptied.DeSerialize(stream));
    EXPECT_EQ(emptied.GetCapacity(), 0);
    EXPECT_EQ(emptied(0.0, 0.0), 0.0);
    EXPECT_FALSE(emptied.AddPoint(3.0, CConstantFunction(1.0)));

    // A full stream without a default curve falls back to the constant 0.
    CMemoryStream noDefault;
    ASSERT_TRUE(Recorded({10}).Serialize(noDefault));
    noDefault.Remove("defaultValue");
    CSweptCurvesFunction reset;
    reset.SetDefaultValue(CConstantFunction(5.0));
    EXPECT_FALSE(reset.DeSerialize(noDefault));
    EXPECT_EQ(reset(-9.0, 0.0), 0.0);
    EXPECT_EQ(reset(0.0, 0.0), 10.0);
}
} // namespace
