// Lookup tables: the three interpolators at and beyond their ends, the spline's shape, the
// fills and pads, and the saved form with its refusal of bad counts.
#include "math/LookupTable.h"
#include "math/LookupTableSerializer.h"

#include "StreamAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Tessik::Core;
using Tessik::Serialization::TLookupTableDeSerializer;
using Tessik::Serialization::TLookupTableSerializer;

using namespace TestSupport;

namespace {
// Typed fixture without state: each TYPED_TEST below runs once per table type, six in all, so its
// expected values must hold for nearest, linear and spline in both float and double. That is why
// the typed tests compare at sample points, on constant tables, or against a second table of the
// same type.
template <typename Table>
class LookupTableKinds : public testing::Test
{
};

using Tables = testing::Types<TLookupTable<float, TNearestInterpolator<float, float>>,
                              TLookupTable<float, TLinearInterpolator<float, float>>,
                              TLookupTable<float, TConstrainedSplineInterpolator<float, float>>,
                              TLookupTable<double, TNearestInterpolator<double, double>>,
                              TLookupTable<double, TLinearInterpolator<double, double>>,
                              TLookupTable<double, TConstrainedSplineInterpolator<double, double>>>;
TYPED_TEST_SUITE(LookupTableKinds, Tables);

// Builds a table through its setters. The samples are given as double and narrowed to the table's
// own value type, so one literal list serves float and double. The caller passes samples only; the
// pads are the table's own work.
template <typename Table>
Table MakeTable(std::initializer_list<double> samples, double min, double max)
{
    using T = typename Table::ValueType;
    std::vector<T> values(samples.begin(), samples.end());
    Table table;
    table.SetMin(T(min));
    table.SetMax(T(max));
    table.SetValues(values.data(), static_cast<int>(values.size()));
    return table;
}

TYPED_TEST(LookupTableKinds, EndsClampAndPassThroughSamples)
{
    using T = typename TypeParam::ValueType;
    const TypeParam table = MakeTable<TypeParam>({1, 2, 4, 8, 16}, 0.0, 1.0);
    // Five samples make four steps over a range of 1, so the scale is 4 / 1 = 4 positions per unit
    // of x.
    EXPECT_EQ(table.GetScale(), T(4));
    // NaN compares false with everything, so it has to end up on a defined side; the rule is the
    // first sample, as for inputs below min.
    EXPECT_EQ(table.Evaluate(std::numeric_limits<T>::quiet_NaN()), T(1));
    EXPECT_EQ(table.Evaluate(T(-5)), T(1));
    EXPECT_EQ(table.Evaluate(-std::numeric_limits<T>::infinity()), T(1));
    // At max the position is the last sample: the trailing pads are read, exactly.
    EXPECT_EQ(table.Evaluate(T(1)), T(16));
    EXPECT_EQ(table.Evaluate(T(7)), T(16));
    EXPECT_EQ(table.Evaluate(std::numeric_limits<T>::infinity()), T(16));
    // k / 4 has an exact binary form and times the scale gives exactly k, so every interpolator
    // must return the sample itself and EXPECT_EQ needs no tolerance.
    const T samples[] = {1, 2, 4, 8, 16};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(table.Evaluate(T(k) / T(4)), samples[k]) << k;
}

TYPED_TEST(LookupTableKinds, DegenerateTablesAnswerTheFirstSample)
{
    using T = typename TypeParam::ValueType;
    // With min equal to max the range has no width to divide by; below, at and above that point
    // the answer is the first sample, 3.
    const TypeParam flat = MakeTable<TypeParam>({3, 5, 7}, 2.0, 2.0);
    for (T x : {T(-1), T(2), T(9)})
        EXPECT_EQ(flat.Evaluate(x), T(3));
    const TypeParam single = MakeTable<TypeParam>({6}, 0.0, 1.0);
    // One sample has no step, so the scale is (1 - 1) / 1 = 0 and each x falls on that sample.
    EXPECT_EQ(single.GetScale(), T(0));
    for (T x : {T(-1), T(0), T(0.5), T(1), T(9)})
        EXPECT_EQ(single.Evaluate(x), T(6));
}

TYPED_TEST(LookupTableKinds, EmptyTableIsZeroAndGrowthIsZeroed)
{
    using T = typename TypeParam::ValueType;
    TypeParam table;
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Evaluate(T(0)), T(0));
    TypeParam restored = MakeTable<TypeParam>({1, 2}, 0.0, 1.0);
    // Emptying and then growing must not bring the old 1 and 2 back. The loop runs to count plus
    // kPads, so the pads are checked for zero as well as the six samples.
    restored.SetCount(0);
    EXPECT_EQ(restored.Evaluate(T(0.5)), T(0));
    restored.SetCount(6);
    for (int i = 0; i < 6 + TypeParam::kPads; ++i)
        EXPECT_EQ(restored.GetValues()[i], T(0)) << i;
}

