// A 32-bit word that threads sleep on until another thread changes it, over the kernel's futex: the
// sleep has no time-out and is not preceded by spinning or yielding. The word counts its sleepers, so a
// wake with nobody asleep is an atomic load and no system call, which keeps a wake from the audio thread
// cheap in the common case of a worker that is busy already.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

namespace Tessik::System {

class CFutexWord
{
public:
    explicit CFutexWord(int value = 0) : m_value(value) {}
    CFutexWord(const CFutexWord&) = delete;
    CFutexWord& operator=(const CFutexWord&) = delete;

    // The word itself; change it before waking sleepers.
    std::atomic<int>& Value() { return m_value; }
    const std::atomic<int>& Value() const { return m_value; }

    // Sleeps while the word holds `expected`, at most timeoutMs milliseconds (-1 without limit). A change
    // made before the call is seen, not slept through; the call may also return without a change, so
    // callers test their condition in a loop.
    void WaitWhile(int expected, int timeoutMs = -1);
    // Wake one or every thread sleeping on the word, after a change of it.
    void WakeOne() { Wake(1); }
    void WakeAll() { Wake(kAll); }

    // For a word whose value tells itself whether anyone may sleep on it (a lock's "held, with sleepers"):
    // sleep while it holds `expected` (or return spuriously), and wake up to `count` sleepers. The wake
    // names the word by its address alone, so it may follow a thread's last access to the word's memory.
    static void SleepOn(std::atomic<int>& word, int expected);
    static void WakeOn(std::atomic<int>& word, int count);

private:
    static constexpr int kAll = 0x7fffffff;
    void Wake(int count);

    std::atomic<int> m_value;
    std::atomic<int> m_sleepers{0};
};

// Shown every blocking lock or wait that the project's own primitives begin (Lock of a lock that the thread
// does not hold yet, a sleep on a word), contended or not: a test's probe of a thread that must never wait
// counts them. Without an observer (always, but in such a test) this costs one load.
void SetBlockingWaitObserver(void (*observer)());
namespace Detail {
extern std::atomic<void (*)()> g_blockingWaitObserver;
}
inline void NoteBlockingWait()
{
    if (void (*observer)() = Detail::g_blockingWaitObserver.load(std::memory_order_relaxed))
        observer();
}

// A time-out in milliseconds (negative without limit) turned into a deadline, for callers that wait on a word
// in a loop: each WaitWhile gets what is left of it.
class CWaitDeadline
{
public:
    explicit CWaitDeadline(int timeoutMs)
        : m_limited(timeoutMs >= 0), m_deadline(Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0)))
    {
    }
    // -1 without limit, else the milliseconds left, rounded up: 0 once the deadline has passed.
    int Left() const
    {
        if (!m_limited)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return int(std::clamp<std::int64_t>(left, 0, INT_MAX));
    }

private:
    using Clock = std::chrono::steady_clock;
    bool m_limited;
    Clock::time_point m_deadline;
};

} // namespace Tessik::System
