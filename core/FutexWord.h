// A 32-bit word that threads sleep on until another thread changes it, over the kernel's futex: the
// sleep has no time-out and is not preceded by spinning or yielding. The word counts its sleepers, so a
// wake with nobody asleep is an atomic load and no system call, which keeps a wake from the audio thread
// cheap in the common case of a worker that is busy already.
#pragma once

#include <atomic>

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

private:
    static constexpr int kAll = 0x7fffffff;
    void Wake(int count);

    std::atomic<int> m_value;
    std::atomic<int> m_sleepers{0};
};

} // namespace Tessik::System
