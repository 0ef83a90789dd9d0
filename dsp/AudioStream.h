// One channel of an audio block as float samples with a stride and a silent flag, the stream vectors
// that carry a block's channels, and the block operations (copy, mix, crossfade, silence, measure).
// Everything here runs on the audio thread: no allocation, no locks (only copying an owning stream
// allocates).
#pragma once

#include "core/Containers.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Tessik::Audio::DSP {

class IAudioStream
{
public:
    // Writable samples; pending zeroes are written first and the stream stops being silent.
    virtual float* GetData() = 0;
    // Readable samples; pending zeroes are written first, the silent flag is unchanged.
    virtual const float* GetConstData() const = 0;
    virtual int GetSize() const = 0;
    // Distance between samples in floats: 1 contiguous, 0 one sample standing for all.
    virtual int GetStride() const = 0;
    virtual bool IsSilent() const = 0;
    // true makes the samples zeroes; false only clears the flag.
    virtual void SetSilent(bool silent) = 0;
    virtual ~IAudioStream() = default;
};

using IAudioStreams = Containers::IVector<IAudioStream>;
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;

// A stream over a caller's buffer (or one it owns). The owner points it at a buffer between blocks.
class CAudioStream : public virtual IAudioStream
{
public:
    CAudioStream() = default;
    CAudioStream(float* data, int size, int offset = 0, int stride = 1, bool ownsData = false);
    // An owning source gives the copy a buffer of its own; otherwise the buffer is shared.
    CAudioStream(const CAudioStream& other);
    CAudioStream& operator=(const CAudioStream& other);
    ~CAudioStream() override;

    float* GetData() override;
    const float* GetConstData() const override;
    int GetSize() const override { return m_size; }
    int GetStride() const override { return m_stride; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool silent) override;

    // Writes the zeroes of a silent stream now (the whole buffer as one fill when contiguous).
    void ZeroFill() const;

    // Set by the owner between blocks. An owned buffer was allocated with new[].
    void SetBuffer(float* data, bool ownsData = false);
    float* GetBuffer() const { return m_data; }
    bool OwnsData() const { return m_ownsData; }
    void SetOffset(int offset) { m_offset = offset; }
    int GetOffset() const { return m_offset; }
    void SetSize(int size) { m_size = size; }
    void SetStride(int stride) { m_stride = stride; }
    // When set, SetSilent(true) leaves the zeroes to the next data access.
    void SetDeferredZeroing(bool deferred) { m_deferredZeroing = deferred; }
    bool IsZeroingDeferred() const { return m_deferredZeroing; }
    bool AreZeroesPending() const { return m_zeroesPending; }

    // Single-stream block operations; they work on any IAudioStream.
    static void CopyTo(const IAudioStream& source, IAudioStream& target, int n);
    static void AddTo(const IAudioStream& source, IAudioStream& target, int n);
    // n negative compares up to the larger size.
    static bool Equals(const IAudioStream& a, const IAudioStream& b, int n = -1);
    static void Clear(IAudioStream& stream);
    static void SilenceFirst(IAudioStream& stream, int n);

private:
    void Release();
    void CopyFrom(const CAudioStream& other);

    float* m_data = nullptr;
    int m_offset = 0;
    int m_size = 0;
    int m_stride = 1;
    bool m_ownsData = false;
    bool m_silent = false;
    mutable bool m_zeroesPending = false;
    bool m_deferredZeroing = false;
};

// The first count records of a vector of streams seen as a block's channels; the owner keeps the records
// and re-binds the view when it resizes them.
class CAudioStreamsView : public virtual IAudioStreams
{
public:
    void Bind(std::vector<CAudioStream>* streams, int count)
    {
        m_streams = streams;
        m_count = count;
    }
    int GetCount() const override { return m_count; }
    const IAudioStream& Get(int index) const override { return (*m_streams)[static_cast<std::size_t>(index)]; }
    IAudioStream& Get(int index) override { return (*m_streams)[static_cast<std::size_t>(index)]; }

private:
    std::vector<CAudioStream>* m_streams = nullptr;
    int m_count = 0;
};

