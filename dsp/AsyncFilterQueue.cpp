#include "dsp/AsyncFilterQueue.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace Tessik::Audio::DSP {

CAsyncFilterQueue::~CAsyncFilterQueue()
{
    DeleteWorkerTask();
    RunDeferredReleases();
}

void CAsyncFilterQueue::Configure(int channels, int maxBlockSize, int capacityFactor)
{
    {
        // Values and a reset kept while the lock was busy survive; the samples go with the pending ones.
        Core::CLockGuard guard(m_coreLock);
        HandOverKept();
    }
    m_capacityFactor = capacityFactor > 0 ? capacityFactor : 1;
    if (channels < 0)
        channels = 0;
    const long long product = static_cast<long long>(maxBlockSize) * m_capacityFactor;
    const int size = product > 0 && product <= INT_MAX ? static_cast<int>(product) : 256;
    // The kept samples never exceed what the pending buffers hold: the same size, so nothing is allocated
    // when they are kept or handed over.
    for (CBlock* block : {&m_pendingBlock, &m_workerBlock, &m_kept.samples}) {
        block->channels.resize(static_cast<size_t>(channels));
        for (CDynamicAudioStream& channel : block->channels)
            channel.SetCount(size);
        block->sampleCount = 0;
        block->silenceBefore = 0;
    }
    m_inPlaceCapacity = channels > 0 ? m_pendingBlock.channels[0].GetCapacity() : 0;
    m_views.resize(static_cast<size_t>(channels));
    m_keptViews.resize(static_cast<size_t>(channels));
    m_sourceViews.resize(static_cast<size_t>(channels));
}

void CAsyncFilterQueue::SetValueDescriptions(const IFilter& filter)
{
    m_pendingValues.ResizeToFilter(filter);
    m_workerValues.ResizeToFilter(filter);
    m_keptValues.ResizeToFilter(filter);
    // Resizing may drop flagged values.
    m_pendingValuesChanged = IsAnyDirty(m_pendingValues);
    m_workerValuesChanged = IsAnyDirty(m_workerValues);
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
    m_taskPool = &target;
}

void CAsyncFilterQueue::DeleteWorkerTask()
{
    m_task.reset();
}

void CAsyncFilterQueue::SignalWorker(bool mayWait, int gatherMicroseconds)
{
    if (!m_task)
        return;
    if (mayWait)
        m_task->TriggerBatched(gatherMicroseconds);
    else
        m_task->Trigger();
}

void CAsyncFilterQueue::MarkWorkerPending()
{
    if (m_task)
        m_task->MarkPending();
}

void CAsyncFilterQueue::FlagAllPendingParams()
{
    Core::CLockGuard guard(m_coreLock);
    if (!m_valuesReceived)
        return;
    IDirtyFlags& flags = m_pendingValues.GetDirty(kParamsKind);
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.Get(i).SetDirty();
    m_pendingValuesChanged = m_pendingValuesChanged || flags.GetCount() > 0;
}

bool CAsyncFilterQueue::QueueBlock(const CFilterProcessData& block)
{
    return QueueBlock(block.inputs, block.sampleCount);
}

bool CAsyncFilterQueue::QueueBlock(const Containers::IConstVector<IAudioStream>* inputs, int sampleCount)
{
    if (!inputs || inputs->GetCount() < 1 || sampleCount < 1)
        return false;
    CTryLockGuard guard(m_coreLock);
    m_queued += static_cast<std::uint32_t>(sampleCount);
    if (guard.IsLocked()) {
        HandOverKept();
        if (AppendSamples(m_pendingBlock, *inputs, sampleCount))
            ++m_changes;
        m_pendingQueued = m_queued;
        m_pendingChanges = m_changes;
        return true;
    }
    if (AppendSamples(m_kept.samples, *inputs, sampleCount)) {
        m_kept.replacesPending = true;
        m_kept.silencesPending = false;
        ++m_changes;
    }
    return true;
}

bool CAsyncFilterQueue::QueueSilence(int sampleCount)
{
    if (sampleCount < 1)
        return false;
    CTryLockGuard guard(m_coreLock);
    ++m_changes;
    if (guard.IsLocked()) {
        HandOverKept();
        // Samples already pending count as silence from now on.
        AppendSilence(m_pendingBlock, sampleCount);
    } else {
        AppendSilence(m_kept.samples, sampleCount);
        m_kept.silencesPending = true;
    }
    return true;
}

bool CAsyncFilterQueue::RequestReset()
{
    CTryLockGuard guard(m_coreLock);
    ++m_changes;
    if (guard.IsLocked())
        HandOverKept();
    bool& requested = guard.IsLocked() ? m_resetRequested : m_kept.reset;
    const bool wasRequested = requested;
    requested = true;
    return !wasRequested;
}

