/*
 * Replaces the process's operator new, operator delete and pthread_mutex_lock with versions that
 * count while the calling thread has counting switched on, then pass the work to malloc, free and
 * the real lock. A probe's constructor clears the thread's counters and starts the count; Stop or
 * the destructor ends it. The counts live in thread-local variables, so they must be read on the
 * thread that made the probe. Separately, two hooks looked up by name in an already loaded library
 * hand it a wait observer and a substitute clock.
 */
#include "AudioThreadProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

namespace {

// Belongs to the thread, not to a probe object: a second probe on the same thread restarts the
// first one's counts.
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
thread_local int t_blockingLocks = 0;
thread_local int t_ownWaits = 0;
thread_local int t_hostDepth = 0;
thread_local bool t_pausedCounting = false;

using LockFunction = int (*)(pthread_mutex_t*);
LockFunction g_lock = nullptr;

// Resolved before main, while the process has one thread.
__attribute__((constructor)) void ResolveLocks()
{
    // RTLD_NEXT skips the definition in this file; a plain lookup could find that one and the lock
    // would call itself without end.
    g_lock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
}

} // namespace

CAudioThreadProbe::CAudioThreadProbe()
{
    t_allocations = 0;
    t_blockingLocks = 0;
    t_ownWaits = 0;
    t_counting = true;
}

CAudioThreadProbe::~CAudioThreadProbe()
{
    Stop();
}

void CAudioThreadProbe::Stop()
{
    t_counting = false;
}

int CAudioThreadProbe::GetAllocations() const
{
    return t_allocations;
}
int CAudioThreadProbe::GetBlockingLocks() const
{
    return t_blockingLocks + t_ownWaits;
}
int CAudioThreadProbe::GetOwnWaits() const
{
    return t_ownWaits;
}

namespace {

void CountOwnWait()
{
    // The observer runs on whichever thread waits, so a thread without a probe adds nothing.
    if (t_counting)
        ++t_ownWaits;
}

} // namespace

bool CAudioThreadProbe::ObserveOwnWaits(const char* libraryPath, bool observe)
{
    // RTLD_NOLOAD gives a handle only if the library is already loaded; the handle still takes a
    // reference, which dlclose must drop.
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return false;
    using Install = void (*)(void (*)());
    const auto install = reinterpret_cast<Install>(dlsym(library, "VarnoluxTestObserveBlockingWaits"));
    if (install != nullptr)
        install(observe ? &CountOwnWait : nullptr);
    dlclose(library);
    return install != nullptr;
}

std::atomic<long long> CHostPaceClock::s_now{0};

// m_path is declared before m_install, so it is ready when Hook reads it.
CHostPaceClock::CHostPaceClock(const char* libraryPath) : m_path(libraryPath), m_install(Hook(m_path))
{
    if (m_install != nullptr)
        m_install(&CHostPaceClock::Now);
}

CHostPaceClock::~CHostPaceClock()
{
    // Looked up afresh, because the pointer kept in m_install dangles once the library is
    // unloaded.
    if (void (*install)(long long (*)()) = Hook(m_path))
        install(nullptr);
}

void (*CHostPaceClock::Hook(const std::string& path))(long long (*)())
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    const auto install = reinterpret_cast<void (*)(long long (*)())>(dlsym(library, "VarnoluxTestSetPaceClock"));
    dlclose(library);
    return install;
}

void CHostPaceClock::Advance(int sampleCount, double sampleRate)
{
    // 512 samples at 48000 Hz add 10666666 ns; the fraction is dropped.
    s_now.fetch_add(static_cast<long long>(static_cast<double>(sampleCount) * 1e9 / sampleRate));
}

void CHostPaceClock::AdvanceBy(long long nanoseconds)
{
    s_now.fetch_add(nanoseconds);
}

long long CHostPaceClock::Now()
{
    return s_now.load();
}

void CAudioThreadProbe::HostCallbackScope(bool entering)
{
    // Only the outermost callback of a counting thread pauses and resumes the count.
    if (entering) {
        // Calls must pair up on one thread: depth 0 to 1 saves and pauses, 1 to 2 and back changes
        // nothing, 1 to 0 restores.
        if (t_hostDepth++ == 0) {
            t_pausedCounting = t_counting;
            t_counting = false;
        }
    } else if (--t_hostDepth == 0) {
        t_counting = t_pausedCounting;
    }
}

// ThreadSanitizer watches the locks itself and must see every one: no replacements under it.
#ifndef __SANITIZE_THREAD__
namespace {

void* Allocate(std::size_t bytes)
{
    if (t_counting) {
        ++t_allocations;
    }
    // malloc(0) may return null, which operator new would take for a failure.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    // Another library's constructor may lock before ResolveLocks has run.
    if (g_lock == nullptr)
        ResolveLocks();
    if (t_counting)
        ++t_blockingLocks;
    return g_lock(mutex);
}

// The replacements stay out of line: inlined into a caller, g++ takes their malloc and free for a mismatch
// with the operator new and delete that the caller's code names.
[[gnu::noinline]] void* operator new(std::size_t bytes)
{
    if (void* p = Allocate(bytes))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t bytes)
{
    return operator new(bytes);
}
[[gnu::noinline]] void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}
[[gnu::noinline]] void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    return Allocate(bytes);
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#endif
