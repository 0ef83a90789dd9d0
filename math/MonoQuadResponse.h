// Gain and phase curves of a first-order filter section, y = f(frequency in hertz).
// Their coefficients arrive only by restoring saved values or by copying.
#pragma once

#include "math/Functions.h"

namespace Tessik::Audio::DSP::Functions {
// The angle of re + i·im in turns, in [0, 1); 0 for a zero or undefined magnitude.
double AngleInTurns(double re, double im);

// The section (b0 + b1 z^-1) / (1 - a1 z^-1); every coefficient is 0 by default.
class CMonoQuadFrequencyResponse : public virtual Math::IFunction
{
public:
    CMonoQuadFrequencyResponse() = default;
    CMonoQuadFrequencyResponse(const CMonoQuadFrequencyResponse&) = default;
    CMonoQuadFrequencyResponse& operator=(const CMonoQuadFrequencyResponse&) = default;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    double m_inputCoeff0 = 0.0;
    double m_inputCoeff1 = 0.0;
    double m_outputCoeff1 = 0.0;
    double m_invSampleRate = 0.0;
};

// The linear magnitude; above half the sample rate that of half the sample rate.
class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
    static constexpr char ClassId[] = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";

    double operator()(double x) const override;
    Math::IFunction* Clone() const override { return new CMonoQuadGain(*this); }
    const char* GetTypeId() const override { return ClassId; }
};

// The phase in turns, between -1 and 1; 0 above half the sample rate.
class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
    static constexpr char ClassId[] = "{48B0C70A-D795-4688-B588-A030C7283963}";

    double operator()(double x) const override;
    Math::IFunction* Clone() const override { return new CMonoQuadPhaseShift(*this); }
    const char* GetTypeId() const override { return ClassId; }
};
} // namespace Tessik::Audio::DSP::Functions