TYPED_TEST(LookupTableKinds, SavesSamplesWithoutPadsAndRestoresThem)
{
    using T = typename TypeParam::ValueType;
    // The first and last samples differ from each other and from their neighbours, so a pad
    // rebuilt from the wrong sample would show. The range is 8 wide, which gives a scale of 4 / 8
    // = 0.5.
    const TypeParam table = MakeTable<TypeParam>({3, 1, 4, 1, 5}, -2.0, 6.0);
    CMemoryStream stream;
    ASSERT_TRUE(TLookupTableSerializer<TypeParam>(table).Serialize(stream));
    ASSERT_NE(Get<CMemoryStream::Bytes>(stream, "values"), nullptr);
    const auto& block = *Get<CMemoryStream::Bytes>(stream, "values");
    // Exactly five values are stored: the pads are left out of the saved block.
    ASSERT_EQ(block.size(), 5 * sizeof(T));
    T first;
    // The block is a char buffer, so the value is copied out bytewise instead of being read
    // through a cast pointer.
    std::memcpy(&first, block.data(), sizeof(T));
    EXPECT_EQ(first, T(3));
    EXPECT_EQ(*Get<std::int32_t>(stream, "valuesCount"), 5);

    TypeParam copy;
    ASSERT_TRUE(TLookupTableDeSerializer<TypeParam>(copy).DeSerialize(stream));
    EXPECT_EQ(copy.GetCount(), 5);
    EXPECT_EQ(copy.GetMin(), T(-2));
    EXPECT_EQ(copy.GetMax(), T(6));
    // Goes one unit past each end to compare the clamping too. The step of 0.25 is exact in
    // binary, so the loop visits 41 points and ends on 7.
    for (T x = T(-3); x <= T(7); x += T(0.25))
        EXPECT_EQ(copy.Evaluate(x), table.Evaluate(x)) << x;
    // The pads are rebuilt from the first and last values.
    EXPECT_EQ(copy.GetValues()[0], T(3));
    // Count plus kPads is the full stored length, so this index is the last element of the array
    // whatever number of pads the interpolator uses.
    EXPECT_EQ(copy.GetValues()[copy.GetCount() + TypeParam::kPads - 1], T(5));
}

TYPED_TEST(LookupTableKinds, EmptyTableRoundTrips)
{
    const TypeParam table;
    CMemoryStream stream;
    ASSERT_TRUE(TLookupTableSerializer<TypeParam>(table).Serialize(stream));
    EXPECT_EQ(*Get<std::int32_t>(stream, "valuesCount"), 0);
    EXPECT_TRUE(Get<CMemoryStream::Bytes>(stream, "values")->empty());
    // The target starts with three samples, so a read that empties it can be told from one that
    // leaves it alone.
    TypeParam copy = MakeTable<TypeParam>({1, 2, 3}, 0.0, 1.0);
    // The spectrum tables refuse an empty saved form and keep what they hold.
    constexpr bool strict = Tessik::Serialization::LookupTableValues::TStrictRead<TypeParam>::value;
    EXPECT_EQ(TLookupTableDeSerializer<TypeParam>(copy).DeSerialize(stream), !strict);
    EXPECT_EQ(copy.GetCount(), strict ? 3 : 0);
}

