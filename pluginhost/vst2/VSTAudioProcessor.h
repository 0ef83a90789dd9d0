// The audio engine of a hosted VST 2 plug-in: pins, set-up, blocks with MIDI and time information, the MIDI
// the plug-in sends back, and bypass (the plug-in's own, or a latency-compensated dry line of ours).
#pragma once

#include "core/MTEventProvider.h"
#include "dsp/IOConfiguration.h"
#include "dsp/TransportInfo.h"
#include "platform/vst2/AEffectX.h"
#include "plugin/AudioPlugin.h"
#include "plugin/SampleDelayBank.h"
#include "pluginhost/vst2/VSTHostParamsAdapter.h"
#include "pluginhost/vst2/VSTMidiHandOver.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tessik::Audio::VSTHost {

class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
    static constexpr int kMaxEvents = 2048;
    static constexpr int kDefaultBlockSize = 1024;

    // The effect is open. Makes no call into the plug-in once destroyed.
    CVSTAudioProcessor(VST2::AEffect* effect, VST2::audioMasterCallback hostCallback);
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;
    ~CVSTAudioProcessor() override;

    const DSP::IIOConfiguration* GetDefaultIOConfiguration() const override { return &m_defaultConfiguration; }
    const DSP::IIOConfiguration* GetCurrentIOConfiguration() const override { return &m_currentConfiguration; }
    int GetTailSize() override;
    int GetLatency() override { return m_effect->initialDelay; }
    void Init(double sampleRate, const DSP::CFilterInitSetup& setup) override;
    void StartProcessing() override;
    void Process(const DSP::CFilterProcessData& block) override;
    void Reserved() override {}
    void StopProcessing() override;
    void SetBypass(bool bypassed) override;
    bool IsBypassed() const override { return m_bypassed.load(std::memory_order_relaxed); }
    Core::IEventProvider* GetBypassChangedEvent() override;
    const Plugin::IAudioProcessorParams* GetParameters() const override { return &m_params; }
    Plugin::IAudioProcessorParams* GetParameters() override { return &m_params; }
    const Plugin::IAudioProcessorStrings* GetInputStrings() const override { return nullptr; }
    Plugin::IAudioProcessorStrings* GetInputStrings() override { return nullptr; }
    void SetParameter(int index, double value) override;

    // For the host callback.
    CVSTHostParamsAdapter& GetParamsAdapter() { return m_params; }
    double GetSampleRate() const { return m_sampleRate; }
    // 1024 when the host gave none.
    int GetMaxBlockSize() const { return m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize; }
    int GetProcessLevel() const { return m_processLevel.load(std::memory_order_relaxed); }
    // Also records that the plug-in reads it.
    VST2::VstTimeInfo* GetTimeInfo();
    // The plug-in's outgoing MIDI, from any thread; false when not every MIDI event was taken.
    bool TakeEvents(const VST2::VstEvents* events);
    bool IsProcessing() const { return m_started; }

private:
    void Allocate(int inputs, int outputs);
    void UpdateTimeInfo(const DSP::ITransportInfo* transport);
    // Inputs and outputs have scratch streams of their own: a plug-in need not process in place.
    float* Scratch(std::vector<std::vector<float>>& streams, int index, int length);
    void PassMidi(const DSP::CFilterProcessData& block);

    CVSTHostParamsAdapter m_params;
    VST2::AEffect* m_effect;
    DSP::CIOConfiguration m_defaultConfiguration;
    DSP::CIOConfiguration m_currentConfiguration;
    double m_sampleRate = 44100.0;
    Plugin::CDelayedBypassLine m_bypassLine;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::vector<std::vector<float>> m_scratch;
    std::vector<std::vector<float>> m_outScratch;
    int m_scratchLength = 0;
    int m_maxBlockSize = -1;
    VST2::TVstEventsBlock<kMaxEvents> m_eventsBlock;
    std::unique_ptr<VST2::VstMidiEvent[]> m_events;
    System::CMTEventProvider m_bypassChanged;
    std::atomic<int> m_processLevel{0};
    CVSTMidiHandOver m_midiOut{kMaxEvents};
    bool m_started = false;
    std::atomic<bool> m_bypassed{false};
    bool m_pluginBypass = false;
    std::atomic<bool> m_wantsTime{false};
    VST2::VstTimeInfo m_timeInfo{};
    bool m_bypassLineReady = false;
};

} // namespace Tessik::Audio::VSTHost
