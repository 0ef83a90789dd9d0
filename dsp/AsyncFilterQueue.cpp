#include "dsp/AsyncFilterQueue.h"

#include <climits>

namespace Tessik::Audio::DSP {

CAsyncFilterQueue::~CAsyncFilterQueue()
{
    DeleteWorkerTask();
    RunDeferredReleases();
}

void CAsyncFilterQueue::Configure(int channels, int maxBlockSize, int capacityFactor)
{
    m_capacityFactor = capacityFactor > 0 ? capacityFactor : 1;
    if (channels < 0)
        channels = 0;
    const long long product = static_cast<long long>(maxBlockSize) * m_capacityFactor;
    const int size = product > 0 && product <= INT_MAX ? static_cast<int>(product) : 256;
    for (CBlock* block : {&m_pendingBlock, &m_workerBlock}) {
        block->channels.resize(static_cast<size_t>(channels));
        for (CDynamicAudioStream& channel : block->channels)
            channel.SetCount(size);
        block->sampleCount = 0;
    }
    m_views.resize(static_cast<size_t>(channels));
}

void CAsyncFilterQueue::SetValueDescriptions(const IFilter& filter)
{
    m_pendingValues.ResizeToFilter(filter);
    m_workerValues.ResizeToFilter(filter);
}

void CAsyncFilterQueue::ReserveReleases(int count)
{
    if (count < 0)
        count = 0;
    Core::CLockGuard guard(m_outputLock);
    m_releases.reserve(static_cast<size_t>(count));
    m_running.reserve(static_cast<size_t>(count));
}

void CAsyncFilterQueue::CreateWorkerTask(Core::ICommand* command, System::CWorkerThreadsPool* pool)
{
    if (m_task || !command)
        return;
    System::CWorkerThreadsPool& target = pool ? *pool : System::CWorkerThreadsPool::GetSharedPool();
    m_task.reset(target.CreateTask(command, false));
}

void CAsyncFilterQueue::DeleteWorkerTask()
{
    m_task.reset();
}

void CAsyncFilterQueue::SignalWorker()
{
    if (m_task)
        m_task->Trigger();
}

void CAsyncFilterQueue::FlagAllPendingParams()
{
    Core::CLockGuard guard(m_coreLock);
    if (!m_valuesReceived)
        return;
    IDirtyFlags& flags = m_pendingValues.GetDirty(kParamsKind);
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.Get(i).SetDirty();
}

bool CAsyncFilterQueue::QueueBlock(const CFilterProcessData& block)
{
    return QueueBlock(block.inputs, block.sampleCount);
}

bool CAsyncFilterQueue::QueueBlock(const Containers::IConstVector<IAudioStream>* inputs, int sampleCount)
{
    if (!inputs || inputs->GetCount() < 1 || sampleCount < 1)
        return false;
    long long capacity = static_cast<long long>(m_capacityFactor) * sampleCount;

    Core::CLockGuard guard(m_coreLock);
    CBlock& pending = m_pendingBlock;
    if (!pending.channels.empty() && pending.channels[0].GetCapacity() > capacity)
        capacity = pending.channels[0].GetCapacity();
    // Silence waiting in the queue is dropped when sound arrives.
    if (pending.silent) {
        pending.sampleCount = 0;
        pending.silent = false;
    }
    long long total = static_cast<long long>(sampleCount) + pending.sampleCount;
    if (total > capacity) {
        pending.sampleCount = 0;
        total = sampleCount < capacity ? sampleCount : capacity;
    }
    for (size_t i = 0; i < pending.channels.size(); ++i) {
        CDynamicAudioStream& channel = pending.channels[i];
        channel.SetCount(static_cast<int>(total));
        channel.SetSilent(false);
        CAudioStream& view = m_views[i];
        view.SetBuffer(channel.GetData(), false);
        view.SetOffset(pending.sampleCount);
        view.SetSize(sampleCount);
        view.SetStride(channel.GetStride());
        view.SetSilent(false);
    }
    CAudioStreams views(static_cast<int>(m_views.size()), m_views.data(), false);
    CAudioStreams::CopyRepeatLast(*inputs, views, sampleCount);
    pending.sampleCount = static_cast<int>(total);
    return true;
}

bool CAsyncFilterQueue::QueueSilence(int sampleCount)
{
    if (sampleCount < 1)
        return false;
    Core::CLockGuard guard(m_coreLock);
    // Samples already pending count as silence from now on; a stalled worker must not overflow the count.
    const long long total = static_cast<long long>(m_pendingBlock.sampleCount) + sampleCount;
    m_pendingBlock.sampleCount = total < INT_MAX ? static_cast<int>(total) : INT_MAX;
    m_pendingBlock.silent = true;
    return true;
}

bool CAsyncFilterQueue::RequestReset()
{
    Core::CLockGuard guard(m_coreLock);
    const bool wasRequested = m_resetRequested;
    m_resetRequested = true;
    return !wasRequested;
}

bool CAsyncFilterQueue::MergeValues(const IConstFilterProperties& values)
{
    Core::CLockGuard guard(m_coreLock);
    const bool changed = m_pendingValues.AssignChanged(values);
    if (changed)
        m_valuesReceived = true;
    return changed;
}

void CAsyncFilterQueue::TakePending()
{
    Core::CLockGuard guard(m_coreLock);
    // The audio thread waits for this section: without changes the copy would give the same values.
    if (IsAnyDirty(m_pendingValues)) {
        m_workerValues = m_pendingValues;
        m_pendingValues.ClearDirty();
    } else {
        m_workerValues.ClearDirty();
    }
    m_workerReset = m_resetRequested;
    m_resetRequested = false;

    CBlock& pending = m_pendingBlock;
    m_workerBlock.sampleCount = pending.sampleCount;
    m_workerBlock.silent = pending.silent;
    // The samples change hands by exchanging buffers; the pending side refills its new one from the
    // start. A silent block is fed as a count: its buffers hold nothing to hand over.
    if (!pending.silent)
        for (size_t i = 0; i < pending.channels.size() && i < m_workerBlock.channels.size(); ++i)
            pending.channels[i].Swap(m_workerBlock.channels[i]);
    // The silent flag stays until the next real block clears it.
    pending.sampleCount = 0;
}

void CAsyncFilterQueue::DeferRelease(void* object, ReleaseFunction release)
{
    m_releases.push_back({object, release});
}

void CAsyncFilterQueue::RunDeferredReleases()
{
    {
        Core::CLockGuard guard(m_outputLock);
        if (m_releases.empty())
            return;
        // The running list is empty with room reserved: swapping moves the entries without allocating.
        m_releases.swap(m_running);
    }
    for (const CRelease& entry : m_running)
        if (entry.object && entry.release)
            entry.release(entry.object);
    m_running.clear();
}

int CAsyncFilterQueue::GetPendingCapacity() const
{
    return m_pendingBlock.channels.empty() ? 0 : m_pendingBlock.channels[0].GetCapacity();
}

} // namespace Tessik::Audio::DSP
