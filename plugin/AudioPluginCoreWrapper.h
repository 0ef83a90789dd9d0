// The running plug-in's own core seen as a hosted plug-in, so that the editor and scripts can treat the
// plug-in itself like any plug-in hosted in a skin: its description, configurations, latency, parameters,
// bypass, presets and state. It runs no audio: the host adapter does, and the processing entry points do
// nothing. The bypass-changed event may fire on any thread that sets "Bypass", the audio thread included.
#pragma once

#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "plugin/AudioPlugin.h"
#include "serialization/DataStream.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

class CAudioPluginCoreWrapper;

// The running plug-in's core as its wrapper presents it; the core implements it, and its state is the
// core's own.
class IWrappedPluginCore : public virtual Serialization::ISerializable
{
public:
    virtual const DSP::IConstFilterProductInfo& GetWrappedProductInfo() const = 0;
    virtual IPresetsManager& GetWrappedPresets() = 0;
    // Null once the core released its filter.
    virtual const DSP::IFilter* GetWrappedFilter() const = 0;
    virtual IAudioProcessorStrings& GetWrappedInputStrings() = 0;
    // Wrappers register while they exist, so that shutting the core down detaches those still alive.
    virtual void AttachCoreWrapper(CAudioPluginCoreWrapper* wrapper) = 0;
    virtual void ForgetCoreWrapper(CAudioPluginCoreWrapper* wrapper) = 0;
};

class CAudioPluginCoreWrapper : public virtual IAudioPlugin
{
public:
    // Neither is owned; hostParameters may be null (no parameters, no bypass).
    CAudioPluginCoreWrapper(IWrappedPluginCore* internals, IAudioProcessorParams* hostParameters);
    CAudioPluginCoreWrapper(const CAudioPluginCoreWrapper&) = delete;
    CAudioPluginCoreWrapper& operator=(const CAudioPluginCoreWrapper&) = delete;
    ~CAudioPluginCoreWrapper() override;

    // The core is going away: from now on the wrapper presents an empty plug-in.
    void Detach();

    const DSP::IConstFilterProductInfo* GetProductInfo() const override;
    IAudioProcessor* GetAudioProcessor() override { return &m_processor; }
    IPluginEditor* GetEditor() override { return nullptr; }
    const Containers::IVector<IPreset>* GetPresets() override;
    System::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    System::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    IPresetsManager* GetPresetsManager() override;

    // The core's own state. The state holds this wrapper's property value, which writes this state again:
    // a nested call answers false, so the state is nested once at most.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    class CAudioProcessor : public virtual IAudioProcessor
    {
    public:
        CAudioProcessor(IWrappedPluginCore* internals, IAudioProcessorParams* hostParameters);
        CAudioProcessor(const CAudioProcessor&) = delete;
        CAudioProcessor& operator=(const CAudioProcessor&) = delete;
        ~CAudioProcessor() override;

        void Detach();

        const DSP::IIOConfiguration* GetDefaultIOConfiguration() const override;
        const DSP::IIOConfiguration* GetCurrentIOConfiguration() const override;
        int GetTailSize() override;
        int GetLatency() override;
        void Init(double, const DSP::CFilterInitSetup&) override {}
        void StartProcessing() override {}
        void Process(const DSP::CFilterProcessData&) override {}
        void Reserved() override {}
        void StopProcessing() override {}
        void SetBypass(bool bypassed) override;
        bool IsBypassed() const override { return m_bypassed; }
        Core::IEventProvider* GetBypassChangedEvent() override { return &m_bypassChanged; }
        const IAudioProcessorParams* GetParameters() const override { return m_hostParameters; }
        IAudioProcessorParams* GetParameters() override { return m_hostParameters; }
        const IAudioProcessorStrings* GetInputStrings() const override;
        IAudioProcessorStrings* GetInputStrings() override;
        void SetParameter(int index, double value) override;

    private:
        void OnBypassParameterChanged();
        const DSP::IFilter* Filter() const;

        IWrappedPluginCore* m_internals;
        IAudioProcessorParams* m_hostParameters;
        // The host may automate "Bypass" on the audio thread, which then runs the listener.
        std::atomic<bool> m_bypassed{false};
        System::CMTEventProvider m_bypassChanged;
        Core::TCommand<CAudioProcessor> m_bypassListener{this, &CAudioProcessor::OnBypassParameterChanged};
    };

private:
    IWrappedPluginCore* m_internals;
    CAudioProcessor m_processor;
    mutable bool m_inState = false;
};

} // namespace Tessik::Audio::Plugin
