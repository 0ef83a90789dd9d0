// Shared fixtures of the concurrency tests: commands built from lambdas, a manual clock that is also the
// message loop's wake source (tests advance time by hand and wait until the loop sleeps), and invokers
// and timer providers that only record what they are given.
#pragma once

#include "core/MessageLoop.h"
#include "core/PreciseCPUWatch.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace TessikTest {

// Generous bound for every wait: the tests run on a loaded 2-core machine.
constexpr auto kWaitBound = std::chrono::seconds(60);

class CFunctionCommand : public virtual Tessik::Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> run, std::atomic<bool>* destroyed = nullptr)
        : m_run(std::move(run)), m_destroyed(destroyed)
    {
    }
    ~CFunctionCommand() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void Execute() override
    {
        if (m_run)
            m_run();
    }

private:
    std::function<void()> m_run;
    std::atomic<bool>* m_destroyed;
};

// A latch the tests wait on instead of sleeping.
class CSignal
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    bool WaitFor(int count = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kWaitBound, [&] { return m_count >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// Ticks (milliseconds unless told otherwise) that only move when a test advances them. Waits of the loop
// end when woken or when the clock reaches their deadline.
class CManualTime : public Tessik::System::IPerformanceCounter, public Tessik::System::CMessageLoop::IWakeSource
{
public:
    explicit CManualTime(std::int64_t ticksPerSecond = 1000) : m_frequency(ticksPerSecond) {}

    std::int64_t GetCount() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    int GetFrequency(std::int64_t* frequency) const override
    {
        *frequency = m_frequency;
        return 1;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
        ++m_wakes;
        m_changed.notify_all();
    }
    bool WaitForWake(int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting = true;
        m_lastTimeout = timeoutMs;
        m_deadline = timeoutMs < 0 ? INT64_MAX : m_now + timeoutMs * m_frequency / 1000;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_signalled || m_now >= m_deadline; });
        const bool woken = m_signalled;
        m_signalled = false;
        m_waiting = false;
        m_changed.notify_all();
        return woken;
    }

    void Advance(std::int64_t ticks)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += ticks;
        m_changed.notify_all();
    }
    // True once the loop sleeps with nothing left to do before its deadline.
    bool WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kWaitBound, [&] { return m_waiting && !m_signalled && m_now < m_deadline; });
    }
    bool WaitForWakes(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kWaitBound, [&] { return m_wakes >= count; });
    }
    int LastTimeout() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastTimeout;
    }
    int Wakes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_wakes;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::int64_t m_frequency;
    std::int64_t m_now = 0;
    std::int64_t m_deadline = INT64_MAX;
    bool m_signalled = false;
    bool m_waiting = false;
    int m_lastTimeout = INT_MIN;
    int m_wakes = 0;
};

// Keeps posted commands until the test runs them; Invoke runs at once.
class CQueueInvoker : public virtual Tessik::System::IThreadInvoker
{
public:
    bool Invoke(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        if (refuse) {
            // The window invokers delete what they cannot deliver; the others leave it to the caller.
            if (deleteRefused && destroyAfter)
                delete command;
            return false;
        }
        m_posted.push_back({command, destroyAfter});
        return true;
    }
    bool IsInvokerThread() const override { return true; }
    ~CQueueInvoker() override { Discard(); }

    int PostedCount() const { return int(m_posted.size()); }
    // Runs the posted commands in order, also those posted meanwhile.
    void RunAll()
    {
        while (!m_posted.empty()) {
            auto posted = m_posted.front();
            m_posted.pop_front();
            posted.first->Execute();
            if (posted.second)
                delete posted.first;
        }
    }
    void Discard()
    {
        for (auto& posted : m_posted)
            if (posted.second)
                delete posted.first;
        m_posted.clear();
    }

    bool refuse = false;
    bool deleteRefused = false;

private:
    std::deque<std::pair<Tessik::Core::ICommand*, bool>> m_posted;
};

// Records the timers it is given; the test ticks them by hand.
class CRecordingTimerProvider : public virtual Tessik::System::ITimerProvider
{
public:
    struct CCall
    {
        bool start;
        int periodMs;
        Tessik::Core::ICommand* command;
    };

    bool StartTimer(int periodMs, Tessik::Core::ICommand* command) override
    {
        calls.push_back({true, periodMs, command});
        for (auto& timer : timers)
            if (timer.second == command) {
                timer.first = periodMs;
                return true;
            }
        timers.push_back({periodMs, command});
        return true;
    }
    void StopTimer(Tessik::Core::ICommand* command, bool destroyCommand) override
    {
        calls.push_back({false, 0, command});
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second == command) {
                timers.erase(it);
                break;
            }
        if (destroyCommand)
            delete command;
    }
    void TickAll()
    {
        auto current = timers;
        for (auto& timer : current)
            timer.second->Execute();
    }

    std::vector<CCall> calls;
    std::vector<std::pair<int, Tessik::Core::ICommand*>> timers;
};

} // namespace TessikTest