// A block's channels over an array of streams (usually on the stack, not owned).
class CAudioStreams : public virtual IAudioStreams
{
public:
    CAudioStreams(int count, CAudioStream* streams, bool owned = false);
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;
    ~CAudioStreams() override;

    int GetCount() const override { return m_count; }
    const IAudioStream& Get(int index) const override { return m_streams[index]; }
    IAudioStream& Get(int index) override { return m_streams[index]; }

    // Copies the common channels; further targets are silenced.
    static void Copy(const IConstAudioStreams& source, IAudioStreams& target, int n);
    // Copies the common channels; further targets get the last source channel.
    static void CopyRepeatLast(const IConstAudioStreams& source, IAudioStreams& target, int n);
    // Adds the common channels; the last source channel is added into further targets.
    static void Mix(const IConstAudioStreams& source, IAudioStreams& target, int n);
    // Writes position * (to - from) + from, advancing position by increment (clamped to 0..1) after
    // each sample; every channel starts from the same position. Missing from or to channels are
    // silence. limit < 0: every output channel. Returns whether the fade is still under way.
    static bool Crossfade(const IConstAudioStreams& from, const IConstAudioStreams& to, IAudioStreams& output, int n,
                          float& position, float increment, int limit = -1);
    static bool AreSilent(const IConstAudioStreams& streams, float threshold);
    // The largest index + 1 of a sample above the threshold over all streams.
    static int GetActiveLength(const IConstAudioStreams& streams, float threshold);
    static void Clear(IAudioStreams& streams);
    static void SilenceFirst(IAudioStreams& streams, int n);

private:
    CAudioStream* m_streams;
    int m_count;
    // Holds the array when owned.
    std::unique_ptr<CAudioStream[]> m_ownedStreams;
};

// One stream presented as a vector: every index gives it.
class CAudioStreamToStreams : public virtual IAudioStreams
{
public:
    explicit CAudioStreamToStreams(IAudioStream* stream, bool owned = false);
    CAudioStreamToStreams(const CAudioStreamToStreams&) = delete;
    CAudioStreamToStreams& operator=(const CAudioStreamToStreams&) = delete;
    ~CAudioStreamToStreams() override;

    int GetCount() const override { return m_count; }
    const IAudioStream& Get(int) const override { return *m_stream; }
    IAudioStream& Get(int) override { return *m_stream; }

private:
    IAudioStream* m_stream;
    int m_count;
    // Holds the stream when owned.
    std::unique_ptr<IAudioStream> m_ownedStream;
};

// A silent stream: one float with stride 0; silent while that float is zero.
class CEmptyStream : public virtual IAudioStream
{
public:
    explicit CEmptyStream(int size = 0) : m_size(size) {}

    float* GetData() override { return &m_value; }
    const float* GetConstData() const override { return &m_value; }
    int GetSize() const override { return m_size; }
    int GetStride() const override { return 0; }
    bool IsSilent() const override { return m_value == 0.0f; }
    void SetSilent(bool silent) override
    {
        if (silent)
            m_value = 0.0f;
    }

    void SetSize(int size) { m_size = size; }

private:
    float m_value = 0.0f;
    int m_size;
};

// count channels that are all the same empty stream.
class CEmptyStreams : public virtual IAudioStreams
{
public:
    CEmptyStreams(int count, int size) : m_count(count), m_stream(size) {}

    int GetCount() const override { return m_count; }
    const IAudioStream& Get(int) const override { return m_stream; }
    IAudioStream& Get(int) override { return m_stream; }

    void SetCount(int count) { m_count = count; }
    void SetSize(int size) { m_stream.SetSize(size); }

private:
    int m_count;
    CEmptyStream m_stream;
};

} // namespace Tessik::Audio::DSP
