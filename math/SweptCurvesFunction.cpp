#include "math/SweptCurvesFunction.h"

#include "math/Constants.h"
#include "math/SavedArray.h"
#include "math/TypedObjects.h"

namespace Tessik::Math
{
namespace
{
bool WriteCurve(Serialization::IWriteDataStream& stream, const char* key, const IFunction* curve)
{
    Detail::CTypedObjectWriter writer(curve);
    return stream.WriteObject(key, writer);
}

bool ReadCurve(Serialization::IReadDataStream& stream, const char* key, IFunction*& curve)
{
    Detail::TTypedObjectReader<IFunction> reader(&curve);
    return stream.ReadObject(key, reader);
}
} // namespace

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultValue(new CConstantFunction(0.0))
{
}

CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : TSweptRing<IFunction*>(other), m_defaultValue(other.m_defaultValue->Clone())
{
    // The copied slots still point at the other's curves: replace them by clones.
    for (int i = 0; i < m_values.GetCount(); ++i)
        m_values[i] = m_values[i] ? m_values[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction()
{
    ReleaseCurves();
    delete m_defaultValue;
}

void CSweptCurvesFunction::ReleaseCurves()
{
    for (int i = 0; i < m_values.GetCount(); ++i)
    {
        delete m_values[i];
        m_values[i] = nullptr;
    }
}

void CSweptCurvesFunction::ResetDefault()
{
    delete m_defaultValue;
    m_defaultValue = new CConstantFunction(0.0);
}

void CSweptCurvesFunction::SetCapacity(int n)
{
    ReleaseCurves();
    ResetRing(RoundCapacity(n));
}

bool CSweptCurvesFunction::AddPoint(double time, const IFunction& curve)
{
    IFunction* clone = curve.Clone();
    const int slot = Advance(time);
    if (slot < 0)
    {
        delete clone;
        return false;
    }
    delete m_values[slot];
    m_values[slot] = clone;
    return true;
}

void CSweptCurvesFunction::SetDefaultValue(const IFunction& curve)
{
    IFunction* clone = curve.Clone();
    delete m_defaultValue;
    m_defaultValue = clone;
}

double CSweptCurvesFunction::CurveAt(int slot, double x) const
{
    const IFunction* curve = m_values[slot];
    return curve ? (*curve)(x) : (*m_defaultValue)(x);
}

double CSweptCurvesFunction::operator()(double t, double x) const
{
    const CLocation at = Locate(t);
    switch (at.kind)
    {
    case CLocation::kNewest:
        return CurveAt(at.lower, x);
    case CLocation::kBetween:
    {
        const double c = CurveAt(at.lower, x);
        return at.fraction * (CurveAt(at.upper, x) - c) + c;
    }
    default:
        return (*m_defaultValue)(x);
    }
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    ok = SavedArray::Write(stream, "values", "value", m_values, WriteCurve) && ok;
    ok = SavedArray::Write(stream, "times", "time", m_times, SavedArray::WriteNumber) && ok;
    ok = stream.WriteInt("currentIndex", m_currentIndex) && ok;
    ok = stream.WriteInt("mask", m_mask) && ok;
    ok = stream.WriteInt("pointsCount", m_pointsCount) && ok;
    ok = stream.WriteDouble("duration", m_duration) && ok;
    ok = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && ok;
    ok = WriteCurve(stream, "defaultValue", m_defaultValue) && ok;
    return ok;
}

// Each slot's saved curve is read into the curve it holds when the class matches, otherwise into a
// new object; nothing is installed unless the whole array was read.
bool CSweptCurvesFunction::ReadCurves(Serialization::IReadDataStream& stream)
{
    CValues candidates(m_values);
    const int before = m_values.GetCount();
    const bool ok = SavedArray::Read(stream, "values", "value", candidates, ReadCurve);
    auto isCurrent = [&](int i) { return i < before && candidates[i] == m_values[i]; };
    if (!ok)
    {
        for (int i = 0; i < candidates.GetCount(); ++i)
            if (candidates[i] && !isCurrent(i))
                delete candidates[i];
        return false;
    }
    const int count = candidates.GetCount();
    for (int i = count; i < before; ++i)
    {
        delete m_values[i];
        m_values[i] = nullptr;
    }
    m_values.Resize(count, true);
    for (int i = before; i < count; ++i)
        m_values[i] = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // A slot whose item produced nothing keeps its curve.
        if (!candidates[i] || isCurrent(i))
            continue;
        delete m_values[i];
        m_values[i] = candidates[i];
    }
    return true;
}

bool CSweptCurvesFunction::ReadDefault(Serialization::IReadDataStream& stream)
{
    IFunction* candidate = m_defaultValue;
    if (ReadCurve(stream, "defaultValue", candidate))
    {
        if (candidate && candidate != m_defaultValue)
        {
            delete m_defaultValue;
            m_defaultValue = candidate;
        }
        return true;
    }
    if (candidate && candidate != m_defaultValue)
        delete candidate;
    if (!stream.IsIncremental())
        ResetDefault();
    return false;
}

bool CSweptCurvesFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    int version = 0;
    stream.ReadInt("version", &version);
    bool ok = ReadCurves(stream);
    if (!SavedArray::Read(stream, "times", "time", m_times, SavedArray::ReadNumber))
    {
        ok = false;
        if (!incremental)
            m_times.Resize(0, true);
    }
    auto readInt = [&](const char* name, int& field) {
        if (stream.ReadInt(name, &field))
            return true;
        if (!incremental)
            field = 0;
        return false;
    };
    auto readDouble = [&](const char* name, double& field) {
        if (stream.ReadDouble(name, &field))
            return true;
        if (!incremental)
            field = 0.0;
        return false;
    };
    ok = readInt("currentIndex", m_currentIndex) && ok;
    ok = readInt("mask", m_mask) && ok;
    ok = readInt("pointsCount", m_pointsCount) && ok;
    ok = readDouble("duration", m_duration) && ok;
    ok = readDouble("pointsPerSecond", m_pointsPerSecond) && ok;
    ok = ReadDefault(stream) && ok;

    if (!IsConsistent())
    {
        ReleaseCurves();
        m_values.Resize(0, true);
        m_times.Resize(0, true);
        m_currentIndex = 0;
        m_mask = 0;
        m_pointsCount = 0;
        ResetDefault();
        return incremental;
    }
    ClampIndices();
    return ok || incremental;
}
} // namespace Tessik::Math
