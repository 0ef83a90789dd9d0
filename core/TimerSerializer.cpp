#include "core/TimerSerializer.h"

#include <climits>
#include <numeric>

namespace Tessik::System {

namespace {

int RoundPeriod(int periodMs)
{
    constexpr int step = CTimerSerializer::kPeriodStepMs;
    if (periodMs < step)
        return step;
    if (periodMs > INT_MAX - step)
        return INT_MAX / step * step;
    return (periodMs + step - 1) / step * step;
}

} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* underlying, bool enabled)
    : m_underlying(underlying), m_enabled(enabled)
{
}

CTimerSerializer::~CTimerSerializer() = default;

void CTimerSerializer::Execute()
{
    // The base of this tick: commands may change the base while it runs.
    const int base = m_basePeriod;
    if (base <= 0)
        return;
    // The cursor moves before a command runs, so that the command may stop any timer, itself included.
    m_cursor = 0;
    while (m_cursor < m_timers.size()) {
        CEntry& entry = m_timers[m_cursor++];
        entry.counter += base;
        if (entry.counter >= entry.period) {
            entry.counter = 0;
            // The entry may move while the command runs (timers started or stopped).
            if (Core::ICommand* command = entry.command)
                command->Execute();
        }
    }
}

bool CTimerSerializer::StartTimer(int periodMs, Core::ICommand* command)
{
    const int period = RoundPeriod(periodMs);
    m_timers.push_back(CEntry{command, 0, period});
    ChangeBasePeriod(m_basePeriod == -1 ? period : std::gcd(m_basePeriod, period));
    return true;
}

void CTimerSerializer::StopTimer(Core::ICommand* command, bool destroyCommand)
{
    if (command == nullptr)
        return;
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].command == command) {
            m_timers.erase(m_timers.begin() + static_cast<std::ptrdiff_t>(i));
            // The running tick goes on with the entry that followed the one it last took.
            if (i < m_cursor)
                --m_cursor;
            break;
        }
    }
    if (destroyCommand)
        delete command;
    if (m_timers.empty()) {
        if (m_underlying != nullptr)
            m_underlying->StopTimer(this, false);
        m_basePeriod = -1;
        return;
    }
    int base = m_timers.front().period;
    for (const CEntry& entry : m_timers)
        base = std::gcd(base, entry.period);
    ChangeBasePeriod(base);
}

void CTimerSerializer::ChangeBasePeriod(int basePeriod)
{
    if (basePeriod == m_basePeriod)
        return;
    m_basePeriod = basePeriod;
    if (m_enabled) {
        // Restarts the underlying timer with the new base.
        Enable(false);
        Enable(true);
    }
}

void CTimerSerializer::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (m_underlying != nullptr) {
        if (enable && m_basePeriod != -1)
            m_underlying->StartTimer(m_basePeriod, this);
        else
            m_underlying->StopTimer(this, false);
    }
    m_enableChanged.Notify();
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    const bool enabled = m_enabled;
    Enable(false);
    m_underlying = provider;
    Enable(enabled);
}

void CTimerSerializer::ResetCounters()
{
    for (CEntry& entry : m_timers)
        entry.counter = 0;
}

} // namespace Tessik::System
