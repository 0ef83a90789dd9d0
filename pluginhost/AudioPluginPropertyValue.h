// The custom-property value that holds one hosted plug-in with its audio set-up: the I/O map, oversampling,
// infinite tail and latency. The base does everything that does not depend on the plug-in's format; the
// format values derive from it and supply loading, naming, cloning and their own saved keys.
#pragma once

#include "core/CharString.h"
#include "core/Iterator.h"
#include "core/TypeInfo.h"
#include "math/DynamicPropertyValue.h"
#include "plugin/CustomPropertyConnection.h"
#include "plugin/PluginHolder.h"
#include "pluginhost/PluginEditor.h"
#include "pluginhost/ProcessorIOMap.h"

namespace Tessik::Audio::PluginHost {

// What a skin may publish as "AudioInitConfig" in a property's metadata to change the set-up a hosted
// processor is initialised with.
class IAudioInitConfig
{
public:
    static constexpr char InterfaceId[] = "{A0BE585B-1E48-4115-926B-735420DD2024}";
    // Fills out and returns it.
    virtual AudioInitInfo* AdjustInitInfo(AudioInitInfo* out, const DSP::IIOConfiguration* processorConfiguration,
                                          const AudioInitInfo* hostSetup) = 0;
    virtual ~IAudioInitConfig() = default;
};

class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                  public virtual IAudioInit,
                                  public virtual IPreferencesConnect,
                                  public virtual IMetadataConnect
{
public:
    static constexpr char InterfaceId[] = "{1CB9A905-C305-400d-8779-1D74B17255AB}";

    // Fills name and returns it.
    virtual const Core::CCharString& GetPluginName(Core::CCharString& name) const = 0;
    // Null while no plug-in is loaded; a caller that keeps the plug-in beyond the call takes a reference.
    virtual IPluginRef* GetPluginRef() const = 0;
    virtual const DSP::CProcessorIOMap& GetIOMap() const = 0;
    // A different map re-initialises the plug-in.
    virtual void SetIOMap(const DSP::CProcessorIOMap& map) = 0;
    // A different pair reloads the plug-in, wrapped or not as the new ratio asks.
    virtual void SetOversampling(double ratio, int quality) = 0;
    virtual double GetOversamplingRatio() const = 0;
    virtual int GetOversamplingQuality() const = 0;
};

// One plug-in of a module, able to make a value with that plug-in loaded.
class IAudioPluginPropertyValueFactory
{
public:
    virtual const char* GetName() const = 0;
    // A new value owned by the caller, or null when the plug-in does not load.
    virtual IAudioPluginPropertyValue* CreateValue() = 0;
    virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
    virtual ~IAudioPluginPropertyValueFactory() = default;
};

using IAudioPluginPropertyValueFactories = Containers::IConstIterator<IAudioPluginPropertyValueFactory>;

namespace Detail {
// The two connection interfaces share operation names; each view forwards to an operation of its own so
// that the base and a subclass can each implement one of them.
class CMetadataConnectView : public virtual IMetadataConnect
{
public:
    void Connect(const Runtime::IClonableNamedObjectsFactory& metadata) final { ConnectMetadata(metadata); }
    void Disconnect() final { DisconnectMetadata(); }

protected:
    virtual void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory& metadata) = 0;
    virtual void DisconnectMetadata() = 0;
};

class CPreferencesConnectView : public virtual IPreferencesConnect
{
public:
    void Connect(const Runtime::INamedObjectsFactory& preferences) final { ConnectPreferences(preferences); }
    void Disconnect() final { DisconnectPreferences(); }

protected:
    virtual void ConnectPreferences(const Runtime::INamedObjectsFactory& preferences) = 0;
    virtual void DisconnectPreferences() = 0;
};
} // namespace Detail

