// The filter's view of a VST 2 host's transport for one block. The host is asked at most once per block, and
// only when the filter reads something.
#pragma once

#include "dsp/TransportInfo.h"
#include "platform/vst2/AEffectX.h"

#include <atomic>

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

    enum : int { kNotFetched, kFetching, kFetched };

    Tessik::VST2::AudioEffectX* m_plug;
    mutable std::atomic<const Tessik::VST2::VstTimeInfo*> m_timeInfo{nullptr};
    // Replaces a lock: the filter may read on the audio thread, which never waits on one.
    mutable std::atomic<int> m_state{kNotFetched};
};

} // namespace TessikExt::VSTPlugin
