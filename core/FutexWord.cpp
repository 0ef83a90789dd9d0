#include "core/FutexWord.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Tessik::System {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the kernel waits on the atomic's own storage");

namespace {

long FutexCall(std::atomic<int>& word, int operation, int value, const timespec* timeout = nullptr)
{
    return syscall(SYS_futex, reinterpret_cast<int*>(&word), operation, value, timeout, nullptr, 0);
}

} // namespace

std::atomic<void (*)()> Detail::g_blockingWaitObserver{nullptr};

void SetBlockingWaitObserver(void (*observer)())
{
    Detail::g_blockingWaitObserver.store(observer);
}

// The sleeper counts itself before it reads the word, and the waker changes the word before it reads the
// count (all sequentially consistent): either the waker sees the sleeper and wakes it, or the sleeper sees
// the change and does not sleep. The kernel compares the word again as it queues the sleeper, so a wake
// between this read and the queueing is not lost either.
void CFutexWord::WaitWhile(int expected, int timeoutMs)
{
    if (timeoutMs != 0)
        NoteBlockingWait();
    timespec timeout{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
    m_sleepers.fetch_add(1);
    if (m_value.load() == expected)
        FutexCall(m_value, FUTEX_WAIT_PRIVATE, expected, timeoutMs < 0 ? nullptr : &timeout);
    m_sleepers.fetch_sub(1);
}

void CFutexWord::Wake(int count)
{
    if (m_sleepers.load() != 0)
        FutexCall(m_value, FUTEX_WAKE_PRIVATE, count);
}

void CFutexWord::SleepOn(std::atomic<int>& word, int expected)
{
    FutexCall(word, FUTEX_WAIT_PRIVATE, expected);
}

void CFutexWord::WakeOn(std::atomic<int>& word, int count)
{
    FutexCall(word, FUTEX_WAKE_PRIVATE, count);
}

} // namespace Tessik::System
