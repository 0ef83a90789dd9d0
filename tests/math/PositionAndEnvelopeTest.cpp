/*
 * Tests two value mappings. The first turns a parameter value into a position on a logarithmic
 * scale and back, with variants that return only certain values and with ranges where the
 * logarithm fails. The second scales, shifts, optionally mirrors and clamps an input; its settings
 * go in through a CMemoryStream, so each case also passes through its reading code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "MemoryStream.h"
#include "math/EnvelopeTransformFunction.h"
#include "math/LogPositionMapper.h"

using Tessik::Audio::DSP::Functions::CEnvelopeTransformFunction;
using Tessik::DataModel::Objects::CLogPositionMapper;
using Tessik::DataModel::Objects::IParamPositionMapper;
using TestSupport::CMemoryStream;

TEST(LogPositionMapperTest, ContinuousFrequencyScale)
{
    // The position is ln(v / min) / ln(max / min), so the middle of the scale is the geometric
    // mean of the ends, sqrt(10 * 22000), about 469.04.
    const CLogPositionMapper m(2, 10.0, 22000.0);
    EXPECT_DOUBLE_EQ(m.ValueToPosition(10.0), 0.0);
    EXPECT_DOUBLE_EQ(m.ValueToPosition(22000.0), 1.0);
    EXPECT_NEAR(m.ValueToPosition(469.04), 0.5, 1e-5);
    EXPECT_NEAR(m.PositionToValue(0.5), std::sqrt(10.0 * 22000.0), 1e-9);
    // No clamping either way.
    EXPECT_LT(m.ValueToPosition(5.0), 0.0);
    EXPECT_GT(m.PositionToValue(1.1), 22000.0);

    std::unique_ptr<IParamPositionMapper> clone(m.Clone());
    for (double v : {10.0, 100.0, 1234.5, 22000.0})
        EXPECT_EQ(clone->ValueToPosition(v), m.ValueToPosition(v));
}

TEST(LogPositionMapperTest, QuantisedTypesAndZeroMinimum)
{
    // The plain curve gives 1000^0.5, about 31.62; this type returns the whole number 32.
    EXPECT_EQ(CLogPositionMapper(1, 1.0, 1000.0).PositionToValue(0.5), 32.0);
    // This type answers only with an end of the range: at 0.3 the curve would give about 3.98, but
    // the result is 1.
    const CLogPositionMapper twoState(0, 1.0, 100.0);
    EXPECT_EQ(twoState.PositionToValue(0.3), 1.0);
    EXPECT_EQ(twoState.PositionToValue(0.999), 100.0);
    // The curve alone would give about 99.54 here.
    EXPECT_EQ(CLogPositionMapper(3, 1.0, 100.0).PositionToValue(0.999), 100.0);

    // A minimum of 0 has no logarithm, so the scale becomes a step: only the maximum maps to 1,
    // everything tested below it to 0, and likewise on the way back.
    const CLogPositionMapper fromZero(2, 0.0, 1.0);
    EXPECT_EQ(fromZero.ValueToPosition(1.0), 1.0);
    EXPECT_EQ(fromZero.ValueToPosition(0.999), 0.0);
    EXPECT_EQ(fromZero.PositionToValue(0.5), 0.0);
    EXPECT_EQ(fromZero.PositionToValue(1.0), 1.0);

    // With equal ends the formula would be 0 / 0; the position is 0 and the value is the single
    // one in the range.
    const CLogPositionMapper flat(2, 5.0, 5.0);
    EXPECT_EQ(flat.ValueToPosition(5.0), 0.0);
    EXPECT_EQ(flat.PositionToValue(0.7), 5.0);
    EXPECT_TRUE(std::isnan(CLogPositionMapper(2, -1.0, 1.0).ValueToPosition(0.5)));
}

namespace {

// Sets up the function through its saved form. EXPECT_TRUE is used because the ASSERT macros
// return without a value and cannot stand in a function that returns one.
CEnvelopeTransformFunction Envelope(double amount, double offset, double min, double max, bool reverse = false)
{
    CMemoryStream stream;
    stream.WriteDouble("amount", amount);
    stream.WriteDouble("offset", offset);
    stream.WriteDouble("min", min);
    stream.WriteDouble("max", max);
    stream.WriteBool("reverse", reverse);
    CEnvelopeTransformFunction f;
    EXPECT_TRUE(f.DeSerialize(stream));
    return f;
}

} // namespace

TEST(EnvelopeTransformTest, ScalesShiftsMirrorsAndClamps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A default-constructed function answers 0 for any of these inputs.
    const CEnvelopeTransformFunction zero;
    for (double x : {-5.0, 0.0, 3.0})
        EXPECT_EQ(zero(x), 0.0);

    struct Case
    {
        CEnvelopeTransformFunction f;
        double x;
        double expected;
    };
    // Some cases traced: 2 * 0.1 + 0.25 = 0.45; 2 * 0.5 + 0.25 = 1.25, clamped to 1; mirrored, 1 -
    // 0.3 = 0.7. When min is above max, as with 2 and 1, the result is min, and NaN also gives
    // min.
    const Case cases[] = {
        {Envelope(1, 0, 0, 1), 0.3, 0.3},     {Envelope(1, 0, 0, 1), -1.0, 0.0},
        {Envelope(1, 0, 0, 1), 2.0, 1.0},     {Envelope(1, 0, 0, 1, true), 0.3, 0.7},
        {Envelope(2, 0.25, 0, 1), 0.1, 0.45}, {Envelope(2, 0.25, 0, 1), 0.5, 1.0},
        {Envelope(1, 0, 2, 1), 1.5, 2.0},     {Envelope(1, 0, 2, 1), -7.0, 2.0},
        {Envelope(1, 0, 0.25, 1), nan, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.f(c.x), c.expected, 1e-15) << c.x;
}

TEST(EnvelopeTransformTest, SavesAndRestoresItsSettings)
{
    const CEnvelopeTransformFunction source = Envelope(2, 0.25, 0, 1, true);
    CMemoryStream stream;
    ASSERT_TRUE(source.Serialize(stream));
    EXPECT_EQ(stream.Size(), 5u);
    CEnvelopeTransformFunction copy;
    ASSERT_TRUE(copy.DeSerialize(stream));
    EXPECT_EQ(copy(0.1), source(0.1));

    stream.Remove("reverse");
    EXPECT_FALSE(copy.DeSerialize(stream));
    // The failed full read has still applied the rest: the mirroring is off, so the result is 2 *
    // 0.1 + 0.25 = 0.45 and no longer 0.55.
    EXPECT_NEAR(copy(0.1), 0.45, 1e-15);
    CMemoryStream incremental = stream.CopyAs(true);
    incremental.Remove("amount");
    CEnvelopeTransformFunction kept = Envelope(1, 0, 0, 1, true);
    EXPECT_TRUE(kept.DeSerialize(incremental));
    // Amount 1 and the mirroring are kept, since neither is in the stream, while offset 0.25 is
    // taken from it: 1 - 0.35 = 0.65. Taking over the saved amount of 2 would give 0.55.
    EXPECT_NEAR(kept(0.1), 1 - (0.1 + 0.25), 1e-15);
}
