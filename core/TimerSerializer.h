// Runs any number of periodic timers from one timer of an underlying provider, whose period is the
// greatest common divisor of theirs. Takes no lock: everything runs on the underlying provider's thread.
#pragma once

#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/TimerProvider.h"

#include <cstddef>
#include <vector>

namespace Tessik::System {

class CTimerSerializer : public virtual Core::ICommand, public virtual ITimerProvider, public virtual Core::IEnable
{
public:
    static constexpr int kPeriodStepMs = 10;

    CTimerSerializer(ITimerProvider* underlying, bool enabled);
    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;
    // Does not stop the underlying timer: the owner disables the serializer or stops the provider first.
    ~CTimerSerializer() override;

    // The tick, run by the underlying provider every base period.
    void Execute() override;

    // Periods are rounded up to a multiple of 10 ms, at least 10. The same command may run several timers.
    bool StartTimer(int periodMs, Core::ICommand* command) override;
    // Removes the first timer of the command.
    void StopTimer(Core::ICommand* command, bool destroyCommand) override;

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChanged; }
    void Enable(bool enable) override;

    // Moves the underlying timer to another provider, keeping the enabled state.
    void SetTimerProvider(ITimerProvider* provider);
    // Every timer starts its count again at the next tick.
    void ResetCounters();
    // -1 while there is no timer.
    int GetBasePeriod() const { return m_basePeriod; }

private:
    struct CEntry
    {
        Core::ICommand* command;
        int counter;
        int period;
    };

    void ChangeBasePeriod(int basePeriod);

    // In start order. A vector: every tick walks all of them, and a list's nodes lie scattered over the heap.
    std::vector<CEntry> m_timers;
    // The next entry of the running tick.
    std::size_t m_cursor = 0;
    int m_basePeriod = -1;
    ITimerProvider* m_underlying;
    bool m_enabled;
    Core::CEventProvider m_enableChanged;
};

} // namespace Tessik::System
