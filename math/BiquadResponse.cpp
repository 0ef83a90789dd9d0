/*
 * Evaluates second-order filter sections at a point of the unit circle: the gain is the ratio of
 * the magnitudes of numerator and denominator, the phase the difference of their angles. Both
 * section curves save and load the same six fields through their common base. The cascade
 * multiplies the gains of its sections with that of an optional extra stage.
 */
#include "math/BiquadResponse.h"

#include "math/ResponseValues.h"
#include "serialization/ContainerSerializers.h"

#include <cmath>

namespace Tessik::Audio::DSP::Functions {

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteResponseValues(stream, {{"inputCoeff0", m_inputCoeff0},
                                        {"inputCoeff1", m_inputCoeff1},
                                        {"inputCoeff2", m_inputCoeff2},
                                        {"outputCoeff1", m_outputCoeff1},
                                        {"outputCoeff2", m_outputCoeff2},
                                        {"invSampleRate", m_invSampleRate}});
}

bool CBiquadFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    // The names must match those in Serialize. The last value of each entry equals the member's
    // initialiser in the header; together they describe a unit gain.
    return ReadResponseValues(stream, {{"inputCoeff0", &m_inputCoeff0, 1.0},
                                       {"inputCoeff1", &m_inputCoeff1, 0.0},
                                       {"inputCoeff2", &m_inputCoeff2, 0.0},
                                       {"outputCoeff1", &m_outputCoeff1, 0.0},
                                       {"outputCoeff2", &m_outputCoeff2, 0.0},
                                       {"invSampleRate", &m_invSampleRate, 0.0}});
}

double CBiquadGain::operator()(double x) const
{
    double u = x * m_invSampleRate;
    // The negated test also replaces a NaN, which fails every comparison. With a sample rate of
    // 48000, an x of 30000 gives 0.625 and is held at 0.5.
    if (!(u <= 0.5))
        u = 0.5;
    const double w = 6.283185307179586 * u;
    const double c1 = std::cos(w), s1 = std::sin(w);
    const double c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    // The sines have the opposite sign to z^-1 in both polynomials, which leaves the magnitude
    // unchanged. With both first input coefficients at 0.5 and the rest 0, the gain is 1 at u = 0;
    // at u = 0.5 c1 is -1 and the terms cancel to 0.
    const double nr = m_inputCoeff0 + m_inputCoeff1 * c1 + m_inputCoeff2 * c2;
    const double ni = m_inputCoeff1 * s1 + m_inputCoeff2 * s2;
    const double dr = 1.0 - m_outputCoeff1 * c1 - m_outputCoeff2 * c2;
    const double di = -(m_outputCoeff1 * s1) - m_outputCoeff2 * s2;
    return std::sqrt(nr * nr + ni * ni) * (1.0 / std::sqrt(dr * dr + di * di));
}

double CBiquadPhaseShift::operator()(double x) const
{
    const double u = x * m_invSampleRate;
    // Here the curve is cut off rather than held; exactly 0.5 is still computed.
    if (u > 0.5)
        return 0.0;
    const double w = 6.283185307179586 * u;
    const double c1 = std::cos(w), s1 = std::sin(w);
    const double c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    const double nr = m_inputCoeff0 + m_inputCoeff1 * c1 + m_inputCoeff2 * c2;
    const double ni = m_inputCoeff1 * s1 + m_inputCoeff2 * s2;
    const double er = 1.0 + m_outputCoeff1 * c1 + m_outputCoeff2 * c2;
    const double ei = m_outputCoeff1 * s1 + m_outputCoeff2 * s2;
    return AngleInTurns(nr, ni) - AngleInTurns(er, ei);
}

// Clone goes through this constructor, so a new field must join the list, or clones would keep its
// default.
CFilterCascadeGainResponse::CFilterCascadeGainResponse(const CFilterCascadeGainResponse& other)
    : m_biquads(other.m_biquads), m_useOddStage(other.m_useOddStage), m_oddFilter(other.m_oddFilter)
{
}

double CFilterCascadeGainResponse::operator()(double x) const
{
    // 1 is the neutral factor, so an empty cascade without the odd stage is a unit gain.
    double g = m_useOddStage ? m_oddFilter(x) : 1.0;
    for (int i = 0; i < m_biquads.GetCount(); ++i)
        g *= m_biquads[i](x);
    return g;
}

bool CFilterCascadeGainResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each later write stands before its &&, so a failed one does not skip those after it.
    bool ok = stream.WriteObject("biquads", Serialization::TVectorSerializer<CSections>(m_biquads, "filter"));
    ok = stream.WriteBool("useOddStage", m_useOddStage) && ok;
    ok = stream.WriteObject("oddFilter", m_oddFilter) && ok;
    return ok;
}

bool CFilterCascadeGainResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    Serialization::TDynamicVectorDeSerializer<CSections> sections(m_biquads, "filter");
    bool all = stream.ReadObject("biquads", sections);
    // An incremental stream may leave the flag out, which keeps the present setting; in a full one
    // that switches the stage off and makes the read fail.
    if (!stream.ReadBool("useOddStage", &m_useOddStage)) {
        all = false;
        if (!stream.IsIncremental())
            m_useOddStage = false;
    }
    all = stream.ReadObject("oddFilter", m_oddFilter) && all;
    return all || stream.IsIncremental();
}
} // namespace Tessik::Audio::DSP::Functions
