// MIDI events, the buffer target and the stable in-place sort (checked against std::stable_sort).
#include "dsp/BlockMergeSort.h"
#include "dsp/BufferMIDITarget.h"

#include "HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Tessik::Audio::MIDI;

namespace {

// By default a MIDI note-on: status 0x90, key 60, velocity 100. The fourth byte keeps its initial
// 0. Tests that need to tell events with equal times apart vary the note.
CMIDIEvent Event(double time, unsigned char note = 60, unsigned char status = 0x90)
{
    CMIDIEvent e;
    e.GetMutableData()[0] = status;
    e.GetMutableData()[1] = note;
    e.GetMutableData()[2] = 100;
    e.SetTime(time);
    return e;
}

// Reads through the view it is given, so a read limit in force shortens the result.
std::vector<double> Times(const IConstMIDIEvents& events)
{
    std::vector<double> times;
    for (int i = 0; i < events.GetCount(); ++i)
        times.push_back(events.Get(i).GetTime());
    return times;
}

// A key and the element's original position, which shows whether equal keys kept their order.
struct Item
{
    int key;
    int position;
    bool operator==(const Item& other) const { return key == other.key && position == other.position; }
};

// Leaves the position out, so items with equal keys are ties for the sort while operator== still
// tells them apart.
struct ByKey
{
    bool operator()(const Item& a, const Item& b) const { return a.key < b.key; }
};

// Builds n items in one of ten input shapes, kind 0 to 9. The position is the index, so after a
// stable sort the positions rise within each key.
std::vector<Item> Pattern(int kind, int n, std::mt19937& rng)
{
    std::vector<Item> items(n);
    std::uniform_int_distribution<int> wide(0, 1 << 30), narrow(0, 3);
    for (int i = 0; i < n; ++i) {
        int key = 0;
        switch (kind) {
        case 0:
            key = wide(rng);
            break; // random, distinct
        case 1:
            key = narrow(rng);
            break; // four distinct keys
        case 2:
            key = i;
            break; // ascending
        case 3:
            key = n - i;
            break; // descending
        case 4:
            key = 7;
            break; // all equal
        case 5:
            key = i % 17;
            break; // sawtooth
        case 6:
            // For n = 8 the keys are 0 1 2 3 4 3 2 1.
            key = i < n / 2 ? i : n - i;
            break; // organ pipe
        case 7:
            key = (i % 64 == 0) ? wide(rng) : i;
            break; // nearly sorted
        case 8:
            // For n = 8 the keys are 8 7 6 5 0 1 2 3: the whole second half belongs before the
            // first.
            key = i < n / 2 ? n - i : i - n / 2;
            break; // descending, then ascending
        case 9:
            // Key k covers 2k + 1 items: index 0 has key 0, indices 1 to 3 key 1, indices 4 to 8
            // key 2.
            key = static_cast<int>(std::sqrt(static_cast<double>(i)));
            break; // long equal runs
        }
        items[i] = {key, i};
    }
    return items;
}

} // namespace

TEST(MIDIEventTest, EventDefaultsAndCopies)
{
    CMIDIEvent e;
    EXPECT_EQ(e.GetSize(), 3);
    EXPECT_EQ(e.GetTime(), 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.GetData()[i], 0);

    CMIDIEvent full = Event(12.5, 64, 0x80);
    full.GetMutableData()[3] = 9;
    full.SetSize(2);
    // The static type picks the constructor that takes the interface, not the class's own copy
    // constructor.
    const IConstMIDIEvent& asInterface = full;
    CMIDIEvent copy(asInterface);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetTime(), 12.5);
    EXPECT_EQ(copy.GetData()[1], 64);
    EXPECT_EQ(copy.GetData()[3], 9); // all four bytes, whatever the size
}

TEST(MIDIEventTest, SortMatchesStableSortOnManyInputs)
{
    std::mt19937 rng(2024);
    // Mostly powers of two and their neighbours, such as 255, 256 and 257, where splitting into
    // runs and blocks has its edge cases, plus the trivial sizes 0 and 1.
    std::vector<int> sizes = {0,  1,   2,   3,   4,   5,   7,   8,   9,    15,   16,   31,   33,   63,   64,
                              65, 100, 255, 256, 257, 511, 512, 513, 1000, 1024, 2047, 2048, 4099, 10000};
    for (int kind = 0; kind < 10; ++kind) {
        for (int n : sizes) {
            // Small caches push even short runs through the in-place merge.
            for (int cacheSize : {1, 3, 64, 512}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " n " << n << " cache " << cacheSize);
                std::vector<Item> items = Pattern(kind, n, rng);
                std::vector<Item> expected = items;
                std::stable_sort(expected.begin(), expected.end(), ByKey());
                std::vector<Item> cache(cacheSize);
                {
                    // Items, expected result and cache are all allocated before the counter
                    // starts, so a count above 0 can only come from the sort.
                    CHeapCounter heap;
                    Tessik::Audio::MIDI::Detail::BlockMergeSort(items.data(), n, cache.data(), cacheSize, ByKey());
                    EXPECT_EQ(heap.GetAllocations(), 0);
                }
                // Stops the test at the first wrong order; the trace above then names the shape,
                // size and cache that failed.
                ASSERT_EQ(items, expected);
            }
        }
    }
}

