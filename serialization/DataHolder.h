// One value seen as a stream value of its own: the data buffer implements these, and the stream attributes
// show one named value of a stream through them.
#pragma once

#include "serialization/DataStream.h"

namespace Tessik::Serialization {

class IReadDataHolder
{
public:
    virtual bool IsIncremental() const = 0;
    virtual bool ReadObject(IDeSerialize& object) = 0;
    virtual bool GetData(char*& data, std::size_t& size) = 0;
    virtual bool GetData(char*& data, int& size) = 0;
    virtual bool GetString(char*& text) = 0;
    virtual bool GetDouble(double* value) = 0;
    virtual bool GetFloat(float* value) = 0;
    virtual bool GetInt64(std::int64_t* value) = 0;
    virtual bool GetInt(std::int32_t* value) = 0;
    virtual bool GetBool(bool* value) = 0;
    virtual const Containers::IConstNamedAttributes* GetAttributes() const = 0;
    virtual ~IReadDataHolder() = default;
};

class IWriteDataHolder
{
public:
    virtual bool SetObject(const ISerialize& object) = 0;
    virtual bool SetData(const void* data, std::size_t size) = 0;
    virtual bool SetString(const char* text) = 0;
    virtual bool SetDouble(const double& value) = 0;
    virtual bool SetFloat(const float& value) = 0;
    virtual bool SetInt64(const std::int64_t& value) = 0;
    virtual bool SetInt(const std::int32_t& value) = 0;
    virtual bool SetBool(const bool& value) = 0;
    virtual ~IWriteDataHolder() = default;
};

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder
{};

} // namespace Tessik::Serialization
