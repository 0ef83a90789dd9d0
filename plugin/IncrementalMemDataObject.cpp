/*
 * Stores named, typed values in memory so that a new snapshot shares what did not change with the
 * snapshot it is written against. Each name leads to a reference-counted cell that holds one
 * buffer; a write looks up the same name in the base and takes over the base's cell when the value
 * is equal, otherwise it makes a new cell. Sub-objects do the same one level down.
 * ComputeDifference relies on this: between neighbouring snapshots, the same cell means the same
 * value. A base must therefore be complete before anything is written against it.
 */
#include "plugin/IncrementalMemDataObject.h"

#include "core/CStringUtils.h"

#include <cstring>

namespace Tessik::Serialization {

// ---- CIncrementalDataBuffer

CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

void CIncrementalDataBuffer::Free()
{
    // m_data only points into m_object or m_bytes, so it has to be cleared with them.
    m_object.reset();
    m_bytes.reset();
    m_data = nullptr;
    m_size = 0;
    m_type = Empty;
}

bool CIncrementalDataBuffer::Store(std::uint32_t type, const void* bytes, std::size_t size)
{
    // The old content goes before the copy is made, so bytes must not point into this buffer.
    // Empty content leaves m_data null and allocates nothing.
    Free();
    m_type = type;
    m_size = size;
    if (bytes != nullptr && size > 0) {
        m_bytes.reset(new char[size]);
        std::memcpy(m_bytes.get(), bytes, size);
        m_data = m_bytes.get();
    }
    return true;
}

CIncrementalMemDataObject* CIncrementalDataBuffer::GetObject() const
{
    return m_type == Object && m_size != 0 ? static_cast<CIncrementalMemDataObject*>(m_data) : nullptr;
}

void CIncrementalDataBuffer::SetObject(CIncrementalMemDataObject* object)
{
    Free();
    m_type = Object;
    // The buffer owns the object from here on, and m_data is a second, non-owning view of it.
    // GetObject tests for a nonzero size.
    m_size = sizeof(CIncrementalMemDataObject);
    m_object.reset(object);
    m_data = object;
}

template <class T>
bool CIncrementalDataBuffer::ReadFixed(std::uint32_t type, T* value) const
{
    if (!Fixed(type, sizeof(T)) || value == nullptr)
        return false;
    std::memcpy(value, m_data, sizeof(T));
    return true;
}

template <class T>
bool CIncrementalDataBuffer::EqualsFixed(std::uint32_t type, T value) const
{
    // Compares bits, not numbers: 0.0 and -0.0 differ, while a NaN equals the same NaN pattern and
    // so does not count as a change.
    return Fixed(type, sizeof(T)) && std::memcmp(m_data, &value, sizeof(T)) == 0;
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object)
{
    CIncrementalMemDataObject* sub = GetObject();
    return sub != nullptr && object.DeSerialize(*sub);
}

bool CIncrementalDataBuffer::ReadData(char*& data, std::size_t& size)
{
    if (m_type != Data)
        return false;
    if (m_data == nullptr || m_size == 0) {
        data = nullptr;
        size = 0;
        return true;
    }
    // The caller owns the copy and releases it with delete[].
    data = new char[m_size];
    std::memcpy(data, m_data, m_size);
    size = m_size;
    return true;
}

bool CIncrementalDataBuffer::ReadData(char*& data, int& size)
{
    std::size_t n = 0;
    if (!ReadData(data, n))
        return false;
    size = static_cast<int>(n);
    return true;
}

bool CIncrementalDataBuffer::ReadString(char*& text)
{
    if (m_type != String)
        return false;
    text = Core::StrDuplicate(static_cast<const char*>(m_data));
    return true;
}

bool CIncrementalDataBuffer::ReadDouble(double* value)
{
    return ReadFixed(Float64, value);
}
bool CIncrementalDataBuffer::ReadFloat(float* value)
{
    return ReadFixed(Float32, value);
}
bool CIncrementalDataBuffer::ReadInt64(std::int64_t* value)
{
    return ReadFixed(Int64, value);
}
bool CIncrementalDataBuffer::ReadInt(std::int32_t* value)
{
    return ReadFixed(Int32, value);
}
bool CIncrementalDataBuffer::ReadBool(bool* value)
{
    return ReadFixed(Bool, value);
}

// Copies into the caller's buffer. For a Data value, size is the capacity on entry and the stored
// size on return, and a null buffer only asks for that size. With 8 bytes stored and a size of 4,
// it copies nothing, sets size to 8 and returns false.
bool CIncrementalDataBuffer::ReadData(void* buffer, std::size_t& size)
{
    if (m_type != Data)
        return false;
    if (buffer == nullptr) {
        size = m_size;
        return true;
    }
    if (size < m_size) {
        size = m_size;
        return false;
    }
    if (m_size > 0)
        std::memcpy(buffer, m_data, m_size);
    size = m_size;
    return true;
}

bool CIncrementalDataBuffer::WriteObject(const ISerialize& object, const CIncrementalDataBuffer* base, bool& unchanged)
{
    Free();
    CIncrementalMemDataObject* baseObject = base != nullptr ? base->GetObject() : nullptr;
    // Writing against the base's own sub-object lets values be shared at each depth. If the base
    // has no sub-object here, the new one counts as changed from the start.
    auto* sub = new CIncrementalMemDataObject(baseObject, false, m_attributes);
    SetObject(sub);
    const bool written = object.Serialize(*sub);
    unchanged = sub->IsUnchanged();
    return written;
}

bool CIncrementalDataBuffer::WriteData(const void* data, std::size_t size)
{
    return Store(Data, data, size);
}

bool CIncrementalDataBuffer::WriteString(const char* text)
{
    // Null is kept as a String without data, distinct from an empty text, which stores its one
    // terminator byte.
    if (text == nullptr) {
        Free();
        m_type = String;
        return true;
    }
    return Store(String, text, std::strlen(text) + 1);
}

bool CIncrementalDataBuffer::WriteDouble(double value)
{
    return Store(Float64, &value, sizeof value);
}
bool CIncrementalDataBuffer::WriteFloat(float value)
{
    return Store(Float32, &value, sizeof value);
}
bool CIncrementalDataBuffer::WriteInt64(std::int64_t value)
{
    return Store(Int64, &value, sizeof value);
}
bool CIncrementalDataBuffer::WriteInt(std::int32_t value)
{
    return Store(Int32, &value, sizeof value);
}
bool CIncrementalDataBuffer::WriteBool(bool value)
{
    return Store(Bool, &value, sizeof value);
}

bool CIncrementalDataBuffer::Equals(const CIncrementalDataBuffer& other) const
{
    if (m_type != other.m_type || m_size != other.m_size)
        return false;
    // Objects match by identity only; their contents are not compared.
    if (m_type == Object)
        return m_data == other.m_data;
    if (m_data == nullptr || other.m_data == nullptr)
        return m_data == other.m_data;
    return std::memcmp(m_data, other.m_data, m_size) == 0;
}

bool CIncrementalDataBuffer::EqualsData(const void* data, std::size_t size) const
{
    if (m_type != Data || m_size != size)
        return false;
    // Zero bytes match whether the pointer is null or not, and memcmp is not reached with a null
    // pointer.
    if (m_data == nullptr || data == nullptr || size == 0)
        return (m_data == nullptr || m_size == 0) && (data == nullptr || size == 0);
    return std::memcmp(m_data, data, size) == 0;
}

bool CIncrementalDataBuffer::EqualsString(const char* text) const
{
    if (m_type != String)
        return false;
    if (m_data == nullptr || text == nullptr)
        return m_data == nullptr && text == nullptr;
    return std::strcmp(static_cast<const char*>(m_data), text) == 0;
}

bool CIncrementalDataBuffer::EqualsDouble(double value) const
{
    return EqualsFixed(Float64, value);
}
bool CIncrementalDataBuffer::EqualsFloat(float value) const
{
    return EqualsFixed(Float32, value);
}
bool CIncrementalDataBuffer::EqualsInt64(std::int64_t value) const
{
    return EqualsFixed(Int64, value);
}
bool CIncrementalDataBuffer::EqualsInt(std::int32_t value) const
{
    return EqualsFixed(Int32, value);
}
bool CIncrementalDataBuffer::EqualsBool(bool value) const
{
    return EqualsFixed(Bool, value);
}

// ---- CIncrementalValueCell

void CIncrementalValueCell::Release()
{
    // fetch_sub returns the count before the call, so 1 means that the last reference is gone. The
    // acquire-release order makes what other holders did to the cell visible before the delete.
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// ---- CIncrementalMemDataObject

CIncrementalMemDataObject::CIncrementalMemDataObject(CIncrementalMemDataObject* base, bool incremental,
                                                     const Containers::IConstNamedAttributes* attributes)
    : m_base(base), m_unchanged(base != nullptr), m_incremental(incremental), m_attributes(attributes)
{
    // m_unchanged starts true only with a base and then lasts until a write differs; a snapshot
    // without a base counts as changed from the start.
    Containers::PrepareHashMap(m_values, 4);
}

CIncrementalMemDataObject::CIncrementalMemDataObject(const Containers::IConstNamedAttributes* attributes)
    : CIncrementalMemDataObject(nullptr, false, attributes)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
    Clear();
}

bool CIncrementalMemDataObject::HasValue(const char* name) const
{
    return name != nullptr && m_values.find(name) != m_values.end();
}

bool CIncrementalMemDataObject::RemoveValue(const char* name)
{
    if (name == nullptr)
        return true;
    auto it = m_values.find(name);
    if (it != m_values.end()) {
        // Taken before the erase, which invalidates the iterator.
        CIncrementalValueCell* cell = it->second;
        CoreUtilities::EraseWithKey(m_values, it);
        cell->Release();
    }
    return true;
}

void CIncrementalMemDataObject::Clear()
{
    for (auto& entry : m_values)
        entry.second->Release();
    // The map owns its copies of the names (see Store), so they are deleted with the entries.
    CoreUtilities::DeleteKeysAndClear(m_values);
    // The base stays, so values written after a clear can still share its cells.
    m_unchanged = false;
}

const CIncrementalValueCell* CIncrementalMemDataObject::FindCell(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_values.find(name);
    return it != m_values.end() ? it->second : nullptr;
}

CIncrementalDataBuffer* CIncrementalMemDataObject::FindBuffer(const char* name) const
{
    const CIncrementalValueCell* cell = FindCell(name);
    return cell != nullptr ? &cell->GetBuffer() : nullptr;
}

// Copies the name and takes over one reference to the cell: a shared cell needs AddRef first, a
// new one brings its own. The name must not be in the map yet, since emplace would keep the old
// entry and leave the copied name and the reference without an owner.
void CIncrementalMemDataObject::Store(const char* name, CIncrementalValueCell* cell)
{
    m_values.emplace(Core::StrDuplicate(name), cell);
}

void CIncrementalMemDataObject::SetBase(CIncrementalMemDataObject* base)
{
    // The base is not owned. Whoever destroys it must replace it here, as PushState does with null
    // when it drops the oldest snapshot.
    m_base = base;
    m_unchanged = false;
}

bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& object)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadObject(object);
}