TEST(MIDIEventTest, BlockMergeTakesItsBuffersFromEitherRunOrDeclines)
{
    // Runs too long for the cache: the buffers come from A's distinct values, else from B's, and with
    // too few distinct values in both the block merge leaves the runs for the rotation merge.
    const auto run = [](int n, int distinct, int position) {
        std::vector<Item> items(n);
        // Spreads the distinct keys evenly over a sorted run. With n = 400 and 3 distinct keys,
        // items 0 to 133 get key 0, 134 to 266 key 1 and 267 to 399 key 2; with 400 distinct keys
        // each item's key is its index.
        for (int i = 0; i < n; ++i)
            items[i] = {i * distinct / n, position + i};
        return items;
    };
    struct Case
    {
        int distinctA, distinctB;
        bool merged;
    };
    for (const Case& c : {Case{400, 3, true}, Case{3, 400, true}, Case{3, 3, false}}) {
        std::vector<Item> items = run(400, c.distinctA, 0);
        // Positions go on from 400, so they stay unique over both runs, and on equal keys A's
        // items must come before B's.
        const std::vector<Item> b = run(400, c.distinctB, 400);
        items.insert(items.end(), b.begin(), b.end());
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(), ByKey());
        Item cache[4];
        const std::vector<Item> before = items;
        EXPECT_EQ(Tessik::Audio::MIDI::Detail::BlockMerge(items.data(), 0, 400, 800, cache, 4, ByKey()), c.merged);
        // A declined merge must leave the items exactly as they were, because both runs still have
        // to be merged another way.
        EXPECT_EQ(items, c.merged ? expected : before);
    }
}

TEST(MIDIEventTest, SortEventsIsStableAtEveryCacheSize)
{
    // Times 5, 2, 5, 1 repeated: equal times keep the order they were sent in.
    for (int n : {4, 40, 200, 1000}) {
        SCOPED_TRACE(n);
        std::vector<CMIDIEvent> events;
        const double pattern[4] = {5, 2, 5, 1};
        // The note byte records the sending order. For n = 4 the sorted times 1, 2, 5, 5 must
        // carry the notes 3, 1, 0, 2.
        for (int i = 0; i < n; ++i)
            events.push_back(Event(pattern[i % 4], static_cast<unsigned char>(i % 128)));
        std::vector<CMIDIEvent> expected = events;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const CMIDIEvent& a, const CMIDIEvent& b) { return a.GetTime() < b.GetTime(); });
        {
            CHeapCounter heap;
            SortEvents(events.data(), n);
            EXPECT_EQ(heap.GetAllocations(), 0);
        }
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(events[i].GetTime(), expected[i].GetTime()) << i;
            ASSERT_EQ(events[i].GetData()[1], expected[i].GetData()[1]) << i;
        }
    }
    // A null array is ignored whatever the count says, and a count of 0 leaves the event alone.
    SortEvents(nullptr, 5);
    CMIDIEvent one = Event(3);
    SortEvents(&one, 0);
    EXPECT_EQ(one.GetTime(), 3.0);
}

TEST(MIDIEventTest, BufferCapacityAndGrowth)
{
    CBufferMIDITarget buffer(2);
    EXPECT_TRUE(buffer.SendEvent(Event(1)));
    EXPECT_TRUE(buffer.SendEvent(Event(2)));
    EXPECT_FALSE(buffer.SendEvent(Event(3)));
    EXPECT_EQ(buffer.GetCount(), 2);

    CBufferMIDITarget source(3);
    source.SendEvent(Event(7));
    source.SendEvent(Event(8));
    source.SendEvent(Event(9));
    CBufferMIDITarget small(2);
    // A batch that does not fit is not refused as a whole: the first two events go in, and false
    // reports that the rest did not.
    EXPECT_FALSE(small.SendEvents(source.GetEvents()));
    EXPECT_EQ(Times(small.GetEvents()), (std::vector<double>{7, 8}));

    CBufferMIDITarget growing(1);
    growing.SetGrows(true);
    EXPECT_TRUE(growing.SendEvents(source.GetEvents()));
    EXPECT_TRUE(growing.SendEvent(Event(10)));
    EXPECT_EQ(Times(growing.GetEvents()), (std::vector<double>{7, 8, 9, 10}));
    // The flag does not look at the times: 7, 8, 9, 10 are in order, yet adding marks the buffer
    // as unsorted.
    EXPECT_FALSE(growing.IsSorted());

    // Within the capacity adding allocates nothing.
    CBufferMIDITarget prepared(64);
    {
        CHeapCounter heap;
        // Times fall from 64 to 1, so setting the read limit below has real sorting to do, also
        // without the heap.
        for (int i = 0; i < 64; ++i)
            prepared.SendEvent(Event(64 - i));
        prepared.SetReadLimit(10);
        prepared.Advance(5);
        EXPECT_EQ(heap.GetAllocations(), 0);
    }

    growing.Clear();
    EXPECT_EQ(growing.GetCount(), 0);
    EXPECT_TRUE(growing.IsSorted());
}

