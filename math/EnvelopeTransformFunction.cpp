/*
 * Computes a linear mapping that is optionally reversed and then clamped, and saves and loads its
 * five fields.
 */
#include "math/EnvelopeTransformFunction.h"

namespace Tessik::Audio::DSP::Functions {

double CEnvelopeTransformFunction::operator()(double x) const
{
    // With min 0, max 10, amount 0.5 and offset 0.2, an x of 4 gives 2 + 2 = 4.
    double c = ((x - m_min) * m_amount + m_min) + (m_max - m_min) * m_offset;
    if (m_reverse)
        c = m_max - c;
    // The upper bound is applied first and the lower one last, so if min is above max the result
    // is min.
    const double r = m_max < c ? m_max : c;
    // NaN fails the comparison and gives min.
    return r > m_min ? r : m_min;
}

bool CEnvelopeTransformFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Every field is written, even after a failed write; the results are joined only at the end.
    const bool ok1 = stream.WriteDouble("amount", m_amount);
    const bool ok2 = stream.WriteDouble("offset", m_offset);
    const bool ok3 = stream.WriteDouble("min", m_min);
    const bool ok4 = stream.WriteDouble("max", m_max);
    const bool ok5 = stream.WriteBool("reverse", m_reverse);
    return ok1 && ok2 && ok3 && ok4 && ok5;
}

bool CEnvelopeTransformFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    bool all = true;
    // A missing field is kept in an incremental read and zeroed in a full one, which then returns
    // false after trying the remaining fields.
    auto readDouble = [&](const char* name, double& field) {
        if (stream.ReadDouble(name, &field))
            return;
        all = false;
        if (!incremental)
            field = 0.0;
    };
    readDouble("amount", m_amount);
    readDouble("offset", m_offset);
    readDouble("min", m_min);
    readDouble("max", m_max);
    if (!stream.ReadBool("reverse", &m_reverse)) {
        all = false;
        if (!incremental)
            m_reverse = false;
    }
    return all || incremental;
}

} // namespace Tessik::Audio::DSP::Functions
