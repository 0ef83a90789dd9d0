// The host's transport as a filter sees it during one block: tempo, time signature, play state, positions
// and SMPTE time. Every answer is 0 (or false) when the host gave no transport or did not mark the field valid.
#pragma once

#include <cstdint>

namespace Tessik::Audio::DSP {

class ITransportInfo
{
public:
    // Beats per minute.
    virtual double GetTempo() const = 0;
    virtual std::int32_t GetTimeSigNumerator() const = 0;
    virtual std::int32_t GetTimeSigDenominator() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsCycleActive() const = 0;
    virtual bool IsRecording() const = 0;
    // In samples from the start of the song.
    virtual std::int64_t GetSamplePosition() const = 0;
    virtual double GetTimeInSeconds() const = 0;
    // In quarter notes.
    virtual double GetPPQPosition() const = 0;
    virtual double GetBarStartPosition() const = 0;
    virtual double GetCycleStart() const = 0;
    virtual double GetCycleEnd() const = 0;
    // Frame-rate codes: 1 24 fps (and film rates), 2 25, 3 29.97, 4 29.97 drop, 5 30, 6 30 drop, 9 23.976,
    // 10 24.976, 7 and 8 for the host's unnamed rates 8 and 9, 0 none or another rate.
    virtual std::int32_t GetSMPTEFrameRate() const = 0;
    // In frames.
    virtual double GetSMPTEOffset() const = 0;
    virtual ~ITransportInfo() = default;
};

} // namespace Tessik::Audio::DSP
