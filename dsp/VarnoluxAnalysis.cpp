#include "dsp/VarnoluxAnalysis.h"

#include <cmath>

namespace PluginsFilters {
namespace {

// The parameter factors are single-precision constants widened to double.
constexpr double kMilli = static_cast<double>(0.001f);
constexpr double kPercent = static_cast<double>(0.01f);
// dB per octave to the exponent of the point index: 1 / (10 log10 2).
constexpr double kSlopeFactor = 0.33219280948873625;

double Value(const Tessik::Containers::IConstValueVector<double>& values, int index)
{
    return index < values.GetCount() ? values.GetValue(index) : 0.0;
}

} // namespace

int CVarnoluxAnalysis::ApplySettings(const Tessik::Containers::IConstValueVector<double>& values, double sampleRate)
{
    // "Precision" decides an allocation size: a value from outside its range must not size anything.
    double precision = Value(values, kPrecision);
    if (!(precision >= 1.0))
        precision = 1.0;
    if (precision > 11.0)
        precision = 11.0;
    const int fftSize = 1 << (static_cast<int>(precision) + 4);

    const double release = Value(values, kRelease) * kMilli * sampleRate;
    const double attack = Value(values, kAttack) * kMilli * sampleRate;
    const double speed = Value(values, kSpeed) * 19 * 0.005 + 1;
    const double frames = fftSize / (sampleRate * (1 / speed));
    const double rounded = (frames > 1 ? frames : 1) + 0.5;
    // The analyzer caps the count at the FFT size; the cap here only keeps the conversion defined.
    const int frameCount = rounded < fftSize ? static_cast<int>(rounded) : fftSize;
    m_analyzer.Setup(sampleRate, fftSize, attack, release, frameCount, kTopFrequency);

    double threshold = Value(values, kAbsThreshold);
    if (threshold == -120.0)
        threshold = m_analyzer.GetFloor();
    m_analyzer.SetAbsoluteThreshold(std::pow(10.0, 2 * threshold * 0.05));
    m_analyzer.SetRelativeThreshold(Value(values, kRelThreshold) * kPercent);
    m_analyzer.SetSlopeExponent(Value(values, kSlope) * kSlopeFactor);
    m_analyzer.SetGain(std::pow(10.0, 2 * Value(values, kOffset) * 0.05));
    m_analyzer.SetPeakDecay(sampleRate != 0 ? Value(values, kPeakReset) / sampleRate : 0.0);

    // Every change of a reset switch, up or down, resets once.
    const bool resetPeak = Value(values, kResetPeak) > 0.5;
    if (resetPeak != m_resetPeakState) {
        m_resetPeakState = resetPeak;
        m_analyzer.ResetPeak();
    }
    const bool resetAverage = Value(values, kResetAverage) > 0.5;
    if (resetAverage != m_resetAverageState) {
        m_resetAverageState = resetAverage;
        m_analyzer.ResetAverage();
    }
    return m_analyzer.GetTailSize();
}

} // namespace PluginsFilters
