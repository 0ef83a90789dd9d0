/*
 * Records numbers over time in a ring and reads them back as a function of t, counted from the
 * newest point, so the past has negative t. SetCapacity has to come before AddPoint, which gets
 * its slot from the ring. Evaluation and restoring both lean on the ring's rules: matching arrays
 * and a power-of-two capacity.
 */
#include "math/SweptValues.h"

namespace Tessik::Math {

void CSweptValues::SetCapacity(int n)
{
    // Indices wrap by masking, which only works for powers of two, so a request for 100 gives 128
    // slots.
    ResetRing(RoundCapacity(n));
}

bool CSweptValues::AddPoint(double time, double value)
{
    const int slot = Advance(time);
    if (slot < 0)
        return false;
    m_values[slot] = value;
    return true;
}

double CSweptValues::operator()(double t) const
{
    const CLocation at = Locate(t);
    switch (at.kind) {
    case CLocation::kNewest:
        return m_values[at.lower];
    case CLocation::kBetween: {
        const double c = m_values[at.lower];
        // With 5 recorded at time 1 and 9 at time 2, t = -0.5 means the moment 1.5 and the
        // fraction 0.5, giving 0.5 * (9 - 5) + 5 = 7.
        return at.fraction * (m_values[at.upper] - c) + c;
    }
    default:
        return m_defaultValue;
    }
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    ok = WriteNumbers(stream, "values", "value", m_values) && ok;
    ok = WriteNumbers(stream, "times", "time", m_times) && ok;
    ok = stream.WriteInt("currentIndex", m_currentIndex) && ok;
    ok = stream.WriteInt("mask", m_mask) && ok;
    ok = stream.WriteInt("pointsCount", m_pointsCount) && ok;
    ok = stream.WriteDouble("duration", m_duration) && ok;
    ok = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && ok;
    ok = stream.WriteDouble("defaultValue", m_defaultValue) && ok;
    return ok;
}

bool CSweptValues::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    int version = 0;
    // A missing version counts as a failure in a full restore; the remaining fields are read all
    // the same.
    bool ok = stream.ReadInt("version", &version);
    ok = ReadNumbers(stream, "values", "value", m_values) && ok;
    ok = ReadNumbers(stream, "times", "time", m_times) && ok;
    ok = ReadRingFields(stream) && ok;
    if (!stream.ReadDouble("defaultValue", &m_defaultValue)) {
        ok = false;
        if (!incremental)
            m_defaultValue = 0.0;
    }

    // An inconsistent ring is dropped whole, default value included, since a wrong mask would lead
    // lookups to slots outside the arrays.
    if (!IsConsistent()) {
        m_values.Resize(0, true);
        m_times.Resize(0, true);
        m_currentIndex = 0;
        m_mask = 0;
        m_pointsCount = 0;
        m_defaultValue = 0.0;
        // The emptied state counts as success for an incremental stream and as failure for a full
        // one.
        return incremental;
    }
    ClampIndices();
    return ok || incremental;
}
} // namespace Tessik::Math
