#include "core/CancellableThreadInvoker.h"

#include "core/Lock.h"
#include "core/Ownership.h"
#include "core/PostedCommand.h"
#include "core/WaitableEvent.h"

#include <atomic>

namespace Tessik::System {

// Shared by the pending list and the wrapper on its way to the target; whichever lets go last deletes
// it. Its state moves once from pending to running to done, so that the target thread and SettlePending
// never both run the user's command. The target thread never touches the invoker, which may be gone.
class CCancellableThreadInvoker::CCancellableCommand : public virtual Core::ICommand
{
public:
    CCancellableCommand(Core::ICommand* command, bool owned) : m_command(command, owned) {}

    // Runs the user's command unless it ran or is running already.
    void Execute() override
    {
        int expected = kPending;
        if (!m_state.compare_exchange_strong(expected, kRunning))
            return;
        if (Core::ICommand* command = m_command.GetObject())
            command->Execute();
        m_state = kDone;
        m_done.Set();
    }

    // Runs it here, or waits for the run in progress elsewhere.
    void Settle()
    {
        Execute();
        if (m_state != kDone)
            m_done.Wait(-1);
    }

    // Marks it done without running it, unless it ran or is running already.
    void Cancel()
    {
        int expected = kPending;
        if (m_state.compare_exchange_strong(expected, kDone))
            m_done.Set();
    }

    bool IsDone() const { return m_state == kDone; }
    void AddRef() { m_references.fetch_add(1); }
    void Release()
    {
        if (m_references.fetch_sub(1) == 1)
            delete this;
    }
    // The command was refused: it stays with the caller.
    void Disown() { m_command.Release(); }
    void MarkWrapperGone() { m_wrapperGone = true; }
    bool IsWrapperGone() const { return m_wrapperGone; }

private:
    enum
    {
        kPending,
        kRunning,
        kDone
    };

    Core::TOwnership<Core::ICommand> m_command;
    std::atomic<int> m_state{kPending};
    std::atomic<int> m_references{1};
    std::atomic<bool> m_wrapperGone{false};
    CEvent m_done{false};
};

class CCancellableThreadInvoker::CCancellableCommandWrapper : public virtual Core::ICommand
{
public:
    explicit CCancellableCommandWrapper(CCancellableCommand* command) : m_command(command) { m_command->AddRef(); }
    ~CCancellableCommandWrapper() override
    {
        m_command->MarkWrapperGone();
        m_command->Release();
    }
    void Execute() override { m_command->Execute(); }

private:
    CCancellableCommand* m_command;
};

CCancellableThreadInvoker::CCancellableThreadInvoker(IThreadInvoker* target) : m_target(target)
{
}

CCancellableThreadInvoker::~CCancellableThreadInvoker()
{
    Core::CLockGuard guard(m_lock);
    for (CCancellableCommand* command : m_pending)
        command->Release();
    m_pending.clear();
}

bool CCancellableThreadInvoker::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return m_target != nullptr && m_target->Invoke(command, destroyAfter);
}

bool CCancellableThreadInvoker::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    if (m_target == nullptr)
        return false;
    auto* cancellable = new CCancellableCommand(command, destroyAfter);
    {
        Core::CLockGuard guard(m_lock);
        if (!m_enabled) {
            cancellable->Disown();
            cancellable->Release();
            return false;
        }
        PruneDone();
        m_pending.push_back(cancellable);
        // Kept alive by the list while the target decides.
        cancellable->AddRef();
    }
    const bool posted = HandOverOwned(*m_target, std::make_unique<CCancellableCommandWrapper>(cancellable),
                                      [cancellable] { return cancellable->IsWrapperGone(); });
    if (!posted) {
        Core::CLockGuard guard(m_lock);
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (*it == cancellable) {
                m_pending.erase(it);
                cancellable->Disown();
                cancellable->Release();
                break;
            }
        }
    }
    cancellable->Release();
    return posted;
}

bool CCancellableThreadInvoker::IsInvokerThread() const
{
    return m_target != nullptr && m_target->IsInvokerThread();
}

void CCancellableThreadInvoker::SetEnabled(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    m_enabled = enabled;
}

void CCancellableThreadInvoker::SettlePending()
{
    // Settled outside the lock: a command running on the target thread may post through this invoker.
    std::list<CCancellableCommand*> pending;
    {
        Core::CLockGuard guard(m_lock);
        pending.swap(m_pending);
    }
    for (CCancellableCommand* command : pending) {
        command->Settle();
        command->Release();
    }
}

void CCancellableThreadInvoker::CancelPending()
{
    Core::CLockGuard guard(m_lock);
    for (CCancellableCommand* command : m_pending) {
        command->Cancel();
        command->Release();
    }
    m_pending.clear();
}

void CCancellableThreadInvoker::PruneDone()
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if ((*it)->IsDone()) {
            (*it)->Release();
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Tessik::System
