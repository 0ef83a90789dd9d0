// The audio engine of a hosted VST 3 plug-in: finds the bus configurations it accepts, sets it up, and runs
// its process calls (audio buses, MIDI both ways, transport, host-side parameter values, bypass). Host-side
// values also reach the plug-in while the audio thread is idle, through zero-sample calls made by a timer
// on the message-loop thread that all VST 3 processors share.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/LockableBool.h"
#include "core/MessageLoop.h"
#include "core/SingletonInstance.h"
#include "core/TimerProvider.h"
#include "dsp/IOConfiguration.h"
#include "plugin/AudioPlugin.h"
#include "plugin/SampleDelayBank.h"
#include "pluginhost/vst/VST3ParamsAdapter.h"
#include "pluginhost/vst/VST3ProcessBuffers.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tessik::Audio::VST3Host {

// The speaker arrangement used for a bus of that many channels.
Steinberg::Vst::SpeakerArrangement ArrangementForChannels(int channels);

class CVST3AudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
    static constexpr int kEventCapacity = 2048;
    static constexpr int kDefaultBlock = 1024;
    static constexpr int kTimerPeriodMs = 150;
    static constexpr int kIdleFlushMs = 1500;
    // Bus counts a plug-in reports beyond this are taken as this many.
    static constexpr int kMaxBuses = 64;

    // The idle timer runs on the shared message-loop thread unless timers names another provider (tests).
    CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IComponent* component,
                        Steinberg::Vst::IEditController* controller, System::ITimerProvider* timers = nullptr);
    ~CVST3AudioProcessor() override;
    CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
    CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;

    const DSP::IIOConfiguration* GetDefaultIOConfiguration() const override { return &m_configurations; }
    const DSP::IIOConfiguration* GetCurrentIOConfiguration() const override;
    int GetTailSize() override;
    int GetLatency() override;
    void Init(double sampleRate, const DSP::CFilterInitSetup& setup) override;
    void StartProcessing() override;
    void Process(const DSP::CFilterProcessData& data) override;
    void Reserved() override {}
    void StopProcessing() override;
    void SetBypass(bool bypassed) override;
    bool IsBypassed() const override { return m_bypassed.load(); }
    Core::IEventProvider* GetBypassChangedEvent() override { return &m_bypassChanged; }
    const Plugin::IAudioProcessorParams* GetParameters() const override { return &m_parameters; }
    Plugin::IAudioProcessorParams* GetParameters() override { return &m_parameters; }
    const Plugin::IAudioProcessorStrings* GetInputStrings() const override { return nullptr; }
    Plugin::IAudioProcessorStrings* GetInputStrings() override { return nullptr; }
    void SetParameter(int index, double value) override;

    CVST3HostParamsAdapter& GetParamsAdapter() { return m_parameters; }
    // Processing off and the component inactive: the plug-in may then be terminated.
    void Deactivate();
    // Stops the timer and lets go of every plug-in interface; the adapter calls it before terminating.
    void ReleasePlugin();
    // The timer's work, callable directly by tests.
    void OnTimer();
    int GetInputChannelTotal() const { return m_inputChannels; }
    int GetOutputChannelTotal() const { return m_outputChannels; }

private:
    struct CBusSetting
    {
        bool active = false;
        Steinberg::Vst::SpeakerArrangement arrangement = 0;
    };
    using CArrangementSet = std::vector<CBusSetting>; // inputs first, then outputs

    class CTimerCommand : public Core::ICommand
    {
    public:
        explicit CTimerCommand(CVST3AudioProcessor& owner) : m_owner(owner) {}
        void Execute() override { m_owner.OnTimer(); }

    private:
        CVST3AudioProcessor& m_owner;
    };
    class CBypassWatcher : public Core::INotify
    {
    public:
        explicit CBypassWatcher(CVST3AudioProcessor& owner) : m_owner(owner) {}
        void Notify() override { m_owner.OnBypassParameterChanged(); }

    private:
        CVST3AudioProcessor& m_owner;
    };

    int BusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction) const;
    void ProbeConfigurations();
    // Reads one bus into a configuration's bus list; false when the plug-in refuses its description.
    void ReadBus(Steinberg::Vst::BusDirection direction, int bus, int& firstChannel, DSP::CBusInfos& list, int at);
    void RecordConfigurations(const std::vector<Steinberg::Vst::SpeakerArrangement>& inputs,
                              const std::vector<Steinberg::Vst::SpeakerArrangement>& outputs, int l, int m);
    bool HasConfiguration(const DSP::CIOConfiguration& configuration) const;
    int FindBestConfiguration() const;
    void OnBypassParameterChanged();
    // Changed host-side values as points at offset 0; true when any was added.
    bool CollectParameterChanges();
    void FillContext(Steinberg::Vst::ProcessContext& context, DSP::ITransportInfo* transport) const;
    void AdvanceContext(Steinberg::Vst::ProcessContext& context, int samples) const;
    void TranslateMidiIn(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int start, int length);
    void AddControllerPoints(int channel, Steinberg::Vst::CtrlNumber controller, int offset, double value);
    void AddProgramChange(int channel, int program, int offset);
    void TranslateMidiOut(MIDI::IMIDITarget& target);
    void ZeroSampleCall(Steinberg::Vst::ProcessContext* context);
    void EnsureInternalStreams(int samples);

    CVST3HostParamsAdapter m_parameters;
    DSP::CProcessInfo m_configurations;
    int m_currentConfiguration = -1;
    Steinberg::Vst::IAudioProcessor* m_processor = nullptr;
    Steinberg::Vst::IEditController* m_controller = nullptr;
    Steinberg::Vst::IComponent* m_component = nullptr;
    Steinberg::Vst::IMidiMapping* m_midiMapping = nullptr;
    CVST3EventList m_inputEvents{kEventCapacity};
    CVST3EventList m_outputEvents{kEventCapacity};
    CVST3ParameterChanges m_inputChanges;
    CVST3ParameterChanges m_outputChanges;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_processInputs;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_processOutputs;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_flushInputs;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_flushOutputs;
    std::vector<std::vector<float*>> m_channelArrays; // process inputs, process outputs, flush in, flush out
    int m_audioInputBuses = 0;
    int m_audioOutputBuses = 0;
    int m_eventInputBuses = 0;
    int m_eventOutputBuses = 0;
    int m_inputChannels = 0;
    int m_outputChannels = 0;
    std::vector<CArrangementSet> m_arrangementSets;
    int m_bypassParameterIndex = -1;
    double m_sampleRate = 0.0;
    Plugin::CDelayedBypassLine m_bypassLine;
    std::vector<std::vector<float>> m_internalStreams;
    int m_maxBlockSize = -1;
    bool m_processingOn = false;
    std::atomic<bool> m_bypassed{false};
    Core::CEventProvider m_bypassChanged;
    CBypassWatcher m_bypassWatcher{*this};
    bool m_bypassWatcherRegistered = false;
    std::atomic<bool> m_bypassWriteGuard{false};
    std::vector<double> m_sentValues;
    System::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor, System::CCriticalSection> m_loop;
    CTimerCommand m_timerCommand{*this};
    System::ITimerProvider* m_timers = nullptr;
    bool m_timerRunning = false;
    std::atomic<bool> m_processRan{false};
    System::CLockableBool m_processingLock{true};
    int m_idleTicks = 0;
    std::atomic<bool> m_initialised{false};
    Steinberg::int32 m_processMode = Steinberg::Vst::kRealtime;
};

} // namespace Tessik::Audio::VST3Host