bool CAsyncFilterQueue::MergeValues(const IConstFilterProperties& values)
{
    CTryLockGuard guard(m_coreLock);
    if (!guard.IsLocked()) {
        const bool changed = m_keptValues.AssignChanged(values);
        m_kept.valuesChanged = m_kept.valuesChanged || changed;
        m_changes += changed ? 1 : 0;
        return changed;
    }
    HandOverKept();
    const bool changed = m_pendingValues.AssignChanged(values);
    if (changed) {
        m_valuesReceived = true;
        m_pendingValuesChanged = true;
        m_pendingChanges = ++m_changes;
    }
    return changed;
}

void CAsyncFilterQueue::HandOverKept()
{
    CKept& kept = m_kept;
    if (kept.valuesChanged) {
        if (m_pendingValues.AssignChanged(m_keptValues)) {
            m_valuesReceived = true;
            m_pendingValuesChanged = true;
        }
        m_keptValues.ClearDirty();
        kept.valuesChanged = false;
    }
    if (kept.reset) {
        m_resetRequested = true;
        kept.reset = false;
    }
    if (kept.replacesPending) {
        m_pendingBlock.sampleCount = 0;
        m_pendingBlock.silent = false;
        m_pendingBlock.silenceBefore = 0;
        kept.replacesPending = false;
    }
    CBlock& samples = kept.samples;
    // The kept silence comes after whatever is pending, and turns it silent as it would have.
    if (kept.silencesPending) {
        AppendSilence(m_pendingBlock, LeadingSilence(samples));
        kept.silencesPending = false;
    }
    const int count = samples.silent ? 0 : samples.sampleCount;
    if (count > 0) {
        for (size_t i = 0; i < m_keptViews.size() && i < samples.channels.size(); ++i)
            PointView(m_keptViews[i], samples.channels[i], 0, count);
        const CAudioStreams streams(static_cast<int>(m_keptViews.size()), m_keptViews.data(), false);
        // After the worker's take nothing is pending, so the kept samples follow exactly as their blocks
        // would have; behind samples still pending they follow or, when they do not fit, replace them.
        AppendSamples(m_pendingBlock, streams, count);
    }
    samples.sampleCount = 0;
    samples.silent = false;
    samples.silenceBefore = 0;
    // Everything queued so far is pending or taken now.
    m_pendingQueued = m_queued;
    m_pendingChanges = m_changes;
}

CAsyncFilterQueue::CRoom CAsyncFilterQueue::MakeRoom(CBlock& target, int sampleCount)
{
    CRoom room;
    // The buffers keep the size Configure gave them: growing here would allocate on the audio thread.
    const int capacity = target.channels.empty() ? 0 : target.channels[0].GetCapacity();
    // Silence waiting in the queue stays ahead of the sound that follows it.
    if (target.silent) {
        target.silenceBefore = target.sampleCount;
        target.sampleCount = 0;
        target.silent = false;
    }
    // Of a block longer than the buffers only the newest samples are kept.
    room.skip = sampleCount > capacity ? sampleCount - capacity : 0;
    room.count = sampleCount - room.skip;
    long long total = static_cast<long long>(room.count) + target.sampleCount;
    const bool droppedSamples = total > capacity && target.sampleCount > 0;
    // Silence before dropped samples goes with them.
    const bool droppedSilence = target.silenceBefore > 0 && (droppedSamples || room.skip > 0);
    if (total > capacity) {
        target.sampleCount = 0;
        total = room.count;
    }
    if (droppedSilence)
        target.silenceBefore = 0;
    room.offset = target.sampleCount;
    room.dropped = droppedSamples || droppedSilence;
    for (CDynamicAudioStream& channel : target.channels) {
        channel.SetCount(static_cast<int>(total));
        channel.SetSilent(false);
    }
    return room;
}

bool CAsyncFilterQueue::AppendSamples(CBlock& target, const Containers::IConstVector<IAudioStream>& inputs,
                                      int sampleCount)
{
    const CRoom room = MakeRoom(target, sampleCount);
    const int skip = room.skip;
    sampleCount = room.count;
    const int channels = static_cast<int>(std::min(target.channels.size(), m_views.size()));
    const int sources = inputs.GetCount();
    // The common block, plain samples that fit, is copied straight into each buffer; anything else goes
    // through views by the general rules. Channels beyond the inputs repeat the last input.
    bool plain = skip == 0 && sources > 0;
    for (int i = 0; plain && i < channels; ++i) {
        const IAudioStream& source = inputs.Get(std::min(i, sources - 1));
        plain = source.GetStride() == 1 && !source.IsSilent() && source.GetConstData() != nullptr &&
                source.GetSize() >= sampleCount;
    }
    for (int i = 0; i < channels; ++i) {
        CDynamicAudioStream& channel = target.channels[static_cast<size_t>(i)];
        if (plain) {
            float* to = channel.GetData() + room.offset;
            const float* from = inputs.Get(std::min(i, sources - 1)).GetConstData();
            if (sampleCount > 0 && from != to)
                std::memmove(to, from, sizeof(float) * static_cast<std::size_t>(sampleCount));
        } else {
            PointView(m_views[static_cast<size_t>(i)], channel, room.offset, sampleCount);
        }
    }
    if (!plain) {
        CAudioStreams views(static_cast<int>(m_views.size()), m_views.data(), false);
        if (skip == 0) {
            CAudioStreams::CopyRepeatLast(inputs, views, sampleCount);
        } else {
            const int count = std::min(sources, static_cast<int>(m_sourceViews.size()));
            for (int i = 0; i < count; ++i) {
                const IAudioStream& source = inputs.Get(i);
                const int stride = source.GetStride();
                m_sourceViews[static_cast<size_t>(i)] =
                    CAudioStream(const_cast<float*>(source.GetConstData()) + static_cast<std::ptrdiff_t>(skip) * stride,
                                 std::max(0, std::min(sampleCount, source.GetSize() - skip)), 0, stride);
            }
            const CAudioStreams sourceViews(count, m_sourceViews.data(), false);
            CAudioStreams::CopyRepeatLast(sourceViews, views, sampleCount);
        }
    }
    target.sampleCount = room.offset + sampleCount;
    return room.dropped;
}

