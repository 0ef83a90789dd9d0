// A block of multichannel audio in memory: a sample rate, a length in frames and one stream per
// channel. The impulse-response capture fills one and saves it with WriteWAVFile.
#pragma once

#include "dsp/Array.h"
#include "dsp/AudioStream.h"
#include "dsp/VectorAdapter.h"

#include <cstdint>

namespace Tessik::Audio::DSP {

class IAudioData
{
public:
    virtual double GetSampleRate() const = 0;
    virtual std::int64_t GetLength() const = 0;
    virtual Containers::IVector<IAudioStream>& GetStreams() = 0;
    virtual const Containers::IVector<IAudioStream>& GetStreams() const = 0;
    virtual ~IAudioData() = default;
};

} // namespace Tessik::Audio::DSP

namespace Tessik::Audio {

// The owner sets the rate, the length and the channel count directly, then points each channel at a
// buffer. The length must not exceed any channel's size when the data is written.
class CAudioData : public virtual DSP::IAudioData
{
public:
    CAudioData() : m_channelView(&m_channels, 0, -1) {}
    CAudioData(const CAudioData&) = delete;
    CAudioData& operator=(const CAudioData&) = delete;

    double GetSampleRate() const override { return m_sampleRate; }
    std::int64_t GetLength() const override { return m_length; }
    Containers::IVector<DSP::IAudioStream>& GetStreams() override { return m_channelView; }
    const Containers::IVector<DSP::IAudioStream>& GetStreams() const override { return m_channelView; }

    void SetSampleRate(double sampleRate) { m_sampleRate = sampleRate; }
    void SetLength(std::int64_t length) { m_length = length; }
    // New channels are default streams without a buffer.
    void SetChannelCount(int count) { m_channels.SetCount(count); }
    DSP::CAudioStream& GetChannel(int index) { return m_channels[index]; }
    Core::Array<DSP::CAudioStream>& GetChannels() { return m_channels; }

private:
    using CChannelView = Containers::TVectorAdapter<DSP::IAudioStream, Core::Array<DSP::CAudioStream>>;

    double m_sampleRate = 0.0;
    std::int64_t m_length = 0;
    Core::Array<DSP::CAudioStream> m_channels;
    CChannelView m_channelView;
};

} // namespace Tessik::Audio
