#include "core/RealTimeInvoker.h"

namespace Tessik::System {

CRealTimeInvoker::CRealTimeInvoker(IThreadInvoker* target, int capacity) : m_target(target)
{
    std::size_t size = 2;
    while (size < static_cast<std::size_t>(capacity > 0 ? capacity : 1))
        size <<= 1;
    m_mask = size - 1;
    m_slots = std::make_unique<CSlot[]>(size);
    for (std::size_t i = 0; i < size; ++i) {
        m_slots[i].sequence.store(i, std::memory_order_relaxed);
        m_slots[i].command = nullptr;
    }
}

bool CRealTimeInvoker::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return m_target != nullptr && m_target->Invoke(command, destroyAfter);
}

bool CRealTimeInvoker::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    if (command == nullptr || m_target == nullptr)
        return false;
    // An owned command was allocated by its caller, who is therefore no real-time thread.
    if (destroyAfter)
        return m_target->InvokeAsync(command, true);
    return Push(command);
}

bool CRealTimeInvoker::IsInvokerThread() const
{
    return m_target != nullptr && m_target->IsInvokerThread();
}

// A bounded queue for many producers and one consumer: each slot's sequence says whose turn it is.
bool CRealTimeInvoker::Push(Core::ICommand* command)
{
    std::size_t position = m_tail.load(std::memory_order_relaxed);
    for (;;) {
        CSlot& slot = m_slots[position & m_mask];
        const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
        if (difference == 0) {
            if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                slot.command = command;
                slot.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (difference < 0) {
            return false;
        } else {
            position = m_tail.load(std::memory_order_relaxed);
        }
    }
}

Core::ICommand* CRealTimeInvoker::Pop()
{
    const std::size_t position = m_head.load(std::memory_order_relaxed);
    CSlot& slot = m_slots[position & m_mask];
    const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
    if (sequence != position + 1)
        return nullptr;
    Core::ICommand* command = slot.command;
    m_head.store(position + 1, std::memory_order_relaxed);
    slot.sequence.store(position + m_mask + 1, std::memory_order_release);
    return command;
}

bool CRealTimeInvoker::IsEmpty() const
{
    const std::size_t position = m_head.load(std::memory_order_relaxed);
    return m_slots[position & m_mask].sequence.load(std::memory_order_acquire) != position + 1;
}

void CRealTimeInvoker::Flush()
{
    if (m_target == nullptr || IsEmpty())
        return;
    if (m_target->IsInvokerThread()) {
        Drain();
        return;
    }
    if (!m_drainQueued.exchange(true) && !m_target->InvokeAsync(&m_drain, false))
        m_drainQueued.store(false);
}

void CRealTimeInvoker::Drain()
{
    // Cleared first: a command queued while this runs gets a drain of its own.
    m_drainQueued.store(false);
    while (Core::ICommand* command = Pop())
        command->Execute();
}

} // namespace Tessik::System
