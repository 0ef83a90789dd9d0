// Curves whose values come from a lookup table: straight, read as a ring with an offset and
// a valid window, or the older ring reading with an offset in x units.
#pragma once

#include "math/Functions.h"
#include "math/LookupTable.h"
#include "math/LookupTableSerializer.h"

namespace Tessik::Math {
using CFloatNearestTable = Core::TLookupTable<float, Core::TNearestInterpolator<float, float>>;
using CFloatLinearTable = Core::TLookupTable<float, Core::TLinearInterpolator<float, float>>;
using CFloatSplineTable = Core::TLookupTable<float, Core::TConstrainedSplineInterpolator<float, float>>;
using CDoubleNearestTable = Core::TLookupTable<double, Core::TNearestInterpolator<double, double>>;
using CDoubleLinearTable = Core::TLookupTable<double, Core::TLinearInterpolator<double, double>>;
using CDoubleSplineTable = Core::TLookupTable<double, Core::TConstrainedSplineInterpolator<double, double>>;

// The class identifiers of the function kinds over each table; null where no kind exists.
template <typename Table>
struct TLUTFunctionIds;
template <>
struct TLUTFunctionIds<CFloatNearestTable>
{
    static constexpr const char* kPlain = "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}";
    static constexpr const char* kCircular = "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}";
};
template <>
struct TLUTFunctionIds<CFloatLinearTable>
{
    static constexpr const char* kPlain = "{1AB22102-22F5-45b9-BDAF-54B85C61968F}";
    static constexpr const char* kCircular = "{1591F27D-516A-4D26-806D-BCAF5444EE31}";
};
template <>
struct TLUTFunctionIds<CFloatSplineTable>
{
    static constexpr const char* kPlain = "{CBE364D9-829B-4dd4-91B0-69DE39D28923}";
    static constexpr const char* kCircular = "{AAC13163-0B6E-4a60-A1BE-257878A0B336}";
    // This is the one table with such an identifier, so TDeprecatedCircularLUTFunction, whose
    // GetTypeId needs it, can be used with this table alone.
    static constexpr const char* kDeprecatedCircular = "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}";
};
template <>
struct TLUTFunctionIds<CDoubleNearestTable>
{
    static constexpr const char* kPlain = "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}";
    // A TCircularLUTFunction over this table would return null from GetTypeId.
    static constexpr const char* kCircular = nullptr;
};
template <>
struct TLUTFunctionIds<CDoubleLinearTable>
{
    static constexpr const char* kPlain = "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}";
    static constexpr const char* kCircular = nullptr;
};
template <>
struct TLUTFunctionIds<CDoubleSplineTable>
{
    static constexpr const char* kPlain = "{629B2D7F-DC01-4b8f-807A-404F3C396155}";
    static constexpr const char* kCircular = "{F659F5AF-E3E2-455d-82B7-F07A47473B31}";
};

// Raises each of count values to the largest table sample within [edges[i], edges[i + 1]]. The table's
// interpolation never overshoots its samples, so between them the values read are the envelope.
template <typename Table>
void KeepTablePeaks(const Table& table, const double* edges, double* y, int count)
{
    using T = typename Table::ValueType;
    const int last = table.GetCount() - 1;
    // With an empty table or no intervals, y stays as it is and edges is not read. Otherwise edges
    // must hold count + 1 entries.
    if (last < 0 || count <= 0)
        return;
    // Skips the leading pads, so that samples[k] is sample k; for the spline that is storage
    // element k + 1.
    const T* samples = table.GetValues() + Table::Interpolator::kLeadingPads;
    // Position clamps each edge into [0, last], so the scan below cannot start at a negative
    // sample.
    double from = static_cast<double>(table.Position(static_cast<T>(edges[0])));
    for (int i = 0; i < count; ++i) {
        const double to = static_cast<double>(table.Position(static_cast<T>(edges[i + 1])));
        // Descending edges, or a table whose max is below its min, give positions in reverse
        // order; sorting them keeps the scan working.
        const double lo = from < to ? from : to, hi = from < to ? to : from;
        const int end = static_cast<int>(std::floor(hi));
        // Both ends count: positions 1.2 to 4.0 scan samples 2, 3 and 4. Positions 2.3 to 2.8 scan
        // nothing, since the ceiling 3 is past the floor 2, and y[i] keeps its value.
        for (int k = static_cast<int>(std::ceil(lo)); k <= end && k <= last; ++k) {
            const double v = static_cast<double>(samples[k]);
            if (y[i] < v)
                y[i] = v;
        }
        // The upper edge of this interval is the lower edge of the next, so each edge is converted
        // once.
        from = to;
    }
}

template <typename Table>
class TLUTFunction : public virtual IFunction
{
public:
    using T = typename Table::ValueType;
    static constexpr const char* ClassId = TLUTFunctionIds<Table>::kPlain;

