// Arrays inside the saved form of the math kinds: a nested object holding prefix + "Count" and one
// value per element named prefix + index (value0, value1, ...).
#pragma once

#include "serialization/DataStream.h"

#include <string>
#include <type_traits>
#include <utility>

namespace Tessik::Math::SavedArray
{
// Saved counts beyond this are refused: a few bytes of saved data never allocate gigabytes.
constexpr int kMaxCount = 1 << 20;

template <typename Vector, typename WriteItem>
class TWriter : public virtual Serialization::ISerialize
{
public:
    TWriter(const Vector& items, const char* prefix, WriteItem write) : m_items(items), m_prefix(prefix), m_write(write) {}

    // Every write is made; true only when all succeeded.
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt((m_prefix + "Count").c_str(), m_items.GetCount());
        for (int i = 0; i < m_items.GetCount(); ++i)
            ok = m_write(stream, (m_prefix + std::to_string(i)).c_str(), m_items[i]) && ok;
        return ok;
    }

private:
    const Vector& m_items;
    std::string m_prefix;
    WriteItem m_write;
};

// Reads the count, resizes (new elements take their default, surplus ones go) and reads every
// element in place. Without a count the read fails; an incremental stream still updates the
// current elements. A negative or absurd count is refused and changes nothing.
template <typename Vector, typename ReadItem>
class TReader : public virtual Serialization::IDeSerialize
{
public:
    TReader(Vector& items, const char* prefix, ReadItem read) : m_items(items), m_prefix(prefix), m_read(read) {}

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        int count = 0;
        const bool counted = stream.ReadInt((m_prefix + "Count").c_str(), &count);
        if (counted && (count < 0 || count > kMaxCount))
            return false;
        if (!counted && !incremental)
            return false;
        if (counted)
        {
            const int before = m_items.GetCount();
            m_items.Resize(count, true);
            // Storage kept by the resize may hold stale elements.
            for (int i = before; i < count; ++i)
                m_items[i] = std::remove_cvref_t<decltype(std::declval<Vector&>()[0])>();
        }
        bool all = true;
        for (int i = 0; i < m_items.GetCount(); ++i)
            all = m_read(stream, (m_prefix + std::to_string(i)).c_str(), m_items[i]) && all;
        return counted && (all || incremental);
    }

private:
    Vector& m_items;
    std::string m_prefix;
    ReadItem m_read;
};

template <typename Vector, typename WriteItem>
bool Write(Serialization::IWriteDataStream& stream, const char* name, const char* prefix, const Vector& items,
           WriteItem write)
{
    TWriter<Vector, WriteItem> writer(items, prefix, write);
    return stream.WriteObject(name, writer);
}

template <typename Vector, typename ReadItem>
bool Read(Serialization::IReadDataStream& stream, const char* name, const char* prefix, Vector& items, ReadItem read)
{
    TReader<Vector, ReadItem> reader(items, prefix, read);
    return stream.ReadObject(name, reader);
}

// Items that are numbers, and items that save themselves as nested objects.
inline bool WriteNumber(Serialization::IWriteDataStream& stream, const char* key, double value)
{
    return stream.WriteDouble(key, value);
}
inline bool ReadNumber(Serialization::IReadDataStream& stream, const char* key, double& value)
{
    return stream.ReadDouble(key, &value);
}
inline bool WriteNested(Serialization::IWriteDataStream& stream, const char* key, const Serialization::ISerialize& item)
{
    return stream.WriteObject(key, item);
}
inline bool ReadNested(Serialization::IReadDataStream& stream, const char* key, Serialization::IDeSerialize& item)
{
    return stream.ReadObject(key, item);
}
} // namespace Tessik::Math::SavedArray
