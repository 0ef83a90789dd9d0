// Saving and restoring a lookup table: "min", "max", "valuesCount" and the samples as one block.
#pragma once

#include "math/LookupTable.h"
#include "serialization/DataStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace Tessik::Serialization {
namespace LookupTableValues {
inline bool Write(IWriteDataStream& stream, const char* name, float value)
{
    return stream.WriteFloat(name, value);
}
inline bool Write(IWriteDataStream& stream, const char* name, double value)
{
    return stream.WriteDouble(name, value);
}
inline bool Read(IReadDataStream& stream, const char* name, float* value)
{
    return stream.ReadFloat(name, value);
}
inline bool Read(IReadDataStream& stream, const char* name, double* value)
{
    return stream.ReadDouble(name, value);
}

// A count without a block of that many samples is believed up to this many samples only,
// so that a few bytes of saved data cannot make the table allocate gigabytes.
constexpr int kMaxCountWithoutSamples = 1 << 20;

// Tables whose saved form must be sound before anything is read into them: the analyser's spectra,
// which a preset or the clipboard hands back. A count outside [1, 2^20] or a bound that is not finite
// leaves the table as it was and fails the read (an incremental stream only ignores it).
template <typename Table>
struct TStrictRead
{
    static constexpr bool value = false;
};
template <>
struct TStrictRead<Core::TLookupTable<double, Core::TConstrainedSplineInterpolator<double, double>>>
{
    static constexpr bool value = true;
};

template <typename T>
bool IsSound(IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    for (const char* name : {"min", "max"}) {
        T bound = T(0);
        if (Read(stream, name, &bound) ? !std::isfinite(bound) : !incremental)
            return false;
    }
    std::int32_t count = 0;
    if (stream.ReadInt("valuesCount", &count))
        return count >= 1 && count <= kMaxCountWithoutSamples;
    return incremental;
}
} // namespace LookupTableValues

template <typename Table>
class TLookupTableSerializer : public virtual ISerialize
{
public:
    explicit TLookupTableSerializer(const Table& table) : m_table(table) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        using T = typename Table::ValueType;
        bool ok = LookupTableValues::Write(stream, "min", m_table.GetMin());
        ok = LookupTableValues::Write(stream, "max", m_table.GetMax()) && ok;
        ok = stream.WriteInt("valuesCount", m_table.GetCount()) && ok;
        // The samples only: the block starts after the leading pads.
        const T* samples = m_table.GetCount() > 0 ? m_table.GetValues() + Table::Interpolator::kLeadingPads : nullptr;
        ok = stream.WriteData("values", samples, sizeof(T) * static_cast<size_t>(m_table.GetCount())) && ok;
        return ok;
    }

private:
    const Table& m_table;
};

template <typename Table>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
    explicit TLookupTableDeSerializer(Table& table) : m_table(table) {}

    bool DeSerialize(IReadDataStream& stream) override
    {
        using T = typename Table::ValueType;
        const bool incremental = stream.IsIncremental();
        if constexpr (LookupTableValues::TStrictRead<Table>::value) {
            if (!LookupTableValues::IsSound<T>(stream))
                return incremental;
        }

        T min = m_table.GetMin();
        const bool minRead = LookupTableValues::Read(stream, "min", &min);
        if (!minRead && !incremental)
            min = T(0);
        m_table.SetMin(min);

        T max = m_table.GetMax();
        const bool maxRead = LookupTableValues::Read(stream, "max", &max);
        if (!maxRead && !incremental)
            max = T(0);
        m_table.SetMax(max);

        char* block = nullptr;
        size_t size = 0;
        const bool valuesRead = stream.ReadData("values", block, size);
        std::unique_ptr<char[]> owned(block);

        int count = m_table.GetCount();
        bool countValid = true;
        if (!stream.ReadInt("valuesCount", &count) && !incremental)
            count = 0;
        const bool blockMatches = valuesRead && count >= 0 && size == sizeof(T) * static_cast<size_t>(count);
        if (count < 0 || (count > LookupTableValues::kMaxCountWithoutSamples && !blockMatches)) {
            // Refused like a missing count: a negative or unbacked huge count never allocates.
            countValid = false;
            count = incremental ? m_table.GetCount() : 0;
        }
        m_table.SetCount(count);

        if (countValid && blockMatches && count > 0) {
            // As SetValues, straight from the block, which has no alignment guarantee.
            std::memcpy(static_cast<void*>(m_table.GetValues() + Table::Interpolator::kLeadingPads), block, size);
            m_table.FillPads();
        }
        return (minRead && maxRead && valuesRead && countValid) || incremental;
    }

private:
    Table& m_table;
};
} // namespace Tessik::Serialization