TEST(MIDIEventTest, ReadLimitAndAdvance)
{
    CBufferMIDITarget buffer(8);
    buffer.SendEvent(Event(150));
    buffer.SendEvent(Event(10));
    buffer.SendEvent(Event(100));

    // Setting a limit sorts the events, shows those before it and returns the time of the first
    // one held back, here 100. When nothing is held back, as with 200, it returns the last event's
    // time.
    EXPECT_EQ(buffer.SetReadLimit(64), 100.0);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{10}));
    EXPECT_EQ(buffer.SetReadLimit(200), 150.0);
    EXPECT_EQ(buffer.GetEvents().GetCount(), 3);
    // A negative limit, like NaN below, lifts the limit: all events show and the result is 0.
    EXPECT_EQ(buffer.SetReadLimit(-1), 0.0);
    EXPECT_EQ(buffer.GetEvents().GetCount(), 3);
    EXPECT_EQ(buffer.SetReadLimit(std::nan("")), 0.0);
    EXPECT_EQ(buffer.GetEvents().GetCount(), 3);

    // Subtracts 100 from every time and drops what falls below 0: 10 goes, 100 becomes 0 and
    // stays, 150 becomes 50.
    buffer.Advance(100);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{0, 50}));

    // The limit stays in force across Advance, but never shows more than the live events.
    buffer.SendEvent(Event(20));
    buffer.SetReadLimit(30);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{0, 20}));
    // The limit is kept as a number of events, not as a time. Two were visible, so after 0 is
    // dropped 19 and 49 show, although 49 lies beyond 30. Advance(20) then leaves one live event
    // and cuts the number to 1, which is why the 40 sent later stays hidden.
    buffer.Advance(1);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{19, 49}));
    buffer.Advance(20);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{29}));
    buffer.SendEvent(Event(40));
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{29}));
    buffer.Clear();
    EXPECT_EQ(buffer.GetEvents().GetCount(), 0);

    CBufferMIDITarget empty(4);
    EXPECT_EQ(empty.SetReadLimit(5), 0.0);

    // The write view edits the live events in place.
    buffer.SetReadLimit(-1);
    buffer.GetMutableEvents().Get(0).SetTime(3);
    EXPECT_EQ(buffer.GetEvents().Get(0).GetTime(), 3.0);
}

TEST(MIDIEventTest, AdditionsHoldTheLock)
{
    struct CountingLock : Tessik::Core::ILock
    {
        // held returns to 0 only if each Lock has its Unlock, also on the paths that refuse an
        // event.
        void Lock() override { ++locks, ++held; }
        void Unlock() override { --held; }
        int locks = 0, held = 0;
    } lock;
    CBufferMIDITarget buffer(1);
    buffer.SetLock(&lock);
    EXPECT_TRUE(buffer.SendEvent(Event(1)));
    EXPECT_FALSE(buffer.SendEvent(Event(2)));
    // Sends the full buffer to itself: the whole batch takes the lock once, and nothing fits.
    EXPECT_FALSE(buffer.SendEvents(buffer.GetEvents()));
    EXPECT_EQ(lock.locks, 3);
    EXPECT_EQ(lock.held, 0);
    // Sorting, limiting and advancing leave the count at 3: they do not take the lock.
    buffer.SetReadLimit(5);
    buffer.Advance(1);
    EXPECT_EQ(lock.locks, 3);
}

TEST(MIDIEventTest, BufferCopyHasItsOwnEvents)
{
    CBufferMIDITarget buffer(4);
    buffer.SetGrows(true);
    buffer.SendEvent(Event(2));
    buffer.SendEvent(Event(1));
    CBufferMIDITarget copy(buffer);
    EXPECT_TRUE(copy.Grows());
    EXPECT_FALSE(copy.IsSorted());
    buffer.Clear();
    EXPECT_EQ(Times(copy.GetEvents()), (std::vector<double>{2, 1}));

    // The target has room for one event, yet assignment must bring over both.
    CBufferMIDITarget assigned(1);
    assigned = copy;
    copy.Advance(10);
    EXPECT_EQ(copy.GetCount(), 0);
    // Even a limit that shows everything sorts first, so 2, 1 becomes 1, 2. The copy's Advance has
    // not touched these events.
    assigned.SetReadLimit(-1);
    EXPECT_EQ(Times(assigned.GetEvents()), (std::vector<double>{1, 2}));
}