TYPED_TEST(LookupTableKinds, RestoringBadBlocksAndCounts)
{
    using T = typename TypeParam::ValueType;
    // The spectrum tables refuse unsound counts and keep what they hold.
    constexpr bool strict = Tessik::Serialization::LookupTableValues::TStrictRead<TypeParam>::value;
    CMemoryStream stream;
    // None of the saved samples is zero, so the zeros expected from the short block cannot have
    // come from the stored data.
    ASSERT_TRUE(TLookupTableSerializer<TypeParam>(MakeTable<TypeParam>({7, 8, 9}, 0.0, 1.0)).Serialize(stream));

    // A block shorter than the count: the count stays, its samples are zero, the read succeeds.
    stream.WriteInt("valuesCount", 5);
    TypeParam shortBlock;
    EXPECT_TRUE(TLookupTableDeSerializer<TypeParam>(shortBlock).DeSerialize(stream));
    // Three samples are stored under a count of five. The result is five zeros, not 7, 8, 9
    // followed by two zeros.
    EXPECT_EQ(shortBlock.GetCount(), 5);
    for (T x : {T(0), T(0.3), T(1)})
        EXPECT_EQ(shortBlock.Evaluate(x), T(0));

    // Negative and absurd counts are refused without allocating; the full stream fails.
    for (std::int32_t count : {-1, -2147483647 - 1, 2147483647, 1 << 28}) {
        // The second count is written as a subtraction because 2147483648 does not fit in an int.
        // The last, 268435456, is positive and in range, yet would need 1 GiB of floats or 2 GiB
        // of doubles, so a sign check alone would not stop it.
        stream.WriteInt("valuesCount", count);
        TypeParam table = MakeTable<TypeParam>({1, 2}, 0.0, 1.0);
        EXPECT_FALSE(TLookupTableDeSerializer<TypeParam>(table).DeSerialize(stream)) << count;
        // The spectrum tables keep what they hold; the others are emptied.
        EXPECT_EQ(table.GetCount(), strict ? 2 : 0) << count;
        // The same data read as an incremental stream: the bad count now means no change, so the
        // read succeeds and both samples stay.
        CMemoryStream changes = stream.CopyAs(true);
        TypeParam kept = MakeTable<TypeParam>({1, 2}, 0.0, 1.0);
        EXPECT_TRUE(TLookupTableDeSerializer<TypeParam>(kept).DeSerialize(changes)) << count;
        EXPECT_EQ(kept.GetCount(), 2) << count;
    }

    // A full stream without "valuesCount" empties the table (a spectrum table is kept); an incremental
    // one keeps it.
    stream.Remove("valuesCount");
    TypeParam emptied = MakeTable<TypeParam>({1, 2}, 0.0, 1.0);
    // The result of this read is not checked, only the state it leaves behind.
    TLookupTableDeSerializer<TypeParam>(emptied).DeSerialize(stream);
    EXPECT_EQ(emptied.GetCount(), strict ? 2 : 0);

    CMemoryStream changes(true);
    // The value is passed as T because CMemoryStream gives a scalar back only as the type it was
    // stored as.
    Tessik::Serialization::LookupTableValues::Write(changes, "max", T(4));
    TypeParam updated = MakeTable<TypeParam>({1, 2, 3}, 0.0, 2.0);
    EXPECT_TRUE(TLookupTableDeSerializer<TypeParam>(updated).DeSerialize(changes));
    EXPECT_EQ(updated.GetCount(), 3);
    EXPECT_EQ(updated.GetMin(), T(0));
    EXPECT_EQ(updated.GetMax(), T(4));
    // Shows that the scale follows the new max: three samples over 0 to 4 give 2 / 4 = 0.5, so x =
    // 2 is position 1 and yields 2. With the old scale of 1 it would be position 2 and yield 3.
    EXPECT_EQ(updated.Evaluate(T(2)), T(2));

    // A full stream with no values at all: min, max and count fall back to zero in the ordinary
    // tables, while the strict ones keep all three.
    CMemoryStream nothing;
    TypeParam reset = MakeTable<TypeParam>({1, 2, 3}, 1.0, 2.0);
    EXPECT_FALSE(TLookupTableDeSerializer<TypeParam>(reset).DeSerialize(nothing));
    EXPECT_EQ(reset.GetMin(), strict ? T(1) : T(0));
    EXPECT_EQ(reset.GetMax(), strict ? T(2) : T(0));
    EXPECT_EQ(reset.GetCount(), strict ? 3 : 0);
}

