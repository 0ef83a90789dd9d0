/*
 * Hands owned commands to another invoker and settles who deletes them when it refuses. Post
 * shares a flag with the command, whose destructor raises it, so HandOverOwned can learn of a
 * deletion without touching the command. Guarded commands share the token's state, so they may
 * outlive the token.
 */
#include "core/PostedCommand.h"

#include "core/Lock.h"

namespace Tessik::System {

CPostedCommand::~CPostedCommand()
{
    if (m_deleted)
        m_deleted->store(true);
}

bool CPostedCommand::Post(IThreadInvoker& target, CPostedCommand* command)
{
    std::unique_ptr<Core::ICommand> owned(command);
    auto deleted = std::make_shared<std::atomic<bool>>(false);
    command->m_deleted = deleted;
    return HandOverOwned(target, std::move(owned), [&deleted] { return deleted->load(); });
}

bool HandOverOwned(IThreadInvoker& target, std::unique_ptr<Core::ICommand> command,
                   const std::function<bool()>& deletedByTarget)
{
    const bool posted = target.InvokeAsync(command.get(), true);
    // An accepting target may already have run and deleted the command, so the pointer is given up
    // unused; a refused command that still exists dies with the unique_ptr.
    if (posted || deletedByTarget())
        static_cast<void>(command.release());
    return posted;
}

class CLivenessToken::CGuardedCommand : public CPostedCommand
{
public:
    CGuardedCommand(std::shared_ptr<CState> state, std::function<void()> call)
        : m_state(std::move(state)), m_call(std::move(call))
    {
    }

    void Execute() override
    {
        // Held during the call, so that Revoke on another thread waits for it.
        Core::CLockGuard guard(m_state->lock);
        if (m_state->alive && m_call)
            m_call();
    }

private:
    // Keeps the lock and the flag in existence when the token is destroyed before the command
    // runs.
    std::shared_ptr<CState> m_state;
    std::function<void()> m_call;
};

CLivenessToken::CLivenessToken() : m_state(std::make_shared<CState>())
{
}

void CLivenessToken::Revoke()
{
    Core::CLockGuard guard(m_state->lock);
    m_state->alive = false;
}

bool CLivenessToken::IsAlive() const
{
    Core::CLockGuard guard(m_state->lock);
    return m_state->alive;
}

CPostedCommand* CLivenessToken::NewGuardedCommand(std::function<void()> call) const
{
    return new CGuardedCommand(m_state, std::move(call));
}

} // namespace Tessik::System
