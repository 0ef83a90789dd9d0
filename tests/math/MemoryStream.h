// A small in-memory named-value stream for the math tests, full or incremental.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "serialization/DataStream.h"

namespace TestSupport {

// Reads and writes through one object, so a test can save something, alter or remove single values
// by name, and load the result. The mode does not change how values are stored or found; it is
// reported to the objects being read, which decide what a missing value means. Copying with the
// copy constructor shares the nested streams, since they are held by shared_ptr; CopyAs duplicates
// them.
class CMemoryStream : public virtual Tessik::Serialization::IReadDataStream,
                      public virtual Tessik::Serialization::IWriteDataStream
{
public:
    using Bytes = std::vector<char>;
    using Child = std::shared_ptr<CMemoryStream>;
    using Value = std::variant<bool, int, int64_t, float, double, std::string, Bytes, Child>;

    explicit CMemoryStream(bool incremental = false) : m_incremental(incremental) {}

    // Copies the stored values into a stream of the given kind (the same data read full or incremental).
    CMemoryStream CopyAs(bool incremental) const;
    // Equal when names, stored types and values match at all levels; the mode is ignored.
    bool operator==(const CMemoryStream& other) const;

    bool Has(const char* name) const { return m_values.count(name) > 0; }
    size_t Size() const { return m_values.size(); }
    // Does nothing when the name is absent.
    void Remove(const char* name) { m_values.erase(name); }
    // The nested object under the name, created when missing.
    CMemoryStream& Object(const char* name);
    // Returns null for a missing or null name. The pointer stays valid while other names are
    // added, but not once its own entry is removed.
    const Value* Find(const char* name) const;
    // Stores a copy of another stream's values as the nested object, read the way this stream is.
    void Put(const char* name, const CMemoryStream& object)
    {
        m_values[name] = std::make_shared<CMemoryStream>(object.CopyAs(m_incremental));
    }

    // Readers such as CCountingFunction ask this to accept a missing value as unchanged instead of
    // failing.
    bool IsIncremental() const override { return m_incremental; }
    bool ReadObject(const char* name, Tessik::Serialization::IDeSerialize& object) override;
    // This overload and the two after it allocate with new[]; the caller must delete[] the result.
    bool ReadData(const char* name, char*& data, std::size_t& size) override;
    bool ReadData(const char* name, char*& data, int& size) override;
    bool ReadString(const char* name, char*& text) override;
    // Fills the caller's own buffer; size goes in as capacity and comes back as the stored length.
    bool ReadData(const char* name, void* buffer, std::size_t& size) override;
    bool ReadDouble(const char* name, double* value) override { return ReadScalar(name, value); }
    bool ReadFloat(const char* name, float* value) override { return ReadScalar(name, value); }
    bool ReadInt64(const char* name, int64_t* value) override { return ReadScalar(name, value); }
    bool ReadInt(const char* name, int* value) override { return ReadScalar(name, value); }
    bool ReadBool(const char* name, bool* value) override { return ReadScalar(name, value); }
    const Tessik::Containers::IConstNamedAttributes* GetAttributes() const override { return nullptr; }

    bool WriteObject(const char* name, const Tessik::Serialization::ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override { return Store(name, value); }
    bool WriteFloat(const char* name, float value) override { return Store(name, value); }
    bool WriteInt64(const char* name, int64_t value) override { return Store(name, value); }
    bool WriteInt(const char* name, int value) override { return Store(name, value); }
    bool WriteBool(const char* name, bool value) override { return Store(name, value); }

private:
    // The stored type must be exactly V, with no conversion: a value saved with WriteInt is not
    // found by ReadDouble or ReadInt64. On failure the target keeps its value, which lets a reader
    // set a default first.
    template <class V>
    bool ReadScalar(const char* name, V* target) const
    {
        const Value* value = Find(name);
        if (!value || !std::holds_alternative<V>(*value))
            return false;
        *target = std::get<V>(*value);
        return true;
    }

    // V is the type of the calling Write method, and so fixes the one Read method that can fetch
    // the value. An earlier value under the name is replaced even if its type was different.
    template <class V>
    bool Store(const char* name, V value)
    {
        m_values[name] = value;
        return true;
    }

    // Set by the constructor and passed on to children made by Object, Put and WriteObject, so a
    // nested reader sees the same mode as the outer one.
    bool m_incremental;
    std::map<std::string, Value> m_values;
};

} // namespace TestSupport