class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue,
                                  public virtual Plugin::IAudioProcessingOptions,
                                  public Detail::CMetadataConnectView,
                                  public Detail::CPreferencesConnectView
{
public:
    static constexpr char ClassId[] = "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}";

    CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;
    ~CAudioPluginPropertyValue() override;

    // Loads the plug-in again from what the subclass keeps; true when one is loaded afterwards.
    virtual bool Reload() = 0;

    // Subclasses answer their own identifiers first, then ask here.
    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    // Whether the other is a hosted-plug-in value with the same audio set-up (I/O map, oversampling, tail and
    // latency); subclasses add their own fields.
    bool Equals(const IDynamicPropertyValue& other) const override;

    IPluginRef* GetPluginRef() const override { return m_holder; }
    Plugin::IAudioPlugin* GetPlugin() const { return m_holder != nullptr ? m_holder->GetPlugin() : nullptr; }
    const DSP::CProcessorIOMap& GetIOMap() const override { return m_ioMap; }
    void SetIOMap(const DSP::CProcessorIOMap& map) override;
    void SetOversampling(double ratio, int quality) override;
    double GetOversamplingRatio() const override { return m_oversamplingRatio; }
    int GetOversamplingQuality() const override { return m_oversamplingQuality; }

    void Init(const AudioInitInfo& host) override;

    void SetInfiniteTail(bool infinite) override { m_infiniteTail = infinite; }
    bool GetInfiniteTail() const override { return m_infiniteTail; }
    void SetLatency(int latency) override { m_latency = latency; }
    int GetLatency() const override { return m_latency; }

    const AudioInitInfo& GetHostSetup() const { return m_hostSetup; }
    const AudioInitInfo& GetEffectiveSetup() const { return m_effectiveSetup; }

    // Installs a newly made plug-in, whose ownership passes to the value: the old holder is released and a
    // new one holds the plug-in, or the oversampling wrapper around it when the ratio is not 1. False, and
    // the value left without plug-in, when plugin is null or the wrapper cannot be made (the plug-in is then
    // destroyed, not leaked). Processing is not started.
    bool SetPlugin(Plugin::IAudioPlugin* plugin);
    // Releases the plug-in holder; the plug-in goes with the last reference.
    void ReleasePlugin();
    // Pushes the stored host set-up into the plug-in's processor; first is the set-up's first-init flag.
    void Reinitialise(bool first);

    // The load-error message box of the format loaders, owned by owner, else by the last active pop-up of
    // the active window. kind is the loader's type text, such as "VST".
    static void ReportLoadError(Win::HWND owner, const char* moduleName, const char* kind);

    // The entry of the module the user picks, owned by the caller: null for no entry or a cancelled choice,
    // the only entry without asking. Owned by owner, else by the last active pop-up of the active window.
    static IAudioPluginPropertyValueFactory*
    ChooseShellPlugin(Win::HWND owner, IAudioPluginPropertyValueFactories& entries, const char* kind);

    // The base's keys, at the level of the subclass's own.
    bool SerializeAudioSetup(Serialization::IWriteDataStream& stream) const;
    // True when the I/O map or the oversampling changed (read errors are not reported).
    bool DeSerializeAudioSetup(Serialization::IReadDataStream& stream);

protected:
    CAudioPluginPropertyValue() = default;
    // Shares the plug-in and the init config with other.
    CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);

    void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory& metadata) override;
    void DisconnectMetadata() override;

private:
    using CInitConfigHolder = Core::MTRefCountItem<IAudioInitConfig&, IAudioInitConfig>;

    void ReleaseInitConfig();
    // The init config's adjustment of host for the plug-in's default configuration.
    AudioInitInfo Adjusted(const AudioInitInfo& host) const;

    AudioInitInfo m_effectiveSetup;
    AudioInitInfo m_hostSetup;
    CPluginHolder* m_holder = nullptr;
    DSP::CProcessorIOMap m_ioMap;
    double m_oversamplingRatio = 1.0;
    std::int32_t m_oversamplingQuality = 1;
    bool m_infiniteTail = false;
    std::int32_t m_latency = -1;
    CInitConfigHolder* m_initConfig = nullptr;
};

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IAudioPluginPropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::CAudioPluginPropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::CAudioPluginPropertyValue::ClassId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::IAudioInitConfig>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::IAudioInitConfig::InterfaceId;
};
