// The user's settings shared by every plug-in instance of the process: the skin to open, the default MIDI
// assignments of the input and output parameters, the output refresh rate, the program change channel and
// the MIDI-out switch. Read once from "global.pref", written back on request.
#pragma once

#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "datamodel/ParamInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/MIDICCSetting.h"

#include <atomic>
#include <utility>

#include <memory>
#include <mutex>
#include <vector>

namespace Tessik::Audio::Plugin {

using IMIDICCSettings = Containers::IVector<IMIDICCSetting>;
using IConstMIDICCSettings = Containers::IConstVector<IMIDICCSetting>;
using IConstParamsInfoVector = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;

class IAudioPluginDefaultSettings
{
public:
    virtual bool Load() = 0;
    virtual bool Save() = 0;
    virtual void SetSkinFile(const char* path) = 0;
    virtual void SetInputCCSettings(const IConstMIDICCSettings& from) = 0;
    virtual void SetOutputCCSettings(const IConstMIDICCSettings& from) = 0;
    virtual void SetOutputRefreshRate(double rate) = 0;
    virtual void SetProgramChangeChannel(int channel) = 0;
    virtual void SetMidiOutForInputParamsEnabled(bool enabled) = 0;
    virtual void GetSkinFile(char*& out) const = 0;
    virtual void GetInputCCSettings(IMIDICCSettings& to) const = 0;
    virtual void GetOutputCCSettings(IMIDICCSettings& to) const = 0;
    virtual double GetOutputRefreshRate() const = 0;
    virtual int GetProgramChangeChannel() const = 0;
    virtual bool IsMidiOutForInputParamsEnabled() const = 0;
    virtual void GetDefaultSkinFile(char*& out) const = 0;
    virtual void ResetInputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual void ResetOutputCCSettings(IMIDICCSettings& settings) const = 0;
    virtual double GetDefaultOutputRefreshRate() const = 0;
    virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetSkinFileChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
    virtual Core::IEventProvider& GetMidiOutForInputParamsChangedEvent() = 0;
    virtual ~IAudioPluginDefaultSettings() = default;
};

// Any thread may call it. The skin file and each settings vector have their own lock; events are raised on
// the calling thread.
class CAudioPluginDefaultSettings : public virtual Serialization::ISerializable,
                                    public virtual IAudioPluginDefaultSettings
{
public:
    static constexpr int kVersion = 4;

    explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath* paths);
    CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
    CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;

    // Each plug-in instance passes the refresh rate of its factory record.
    virtual void SetDefaultOutputRefreshRate(double rate);
    // Sizes both settings vectors to the descriptions and gives them their default assignments.
    void SetParameterDescriptions(const IConstParamsInfoVector& inputs, const IConstParamsInfoVector& outputs);

    bool Load() override;
    bool Save() override;
    void SetSkinFile(const char* path) override;
    void SetInputCCSettings(const IConstMIDICCSettings& from) override;
    void SetOutputCCSettings(const IConstMIDICCSettings& from) override;
    void SetOutputRefreshRate(double rate) override;
    void SetProgramChangeChannel(int channel) override { m_programChangeChannel = channel; }
    void SetMidiOutForInputParamsEnabled(bool enabled) override;
    void GetSkinFile(char*& out) const override;
    void GetInputCCSettings(IMIDICCSettings& to) const override;
    void GetOutputCCSettings(IMIDICCSettings& to) const override;
    double GetOutputRefreshRate() const override { return m_outputRefreshRate; }
    int GetProgramChangeChannel() const override { return m_programChangeChannel; }
    bool IsMidiOutForInputParamsEnabled() const override { return m_midiOut; }
    void GetDefaultSkinFile(char*& out) const override;
    void ResetInputCCSettings(IMIDICCSettings& settings) const override;
    void ResetOutputCCSettings(IMIDICCSettings& settings) const override;
    double GetDefaultOutputRefreshRate() const override { return m_defaultOutputRefreshRate; }
    Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return m_inputChanged; }
    Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return m_outputChanged; }
    Core::IEventProvider& GetSkinFileChangedEvent() override { return m_skinFileChanged; }
    Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return m_refreshRateChanged; }
    Core::IEventProvider& GetMidiOutForInputParamsChangedEvent() override { return m_midiOutChanged; }

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Restored numbers are checked: a refresh rate that is not finite and above 0 becomes the default, a
    // program change channel outside -1 to 16 becomes -1, a MIDI channel outside 0 to 16 keeps its default.
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    using Settings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;
    using Descriptions = std::vector<std::unique_ptr<DataModel::Objects::CParamInfo>>;

    static void Copy(const IConstMIDICCSettings& from, IMIDICCSettings& to);
    static void Reset(const Descriptions& descriptions, IMIDICCSettings& settings, bool input);
    static void Keep(const IConstParamsInfoVector& from, Descriptions& to);

    Settings m_inputSettings;
    Settings m_outputSettings;
    Core::CCharString m_skinFile;
    const IAudioPluginDataPath* m_paths;
    int m_programChangeChannel = -1;
    bool m_midiOut = false;
    System::CMTEventProvider m_inputChanged;
    System::CMTEventProvider m_outputChanged;
    System::CMTEventProvider m_skinFileChanged;
    System::CMTEventProvider m_refreshRateChanged;
    System::CMTEventProvider m_midiOutChanged;
    Descriptions m_inputDescriptions;
    Descriptions m_outputDescriptions;
    mutable System::CCriticalSection m_inputLock;
    mutable System::CCriticalSection m_outputLock;
    mutable System::CCriticalSection m_skinFileLock;
    Core::CCharString m_baseFolder;
    double m_outputRefreshRate = 50.0;
    // Every instance writes it at creation, and hosts create instances on several threads.
    std::atomic<double> m_defaultOutputRefreshRate{50.0};
};

// What every plug-in instance gets of the process-wide settings.
class IStaticSettings
{
public:
    // Only the first call of the process does anything: descriptions, then Load.
    virtual void InitializeOnce(const IConstParamsInfoVector& inputs, const IConstParamsInfoVector& outputs) = 0;
    virtual IAudioPluginDefaultSettings& GetDefaultSettings() = 0;
    virtual const IAudioPluginDataPath& GetDataPaths() = 0;
    virtual ~IStaticSettings() = default;
};

// The data paths and the default settings in one object; Paths is built without arguments.
template <class Paths>
class TAudioPluginConfig : public virtual IStaticSettings
{
public:
    // The arguments build the data paths.
    template <class... A>
    explicit TAudioPluginConfig(A&&... pathArguments) : m_paths(std::forward<A>(pathArguments)...), m_settings(&m_paths)
    {
    }

    void InitializeOnce(const IConstParamsInfoVector& inputs, const IConstParamsInfoVector& outputs) override
    {
        std::call_once(m_once, [&] {
            m_settings.SetParameterDescriptions(inputs, outputs);
            m_settings.Load();
        });
    }
    IAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
    const IAudioPluginDataPath& GetDataPaths() override { return m_paths; }
    CAudioPluginDefaultSettings& GetSettings() { return m_settings; }

    // The process-wide object, made on the first request and destroyed at exit.
    static TAudioPluginConfig& GetInstance()
    {
        static TAudioPluginConfig instance;
        return instance;
    }

private:
    Paths m_paths;
    CAudioPluginDefaultSettings m_settings;
    std::once_flag m_once;
};

} // namespace Tessik::Audio::Plugin
