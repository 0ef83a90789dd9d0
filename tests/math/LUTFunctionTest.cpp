// Lookup-table curves: plain, circular with offset and valid window, and the older ring reading.
#include "math/LUTFunction.h"

#include "StreamAccess.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace Tessik::Math;

using namespace TestSupport;

namespace {
// Sample i is 10 * i, so an expected value is ten times the position in the table, fractions
// included.
template <typename Table>
void Fill(Table& table, int count)
{
    using T = typename Table::ValueType;
    std::vector<T> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(T(10 * i));
    table.SetValues(samples.data(), count);
}

// Saved values of a circular function over [0, 1] with samples 0, 10, 20, ...
CMemoryStream SavedRing(int count, int offset, int currentIndex, int limit)
{
    // The saved fields are overwritten after Serialize, so a test can give the ring any state,
    // even one that breaks its rules. The count field stays as the ring saved it.
    TCircularLUTFunction<CDoubleSplineTable> ring(count, nullptr, 0.0, 1.0);
    Fill(ring.GetFunction().GetTable(), count);
    CMemoryStream stream;
    ring.Serialize(stream);
    stream.WriteInt("offset", offset);
    stream.WriteInt("currentIndex", currentIndex);
    stream.WriteInt("limit", limit);
    return stream;
}

TEST(LUTFunction, PlainKindsEvaluateTheirTable)
{
    // Three samples over 0 to 2 lie 1 apart, so 0.5 is halfway between 0 and 10.
    TLUTFunction<CFloatLinearTable> linear(3, nullptr, 0.0f, 2.0f);
    Fill(linear.GetTable(), 3);
    EXPECT_EQ(linear(0.5), 5.0);
    // NaN gives 0, while an argument past the end gives the last sample, even one too large for a
    // float.
    EXPECT_EQ(linear(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(linear(1e300), 20.0);
    // Float tables round the argument to float.
    EXPECT_EQ(linear(0.1), static_cast<double>(0.1f * 10.0f));
    // A table without samples evaluates to 0 instead of reading a sample.
    const TLUTFunction<CDoubleSplineTable> empty;
    EXPECT_EQ(empty(0.5), 0.0);
}

TEST(LUTFunction, EveryKindRoundTripsItsSavedValues)
{
    // Saves the source, restores the target from it and expects equal values, then does the same
    // comparison with a clone. An ASSERT that fails in here leaves only this lambda, so the other
    // kinds are still checked.
    auto check = [](IFunction& source, IFunction& target) {
        CMemoryStream stream;
        ASSERT_TRUE(source.Serialize(stream)) << source.GetTypeId();
        ASSERT_TRUE(target.DeSerialize(stream)) << source.GetTypeId();
        // The step of 1/32 is exact in binary, so the loop meets both ends, -0.5 and 1.5, and
        // covers half a range on either side of 0 to 1.
        for (double x = -0.5; x <= 1.5; x += 1.0 / 32)
            EXPECT_EQ(target(x), source(x)) << source.GetTypeId() << " " << x;
        std::unique_ptr<IFunction> clone(source.Clone());
        EXPECT_STREQ(clone->GetTypeId(), source.GetTypeId());
        EXPECT_EQ((*clone)(0.3), source(0.3));
    };
    // The argument serves only to pass the type.
    auto plain = [&](auto tag) {
        using F = decltype(tag);
        // The target starts empty, so its range and samples can come only from the stream.
        F source(6, nullptr, 0, 1), target;
        Fill(source.GetTable(), 6);
        check(source, target);
    };
    plain(TLUTFunction<CFloatNearestTable>());
    plain(TLUTFunction<CFloatLinearTable>());
    plain(TLUTFunction<CFloatSplineTable>());
    plain(TLUTFunction<CDoubleNearestTable>());
    plain(TLUTFunction<CDoubleLinearTable>());
    plain(TLUTFunction<CDoubleSplineTable>());
    plain(TDeprecatedCircularLUTFunction<CFloatSplineTable>());
    // Separate from the plain kinds because a circular function holds its table in an inner
    // function.
    auto circular = [&](auto tag) {
        using F = decltype(tag);
        F source(6, nullptr, 0, 1), target;
        Fill(source.GetFunction().GetTable(), 6);
        check(source, target);
    };
    circular(TCircularLUTFunction<CFloatNearestTable>());
    circular(TCircularLUTFunction<CFloatLinearTable>());
    circular(TCircularLUTFunction<CFloatSplineTable>());
    circular(TCircularLUTFunction<CDoubleSplineTable>());
}

TEST(LUTFunction, FreshKindsSaveEmptyTables)
{
    CMemoryStream plain;
    ASSERT_TRUE(TLUTFunction<CFloatSplineTable>().Serialize(plain));
    const CMemoryStream* table = FindObject(plain, "table");
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(*Get<float>(*table, "min"), 0.0f);
    EXPECT_EQ(*Get<float>(*table, "max"), 0.0f);
    EXPECT_EQ(*Get<std::int32_t>(*table, "valuesCount"), 0);
    EXPECT_TRUE(Get<CMemoryStream::Bytes>(*table, "values")->empty());

    CMemoryStream circular;
    ASSERT_TRUE(TCircularLUTFunction<CDoubleSplineTable>().Serialize(circular));
    // The circular kind nests its table one object deeper, under "function".
    EXPECT_EQ(*Get<double>(*FindObject(*FindObject(circular, "function"), "table"), "max"), 0.0);
    for (const char* name : {"offset", "currentIndex", "count", "limit"})
        EXPECT_EQ(*Get<std::int32_t>(circular, name), 0) << name;
}

// Five samples make a period of four steps, because the last sample stands for the same place as
// the first. So x = 1 gives sample 0, not the 40 stored in sample 4.
TEST(LUTFunction, CircularWrapsAtThePeriod)
{
    TCircularLUTFunction<CDoubleLinearTable> ring(5, nullptr, 0.0, 1.0);
    Fill(ring.GetFunction().GetTable(), 5);
    // Position 4 is position 0 again.
    EXPECT_EQ(ring(1.0), ring(0.0));
    EXPECT_EQ(ring(0.5), 20.0);

    TCircularLUTFunction<CDoubleSplineTable> shifted;
    CMemoryStream stream = SavedRing(10, 3, 0, 0);
    ASSERT_TRUE(shifted.DeSerialize(stream));
    // Offset 3: x = 0 reads sample 3; positions beyond 9 wrap by 9 samples.
    EXPECT_DOUBLE_EQ(shifted(0.0), 30.0);
    EXPECT_DOUBLE_EQ(shifted(6.0 / 9.0), 0.0);
    EXPECT_DOUBLE_EQ(shifted(7.0 / 9.0), 10.0);
}

TEST(LUTFunction, CircularWindows)
{
    // The window runs from currentIndex up to but not including limit. With 2 and 5, position 4.5
    // is inside and 5 is outside. A limit below the index wraps past the end: with 7 and 3, both
    // 8.5 and 2.5 are inside. Equal values open the whole ring.
    const struct
    {
        int currentIndex, limit;
        double position;
        bool inside;
    } cases[] = {{2, 5, 2.0, true},  {2, 5, 4.5, true},  {2, 5, 5.0, false}, {2, 5, 1.5, false},
                 {2, 5, 8.0, false}, {7, 3, 7.0, true},  {7, 3, 8.5, true},  {7, 3, 2.5, true},
                 {7, 3, 3.0, false}, {7, 3, 6.5, false}, {4, 4, 0.0, true},  {4, 4, 8.5, true}};
    for (const auto& c : cases) {
        TCircularLUTFunction<CDoubleLinearTable> ring;
        CMemoryStream stream = SavedRing(10, 0, c.currentIndex, c.limit);
        ASSERT_TRUE(ring.DeSerialize(stream));
        // Turns the position back into x, as ten samples span nine steps.
        const double value = ring(c.position / 9.0);
        // Outside the window the ring holds the sample at currentIndex, so 7 and 3 give 70 at
        // position 6.5.
        if (c.inside)
            EXPECT_NEAR(value, 10.0 * c.position, 1e-9) << c.currentIndex << " " << c.limit << " " << c.position;
        else
            EXPECT_EQ(value, 10.0 * c.currentIndex) << c.currentIndex << " " << c.limit << " " << c.position;
    }
}

TEST(LUTFunction, CircularSetCountResetsAnIndexBeyondIt)
{
    // With four samples left, index 6 no longer exists and goes back to 0, while 3 is the last
    // valid index and stays.
    for (const auto& [index, expected] : {std::pair{6, 0}, std::pair{3, 3}}) {
        TCircularLUTFunction<CDoubleSplineTable> ring;
        CMemoryStream stream = SavedRing(10, 0, index, index);
        ASSERT_TRUE(ring.DeSerialize(stream));
        ring.SetCount(4);
        EXPECT_EQ(ring.GetCount(), 4);
        EXPECT_EQ(ring.GetFunction().GetTable().GetCount(), 4);
        // The index is read from a saved copy of the ring.
        CMemoryStream saved;
        ring.Serialize(saved);
        EXPECT_EQ(*Get<std::int32_t>(saved, "currentIndex"), expected) << index;
    }
}

TEST(LUTFunction, CircularRestoreBringsFieldsIntoRange)
{
    // Saved fields that break the ring's rules: evaluation stays inside the table.
    const struct
    {
        // The rows break the fields mostly one at a time; the last one puts extreme integers in
        // all four, where careless adding or negating would overflow.
        int offset, currentIndex, count, limit;
    } broken[] = {{50, 0, 10, 0},  {-7, 0, 10, 0},  {0, 99, 10, 2},
                  {0, -3, 10, 20}, {0, 0, 1000, 0}, {2147483647, 2147483647, -1, -2147483647}};
    for (const auto& b : broken) {
        CMemoryStream stream = SavedRing(10, b.offset, b.currentIndex, b.limit);
        // Written here because SavedRing leaves the count at its true value.
        stream.WriteInt("count", b.count);
        TCircularLUTFunction<CDoubleSplineTable> ring;
        ring.DeSerialize(stream);
        // The number of samples in the table wins over the saved count, be it 1000 or -1.
        EXPECT_EQ(ring.GetCount(), 10);
        for (double x = -1.0; x <= 2.0; x += 1.0 / 16) {
            // The samples run from 0 to 90, so any value beyond them would come from outside the
            // table or from a bad position.
            const double y = ring(x);
            EXPECT_GE(y, 0.0);
            EXPECT_LE(y, 90.0);
        }
    }
    // A missing integer keeps its field and fails on a full stream only.
    CMemoryStream partial = SavedRing(10, 1, 2, 2);
    partial.Remove("limit");
    TCircularLUTFunction<CDoubleSplineTable> ring;
    EXPECT_FALSE(ring.DeSerialize(partial));
    // The same values, copied as a set of changes, restore without failing although the limit is
    // still missing.
    CMemoryStream changes = partial.CopyAs(true);
    EXPECT_TRUE(ring.DeSerialize(changes));
    // An empty ring is 0 everywhere.
    EXPECT_EQ(TCircularLUTFunction<CFloatNearestTable>()(0.5), 0.0);
}

// Eleven samples over 0 to 10 lie 1 apart, so the curve is 10x before shifting. The offset of 4 is
// added to x itself: 8 + 4 = 12 wraps by the range of 10 to 2 and gives 20, while 5 + 4 = 9 needs
// no wrap and gives 90.
TEST(LUTFunction, DeprecatedRingShiftsInXUnits)
{
    TDeprecatedCircularLUTFunction<CFloatSplineTable> ring(11, nullptr, 0.0f, 10.0f);
    Fill(ring.GetTable(), 11);
    CMemoryStream stream;
    ring.Serialize(stream);
    stream.WriteFloat("offsetValue", 4.0f);
    ASSERT_TRUE(ring.DeSerialize(stream));
    EXPECT_FLOAT_EQ(static_cast<float>(ring(8.0)), 20.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(ring(5.0)), 90.0f);
    EXPECT_STREQ(ring.GetTypeId(), "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}");
}
} // namespace
