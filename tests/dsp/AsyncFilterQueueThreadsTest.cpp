// The queue while its worker holds the core lock: the audio thread keeps what arrives meanwhile and hands
// it over at its next call, so the worker receives exactly what an uncontended queue would have given it.
#include "dsp/AsyncFilterQueue.h"

#include "HeapCounter.h"
#include "core/ThreadTestSupport.h"
#include "dsp/VarnoluxPro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Tessik;
using Audio::DSP::CAsyncFilterQueue;
using Audio::DSP::CAudioStream;
using Audio::DSP::CAudioStreams;
using Audio::DSP::CFilterProperties;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

namespace {

// Capacity of the pending buffers: two blocks of 64.
constexpr int kMaxBlock = 64;

// Plays the audio thread: every sample it queues carries the next number of a running count, so that
// order and losses show in the worker's block. Playing allocates nothing.
class CSource
{
public:
    struct COp
    {
        char kind;
        int count;
    };
    // "B<n>" a block of n samples, "S<n>" n silent samples, "R" a reset request; separated by spaces.
    static std::vector<COp> Parse(const char* ops)
    {
        std::vector<COp> parsed;
        std::istringstream words(ops);
        std::string op;
        while (words >> op)
            parsed.push_back({op[0], op.size() > 1 ? std::stoi(op.substr(1)) : 0});
        return parsed;
    }

    void Play(CAsyncFilterQueue& queue, const std::vector<COp>& ops)
    {
        for (const COp& op : ops) {
            if (op.kind == 'B')
                Block(queue, op.count);
            else if (op.kind == 'S')
                EXPECT_TRUE(queue.QueueSilence(op.count));
            else if (op.kind == 'R')
                queue.RequestReset();
        }
    }
    void Play(CAsyncFilterQueue& queue, const char* ops) { Play(queue, Parse(ops)); }

    void Block(CAsyncFilterQueue& queue, int n)
    {
        ASSERT_LE(n, kMaxBlock);
        for (int i = 0; i < n; ++i)
            m_samples[i] = static_cast<float>(++m_next);
        if (m_inPlace) {
            // Written where the queue points, as a caller that produces the samples would.
            ASSERT_TRUE(queue.BeginBlockInPlace(n));
            for (int c = 0; c < 2; ++c) {
                float* target = queue.GetInPlaceTarget(c);
                ASSERT_NE(target, nullptr);
                std::copy(m_samples, m_samples + n, target);
            }
            queue.CommitBlockInPlace();
            queue.EndBlockInPlace();
            return;
        }
        CAudioStream stream(m_samples, n);
        CAudioStreams streams(1, &stream, false);
        EXPECT_TRUE(queue.QueueBlock(&streams, n));
    }
    // Blocks are then written in place rather than queued from streams.
    void SetInPlace(bool inPlace) { m_inPlace = inPlace; }

private:
    float m_samples[kMaxBlock] = {};
    int m_next = 0;
    bool m_inPlace = false;
};

// What the worker took in one TakePending, both channels.
struct CTaken
{
    int count = 0;
    bool silent = false;
    bool reset = false;
    int silenceBefore = 0;
    std::vector<float> first;
    std::vector<float> second;

