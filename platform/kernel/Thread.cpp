// Native threads on POSIX threads. Each thread carries a control block shared between its handles and
// the thread itself, so that timed joins, joins by id and detaching on the last handle all work.
#include "platform/kernel/Thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Tessik::Platform {

struct ThreadControl
{
    std::mutex mutex;
    std::condition_variable changed;
    pthread_t thread{};
    bool created = false;
    std::uint32_t threadId = 0;
    bool go = false;
    bool ended = false;
    unsigned exitCode = 0;
    ThreadEntry entry = nullptr;
    void* userData = nullptr;

    std::mutex joinMutex;
    bool joined = false;

    ~ThreadControl()
    {
        // Closing the last handle of a thread nobody joined: let the system reap it when it ends.
        if (created && !joined)
            pthread_detach(thread);
    }
};

namespace {

// Live threads by id, so that a thread known only by its id can be joined.
struct ThreadRegistry
{
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::weak_ptr<ThreadControl>> threads;
};

// Never destroyed: a detached thread may still be ending, and taking itself out of the registry, while the
// process runs its exit handlers.
ThreadRegistry& Registry()
{
    static ThreadRegistry* const registry = new ThreadRegistry;
    return *registry;
}

// Marks the thread ended also when it is cancelled (the unwinding runs this destructor).
struct EndMarker
{
    ThreadControl& control;
    unsigned exitCode = 0;
    ~EndMarker()
    {
        {
            std::lock_guard<std::mutex> lock(control.mutex);
            control.ended = true;
            control.exitCode = exitCode;
        }
        control.changed.notify_all();
        std::lock_guard<std::mutex> lock(Registry().mutex);
        auto found = Registry().threads.find(control.threadId);
        if (found != Registry().threads.end() && found->second.lock().get() == &control)
            Registry().threads.erase(found);
    }
};

void* ThreadMain(void* arg)
{
    // The thread keeps its control block alive until it has finished with it.
    std::shared_ptr<ThreadControl> control;
    {
        const std::unique_ptr<std::shared_ptr<ThreadControl>> started(
            static_cast<std::shared_ptr<ThreadControl>*>(arg));
        control = std::move(*started);
    }
    const std::uint32_t id = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        Registry().threads[id] = control;
    }
    {
        std::unique_lock<std::mutex> lock(control->mutex);
        control->threadId = id;
        control->changed.notify_all();
        control->changed.wait(lock, [&] { return control->go; });
    }
    EndMarker marker{*control};
    if (control->entry)
        marker.exitCode = control->entry(control->userData);
    return nullptr;
}

bool ApplyPriority(pthread_t thread, std::uint32_t threadId, int level)
{
    sched_param param{};
    if (level == kPriorityTimeCritical) {
        const int lowest = sched_get_priority_min(SCHED_FIFO);
        const int highest = sched_get_priority_max(SCHED_FIFO);
        param.sched_priority = std::clamp(70, lowest, highest);
        return pthread_setschedparam(thread, SCHED_FIFO, &param) == 0;
    }
    if (level == kPriorityIdle)
        return pthread_setschedparam(thread, SCHED_IDLE, &param) == 0;
    // The relative levels become nice values of the thread itself (Linux keeps nice per thread).
    int niceValue = 0;
    switch (level) {
    case kPriorityLowest:
        niceValue = 10;
        break;
    case kPriorityBelowNormal:
        niceValue = 5;
        break;
    case kPriorityAboveNormal:
        niceValue = -5;
        break;
    case kPriorityHighest:
        niceValue = -10;
        break;
    default:
        niceValue = 0;
        break;
    }
    if (pthread_setschedparam(thread, SCHED_OTHER, &param) != 0)
        return false;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), niceValue) == 0;
}

} // namespace

ThreadHandle CreateThread(ThreadEntry entry, void* userData, int priorityLevel, bool applyPriority,
                          bool* priorityApplied, std::size_t stackBytes)
{
    auto control = std::make_shared<ThreadControl>();
    control->entry = entry;
    control->userData = userData;
    // The new thread takes the argument over; a thread that never started leaves it here.
    auto arg = std::make_unique<std::shared_ptr<ThreadControl>>(control);
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackBytes != 0 && pthread_attr_setstacksize(&attributes, stackBytes) != 0) {
        pthread_attr_destroy(&attributes);
        return nullptr;
    }
    const int created = pthread_create(&thread, &attributes, &ThreadMain, arg.get());
    pthread_attr_destroy(&attributes);
    if (created != 0)
        return nullptr;
    static_cast<void>(arg.release());
    std::unique_lock<std::mutex> lock(control->mutex);
    control->thread = thread;
    control->created = true;
    control->changed.wait(lock, [&] { return control->threadId != 0; });
    bool applied = true;
    if (applyPriority)
        applied = ApplyPriority(thread, control->threadId, priorityLevel);
    if (priorityApplied)
        *priorityApplied = applied;
    control->go = true;
    lock.unlock();
    control->changed.notify_all();
    return control;
}

int WaitForThread(const ThreadHandle& handle, int timeoutMs)
{
    if (!handle)
        return kWaitFailed;
    {
        std::unique_lock<std::mutex> lock(handle->mutex);
        auto ended = [&] { return handle->ended; };
        if (timeoutMs < 0) {
            handle->changed.wait(lock, ended);
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            if (!handle->changed.wait_until(lock, deadline, ended))
                return kWaitTimeout;
        }
    }
    // Reap it once; the thread has only its last instructions left after it marked itself ended.
    std::lock_guard<std::mutex> lock(handle->joinMutex);
    if (!handle->joined) {
        pthread_join(handle->thread, nullptr);
        handle->joined = true;
    }
    return kWaitEnded;
}

bool TerminateThread(const ThreadHandle& handle)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> lock(handle->joinMutex);
    if (handle->joined)
        return false;
    return pthread_cancel(handle->thread) == 0;
}

std::uint32_t GetThreadIdOf(const ThreadHandle& handle)
{
    if (!handle)
        return 0;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->threadId;
}

bool GetExitCode(const ThreadHandle& handle, unsigned* exitCode)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> lock(handle->mutex);
    if (!handle->ended)
        return false;
    if (exitCode)
        *exitCode = handle->exitCode;
    return true;
}

void WaitForThreadId(std::uint32_t threadId)
{
    ThreadHandle handle;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        auto found = Registry().threads.find(threadId);
        if (found != Registry().threads.end())
            handle = found->second.lock();
    }
    if (handle)
        WaitForThread(handle, -1);
}

bool SetThreadPriority(const ThreadHandle& handle, int priorityLevel)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> lock(handle->joinMutex);
    if (handle->joined)
        return false;
    return ApplyPriority(handle->thread, GetThreadIdOf(handle), priorityLevel);
}

std::uint32_t GetCurrentThreadId()
{
    return static_cast<std::uint32_t>(gettid());
}

int GetProcessorsCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

int MapThreadPriority(float priority)
{
    static const int kLevels[7] = {kPriorityIdle,        kPriorityLowest,  kPriorityBelowNormal, kPriorityNormal,
                                   kPriorityAboveNormal, kPriorityHighest, kPriorityTimeCritical};
    // NaN clamps to 0 as well.
    const float clamped = priority >= 0.0f ? std::min(priority, 1.0f) : 0.0f;
    return kLevels[static_cast<int>(clamped * 6.0f)];
}

} // namespace Tessik::Platform
