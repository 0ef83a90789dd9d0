// Runs a hosted plug-in at a multiple of the host's sample rate: audio is resampled up before the plug-in
// and down after it, MIDI times and the transport move between the two rates, and latency and tail are
// reported at the host's rate. Everything but processing passes straight to the wrapped plug-in, whose
// saved state does not mention the wrapper.
#pragma once

#include "dsp/BufferMIDITarget.h"
#include "dsp/DynamicAudioStream.h"
#include "dsp/Resampler.h"
#include "dsp/TransportInfo.h"
#include "plugin/AudioPlugin.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::PluginHost {

// The host's transport as the oversampled plug-in sees it: positions moved back by the input latency and
// counted at the plug-in's rate.
class CLocalTransportInfoWrapper : public virtual DSP::ITransportInfo
{
public:
    CLocalTransportInfoWrapper(const DSP::ITransportInfo& host, double ratio, double inputLatency, double sampleRate)
        : m_host(host), m_ratio(ratio), m_inputLatency(inputLatency), m_sampleRate(sampleRate)
    {
    }

    double GetTempo() const override { return m_host.GetTempo(); }
    std::int32_t GetTimeSigNumerator() const override { return m_host.GetTimeSigNumerator(); }
    std::int32_t GetTimeSigDenominator() const override { return m_host.GetTimeSigDenominator(); }
    bool IsPlaying() const override { return m_host.IsPlaying(); }
    bool IsCycleActive() const override { return m_host.IsCycleActive(); }
    bool IsRecording() const override { return m_host.IsRecording(); }
    std::int64_t GetSamplePosition() const override;
    double GetTimeInSeconds() const override;
    double GetPPQPosition() const override;
    double GetBarStartPosition() const override { return m_host.GetBarStartPosition(); }
    double GetCycleStart() const override { return m_host.GetCycleStart(); }
    double GetCycleEnd() const override { return m_host.GetCycleEnd(); }
    std::int32_t GetSMPTEFrameRate() const override { return m_host.GetSMPTEFrameRate(); }
    double GetSMPTEOffset() const override { return m_host.GetSMPTEOffset(); }

private:
    const DSP::ITransportInfo& m_host;
    double m_ratio;
    double m_inputLatency;
    double m_sampleRate;
};

class CAudioPluginWrapper : public virtual Plugin::IAudioPlugin
{
public:
    // Null (and the plug-in left to the caller) when there is no plug-in or the ratio is one the resamplers
    // cannot run: a zero, negative or non-finite ratio from a damaged state must not reach the arithmetic.
    static CAudioPluginWrapper* Create(Plugin::IAudioPlugin* plugin, double ratio, int quality);
    static bool IsUsableRatio(double ratio);

    // Takes ownership of plugin, which is not null; ratio as IsUsableRatio accepts.
    CAudioPluginWrapper(Plugin::IAudioPlugin* plugin, double ratio, int quality);
    CAudioPluginWrapper(const CAudioPluginWrapper&) = delete;
    CAudioPluginWrapper& operator=(const CAudioPluginWrapper&) = delete;
    ~CAudioPluginWrapper() override;

    Plugin::IAudioPlugin* GetWrappedPlugin() const { return m_plugin.get(); }