// The scale is 1 here, so x is the position itself. The tie at 0.5 goes up to sample 1, which also
// rules out rounding halves to even, as that would give 10.
TEST(LookupTable, NearestTakesTheUpperSampleHalfway)
{
    auto table = MakeTable<TLookupTable<double, TNearestInterpolator<double, double>>>({10, 20, 30}, 0.0, 2.0);
    EXPECT_EQ(table.Evaluate(0.5), 20.0);
    EXPECT_EQ(table.Evaluate(0.49), 10.0);
    EXPECT_EQ(table.Evaluate(1.5), 30.0);
}

// With a scale of 1, x = 0.25 gives 0 + 0.25 * 10 = 2.5 and x = 1.5 gives 10 + 0.5 * 20 = 20.
TEST(LookupTable, LinearInterpolatesBetweenNeighbours)
{
    auto table = MakeTable<TLookupTable<float, TLinearInterpolator<float, float>>>({0, 10, 30}, 0.0, 2.0);
    EXPECT_FLOAT_EQ(table.Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(table.Evaluate(1.5f), 20.0f);
}

TEST(LookupTable, SplineStepRisesMonotonicallyWithFlatEnds)
{
    using Spline = TLookupTable<double, TConstrainedSplineInterpolator<double, double>>;
    // Only the segment from 1 to 2 rises. The differences on either side of it are zero, so both
    // end slopes are zero and the curve is 3t² - 2t³: 0.5 at the middle, and about 0.0003 at t =
    // 0.01 where a straight line would give 0.01.
    const Spline table = MakeTable<Spline>({0, 0, 1, 1}, 0.0, 3.0);
    EXPECT_DOUBLE_EQ(table.Evaluate(1.5), 0.5);
    double previous = table.Evaluate(1.0);
    EXPECT_EQ(previous, 0.0);
    // The step 1/64 is exact in binary, so the loop reaches 2.0 itself and includes the end of the
    // segment.
    for (double x = 1.0; x <= 2.0; x += 1.0 / 64) {
        const double y = table.Evaluate(x);
        EXPECT_GE(y, previous) << x;
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, 1.0);
        previous = y;
    }
    // Zero slope at both ends of the segment: the curve leaves them quadratically.
    EXPECT_LT(table.Evaluate(1.01), 1e-3);
    EXPECT_GT(table.Evaluate(1.99), 1.0 - 1e-3);
}

TEST(LookupTable, SplineNeverOvershootsAPeakOrAStep)
{
    using Spline = TLookupTable<float, TConstrainedSplineInterpolator<float, float>>;
    // The differences around the middle sample are +1 and -1; where the sign changes the slope is
    // zero, so the curve cannot rise past 1. At 1/64 before the peak it has dropped only by about
    // 0.0007, where a straight line would have dropped by 0.0156.
    const Spline peak = MakeTable<Spline>({0, 1, 0}, 0.0, 2.0);
    EXPECT_EQ(peak.Evaluate(1.0f), 1.0f);
    for (float x = 0.0f; x <= 2.0f; x += 1.0f / 128)
        EXPECT_LE(peak.Evaluate(x), 1.0f) << x;
    // Flat slope at the peak: a small step away barely drops.
    EXPECT_GT(peak.Evaluate(1.0f - 1.0f / 64), 0.99f);

    // Two rises joined by plateaus. The curve must stay level on 0, 5 and 9 and never dip or
    // overshoot where a rise meets a plateau.
    const Spline step = MakeTable<Spline>({0, 0, 0, 5, 5, 9, 9}, 0.0, 6.0);
    float previous = 0.0f;
    for (float x = 0.0f; x <= 6.0f; x += 1.0f / 32) {
        const float y = step.Evaluate(x);
        EXPECT_GE(y, previous) << x;
        EXPECT_LE(y, 9.0f) << x;
        previous = y;
    }
}

