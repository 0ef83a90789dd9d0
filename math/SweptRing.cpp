/*
 * Saves and restores an array of numbers as a nested object: the count first, then one entry per
 * element. With the prefix "time", two numbers become timeCount, time0 and time1. The two free
 * functions wrap the caller's array in a short-lived adapter whose Serialize or DeSerialize works
 * directly on that array through a reference.
 */
#include "math/SweptRing.h"

#include <string>

namespace Tessik::Math
{
namespace
{
using CDoubles = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<double>>;

class CDoubleArrayWriter : public virtual Serialization::ISerialize
{
public:
    CDoubleArrayWriter(const CDoubles& values, const char* prefix) : m_values(values), m_prefix(prefix) {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt((m_prefix + "Count").c_str(), m_values.GetCount());
        for (int i = 0; i < m_values.GetCount(); ++i)
            ok = stream.WriteDouble((m_prefix + std::to_string(i)).c_str(), m_values[i]) && ok;
        return ok;
    }

private:
    const CDoubles& m_values;
    std::string m_prefix;
};

// Reads the count (refusing negative and absurd ones), resizes, then reads every element in
// place; without a count an incremental stream still updates the current elements.
class CDoubleArrayReader : public virtual Serialization::IDeSerialize
{
public:
    CDoubleArrayReader(CDoubles& values, const char* prefix) : m_values(values), m_prefix(prefix) {}

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        int count = 0;
        const bool counted = stream.ReadInt((m_prefix + "Count").c_str(), &count);
        // Refused before the resize, so a bad count neither changes the array nor causes a huge
        // allocation; kMaxSweptPoints itself is still accepted.
        if (counted && (count < 0 || count > kMaxSweptPoints))
            return false;
        if (!counted && !incremental)
            return false;
        if (counted)
        {
            // The old size must be taken before resizing, since only added elements are zeroed:
            // growing from 2 to 4 clears elements 2 and 3 and keeps 0 and 1 until they are read.
            const int before = m_values.GetCount();
            m_values.Resize(count, true);
            for (int i = before; i < count; ++i)
                m_values[i] = 0.0;
        }
        bool all = true;
        for (int i = 0; i < m_values.GetCount(); ++i)
            all = stream.ReadDouble((m_prefix + std::to_string(i)).c_str(), &m_values[i]) && all;
        // An incremental stream may lack elements, but without a count the result is false even
        // though the elements it did hold have been updated.
        return counted && (all || incremental);
    }

private:
    CDoubles& m_values;
    std::string m_prefix;
};
} // namespace

bool WriteDoubleArray(Serialization::IWriteDataStream& stream, const char* name, const char* prefix,
                      const CDoubles& values)
{
    CDoubleArrayWriter writer(values, prefix);
    return stream.WriteObject(name, writer);
}

bool ReadDoubleArray(Serialization::IReadDataStream& stream, const char* name, const char* prefix, CDoubles& values)
{
    CDoubleArrayReader reader(values, prefix);
    return stream.ReadObject(name, reader);
}
} // namespace Tessik::Math
