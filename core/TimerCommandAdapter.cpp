#include "core/TimerCommandAdapter.h"

#include "core/Command.h"

#include <memory>

namespace Tessik::System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* timers, Core::ICommand* command, bool owned)
    : m_timers(timers), m_command(command, owned)
{
    StartTimer();
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
    if (m_timers != nullptr && m_timerCommand != nullptr)
        m_timers->StopTimer(m_timerCommand, true);
    m_timerCommand = nullptr;
}

void CTimerCommandAdapter::StartTimer()
{
    auto command = std::make_unique<Core::TCommand<CTimerCommandAdapter>>(this, &CTimerCommandAdapter::OnTimer);
    m_timerCommand = command.get();
    // A started timer owns its command.
    if (m_timers != nullptr && m_timers->StartTimer(m_periodMs, m_timerCommand))
        static_cast<void>(command.release());
    else
        m_timerCommand = nullptr;
}

void CTimerCommandAdapter::Execute()
{
    m_pending.store(true, std::memory_order_release);
}

void CTimerCommandAdapter::OnTimer()
{
    // A call racing with the tick is taken by this tick or the next, never lost and never run twice.
    if (m_pending.exchange(false, std::memory_order_acq_rel) && m_command.GetObject() != nullptr)
        m_command.GetObject()->Execute();
}

void CTimerCommandAdapter::SetRefreshTime(int milliseconds)
{
    if (m_timers != nullptr && m_timerCommand != nullptr)
        m_timers->StopTimer(m_timerCommand, true);
    m_timerCommand = nullptr;
    m_periodMs = milliseconds;
    StartTimer();
}

} // namespace Tessik::System
