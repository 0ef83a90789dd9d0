// A stopwatch on the high-resolution performance counter. The counter can be replaced (tests drive the
// message loop's timers with a counter they advance by hand).
#pragma once

#include <cstdint>

namespace Tessik::System {

class IPerformanceCounter
{
public:
    virtual std::int64_t GetCount() const = 0;
    // Ticks per second; non-zero when the counter is available.
    virtual int GetFrequency(std::int64_t* frequency) const = 0;
    virtual ~IPerformanceCounter() = default;
};

// The platform's counter.
const IPerformanceCounter& GetSystemPerformanceCounter();

class CPreciseCPUWatch
{
public:
    explicit CPreciseCPUWatch(const IPerformanceCounter* counter = nullptr);
    CPreciseCPUWatch(const CPreciseCPUWatch&) = default;
    CPreciseCPUWatch& operator=(const CPreciseCPUWatch&) = default;
    virtual ~CPreciseCPUWatch() = default;

    void Start();
    void Stop();
    // Elapsed time reads 0 afterwards, and the watch is stopped.
    void Reset();
    bool IsRunning() const { return m_running; }
    // Counter ticks, corrected by the cost of one reading, never negative.
    std::int64_t GetElapsedTicks() const;
    double GetElapsedMilliseconds() const { return TicksToMilliseconds(GetElapsedTicks()); }
    double TicksToMilliseconds(std::int64_t ticks) const;
    std::int64_t GetFrequency() const { return m_frequency; }
    std::int64_t Now() const;

private:
    std::int64_t m_startCount = 0;
    std::int64_t m_stopCount = 0;
    bool m_running = false;
    std::int64_t m_frequency = 0;
    int m_frequencyAvailable = 0;
    std::int64_t m_overhead = 0;
    const IPerformanceCounter* m_counter;
};

} // namespace Tessik::System
