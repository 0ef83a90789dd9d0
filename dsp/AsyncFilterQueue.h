// The hand-over between the audio thread and a filter's worker task: blocks of samples, changed input
// values and reset requests queued under a short lock, and objects whose release is deferred to the
// worker so that the publishing thread never frees memory. It knows nothing about what the worker computes.
// The audio thread only try-locks: while the worker holds the lock, what arrives waits in storage of the
// audio thread's own and is handed over, in order, by the next call that gets the lock. Silence is kept as a
// count ahead of the sound that follows it, so the worker need not take it before that sound arrives.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/WorkerThreadsPool.h"
#include "dsp/DynamicAudioStream.h"
#include "dsp/Filter.h"
#include "dsp/FilterProperties.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tessik::Audio::DSP {

// Holds a critical section for the scope when it was free: the only way the audio thread takes one. With
// wait, for a thread that may wait (an offline render's), once it is free.
class CTryLockGuard
{
public:
    explicit CTryLockGuard(System::CCriticalSection& lock, bool wait = false) : m_lock(lock), m_locked(Take(lock, wait))
    {
    }
    ~CTryLockGuard()
    {
        if (m_locked)
            m_lock.Unlock();
    }
    CTryLockGuard(const CTryLockGuard&) = delete;
    CTryLockGuard& operator=(const CTryLockGuard&) = delete;
    bool IsLocked() const { return m_locked; }

private:
    static bool Take(System::CCriticalSection& lock, bool wait)
    {
        if (!wait)
            return lock.TryLock();
        lock.Lock();
        return true;
    }

    System::CCriticalSection& m_lock;
    const bool m_locked;
};

class CAsyncFilterQueue
{
public:
    struct CBlock
    {
        // Samples in the channels, or silent samples when the block is silent.
        int sampleCount = 0;
        std::vector<CDynamicAudioStream> channels;
        bool silent = false;
        // Silent samples that came before the samples of a block that is not silent: taken first.
        int silenceBefore = 0;
    };
    using ReleaseFunction = void (*)(void* object);

    CAsyncFilterQueue() = default;
    CAsyncFilterQueue(const CAsyncFilterQueue&) = delete;
    CAsyncFilterQueue& operator=(const CAsyncFilterQueue&) = delete;
    // Deletes the task (waiting for a run in progress), then runs what is still deferred.
    ~CAsyncFilterQueue();

    // Initialisation only (no block is processed meanwhile).
    void Configure(int channels, int maxBlockSize, int capacityFactor);
    void SetValueDescriptions(const IFilter& filter);
    void ReserveReleases(int count);
    // Nothing when a task exists already. A null pool is the process-wide shared pool.
    void CreateWorkerTask(Core::ICommand* command, System::CWorkerThreadsPool* pool);
    void DeleteWorkerTask();
    bool HasWorkerTask() const { return m_task != nullptr; }
    // The task and the pool it runs on, null without a task.
    System::IPoolWorkerTask* GetWorkerTask() const { return m_task.get(); }
    System::CWorkerThreadsPool* GetWorkerPool() const { return m_task ? m_taskPool : nullptr; }
    // Wakes the worker task when there is one; safe on the audio thread. A run that may wait its turn is
    // left to a pool thread that is awake already, when there is one, and a thread woken for it waits up to
    // gatherMicroseconds for others (the pool's batched trigger).
    void SignalWorker(bool mayWait = false, int gatherMicroseconds = 0);
    // Makes the worker task pending without waking it (no system call): it takes what is queued with the
    // next run that a wake brings.
    void MarkWorkerPending();
    // Processing thread: the samples queued so far, counted from the start and wrapping, and how many of
    // them the worker has not taken yet (never fewer than it has not taken; more after a drop).
    std::uint32_t GetQueuedSamples() const { return m_queued; }
    int GetUntakenSamples() const { return static_cast<int>(m_queued - m_taken.load(std::memory_order_acquire)); }
    // Processing thread: counts what moves the samples to come against the worker's frames (values, silence,
    // a reset, a drop), wrapping. The worker's take carries the count it saw.
    std::uint32_t GetQueuedChanges() const { return m_changes; }
    // Worker, after TakePending: the samples queued up to that take, and the changes it saw.
    std::uint32_t GetTakenSamples() const { return m_taken.load(std::memory_order_relaxed); }
    std::uint32_t GetTakenChanges() const { return m_takenChanges; }
    // After a change of the sample rate the worker must apply every input value again: flags them all,
    // once values have been received.
    void FlagAllPendingParams();

