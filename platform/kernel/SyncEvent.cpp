#include "platform/kernel/SyncEvent.h"

#include <chrono>

namespace Tessik::Platform {

CSyncEvent::CSyncEvent(bool manualReset, bool signalled) : m_signalled(signalled), m_manualReset(manualReset)
{
}

void CSyncEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    // Notified under the mutex: a waiter that returns may destroy the event at once.
    if (m_manualReset)
        m_condition.notify_all();
    else
        m_condition.notify_one();
}

void CSyncEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool CSyncEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto signalled = [this] { return m_signalled; };
    bool result;
    if (timeoutMs < 0) {
        m_condition.wait(lock, signalled);
        result = true;
    } else if (timeoutMs == 0) {
        // A poll: an expired wait_until still enters the kernel and may give up the processor.
        result = m_signalled;
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        result = m_condition.wait_until(lock, deadline, signalled);
    }
    if (result && !m_manualReset)
        m_signalled = false;
    return result;
}

} // namespace Tessik::Platform
