// Runs the DSP filter for each block and bypasses filters that do not do it themselves: while bypassed the
// outputs carry the input delayed by the filter's latency and laid out on the outputs, and a change of state
// crossfades between that dry signal and the filter's output (10 ms, at least the latency). A filter that
// passes its input through does not change the output at all while the state switches.
#pragma once

#include "core/Command.h"
#include "dsp/AudioStream.h"
#include "dsp/Filter.h"
#include "dsp/MIDIEvent.h"

#include <atomic>
#include <vector>

namespace Tessik::Audio::DSP {

// Accepts and discards every event.
class CDummyMidiTarget : public virtual MIDI::IMIDITarget
{
public:
    bool SendEvent(const MIDI::IConstMIDIEvent&) override { return true; }
    bool SendEvents(const MIDI::IConstMIDIEvents&) override { return true; }
};

// Audio thread only, except Init, which the owner runs while it holds its processing lock. Nothing in the
// block path allocates: Init sizes every buffer for the announced block size and latency, and a longer block
// is processed in slices of that size.
class CFilterBypassManager
{
public:
    CFilterBypassManager() = default;
    CFilterBypassManager(const CFilterBypassManager&) = delete;
    CFilterBypassManager& operator=(const CFilterBypassManager&) = delete;

    // A block size below 1 prepares for kDefaultBlockSize.
    void Init(IFilter* filter, double sampleRate, int maxBlockSize);
    void SetCrossfadeTime(double ms);
    void SetBypass(bool bypassed);
    // The latency the manager adds: the filter's, as the dry path is delayed by it.
    int GetLatency() const { return m_latency; }
    void Process(const CFilterProcessData& block);
    bool ProcessSilentInput(const CFilterProcessData& block);

    bool IsSteady() const { return m_steady != 0; }
    float GetPosition() const { return m_position; }
    bool IsActive() const { return m_active; }
    // Set when the filter's latency grew beyond what Init prepared: the dry path keeps the prepared latency
    // until the owner prepares again. Reading clears it.
    bool TakePreparationRequest() { return m_preparationRequested.exchange(false); }
    // Run on the audio thread when a preparation request is raised: it must be real-time safe. Null runs
    // nothing.
    void SetPreparationRequestedCommand(Core::ICommand* command) { m_preparationRaised.store(command); }

    static constexpr int kDefaultBlockSize = 1024;

private:
    // The streams of a block as the filter and the mixes see them, over preallocated records.
    using CStreamsView = CAudioStreamsView;
    // Output channel i reads channel map[i] of a source.
    class CMappedStreams : public virtual IConstAudioStreams
    {
    public:
        void Bind(const IConstAudioStreams* source, const int* map, int count)
        {
            m_source = source;
            m_map = map;
            m_count = count;
        }
        int GetCount() const override { return m_count; }
        const IAudioStream& Get(int index) const override { return m_source->Get(m_map[index]); }

    private:
        const IConstAudioStreams* m_source = nullptr;
        const int* m_map = nullptr;
        int m_count = 0;
    };
    class CNoStreams : public virtual IAudioStreams
    {
    public:
        int GetCount() const override { return 0; }
        const IAudioStream& Get(int) const override { return m_none; }
        IAudioStream& Get(int) override { return m_none; }

    private:
        CEmptyStream m_none;
    };

    class CNoEvents : public virtual MIDI::IConstMIDIEvents
    {
    public:
        int GetCount() const override { return 0; }
        const MIDI::IConstMIDIEvent& Get(int) const override { return m_none; }

    private:
        MIDI::CMIDIEvent m_none;
    };

    void Run(const CFilterProcessData& block, bool silent);
    // One slice of at most the prepared size: the filter's own bypass, or ours.
    void RunPrepared(const CFilterProcessData& block, bool silent);
    void RunSlice(const CFilterProcessData& block, bool silent);
    void ChannelCounts(int& inputs, int& outputs) const;
    const IConstAudioStreams& ComputeDry(const IConstAudioStreams* inputs, int n);
    void SizeWet(int count, int n, bool clear);
    bool MixInto(IAudioStreams& outputs, const IConstAudioStreams& dry, int n, bool keepOutput);

    // What every block reads comes first, in one line.
    IFilter* m_filter = nullptr;
    std::int32_t m_steady = 1;
    float m_position = 1.0f;
    float m_step = 0.0f;
    int m_latency = 0;
    int m_capacity = 0;
    int m_preparedLatency = 0;
    bool m_started = false;
    bool m_active = true;
    bool m_tailActive = false;
    // The filter's answer at Init: whether it bypasses itself does not change while it is prepared.
    bool m_handlesBypass = false;
    double m_sampleRate = 0.0;
    double m_crossfadeTime = 10.0;
    CEmptyStreams m_silentInputs{0, 0};

    // What the delay lines hold: the block last appended after lineLatency samples of history.
    int m_lineFill = 0;
    int m_lineLatency = 0;
    int m_inputCount = 0;
    int m_outputCount = 0;
    std::vector<std::vector<float>> m_wetData;
    std::vector<CAudioStream> m_wetStreams;
    CStreamsView m_wet;
    std::vector<std::vector<float>> m_lineData;
    std::vector<CAudioStream> m_lineStreams;
    CStreamsView m_lines;
    std::vector<int> m_dryMap;
    CMappedStreams m_dryMapped;
    std::vector<CAudioStream> m_sliceInputStreams;
    std::vector<CAudioStream> m_sliceOutputStreams;
    CStreamsView m_sliceInputs;
    CStreamsView m_sliceOutputs;
    CNoStreams m_noStreams;
    CDummyMidiTarget m_dummyMidi;
    CNoEvents m_noEvents;
    std::atomic<bool> m_preparationRequested{false};
    std::atomic<Core::ICommand*> m_preparationRaised{nullptr};
};

} // namespace Tessik::Audio::DSP
