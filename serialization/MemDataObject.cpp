/*
 * Keeps named values in a hash map of CDataBuffer cells: a write replaces the cell under its name,
 * and a read finds the cell and leaves the kind check to it. The content goes out in two forms.
 * WriteValuesTo writes the values bare under their own names, which also serves copying; Serialize
 * writes the names as "ids" and then the typed cells as "data", because a read stream cannot list
 * its names. DeSerialize settles the names first and then reads the cells. The writing walks go in
 * name order, so the output does not depend on the hash order.
 */
#include "serialization/MemDataObject.h"

#include "core/CStringUtils.h"
#include "serialization/ContainerSerializers.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Tessik::Serialization {
namespace {
bool ByteOrder(const char* a, const char* b)
{
    // strcmp compares the bytes, so "B" sorts before "a" whatever the locale.
    return std::strcmp(a, b) < 0;
}

template <class Map>
std::vector<const char*> SortedNames(const Map& values)
{
    // The pointers are the map's own keys and last only as long as their entries, so the map must
    // not change while they are in use.
    std::vector<const char*> names;
    names.reserve(values.size());
    for (const auto& entry : values)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end(), ByteOrder);
    return names;
}
} // namespace

// Writes every value as a nested object holding its kind and payload.
class CMemDataObject::CMemDataSerializer : public virtual ISerialize
{
public:
    explicit CMemDataSerializer(const CMemDataObject& object) : m_object(object) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = true;
        for (const char* name : SortedNames(m_object.m_values)) {
            // The write is done before its result is combined with the others, so a failed value
            // does not stop the rest. Find cannot give null for a name taken from the map.
            const bool written = stream.WriteObject(name, *m_object.Find(name));
            ok = written && ok;
        }
        return ok;
    }

private:
    const CMemDataObject& m_object;
};

// Reads the values of the listed names; a name not yet held gets a new holder, kept even when its read
// fails.
class CMemDataObject::CMemDataDeSerializer : public virtual IDeSerialize
{
public:
    CMemDataDeSerializer(CMemDataObject& object, const std::list<Core::CCharString>& names)
        : m_object(object), m_names(names)
    {
    }
    bool DeSerialize(IReadDataStream& stream) override
    {
        bool ok = true;
        for (const Core::CCharString& name : m_names) {
            if (name.IsEmpty())
                continue;
            // A cell already held is read in place, so that an incremental stream can leave parts
            // of it unchanged.
            CDataBuffer* buffer = m_object.Find(name.GetCString());
            if (buffer == nullptr) {
                buffer = new CDataBuffer(0, nullptr);
                m_object.Store(name.GetCString(), buffer);
            }
            const bool read = stream.ReadObject(name.GetCString(), *buffer);
            ok = read && ok;
        }
        // As every reader: what an incremental stream lacks stays as it is.
        return ok || stream.IsIncremental();
    }

private:
    CMemDataObject& m_object;
    const std::list<Core::CCharString>& m_names;
};

CMemDataObject::CMemDataObject(const Containers::IConstNamedAttributes* attributes) : m_attributes(attributes)
{
    Containers::PrepareHashMap(m_values, 4);
}

CMemDataObject::CMemDataObject(const CMemDataObject& other)
    : IReadDataStream(), IWriteDataStream(), IReadWriteDataStream(), ISerialize(), IDeSerialize(), ISerializable(),
      INestedDataObject(), m_attributes(other.m_attributes)
{
    Containers::PrepareHashMap(m_values, 4);
    // Each value is written through this object's own write methods, so the copy gets cells and
    // nested objects of its own; only the attributes pointer is shared.
    other.WriteValuesTo(*this);
}

CMemDataObject::~CMemDataObject()
{
    Clear();
}

CDataBuffer* CMemDataObject::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto it = m_values.find(name);
    return it != m_values.end() ? it->second.get() : nullptr;
}

bool CMemDataObject::HasValue(const char* name) const
{
    return Find(name) != nullptr;
}

bool CMemDataObject::RemoveValue(const char* name)
{
    // The result says that the name is not held afterwards, so a null or absent name counts as
    // success too.
    if (name == nullptr)
        return true;
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return true;
    CoreUtilities::EraseWithKey(m_values, it);
    return true;
}

void CMemDataObject::Clear()
{
    CoreUtilities::DeleteKeysAndClear(m_values);
}

void CMemDataObject::Store(const char* name, CDataBuffer* buffer)
{
    // emplace does not overwrite an existing entry, so the name must not be held yet: Replace
    // removes it first, and CMemDataDeSerializer stores only after Find gave null. The map owns
    // the buffer from here on.
    m_values.emplace(Core::StrDuplicate(name), std::unique_ptr<CDataBuffer>(buffer));
}

CDataBuffer* CMemDataObject::Replace(const char* name)
{
    if (name == nullptr)
        return nullptr;
    RemoveValue(name);
    // The old value is already gone here, so when SetObject then fails, the name is left with a
    // cell of kind "None".
    CDataBuffer* buffer = new CDataBuffer(0, m_attributes);
    Store(name, buffer);
    return buffer;
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetObject(object);
}

bool CMemDataObject::WriteData(const char* name, const void* data, std::size_t size)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetData(data, size);
}

