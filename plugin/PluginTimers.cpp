/*
 * Keeps the commands that the shared loop runs through raw pointers, and measures the time since
 * the last block. Start fills a timer's slot, MakeTriggered and Delay then act on that slot, and
 * Stop empties it. An empty slot means the timer is not running.
 */
#include "plugin/PluginTimers.h"

namespace Tessik::Audio::Plugin {

void CBlockClock::SetClock(const System::IPerformanceCounter* clock)
{
    m_clock.store(clock != nullptr ? clock : &System::GetSystemPerformanceCounter());
    // The old mark was counted by the previous clock, so a new one is taken; otherwise Elapsed
    // would subtract counts of two unrelated clocks.
    Mark();
}

std::int64_t CBlockClock::Elapsed() const
{
    return m_clock.load()->GetCount() - m_lastBlock.load(std::memory_order_relaxed);
}

std::int64_t CBlockClock::Frequency() const
{
    std::int64_t frequency = 1;
    if (m_clock.load()->GetFrequency(&frequency) == 0 || frequency <= 0)
        frequency = 1;
    return frequency;
}

void CPluginTimers::Start(ETimer timer, std::unique_ptr<Core::ICommand> command, int periodMs)
{
    System::ITimerProvider* timers = GetLoop();
    if (timers == nullptr)
        return;
    std::unique_ptr<Core::ICommand>& slot = m_commands[timer];
    // The loop receives only the raw pointer, so the slot must own the command before the timer
    // starts.
    slot = std::move(command);
    if (!timers->StartTimer(periodMs, slot.get()))
        slot.reset();
}

System::CTimerTrigger* CPluginTimers::MakeTriggered(ETimer timer, bool dormant)
{
    System::CMessageLoop* loop = m_messageLoop.Get();
    const std::unique_ptr<Core::ICommand>& slot = m_commands[timer];
    if (!slot || loop == nullptr)
        return nullptr;
    loop->SetTimerTrigger(slot.get(), &m_triggers[timer]);
    if (dormant)
        loop->DelayTimer(slot.get(), -1);
    return &m_triggers[timer];
}

void CPluginTimers::Delay(ETimer timer, int ms)
{
    if (System::CMessageLoop* loop = m_messageLoop.Get())
        loop->DelayTimer(m_commands[timer].get(), ms);
}

void CPluginTimers::Stop()
{
    // Get, unlike GetLoop, does not start the loop merely to stop timers on it.
    System::ITimerProvider* timers = m_messageLoop.Get();
    for (std::unique_ptr<Core::ICommand>& slot : m_commands) {
        // StopTimer waits for a run in progress, so the command can go afterwards.
        if (slot && timers != nullptr)
            timers->StopTimer(slot.get(), false);
        slot.reset();
    }
}

} // namespace Tessik::Audio::Plugin
