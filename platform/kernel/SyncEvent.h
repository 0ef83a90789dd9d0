// A kernel event: manual or automatic reset, waited on with a time-out in milliseconds.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Tessik::Platform {

class CSyncEvent
{
public:
    CSyncEvent(bool manualReset, bool signalled);
    CSyncEvent(const CSyncEvent&) = delete;
    CSyncEvent& operator=(const CSyncEvent&) = delete;

    // Manual reset wakes every waiter; automatic reset wakes one.
    void Set();
    void Reset();
    // -1 waits without limit, 0 only polls. The deadline is computed once, so spurious wake-ups do not
    // extend it. An automatic-reset event is cleared by a wait that returns true.
    bool Wait(int timeoutMs);

private:
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_signalled;
    const bool m_manualReset;
};

} // namespace Tessik::Platform