bool CIncrementalMemDataObject::ReadData(const char* name, char*& data, std::size_t& size)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadData(const char* name, char*& data, int& size)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadString(const char* name, char*& text)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadString(text);
}

bool CIncrementalMemDataObject::ReadDouble(const char* name, double* value)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadDouble(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float* value)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadFloat(value);
}

bool CIncrementalMemDataObject::ReadInt64(const char* name, std::int64_t* value)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadInt64(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* name, std::int32_t* value)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadInt(value);
}

bool CIncrementalMemDataObject::ReadBool(const char* name, bool* value)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadBool(value);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void* buffer, std::size_t& size)
{
    CIncrementalDataBuffer* b = FindBuffer(name);
    return b != nullptr && b->ReadData(buffer, size);
}

// Common path of the writes other than objects: equal tests the base's value, and write fills a
// new buffer if that fails. If the base holds gain 0.5 and mix 1.0 and the target writes 0.5 and
// 0.8, gain shares the base's cell, mix gets a cell of its own, and m_unchanged turns false for
// the whole object.
template <class Equal, class Write>
bool CIncrementalMemDataObject::WriteScalar(const char* name, Equal equal, Write write)
{
    if (name == nullptr)
        return false;
    // Writing a name twice replaces the first value; Store relies on the name being gone.
    RemoveValue(name);
    if (m_base != nullptr) {
        auto it = m_base->m_values.find(name);
        if (it != m_base->m_values.end() && equal(it->second->GetBuffer())) {
            it->second->AddRef();
            Store(name, it->second);
            return true;
        }
    }
    m_unchanged = false;
    auto buffer = std::make_unique<CIncrementalDataBuffer>(m_attributes);
    const bool written = write(*buffer);
    Store(name, new CIncrementalValueCell(std::move(buffer)));
    return written;
}

