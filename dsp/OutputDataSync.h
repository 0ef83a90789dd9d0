// When a filter's outputs are published: a sample counter against the samples of one refresh period,
// and the combination a stereo wrapper offers over the synchronisations of its two inner filters.
#pragma once

#include <cstdint>

namespace Tessik::Audio::DSP {

class IFilter;

class IOutputDataSync
{
public:
    virtual bool IsDue() const = 0;
    virtual void ResetCounter() = 0;
    // Publications per second.
    virtual void SetRefreshRate(double rate) = 0;
    virtual double GetRefreshRate() const = 0;
    virtual ~IOutputDataSync() = default;
};

// No locks: the plug-in core keeps the audio thread and its timer apart.
class COutputDataSync : public virtual IOutputDataSync
{
public:
    // Due while the counter has reached the samples of one period; always due while either rate is 0.
    bool IsDue() const override { return m_counter >= m_threshold; }
    void ResetCounter() override { m_counter = 0; }
    void SetRefreshRate(double rate) override;
    double GetRefreshRate() const override { return m_refreshRate; }

    void Advance(std::int32_t samples) { m_counter += samples; }
    // The first check after a change of sample rate is due at once.
    void SetSampleRate(double sampleRate);

    std::int32_t GetThreshold() const { return m_threshold; }

private:
    void UpdateThreshold();

    std::int32_t m_counter = 0;
    std::int32_t m_threshold = 0;
    double m_refreshRate = 0;
    double m_sampleRate = 0;
};

// Asks the inner filters for their synchronisations on every call and skips those that have none.
class COutputDataSyncMux : public virtual IOutputDataSync
{
public:
    COutputDataSyncMux(IFilter* first, IFilter* second) : m_first(first), m_second(second) {}

    bool IsDue() const override;
    void ResetCounter() override;
    void SetRefreshRate(double rate) override;
    // The larger positive rate of the two; 0 when neither has one.
    double GetRefreshRate() const override;

    // True when at least one inner filter has a synchronisation: a wrapper answers this mux only then.
    bool HasInnerSync() const;

private:
    IOutputDataSync* SyncOf(IFilter* filter) const;

    IFilter* m_first;
    IFilter* m_second;
};

} // namespace Tessik::Audio::DSP
