// In-memory named-value streams for undo snapshots: a snapshot written against an earlier one shares every
// value that did not change, down to unchanged sub-objects, and two neighbours give their difference.
#pragma once

#include "core/HashMap.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessik::Serialization {

class CIncrementalMemDataObject;

// One typed value of a snapshot; type codes are those of CDataBuffer.
class CIncrementalDataBuffer final
{
public:
    enum Type : std::uint32_t
    {
        Empty = 0,
        Object = 1,
        Bool = 2,
        Int32 = 3,
        Float32 = 4,
        Float64 = 5,
        String = 6,
        Data = 7,
        Int64 = 8
    };

    explicit CIncrementalDataBuffer(const Containers::IConstNamedAttributes* attributes) : m_attributes(attributes) {}
    CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
    CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;
    // Not virtual: buffers are only destroyed through their own type.
    ~CIncrementalDataBuffer();

    virtual bool ReadObject(IDeSerialize& object);
    virtual bool ReadData(char*& data, std::size_t& size);
    virtual bool ReadData(char*& data, int& size);
    virtual bool ReadString(char*& text);
    virtual bool ReadDouble(double* value);
    virtual bool ReadFloat(float* value);
    virtual bool ReadInt64(std::int64_t* value);
    virtual bool ReadInt(std::int32_t* value);
    virtual bool ReadBool(bool* value);
    virtual bool ReadData(void* buffer, std::size_t& size);

    // The sub-object is written against the base buffer's sub-object when it holds one.
    virtual bool WriteObject(const ISerialize& object, const CIncrementalDataBuffer* base, bool& unchanged);
    virtual bool WriteData(const void* data, std::size_t size);
    virtual bool WriteString(const char* text);
    virtual bool WriteDouble(double value);
    virtual bool WriteFloat(float value);
    virtual bool WriteInt64(std::int64_t value);
    virtual bool WriteInt(std::int32_t value);
    virtual bool WriteBool(bool value);

    virtual bool Equals(const CIncrementalDataBuffer& other) const;
    virtual bool EqualsData(const void* data, std::size_t size) const;
    virtual bool EqualsString(const char* text) const;
    virtual bool EqualsDouble(double value) const;
    virtual bool EqualsFloat(float value) const;
    virtual bool EqualsInt64(std::int64_t value) const;
    virtual bool EqualsInt(std::int32_t value) const;
    virtual bool EqualsBool(bool value) const;

    std::uint32_t GetType() const { return m_type; }
    // The sub-object of an object value, else null.
    CIncrementalMemDataObject* GetObject() const;
    // Takes over a sub-object made elsewhere (a difference of two sub-objects).
    void SetObject(CIncrementalMemDataObject* object);

private:
    void Free();
    bool Store(std::uint32_t type, const void* bytes, std::size_t size);
    bool Fixed(std::uint32_t type, std::size_t size) const { return m_type == type && m_size == size && m_data; }
    template <class T>
    bool ReadFixed(std::uint32_t type, T* value) const;
    template <class T>
    bool EqualsFixed(std::uint32_t type, T value) const;

    std::size_t m_size = 0;
    std::uint32_t m_type = Empty;
    // The value: the sub-object or the bytes, each held by its owner.
    void* m_data = nullptr;
    std::unique_ptr<CIncrementalMemDataObject> m_object;
    std::unique_ptr<char[]> m_bytes;
    const Containers::IConstNamedAttributes* m_attributes;
};

// A reference-counted holder of one buffer; snapshots share these, never buffers.
class CIncrementalValueCell
{
public:
    explicit CIncrementalValueCell(std::unique_ptr<CIncrementalDataBuffer> buffer) : m_buffer(std::move(buffer)) {}
    CIncrementalValueCell(const CIncrementalValueCell&) = delete;
    CIncrementalValueCell& operator=(const CIncrementalValueCell&) = delete;
    void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_count.load(std::memory_order_relaxed); }
    CIncrementalDataBuffer& GetBuffer() const { return *m_buffer; }

private:
    ~CIncrementalValueCell() = default;
    std::unique_ptr<CIncrementalDataBuffer> m_buffer;
    std::atomic<int> m_count{1};
};

class CIncrementalMemDataObject : public virtual IReadWriteDataStream
{
public:
    CIncrementalMemDataObject(CIncrementalMemDataObject* base, bool incremental,
                              const Containers::IConstNamedAttributes* attributes);
    explicit CIncrementalMemDataObject(const Containers::IConstNamedAttributes* attributes = nullptr);
    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;
    ~CIncrementalMemDataObject() override;

    bool HasValue(const char* name) const override;
    bool RemoveValue(const char* name) override;
    void Clear() override;

    bool IsIncremental() const override { return m_incremental; }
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

    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteInt(const char* name, std::int32_t value) override;
    bool WriteBool(const char* name, bool value) override;

    // True while every value written so far was taken over from the base.
    bool IsUnchanged() const { return m_unchanged; }
    void SetBase(CIncrementalMemDataObject* base);
    void ResetUnchangedFlag() { m_unchanged = m_base != nullptr; }
    // The values of other that differ from this object's, into out (empty); only between a snapshot and its
    // base. Out is incremental when something was left out.
    bool ComputeDifference(const CIncrementalMemDataObject& other, CIncrementalMemDataObject& out) const;

    int GetCount() const { return static_cast<int>(m_values.size()); }
    // The cell of a name (tests compare sharing with it), else null.
    const CIncrementalValueCell* FindCell(const char* name) const;

private:
    CIncrementalDataBuffer* FindBuffer(const char* name) const;
    void Store(const char* name, CIncrementalValueCell* cell);
    // The scalar write: shares the base's cell when it already holds the value.
    template <class Equal, class Write>
    bool WriteScalar(const char* name, Equal equal, Write write);

    CIncrementalMemDataObject* m_base;
    Containers::THashMap<CIncrementalValueCell*> m_values;
    bool m_unchanged;
    bool m_incremental;
    const Containers::IConstNamedAttributes* m_attributes;
};

} // namespace Tessik::Serialization
