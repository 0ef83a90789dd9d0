// The queue between the audio thread and a filter's worker, driven by hand on one thread: what the worker
// receives after overflows, silence, resets and over-long blocks, and the releases deferred to it.
#include "dsp/AsyncFilterQueue.h"

#include "BlockInput.h"
#include "HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Tessik;
using Audio::DSP::CAsyncFilterQueue;
using TessikTest::CInput;
using TessikTest::Filled;

namespace {

TEST(AsyncFilterQueue, StalledWorkerKeepsTheNewestBlocks)
{
    CAsyncFilterQueue queue;
    queue.Configure(2, 512, 2);
    const int capacity = queue.GetPendingCapacity();
    ASSERT_GE(capacity, 1024);
    // Numbered blocks of 512 until they no longer fit: the worker gets the newest ones, in order.
    const int blocks = capacity / 512 + 1;
    for (int b = 1; b <= blocks; ++b) {
        CInput input(Filled(512, static_cast<float>(b)));
        EXPECT_TRUE(queue.QueueBlock(input.Block()));
    }
    queue.TakePending();
    const auto& block = queue.GetWorkerBlock();
    ASSERT_GT(block.sampleCount, 0);
    ASSERT_LE(block.sampleCount, capacity);
    ASSERT_EQ(block.sampleCount % 512, 0);
    EXPECT_EQ(block.channels[0].GetConstData()[0], static_cast<float>(blocks - block.sampleCount / 512 + 1));
    EXPECT_EQ(block.channels[0].GetConstData()[block.sampleCount - 1], static_cast<float>(blocks));
    EXPECT_EQ(block.channels[1].GetConstData()[block.sampleCount - 1],
              static_cast<float>(blocks)); // extra channels repeat the last input
    EXPECT_FALSE(block.silent);
}

// Hosts send longer blocks than they announced: the queue keeps the newest samples that fit, without
// allocating, on the first such block and every one after it.
TEST(AsyncFilterQueue, OverLongBlocksKeepTheNewestSamplesWithoutAllocating)
{
    for (const int factor : {2, 8, 16}) {
        SCOPED_TRACE(factor);
        CAsyncFilterQueue queue;
        queue.Configure(2, 512, 2);
        const int capacity = queue.GetPendingCapacity();
        std::vector<float> ramp(static_cast<size_t>(512 * factor));
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i);
        CInput input(ramp);
        for (int round = 0; round < 3; ++round) {
            int allocations = 0;
            {
                CHeapCounter heap;
                EXPECT_TRUE(queue.QueueBlock(input.Block()));
                allocations = heap.GetAllocations();
            }
            EXPECT_EQ(allocations, 0) << "round " << round;
            queue.TakePending();
            const auto& block = queue.GetWorkerBlock();
            const int kept = std::min(capacity, 512 * factor);
            ASSERT_EQ(block.sampleCount, kept);
            EXPECT_EQ(block.channels[0].GetConstData()[0], static_cast<float>(512 * factor - kept));
            EXPECT_EQ(block.channels[1].GetConstData()[kept - 1], static_cast<float>(512 * factor - 1));
            EXPECT_EQ(queue.GetPendingCapacity(), capacity);
        }
    }
}

TEST(AsyncFilterQueue, SilenceAndSoundReplaceEachOther)
{
    CAsyncFilterQueue queue;
    queue.Configure(2, 512, 2);
    CInput input(Filled(512, 0.25f));
    ASSERT_TRUE(queue.QueueBlock(input.Block()));
    ASSERT_TRUE(queue.QueueSilence(256));
    queue.TakePending();
    EXPECT_TRUE(queue.GetWorkerBlock().silent);
    EXPECT_EQ(queue.GetWorkerBlock().sampleCount, 768);

    ASSERT_TRUE(queue.QueueSilence(100));
    ASSERT_TRUE(queue.QueueBlock(input.Block())); // the silence waiting is dropped
    queue.TakePending();
    EXPECT_FALSE(queue.GetWorkerBlock().silent);
    EXPECT_EQ(queue.GetWorkerBlock().sampleCount, 512);
    EXPECT_EQ(queue.GetWorkerBlock().channels[0].GetConstData()[0], 0.25f);

    EXPECT_FALSE(queue.QueueSilence(0));
    EXPECT_FALSE(queue.QueueBlock(nullptr, 10));
    EXPECT_TRUE(queue.RequestReset());
    EXPECT_FALSE(queue.RequestReset());
    queue.TakePending();
    EXPECT_TRUE(queue.IsWorkerReset());
    EXPECT_EQ(queue.GetWorkerBlock().sampleCount, 0);
}

