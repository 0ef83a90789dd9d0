/*
 * Holds one value as a kind, a byte size and either a heap block or a nested object, and changes
 * them together so that readers can judge the block by kind and size. Setters free or reuse the
 * storage and set the kind; getters check the kind and copy the value out. A value is written in
 * two forms: WriteValue puts it bare under a name, while Serialize writes "type" and "value",
 * which DeSerialize reads back. Nested objects come from the maker in g_maker, which all buffers
 * share, so a new maker affects only objects made later.
 */
#include "serialization/DataBuffer.h"

#include "core/ObjectsFactory.h"
#include "serialization/MemDataObject.h"

#include <atomic>
#include <cstring>

namespace Tessik::Serialization {

namespace {

INestedDataObject* MakeMemDataObject(const Containers::IConstNamedAttributes* attributes)
{
    return new CMemDataObject(attributes);
}

// Nested objects are memory objects unless a test puts its own maker in place.
std::atomic<NestedDataObjectMaker> g_maker{&MakeMemDataObject};

// The size that says a nested object is present.
constexpr std::uint64_t ObjectMarkerSize = 1;

char* CopyBlock(const void* data, std::size_t size)
{
    // At least one byte is allocated, so an empty block still has an address that differs from
    // null. The caller frees it with array delete.
    char* copy = new char[size > 0 ? size : 1];
    if (size > 0 && data != nullptr)
        std::memcpy(copy, data, size);
    return copy;
}

} // namespace

NestedDataObjectMaker SetNestedDataObjectMaker(NestedDataObjectMaker maker)
{
    // The swap is one atomic step and hands back the maker it replaced, so a test can put that one
    // back afterwards.
    return g_maker.exchange(maker);
}

bool CMemDataObjectWriter::Serialize(IWriteDataStream& stream) const
{
    // WriteValuesTo puts the nested values under their own names. The memory object's own
    // Serialize would write its "ids" and "data" form instead, so WriteValue needs this wrapper.
    return m_object != nullptr && m_object->WriteValuesTo(stream);
}

CDataBuffer::CDataBuffer(std::size_t size, const Containers::IConstNamedAttributes* attributes)
    : m_attributes(attributes)
{
    if (size != 0) {
        m_bytes = std::make_unique_for_overwrite<char[]>(size);
        m_size = size;
    }
}

CDataBuffer::~CDataBuffer()
{
    FreeStorage();
}

void CDataBuffer::FreeStorage()
{
    // Brings the buffer back to kind "None" with size 0. The attributes stay, since a nested
    // object made later is given them.
    m_object.reset();
    m_bytes.reset();
    m_size = 0;
    m_kind = ValueKindNone;
}

bool CDataBuffer::HasFixed(std::int32_t kind, std::size_t size) const
{
    return m_kind == kind && m_size == size && m_bytes != nullptr;
}

bool CDataBuffer::SetFixed(std::int32_t kind, const void* value, std::size_t size)
{
    // A value of the same kind and size goes into the block already held; anything else frees the
    // old storage first. An Int32 over an Int32 reuses the 4 bytes, while a Float32 over it frees
    // them although the size is the same.
    if (m_kind != kind || m_size != size)
        FreeStorage();
    m_size = size;
    if (m_bytes == nullptr)
        m_bytes = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(m_bytes.get(), value, size);
    m_kind = kind;
    return true;
}

template <class T>
bool CDataBuffer::GetFixed(std::int32_t kind, T* value) const
{
    if (!HasFixed(kind, sizeof(T)) || value == nullptr)
        return false;
    std::memcpy(value, m_bytes.get(), sizeof(T));
    return true;
}

template <class T>
bool CDataBuffer::EqualsFixed(std::int32_t kind, T value) const
{
    T stored;
    // The local has no value until GetFixed succeeds, so the order of the two tests matters. The
    // kind must match too: a held Int32 of 5 is not equal to an Int64 of 5. For the floating kinds
    // == applies, so NaN never equals itself.
    return GetFixed(kind, &stored) && stored == value;
}

bool CDataBuffer::GetBytes(void* destination, std::size_t& size) const
{
    if (m_kind != ValueKindBytes)
        return false;
    if (destination == nullptr) {
        size = m_size;
        return true;
    }
    if (m_size == 0) {
        size = 0;
        return true;
    }
    // With 10 bytes held and a size of 4, nothing is copied, size becomes 10 and the result is
    // false, so the caller can try again with a larger buffer.
    if (size < m_size) {
        size = m_size;
        return false;
    }
    std::memcpy(destination, m_bytes.get(), m_size);
    size = m_size;
    return true;
}

bool CDataBuffer::EqualsBytes(const void* bytes, std::size_t size) const
{
    if (m_kind != ValueKindBytes)
        return false;
    // A null pointer equals only an empty block, whatever size was passed.
    if (bytes == nullptr)
        return m_bytes == nullptr || m_size == 0;
    return m_size == size && (size == 0 || std::memcmp(m_bytes.get(), bytes, size) == 0);
}

bool CDataBuffer::EqualsString(const char* text) const
{
    if (m_kind != ValueKindString)
        return false;
    // A text set from null has no block, which keeps it apart from an empty text of size 1.
    if (text == nullptr)
        return m_bytes == nullptr;
    // m_size counts the ending zero, so "abc" is compared over 4 bytes. The size test comes first
    // and keeps memcmp within both texts.
    return m_bytes != nullptr && m_size == std::strlen(text) + 1 && std::memcmp(m_bytes.get(), text, m_size) == 0;
}

bool CDataBuffer::EqualsDouble(double value) const
{
    return EqualsFixed(ValueKindFloat64, value);
}

bool CDataBuffer::EqualsFloat(float value) const
{
    return EqualsFixed(ValueKindFloat32, value);
}

bool CDataBuffer::EqualsInt64(std::int64_t value) const
{
    return EqualsFixed(ValueKindInt64, value);
}

bool CDataBuffer::EqualsInt(std::int32_t value) const
{
    return EqualsFixed(ValueKindInt32, value);
}

bool CDataBuffer::EqualsBool(bool value) const
{
    return EqualsFixed(ValueKindBool, value);
}

const char* CDataBuffer::GetTypeId() const
{
    return Runtime::TTypeId<CDataBuffer>::Id;
}

bool CDataBuffer::WriteValue(IWriteDataStream& stream, const char* name) const
{
    switch (m_kind) {
    case ValueKindObject:
        return m_object != nullptr && stream.WriteObject(name, CMemDataObjectWriter(m_object.get()));
    case ValueKindBytes:
        return stream.WriteData(name, m_bytes.get(), m_size);
    case ValueKindString:
        return m_bytes != nullptr && stream.WriteString(name, m_bytes.get());
    default:
        break;
    }
    // The fixed-size kinds, each only with its proper size.
    bool b;
    std::int32_t i32;
    float f32;
    double f64;
    std::int64_t i64;
    // Each local stays unset until GetFixed returns true. At most one call can match, since each
    // tests for a different kind; "None" matches none of them and ends in false.
    if (GetFixed(ValueKindBool, &b))
        return stream.WriteBool(name, b);
    if (GetFixed(ValueKindInt32, &i32))
        return stream.WriteInt(name, i32);
    if (GetFixed(ValueKindFloat32, &f32))
        return stream.WriteFloat(name, f32);
    if (GetFixed(ValueKindFloat64, &f64))
        return stream.WriteDouble(name, f64);
    if (GetFixed(ValueKindInt64, &i64))
        return stream.WriteInt64(name, i64);
    return false;
}

bool CDataBuffer::ReadObject(IDeSerialize& object)
{
    return m_kind == ValueKindObject && m_object != nullptr && object.DeSerialize(*m_object);
}

bool CDataBuffer::GetData(char*& data, std::size_t& size)
{
    if (m_kind != ValueKindBytes)
        return false;
    // An empty block succeeds with a null pointer, so callers must go by the result and the size,
    // not by the pointer.
    if (m_size == 0 || m_bytes == nullptr) {
        data = nullptr;
        size = 0;
        return true;
    }
    data = CopyBlock(m_bytes.get(), m_size);
    size = m_size;
    return true;
}

bool CDataBuffer::GetData(char*& data, int& size)
{
    std::size_t full = 0;
    if (!GetData(data, full))
        return false;
    size = static_cast<int>(full);
    return true;
}

bool CDataBuffer::GetString(char*& text)
{
    if (m_kind != ValueKindString)
        return false;
    // Success with a null text means that null was stored. Otherwise the copy includes the ending
    // zero, as m_size counts it.
    text = m_bytes != nullptr ? CopyBlock(m_bytes.get(), m_size) : nullptr;
    return true;
}

bool CDataBuffer::GetDouble(double* value)
{
    return GetFixed(ValueKindFloat64, value);
}

bool CDataBuffer::GetFloat(float* value)
{
    return GetFixed(ValueKindFloat32, value);
}

bool CDataBuffer::GetInt64(std::int64_t* value)
{
    return GetFixed(ValueKindInt64, value);
}

bool CDataBuffer::GetInt(std::int32_t* value)
{
    return GetFixed(ValueKindInt32, value);
}

bool CDataBuffer::GetBool(bool* value)
{
    return GetFixed(ValueKindBool, value);
}

bool CDataBuffer::SetObject(const ISerialize& object)
{
    if (m_kind == ValueKindObject && m_object != nullptr) {
        // Values of the same name are replaced, the others stay.
        object.Serialize(*m_object);
        return true;
    }
    // The old value goes before the maker runs, so when no nested object can be made the buffer
    // ends up as "None".
    FreeStorage();
    NestedDataObjectMaker maker = g_maker.load();
    if (maker != nullptr)
        m_object.reset(maker(m_attributes));
    if (m_object == nullptr)
        return false;
    m_kind = ValueKindObject;
    m_size = ObjectMarkerSize;
    object.Serialize(*m_object);
    return true;
}

bool CDataBuffer::SetData(const void* data, std::size_t size)
{
    if (!(m_kind == ValueKindBytes && m_size == size))
        FreeStorage();
    // Even an empty value gets a block of one byte, so "Bytes" storage has a non-null pointer
    // while m_size is 0.
    if (m_bytes == nullptr)
        m_bytes = std::make_unique_for_overwrite<char[]>(size > 0 ? size : 1);
    if (size > 0)
        std::memcpy(m_bytes.get(), data, size);
    m_size = size;
    m_kind = ValueKindBytes;
    return true;
}

bool CDataBuffer::SetString(const char* text)
{
    FreeStorage();
    if (text != nullptr) {
        // "abc" takes 4 bytes here and an empty text 1, while null leaves the size at 0 without a
        // block.
        m_size = std::strlen(text) + 1;
        m_bytes.reset(CopyBlock(text, m_size));
    }
    m_kind = ValueKindString;
    return true;
}

bool CDataBuffer::SetDouble(const double& value)
{
    return SetFixed(ValueKindFloat64, &value, sizeof(value));
}

bool CDataBuffer::SetFloat(const float& value)
{
    return SetFixed(ValueKindFloat32, &value, sizeof(value));
}

bool CDataBuffer::SetInt64(const std::int64_t& value)
{
    return SetFixed(ValueKindInt64, &value, sizeof(value));
}

bool CDataBuffer::SetInt(const std::int32_t& value)
{
    return SetFixed(ValueKindInt32, &value, sizeof(value));
}

bool CDataBuffer::SetBool(const bool& value)
{
    return SetFixed(ValueKindBool, &value, sizeof(value));
}

bool CDataBuffer::Serialize(IWriteDataStream& stream) const
{
    const char* kindName = GetValueKindName(m_kind);
    if (kindName == nullptr)
        return false;
    const bool typeWritten = stream.WriteString("type", kindName);
    bool valueWritten = true;
    switch (m_kind) {
    case ValueKindNone:
        break;
    case ValueKindObject:
        // Passing the nested object itself saves it in its own form, with the kind of each value
        // kept, so that DeSerializeObject can read it back.
        valueWritten = m_object != nullptr && stream.WriteObject("value", *m_object);
        break;
    case ValueKindString:
        valueWritten = stream.WriteString("value", m_bytes != nullptr ? m_bytes.get() : "");
        break;
    default:
        // A fixed-size kind with another size writes no value.
        valueWritten = WriteValue(stream, "value");
        break;
    }
    return typeWritten && valueWritten;
}

bool CDataBuffer::DeSerialize(IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    std::unique_ptr<char[]> type;
    std::int32_t kind = -1;
    // An unknown kind name gives -1, just as a missing one does.
    if (ReadOwnedString(stream, "type", type))
        kind = FindValueKind(type.get());
    const bool typeFound = kind >= 0;
    if (!typeFound) {
        if (!incremental)
            return false;
        kind = m_kind; // missing means unchanged
    }

    switch (kind) {
    case ValueKindNone:
        FreeStorage();
        return true;
    case ValueKindObject:
        return DeSerializeObject(stream, typeFound, incremental);
    case ValueKindString:
    case ValueKindBytes:
        return DeSerializeBlock(stream, kind, typeFound, incremental);
    default:
        return DeSerializeFixed(stream, kind, incremental);
    }
}

bool CDataBuffer::DeSerializeObject(IReadDataStream& stream, bool typeFound, bool incremental)
{
    // An object already held is read into, so an incremental stream can change some of its values
    // and keep the rest.
    const bool reused = m_kind == ValueKindObject && m_object != nullptr;
    if (!reused) {
        FreeStorage();
        NestedDataObjectMaker maker = g_maker.load();
        if (maker != nullptr)
            m_object.reset(maker(m_attributes));
        if (m_object == nullptr)
            return false;
        m_kind = ValueKindObject;
        m_size = ObjectMarkerSize;
    }
    if (stream.ReadObject("value", *m_object))
        return typeFound;
    // A failed read from an incremental stream leaves a reused object in place. One made just
    // above is freed instead, so that no empty object stays behind.
    if (incremental && reused)
        return typeFound;
    FreeStorage();
    return false;
}

bool CDataBuffer::DeSerializeFixed(IReadDataStream& stream, std::int32_t kind, bool incremental)
{
    bool read = false;
    switch (kind) {
    case ValueKindBool: {
        bool v;
        read = stream.ReadBool("value", &v) && SetBool(v);
        break;
    }
    case ValueKindInt32: {
        std::int32_t v;
        read = stream.ReadInt("value", &v) && SetInt(v);
        break;
    }
    case ValueKindFloat32: {
        float v;
        read = stream.ReadFloat("value", &v) && SetFloat(v);
        break;
    }
    case ValueKindFloat64: {
        double v;
        read = stream.ReadDouble("value", &v) && SetDouble(v);
        break;
    }
    case ValueKindInt64: {
        std::int64_t v;
        read = stream.ReadInt64("value", &v) && SetInt64(v);
        break;
    }
    default:
        break;
    }
    // The old value survives a failed read only if the stream is incremental and the kind stays
    // the same. With an Int32 of 7 held, an incremental "Int32" without a value keeps the 7, and
    // "Bool" without one frees it.
    if (!read && !(incremental && m_kind == kind))
        FreeStorage();
    return read;
}

bool CDataBuffer::DeSerializeBlock(IReadDataStream& stream, std::int32_t kind, bool typeFound, bool incremental)
{
    bool read = false;
    if (kind == ValueKindString) {
        std::unique_ptr<char[]> text;
        if (ReadOwnedString(stream, "value", text))
            read = SetString(text.get());
    } else {
        char* raw = nullptr;
        int size = 0;
        if (stream.ReadData("value", raw, size)) {
            // Ownership is taken before the size test, so the array is freed also when a negative
            // size turns it down.
            std::unique_ptr<char[]> data(raw);
            if (size >= 0) {
                // Takes the stream's array over as the storage.
                FreeStorage();
                m_bytes = std::move(data);
                if (m_bytes == nullptr)
                    m_bytes = std::make_unique<char[]>(1);
                m_size = static_cast<std::uint64_t>(size);
                m_kind = ValueKindBytes;
                read = true;
            }
        }
    }
    if (read)
        return typeFound;
    if (incremental && m_kind == kind)
        return typeFound;
    FreeStorage();
    return false;
}

} // namespace Tessik::Serialization

template class Tessik::Runtime::TStaticFactory<Tessik::Serialization::CDataBuffer, Tessik::Serialization::CDataBuffer>;
