/*
 * Records clones of curves with their times in a ring, and answers f(t, x) by finding the recorded
 * curves around t and mixing their values at x. SetCapacity has to make the slots before AddPoint
 * can fill them. Where the ring or a slot has nothing to offer, an owned default curve answers.
 * Restoring reads the curves, times, ring fields and default separately, then checks that they fit
 * together and empties the ring if they do not.
 */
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
    // On return *curve may point to a new object that nobody owns yet; the caller has to compare
    // it with the pointer it passed in and take ownership if they differ.
    Serialization::TRuntimeDeSerializer<IFunction> reader;
    reader.SetTarget(curve);
    return stream.ReadObject(key, reader);
}

using CCurveWriters = Core::TDynamicVector<Serialization::CTypeSerializer, Core::CStepGrowthStrategy,
                                           Core::TEqualOperatorCopier<Serialization::CTypeSerializer>>;
using CCurveReaders = Core::TDynamicVector<Serialization::TRuntimeDeSerializer<IFunction>, Core::CStepGrowthStrategy,
                                           Core::TEqualOperatorCopier<Serialization::TRuntimeDeSerializer<IFunction>>>;
} // namespace

CSweptCurveSlots::CSweptCurveSlots(const CSweptCurveSlots& other) : m_curves(other.m_curves.size())
{
    // Empty slots stay null at the same index, because slot i must keep matching time i in the
    // ring's other array.
    for (std::size_t i = 0; i < m_curves.size(); ++i)
        if (other.m_curves[i])
            m_curves[i].reset(other.m_curves[i]->Clone());
}

void CSweptCurveSlots::Resize(int count, bool shrink)
{
    // A negative count becomes 0; cast directly it would turn into an enormous size. Slots cut off
    // here destroy their curves.
    m_curves.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (shrink)
        m_curves.shrink_to_fit();
}

// The default curve must exist at all times: copying and evaluation dereference it without a null
// check.
CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultValue(std::make_unique<CConstantFunction>(0.0))
{
}

CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& other)
    : TSweptRing(other), m_defaultValue(other.m_defaultValue->Clone())
{
}

CSweptCurvesFunction::~CSweptCurvesFunction() = default;

void CSweptCurvesFunction::ResetDefault()
{
    m_defaultValue = std::make_unique<CConstantFunction>(0.0);
}

void CSweptCurvesFunction::SetCapacity(int n)
{
    // Emptying the slots releases every recorded curve.
    ResetRing(RoundCapacity(n));
}

bool CSweptCurvesFunction::AddPoint(double time, const IFunction& curve)
{
    // Cloned before the ring advances, so that an exception from Clone cannot leave a new time
    // beside an old curve.
    std::unique_ptr<IFunction> clone(curve.Clone());
    const int slot = Advance(time);
    if (slot < 0)
        return false;
    // In a full ring this frees the oldest curve: with capacity 4 the fifth point lands in slot 0
    // again.
    m_values[slot] = std::move(clone);
    return true;
}

void CSweptCurvesFunction::SetDefaultValue(const IFunction& curve)
{
    // The clone is made before reset deletes the old curve, so the current default itself may be
    // passed in.
    m_defaultValue.reset(curve.Clone());
}

double CSweptCurvesFunction::CurveAt(int slot, double x) const
{
    const IFunction* curve = m_values[slot].get();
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
        // Two curves recorded at times 10 and 14 and asked for t = -3 give the moment 11 and the
        // fraction 0.25; if they yield 2 and 6 at x, the result is 0.25 * (6 - 2) + 2 = 3.
        return at.fraction * (CurveAt(at.upper, x) - c) + c;
    }
    // Reached for an empty ring, for a moment before the oldest point, and for a negative t while
    // only one point is recorded.
    default:
        return (*m_defaultValue)(x);
    }
}

bool CSweptCurvesFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    // One writer per slot, empty ones included, so that an item's position in the saved array is
    // its slot number.
    CCurveWriters curves(m_values.GetCount());
    for (int i = 0; i < m_values.GetCount(); ++i)
        curves[i].SetObject(m_values[i].get());
    // The write stands before && ok here and below, so a failed item does not stop the later ones
    // from being written.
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
    std::vector<IFunction*> current(static_cast<std::size_t>(before));
    // The readers work on these raw copies, so a pointer they replace does not disturb the slot,
    // which goes on owning its old curve. The vector must not be resized while readers hold
    // addresses into it.
    for (int i = 0; i < before; ++i)
        current[static_cast<std::size_t>(i)] = m_values[i].get();
    CCurveReaders readers(before);
    for (int i = 0; i < before; ++i)
        readers[i].SetTarget(&current[static_cast<std::size_t>(i)]);
    Serialization::TDynamicVectorDeSerializer<CCurveReaders> reader(readers, "value");
    const bool ok = stream.ReadObject("values", reader);

    // What the readers created is ours at once; a curve read in place stays in its slot.
    const int count = readers.GetCount();
    std::vector<std::unique_ptr<IFunction>> created(static_cast<std::size_t>(count));
    // A pointer equal to the slot's own means the curve was read in place and already has an
    // owner; taking it again would delete it twice.
    for (int i = 0; i < count; ++i)
        if (IFunction* curve = readers[i].GetObject(); curve && !(i < before && curve == m_values[i].get()))
            created[static_cast<std::size_t>(i)].reset(curve);
    if (!ok)
        return false;
    // Resizing has to wait until here, as the comparison above needs the old curves at their old
    // indices.
    m_values.Resize(count, true);
    // A slot whose item produced nothing keeps its curve.
    for (int i = 0; i < count; ++i)
        if (created[static_cast<std::size_t>(i)])
            m_values[i] = std::move(created[static_cast<std::size_t>(i)]);
    return true;
}

bool CSweptCurvesFunction::ReadDefault(Serialization::IReadDataStream& stream)
{
    // Starts as the current default, so a stored curve of the same class is read in place and only
    // a different pointer signals a new object.
    IFunction* candidate = m_defaultValue.get();
    const bool ok = ReadCurve(stream, "defaultValue", &candidate);
    // A curve the reader created is ours at once.
    std::unique_ptr<IFunction> created(candidate != m_defaultValue.get() ? candidate : nullptr);
    if (ok) {
        if (created)
            m_defaultValue = std::move(created);
        return true;
    }
    // A full restore without a usable default falls back to the constant 0, while an incremental
    // one keeps the curve it has.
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
    // Emptied times cannot pass IsConsistent, which wants at least 2 slots, so a full restore
    // without them ends in the empty ring below.
    if (!ReadNumbers(stream, "times", "time", m_times)) {
        ok = false;
        if (!incremental)
            m_times.Resize(0, true);
    }
    ok = ReadRingFields(stream) && ok;
    ok = ReadDefault(stream) && ok;

    // Curves, times and mask are read independently and must agree: 4 curves, 4 times and mask 3
    // pass, 4 curves with 3 times do not.
    if (!IsConsistent()) {
        m_values.Resize(0, true);
        m_times.Resize(0, true);
        // With no points the lookup gives the default whatever the index, and Advance refuses
        // points until SetCapacity makes slots again.
        m_currentIndex = 0;
        m_mask = 0;
        m_pointsCount = 0;
        ResetDefault();
        return incremental;
    }
    // Must follow the check, because the indices are clamped against the mask and capacity it has
    // just confirmed.
    ClampIndices();
    // An incremental stream may leave parts out, so missing values do not make it fail.
    return ok || incremental;
}
} // namespace Tessik::Math
