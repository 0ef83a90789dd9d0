// Capacities of both growth rules, and what survives a reallocation.
#include "core/DynamicVector.h"
#include "core/CharString.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::Core;

namespace {

struct CapacityCase
{
    int from;  // capacity before
    int count; // requested count
    bool shrink;
    int expected; // capacity after
};

// Builds a vector of c.from elements, taking that as its starting capacity, then applies one
// resize. The count must match the request even when the capacity stays larger.
template <typename S>
int CapacityAfter(const CapacityCase& c)
{
    TDynamicVector<int, S, TMemoryCopier<int>> v(c.from);
    v.Resize(c.count, c.shrink);
    EXPECT_EQ(v.GetCount(), c.count);
    return v.GetCapacity();
}

} // namespace

TEST(GrowthStrategy, StepCapacities)
{
    // Growth goes to exactly the requested count. Shrinking reallocates when the count is below
    // capacity minus one: from 4, a count of 3 keeps 4 but a count of 2 gives 2.
    const CapacityCase cases[] = {
        {4, 5, false, 5}, {4, 3, true, 4},    {4, 2, true, 2}, {4, 2, false, 4},
        {0, 1, false, 1}, {5, 20, false, 20}, {4, 0, true, 0}, {4, 4, true, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapacityAfter<CStepGrowthStrategy>(c), c.expected)
            << c.from << " -> " << c.count << (c.shrink ? " shrink" : "");
}

TEST(GrowthStrategy, ExponentialCapacities)
{
    // The growth cases fit the larger of the request and one and a half times the old capacity,
    // rounded up to a multiple of four: 12 to 13 gives 18, hence 20, and 8 to 21 gives 24. When
    // shrinking from 8, a count of 5 keeps the buffer and 4 halves it.
    const CapacityCase cases[] = {
        {8, 9, false, 12}, {8, 20, false, 20}, {8, 21, false, 24},  {8, 6, true, 8},
        {8, 5, true, 8},   {8, 4, true, 4},    {8, 0, true, 0},     {8, 0, false, 8},
        {0, 1, false, 4},  {0, 5, false, 8},   {12, 13, false, 20}, {8, 3, false, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapacityAfter<CExpGrowthStrategy>(c), c.expected)
            << c.from << " -> " << c.count << (c.shrink ? " shrink" : "");
}

TEST(GrowthStrategy, ExponentialGrowthIsAmortised)
{
    TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier<char>> v;
    int reallocations = 0;
    for (int n = 1; n <= 10000; ++n) {
        const char* before = v.GetData();
        v.Resize(n, false);
        // A changed data pointer counts as one reallocation. Growing by half gives capacities 4,
        // 8, 12, 20, 32 and so on, about twenty steps to pass 10000.
        reallocations += v.GetData() != before;
        ASSERT_EQ(v.GetCapacity() % 4, 0);
    }
    EXPECT_LT(reallocations, 30);
}

TEST(DynamicVector, ReallocationKeepsLeadingElements)
{
    TDynamicVector<CCharString> v(5);
    // The temporary string dies at the end of the statement, so each element must hold its own
    // copy of the text.
    for (int i = 0; i < 5; ++i)
        v[i] = std::to_string(i).c_str();

    v.Resize(3, true); // 3 < 5 - 1: reallocates
    ASSERT_EQ(v.GetCapacity(), 3);
    EXPECT_EQ(v[0], "0");
    EXPECT_EQ(v[2], "2");

    v.Resize(10, false);
    ASSERT_EQ(v.GetCount(), 10);
    EXPECT_EQ(v[1], "1");
    EXPECT_EQ(v[2], "2");
    // Slots gained by growing read as empty strings, with no trace of the old "3" and "4".
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(v[i], "") << i;
}

TEST(DynamicVector, ShrinkWithoutReallocationKeepsTail)
{
    TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier<int>> v(4);
    for (int i = 0; i < 4; ++i)
        v[i] = i + 1;
    const int* data = v.GetData();
    // 3 is not below 4 - 1, so the buffer stays. Index 3 is now past the count but still within
    // the capacity.
    v.Resize(3, true);
    EXPECT_EQ(v.GetData(), data);
    EXPECT_EQ(v[3], 4);
}

TEST(DynamicVector, NCVectorDropsElementsOnReallocation)
{
    TNCDynamicVector<float> v(2);
    v[0] = 1.5f;
    v[1] = 2.5f;
    v.Resize(6, false);
    ASSERT_EQ(v.GetCapacity(), 6);
    // The first two slots are zero as well: this vector does not carry 1.5 and 2.5 over to the new
    // buffer.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], 0.0f) << i;
}

TEST(DynamicVector, CopiesAreDeep)
{
    TDynamicVector<CCharString> a(2);
    a[0] = "x";
    a[1] = "y";
    TDynamicVector<CCharString> b(a);
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b.GetCapacity(), 2);
    b[0] = "changed";
    EXPECT_EQ(a[0], "x");

    TDynamicVector<CCharString> c(6);
    c = a; // 2 < 6 - 1: shrinks to the count
    // Self-assignment must not free or clear the elements it is about to copy.
    c = c;
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.GetCapacity(), 2);
    EXPECT_EQ(c[1], "y");

    TDynamicVector<CCharString> moved(std::move(c));
    EXPECT_EQ(moved[1], "y");
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetData(), nullptr);
}

// The virtual resize is the one a caller holding the base reaches.
TEST(DynamicVector, ResizeIsVirtual)
{
    TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier<int>> v(1);
    v[0] = 7;
    TNCDynamicVector<int>& base = v;
    // A non-virtual call would run the base version, which drops elements, and v[0] would no
    // longer be 7.
    base.Resize(5, false);
    EXPECT_EQ(v[0], 7);
}
