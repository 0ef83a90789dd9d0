// The TIMER element's object: a periodic event on the model's timer provider, switched by its enabled state
// and paced by its refresh time.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/RefreshTime.h"
#include "core/TimerProvider.h"

namespace Tessik::AppEngine {

class CAppEngineTimer : public virtual Core::IRefreshTime, public virtual Core::IEnable, public virtual Core::ICommand
{
public:
    // Not owned; starts disabled with a period of 0.
    explicit CAppEngineTimer(System::ITimerProvider* timerProvider);
    CAppEngineTimer(const CAppEngineTimer&) = delete;
    CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;
    // Stops a running timer without announcing it.
    ~CAppEngineTimer() override;

    // Fires on the timer provider's thread at every tick.
    Core::IEventProvider& GetElapsedEvent() { return m_elapsedEvent; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Enable(bool enable) override;

    // A running timer restarts with the new period.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_period; }

    // One tick.
    void Execute() override;

private:
    Core::CEventProvider m_enableChangedEvent;
    Core::CEventProvider m_elapsedEvent;
    System::ITimerProvider* m_timerProvider;
    int m_period = 0;
    bool m_enabled = false;
};

} // namespace Tessik::AppEngine
