// The in-memory named-value stream: typed values by name, nested objects as nested memory objects. It can
// save and restore its whole content as one object of another stream, and copy its values into one.
#pragma once

#include "core/HashMap.h"
#include "serialization/DataBuffer.h"

namespace Tessik::Serialization {
class CMemDataObject : public virtual INestedDataObject
{
public:
    // The attributes are not owned; nested objects point to them too.
    explicit CMemDataObject(const Containers::IConstNamedAttributes* attributes = nullptr);
    // A deep copy: every value is written again with its own kind, nested objects recursively.
    CMemDataObject(const CMemDataObject& other);
    CMemDataObject& operator=(const CMemDataObject&) = delete;
    ~CMemDataObject() override;

    // IReadDataStream: a value of another kind than the one asked for does not read.
    bool IsIncremental() const override { return false; }
    bool ReadObject(const char* name, IDeSerialize& object) override;
    bool ReadData(const char* name, char*& data, std::size_t& size) override;
    bool ReadData(const char* name, char*& data, int& size) override;
    bool ReadString(const char* name, char*& text) override;
    bool ReadDouble(const char* name, double* value) override;
    bool ReadFloat(const char* name, float* value) override;
    bool ReadInt64(const char* name, std::int64_t* value) override;
    bool ReadInt(const char* name, std::int32_t* value) override;
    bool ReadBool(const char* name, bool* value) override;
    bool ReadData(const char* name, void* buffer, std::size_t& size) override;
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

    // IWriteDataStream: each write replaces the value of that name, whatever its kind.
    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteInt(const char* name, std::int32_t value) override;
    bool WriteBool(const char* name, bool value) override;

    bool HasValue(const char* name) const override;
    // True also when the name was absent.
    bool RemoveValue(const char* name) override;
    void Clear() override;

    // Every value into the stream under its own name, in name order; true when every one was written.
    bool WriteValuesTo(IWriteDataStream& stream) const override;

    // The content as one object: "ids" (the sorted names) and "data" (each value with its kind).
    bool Serialize(IWriteDataStream& stream) const override;
    bool DeSerialize(IReadDataStream& stream) override;

    int GetCount() const { return static_cast<int>(m_values.size()); }

private:
    class CMemDataSerializer;
    class CMemDataDeSerializer;

    CDataBuffer* Find(const char* name) const;
    // Stores a new empty holder under the name, replacing any value; null for a null name.
    CDataBuffer* Replace(const char* name);
    void Store(const char* name, CDataBuffer* buffer);
    template <class T>
    bool ReadFixed(const char* name, T* value, bool (CDataBuffer::*get)(T*));

    Containers::THashMap<std::unique_ptr<CDataBuffer>> m_values;
    const Containers::IConstNamedAttributes* m_attributes;
};
} // namespace Tessik::Serialization
