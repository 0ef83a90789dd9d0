// The filter's view of a VST 2 host's transport for one block. The host is asked at most once per block, and
// only when the filter reads something.
#pragma once

#include "core/EventProvider.h"
#include "dsp/TransportInfo.h"
#include "platform/vst2/AEffectX.h"
#include "plugin/AudioEngineControl.h"

#include <atomic>
#include <cstdint>

namespace Tessik::VST2 {
class AudioEffectX;
}

namespace TessikExt::VSTPlugin {

// Built on the stack for one block and gone with it: the host's record is valid only that long.
class CVSTTransportInfo : public Tessik::Audio::DSP::ITransportInfo
{
public:
    // Everything the transport answers; asked for in one call.
    static constexpr Tessik::VST2::VstInt32 kTimeInfoMask =
        Tessik::VST2::kVstPpqPosValid | Tessik::VST2::kVstTempoValid | Tessik::VST2::kVstBarsValid |
        Tessik::VST2::kVstCyclePosValid | Tessik::VST2::kVstTimeSigValid | Tessik::VST2::kVstSmpteValid |
        Tessik::VST2::kVstClockValid;

    explicit CVSTTransportInfo(Tessik::VST2::AudioEffectX* plug) : m_plug(plug) {}
    CVSTTransportInfo(const CVSTTransportInfo&) = delete;
    CVSTTransportInfo& operator=(const CVSTTransportInfo&) = delete;

    double GetTempo() const override;
    std::int32_t GetTimeSigNumerator() const override;
    std::int32_t GetTimeSigDenominator() const override;
    bool IsPlaying() const override;
    bool IsCycleActive() const override;
    bool IsRecording() const override;
    std::int64_t GetSamplePosition() const override;
    double GetTimeInSeconds() const override;
    double GetPPQPosition() const override;
    double GetBarStartPosition() const override;
    double GetCycleStart() const override;
    double GetCycleEnd() const override;
    std::int32_t GetSMPTEFrameRate() const override;
    double GetSMPTEOffset() const override;

private:
    // The host's record, or null when it has none; the first caller asks the host.
    const Tessik::VST2::VstTimeInfo* Fetch() const;
    // The record when all of the flags are set in it, else null.
    const Tessik::VST2::VstTimeInfo* FetchValid(Tessik::VST2::VstInt32 flags) const;
    // The field when the flags are set, else 0.
    template <class T>
    T ValidField(Tessik::VST2::VstInt32 flags, T Tessik::VST2::VstTimeInfo::*field) const;

    enum : int
    {
        kNotFetched,
        kFetching,
        kFetched
    };

    Tessik::VST2::AudioEffectX* m_plug;
    mutable std::atomic<const Tessik::VST2::VstTimeInfo*> m_timeInfo{nullptr};
    // Replaces a lock: the filter may read on the audio thread, which never waits on one.
    mutable std::atomic<int> m_state{kNotFetched};
};

// The engine's state and the host's transport as an editor sees them. The audio thread stores what the host
// reported for each block; the plug-in's timer announces what changed since its last tick, so the audio thread
// never runs a listener. A VST 2 host takes no transport commands from a plug-in: the setters change nothing.
class CVSTEngineControl : public virtual Tessik::Audio::Plugin::IAudioEngineControl,
                          public virtual Tessik::Audio::Plugin::ITransportControl
{
public:
    // Whether the host sends its time information; without it there is no transport.
    void SetHostSendsTimeInfo(bool sends) { m_hasTransport.store(sends); }
    // Between resume and suspend.
    void SetEngineRunning(bool running);
    // Audio thread, once per block. A tempo or time signature the host leaves out keeps its last value.
    void Update(const Tessik::Audio::DSP::ITransportInfo& info);
    // Timer thread: one notification for each event whose value changed.
    void AnnounceChanges();
    // Run on the thread that changes a value with none waiting to be announced (the audio thread too): it
    // must be real-time safe. Null runs nothing.
    void SetChangeCommand(Tessik::Core::ICommand* command) { m_changeCommand.store(command); }

    bool IsRunning() const override { return m_running.load(); }
    void SetRunning(bool) override {}
    Tessik::Core::IEventProvider& GetRunningChangedEvent() override { return m_runningChanged; }
    Tessik::Audio::Plugin::ITransportControl* GetTransportControl() override
    {
        return m_hasTransport.load() ? this : nullptr;
    }

    bool IsPlaying() const override { return m_playing.load(); }
    void SetPlaying(bool) override {}
    bool IsRecording() const override { return m_recording.load(); }
    void SetRecording(bool) override {}
    std::int64_t GetPosition() const override { return m_position.load(); }
    void SetPosition(std::int64_t) override {}
    double GetTempo() const override { return m_tempo.load(); }
    void SetTempo(double) override {}
    int GetTimeSignatureNumerator() const override { return m_numerator.load(); }
    void SetTimeSignatureNumerator(int) override {}
    int GetTimeSignatureDenominator() const override { return m_denominator.load(); }
    void SetTimeSignatureDenominator(int) override {}
    Tessik::Core::IEventProvider& GetPlayingChangedEvent() override { return m_playingChanged; }
    Tessik::Core::IEventProvider& GetRecordingChangedEvent() override { return m_recordingChanged; }
    Tessik::Core::IEventProvider& GetTempoChangedEvent() override { return m_tempoChanged; }
    Tessik::Core::IEventProvider& GetTimeSignatureChangedEvent() override { return m_timeSignatureChanged; }

private:
    enum : unsigned
    {
        kRunning = 1,
        kPlaying = 2,
        kRecording = 4,
        kTempo = 8,
        kTimeSignature = 16
    };
    template <class T>
    void Store(std::atomic<T>& field, T value, unsigned change);

    std::atomic<bool> m_hasTransport{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_recording{false};
    std::atomic<std::int64_t> m_position{0};
    std::atomic<double> m_tempo{0.0};
    std::atomic<int> m_numerator{0};
    std::atomic<int> m_denominator{0};
    // The events still to announce.
    std::atomic<unsigned> m_changes{0};
    std::atomic<Tessik::Core::ICommand*> m_changeCommand{nullptr};
    Tessik::Core::CEventProvider m_runningChanged;
    Tessik::Core::CEventProvider m_playingChanged;
    Tessik::Core::CEventProvider m_recordingChanged;
    Tessik::Core::CEventProvider m_tempoChanged;
    Tessik::Core::CEventProvider m_timeSignatureChanged;
};

} // namespace TessikExt::VSTPlugin
