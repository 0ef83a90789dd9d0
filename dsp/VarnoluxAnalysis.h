// The analyser's measuring state and the step that maps its input parameters onto it. Kept apart from the
// filter so that the worker's arithmetic can be driven and checked on its own.
#pragma once

#include "core/Containers.h"
#include "dsp/FFTAnalyzer.h"
#include "math/LUTFunction.h"

namespace PluginsFilters {

using CSpectrumCurve = Tessik::Math::TLUTFunction<Tessik::Math::CDoubleSplineTable>;
using CSpectrumAnalyzer = Tessik::Audio::DSP::Algorithm::TFFTAnalyzer<float, double, CSpectrumCurve>;

// Input parameter indices of the analyser.
enum EVarnoluxInput
{
    kPrecision = 0,
    kSpeed,
    kAttack,
    kRelease,
    kPeakReset,
    kAbsThreshold,
    kRelThreshold,
    kSlope,
    kOffset,
    kResetPeak,
    kResetAverage,
    kCenterPitchReverse,
    kInputsCount = 20
};

class CVarnoluxAnalysis
{
public:
    static constexpr double kFloor = -200.0;
    static constexpr double kTopFrequency = 22000.0;

    CVarnoluxAnalysis() { m_analyzer.SetFloor(kFloor); }

    // Drives the analysis from the input parameter values at the given sample rate; returns the tail size.
    int ApplySettings(const Tessik::Containers::IConstValueVector<double>& values, double sampleRate);

    CSpectrumAnalyzer& GetAnalyzer() { return m_analyzer; }
    const CSpectrumAnalyzer& GetAnalyzer() const { return m_analyzer; }

    // Whether "Reset Peak" and "Reset Average" were above 0.5 when last seen (copied with the filter).
    void CopyResetStates(const CVarnoluxAnalysis& other)
    {
        m_resetPeakState = other.m_resetPeakState;
        m_resetAverageState = other.m_resetAverageState;
    }

private:
    CSpectrumAnalyzer m_analyzer;
    bool m_resetPeakState = false;
    bool m_resetAverageState = false;
};

} // namespace PluginsFilters
