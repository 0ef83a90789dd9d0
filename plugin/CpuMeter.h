// The share of each audio block's real time that the plug-in spends processing it: a smoothed load and a held
// maximum, shown by the editor. Measured on the audio thread, read for display without a lock.
#pragma once

#include "core/PreciseCPUWatch.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

class ICpuMeter
{
public:
    virtual double GetLoad() const = 0;
    virtual double GetMaxLoad() const = 0;
    virtual ~ICpuMeter() = default;
};

class CCpuMeter : public virtual ICpuMeter
{
public:
    // A null counter is the system's.
    explicit CCpuMeter(bool enabled, const System::IPerformanceCounter* counter = nullptr);

    // Measures only while enabled and an editor is connected; otherwise the values freeze.
    void SetGuiConnected(bool connected) { m_guiConnected.store(connected, std::memory_order_relaxed); }
    void Start();
    // Stops without accounting (preparation, suspension).
    void Stop();
    // Stops and accounts a block of n samples.
    void EndBlock(int n, double sampleRate);

    double GetLoad() const override { return m_load.load(std::memory_order_relaxed); }
    double GetMaxLoad() const override { return m_maxLoad.load(std::memory_order_relaxed); }

    // The accounting of one block that took the share x of its duration (tests feed it directly).
    void Account(double x, double blocksPerSecond);

private:
    bool m_enabled;
    std::atomic<bool> m_guiConnected{false};
    System::CPreciseCPUWatch m_watch;
    // Atomic only so that the display thread's reads are defined; the audio thread is the only writer.
    std::atomic<double> m_load{0.0};
    std::atomic<double> m_maxLoad{0.0};
    int m_holdCount = 0;
};

} // namespace Tessik::Audio::Plugin
