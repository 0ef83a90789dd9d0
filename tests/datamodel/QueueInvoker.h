// A thread invoker that queues every command until the test runs the queue, as a message loop would.
#pragma once

#include "core/ThreadInvoker.h"

#include <deque>
#include <utility>

class CQueueInvoker : public Tessik::System::IThreadInvoker
{
public:
    ~CQueueInvoker() override { Discard(); }

    // A synchronous call runs at once, ahead of commands still waiting in the queue.
    bool Invoke(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        // A refused command is neither queued nor deleted, even with destroyAfter set, so it stays
        // with the caller.
        if (!accepting)
            return false;
        m_queue.emplace_back(command, destroyAfter);
        return true;
    }
    bool IsInvokerThread() const override { return true; }

    int Pending() const { return static_cast<int>(m_queue.size()); }
    void RunAll()
    {
        while (!m_queue.empty()) {
            // The entry is copied and popped before it runs, because the command may itself post
            // or discard: a reference into the deque could dangle, and Discard could delete the
            // running command a second time. Commands posted meanwhile run in this same loop.
            auto [command, destroy] = m_queue.front();
            m_queue.pop_front();
            command->Execute();
            if (destroy)
                delete command;
        }
    }
    void Discard()
    {
        for (auto& [command, destroy] : m_queue)
            if (destroy)
                delete command;
        m_queue.clear();
    }

    bool accepting = true;

private:
    std::deque<std::pair<Tessik::Core::ICommand*, bool>> m_queue;
};
