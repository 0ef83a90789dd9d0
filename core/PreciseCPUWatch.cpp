/*
 * Measures time as the difference of two counter readings, less the cost of one reading, which the
 * constructor estimates from two in a row. Start and Stop store raw counts, and GetElapsedTicks
 * applies the correction. While the watch runs, a fresh reading serves as the end.
 */
#include "core/PreciseCPUWatch.h"

#include "platform/kernel/PerformanceCounter.h"

namespace Tessik::System {

namespace {

class CSystemPerformanceCounter : public IPerformanceCounter
{
public:
    std::int64_t GetCount() const override { return Platform::QueryPerformanceCounter(); }
    int GetFrequency(std::int64_t* frequency) const override { return Platform::QueryPerformanceFrequency(frequency); }
};

} // namespace

const IPerformanceCounter& GetSystemPerformanceCounter()
{
    // Never destroyed: loop threads of instances a host never closed still read it while the process exits.
    static const CSystemPerformanceCounter* const counter = new CSystemPerformanceCounter;
    return *counter;
}

CPreciseCPUWatch::CPreciseCPUWatch(const IPerformanceCounter* counter)
    : m_counter(counter != nullptr ? counter : &GetSystemPerformanceCounter())
{
    m_frequencyAvailable = m_counter->GetFrequency(&m_frequency);
    // A frequency of 1 keeps TicksToMilliseconds from dividing by zero when the counter is
    // unavailable.
    if (m_frequencyAvailable == 0 || m_frequency <= 0)
        m_frequency = 1;
    const std::int64_t first = Now();
    const std::int64_t second = Now();
    m_overhead = second - first;
    // Makes a watch that was never started read 0: overhead - 0 - overhead.
    m_stopCount = m_overhead;
}

std::int64_t CPreciseCPUWatch::Now() const
{
    return m_counter->GetCount();
}

void CPreciseCPUWatch::Start()
{
    m_running = true;
    m_startCount = Now();
}

void CPreciseCPUWatch::Stop()
{
    m_stopCount = Now();
    m_running = false;
}

void CPreciseCPUWatch::Reset()
{
    m_stopCount = Now();
    m_startCount = m_stopCount;
    // Cancels the overhead that GetElapsedTicks subtracts.
    m_stopCount = m_startCount + m_overhead;
    m_running = false;
}

std::int64_t CPreciseCPUWatch::GetElapsedTicks() const
{
    const std::int64_t end = m_running ? Now() : m_stopCount;
    // With start 1000, end 1500 and overhead 2 this is 498; an end of 1001 gives -1, reported as
    // 0.
    const std::int64_t elapsed = end - m_startCount - m_overhead;
    return elapsed < 0 ? 0 : elapsed;
}

double CPreciseCPUWatch::TicksToMilliseconds(std::int64_t ticks) const
{
    return double(ticks) * 1000.0 / double(m_frequency);
}

} // namespace Tessik::System
