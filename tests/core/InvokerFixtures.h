// Commands that count their runs and deletions, and a pump for the calling thread's queue.
#pragma once

#include "core/Command.h"
#include "platform/win/MessageQueue.h"

#include <atomic>

namespace InvokerFixtures {

struct Counters
{
    std::atomic<int> runs{0};
    std::atomic<int> deletions{0};
    std::atomic<Tessik::Win::DWORD> lastThread{0};
};

class CountingCommand : public Tessik::Core::ICommand
{
public:
    explicit CountingCommand(Counters& counters) : m_counters(counters) {}
    ~CountingCommand() override { ++m_counters.deletions; }
    void Execute() override
    {
        m_counters.lastThread = Tessik::Win::GetCurrentThreadId();
        ++m_counters.runs;
    }

private:
    Counters& m_counters;
};

// Dispatches what is queued now; returns the number of messages.
inline int PumpPending()
{
    using namespace Tessik::Win;
    MSG msg;
    int count = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

} // namespace InvokerFixtures