// An object's fields can be compared only by writing them, so the sub-object is built first and
// dropped again if it turns out unchanged. The base's cell then takes its place, which keeps cell
// identity as the sign of an unchanged value.
bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (name == nullptr)
        return false;
    RemoveValue(name);
    CIncrementalValueCell* baseCell = nullptr;
    if (m_base != nullptr) {
        auto it = m_base->m_values.find(name);
        if (it != m_base->m_values.end())
            baseCell = it->second;
    }
    auto buffer = std::make_unique<CIncrementalDataBuffer>(m_attributes);
    bool subUnchanged = false;
    if (!buffer->WriteObject(object, baseCell != nullptr ? &baseCell->GetBuffer() : nullptr, subUnchanged)) {
        // A failed write leaves the name absent and the object marked as changed.
        m_unchanged = false;
        return false;
    }
    if (subUnchanged && baseCell != nullptr) {
        baseCell->AddRef();
        Store(name, baseCell);
        return true;
    }
    m_unchanged = false;
    Store(name, new CIncrementalValueCell(std::move(buffer)));
    return true;
}

bool CIncrementalMemDataObject::WriteData(const char* name, const void* data, std::size_t size)
{
    // An unchanged block costs a comparison of size and bytes, but no copy.
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsData(data, size); },
        [&](CIncrementalDataBuffer& b) { return b.WriteData(data, size); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsString(text); },
        [&](CIncrementalDataBuffer& b) { return b.WriteString(text); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, double value)
{
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsDouble(value); },
        [&](CIncrementalDataBuffer& b) { return b.WriteDouble(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, float value)
{
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsFloat(value); },
        [&](CIncrementalDataBuffer& b) { return b.WriteFloat(value); });
}

