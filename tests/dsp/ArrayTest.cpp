// Array storage (construction modes, allocator) and the vector adapters over it.
#include "dsp/Array.h"
#include "dsp/VectorAdapter.h"

#include "core/ContainerAdapters.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Tessik::Core::Array;
using Tessik::Core::IArrayAllocator;

namespace {

// Counts constructions and destructions of live objects.
struct Tracked
{
    // The counters are shared by all tests in the program, so a test calls Reset before it creates
    // its first Tracked; otherwise the absolute counts it expects would include earlier objects.
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static void Reset() { constructed = destroyed = 0; }

    Tracked() { ++constructed; }
    Tracked(int v) : value(v) { ++constructed; }
    Tracked(const Tracked& other) : value(other.value) { ++constructed; }
    // Assignment touches neither counter, which lets a test tell a slot reused by assignment from
    // one destroyed and built again.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { ++destroyed; }

    int value = 0;
};

class CCountingAllocator : public IArrayAllocator
{
public:
    // The log belongs to the caller and must outlive the allocator and its clones: entry 0 counts
    // allocations, entry 1 counts frees.
    explicit CCountingAllocator(int* log) : m_log(log) {}
    void* Allocate(size_t bytes) override
    {
        ++m_log[0];
        return std::malloc(bytes);
    }
    void Free(void* block, size_t) override
    {
        ++m_log[1];
        std::free(block);
    }
    // A clone writes to the same log, so a block allocated through one object and freed through
    // another still adds up in the same two counters.
    IArrayAllocator* Clone() const override { return new CCountingAllocator(m_log); }

private:
    int* m_log;
};

class IValue
{
public:
    virtual int Value() const = 0;
    virtual void Set(int v) = 0;
    virtual ~IValue() = default;
};

struct CValue : IValue
{
    int Value() const override { return v; }
    void Set(int value) override { v = value; }
    int v = 0;
};

} // namespace

TEST(ArrayTest, PointerArrays)
{
    Array<int*> array;
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    array.SetCount(3);
    EXPECT_EQ(array.GetCapacity(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array[i], nullptr);

    int a = 1, b = 2;
    int* values[2] = {&a, &b};
    int log[2] = {0, 0};
    CCountingAllocator allocator(log);
    {
        Array<int*> fromValues(2, values, &allocator);
        EXPECT_EQ(fromValues.GetCount(), 2);
        EXPECT_EQ(fromValues[1], &b);
        Array<int*> copy(fromValues, nullptr);
        EXPECT_EQ(copy[0], &a);
        Array<int*> nulls(4, nullptr, nullptr);
        EXPECT_EQ(nulls[3], nullptr);
    }
    // Only fromValues was given the counting allocator; copy and nulls passed null and leave the
    // log alone. The single free happens when the inner scope ends, so both counters are read
    // after it.
    EXPECT_EQ(log[0], 1);
    EXPECT_EQ(log[1], 1);
}

TEST(ArrayTest, EverySlotConstructedReusesObjects)
{
    Tracked::Reset();
    {
        Array<Tracked> array;
        // Switched while the array is still empty, so the first SetCount builds all 8 objects in
        // this mode.
        array.SetOnlyLiveConstructed(false);
        array.SetCount(8);
        EXPECT_EQ(Tracked::constructed, 8);
        for (int i = 0; i < 8; ++i)
            array[i].value = i;
        // Going from 8 to 2 and back to 5 stays within the capacity, so only the count moves:
        // nothing is built or destroyed.
        array.SetCount(2);
        array.SetCount(5);
        EXPECT_EQ(Tracked::constructed, 8);
        EXPECT_EQ(Tracked::destroyed, 0);
        EXPECT_EQ(array[4].value, 4); // slots keep what they held

        // The count goes from 5 to 7, so slots 5 and 6 are overwritten with -1 while slots below
        // the old count keep their values.
        array.SetCount(7, Tracked(-1)); // reused slots take the fill value
        EXPECT_EQ(array[6].value, -1);
        EXPECT_EQ(array[1].value, 1);

        array.SetOnlyLiveConstructed(true); // destroys the slot beyond the count
        EXPECT_EQ(Tracked::destroyed, 2);   // the fill temporary and slot 7
    }
    EXPECT_EQ(Tracked::constructed, Tracked::destroyed);
}

TEST(ArrayTest, OnlyLiveConstructed)
{
    Tracked::Reset();
    {
        Array<Tracked> array;
        array.SetCount(3);
        // In the default mode, shrinking from 3 to 1 destroys slots 1 and 2 at once but keeps the
        // capacity of 3, so the next growth to 2 needs no new block.
        array.SetCount(1);
        EXPECT_EQ(Tracked::destroyed, 2);
        array.SetCount(2, Tracked(9));
        EXPECT_EQ(array[1].value, 9);
        EXPECT_EQ(array.GetCapacity(), 3);

        Array<Tracked> other;
        other.SetCount(5, Tracked(4));
        // Takes the first 4 of the 5 elements in other. The capacity of 3 is too small, and the
        // new one is exactly the requested count.
        array.Assign(other, 4); // grows: reallocates to 4
        EXPECT_EQ(array.GetCount(), 4);
        EXPECT_EQ(array.GetCapacity(), 4);
        EXPECT_EQ(array[3].value, 4);
        array.Assign(other, 1);
        EXPECT_EQ(array.GetCount(), 1);

        Array<Tracked> assigned;
        assigned = other;
        EXPECT_EQ(assigned.GetCount(), 5);
        EXPECT_EQ(assigned[4].value, 4);
    }
    EXPECT_EQ(Tracked::constructed, Tracked::destroyed);
}

TEST(ArrayTest, Adapters)
{
    Array<CValue> array;
    array.SetCount(5);
    for (int i = 0; i < 5; ++i)
        array[i].v = i;

    Tessik::Containers::TConstVectorAdapter<IValue, Array<CValue>> limited(&array, 0, 2);
    EXPECT_EQ(limited.GetCount(), 2);
    // A length of -1 means everything from the offset to the end. It is worked out at each
    // GetCount, so this adapter follows the array when it grows to 6 below.
    Tessik::Containers::TConstVectorAdapter<IValue, Array<CValue>> all(&array, 0, -1);
    EXPECT_EQ(all.GetCount(), 5);
    array.SetCount(6);
    EXPECT_EQ(all.GetCount(), 6);

    // Adapter indices are relative to the offset: index 0 is element 2 and index 2 is element 4,
    // which the write through Set then shows.
    Tessik::Containers::TVectorAdapter<IValue, Array<CValue>> window(&array, 2, 3);
    EXPECT_EQ(window.GetCount(), 3);
    EXPECT_EQ(window.Get(0).Value(), 2);
    window.Get(2).Set(40);
    EXPECT_EQ(array[4].v, 40);
    // Lifts the limit but keeps the offset, so 6 elements less the first 2 leave 4.
    window.SetCount(-1);
    EXPECT_EQ(window.GetCount(), 4);
}
