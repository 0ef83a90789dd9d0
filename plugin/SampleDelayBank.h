// Per-channel sample delays: a path is aligned with a processor's latency by delaying every channel by a whole
// number of samples. Configure outside processing; the block calls never allocate.
#pragma once

#include "core/CircularBuffer.h"
#include "dsp/AudioStream.h"

#include <vector>

namespace Tessik::Audio::Plugin {

class CSampleDelayBank
{
public:
    explicit CSampleDelayBank(int channels = 0);

    // channels < 0 keeps the channel count.
    void Configure(int maxDelay, int channels);
    void SetChannelCount(int n);
    int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
    // Every channel's delay; negative counts as 0.
    void SetDelay(int d);
    int GetDelay() const { return m_channels.empty() ? 0 : m_channels.front().delay; }
    void EnsureCapacity(int d);
    void Clear();
    int GetBufferSize(int channel) const { return m_channels[static_cast<std::size_t>(channel)].buffer.GetCount(); }

    // Outputs beyond the delayed channels, up to the channel count, are flagged silent.
    void Process(const DSP::IConstAudioStreams& inputs, DSP::IAudioStreams& outputs, int n);
    // Zeros enter the lines, so the delayed tail still comes out.
    void ProcessSilentInput(DSP::IAudioStreams& outputs, int n);
    // Writes the input into the lines without output.
    void Feed(const DSP::IConstAudioStreams& inputs, int n);

private:
    struct CChannel
    {
        Core::TCircularBuffer<float> buffer;
        int delay = 0;
        bool cleared = true;
    };
    void Run(const DSP::IConstAudioStreams* inputs, DSP::IAudioStreams& outputs, int n);

    std::vector<CChannel> m_channels;
    int m_maxDelay = 0;
};

// The bypass line of the hosted processors over the same delays: a latency-compensated copy of the input.
class CDelayedBypassLine
{
public:
    // channels < 0 keeps the channel count.
    void Init(int latency, int channels) { m_bank.Configure(latency, channels), m_bank.SetDelay(latency); }
    void SetLatency(int latency) { m_bank.SetDelay(latency); }
    void Feed(const DSP::IConstAudioStreams& inputs, int n) { m_bank.Feed(inputs, n); }
    // Without inputs the line plays out what it holds and fills with zeros.
    void ProcessBypass(const DSP::IConstAudioStreams* inputs, DSP::IAudioStreams& outputs, int n)
    {
        if (inputs != nullptr && inputs->GetCount() > 0)
            m_bank.Process(*inputs, outputs, n);
        else
            m_bank.ProcessSilentInput(outputs, n);
    }

private:
    CSampleDelayBank m_bank;
};

} // namespace Tessik::Audio::Plugin
