#include "core/CriticalSection.h"

#include "core/FutexWord.h"

#include <pthread.h>

namespace Tessik::System {

namespace {

// The lock's word: free, held, or held with threads that may be asleep on it.
constexpr int kFree = 0;
constexpr int kHeld = 1;
constexpr int kContended = 2;

// A value of the calling thread's own that no other live thread has, read without a call into the C library:
// a block of the audio thread then touches no code or data of the library's locks.
std::uintptr_t CurrentThreadTag()
{
#if defined(__x86_64__) && defined(__linux__)
    // The thread pointer's first word holds the thread pointer itself, as the x86-64 thread-local storage ABI
    // lays it out.
    std::uintptr_t self;
    asm("mov %%fs:0, %0" : "=r"(self));
    return self;
#else
    return reinterpret_cast<std::uintptr_t>(pthread_self());
#endif
}

} // namespace

bool CCriticalSection::TryLock()
{
    const std::uintptr_t self = CurrentThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return true;
    }
    int state = kFree;
    if (!m_state.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

void CCriticalSection::Lock()
{
    const std::uintptr_t self = CurrentThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_depth;
        return;
    }
    NoteBlockingWait();
    int state = kFree;
    if (!m_state.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
        // Marked contended before sleeping, so that the holder's release wakes a sleeper; a thread that takes
        // the lock this way keeps the mark, which at worst costs its release one needless wake.
        if (state != kContended)
            state = m_state.exchange(kContended, std::memory_order_acquire);
        while (state != kFree) {
            CFutexWord::SleepOn(m_state, kContended);
            state = m_state.exchange(kContended, std::memory_order_acquire);
        }
    }
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
}

void CCriticalSection::Unlock()
{
    if (--m_depth > 0)
        return;
    m_owner.store(0, std::memory_order_relaxed);
    // The exchange is the release's last access to the lock: once it is free, another thread may take it and
    // destroy it (the object that holds it), and the wake names the word by its address only.
    if (m_state.exchange(kFree, std::memory_order_release) == kContended)
        CFutexWord::WakeOn(m_state, 1);
}

} // namespace Tessik::System
