// The clock on which analysers read the pace of their blocks, installed for as long as it lives: a test
// passes a block's time with each block for a live host's pace, or none at all for a render; or the clock
// moves on by a step at every reading, for blocks that never come faster than a live host's.
#pragma once

#include "core/PreciseCPUWatch.h"
#include "dsp/VarnoluxPro.h"

#include <atomic>
#include <cstdint>

namespace TessikTest {

class CPaceClock final : public Tessik::System::IPerformanceCounter
{
public:
    explicit CPaceClock(std::int64_t everyReading = 0) : m_step(everyReading)
    {
        PluginsFilters::CVarnoluxPro::SetPaceClock(this);
    }
    ~CPaceClock() override { PluginsFilters::CVarnoluxPro::SetPaceClock(nullptr); }
    CPaceClock(const CPaceClock&) = delete;
    CPaceClock& operator=(const CPaceClock&) = delete;

    std::int64_t GetCount() const override { return m_now.fetch_add(m_step) + m_step; }
    int GetFrequency(std::int64_t* frequency) const override
    {
        if (frequency != nullptr)
            *frequency = 1000000000;
        return 1;
    }
    // The time that sampleCount samples last at sampleRate.
    void Pass(int sampleCount, double sampleRate)
    {
        m_now.fetch_add(static_cast<std::int64_t>(static_cast<double>(sampleCount) * 1e9 / sampleRate));
    }

private:
    const std::int64_t m_step;
    mutable std::atomic<std::int64_t> m_now{0};
};

} // namespace TessikTest