TEST(LookupTable, SplineKernelMatchesTheHermiteForm)
{
    // Samples 1, 2, 4, 8: end slopes are the harmonic means 2·d0·d1/(d0 + d1).
    const double d0 = 1, d1 = 2, d2 = 4;
    // The numbers are m1 = 4/3 and m2 = 8/3, which make the quadratic factor 2/3 and the cubic one
    // 0. At t = 0.5 the value is 2 + 2/3 + 1/6, about 2.833. The kernel runs between its two
    // middle arguments, 2 and 4; the outer two only shape the slopes.
    const double m1 = 2 * d0 * d1 / (d0 + d1), m2 = 2 * d1 * d2 / (d1 + d2);
    for (double t : {0.0, 0.25, 0.5, 0.75}) {
        const double hermite = 2 + m1 * t + (3 * d1 - 2 * m1 - m2) * t * t + (m1 + m2 - 2 * d1) * t * t * t;
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        EXPECT_NEAR((TConstrainedSplineInterpolator<double, double>::Kernel(1, 2, 4, 8, t)), hermite, 1e-12) << t;
    }
}

// The points it is sampled at below are multiples of 0.5 up to 3, whose squares are exact in
// double, so the tests can compare with EXPECT_EQ.
double Square(double x)
{
    return x * x;
}

TEST(LookupTable, SamplingFillSetsSamplesAndPads)
{
    const TLookupTable<double, TConstrainedSplineInterpolator<double, double>> spline(5, Square, 0.0, 2.0);
    const double* s = spline.GetValues();
    // Five samples over 0 to 2 are 0.5 apart: 0, 0.25, 1, 2.25, 4. The spline stores one copy of
    // the first sample before them and two of the last after them, eight values in all.
    const double expected[] = {0, 0, 0.25, 1, 2.25, 4, 4, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s[i], expected[i]) << i;
    // The linear table has no leading pad: index 1 is already the second sample, 2² = 4, and index
    // 3 is the trailing pad that repeats 9.
    const TLookupTable<double, TLinearInterpolator<double, double>> linear(3, Square, 1.0, 3.0);
    EXPECT_EQ(linear.GetValues()[1], 4.0);
    EXPECT_EQ(linear.GetValues()[3], 9.0);
    // One sample has no step: it is taken at min.
    const TLookupTable<double, TNearestInterpolator<double, double>> single(1, Square, 3.0, 5.0);
    EXPECT_EQ(single.Evaluate(4.0), 9.0);
    // A null function leaves the samples at zero; the fifth value checked is the trailing pad.
    const TLookupTable<float, TLinearInterpolator<float, float>> zeros(4, nullptr, 0.0f, 1.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zeros.GetValues()[i], 0.0f);
}

TEST(LookupTable, ScaleKeepsItsValueWhenTheRangeCollapses)
{
    // Five samples over 0 to 2 give 4 / 2 = 2. When max then equals min or is NaN there is no
    // usable width, and the last good scale stays instead of becoming infinite or NaN.
    TLookupTable<double, TLinearInterpolator<double, double>> table(5, nullptr, 0.0, 2.0);
    EXPECT_EQ(table.GetScale(), 2.0);
    table.SetMax(0.0);
    EXPECT_EQ(table.GetScale(), 2.0);
    table.SetMax(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(table.GetScale(), 2.0);
    table.SetMax(4.0);
    // Nine samples over 0 to 4 give 8 / 4 = 2, so a change of count enters the scale as well.
    table.SetCount(9);
    EXPECT_EQ(table.GetScale(), 2.0);
}

TEST(LookupTable, CopiesAreIndependent)
{
    using Spline = TLookupTable<float, TConstrainedSplineInterpolator<float, float>>;
    Spline table = MakeTable<Spline>({1, 2, 3}, 0.0, 1.0);
    const Spline copy(table);
    // GetValues starts at the leading pad, so index 2 is the middle sample, the very one that x =
    // 0.5 reads. If the two tables shared storage, the copy would answer 9.
    table.GetValues()[2] = 9.0f;
    EXPECT_EQ(copy.Evaluate(0.5f), 2.0f);
    EXPECT_NE(copy.GetValues(), table.GetValues());
}
} // namespace