    // The processing thread: the audio thread, or another one while the plug-in core keeps blocks out
    // (initialisation, the idle timer). Never waits for the core lock and never allocates. A block that does
    // not fit behind what is pending drops it and the silence before it, and of a block longer than the
    // buffers only its newest samples are kept: the newest samples win. Silence turns the samples pending
    // before it into silence.
    bool QueueBlock(const CFilterProcessData& block);
    bool QueueBlock(const Containers::IConstVector<IAudioStream>* inputs, int sampleCount);
    bool QueueSilence(int sampleCount);
    // The same for a block whose samples the caller writes in place, without a copy: Begin makes room by
    // QueueBlock's rules, in the pending buffers when the core lock is free (held then until End) and in the
    // kept ones otherwise; the caller writes sampleCount samples at each channel's target, and Commit queues
    // them, before anything else is queued. End releases the lock; without a commit the block is left out.
    // Begin refuses a block longer than the buffers, or a second one before End: QueueBlock then takes it.
    bool CanTakeBlockInPlace(int sampleCount) const;
    // Processing thread, ahead of a block: asks for the lines that the block's hand-over reads, so that
    // their misses overlap with those of the other objects of the block rather than follow one another.
    void PrefetchBlockState() const
    {
        __builtin_prefetch(&m_coreLock);
        __builtin_prefetch(&m_inPlace);
        __builtin_prefetch(&m_kept);
        __builtin_prefetch(&m_task);
    }
    bool BeginBlockInPlace(int sampleCount);
    float* GetInPlaceTarget(int channel);
    void CommitBlockInPlace();
    void EndBlockInPlace();
    // True when the request is new (requests before the worker runs collapse into one). A request kept
    // while the lock was busy counts as new when none was kept before it.
    bool RequestReset();
    bool MergeValues(const IConstFilterProperties& values);

    // An offline block's thread, with no worker run in progress (it may wait for the core lock): hands over
    // what was kept while the lock was busy, so that the next take sees everything queued so far.
    void HandOverKeptNow();

    // Worker: takes everything pending into the worker block, values and reset flag.
    void TakePending();
    const CBlock& GetWorkerBlock() const { return m_workerBlock; }
    const CFilterProperties& GetWorkerValues() const { return m_workerValues; }
    // Whether the last take brought changed values: the worker values then carry their dirty flags.
    bool HasWorkerValuesChanged() const { return m_workerValuesChanged; }
    bool IsWorkerReset() const { return m_workerReset; }

    // Guards everything pending; the worker's TakePending holds it.
    System::CCriticalSection& GetCoreLock() { return m_coreLock; }
    // Guards the owner's results and published objects, and the deferred releases.
    System::CCriticalSection& GetOutputLock() { return m_outputLock; }
    // With the output lock held.
    void DeferRelease(void* object, ReleaseFunction release);
    // Worker, initialisation and destruction: releases outside the lock, in the order deferred.
    void RunDeferredReleases();

    int GetPendingCapacity() const;
    // Processing thread: the samples each buffer holds, as Configure left them.
    int GetBufferCapacity() const { return m_inPlaceCapacity; }

private:
    struct CRelease
    {
        void* object;
        ReleaseFunction release;
    };
    // What the processing thread keeps while the core lock is busy, as a block of its own built by the
    // pending block's rules. Kept silence turns what is pending silent as well; when the kept samples
    // dropped what came before them (an overflow), they replace whatever is pending. The kept values are
    // a member of their own, away from what every block reads.
    struct CKept
    {
        CBlock samples;
        bool silencesPending = false;
        bool replacesPending = false;
        bool reset = false;
        bool valuesChanged = false;
    };