bool CMemDataObject::WriteString(const char* name, const char* text)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetString(text);
}

bool CMemDataObject::WriteDouble(const char* name, double value)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetDouble(value);
}

bool CMemDataObject::WriteFloat(const char* name, float value)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetFloat(value);
}

bool CMemDataObject::WriteInt64(const char* name, std::int64_t value)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetInt64(value);
}

bool CMemDataObject::WriteInt(const char* name, std::int32_t value)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetInt(value);
}

bool CMemDataObject::WriteBool(const char* name, bool value)
{
    CDataBuffer* buffer = Replace(name);
    return buffer != nullptr && buffer->SetBool(value);
}

template <class T>
bool CMemDataObject::ReadFixed(const char* name, T* value, bool (CDataBuffer::*get)(T*))
{
    CDataBuffer* buffer = Find(name);
    // The getter leaves the output untouched when the kind differs: an Int32 value read with
    // ReadInt64 gives false, with no conversion.
    return buffer != nullptr && (buffer->*get)(value);
}

bool CMemDataObject::ReadDouble(const char* name, double* value)
{
    return ReadFixed(name, value, &CDataBuffer::GetDouble);
}

bool CMemDataObject::ReadFloat(const char* name, float* value)
{
    return ReadFixed(name, value, &CDataBuffer::GetFloat);
}

bool CMemDataObject::ReadInt64(const char* name, std::int64_t* value)
{
    return ReadFixed(name, value, &CDataBuffer::GetInt64);
}

bool CMemDataObject::ReadInt(const char* name, std::int32_t* value)
{
    return ReadFixed(name, value, &CDataBuffer::GetInt);
}

bool CMemDataObject::ReadBool(const char* name, bool* value)
{
    return ReadFixed(name, value, &CDataBuffer::GetBool);
}

bool CMemDataObject::ReadString(const char* name, char*& text)
{
    CDataBuffer* buffer = Find(name);
    return buffer != nullptr && buffer->GetString(text);
}

bool CMemDataObject::ReadData(const char* name, char*& data, std::size_t& size)
{
    CDataBuffer* buffer = Find(name);
    return buffer != nullptr && buffer->GetData(data, size);
}

bool CMemDataObject::ReadData(const char* name, char*& data, int& size)
{
    // Cleared first, so a caller of this overload sees size 0 after a failed read.
    size = 0;
    CDataBuffer* buffer = Find(name);
    return buffer != nullptr && buffer->GetData(data, size);
}

bool CMemDataObject::ReadData(const char* name, void* buffer, std::size_t& size)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->GetBytes(buffer, size);
}

bool CMemDataObject::ReadObject(const char* name, IDeSerialize& object)
{
    CDataBuffer* buffer = Find(name);
    return buffer != nullptr && buffer->ReadObject(object);
}

bool CMemDataObject::WriteValuesTo(IWriteDataStream& stream) const
{
    bool ok = true;
    for (const char* name : SortedNames(m_values)) {
        const bool written = Find(name)->WriteValue(stream, name);
        ok = written && ok;
    }
    return ok;
}

bool CMemDataObject::Serialize(IWriteDataStream& stream) const
{
    std::list<Core::CCharString> ids;
    for (const char* name : SortedNames(m_values))
        ids.emplace_back(name);
    const bool idsWritten = stream.WriteObject("ids", TStdContainerSerializer<Core::CCharString>(ids, "id"));
    const bool dataWritten = stream.WriteObject("data", CMemDataSerializer(*this));
    return idsWritten && dataWritten;
}

bool CMemDataObject::DeSerialize(IReadDataStream& stream)
{
    // One empty entry per current value: an incremental stream that misses an id keeps the current name
    // at that position.
    std::list<Core::CCharString> keep(m_values.size());
    TStdContainerDeSerializer<Core::CCharString> idsReader(keep, "id");
    const bool idsRead = stream.ReadObject("ids", idsReader);

    if (stream.IsIncremental()) {
        // Positions match because Serialize writes the ids in this same order. With a, b and c
        // held and the list read as empty, x, empty, it becomes a, x, c: b is then dropped, and x
        // gets a new cell from the data reader.
        const std::vector<const char*> current = SortedNames(m_values);
        std::size_t position = 0;
        for (Core::CCharString& name : keep) {
            if (position >= current.size())
                break;
            if (name.IsEmpty())
                name = current[position];
            ++position;
        }
    }

    std::set<std::string> kept;
    for (const Core::CCharString& name : keep) {
        // An entry still empty here names nothing and keeps no value.
        if (!name.IsEmpty())
            kept.insert(name.GetCString());
    }
    // The names are copied, since RemoveValue takes away the entries whose keys the sorted
    // pointers refer to.
    std::vector<std::string> dropped;
    for (const char* name : SortedNames(m_values)) {
        if (kept.count(name) == 0)
            dropped.emplace_back(name);
    }
    for (const std::string& name : dropped)
        RemoveValue(name.c_str());

    // Runs last because it needs the final list of names; the values that stayed are still in the
    // map for it to read into.
    CMemDataDeSerializer dataReader(*this, keep);
    const bool dataRead = stream.ReadObject("data", dataReader);
    return idsRead && dataRead;
}
} // namespace Tessik::Serialization
