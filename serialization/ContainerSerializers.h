// Lists and vectors in streams: a count under prefix + "Count" and the items under prefix + decimal index
// ("p0", "p1", ...). Writers and readers are short-lived wrappers around a container they do not own.
// Counts come from files, host chunks and the clipboard: a reader never trusts them to size anything.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "serialization/DataStream.h"

#include <cstdint>
#include <list>
#include <string>
#include <type_traits>

namespace Tessik::Serialization {
namespace Detail {
inline std::string ItemKey(const char* prefix, int index)
{
    std::string key(prefix != nullptr ? prefix : "");
    key += std::to_string(index);
    return key;
}

inline std::string CountKey(const char* prefix)
{
    return std::string(prefix != nullptr ? prefix : "") + "Count";
}

// One item with the stream operation of its type; stream objects as nested objects.
inline bool WriteItem(IWriteDataStream& stream, const char* key, const ISerialize& item)
{
    return stream.WriteObject(key, item);
}
inline bool WriteItem(IWriteDataStream& stream, const char* key, int item)
{
    return stream.WriteInt(key, item);
}
inline bool WriteItem(IWriteDataStream& stream, const char* key, std::int64_t item)
{
    return stream.WriteInt64(key, item);
}
inline bool WriteItem(IWriteDataStream& stream, const char* key, double item)
{
    return stream.WriteDouble(key, item);
}
inline bool WriteItem(IWriteDataStream& stream, const char* key, float item)
{
    return stream.WriteFloat(key, item);
}
inline bool WriteItem(IWriteDataStream& stream, const char* key, bool item)
{
    return stream.WriteBool(key, item);
}
inline bool WriteItem(IWriteDataStream& stream, const char* key, const Core::CCharString& item)
{
    return stream.WriteString(key, item.GetCString());
}

inline bool ReadItem(IReadDataStream& stream, const char* key, IDeSerialize& item)
{
    return stream.ReadObject(key, item);
}
inline bool ReadItem(IReadDataStream& stream, const char* key, int& item)
{
    return stream.ReadInt(key, &item);
}
inline bool ReadItem(IReadDataStream& stream, const char* key, std::int64_t& item)
{
    return stream.ReadInt64(key, &item);
}
inline bool ReadItem(IReadDataStream& stream, const char* key, double& item)
{
    return stream.ReadDouble(key, &item);
}
inline bool ReadItem(IReadDataStream& stream, const char* key, float& item)
{
    return stream.ReadFloat(key, &item);
}
inline bool ReadItem(IReadDataStream& stream, const char* key, bool& item)
{
    return stream.ReadBool(key, &item);
}
inline bool ReadItem(IReadDataStream& stream, const char* key, Core::CCharString& item)
{
    char* text = nullptr;
    if (!stream.ReadString(key, text))
        return false;
    item.Adopt(text);
    return true;
}

// The count stored under prefix + "Count"; a negative count reads as 0.
inline bool ReadCount(IReadDataStream& stream, const char* prefix, int& count)
{
    if (!stream.ReadInt(CountKey(prefix).c_str(), &count))
        return false;
    if (count < 0)
        count = 0;
    return true;
}

template <class Items>
bool WriteItems(IWriteDataStream& stream, const char* prefix, const Items& items, int count)
{
    bool ok = stream.WriteInt(CountKey(prefix).c_str(), count);
    int index = 0;
    for (const auto& item : items) {
        const bool written = WriteItem(stream, ItemKey(prefix, index++).c_str(), item);
        ok = written && ok;
    }
    return ok;
}
} // namespace Detail

// Writes a standard list (or any standard sequence) of items.
template <class E, class List = std::list<E>>
class TStdContainerSerializer : public virtual ISerialize
{
public:
    TStdContainerSerializer(const List& list, const char* prefix) : m_list(&list), m_prefix(prefix) {}
    ~TStdContainerSerializer() override = default;

    bool Serialize(IWriteDataStream& stream) const override
    {
        return Detail::WriteItems(stream, m_prefix, *m_list, static_cast<int>(m_list->size()));
    }

private:
    const List* m_list;
    const char* m_prefix;
};

// Reads a list: existing elements are updated in place, surplus ones erased, and new ones created, passed
// to the optional initialiser and appended as long as they read.
template <class E, class List = std::list<E>>
class TStdContainerDeSerializer : public virtual IDeSerialize
{
public:
    TStdContainerDeSerializer(List& list, const char* prefix, Core::TIArgCommand<E&>* initializer = nullptr)
        : m_visited(false), m_list(&list), m_prefix(prefix), m_initializer(initializer)
    {
    }
    ~TStdContainerDeSerializer() override = default;

