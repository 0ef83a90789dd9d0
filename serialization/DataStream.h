// The named-value streams through which every object saves and restores itself: named scalars, texts, byte
// blocks and nested objects, with bool results and the context attributes that the stream's creator attached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessik::Containers {
class IConstNamedAttributes;
}

namespace Tessik::Serialization {

class IWriteDataStream;
class IReadDataStream;

class ISerialize
{
public:
    virtual bool Serialize(IWriteDataStream& stream) const = 0;
    virtual ~ISerialize() = default;
};

class IDeSerialize
{
public:
    virtual bool DeSerialize(IReadDataStream& stream) = 0;
    virtual ~IDeSerialize() = default;
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{};

// An object that names its class, so that a reader can create it again through the registry.
class ITypeSerializable : public virtual ISerializable
{
public:
    virtual const char* GetTypeId() const = 0;
};

// Reads address values by name inside the current object. A missing value, or one of another kind, gives
// false and leaves the output untouched. Buffers handed out are freed by the caller with array delete.
class IReadDataStream
{
public:
    // True when the stream carries only changes: a missing value then means "unchanged", and readers keep
    // their current state for it without failing.
    virtual bool IsIncremental() const = 0;
    virtual bool ReadObject(const char* name, IDeSerialize& object) = 0;
    virtual bool ReadData(const char* name, char*& data, std::size_t& size) = 0;
    virtual bool ReadData(const char* name, char*& data, int& size) = 0;
    virtual bool ReadString(const char* name, char*& text) = 0;
    virtual bool ReadDouble(const char* name, double* value) = 0;
    virtual bool ReadFloat(const char* name, float* value) = 0;
    virtual bool ReadInt64(const char* name, std::int64_t* value) = 0;
    virtual bool ReadInt(const char* name, std::int32_t* value) = 0;
    virtual bool ReadBool(const char* name, bool* value) = 0;
    // Copies into the caller's buffer: a null buffer only reports the size; a buffer that is too small gets
    // the needed size and false.
    virtual bool ReadData(const char* name, void* buffer, std::size_t& size) = 0;
    // Null when the creator attached none; never owned by the stream.
    virtual const Containers::IConstNamedAttributes* GetAttributes() const = 0;
    virtual ~IReadDataStream() = default;
};

// Each write replaces whatever value the name held, whatever its kind.
class IWriteDataStream
{
public:
    virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
    virtual bool WriteData(const char* name, const void* data, std::size_t size) = 0;
    virtual bool WriteString(const char* name, const char* text) = 0;
    virtual bool WriteDouble(const char* name, double value) = 0;
    virtual bool WriteFloat(const char* name, float value) = 0;
    virtual bool WriteInt64(const char* name, std::int64_t value) = 0;
    virtual bool WriteInt(const char* name, std::int32_t value) = 0;
    virtual bool WriteBool(const char* name, bool value) = 0;
    virtual const Containers::IConstNamedAttributes* GetAttributes() const = 0;
    virtual ~IWriteDataStream() = default;
};

class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    using IReadDataStream::GetAttributes;
    virtual bool HasValue(const char* name) const = 0;
    virtual bool RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
};

// The value kinds shared by the memory streams and the data buffer; the names are written into saved data.
enum EValueKind : std::int32_t
{
    ValueKindNone = 0,
    ValueKindObject = 1,
    ValueKindBool = 2,
    ValueKindInt32 = 3,
    ValueKindFloat32 = 4,
    ValueKindFloat64 = 5,
    ValueKindString = 6,
    ValueKindBytes = 7,
    ValueKindInt64 = 8,
    ValueKindCount = 9
};

// The name of a kind ("None" .. "Int64"), or null outside the table.
const char* GetValueKindName(std::int32_t kind);
// The kind whose name equals the text exactly, or -1.
std::int32_t FindValueKind(const char* name);

// ReadString into an owner of the array it hands out; the owner is emptied when nothing was read.
inline bool ReadOwnedString(IReadDataStream& stream, const char* name, std::unique_ptr<char[]>& text)
{
    char* raw = nullptr;
    const bool read = stream.ReadString(name, raw);
    text.reset(raw);
    return read;
}

} // namespace Tessik::Serialization