    TLUTFunction(int count = 0, T (*function)(T) = nullptr, T min = T(0), T max = T(0))
        : m_table(count, function, min, max)
    {
    }
    TLUTFunction(const TLUTFunction&) = default;

    // Float tables compute in single precision: the argument is rounded on entry.
    double operator()(double x) const override { return static_cast<double>(m_table.Evaluate(static_cast<T>(x))); }
    void Evaluate(const double* x, double* y, int count) const override
    {
        // The qualified call is bound statically, so a subclass that changes operator() must also
        // override Evaluate and EvaluatePeaks, or its own reading is bypassed.
        for (int i = 0; i < count; ++i)
            y[i] = TLUTFunction::operator()(x[i]);
    }
    void EvaluatePeaks(const double* x, const double* edges, double* y, int count) const override
    {
        // The values at x must be in y first, because KeepTablePeaks only raises what it finds
        // there.
        TLUTFunction::Evaluate(x, y, count);
        KeepTablePeaks(m_table, edges, y, count);
    }
    IFunction* Clone() const override { return new TLUTFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        Serialization::TLookupTableSerializer<Table> writer(m_table);
        return stream.WriteObject("table", writer);
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        Serialization::TLookupTableDeSerializer<Table> reader(m_table);
        return stream.ReadObject("table", reader);
    }

    // For owners that fill the samples in place.
    Table& GetTable() { return m_table; }
    const Table& GetTable() const { return m_table; }

protected:
    // After samples are written through GetTable, FillPads must follow for tables with pads: the
    // spline takes its end slopes from them.
    Table m_table;
};

// The older ring reading: the argument is shifted by an offset in x units and wrapped once.
template <typename Table>
class TDeprecatedCircularLUTFunction : public TLUTFunction<Table>
{
public:
    using T = typename Table::ValueType;
    static constexpr const char* ClassId = TLUTFunctionIds<Table>::kDeprecatedCircular;

    TDeprecatedCircularLUTFunction(int count = 0, T (*function)(T) = nullptr, T min = T(0), T max = T(0))
        : TLUTFunction<Table>(count, function, min, max)
    {
    }
    TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction&) = default;

    double operator()(double x) const override
    {
        const Table& table = this->m_table;
        // For a table over [0, 10] with offset 3, x = 5 reads at 8, while x = 9 gives 12 and wraps
        // to 2.
        T v = static_cast<T>(x) + m_offsetValue;
        if (table.GetMax() < v)
            v = v - (table.GetMax() - table.GetMin());
        // Evaluate clamps whatever one wrap leaves outside: with offset 15 on [0, 10], x = 8 gives
        // 23, then 13, and reads at 10. A sum below min is not wrapped and reads at min.
        return static_cast<double>(table.Evaluate(v));
    }
    // The plain table's run would skip the shift.
    void Evaluate(const double* x, double* y, int count) const override
    {
        for (int i = 0; i < count; ++i)
            y[i] = TDeprecatedCircularLUTFunction::operator()(x[i]);
    }
    // The shift moves the samples away from the plain table's positions.
    void EvaluatePeaks(const double* x, const double*, double* y, int count) const override
    {
        TDeprecatedCircularLUTFunction::Evaluate(x, y, count);
    }
    IFunction* Clone() const override { return new TDeprecatedCircularLUTFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const bool table = TLUTFunction<Table>::Serialize(stream);
        // The offset call stands before &&, so it is written even when the table failed, and the
        // result still reports that failure.
        return stream.WriteFloat("offsetValue", m_offsetValue) && table;
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool table = TLUTFunction<Table>::DeSerialize(stream);
        return stream.ReadFloat("offsetValue", &m_offsetValue) && table;
    }

private:
    // At 0, arguments within the range read exactly as from the plain table.
    float m_offsetValue = 0.0f;
};

