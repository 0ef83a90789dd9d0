// Any stream read as one that carries only changes, nested objects included: readers then keep their
// current state for every value the stream lacks (copying one object's content onto another).
#pragma once

#include "serialization/DataStream.h"

namespace Tessik::Serialization {

// Wraps a stream and changes only two things: IsIncremental says true, and nested objects get
// wrapped streams too. The other reads go to the inner stream unchanged, so a missing value still
// returns false, and it is up to the reader to take that as "unchanged".
class CIncrementalReadDataStream : public virtual IReadDataStream
{
public:
    explicit CIncrementalReadDataStream(IReadDataStream& inner) : m_inner(inner) {}

    bool IsIncremental() const override { return true; }
    bool ReadObject(const char* name, IDeSerialize& object) override
    {
        // The inner stream would hand the object its own nested stream, with its own answer to
        // IsIncremental, so CNested stands in between and wraps that stream first.
        CNested nested(object);
        return m_inner.ReadObject(name, nested);
    }
    bool ReadData(const char* name, char*& data, std::size_t& size) override
    {
        return m_inner.ReadData(name, data, size);
    }
    bool ReadData(const char* name, char*& data, int& size) override { return m_inner.ReadData(name, data, size); }
    bool ReadString(const char* name, char*& text) override { return m_inner.ReadString(name, text); }
    bool ReadDouble(const char* name, double* value) override { return m_inner.ReadDouble(name, value); }
    bool ReadFloat(const char* name, float* value) override { return m_inner.ReadFloat(name, value); }
    bool ReadInt64(const char* name, std::int64_t* value) override { return m_inner.ReadInt64(name, value); }
    bool ReadInt(const char* name, std::int32_t* value) override { return m_inner.ReadInt(name, value); }
    bool ReadBool(const char* name, bool* value) override { return m_inner.ReadBool(name, value); }
    bool ReadData(const char* name, void* buffer, std::size_t& size) override
    {
        return m_inner.ReadData(name, buffer, size);
    }
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_inner.GetAttributes(); }

private:
    class CNested : public virtual IDeSerialize
    {
    public:
        explicit CNested(IDeSerialize& object) : m_object(object) {}
        bool DeSerialize(IReadDataStream& stream) override
        {
            // Wrapping the stream again at each level carries the incremental answer down to any
            // depth.
            CIncrementalReadDataStream incremental(stream);
            return m_object.DeSerialize(incremental);
        }

    private:
        IDeSerialize& m_object;
    };

    // Held by reference, so the inner stream must outlive this wrapper.
    IReadDataStream& m_inner;
};

} // namespace Tessik::Serialization
