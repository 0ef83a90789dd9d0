/*
 * Routes MIDI events by the calling thread. Between BeginBlock and EndBlock, Send on the block's
 * thread bypasses the ring; other calls queue in it. Both block calls must come from the thread
 * that runs the plug-in, around its processing.
 */
#include "pluginhost/vst2/VSTMidiHandOver.h"

#include <algorithm>

namespace Tessik::Audio::VSTHost {

// At least one slot, so the modulo by m_capacity cannot divide by zero.
CVSTMidiHandOver::CVSTMidiHandOver(int capacity)
    : m_blockPending(std::max(capacity, 1)),
      m_ring(std::make_unique<MIDI::CMIDIEvent[]>(static_cast<std::size_t>(std::max(capacity, 1)))),
      m_capacity(static_cast<std::size_t>(std::max(capacity, 1)))
{
    static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the audio thread must not lock");
}

void CVSTMidiHandOver::BeginBlock(MIDI::IMIDITarget* target)
{
    m_target = target;
    m_blockThread.store(std::this_thread::get_id(), std::memory_order_release);
    if (target == nullptr)
        return;
    // Events held back by earlier blocks go out before those in the ring.
    if (m_blockPending.GetCount() > 0) {
        target->SendEvents(m_blockPending.GetEvents());
        m_blockPending.Clear();
    }
    const std::size_t tail = m_tail.load(std::memory_order_acquire);
    std::size_t head = m_head.load(std::memory_order_relaxed);
    for (; head != tail; ++head)
        target->SendEvent(m_ring[head % m_capacity]);
    m_head.store(head, std::memory_order_release);
}

void CVSTMidiHandOver::EndBlock()
{
    // A default id matches no running thread, so later calls to Send take the ring.
    m_blockThread.store(std::thread::id(), std::memory_order_release);
    m_target = nullptr;
}

bool CVSTMidiHandOver::InBlockOnThisThread() const
{
    return m_blockThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool CVSTMidiHandOver::Send(const MIDI::IConstMIDIEvent& event)
{
    if (InBlockOnThisThread())
        return m_target != nullptr ? m_target->SendEvent(event) : m_blockPending.SendEvent(event);
    m_producerLock.Lock();
    // The counters run on and are reduced only on access: with capacity 4, tail 6 and head 2 mean
    // full.
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    const bool room = tail - m_head.load(std::memory_order_acquire) < m_capacity;
    if (room) {
        m_ring[tail % m_capacity] = MIDI::CMIDIEvent(event);
        // Published after the slot is written, so the consumer cannot read a half-written event.
        m_tail.store(tail + 1, std::memory_order_release);
    }
    m_producerLock.Unlock();
    return room;
}

int CVSTMidiHandOver::GetWaitingCount() const
{
    const std::size_t waiting = m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire);
    return static_cast<int>(waiting) + m_blockPending.GetCount();
}

} // namespace Tessik::Audio::VSTHost