bool CAsyncFilterQueue::CanTakeBlockInPlace(int sampleCount) const
{
    return m_inPlace.target == nullptr && sampleCount >= 1 && sampleCount <= m_inPlaceCapacity;
}

bool CAsyncFilterQueue::BeginBlockInPlace(int sampleCount)
{
    if (!CanTakeBlockInPlace(sampleCount))
        return false;
    const bool locked = m_coreLock.TryLock();
    if (locked)
        HandOverKept();
    CBlock& target = locked ? m_pendingBlock : m_kept.samples;
    // The buffers change hands with the worker's: the one at hand must hold the whole block.
    if (target.channels.empty() || target.channels[0].GetCapacity() < sampleCount) {
        if (locked)
            m_coreLock.Unlock();
        return false;
    }
    m_inPlace.locked = locked;
    m_inPlace.target = &target;
    m_inPlace.room = MakeRoom(target, sampleCount);
    return true;
}

float* CAsyncFilterQueue::GetInPlaceTarget(int channel)
{
    CBlock* target = m_inPlace.target;
    if (target == nullptr || channel < 0 || channel >= static_cast<int>(target->channels.size()))
        return nullptr;
    return target->channels[static_cast<size_t>(channel)].GetData() + m_inPlace.room.offset;
}

void CAsyncFilterQueue::CommitBlockInPlace()
{
    CBlock* target = m_inPlace.target;
    if (target == nullptr || m_inPlace.committed)
        return;
    target->sampleCount = m_inPlace.room.offset + m_inPlace.room.count;
    m_queued += static_cast<std::uint32_t>(m_inPlace.room.count);
    m_changes += m_inPlace.room.dropped ? 1 : 0;
    if (!m_inPlace.locked && m_inPlace.room.dropped) {
        m_kept.replacesPending = true;
        m_kept.silencesPending = false;
    }
    if (m_inPlace.locked) {
        m_pendingQueued = m_queued;
        m_pendingChanges = m_changes;
    }
    m_inPlace.committed = true;
}

void CAsyncFilterQueue::EndBlockInPlace()
{
    if (m_inPlace.target == nullptr)
        return;
    if (m_inPlace.locked)
        m_coreLock.Unlock();
    m_inPlace = CInPlace();
}

void CAsyncFilterQueue::PointView(CAudioStream& view, CDynamicAudioStream& channel, int offset, int size)
{
    view.SetBuffer(channel.GetData(), false);
    view.SetOffset(offset);
    view.SetSize(size);
    view.SetStride(channel.GetStride());
    view.SetSilent(false);
}

void CAsyncFilterQueue::AppendSilence(CBlock& target, int sampleCount)
{
    const long long total =
        static_cast<long long>(target.sampleCount) + (target.silent ? 0 : target.silenceBefore) + sampleCount;
    target.sampleCount = total < INT_MAX ? static_cast<int>(total) : INT_MAX;
    target.silent = true;
    target.silenceBefore = 0;
}

void CAsyncFilterQueue::HandOverKeptNow()
{
    Core::CLockGuard guard(m_coreLock);
    HandOverKept();
}

void CAsyncFilterQueue::TakePending()
{
    Core::CLockGuard guard(m_coreLock);
    // Kept short, the audio thread keeps its calls aside meanwhile: without changes the copy would give
    // the same values. The flags are only walked when values changed: a run for samples alone touches none.
    if (m_pendingValuesChanged) {
        m_workerValues = m_pendingValues;
        m_pendingValues.ClearDirty();
        m_pendingValuesChanged = false;
        m_workerValuesChanged = true;
    } else if (m_workerValuesChanged) {
        m_workerValues.ClearDirty();
        m_workerValuesChanged = false;
    }
    m_workerReset = m_resetRequested;
    m_resetRequested = false;
    m_taken.store(m_pendingQueued, std::memory_order_release);
    m_takenChanges = m_pendingChanges;

    CBlock& pending = m_pendingBlock;
    m_workerBlock.sampleCount = pending.sampleCount;
    m_workerBlock.silent = pending.silent;
    m_workerBlock.silenceBefore = pending.silenceBefore;
    pending.silenceBefore = 0;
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
