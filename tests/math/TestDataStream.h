// A small in-memory named-value stream for the math tests: values by name, nested objects,
// a settable incremental flag, and direct access to what was written.
#pragma once

#include "serialization/DataStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Both stream interfaces work on the same map, so a test can write an object and restore it from
// the same instance. Types are kept strictly: a value written with WriteInt is found by ReadInt
// but not by ReadInt64 or ReadDouble, since nothing is converted.
class CTestDataStream : public Tessik::Serialization::IReadDataStream, public Tessik::Serialization::IWriteDataStream
{
public:
    using CBytes = std::vector<char>;
    using CValue = std::variant<double, float, std::int32_t, std::int64_t, bool, std::string, CBytes,
                                std::shared_ptr<CTestDataStream>>;

    // The flag is also handed to nested streams when they are created; SetIncremental changes it
    // later for the whole tree.
    explicit CTestDataStream(bool incremental = false) : m_incremental(incremental) {}

    // Test access.
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    void Remove(const std::string& name) { m_values.erase(name); }
    // Unlike Write, this replaces the value without going through the stream interface, so tests
    // can plant damaged or mistyped entries.
    template <typename T>
    void Set(const std::string& name, T value) { m_values[name] = CValue(std::move(value)); }
    // Returns null both for a missing name and for a value of another type. The pointer leads into
    // the map itself, so it must not be used after that entry is removed or given another type.
    template <typename T>
    const T* Get(const std::string& name) const
    {
        auto it = m_values.find(name);
        return it == m_values.end() ? nullptr : std::get_if<T>(&it->second);
    }
    // The nested object of that name, created when missing.
    CTestDataStream& Child(const std::string& name);
    // Unlike Child, this never creates anything: a missing name or one that holds no object gives
    // null.
    const CTestDataStream* FindChild(const std::string& name) const;
    // The names come in ascending order, not in the order of writing, because the map is sorted by
    // key.
    std::vector<std::string> Names() const;
    void SetIncremental(bool incremental);

    bool IsIncremental() const override { return m_incremental; }
    bool ReadObject(const char* name, Tessik::Serialization::IDeSerialize& object) override;
    bool ReadData(const char* name, char*& data, std::size_t& size) override;
    bool ReadData(const char* name, char*& data, int& size) override;
    bool ReadString(const char* name, char*& text) override;
    bool ReadDouble(const char* name, double* value) override { return Read(name, value); }
    bool ReadFloat(const char* name, float* value) override { return Read(name, value); }
    bool ReadInt64(const char* name, std::int64_t* value) override { return Read(name, value); }
    bool ReadInt(const char* name, std::int32_t* value) override { return Read(name, value); }
    bool ReadBool(const char* name, bool* value) override { return Read(name, value); }
    // Copies into memory of the caller, in contrast to the overloads above that allocate; size
    // carries the room in and the stored length out.
    bool ReadData(const char* name, void* buffer, std::size_t& size) override;

    bool WriteObject(const char* name, const Tessik::Serialization::ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override { return Write(name, value); }
    bool WriteFloat(const char* name, float value) override { return Write(name, value); }
    bool WriteInt64(const char* name, std::int64_t value) override { return Write(name, value); }
    bool WriteInt(const char* name, std::int32_t value) override { return Write(name, value); }
    bool WriteBool(const char* name, bool value) override { return Write(name, value); }
    const Tessik::Containers::IConstNamedAttributes* GetAttributes() const override { return nullptr; }

private:
    // On failure the target keeps its old value, so a caller's preset default survives a missing
    // name. A null name counts as missing.
    template <typename T>
    bool Read(const char* name, T* value)
    {
        const T* stored = name ? Get<T>(name) : nullptr;
        if (!stored)
            return false;
        *value = *stored;
        return true;
    }
    // The type of the argument decides which variant alternative is stored, and with it which Read
    // call will find the value again.
    template <typename T>
    bool Write(const char* name, T value)
    {
        if (!name)
            return false;
        m_values[name] = CValue(value);
        return true;
    }

    bool m_incremental;
    // Copying the stream copies this map, but nested streams are held by shared pointer, so both
    // copies would refer to the same children.
    std::map<std::string, CValue> m_values;
};
