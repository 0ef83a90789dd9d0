// Commands posted to another thread on behalf of an object that may be destroyed before they run: the
// object owns a liveness token and revokes it in its destructor, so that late deliveries do nothing.
#pragma once

#include "core/CriticalSection.h"
#include "core/ThreadInvoker.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Tessik::System {

// A command handed over owned. Invokers disagree on who deletes a refused command (most leave it to the
// caller, the window invokers delete it): Post deletes it only when the target did not.
class CPostedCommand : public virtual Core::ICommand
{
public:
    ~CPostedCommand() override;
    static bool Post(IThreadInvoker& target, CPostedCommand* command);

private:
    std::shared_ptr<std::atomic<bool>> m_deleted;
};

// Hands an owned command to the target's InvokeAsync. A refused one is deleted here unless deletedByTarget
// says the target has already deleted it. Returns whether it was posted.
bool HandOverOwned(IThreadInvoker& target, std::unique_ptr<Core::ICommand> command,
                   const std::function<bool()>& deletedByTarget);

class CLivenessToken
{
public:
    CLivenessToken();
    CLivenessToken(const CLivenessToken&) = delete;
    CLivenessToken& operator=(const CLivenessToken&) = delete;
    ~CLivenessToken() { Revoke(); }

    // After it returns no guarded call runs any more; one running on another thread has finished.
    void Revoke();
    bool IsAlive() const;
    // A command (owned by whoever runs it) that makes the call only while the token is alive.
    CPostedCommand* NewGuardedCommand(std::function<void()> call) const;

private:
    struct CState
    {
        CCriticalSection lock;
        bool alive = true;
    };
    class CGuardedCommand;

    std::shared_ptr<CState> m_state;
};

} // namespace Tessik::System