    // Where a block's samples go in a buffer: after offset, count of them (the newest, skip fewer than the
    // block), and whether what the buffer held was dropped to make room.
    struct CRoom
    {
        int offset = 0;
        int count = 0;
        int skip = 0;
        bool dropped = false;
    };
    // A block written in place, between BeginBlockInPlace and EndBlockInPlace.
    struct CInPlace
    {
        CBlock* target = nullptr;
        CRoom room;
        bool locked = false;
        bool committed = false;
    };

    // Core lock held: everything kept goes to the pending side as if it had arrived now, in order.
    void HandOverKept();
    // Appends to a block by the queue's rules; true when what it held (samples or silence) was dropped to
    // make room.
    bool AppendSamples(CBlock& target, const Containers::IConstVector<IAudioStream>& inputs, int sampleCount);
    // Makes room in a block by the queue's rules for sampleCount more samples and sizes its buffers to hold
    // them; the caller then writes them at the room's offset.
    static CRoom MakeRoom(CBlock& target, int sampleCount);
    // A view of a stretch of a buffer, not owning, not silent.
    static void PointView(CAudioStream& view, CDynamicAudioStream& channel, int offset, int size);
    // Turns a block silent with its samples and the silence before them, plus sampleCount, saturating: a
    // stalled worker must not overflow the count.
    static void AppendSilence(CBlock& target, int sampleCount);
    // Silent samples at the start of a block.
    static int LeadingSilence(const CBlock& block) { return block.silent ? block.sampleCount : block.silenceBefore; }

    // What the processing thread reads in every block comes first and together: a block that starts cold
    // after the host's sleep then reads a few cache lines of the queue, not one in each of its parts.
    System::CCriticalSection m_coreLock;
    // Guarded by the core lock.
    CBlock m_pendingBlock;
    // Processing thread only: the counts of GetQueuedSamples and GetQueuedChanges.
    std::uint32_t m_queued = 0;
    std::uint32_t m_changes = 0;
    // Guarded by the core lock: the counts as far as they reached the pending side.
    std::uint32_t m_pendingQueued = 0;
    std::uint32_t m_pendingChanges = 0;
    // Written at the worker's take: the queued count it covered.
    std::atomic<std::uint32_t> m_taken{0};
    std::uint32_t m_takenChanges = 0;
    // Processing thread only.
    CInPlace m_inPlace;
    // What every buffer holds, as Configure left it: the worker swaps the buffers themselves under the lock.
    int m_inPlaceCapacity = 0;
    CKept m_kept;
    std::unique_ptr<System::IPoolWorkerTask> m_task;
    System::CWorkerThreadsPool* m_taskPool = nullptr;
    // Guarded by the core lock. Whether any of the pending values is flagged dirty.
    bool m_pendingValuesChanged = false;
    bool m_valuesReceived = false;
    bool m_resetRequested = false;
    int m_capacityFactor = 2;
    // Processing thread only.
    std::vector<CAudioStream> m_views;
    std::vector<CAudioStream> m_keptViews;
    // The newest stretch of a block longer than the buffers.
    std::vector<CAudioStream> m_sourceViews;

    CBlock m_workerBlock;
    CFilterProperties m_workerValues;
    bool m_workerValuesChanged = false;
    bool m_workerReset = false;
    System::CCriticalSection m_outputLock;
    // Guarded by the core lock.
    CFilterProperties m_pendingValues;
    // Processing thread only: the values kept while the core lock was busy.
    CFilterProperties m_keptValues;
    // Guarded by the output lock; the second list is only touched by the thread running the releases.
    std::vector<CRelease> m_releases;
    std::vector<CRelease> m_running;
};

} // namespace Tessik::Audio::DSP
