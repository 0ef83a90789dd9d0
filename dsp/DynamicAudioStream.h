// An audio stream that owns a growable, contiguous float buffer: the analyser's queue keeps its samples
// in these. Growing only past the capacity reached so far keeps a steady stream of blocks allocation-free.
#pragma once

#include "core/DynamicVector.h"
#include "dsp/AudioStream.h"

#include <utility>

namespace Tessik::Audio::DSP {

class CDynamicAudioStream : public virtual IAudioStream
{
public:
    CDynamicAudioStream() = default;
    CDynamicAudioStream(const CDynamicAudioStream& other) = default;
    CDynamicAudioStream& operator=(const CDynamicAudioStream& other) = default;

    float* GetData() override
    {
        WritePendingZeroes();
        m_silent = false;
        return m_samples.GetData();
    }
    const float* GetConstData() const override
    {
        WritePendingZeroes();
        return m_samples.GetData();
    }
    int GetSize() const override { return m_samples.GetCount(); }
    int GetStride() const override { return 1; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool silent) override
    {
        if (silent == m_silent)
            return;
        m_silent = silent;
        m_zeroesPending = silent;
        if (silent && !m_lazyZeroing)
            WritePendingZeroes();
    }

    // Content is kept; storage grows only when the count exceeds the capacity reached so far.
    void SetCount(int count) { m_samples.Resize(count < 0 ? 0 : count, false); }
    int GetCapacity() const { return m_samples.GetCapacity(); }
    // Exchanges the buffers and states of two streams without copying samples.
    void Swap(CDynamicAudioStream& other) noexcept
    {
        std::swap(m_samples, other.m_samples);
        std::swap(m_silent, other.m_silent);
        std::swap(m_zeroesPending, other.m_zeroesPending);
        std::swap(m_lazyZeroing, other.m_lazyZeroing);
    }
    void SetLazyZeroing(bool lazy) { m_lazyZeroing = lazy; }

private:
    void WritePendingZeroes() const
    {
        if (!m_zeroesPending)
            return;
        for (int i = 0; i < m_samples.GetCount(); ++i)
            m_samples[i] = 0.0f;
        m_zeroesPending = false;
    }

    mutable Core::TDynamicVector<float> m_samples;
    bool m_silent = false;
    mutable bool m_zeroesPending = false;
    bool m_lazyZeroing = false;
};

} // namespace Tessik::Audio::DSP
