// Forwards to a target invoker and keeps track of every asynchronous invocation still on its way, so
// that its owner can stop accepting new ones and settle or cancel those in flight before it goes away.
#pragma once

#include "core/CriticalSection.h"
#include "core/ThreadInvoker.h"

#include <list>

namespace Tessik::System {

class CCancellableThreadInvoker : public virtual IThreadInvoker
{
public:
    explicit CCancellableThreadInvoker(IThreadInvoker* target);
    CCancellableThreadInvoker(const CCancellableThreadInvoker&) = delete;
    CCancellableThreadInvoker& operator=(const CCancellableThreadInvoker&) = delete;
    // The owner calls SetEnabled (false) and SettlePending or CancelPending first.
    ~CCancellableThreadInvoker() override;

    // Passes straight through, untracked.
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    // False, leaving the command with the caller, when disabled or when the target refuses it.
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override;
    bool IsInvokerThread() const override;

    void SetEnabled(bool enabled);
    // Runs every command still in flight now, on the calling thread, in order; a command that the target
    // thread is running meanwhile is waited for instead. Each command runs exactly once.
    void SettlePending();
    // Drops every command still in flight without running it; one the target thread is running already
    // finishes there.
    void CancelPending();

private:
    class CCancellableCommand;
    class CCancellableCommandWrapper;

    void PruneDone();

    IThreadInvoker* m_target;
    CCriticalSection m_lock;
    std::list<CCancellableCommand*> m_pending;
    bool m_enabled = true;
};

} // namespace Tessik::System
