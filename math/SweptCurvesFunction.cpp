#include "math/SweptCurvesFunction.h"

#include "math/Constants.h"
#include "serialization/ContainerSerializers.h"
#include "serialization/TypeSerializer.h"

#include <vector>

namespace Tessik::Math {
namespace {
bool WriteCurve(Serialization::IWriteDataStream& stream, const char* key, const IFunction* curve)
{
    return stream.WriteObject(key, Serialization::CTypeSerializer(curve));
}

// Reads into *curve when the stored class is its own, otherwise makes *curve a new object (or null).
bool ReadCurve(Serialization::IReadDataStream& stream, const char* key, IFunction** curve)
{
    Serialization::TRuntimeDeSerializer<IFunction> reader;
    reader.SetTarget(curve);
    return stream.ReadObject(key, reader);
}

using CCurveWriters = Core::TDynamicVector<Serialization::CTypeSerializer, Core::CStepGrowthStrategy,
                                           Core::TEqualOperatorCopier<Serialization::CTypeSerializer>>;
using CCurveReaders = Core::TDynamicVector<Serialization::TRuntimeDeSerializer<IFunction>, Core::CStepGrowthStrategy,
                                           Core::TEqualOperatorCopier<Serialization::TRuntimeDeSerializer<IFunction>>>;
} // namespace

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultValue(std::make_unique<CConstantFunction>(0.0))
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
}

void CSweptCurvesFunction::ReleaseCurves()
{
    for (int i = 0; i < m_values.GetCount(); ++i) {
        delete m_values[i];
        m_values[i] = nullptr;
    }
}

void CSweptCurvesFunction::ResetDefault()
{
    m_defaultValue = std::make_unique<CConstantFunction>(0.0);
}

void CSweptCurvesFunction::SetCapacity(int n)
{
    ReleaseCurves();
    ResetRing(RoundCapacity(n));
}

bool CSweptCurvesFunction::AddPoint(double time, const IFunction& curve)
{
    std::unique_ptr<IFunction> clone(curve.Clone());
    const int slot = Advance(time);
    if (slot < 0)
        return false;
    delete m_values[slot];
    m_values[slot] = clone.release();
    return true;
}

void CSweptCurvesFunction::SetDefaultValue(const IFunction& curve)
{
    m_defaultValue.reset(curve.Clone());
}

double CSweptCurvesFunction::CurveAt(int slot, double x) const
{
    const IFunction* curve = m_values[slot];
    return curve ? (*curve)(x) : (*m_defaultValue)(x);
}

double CSweptCurvesFunction::operator()(double t, double x) const
{
    const CLocation at = Locate(t);
    switch (at.kind) {
    case CLocation::kNewest:
        return CurveAt(at.lower, x);
    case CLocation::kBetween: {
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
    CCurveWriters curves(m_values.GetCount());
    for (int i = 0; i < m_values.GetCount(); ++i)
        curves[i].SetObject(m_values[i]);
    ok = stream.WriteObject("values", Serialization::TVectorSerializer<CCurveWriters>(curves, "value")) && ok;
    ok = WriteNumbers(stream, "times", "time", m_times) && ok;
    ok = stream.WriteInt("currentIndex", m_currentIndex) && ok;
    ok = stream.WriteInt("mask", m_mask) && ok;
    ok = stream.WriteInt("pointsCount", m_pointsCount) && ok;
    ok = stream.WriteDouble("duration", m_duration) && ok;
    ok = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && ok;
    ok = WriteCurve(stream, "defaultValue", m_defaultValue.get()) && ok;
    return ok;
}

// Each slot's saved curve is read into the curve it holds when the class matches, otherwise into a
// new object; nothing is installed unless the whole array was read.
bool CSweptCurvesFunction::ReadCurves(Serialization::IReadDataStream& stream)
{
    const int before = m_values.GetCount();
    // One reader per current slot, preset with the slot's curve; readers added for new slots fill
    // their own slots.
    std::vector<IFunction*> current(m_values.GetData(), m_values.GetData() + before);
    CCurveReaders readers(before);
    for (int i = 0; i < before; ++i)
        readers[i].SetTarget(&current[i]);
    Serialization::TDynamicVectorDeSerializer<CCurveReaders> reader(readers, "value");
    const bool ok = stream.ReadObject("values", reader);

    const int count = readers.GetCount();
    auto isCurrent = [&](int i, const IFunction* curve) { return i < before && curve == m_values[i]; };
    if (!ok) {
        for (int i = 0; i < count; ++i)
            if (IFunction* curve = readers[i].GetObject(); curve && !isCurrent(i, curve))
                delete curve;
        return false;
    }
    for (int i = count; i < before; ++i) {
        delete m_values[i];
        m_values[i] = nullptr;
    }
    m_values.Resize(count, true);
    for (int i = before; i < count; ++i)
        m_values[i] = nullptr;
    for (int i = 0; i < count; ++i) {
        // A slot whose item produced nothing keeps its curve.
        IFunction* curve = readers[i].GetObject();
        if (!curve || isCurrent(i, curve))
            continue;
        delete m_values[i];
        m_values[i] = curve;
    }
    return true;
}

bool CSweptCurvesFunction::ReadDefault(Serialization::IReadDataStream& stream)
{
    IFunction* candidate = m_defaultValue.get();
    if (ReadCurve(stream, "defaultValue", &candidate)) {
        if (candidate && candidate != m_defaultValue.get())
            m_defaultValue.reset(candidate);
        return true;
    }
    if (candidate && candidate != m_defaultValue.get())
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
    if (!ReadNumbers(stream, "times", "time", m_times)) {
        ok = false;
        if (!incremental)
            m_times.Resize(0, true);
    }
    ok = ReadRingFields(stream) && ok;
    ok = ReadDefault(stream) && ok;

    if (!IsConsistent()) {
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
