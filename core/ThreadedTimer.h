// A timer provider with a private message-loop thread that counts the ticks, while the commands run
// through a given thread invoker. Enabling and disabling it starts and stops that thread.
#pragma once

#include "core/Enable.h"
#include "core/MTEventProvider.h"
#include "core/MessageLoop.h"
#include "core/TimerWithThreadSynchronization.h"

#include <atomic>

namespace Tessik::System {

class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable
{
public:
    CThreadedTimer(IThreadInvoker* invoker, bool enabled);
    CThreadedTimer(const CThreadedTimer&) = delete;
    CThreadedTimer& operator=(const CThreadedTimer&) = delete;
    // Joins the loop before it releases what the loop ticks.
    ~CThreadedTimer() override;

    bool StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroyCommand) override;

    bool IsEnabled() const override { return m_enabled; }
    // May be notified from any thread.
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChanged; }
    // Timers stay registered while it is disabled and go on when it is enabled again.
    void Enable(bool enable) override;

private:
    IThreadInvoker* m_invoker;
    CMessageLoop m_loop;
    CTimerWithThreadSynchronization m_synchronizedTimer;
    std::atomic<bool> m_enabled;
    CMTEventProvider m_enableChanged;
};

} // namespace Tessik::System