    const DSP::IConstFilterProductInfo* GetProductInfo() const override { return m_plugin->GetProductInfo(); }
    Plugin::IAudioProcessor* GetAudioProcessor() override { return &m_processor; }
    Plugin::IPluginEditor* GetEditor() override { return m_plugin->GetEditor(); }
    const Containers::IVector<Plugin::IPreset>* GetPresets() override { return m_plugin->GetPresets(); }
    System::IFileLoader* GetPresetFileLoader() override { return m_plugin->GetPresetFileLoader(); }
    System::IFileSaver* GetPresetFileSaver() override { return m_plugin->GetPresetFileSaver(); }
    Plugin::IPresetsManager* GetPresetsManager() override { return m_plugin->GetPresetsManager(); }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return m_plugin->Serialize(stream); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return m_plugin->DeSerialize(stream); }

    class CAudioProcessorWrapper : public virtual Plugin::IAudioProcessor
    {
    public:
        CAudioProcessorWrapper(Plugin::IAudioProcessor& wrapped, double ratio, int quality);
        ~CAudioProcessorWrapper() override;

        const DSP::IIOConfiguration* GetDefaultIOConfiguration() const override;
        const DSP::IIOConfiguration* GetCurrentIOConfiguration() const override;
        int GetTailSize() override;
        int GetLatency() override;
        void Init(double sampleRate, const DSP::CFilterInitSetup& setup) override;
        void StartProcessing() override { m_wrapped.StartProcessing(); }
        void Process(const DSP::CFilterProcessData& block) override;
        void Reserved() override { m_wrapped.Reserved(); }
        void StopProcessing() override { m_wrapped.StopProcessing(); }
        void SetBypass(bool bypassed) override { m_wrapped.SetBypass(bypassed); }
        bool IsBypassed() const override { return m_wrapped.IsBypassed(); }
        Core::IEventProvider* GetBypassChangedEvent() override { return m_wrapped.GetBypassChangedEvent(); }
        const Plugin::IAudioProcessorParams* GetParameters() const override { return m_wrapped.GetParameters(); }
        Plugin::IAudioProcessorParams* GetParameters() override { return m_wrapped.GetParameters(); }
        const Plugin::IAudioProcessorStrings* GetInputStrings() const override { return m_wrapped.GetInputStrings(); }
        Plugin::IAudioProcessorStrings* GetInputStrings() override { return m_wrapped.GetInputStrings(); }
        void SetParameter(int index, double value) override { m_wrapped.SetParameter(index, value); }

        double GetInputLatency() const { return m_inputLatency; }
        double GetOutputLatency() const { return m_outputLatency; }

    private:
        // Element i refers to a stream the mapper does not own.
        class CStreamMapper : public virtual DSP::IAudioStreams
        {
        public:
            void Resize(int count) { m_streams.assign(static_cast<std::size_t>(count > 0 ? count : 0), nullptr); }
            void Set(int index, DSP::IAudioStream* stream) { m_streams[static_cast<std::size_t>(index)] = stream; }
            int GetCount() const override { return static_cast<int>(m_streams.size()); }
            const DSP::IAudioStream& Get(int index) const override
            {
                return *m_streams[static_cast<std::size_t>(index)];
            }
            DSP::IAudioStream& Get(int index) override { return *m_streams[static_cast<std::size_t>(index)]; }

        private:
            std::vector<DSP::IAudioStream*> m_streams;
        };

        class CStreams : public virtual DSP::IAudioStreams
        {
        public:
            // count streams with room for capacity samples each, holding size samples.
            void Resize(int count, int capacity);
            void SetSizes(int size);
            int GetCount() const override { return static_cast<int>(m_streams.size()); }
            const DSP::IAudioStream& Get(int index) const override
            {
                return m_streams[static_cast<std::size_t>(index)];
            }
            DSP::IAudioStream& Get(int index) override { return m_streams[static_cast<std::size_t>(index)]; }
            DSP::CDynamicAudioStream& At(int index) { return m_streams[static_cast<std::size_t>(index)]; }

        private:
            std::vector<DSP::CDynamicAudioStream> m_streams;
        };

        // Maps host stream i, or staging stream i when the host's cannot be used in place (wrong stride, or
        // too small for what the resampler writes).
        bool MapStreams(const DSP::IConstAudioStreams& host, CStreamMapper& mapper, int needed, bool copyIn, int n);
        // The n samples of the block from offset on, through inputs and outputs (the block's own streams or
        // views of a piece of them); MIDI and transport are the block's, moved by offset.
        void ProcessPiece(const DSP::CFilterProcessData& block, const DSP::IConstAudioStreams* inputs,
                          DSP::IAudioStreams* outputs, int offset, int n);
        // Views of samples offset to offset + n of each host stream (at most as many as the plug-in uses).
        static DSP::IAudioStreams* PieceOf(const DSP::IConstAudioStreams* host, std::vector<DSP::CAudioStream>& streams,
                                           DSP::CAudioStreamsView& view, bool writable, int offset, int n);

        Plugin::IAudioProcessor& m_wrapped;
        CStreams m_upsampledInputs;
        CStreams m_highRateOutputs;
        CStreams m_staging;
        CStreamMapper m_inputMapper;
        CStreamMapper m_outputMapper;
        std::vector<DSP::CAudioStream> m_pieceInputs;
        std::vector<DSP::CAudioStream> m_pieceOutputs;
        DSP::CAudioStreamsView m_pieceInputsView;
        DSP::CAudioStreamsView m_pieceOutputsView;
        std::unique_ptr<MIDI::CBufferMIDITarget> m_midiIn;
        std::unique_ptr<MIDI::CBufferMIDITarget> m_midiOut;
        double m_ratio;
        int m_quality;
        std::unique_ptr<DSP::CResampler> m_upsampler;
        std::unique_ptr<DSP::CResampler> m_downsampler;
        double m_inputLatency = 0.0;
        double m_outputLatency = 0.0;
        double m_sampleRate = 1.0;
        // The longest piece processed at once: the announced maximum, or 512 when none was given.
        int m_maxBlockSize = 0;
    };

    CAudioProcessorWrapper& GetProcessorWrapper() { return m_processor; }

private:
    std::unique_ptr<Plugin::IAudioPlugin> m_plugin;
    CAudioProcessorWrapper m_processor;
};

} // namespace Tessik::Audio::PluginHost
