// A bounded queue for many producers and one consumer that never waits and never allocates after it is made:
// each slot's sequence number says whose turn it is, a producer claims a slot with one compare-and-swap and a
// full queue refuses. The audio thread's hand-overs use it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace Tessik::Core {

template <class T>
class TBoundedQueue
{
public:
    // Room for at least capacity records: the capacity rounded up to a power of two (2 at least).
    explicit TBoundedQueue(std::size_t capacity)
    {
        std::size_t size = 2;
        while (size < capacity)
            size <<= 1;
        m_mask = size - 1;
        m_slots = std::make_unique<CSlot[]>(size);
        // Slot i is free for the record numbered i; taking it frees it for record i + size.
        for (std::size_t i = 0; i < size; ++i)
            m_slots[i].sequence.store(i, std::memory_order_relaxed);
    }
    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    std::size_t Capacity() const { return m_mask + 1; }

    // Any thread: false when the queue is full.
    bool Push(const T& record)
    {
        std::size_t position = m_tail.load(std::memory_order_relaxed);
        for (;;) {
            CSlot& slot = m_slots[position & m_mask];
            const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
            if (difference == 0) {
                if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    slot.record = record;
                    slot.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (difference < 0) {
                return false; // the consumer has not freed this slot yet
            } else {
                position = m_tail.load(std::memory_order_relaxed);
            }
        }
    }
    // The one consumer: the oldest record, false when none is complete yet.
    bool Pop(T& record)
    {
        const std::size_t position = m_head.load(std::memory_order_relaxed);
        CSlot& slot = m_slots[position & m_mask];
        if (slot.sequence.load(std::memory_order_acquire) != position + 1)
            return false;
        record = slot.record;
        m_head.store(position + 1, std::memory_order_relaxed);
        slot.sequence.store(position + m_mask + 1, std::memory_order_release);
        return true;
    }
    // The consumer's view: whether the oldest slot holds no complete record.
    bool IsEmpty() const
    {
        const std::size_t position = m_head.load(std::memory_order_relaxed);
        return m_slots[position & m_mask].sequence.load(std::memory_order_acquire) != position + 1;
    }

private:
    struct CSlot
    {
        std::atomic<std::size_t> sequence{0};
        T record{};
    };
    std::size_t m_mask = 1;
    std::unique_ptr<CSlot[]> m_slots;
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

} // namespace Tessik::Core
