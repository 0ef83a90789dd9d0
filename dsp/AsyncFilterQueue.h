// The hand-over between the audio thread and a filter's worker task: blocks of samples, changed input
// values and reset requests queued under a short lock, and objects whose release is deferred to the
// worker so that the publishing thread never frees memory. It knows nothing about what the worker computes.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/WorkerThreadsPool.h"
#include "dsp/DynamicAudioStream.h"
#include "dsp/Filter.h"
#include "dsp/FilterProperties.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::DSP {

class CAsyncFilterQueue
{
public:
    struct CBlock
    {
        int sampleCount = 0;
        std::vector<CDynamicAudioStream> channels;
        bool silent = false;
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
    // Wakes the worker task when there is one; safe on the audio thread.
    void SignalWorker();
    // After a change of the sample rate the worker must apply every input value again: flags them all,
    // once values have been received.
    void FlagAllPendingParams();

    // Audio thread. A block longer than the buffers hold drops what is pending: the newest samples win.
    bool QueueBlock(const CFilterProcessData& block);
    bool QueueBlock(const Containers::IConstVector<IAudioStream>* inputs, int sampleCount);
    bool QueueSilence(int sampleCount);
    // Any thread; true when the request is new (requests before the worker runs collapse into one).
    bool RequestReset();
    bool MergeValues(const IConstFilterProperties& values);

    // Worker: takes everything pending into the worker block, values and reset flag.
    void TakePending();
    const CBlock& GetWorkerBlock() const { return m_workerBlock; }
    const CFilterProperties& GetWorkerValues() const { return m_workerValues; }
    bool IsWorkerReset() const { return m_workerReset; }

    // Guards the owner's results and published objects, and the deferred releases.
    System::CCriticalSection& GetOutputLock() { return m_outputLock; }
    // With the output lock held.
    void DeferRelease(void* object, ReleaseFunction release);
    // Worker, initialisation and destruction: releases outside the lock, in the order deferred.
    void RunDeferredReleases();

    int GetPendingCapacity() const;

private:
    struct CRelease
    {
        void* object;
        ReleaseFunction release;
    };

    CBlock m_workerBlock;
    CFilterProperties m_workerValues;
    bool m_workerReset = false;
    System::CCriticalSection m_coreLock;
    System::CCriticalSection m_outputLock;
    std::unique_ptr<System::IPoolWorkerTask> m_task;
    // Guarded by the core lock.
    CBlock m_pendingBlock;
    CFilterProperties m_pendingValues;
    bool m_valuesReceived = false;
    bool m_resetRequested = false;
    // Guarded by the output lock; the second list is only touched by the thread running the releases.
    std::vector<CRelease> m_releases;
    std::vector<CRelease> m_running;
    std::vector<CAudioStream> m_views;
    int m_capacityFactor = 2;
};

} // namespace Tessik::Audio::DSP