// The table read as a ring of period count - 1 samples, shifted by offset samples, with the
// valid window [currentIndex, limit) (wrapping when limit < currentIndex; everything when equal).
// Outside the window the answer is sample currentIndex.
template <typename Table>
class TCircularLUTFunction : public virtual IFunction,
                             public virtual Containers::ICount,
                             public virtual Containers::IConstCount
{
public:
    using T = typename Table::ValueType;
    static constexpr const char* ClassId = TLUTFunctionIds<Table>::kCircular;

    TCircularLUTFunction(int count = 0, T (*function)(T) = nullptr, T min = T(0), T max = T(0))
        : m_function(count, function, min, max), m_count(m_function.GetTable().GetCount())
    {
    }
    TCircularLUTFunction(const TCircularLUTFunction&) = default;

    double operator()(double x) const override
    {
        const Table& table = m_function.GetTable();
        const int count = table.GetCount();
        if (count <= 0)
            return 0.0;
        T c = static_cast<T>(x);
        // Only NaN differs from itself; it is read at min, as in the plain table.
        if (c != c)
            c = table.GetMin();
        c = c > table.GetMax() ? table.GetMax() : (table.GetMin() > c ? table.GetMin() : c);
        T position = (c - table.GetMin()) * table.GetScale() + static_cast<T>(m_offset);
        const T period = static_cast<T>(count - 1);
        // One subtraction is enough while the offset stays within [0, count - 1], since both terms
        // are then at most one period. With 5 samples over [0, 4] and offset 2, x = 3 gives 5,
        // which wraps to 1.
        if (position >= period)
            position = position - period;
        // Restored fields may break the invariants: the reads stay inside the storage anyway.
        position = table.ClampPosition(position);

        const T first = static_cast<T>(m_currentIndex);
        const T limit = static_cast<T>(m_limit);
        // The test uses the fractional position, before interpolation. With currentIndex 6 and
        // limit 2, positions from 6 up or below 2 pass and 3 does not. With currentIndex 2 and
        // limit 5, position 4.5 passes, and a linear table then blends in sample 5.
        bool valid = true;
        if (m_limit > m_currentIndex)
            valid = position >= first && position < limit;
        else if (m_limit < m_currentIndex)
            valid = position >= first || position < limit;
        if (!valid) {
            // The index is clamped against the table's current count, which can differ from
            // m_count after a resize through GetFunction.
            const int index = m_currentIndex < 0 ? 0 : (m_currentIndex >= count ? count - 1 : m_currentIndex);
            return static_cast<double>(table.GetValues()[index + Table::Interpolator::kLeadingPads]);
        }
        return static_cast<double>(Table::Interpolator::Interpolate(table.GetValues(), position));
    }
    IFunction* Clone() const override { return new TCircularLUTFunction(*this); }
    const char* GetTypeId() const override { return ClassId; }

    int GetCount() const override { return m_count; }
    void SetCount(int count) override
    {
        m_function.GetTable().SetCount(count);
        // Read back because the table turns a negative count into 0.
        m_count = m_function.GetTable().GetCount();
        // An index past the new end goes back to the first sample rather than to the last.
        if (m_currentIndex >= m_count)
            m_currentIndex = 0;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteObject("function", m_function);
        // Calling the stream before && ok writes the remaining fields even after one fails.
        ok = stream.WriteInt("offset", m_offset) && ok;
        ok = stream.WriteInt("currentIndex", m_currentIndex) && ok;
        ok = stream.WriteInt("count", m_count) && ok;
        ok = stream.WriteInt("limit", m_limit) && ok;
        return ok;
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        bool ok = stream.ReadObject("function", m_function);
        ok = stream.ReadInt("offset", &m_offset) && ok;
        ok = stream.ReadInt("currentIndex", &m_currentIndex) && ok;
        // Takes part in the result only: KeepInvariants replaces the value with the restored
        // table's count.
        ok = stream.ReadInt("count", &m_count) && ok;
        ok = stream.ReadInt("limit", &m_limit) && ok;
        // Runs after failed reads too, since some fields may already have been replaced.
        KeepInvariants();
        // An incremental stream reports success even when some reads failed.
        return ok || stream.IsIncremental();
    }

    // Resize through SetCount of this class, not through this table, so that m_count and
    // m_currentIndex follow.
    TLUTFunction<Table>& GetFunction() { return m_function; }
    const TLUTFunction<Table>& GetFunction() const { return m_function; }

private:
    // Saved values are brought into range: the ring follows the restored table.
    void KeepInvariants()
    {
        m_count = m_function.GetTable().GetCount();
        // For 8 samples last is 7, so an offset of 12 becomes 7 and a limit of -1 becomes 0. An
        // empty table brings all three fields to 0.
        const int last = m_count > 0 ? m_count - 1 : 0;
        auto clamp = [last](int v) { return v < 0 ? 0 : (v > last ? last : v); };
        m_offset = clamp(m_offset);
        m_currentIndex = clamp(m_currentIndex);
        m_limit = clamp(m_limit);
    }

    // Must stay declared before m_count, whose initialiser reads this table's count.
    TLUTFunction<Table> m_function;
    int m_offset = 0;
    int m_currentIndex = 0;
    int m_count = 0;
    // Starts equal to m_currentIndex, so the whole ring is valid in a new object.
    int m_limit = 0;
};
} // namespace Tessik::Math