    static CTaken From(CAsyncFilterQueue& queue)
    {
        queue.TakePending();
        const CAsyncFilterQueue::CBlock& block = queue.GetWorkerBlock();
        CTaken taken{block.sampleCount, block.silent, queue.IsWorkerReset(), block.silenceBefore, {}, {}};
        if (!block.silent)
            for (int i = 0; i < block.sampleCount; ++i) {
                taken.first.push_back(block.channels[0].GetConstData()[i]);
                taken.second.push_back(block.channels[1].GetConstData()[i]);
            }
        return taken;
    }
    bool operator==(const CTaken&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CTaken& taken)
{
    out << taken.silenceBefore << " silent before " << taken.count << (taken.silent ? " silent" : " samples")
        << (taken.reset ? " reset" : "") << ":";
    for (float sample : taken.first)
        out << ' ' << sample;
    return out;
}

void Configure(CAsyncFilterQueue& queue)
{
    queue.Configure(2, kMaxBlock, 2);
}

// A worker run made busy on purpose: it holds the core lock until released, then takes what is pending
// (or, standing for any other holder of the lock, leaves it).
class CBusyWorker
{
public:
    CBusyWorker(CAsyncFilterQueue& queue, bool takes)
        : m_thread([this, &queue, takes] {
              Core::CLockGuard guard(queue.GetCoreLock());
              m_holding.Set();
              m_release.WaitFor();
              if (takes)
                  m_taken = CTaken::From(queue);
          })
    {
        EXPECT_TRUE(m_holding.WaitFor());
    }
    CTaken Finish()
    {
        m_release.Set();
        m_thread.join();
        return m_taken;
    }

private:
    CSignal m_holding;
    CSignal m_release;
    CTaken m_taken;
    std::thread m_thread;
};

struct CContendedCase
{
    const char* name;
    const char* before; // queued before the worker takes the lock
    const char* during; // queued while it holds the lock
    const char* after;  // queued once it released it: hands the kept part over
    bool takes = true;
};

const CContendedCase kContendedCases[] = {
    {"blocks in order", "B16", "B16 B8 B16", "B8"},
    {"more than the capacity keeps the newest", "B64", "B64 B64 B64", "B16"},
    {"silence after kept sound", "B16", "B16 S10", "S5"},
    {"sound after kept silence", "B16", "S10 B8", "B4"},
    {"kept silence, then sound", "B16", "S10", "B8"},
    {"sound after pending silence", "S10", "B16 B8", "B8"},
    {"kept resets collapse", "B8 R", "R B8 R", "B8"},
    {"a reset alone", "", "R", "S1"},
    {"kept sound follows pending sound", "B16", "B16", "B8", false},
    {"kept sound after kept silence replaces pending sound", "B16", "S10 B8", "B4", false},
    {"kept silence turns pending sound silent", "B16", "S10", "S5", false},
    {"kept sound after kept silence follows pending silence", "S10", "S5 B8", "B4", false},
    {"a kept overflow drops the silence before it", "S10", "S5 B64 B64 B8", "B4", false},
};

} // namespace

// Blocks written in place take the same paths, pending or kept, as blocks queued from streams.
TEST(AsyncFilterQueueThreads, WhatArrivesWhileTheWorkerHoldsTheLockReachesItAsWithoutContention)
{
    for (const bool inPlace : {false, true})
        for (const CContendedCase& c : kContendedCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(inPlace ? "written in place" : "queued from streams");
            // The same calls, in the same order relative to the worker's take, on a queue nobody contends.
            CAsyncFilterQueue reference;
            Configure(reference);
            CSource referenceSource;
            referenceSource.Play(reference, c.before);
            const CTaken referenceFirst = c.takes ? CTaken::From(reference) : CTaken{};
            referenceSource.Play(reference, c.during);
            referenceSource.Play(reference, c.after);

            CAsyncFilterQueue queue;
            Configure(queue);
            CSource source;
            source.SetInPlace(inPlace);
            source.Play(queue, c.before);
            const std::vector<CSource::COp> during = CSource::Parse(c.during);
            CBusyWorker worker(queue, c.takes);
            int allocations = 0;
            {
                CHeapCounter heap;
                source.Play(queue, during);
                allocations = heap.GetAllocations();
            }
            EXPECT_EQ(worker.Finish(), referenceFirst);
            EXPECT_EQ(allocations, 0);
            source.Play(queue, c.after);
            EXPECT_EQ(CTaken::From(queue), CTaken::From(reference));
        }
}

TEST(AsyncFilterQueueThreads, ValueChangesKeptWhileTheWorkerIsBusyArriveWithTheBlocks)
{
    PluginsFilters::CVarnoluxPro filter;
    System::CWorkerThreadsPool pool(1, 0.5f);
    CAsyncFilterQueue queue;
    Configure(queue);
    queue.SetValueDescriptions(filter);

    // The worker's first run holds the lock until released; every run records what it took.
    CSignal holding, release, ran;
    std::vector<CTaken> taken;
    std::vector<double> speeds;
    int mismatches = 0;
    CFunctionCommand run([&] {
        {
            Core::CLockGuard guard(queue.GetCoreLock());
            if (taken.empty()) {
                holding.Set();
                release.WaitFor();
            }
            taken.push_back(CTaken::From(queue));
        }
        const CFilterProperties& values = queue.GetWorkerValues();
        if (Audio::DSP::IsAnyDirty(values))
            speeds.push_back(values.GetParamsValues().GetValue(PluginsFilters::kSpeed));
        // The worker learns of changed values without walking their flags.
        if (queue.HasWorkerValuesChanged() != Audio::DSP::IsAnyDirty(values))
            ++mismatches;
        ran.Set();
    });
    queue.CreateWorkerTask(&run, &pool);

    CFilterProperties values;
    values.LoadDefaults(filter);
    auto merge = [&](double speed) {
        values.ClearDirty();
        values.GetParamsValues().SetValue(PluginsFilters::kSpeed, speed);
        values.GetDirty(Audio::DSP::kParamsKind).Get(PluginsFilters::kSpeed).SetDirty();
        return queue.MergeValues(values);
    };

    CSource source;
    EXPECT_TRUE(merge(10));
    source.Block(queue, 8);
    queue.SignalWorker();
    ASSERT_TRUE(holding.WaitFor());
    EXPECT_TRUE(merge(20));
    source.Block(queue, 8);
    EXPECT_TRUE(merge(30));
    source.Block(queue, 8);
    release.Set();
    ASSERT_TRUE(ran.WaitFor(1));
    source.Block(queue, 8);
    queue.SignalWorker();
    ASSERT_TRUE(ran.WaitFor(2));
    // A run for samples alone brings no values.
    source.Block(queue, 8);
    queue.SignalWorker();
    ASSERT_TRUE(ran.WaitFor(3));
    queue.DeleteWorkerTask();

    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(mismatches, 0);
    std::vector<float> samples = taken[0].first;
    samples.insert(samples.end(), taken[1].first.begin(), taken[1].first.end());
    std::vector<float> expected(32);
    for (int i = 0; i < 32; ++i)
        expected[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    EXPECT_EQ(samples, expected);
    EXPECT_EQ(speeds, (std::vector<double>{10, 30}));
}
