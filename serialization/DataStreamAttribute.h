// One named value of a stream seen as a single-value holder, so that a value object that reads or writes
// itself through a holder can be stored under a name. An empty name stands for the stream's current level.
#pragma once

#include "core/CharString.h"
#include "serialization/DataHolder.h"

namespace Tessik::Serialization {

// Forwards each holder read to the stream under the stored name, so the stream's rules for missing
// values and array ownership hold here as well. Only ReadObject treats an empty name specially;
// the other reads pass it on as it is.
class CReadDataStreamAttribute : public virtual IReadDataHolder
{
public:
    // The stream is used without a null check and is not owned, so it must exist and outlive this
    // holder.
    CReadDataStreamAttribute(IReadDataStream* stream, const char* name) : m_name(name), m_stream(stream) {}

    // The answer is the stream's own, so a value object can tell a missing value that means
    // "unchanged" from a failure.
    bool IsIncremental() const override { return m_stream->IsIncremental(); }
    bool ReadObject(IDeSerialize& object) override;
    bool GetData(char*& data, std::size_t& size) override { return m_stream->ReadData(Name(), data, size); }
    bool GetData(char*& data, int& size) override { return m_stream->ReadData(Name(), data, size); }
    bool GetString(char*& text) override { return m_stream->ReadString(Name(), text); }
    bool GetDouble(double* value) override { return m_stream->ReadDouble(Name(), value); }
    bool GetFloat(float* value) override { return m_stream->ReadFloat(Name(), value); }
    bool GetInt64(std::int64_t* value) override { return m_stream->ReadInt64(Name(), value); }
    bool GetInt(std::int32_t* value) override { return m_stream->ReadInt(Name(), value); }
    bool GetBool(bool* value) override { return m_stream->ReadBool(Name(), value); }
    const Containers::IConstNamedAttributes* GetAttributes() const override { return m_stream->GetAttributes(); }

private:
    const char* Name() const { return m_name.GetCString(); }

    Core::CCharString m_name;
    IReadDataStream* m_stream;
};

// The writing counterpart: each set becomes a stream write under the stored name and replaces what
// that name held. As on the read side, only SetObject gives an empty name a meaning of its own.
class CWriteDataStreamAttribute : public virtual IWriteDataHolder
{
public:
    CWriteDataStreamAttribute(IWriteDataStream* stream, const char* name) : m_name(name), m_stream(stream) {}

    bool SetObject(const ISerialize& object) override;
    bool SetData(const void* data, std::size_t size) override { return m_stream->WriteData(Name(), data, size); }
    bool SetString(const char* text) override { return m_stream->WriteString(Name(), text); }
    bool SetDouble(const double& value) override { return m_stream->WriteDouble(Name(), value); }
    bool SetFloat(const float& value) override { return m_stream->WriteFloat(Name(), value); }
    bool SetInt64(const std::int64_t& value) override { return m_stream->WriteInt64(Name(), value); }
    bool SetInt(const std::int32_t& value) override { return m_stream->WriteInt(Name(), value); }
    bool SetBool(const bool& value) override { return m_stream->WriteBool(Name(), value); }

private:
    const char* Name() const { return m_name.GetCString(); }

    Core::CCharString m_name;
    // Borrowed like the read side's pointer, and needed until the last set.
    IWriteDataStream* m_stream;
};

} // namespace Tessik::Serialization
