// A small in-memory named-value stream for the tests: values by name, nested streams, an incremental switch
// and a log of the reads it was asked for. It also serves as the data buffer's nested object.
#pragma once

#include "serialization/DataBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TestSupport {

using namespace Tessik::Serialization;

class CTestStream : public virtual INestedDataObject
{
public:
    struct Text
    {
        std::optional<std::string> text; // empty for a null text
        bool operator==(const Text&) const = default;
    };
    using Bytes = std::vector<unsigned char>;
    using Nested = std::shared_ptr<CTestStream>;
    using Value = std::variant<Nested, bool, std::int32_t, float, double, std::int64_t, Text, Bytes>;

    explicit CTestStream(bool incremental = false,
                         const Tessik::Containers::IConstNamedAttributes* attributes = nullptr)
        : m_incremental(incremental), m_attributes(attributes)
    {
    }

    std::map<std::string, Value> values;

    // Nested streams of incremental streams are incremental as well.
    CTestStream& Child(const std::string& name);
    bool operator==(const CTestStream& other) const;

    bool IsIncremental() const override { return m_incremental; }
    bool ReadObject(const char* name, IDeSerialize& object) override;
    bool ReadData(const char* name, char*& data, std::size_t& size) override;
    bool ReadData(const char* name, char*& data, int& size) override;
    bool ReadString(const char* name, char*& text) override;
    bool ReadDouble(const char* name, double* value) override { return ReadScalar(name, value); }
    bool ReadFloat(const char* name, float* value) override { return ReadScalar(name, value); }
    bool ReadInt64(const char* name, std::int64_t* value) override { return ReadScalar(name, value); }
    bool ReadInt(const char* name, std::int32_t* value) override { return ReadScalar(name, value); }
    bool ReadBool(const char* name, bool* value) override { return ReadScalar(name, value); }
    bool ReadData(const char* name, void* buffer, std::size_t& size) override;
    const Tessik::Containers::IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

    bool WriteObject(const char* name, const ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override { return Put(name, value); }
    bool WriteFloat(const char* name, float value) override { return Put(name, value); }
    bool WriteInt64(const char* name, std::int64_t value) override { return Put(name, value); }
    bool WriteInt(const char* name, std::int32_t value) override { return Put(name, value); }
    bool WriteBool(const char* name, bool value) override { return Put(name, value); }

    bool HasValue(const char* name) const override { return values.count(name) != 0; }
    bool RemoveValue(const char* name) override
    {
        values.erase(name);
        return true;
    }
    void Clear() override { values.clear(); }

    bool WriteValuesTo(IWriteDataStream& stream) const override;
    bool Serialize(IWriteDataStream& stream) const override { return WriteValuesTo(stream); }
    // Copies the values of another test stream (the only kind the tests read from).
    bool DeSerialize(IReadDataStream& stream) override;

    // Installs this class as the data buffer's nested object for the lifetime of the guard.
    struct MakerGuard
    {
        MakerGuard();
        ~MakerGuard();
        NestedDataObjectMaker previous;
    };

private:
    template <class T>
    bool ReadScalar(const char* name, T* value)
    {
        auto it = values.find(name);
        if (it == values.end() || !std::holds_alternative<T>(it->second))
            return false;
        *value = std::get<T>(it->second);
        return true;
    }
    template <class T>
    bool Put(const char* name, const T& value)
    {
        values[name] = value;
        return true;
    }

    bool m_incremental;
    const Tessik::Containers::IConstNamedAttributes* m_attributes;
};

} // namespace TestSupport
