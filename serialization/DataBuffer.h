// One typed value: the value cell of the in-memory data object, readable and writable as a single-value holder,
// written into any stream under a name, and saved as an object of its own with its kind as a text.
#pragma once

#include "core/TypeInfo.h"
#include "serialization/DataHolder.h"

#include <memory>

namespace Tessik::Serialization {

// The nested value of the "Object" kind: the in-memory data object. That class keeps its values in data
// buffers, so the buffer makes it through a maker rather than the two headers including each other.
class INestedDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
    // Writes every value into the stream under its own name with the write of its kind; true when all were.
    virtual bool WriteValuesTo(IWriteDataStream& stream) const = 0;
};

using NestedDataObjectMaker = INestedDataObject* (*)(const Containers::IConstNamedAttributes* attributes);

// Returns the previous maker. Without one, a buffer cannot hold an "Object" value.
NestedDataObjectMaker SetNestedDataObjectMaker(NestedDataObjectMaker maker);

// Writes every value of a nested data object into another stream; false without a data object.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
    explicit CMemDataObjectWriter(const INestedDataObject* object) : m_object(object) {}
    bool Serialize(IWriteDataStream& stream) const override;

private:
    const INestedDataObject* m_object;
};

class CDataBuffer : public virtual IReadWriteDataHolder, public virtual ISerializable
{
public:
    // A size other than 0 pre-allocates a block of that many bytes; the kind is "None".
    explicit CDataBuffer(std::size_t size = 0, const Containers::IConstNamedAttributes* attributes = nullptr);
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;
    ~CDataBuffer() override;

    // "Bytes" only: a null destination reports the size; a destination that is too small gets the needed
    // size and false.
    virtual bool GetBytes(void* destination, std::size_t& size) const;
    virtual bool EqualsBytes(const void* bytes, std::size_t size) const;
    virtual bool EqualsString(const char* text) const;
    virtual bool EqualsDouble(double value) const;
    virtual bool EqualsFloat(float value) const;
    virtual bool EqualsInt64(std::int64_t value) const;
    virtual bool EqualsInt(std::int32_t value) const;
    virtual bool EqualsBool(bool value) const;
    virtual const char* GetTypeId() const;
    // Writes the stored value under the name with the write of its kind; false when nothing is stored.
    virtual bool WriteValue(IWriteDataStream& stream, const char* name) const;

    bool IsIncremental() const override { return m_incremental; }
    bool ReadObject(IDeSerialize& object) override;
    bool GetData(char*& data, std::size_t& size) override;
    bool GetData(char*& data, int& size) override;
    bool GetString(char*& text) override;
    bool GetDouble(double* value) override;
    bool GetFloat(float* value) override;
    bool GetInt64(std::int64_t* value) override;
    bool GetInt(std::int32_t* value) override;
    bool GetBool(bool* value) override;
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

    bool SetObject(const ISerialize& object) override;
    bool SetData(const void* data, std::size_t size) override;
    bool SetString(const char* text) override;
    bool SetDouble(const double& value) override;
    bool SetFloat(const float& value) override;
    bool SetInt64(const std::int64_t& value) override;
    bool SetInt(const std::int32_t& value) override;
    bool SetBool(const bool& value) override;

    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(IReadDataStream& stream) override;

    std::int32_t GetKind() const { return m_kind; }
    std::uint64_t GetSize() const { return m_size; }
    const INestedDataObject* GetObject() const { return m_object.get(); }

private:
    void FreeStorage();
    bool SetFixed(std::int32_t kind, const void* value, std::size_t size);
    template <class T>
    bool GetFixed(std::int32_t kind, T* value) const;
    template <class T>
    bool EqualsFixed(std::int32_t kind, T value) const;
    bool HasFixed(std::int32_t kind, std::size_t size) const;
    bool DeSerializeFixed(IReadDataStream& stream, std::int32_t kind, bool incremental);
    bool DeSerializeObject(IReadDataStream& stream, bool typeFound, bool incremental);
    bool DeSerializeBlock(IReadDataStream& stream, std::int32_t kind, bool typeFound, bool incremental);

    bool m_incremental = false;
    std::uint64_t m_size = 0;
    std::int32_t m_kind = ValueKindNone;
    std::unique_ptr<char[]> m_bytes;
    std::unique_ptr<INestedDataObject> m_object;
    const Containers::IConstNamedAttributes* m_attributes;
};

} // namespace Tessik::Serialization

template <>
struct Tessik::Runtime::TTypeId<Tessik::Serialization::CDataBuffer>
{
    static constexpr char Id[] = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
};
