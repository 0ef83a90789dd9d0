// A stream that holds nothing: every read and write fails. A reader run over it with a stream's incremental
// flag and attributes treats missing content exactly as that stream would; ReadObjectOrEmpty uses it so.
#pragma once

#include "serialization/DataStream.h"

namespace Tessik::Serialization {

class CEmptyDataObject : public virtual IReadWriteDataStream
{
public:
    CEmptyDataObject(bool incremental, const Containers::IConstNamedAttributes* attributes)
        : m_attributes(attributes), m_incremental(incremental)
    {
    }

    bool IsIncremental() const override { return m_incremental; }
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

    bool ReadObject(const char*, IDeSerialize&) override { return false; }
    bool ReadData(const char*, char*&, std::size_t&) override { return false; }
    bool ReadData(const char*, char*&, int&) override { return false; }
    bool ReadString(const char*, char*&) override { return false; }
    bool ReadDouble(const char*, double*) override { return false; }
    bool ReadFloat(const char*, float*) override { return false; }
    bool ReadInt64(const char*, std::int64_t*) override { return false; }
    bool ReadInt(const char*, std::int32_t*) override { return false; }
    bool ReadBool(const char*, bool*) override { return false; }
    bool ReadData(const char*, void*, std::size_t&) override { return false; }

    bool WriteObject(const char*, const ISerialize&) override { return false; }
    bool WriteData(const char*, const void*, std::size_t) override { return false; }
    bool WriteString(const char*, const char*) override { return false; }
    bool WriteDouble(const char*, double) override { return false; }
    bool WriteFloat(const char*, float) override { return false; }
    bool WriteInt64(const char*, std::int64_t) override { return false; }
    bool WriteInt(const char*, std::int32_t) override { return false; }
    bool WriteBool(const char*, bool) override { return false; }

    bool HasValue(const char*) const override { return false; }
    bool RemoveValue(const char*) override { return false; }
    void Clear() override {}

private:
    const Containers::IConstNamedAttributes* m_attributes;
    bool m_incremental;
};

// Records whether the stream held the object at all.
class CPresenceTracker : public virtual IDeSerialize
{
public:
    explicit CPresenceTracker(IDeSerialize& reader) : m_reader(reader) {}
    bool DeSerialize(IReadDataStream& stream) override
    {
        m_present = true;
        return m_reader.DeSerialize(stream);
    }
    bool IsPresent() const { return m_present; }

private:
    IDeSerialize& m_reader;
    bool m_present = false;
};

// Reads the object under key. A full restore whose stream lacks it reads it from an empty stream of the same
// context, so that its items return to their defaults.
inline void ReadObjectOrEmpty(IReadDataStream& stream, const char* key, IDeSerialize& reader)
{
    CPresenceTracker tracker(reader);
    stream.ReadObject(key, tracker);
    if (!tracker.IsPresent() && !stream.IsIncremental()) {
        CEmptyDataObject empty(false, stream.GetAttributes());
        reader.DeSerialize(empty);
    }
}

} // namespace Tessik::Serialization
