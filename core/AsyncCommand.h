// A command that does not run its target at once but hands it to a thread invoker, which runs it later on
// its own thread.
#pragma once

#include "core/Command.h"
#include "core/ThreadInvoker.h"

namespace Tessik::System {

template <class W>
class TAsyncCommand : public virtual Core::ICommand
{
public:
    TAsyncCommand(W* target, void (W::*method)(), IThreadInvoker* invoker)
        : m_command(target, method), m_invoker(invoker)
    {
    }

    // The invoker does not own the inner command: it may be queued again before it has run.
    void Execute() override
    {
        if (m_invoker != nullptr)
            m_invoker->InvokeAsync(&m_command, false);
    }

private:
    Core::TCommand<W> m_command;
    IThreadInvoker* m_invoker;
};

} // namespace Tessik::System
