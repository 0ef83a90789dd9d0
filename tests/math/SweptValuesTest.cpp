// Swept values: capacities, the ring of points, interpolation in time, and restoring with checks.
#include "math/SweptValues.h"

#include "StreamAccess.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using Tessik::Math::CSweptValues;

using namespace TestSupport;

namespace {
// Requested capacities round up to the next power of two: 5 becomes 8 and 9 becomes 16, while 8
// stays as it is. Zero and negative requests end at 1, the smallest ring.
TEST(SweptValues, CapacityIsAPowerOfTwo)
{
    const struct
    {
        int requested, capacity;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {-3, 1}};
    for (const auto& c : cases) {
        CSweptValues swept;
        swept.SetCapacity(c.requested);
        EXPECT_EQ(swept.GetCapacity(), c.capacity) << c.requested;
    }
}

TEST(SweptValues, AnswersTheDefaultBeforeAndBeyondThePoints)
{
    CSweptValues swept;
    swept.SetDefaultValue(-7.0);
    // Made by the registry: no slot yet, so nothing can be written.
    EXPECT_FALSE(swept.AddPoint(0.0, 1.0));
    EXPECT_EQ(swept(0.0), -7.0);

    // A ring that has slots but holds no point yet still answers the default, at time zero as well
    // as before it.
    swept.SetCapacity(4);
    EXPECT_EQ(swept(0.0), -7.0);
    EXPECT_EQ(swept(-1.0), -7.0);
    // Evaluation time is relative to the newest point, so 0.0 means the moment 3.0 here. The
    // single point answers from its own moment onwards, and anything earlier, even by 0.1, gives
    // the default.
    ASSERT_TRUE(swept.AddPoint(3.0, 5.0));
    EXPECT_EQ(swept(0.0), 5.0);
    EXPECT_EQ(swept(2.0), 5.0);
    EXPECT_EQ(swept(-0.1), -7.0);
    EXPECT_EQ(swept(std::numeric_limits<double>::quiet_NaN()), -7.0);
}

TEST(SweptValues, InterpolatesBetweenBracketingPoints)
{
    CSweptValues swept;
    swept.SetDefaultValue(-1.0);
    swept.SetCapacity(8);
    ASSERT_TRUE(swept.AddPoint(0.0, 10.0));
    ASSERT_TRUE(swept.AddPoint(1.0, 20.0));
    EXPECT_EQ(swept(0.0), 20.0);
    // The newest point lies at 1.0, so -0.5 is the moment 0.5, halfway between 10 and 20, which
    // gives 15. At -1.5 the moment is -0.5, before the oldest point, and the default comes back.
    EXPECT_EQ(swept(-0.5), 15.0);
    EXPECT_EQ(swept(-1.0), 10.0);
    EXPECT_EQ(swept(-1.5), -1.0);
    EXPECT_EQ(swept(std::numeric_limits<double>::quiet_NaN()), -1.0);
    EXPECT_EQ(swept(-std::numeric_limits<double>::infinity()), -1.0);
    // Times must increase strictly.
    EXPECT_FALSE(swept.AddPoint(1.0, 30.0));
    // NaN has no order relative to the last time, so it must be refused like a repeated time. The
    // check after it shows that refused points leave the newest value at 20.
    EXPECT_FALSE(swept.AddPoint(std::numeric_limits<double>::quiet_NaN(), 30.0));
    EXPECT_EQ(swept(0.0), 20.0);
}

TEST(SweptValues, RingKeepsTheNewestPoints)
{
    CSweptValues swept;
    swept.SetDefaultValue(-1.0);
    swept.SetCapacity(4);
    // Six points go into four slots, so times 0 and 1 are overwritten and times 2 to 5 remain with
    // values 102 to 105.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(swept.AddPoint(i, 100.0 + i));
    EXPECT_EQ(swept.GetPointsCount(), 4);
    EXPECT_EQ(swept(-3.0), 102.0);
    EXPECT_EQ(swept(-3.5), -1.0);
    // The newest time is 5, so -2.25 is the moment 2.75, three quarters of the way from 102 to
    // 103.
    EXPECT_EQ(swept(-2.25), 102.75);
    EXPECT_EQ(swept(0.0), 105.0);

    // Steady recording over many wraps: every moment is found, whatever the guess.
    CSweptValues steady;
    steady.SetCapacity(16);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(steady.AddPoint(i * 0.02, i));
    // Points 0.02 apart make 50 per second; the tolerance covers rounding in the products i *
    // 0.02.
    EXPECT_NEAR(steady.GetPointsPerSecond(), 50.0, 1e-9);
    // Sixteen kept points have 15 gaps, and k visits the middle of each. For k = 0 the moment lies
    // between values 998 and 999, so 998.5 is expected, and every further step back lowers it by
    // one.
    for (int k = 0; k < 15; ++k)
        EXPECT_NEAR(steady(-0.02 * k - 0.01), 998.5 - k, 1e-9) << k;
}

TEST(SweptValues, RecordingRateFollowsThePoints)
{
    CSweptValues swept;
    swept.SetCapacity(4);
    swept.AddPoint(0.0, 0.0);
    swept.AddPoint(0.5, 0.0);
    swept.AddPoint(1.0, 0.0);
    // The rate counts gaps, not points: three points over one second make two gaps, hence 2.0
    // rather than 3.0.
    EXPECT_DOUBLE_EQ(swept.GetPointsPerSecond(), 2.0);
}

TEST(SweptValues, SavesAndRestores)
{
    CSweptValues swept;
    swept.SetCapacity(4);
    swept.SetDuration(3.0);
    swept.SetDefaultValue(2.5);
    // The fifth point wraps around to slot 0, which is why time0 in the saved form is 2.0 and not
    // 0.0. The saved mask is the capacity minus one, 3 for four slots.
    for (int i = 0; i < 5; ++i)
        swept.AddPoint(i * 0.5, i * i);
    CMemoryStream stream;
    ASSERT_TRUE(swept.Serialize(stream));
    EXPECT_EQ(*Get<std::int32_t>(stream, "version"), 1);
    EXPECT_EQ(*Get<std::int32_t>(*FindObject(stream, "values"), "valueCount"), 4);
    EXPECT_EQ(*Get<double>(*FindObject(stream, "times"), "time0"), 2.0);
    EXPECT_EQ(*Get<std::int32_t>(stream, "mask"), 3);

    CSweptValues copy;
    ASSERT_TRUE(copy.DeSerialize(stream));
    EXPECT_EQ(copy.GetDuration(), 3.0);
    // The step 0.125 is exact in binary, so both objects see identical times and can be compared
    // for exact equality. The range starts before the oldest kept point, at -1.5 relative to the
    // newest, and runs past the newest.
    for (double t = -3.0; t <= 0.5; t += 0.125)
        EXPECT_EQ(copy(t), swept(t)) << t;
    std::unique_ptr<Tessik::Math::IFunction> clone(copy.Clone());
    EXPECT_EQ((*clone)(-0.25), swept(-0.25));
}

TEST(SweptValues, InconsistentRestoreEmptiesTheObject)
{
    CSweptValues swept;
    swept.SetCapacity(8);
    for (int i = 0; i < 3; ++i)
        swept.AddPoint(i, i);
    CMemoryStream stream;
    ASSERT_TRUE(swept.Serialize(stream));
    // A mask of 3 belongs to four slots, but eight were saved, so the two disagree and the restore
    // has to fail.
    stream.WriteInt("mask", 3);
    CSweptValues copy;
    copy.SetDefaultValue(9.0);
    EXPECT_FALSE(copy.DeSerialize(stream));
    EXPECT_EQ(copy.GetCapacity(), 0);
    // The default of 9.0 set before the restore does not survive the failure: the emptied object
    // answers 0.0.
    EXPECT_EQ(copy(0.0), 0.0);
    EXPECT_FALSE(copy.AddPoint(10.0, 1.0));
    CMemoryStream changes = stream.CopyAs(true);
    EXPECT_TRUE(copy.DeSerialize(changes));
    EXPECT_EQ(copy.GetCapacity(), 0);
}

TEST(SweptValues, RestoredIndicesAndCountsAreChecked)
{
    CSweptValues swept;
    swept.SetCapacity(4);
    for (int i = 0; i < 3; ++i)
        swept.AddPoint(i, 10.0 * i);
    CMemoryStream stream;
    ASSERT_TRUE(swept.Serialize(stream));

    // Counts beyond the ring, indices outside it: evaluation stays inside the arrays.
    const struct
    {
        // The ring has four slots, so valid indices are 0 to 3. The last case pairs the largest
        // 32-bit count with a valid index, where adding one to the count would overflow.
        int pointsCount, currentIndex;
    } broken[] = {{99, 2}, {-5, 2}, {3, 17}, {3, -9}, {3, -1}, {2147483647, 3}};
    for (const auto& b : broken) {
        stream.WriteInt("pointsCount", b.pointsCount);
        stream.WriteInt("currentIndex", b.currentIndex);
        CSweptValues copy;
        // The result is ignored on purpose: a restore may refuse or correct these numbers, and
        // only the limits checked below have to hold either way.
        copy.DeSerialize(stream);
        EXPECT_LE(copy.GetPointsCount(), copy.GetCapacity());
        EXPECT_GE(copy.GetCurrentIndex(), -1);
        // No value is expected here; the calls only have to stay within the arrays, also for times
        // far before the oldest point.
        for (double t : {0.0, -0.5, -1.0, -2.5, -100.0})
            (void)copy(t);
    }

    // Element counts that are negative or absurd never size the arrays beyond the elements present.
    for (std::int32_t count : {-1, 1 << 30}) {
        CMemoryStream bad;
        ASSERT_TRUE(swept.Serialize(bad));
        bad.Object("values").WriteInt("valueCount", count);
        CSweptValues copy;
        EXPECT_FALSE(copy.DeSerialize(bad)) << count;
        EXPECT_LE(copy.GetCapacity(), 4) << count;
        (void)copy(-1.0);
    }
}
} // namespace
