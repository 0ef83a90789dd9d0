/*
 * Moves timer ticks from the underlying provider's thread to the invoker's thread. Each command
 * gets one adapter, which the provider ticks; the adapter posts a guarded call to Run, and Run
 * looks the command up again before executing it. The adapter's lock covers only its own tick
 * state, while m_adapters has none, so StartTimer, StopTimer and Run must not overlap.
 */
#include "core/TimerWithThreadSynchronization.h"

#include "core/Lock.h"

namespace Tessik::System {

// The command the underlying provider ticks. Done is false while a posted run has not reached the
// invoker's thread yet.
class CTimerWithThreadSynchronization::CThreadSyncCommandAdapter : public virtual Core::ICommand
{
public:
    CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization* owner)
        : m_command(command), m_owner(owner)
    {
    }

    // On the ticking thread.
    void Execute() override
    {
        {
            Core::CLockGuard guard(m_lock);
            // Keeps a slow invoker thread from being flooded with runs. If the limit were 3, three
            // ticks would be dropped after an unfinished post and the fourth would post again.
            if (!m_done && m_skippedTicks < kMaxSkippedTicks) {
                ++m_skippedTicks;
                return;
            }
            m_done = false;
            m_skippedTicks = 0;
        }
        // The posted call captures these copies and not the adapter, which may be deleted before
        // the call is delivered.
        CTimerWithThreadSynchronization* owner = m_owner;
        Core::ICommand* command = m_command;
        if (owner->m_invoker == nullptr)
            return;
        CPostedCommand::Post(*owner->m_invoker,
                             owner->m_liveness.NewGuardedCommand([owner, command] { owner->Run(command); }));
    }

    void SetDone()
    {
        Core::CLockGuard guard(m_lock);
        m_done = true;
    }

private:
    Core::ICommand* m_command;
    CTimerWithThreadSynchronization* m_owner;
    bool m_done = true;
    CCriticalSection m_lock;
    int m_skippedTicks = 0;
};

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* underlying, IThreadInvoker* invoker)
    : m_underlying(underlying), m_invoker(invoker)
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    // Revoked first, so runs already posted no longer reach the map being emptied below.
    m_liveness.Revoke();
    for (auto& item : m_adapters)
        Retire(std::move(item.second));
    m_adapters.clear();
}

void CTimerWithThreadSynchronization::Retire(std::unique_ptr<CThreadSyncCommandAdapter> adapter)
{
    // The provider deletes it rather than us, so that it never ticks a deleted adapter.
    if (m_underlying != nullptr)
        m_underlying->StopTimer(adapter.release(), true);
}

bool CTimerWithThreadSynchronization::StartTimer(int periodMs, Core::ICommand* command)
{
    if (command == nullptr || m_underlying == nullptr)
        return false;
    // Starting a known command again reuses its adapter, so the provider sees the same pointer and
    // changes the period.
    std::unique_ptr<CThreadSyncCommandAdapter>& adapter = m_adapters[command];
    if (adapter == nullptr)
        adapter = std::make_unique<CThreadSyncCommandAdapter>(command, this);
    return m_underlying->StartTimer(periodMs, adapter.get());
}

void CTimerWithThreadSynchronization::StopTimer(Core::ICommand* command, bool destroyCommand)
{
    auto found = m_adapters.find(command);
    if (found != m_adapters.end()) {
        std::unique_ptr<CThreadSyncCommandAdapter> adapter = std::move(found->second);
        m_adapters.erase(found);
        Retire(std::move(adapter));
    }
    if (destroyCommand)
        delete command;
}

void CTimerWithThreadSynchronization::Run(Core::ICommand* command)
{
    if (command == nullptr)
        return;
    // The pointer serves only as a key here, so a command deleted since the post is not touched.
    auto found = m_adapters.find(command);
    // Stopped meanwhile.
    if (found == m_adapters.end())
        return;
    // Marked done before executing, because the command may stop its own timer and so invalidate
    // the iterator and adapter.
    found->second->SetDone();
    command->Execute();
}

} // namespace Tessik::System
