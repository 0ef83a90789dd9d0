// Block-by-block sample-rate conversion of a set of audio streams, one libsamplerate converter per
// channel. Ratios are output rate / input rate. Used on the audio thread: Process allocates nothing.
#pragma once

#include "dsp/Array.h"
#include "dsp/AudioStream.h"

#include <cstdint>

struct SRC_STATE_tag;

namespace Tessik::Audio::DSP {

class CResampler
{
public:
    // quality 0 fastest, 1 medium, 2 best sinc converter; any other value medium.
    CResampler(std::int32_t channelCount, std::int32_t quality);
    CResampler(const CResampler&) = delete;
    CResampler& operator=(const CResampler&) = delete;
    ~CResampler();

    // The converters' delay in output samples, measured by feeding them zeroes, so it is asked right
    // after construction. -1.0 on a converter error; 0.0 without channels.
    double GetLatency(double ratio);
    // Frames produced for the last channel that succeeded, 0 when none. Only the channels common to
    // the resampler and both vectors are processed; a channel whose streams are not contiguous or do
    // not hold n input and GetOutputCapacity(n, ratio) output samples is skipped.
    std::int32_t Process(const Containers::IConstVector<IAudioStream>& inputs,
                         Containers::IVector<IAudioStream>& outputs, std::int32_t n, double ratio);

    std::int32_t GetChannelCount() const { return m_converters.GetCount(); }
    std::int32_t GetQuality() const { return m_quality; }

    // The libsamplerate converter type of a quality.
    static int GetConverterType(std::int32_t quality);
    // n × ratio rounded up: the output samples a block of n input frames may produce. -1 when the
    // ratio is one libsamplerate refuses or the result does not fit.
    static std::int32_t GetOutputCapacity(std::int32_t n, double ratio);
    // The frames fed and offered per call while measuring the latency.
    static void GetLatencyCallFrames(double ratio, std::int32_t& inputFrames, std::int32_t& outputFrames);

private:
    Core::Array<SRC_STATE_tag*> m_converters;
    std::int32_t m_quality;
};

} // namespace Tessik::Audio::DSP
