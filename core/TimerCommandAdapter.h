// Turns frequent Execute calls from any thread into at most one run of a wrapped command per timer period,
// on the timer's thread.
#pragma once

#include "core/Ownership.h"
#include "core/RefreshTime.h"
#include "core/TimerProvider.h"

#include <atomic>

namespace Tessik::System {

class CTimerCommandAdapter : public virtual Core::ICommand, public virtual Core::IRefreshTime
{
public:
    // Starts a 50 ms timer on the provider at once.
    CTimerCommandAdapter(ITimerProvider* timers, Core::ICommand* command, bool owned);
    CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
    CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;
    // A pending execution is dropped.
    ~CTimerCommandAdapter() override;

    // Only marks a run as pending.
    void Execute() override;
    virtual void OnTimer();

    // Restarts the timer, so the next tick comes one new period later.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_periodMs; }

private:
    void StartTimer();

    std::atomic<bool> m_pending{false};
    ITimerProvider* m_timers;
    Core::TOwnership<Core::ICommand> m_command;
    // Owned by the timer provider while it runs.
    Core::ICommand* m_timerCommand = nullptr;
    int m_periodMs = 50;
};

} // namespace Tessik::System
