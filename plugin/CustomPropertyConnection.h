// Hands a custom-property value the context it may need: its property's metadata, the model's preferences
// and the current audio settings. Values take each through an optional interface they answer to, so a value
// that needs none of them is left alone.
#pragma once

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/ThreadInvoker.h"
#include "core/TypeInfo.h"
#include "datamodel/NamedObjectsFactory.h"
#include "datamodel/ObjectInfo.h"

#include <cstdint>

namespace Tessik::Audio::PluginHost {

// The audio settings a value is initialised with; -1 channels: not given.
struct AudioInitInfo
{
    double sampleRate = 0.0;
    std::int32_t maxBlockSize = 0;
    std::int32_t inputChannels = -1;
    std::int32_t outputChannels = -1;
    std::int32_t inputBusses = 0;
    std::int32_t outputBusses = 0;

    bool operator==(const AudioInitInfo&) const = default;
};

class IMetadataConnect
{
public:
    static constexpr char InterfaceId[] = "{0C7CC0AC-17AF-464C-B487-4463DAC47516}";
    virtual void Connect(const Runtime::IClonableNamedObjectsFactory& metadata) = 0;
    virtual void Disconnect() = 0;
    virtual ~IMetadataConnect() = default;
};

// The preferences factory lives only for the call: a value that keeps preferences takes its own copy.
class IPreferencesConnect
{
public:
    static constexpr char InterfaceId[] = "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}";
    virtual void Connect(const Runtime::INamedObjectsFactory& preferences) = 0;
    virtual void Disconnect() = 0;
    virtual ~IPreferencesConnect() = default;
};

class ISampleRateOption
{
public:
    static constexpr char InterfaceId[] = "{574C8AD2-6323-4f69-8F26-2E156B5F914C}";
    virtual void SetSampleRate(double sampleRate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual ~ISampleRateOption() = default;
};

class IAudioInit
{
public:
    static constexpr char InterfaceId[] = "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}";
    virtual void Init(const AudioInitInfo& setup) = 0;
    virtual ~IAudioInit() = default;
};

// In this order: metadata (when the description has some), preferences (when given), then, with a record,
// the sample rate (only when it differs) and the whole record. Every argument but value may be null.
void ConnectPropertyValue(Runtime::IDynamicObject& value, const DataModel::IConstObjectInfo* description,
                          const Runtime::INamedObjectsFactory* preferences, const AudioInitInfo* setup);

// Whoever keeps the preferences objects on its own thread.
class IPreferencesOwner
{
public:
    virtual const Runtime::IConstDynamicObjectsDictionary* GetPreferencesObjects() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    virtual ~IPreferencesOwner() = default;
};

// As ConnectPropertyValue, with the owner's preferences seen through thread-safe proxies for the call.
void ConnectPropertyValueToOwner(Runtime::IDynamicObject& value, const DataModel::IConstObjectInfo* description,
                                 const IPreferencesOwner* owner, const AudioInitInfo* setup);

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IMetadataConnect>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IMetadataConnect::InterfaceId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IPreferencesConnect>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IPreferencesConnect::InterfaceId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::ISampleRateOption>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::ISampleRateOption::InterfaceId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IAudioInit>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IAudioInit::InterfaceId;
};
