// A thread invoker whose queue other threads fill and the test runs, as the model thread's message loop would;
// every wait is bounded.
#pragma once

#include "core/ThreadInvoker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class CLockedQueueInvoker : public Tessik::System::IThreadInvoker
{
public:
    using Clock = std::chrono::steady_clock;

    ~CLockedQueueInvoker() override
    {
        for (auto& [command, destroy] : m_queue)
            if (destroy)
                delete command;
    }

    bool Invoke(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.emplace_back(command, destroyAfter);
        }
        m_posted.notify_all();
        return true;
    }
    bool IsInvokerThread() const override { return true; }

    // False when fewer than count commands are queued within the bound.
    bool WaitForPosts(std::size_t count, Clock::duration bound = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_posted.wait_for(lock, bound, [&] { return m_queue.size() >= count; });
    }
    // Runs what is queued, including what the commands queue themselves.
    void RunAll()
    {
        for (;;) {
            std::pair<Tessik::Core::ICommand*, bool> next;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_queue.empty())
                    return;
                next = m_queue.front();
                m_queue.pop_front();
            }
            next.first->Execute();
            if (next.second)
                delete next.first;
        }
    }
    // Runs what is posted until the condition holds; false when it does not within the bound.
    bool RunUntil(const std::function<bool()>& done, Clock::duration bound = std::chrono::seconds(30))
    {
        const auto deadline = Clock::now() + bound;
        for (;;) {
            RunAll();
            if (done())
                return true;
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_queue.empty() && !m_posted.wait_until(lock, deadline, [&] { return !m_queue.empty(); }))
                return done();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::pair<Tessik::Core::ICommand*, bool>> m_queue;
};
