// Gain and phase curves of a second-order filter section (a biquad), and the gain of a cascade
// of sections with an optional first-order stage; y = f(frequency in hertz).
#pragma once

#include "core/DynamicVector.h"
#include "math/MonoQuadResponse.h"

namespace Tessik::Audio::DSP::Functions {
// The section (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2) for the gain; the phase takes
// the output coefficients with a plus sign. A default section is a unit gain.
class CBiquadFrequencyResponse : public virtual Math::IFunction
{
public:
    CBiquadFrequencyResponse() = default;
    CBiquadFrequencyResponse(const CBiquadFrequencyResponse&) = default;
    CBiquadFrequencyResponse& operator=(const CBiquadFrequencyResponse&) = default;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    double m_inputCoeff0 = 1.0;
    double m_inputCoeff1 = 0.0;
    double m_inputCoeff2 = 0.0;
    double m_outputCoeff1 = 0.0;
    double m_outputCoeff2 = 0.0;
    double m_invSampleRate = 0.0;
};

// The linear magnitude; above half the sample rate that of half the sample rate.
class CBiquadGain : public CBiquadFrequencyResponse
{
public:
    static constexpr char ClassId[] = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";

    double operator()(double x) const override;
    Math::IFunction* Clone() const override { return new CBiquadGain(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// The phase in turns, between -1 and 1, not unwrapped; 0 above half the sample rate.
class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
    static constexpr char ClassId[] = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";

    double operator()(double x) const override;
    Math::IFunction* Clone() const override { return new CBiquadPhaseShift(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// The product of the gains of its sections and, when enabled, of its first-order stage.
class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
    static constexpr char ClassId[] = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";

    CFilterCascadeGainResponse() = default;
    CFilterCascadeGainResponse(const CFilterCascadeGainResponse& other);

    double operator()(double x) const override;
    Math::IFunction* Clone() const override { return new CFilterCascadeGainResponse(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    using CSections =
        Core::TDynamicVector<CBiquadGain, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<CBiquadGain>>;
    CSections m_biquads;
    bool m_useOddStage = false;
    CMonoQuadGain m_oddFilter;
};
} // namespace Tessik::Audio::DSP::Functions
