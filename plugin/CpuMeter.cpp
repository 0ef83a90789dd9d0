/*
 * Times the work between Start and EndBlock and expresses it as a share of the block's own
 * duration. EndBlock converts the ticks and passes the share to Account, which updates a smoothed
 * load and a held peak, both kept in relaxed atomics. Stop alone ends a measurement without
 * touching either value.
 */
#include "plugin/CpuMeter.h"

#include <cmath>
#include <cstring>

namespace Tessik::Audio::Plugin {

CCpuMeter::CCpuMeter(bool enabled, const System::IPerformanceCounter* counter) : m_enabled(enabled), m_watch(counter)
{
}

void CCpuMeter::Start()
{
    if (m_enabled && m_guiConnected.load(std::memory_order_relaxed))
        m_watch.Start();
}

void CCpuMeter::Stop()
{
    // The editor may disconnect after Start, so the running watch decides here, not the connection
    // flag.
    if (m_watch.IsRunning())
        m_watch.Stop();
}

void CCpuMeter::EndBlock(int n, double sampleRate)
{
    if (!m_enabled)
        return;
    Stop();
    if (n <= 0 || !m_guiConnected.load(std::memory_order_relaxed) || sampleRate == 0.0)
        return;
    const std::int64_t frequency = m_watch.GetFrequency();
    if (frequency <= 0)
        return;
    const double seconds =
        static_cast<double>(m_watch.GetElapsedTicks()) * 1000.0 / static_cast<double>(frequency) * 0.001;
    // For example, 480 samples at 48000 Hz give 100 blocks per second, so 2 ms of work is a share
    // of 0.002 * 100 = 0.2.
    const double blocksPerSecond = 1.0 / (n / sampleRate);
    Account(seconds * blocksPerSecond, blocksPerSecond);
}

void CCpuMeter::Account(double x, double blocksPerSecond)
{
    // A step decays to a tenth in 1.5 s of audio.
    const double a = std::exp(std::log(10.0) / (-1.5 * blocksPerSecond));
    double load = m_load.load(std::memory_order_relaxed);
    load = a * (load - x) + x;
    m_load.store(load, std::memory_order_relaxed);

    // Held for 2 s of blocks, then released towards the load.
    const int hold = static_cast<int>(2.0 * blocksPerSecond);
    const int r = static_cast<int>(6.0 * blocksPerSecond);
    const double release = std::exp(-std::log(10.0) * r);
    const double attack = 0.0;
    const double ax = std::fabs(x);
    double maxLoad = m_maxLoad.load(std::memory_order_relaxed);
    if (maxLoad < ax) {
        m_holdCount = 0;
        maxLoad = (maxLoad - ax) * attack + ax;
    } else if (m_holdCount < hold) {
        ++m_holdCount;
    } else {
        maxLoad = (maxLoad - ax) * release + ax;
    }
    // The shift drops the mantissa and the lowest exponent bit, so zero, denormals and the very
    // smallest normal numbers are all stored as plain zero.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &maxLoad, sizeof bits);
    if (((bits >> 53) & 0x3FF) == 0)
        maxLoad = 0.0;
    m_maxLoad.store(maxLoad, std::memory_order_relaxed);
}

} // namespace Tessik::Audio::Plugin
