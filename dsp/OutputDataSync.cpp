/*
 * Converts a refresh rate and a sample rate into the counter value at which outputs fall due, and
 * recomputes it whenever either rate changes. The mux keeps no rate or counter of its own: it
 * passes each call on to the inner synchronisations, looked up afresh, so one that appears later
 * is picked up.
 */
#include "dsp/OutputDataSync.h"

#include "dsp/Filter.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace Tessik::Audio::DSP {

void COutputDataSync::SetRefreshRate(double rate)
{
    m_refreshRate = rate;
    UpdateThreshold();
}

void COutputDataSync::SetSampleRate(double sampleRate)
{
    m_sampleRate = sampleRate;
    UpdateThreshold();
    // Runs after the threshold is recomputed, since the old one could leave the counter short of
    // the new period.
    m_counter = m_threshold;
}

void COutputDataSync::UpdateThreshold()
{
    double samples = m_refreshRate != 0 ? m_sampleRate / m_refreshRate : 0.0;
    // A rate that gives no finite, representable period publishes after every block.
    if (!std::isfinite(samples) || samples < 0)
        samples = 0;
    if (samples > std::numeric_limits<std::int32_t>::max())
        samples = std::numeric_limits<std::int32_t>::max();
    // The fraction is dropped: 48000 / 30 gives 1600 samples, 44100 / 64 = 689.06 gives 689.
    m_threshold = static_cast<std::int32_t>(samples);
}

IOutputDataSync* COutputDataSyncMux::SyncOf(IFilter* filter) const
{
    return filter != nullptr ? filter->GetOutputDataSync() : nullptr;
}

bool COutputDataSyncMux::HasInnerSync() const
{
    return SyncOf(m_first) != nullptr || SyncOf(m_second) != nullptr;
}

bool COutputDataSyncMux::IsDue() const
{
    const IOutputDataSync* first = SyncOf(m_first);
    const IOutputDataSync* second = SyncOf(m_second);
    return (first != nullptr && first->IsDue()) || (second != nullptr && second->IsDue());
}

void COutputDataSyncMux::ResetCounter()
{
    for (IFilter* filter : {m_first, m_second})
        if (IOutputDataSync* sync = SyncOf(filter))
            sync->ResetCounter();
}

void COutputDataSyncMux::SetRefreshRate(double rate)
{
    for (IFilter* filter : {m_first, m_second})
        if (IOutputDataSync* sync = SyncOf(filter))
            sync->SetRefreshRate(rate);
}

double COutputDataSyncMux::GetRefreshRate() const
{
    const IOutputDataSync* first = SyncOf(m_first);
    const IOutputDataSync* second = SyncOf(m_second);
    double rate = first != nullptr ? first->GetRefreshRate() : 0.0;
    if (!(rate > 0))
        rate = 0;
    // A NaN rate fails this comparison too, so it cannot replace the first one.
    if (second != nullptr && second->GetRefreshRate() > rate)
        rate = second->GetRefreshRate();
    return rate;
}

} // namespace Tessik::Audio::DSP
