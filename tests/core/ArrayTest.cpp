/*
 * Checks how TArray grows, refills and releases its storage, with strings as elements so that
 * slots need real construction. CountingAllocator passes requests on to the global operators and
 * counts each free.
 */
#include "core/Array.h"
#include "core/CharString.h"

#include <gtest/gtest.h>

using Tessik::Core::CCharString;
using Tessik::Core::ISlotBlockAllocator;
using Tessik::Core::TArray;

namespace {

struct CountingAllocator : ISlotBlockAllocator
{
    // Points to a counter in the test, which can still be read after the array is gone.
    int* frees;
    explicit CountingAllocator(int* f) : frees(f) {}
    void* Allocate(std::size_t bytes) override { return ::operator new(bytes); }
    void Free(void* block) override
    {
        ++*frees;
        ::operator delete(block);
    }
};

} // namespace

TEST(ArrayTest, GrowsKeepsAndFillsStrings)
{
    TArray<CCharString> array(2);
    EXPECT_TRUE(array.Add("a"));
    EXPECT_TRUE(array.Add("b"));
    EXPECT_TRUE(array.Add("c"));
    // The third Add exceeds the capacity of 2, which becomes 4.
    EXPECT_EQ(array.GetCapacity(), 4);
    EXPECT_TRUE(array.SetCount(6, "x"));
    EXPECT_EQ(array[0], "a");
    EXPECT_EQ(array[2], "c");
    EXPECT_EQ(array[5], "x");
    EXPECT_TRUE(array.SetCount(1));
    EXPECT_EQ(array.GetCount(), 1);
}

TEST(ArrayTest, FullArraysAndOwnedAllocators)
{
    int frees = 0;
    {
        TArray<CCharString> array(3, false, new CountingAllocator(&frees));
        EXPECT_TRUE(array[2].IsEmpty()); // every slot is constructed
        array.SetCount(2, "y");
        array.SetCapacity(8);
        EXPECT_EQ(array[1], "y");
        // Moving to 8 slots released the first block; the second goes with the array.
        EXPECT_EQ(frees, 1);
    }
    EXPECT_EQ(frees, 2);
}
