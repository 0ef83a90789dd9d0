/*
 * Delays each channel through a circular line of its own, with one loop in Run serving both real
 * and silent input. Configure sizes and empties the lines, SetDelay chooses how far back they are
 * read, and Feed keeps them filled while nothing is played out. The cleared flag of a channel
 * tells Run whether its line still has to be zeroed when the delay is not in use.
 */
#include "plugin/SampleDelayBank.h"

#include <algorithm>

namespace Tessik::Audio::Plugin {

CSampleDelayBank::CSampleDelayBank(int channels)
{
    SetChannelCount(channels);
}

void CSampleDelayBank::Configure(int maxDelay, int channels)
{
    if (channels >= 0)
        SetChannelCount(channels);
    // Set before EnsureCapacity, which compares the wanted length with it.
    m_maxDelay = std::max(maxDelay, 0);
    EnsureCapacity(maxDelay);
    // The delays are not touched: a channel just added stays at 0 until SetDelay is called.
    Clear();
}

void CSampleDelayBank::SetChannelCount(int n)
{
    // The vector moves the existing lines with their contents and delays when it grows.
    m_channels.resize(static_cast<std::size_t>(std::max(n, 0)));
}

void CSampleDelayBank::SetDelay(int d)
{
    for (CChannel& c : m_channels)
        c.delay = std::max(d, 0);
    EnsureCapacity(d);
}

void CSampleDelayBank::EnsureCapacity(int d)
{
    for (CChannel& c : m_channels) {
        // A line already long enough is left alone, with its contents, while d stays within the
        // configured maximum; so after a larger Configure, a smaller delay only moves the read
        // point.
        if (c.buffer.GetCount() < d || m_maxDelay < d || c.buffer.GetCount() == 0) {
            if (c.buffer.SetSize(std::max(d, 0)))
                c.cleared = true;
        }
    }
}

void CSampleDelayBank::Clear()
{
    for (CChannel& c : m_channels) {
        if (c.buffer.GetCount() > 0)
            c.buffer.Zero();
        c.cleared = true;
    }
}

void CSampleDelayBank::Run(const DSP::IConstAudioStreams* inputs, DSP::IAudioStreams& outputs, int n)
{
    const int channels = GetChannelCount();
    int active = std::min(channels, outputs.GetCount());
    if (inputs != nullptr)
        active = std::min(active, inputs->GetCount());
    for (int k = 0; k < active; ++k) {
        CChannel& c = m_channels[static_cast<std::size_t>(k)];
        DSP::IAudioStream& out = outputs.Get(k);
        const DSP::IAudioStream* in = inputs != nullptr ? &inputs->Get(k) : nullptr;
        // Never past either stream's room.
        int m = std::min(n, out.GetSize());
        if (in != nullptr)
            m = std::min(m, in->GetSize());
        // A delay of 0, or one longer than the line holds, passes the input through undelayed.
        if (c.delay == 0 || c.delay > c.buffer.GetCount()) {
            // Zeroed once on the first such block, so that old audio does not come out when a
            // delay is set again; later blocks skip the work.
            if (!c.cleared) {
                c.buffer.Zero();
                c.cleared = true;
            }
            if (in != nullptr)
                DSP::CAudioStream::CopyTo(*in, out, m);
            else
                DSP::CAudioStream::SilenceFirst(out, m);
            continue;
        }
        c.cleared = false;
        float* o = out.GetData();
        const int os = out.GetStride();
        if (in != nullptr) {
            const float* i = in->GetConstData();
            const int is = in->GetStride();
            for (int s = 0; s < m; ++s) {
                // Read before write: when the delay equals the length of the line, the sample due
                // is the one the write replaces.
                o[s * os] = c.buffer.ReadDelayed(c.delay);
                c.buffer.Write(i[s * is]);
            }
        } else {
            for (int s = 0; s < m; ++s) {
                o[s * os] = c.buffer.ReadDelayed(c.delay);
                c.buffer.Write(0.0f);
            }
        }
        out.SetSilent(false);
    }
    // With 4 lines, 2 inputs and 6 outputs, outputs 0 and 1 are processed, 2 and 3 are only
    // flagged silent, and 4 and 5 are left untouched.
    for (int k = active; k < std::min(channels, outputs.GetCount()); ++k)
        outputs.Get(k).SetSilent(true);
}

void CSampleDelayBank::Process(const DSP::IConstAudioStreams& inputs, DSP::IAudioStreams& outputs, int n)
{
    Run(&inputs, outputs, n);
}

void CSampleDelayBank::ProcessSilentInput(DSP::IAudioStreams& outputs, int n)
{
    Run(nullptr, outputs, n);
}

void CSampleDelayBank::Feed(const DSP::IConstAudioStreams& inputs, int n)
{
    const int active = std::min(GetChannelCount(), inputs.GetCount());
    for (int k = 0; k < active; ++k) {
        CChannel& c = m_channels[static_cast<std::size_t>(k)];
        if (c.buffer.GetCount() == 0)
            continue;
        const DSP::IAudioStream& in = inputs.Get(k);
        const float* i = in.GetConstData();
        const int is = in.GetStride();
        const int m = std::min(n, in.GetSize());
        for (int s = 0; s < m; ++s)
            c.buffer.Write(i[s * is]);
        // The line now holds audio, so a later Run without a usable delay must zero it.
        c.cleared = false;
    }
}

} // namespace Tessik::Audio::Plugin