// Silence waits ahead of the sound after it, so the worker need not take it first; samples dropped to make
// room take the silence before them along.
TEST(AsyncFilterQueue, SilenceWaitsAheadOfTheSoundAfterIt)
{
    CAsyncFilterQueue queue;
    queue.Configure(1, 512, 2);
    CInput input(Filled(512, 0.25f));
    ASSERT_TRUE(queue.QueueSilence(100));
    ASSERT_TRUE(queue.QueueSilence(50));
    ASSERT_TRUE(queue.QueueBlock(input.Block()));
    queue.TakePending();
    EXPECT_EQ(queue.GetWorkerBlock().silenceBefore, 150);
    EXPECT_EQ(queue.GetWorkerBlock().sampleCount, 512);

    // Sound, silence and sound again: the first sound counts as silence.
    ASSERT_TRUE(queue.QueueBlock(input.Block()));
    ASSERT_TRUE(queue.QueueSilence(10));
    ASSERT_TRUE(queue.QueueBlock(input.Block()));
    queue.TakePending();
    EXPECT_EQ(queue.GetWorkerBlock().silenceBefore, 522);
    EXPECT_EQ(queue.GetWorkerBlock().sampleCount, 512);

    const int capacity = queue.GetPendingCapacity();
    ASSERT_TRUE(queue.QueueSilence(10));
    for (int queued = 0; queued <= capacity; queued += 512)
        ASSERT_TRUE(queue.QueueBlock(input.Block()));
    queue.TakePending();
    EXPECT_EQ(queue.GetWorkerBlock().silenceBefore, 0);
    EXPECT_FALSE(queue.GetWorkerBlock().silent);

    // Nothing is left over for the next take.
    ASSERT_TRUE(queue.QueueBlock(input.Block()));
    queue.TakePending();
    EXPECT_EQ(queue.GetWorkerBlock().silenceBefore, 0);
}

// A block written in place follows what is pending; one ended without a commit is left out, and a block
// longer than the buffers, or a second one before the first ended, is refused: it is queued from streams.
TEST(AsyncFilterQueue, BlocksWrittenInPlace)
{
    CAsyncFilterQueue queue;
    queue.Configure(1, 512, 2);
    CInput input(Filled(512, 0.25f));
    ASSERT_TRUE(queue.QueueBlock(input.Block()));
    ASSERT_TRUE(queue.BeginBlockInPlace(100));
    EXPECT_FALSE(queue.BeginBlockInPlace(100));
    float* target = queue.GetInPlaceTarget(0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(queue.GetInPlaceTarget(1), nullptr);
    std::fill(target, target + 100, 0.5f);
    queue.CommitBlockInPlace();
    queue.EndBlockInPlace();
    ASSERT_TRUE(queue.BeginBlockInPlace(10));
    std::fill(queue.GetInPlaceTarget(0), queue.GetInPlaceTarget(0) + 10, 0.75f);
    queue.EndBlockInPlace();
    EXPECT_FALSE(queue.CanTakeBlockInPlace(queue.GetPendingCapacity() + 1));
    EXPECT_FALSE(queue.BeginBlockInPlace(0));

    queue.TakePending();
    const auto& block = queue.GetWorkerBlock();
    ASSERT_EQ(block.sampleCount, 612);
    EXPECT_EQ(block.channels[0].GetConstData()[511], 0.25f);
    EXPECT_EQ(block.channels[0].GetConstData()[512], 0.5f);
    EXPECT_EQ(block.channels[0].GetConstData()[611], 0.5f);
}

TEST(AsyncFilterQueue, DeferredReleasesRunInOrderOutsideTheLock)
{
    CAsyncFilterQueue queue;
    queue.ReserveReleases(4);
    static std::vector<int> released;
    released.clear();
    int items[6] = {0, 1, 2, 3, 4, 5};
    {
        Core::CLockGuard guard(queue.GetOutputLock());
        for (int& item : items) // more than reserved: the list grows
            queue.DeferRelease(&item, [](void* p) { released.push_back(*static_cast<int*>(p)); });
        queue.DeferRelease(nullptr, [](void*) { released.push_back(-1); });
    }
    queue.RunDeferredReleases();
    EXPECT_EQ(released, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    queue.RunDeferredReleases();
    EXPECT_EQ(released.size(), 6u);
}

} // namespace