    // Whether the stream opened the container's key at all.
    bool IsVisited() const { return m_visited; }

    bool DeSerialize(IReadDataStream& stream) override
    {
        m_visited = true;
        const bool incremental = stream.IsIncremental();
        int count = 0;
        bool ok = Detail::ReadCount(stream, m_prefix, count);
        if (!ok) {
            if (!incremental)
                return false;
            count = static_cast<int>(m_list->size());
        }

        int index = 0;
        auto it = m_list->begin();
        for (; it != m_list->end() && index < count; ++it, ++index) {
            const bool read = Detail::ReadItem(stream, Detail::ItemKey(m_prefix, index).c_str(), *it);
            ok = read && ok;
        }
        m_list->erase(it, m_list->end());

        // New elements exist only as far as the stream holds them: the first one missing ends the list.
        for (; index < count && (ok || incremental); ++index) {
            E element{};
            if (m_initializer != nullptr)
                m_initializer->Execute(element);
            if (!Detail::ReadItem(stream, Detail::ItemKey(m_prefix, index).c_str(), element)) {
                ok = false;
                break;
            }
            m_list->push_back(element);
        }
        return ok || incremental;
    }

private:
    bool m_visited;
    List* m_list;
    const char* m_prefix;
    Core::TIArgCommand<E&>* m_initializer;
};

// Writes a framework vector: the count, then every element.
template <class V>
class TVectorSerializer : public virtual ISerialize
{
public:
    TVectorSerializer(const V& vector, const char* prefix) : m_vector(&vector), m_prefix(prefix) {}
    ~TVectorSerializer() override = default;

    bool Serialize(IWriteDataStream& stream) const override
    {
        const int count = m_vector->GetCount();
        bool ok = stream.WriteInt(Detail::CountKey(m_prefix).c_str(), count);
        for (int i = 0; i < count; ++i) {
            const bool written = Detail::WriteItem(stream, Detail::ItemKey(m_prefix, i).c_str(), (*m_vector)[i]);
            ok = written && ok;
        }
        return ok;
    }

private:
    const V* m_vector;
    const char* m_prefix;
};

// Reads the elements a framework vector already has, in place; it reads no count.
template <class V>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
    TVectorDeSerializer(V& vector, const char* prefix) : m_vector(&vector), m_prefix(prefix) {}
    ~TVectorDeSerializer() override = default;

    bool DeSerialize(IReadDataStream& stream) override
    {
        return ReadElements(stream, m_vector->GetCount()) || stream.IsIncremental();
    }

protected:
    // True when every one of the first count elements read.
    bool ReadElements(IReadDataStream& stream, int count)
    {
        bool ok = true;
        for (int i = 0; i < count; ++i) {
            const bool read = Detail::ReadItem(stream, Detail::ItemKey(m_prefix, i).c_str(), (*m_vector)[i]);
            ok = read && ok;
        }
        return ok;
    }

    V* m_vector;
    const char* m_prefix;
};

// Reads a framework vector with its count. The vector grows only by the elements that actually read, so
// a hostile count cannot make it allocate; a smaller count shrinks it.
template <class V>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<V>
{
public:
    TDynamicVectorDeSerializer(V& vector, const char* prefix) : TVectorDeSerializer<V>(vector, prefix) {}

    bool DeSerialize(IReadDataStream& stream) override
    {
        V& vector = *this->m_vector;
        const bool incremental = stream.IsIncremental();
        int count = 0;
        if (!Detail::ReadCount(stream, this->m_prefix, count)) {
            if (incremental)
                this->ReadElements(stream, vector.GetCount());
            return false;
        }
        const int kept = vector.GetCount() < count ? vector.GetCount() : count;
        if (kept < vector.GetCount())
            vector.Resize(kept, true);
        bool ok = this->ReadElements(stream, kept);
        for (int i = kept; i < count; ++i) {
            vector.Resize(i + 1, false);
            if (!Detail::ReadItem(stream, Detail::ItemKey(this->m_prefix, i).c_str(), vector[i])) {
                vector.Resize(i, true);
                ok = false;
                break;
            }
        }
        return ok || incremental;
    }
};
} // namespace Tessik::Serialization
