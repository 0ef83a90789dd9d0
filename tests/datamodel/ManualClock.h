// A performance counter and a timer provider driven by hand, so that time-driven model objects are tested
// without sleeping: advance the clock, then fire the timers.
#pragma once

#include "core/PreciseCPUWatch.h"
#include "core/TimerProvider.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tessik::Tests {

class CManualCounter : public virtual System::IPerformanceCounter
{
public:
    static constexpr std::int64_t kFrequency = 1000000;

    std::int64_t GetCount() const override { return now; }
    int GetFrequency(std::int64_t* frequency) const override
    {
        *frequency = kFrequency;
        return 1;
    }
    void AdvanceMs(double ms) { now += std::int64_t(ms * kFrequency / 1000); }

    std::int64_t now = 1000;
};

class CManualTimers : public virtual System::ITimerProvider
{
public:
    ~CManualTimers() override
    {
        for (Core::ICommand* command : destroyed)
            delete command;
    }

    bool StartTimer(int periodMs, Core::ICommand* command) override
    {
        periods[command] = periodMs;
        ++starts;
        return true;
    }
    void StopTimer(Core::ICommand* command, bool destroyCommand) override
    {
        periods.erase(command);
        if (destroyCommand && command != nullptr)
            destroyed.push_back(command);
    }

    // Fires every running timer once.
    void Fire()
    {
        std::vector<Core::ICommand*> commands;
        for (const auto& entry : periods)
            commands.push_back(entry.first);
        for (Core::ICommand* command : commands)
            if (periods.count(command) != 0)
                command->Execute();
    }

    // Advances the clock by ms, then fires, count times.
    void Run(CManualCounter& counter, double ms, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            counter.AdvanceMs(ms);
            Fire();
        }
    }

    int PeriodOfOnly() const { return periods.size() == 1 ? periods.begin()->second : -1; }

    std::map<Core::ICommand*, int> periods;
    std::vector<Core::ICommand*> destroyed;
    int starts = 0;
};

} // namespace Tessik::Tests
