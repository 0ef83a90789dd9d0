/*
 * Evaluates a first-order section's gain and phase at one frequency. Both curves scale the
 * frequency by the stored inverse sample rate to cycles per sample, then work from the cosine and
 * sine of that angle. Saving and restoring share four names, which must stay matched.
 */
#include "math/MonoQuadResponse.h"

#include "math/ResponseValues.h"

#include <cmath>

namespace Tessik::Audio::DSP::Functions {

double AngleInTurns(double re, double im)
{
    const double r = std::sqrt(re * re + im * im);
    if (r == 0.0 || std::isnan(r))
        return 0.0;
    const double t = std::acos(re / r) * 0.15915494309189535;
    // acos covers only half a turn, so the sign of im picks the half: (0, -1) gives t = 0.25 and
    // returns 0.75.
    return im >= 0.0 ? t : 1.0 - t;
}

bool CMonoQuadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteResponseValues(stream, {{"inputCoeff0", m_inputCoeff0},
                                        {"inputCoeff1", m_inputCoeff1},
                                        {"outputCoeff1", m_outputCoeff1},
                                        {"invSampleRate", m_invSampleRate}});
}

bool CMonoQuadFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    return ReadResponseValues(stream, {{"inputCoeff0", &m_inputCoeff0, 0.0},
                                       {"inputCoeff1", &m_inputCoeff1, 0.0},
                                       {"outputCoeff1", &m_outputCoeff1, 0.0},
                                       {"invSampleRate", &m_invSampleRate, 0.0}});
}

double CMonoQuadGain::operator()(double x) const
{
    double u = x * m_invSampleRate;
    // The negated test also sends NaN to 0.5, which a plain u > 0.5 would let through.
    if (!(u <= 0.5))
        u = 0.5;
    const double w = 6.283185307179586 * u;
    const double c = std::cos(w);
    const double s = std::sin(w);
    const double nr = m_inputCoeff0 + m_inputCoeff1 * c;
    const double ni = m_inputCoeff1 * s;
    const double dr = 1.0 - m_outputCoeff1 * c;
    const double di = -(m_outputCoeff1 * s);
    return (1.0 / std::sqrt(dr * dr + di * di)) * std::sqrt(nr * nr + ni * ni);
}

double CMonoQuadPhaseShift::operator()(double x) const
{
    const double u = x * m_invSampleRate;
    // NaN passes this test yet still ends as 0, because AngleInTurns returns 0 for both angles.
    if (u > 0.5)
        return 0.0;
    const double w = 6.283185307179586 * u;
    const double c = std::cos(w);
    const double s = std::sin(w);
    return AngleInTurns(m_inputCoeff0 + m_inputCoeff1 * c, m_inputCoeff1 * s) -
           AngleInTurns(1.0 + m_outputCoeff1 * c, m_outputCoeff1 * s);
}
} // namespace Tessik::Audio::DSP::Functions