bool CIncrementalMemDataObject::WriteInt64(const char* name, std::int64_t value)
{
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsInt64(value); },
        [&](CIncrementalDataBuffer& b) { return b.WriteInt64(value); });
}

bool CIncrementalMemDataObject::WriteInt(const char* name, std::int32_t value)
{
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsInt(value); },
        [&](CIncrementalDataBuffer& b) { return b.WriteInt(value); });
}

bool CIncrementalMemDataObject::WriteBool(const char* name, bool value)
{
    return WriteScalar(
        name, [&](const CIncrementalDataBuffer& b) { return b.EqualsBool(value); },
        [&](CIncrementalDataBuffer& b) { return b.WriteBool(value); });
}

// Fills out, which should start empty, with the values that take a reader from this snapshot to
// other. It works in both directions, for undo and redo, but only between a snapshot and its
// direct base, because unchanged values are recognised by their shared cells. With gain shared and
// mix changed from 1.0 to 0.8, out gets mix alone and is marked incremental.
bool CIncrementalMemDataObject::ComputeDifference(const CIncrementalMemDataObject& other,
                                                  CIncrementalMemDataObject& out) const
{
    // Nothing has been put into out yet, so the caller can fall back to the whole of other.
    if (other.m_base != this && m_base != &other)
        return false;
    bool skipped = false;
    for (const auto& [name, cell] : other.m_values) {
        auto mine = m_values.find(name);
        if (mine == m_values.end()) {
            cell->AddRef();
            out.Store(name, cell);
            continue;
        }
        // A different cell counts as a change without a look at its bytes, so an equal value in a
        // cell of its own is passed on too.
        if (mine->second == cell) {
            skipped = true;
            continue;
        }
        CIncrementalMemDataObject* a = mine->second->GetBuffer().GetObject();
        CIncrementalMemDataObject* b = cell->GetBuffer().GetObject();
        if (a != nullptr && b != nullptr) {
            // Sub-objects of neighbouring snapshots are neighbours themselves unless one was written without
            // a base; then the whole sub-object of other is the difference.
            auto sub = std::make_unique<CIncrementalMemDataObject>(out.m_attributes);
            if (!a->ComputeDifference(*b, *sub)) {
                cell->AddRef();
                out.Store(name, cell);
                continue;
            }
            // A value left out at any depth makes the outer difference partial as well.
            if (sub->IsIncremental())
                skipped = true;
            auto buffer = std::make_unique<CIncrementalDataBuffer>(out.m_attributes);
            buffer->SetObject(sub.release());
            out.Store(name, new CIncrementalValueCell(std::move(buffer)));
            continue;
        }
        cell->AddRef();
        out.Store(name, cell);
    }
    // Marks that an absent name means unchanged. If nothing was left out, out holds each value of
    // other and stands for a full state.
    out.m_incremental = skipped;
    return true;
}

} // namespace Tessik::Serialization
