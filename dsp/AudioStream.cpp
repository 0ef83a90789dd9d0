// Block operations fetch each stream's pointer and stride once; the sample loops then run on raw
// pointers, four samples a step.
#include "dsp/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tessik::Audio::DSP {

namespace {

// Implements a channel of float samples whose silence is kept as a flag beside the data, and the
// copying, mixing, fading and measuring built on it. The vector operations pair channels by index,
// settle what happens when the counts differ and leave the samples to the single-stream
// operations; the crossfade and the measurements loop themselves. Flag and samples stay in step
// through the accessors: asking for writable data ends the silence, asking for readable data keeps
// it, and both write postponed zeroes first. Code that writes samples and then wants the stream
// silent must therefore set the flag last.
const float kZero = 0.0f;

void CopySamples(const float* source, int ss, float* target, int ts, int n)
{
    // Contiguous blocks, the common case on the audio thread, copy as one block.
    if (ss == 1 && ts == 1) {
        // A negative count cast to size_t would become huge. memmove also copes with views that
        // overlap in one buffer.
        if (n > 0)
            std::memmove(target, source, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    int i = 0;
    // With n = 10 this loop takes samples 0 to 7 and the next one 8 and 9. Source stride 0 repeats
    // one sample over the target, which is how CopyTo writes zeroes for a source without data.
    for (; i + 4 <= n; i += 4) {
        target[i * ts] = source[i * ss];
        target[(i + 1) * ts] = source[(i + 1) * ss];
        target[(i + 2) * ts] = source[(i + 2) * ss];
        target[(i + 3) * ts] = source[(i + 3) * ss];
    }
    for (; i < n; ++i)
        target[i * ts] = source[i * ss];
}

void AddSamples(const float* source, int ss, float* target, int ts, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        target[i * ts] += source[i * ss];
        target[(i + 1) * ts] += source[(i + 1) * ss];
        target[(i + 2) * ts] += source[(i + 2) * ss];
        target[(i + 3) * ts] += source[(i + 3) * ss];
    }
    for (; i < n; ++i)
        target[i * ts] += source[i * ss];
}

// Zeroes n samples; with stride 0 the one sample.
void ZeroSamples(float* data, int stride, int n)
{
    if (data == nullptr || n < 1)
        return;
    // The strided case leaves the floats between its samples alone: in an interleaved buffer they
    // belong to other channels.
    if (stride == 0)
        data[0] = 0.0f;
    else if (stride == 1)
        std::memset(data, 0, sizeof(float) * static_cast<size_t>(n));
    else
        for (int i = 0; i < n; ++i)
            data[i * stride] = 0.0f;
}

// Zero and denormal results (all exponent bits clear) become +0.0.
inline float FlushDenormal(float x)
{
    uint32_t bits;
    // Copies the bits, since reading a float through an integer pointer breaks the aliasing rules.
    // 1e-39f has a clear exponent and becomes 0; infinities and NaN pass unchanged.
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0 ? 0.0f : x;
}

// Clamps at both ends, so a negative increment can fade back: 0.1 with -0.25 gives 0.
inline float Advance(float p, float increment)
{
    return std::max(0.0f, std::min(1.0f, p + increment));
}

} // namespace

CAudioStream::CAudioStream(float* data, int size, int offset, int stride, bool ownsData)
    : m_data(data), m_offset(offset), m_size(size), m_stride(stride), m_ownsData(ownsData)
{
}

CAudioStream::CAudioStream(const CAudioStream& other)
{
    CopyFrom(other);
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
    // Without this check, assigning an owning stream to itself would free the buffer it is about
    // to copy.
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

CAudioStream::~CAudioStream()
{
    Release();
}

void CAudioStream::Release()
{
    if (m_ownsData)
        delete[] m_data;
    m_data = nullptr;
    m_offset = 0;
    m_size = 0;
    m_stride = 1;
    m_ownsData = false;
    m_silent = false;
    m_zeroesPending = false;
}

// Expects a stream that owns no buffer, since m_data is overwritten without being freed;
// assignment calls Release first. The copy of a non-owning source shares its buffer, which must
// outlive the copy's use of it.
void CAudioStream::CopyFrom(const CAudioStream& other)
{
    m_offset = other.m_offset;
    m_size = other.m_size;
    m_stride = other.m_stride;
    m_ownsData = other.m_ownsData;
    m_silent = other.m_silent;
    m_zeroesPending = other.m_zeroesPending;
    m_deferredZeroing = other.m_deferredZeroing;
    m_data = other.m_data;
    if (!other.m_ownsData)
        return;
    m_data = nullptr;
    // This read also writes the source's pending zeroes, so the memcpy below takes real silence
    // and not old samples.
    if (other.GetConstData() == nullptr)
        return;
    // Up to and including the last sample: the source's buffer may end right there.
    const long long floats =
        m_size > 0 && m_stride >= 0 ? m_offset + static_cast<long long>(m_size - 1) * m_stride + 1 : 0;
    // The copy keeps the offset, so the floats in front of it are copied too: offset 2, size 4 and
    // stride 2 give 2 + 3 * 2 + 1 = 9. An empty stream or a negative stride gets no buffer.
    if (floats > 0) {
        m_data = new float[static_cast<size_t>(floats)];
        std::memcpy(m_data, other.m_data, sizeof(float) * static_cast<size_t>(floats));
    }
    m_zeroesPending = false;
}

void CAudioStream::SetBuffer(float* data, bool ownsData)
{
    m_data = data;
    m_ownsData = ownsData;
}

void CAudioStream::ZeroFill() const
{
    m_zeroesPending = false;
    if (m_data == nullptr)
        return;
    ZeroSamples(m_data + m_offset, m_stride, m_size);
}

float* CAudioStream::GetData()
{
    if (m_zeroesPending)
        ZeroFill();
    m_silent = false;
    return m_data == nullptr ? nullptr : m_data + m_offset;
}

const float* CAudioStream::GetConstData() const
{
    if (m_zeroesPending)
        ZeroFill();
    return m_data == nullptr ? nullptr : m_data + m_offset;
}

void CAudioStream::SetSilent(bool silent)
{
    // Samples written through a pointer fetched before the stream turned silent go unnoticed here,
    // so a writer has to call GetData again after each SetSilent(true).
    if (silent == m_silent)
        return;
    m_silent = silent;
    // ZeroFill clears this mark when it runs at once; with deferral it stands until the next data
    // access.
    m_zeroesPending = silent;
    if (silent && !m_deferredZeroing)
        ZeroFill();
}

void CAudioStream::CopyTo(const IAudioStream& source, IAudioStream& target, int n)
{
    if (&source == &target)
        return;
    if (source.GetConstData() == target.GetConstData() && source.GetStride() == target.GetStride())
        return;
    // The flag speaks for the whole stream, so it can replace the copy only when n is exactly the
    // target's size. With n = 64 a silent source just marks a 64-sample target, while a 128-sample
    // one gets 64 zeroes written and keeps its second half.
    if (source.GetSize() >= n && target.GetSize() == n && source.IsSilent()) {
        target.SetSilent(true);
        return;
    }
    const float* sp = source.GetConstData();
    int ss = source.GetStride();
    float* tp = target.GetData();
    const int ts = target.GetStride();
    // All samples of such a target share one float: only the source's first sample is stored,
    // where a full loop would leave the last.
    if (ts == 0 && n > 0)
        n = 1;
    if (tp == nullptr || (tp == sp && ts == ss))
        return;
    if (sp == nullptr) {
        sp = &kZero;
        ss = 0;
    }
    CopySamples(sp, ss, tp, ts, n);
}

void CAudioStream::AddTo(const IAudioStream& source, IAudioStream& target, int n)
{
    // Returning before GetData keeps a silent target flagged as silent.
    if (source.IsSilent() || n < 1)
        return;
    const float* sp = source.GetConstData();
    const int ss = source.GetStride();
    float* tp = target.GetData();
    const int ts = target.GetStride();
    if (sp == nullptr || tp == nullptr)
        return;
    AddSamples(sp, ss, tp, ts, n);
}

bool CAudioStream::Equals(const IAudioStream& a, const IAudioStream& b, int n)
{
    const int sa = a.GetSize(), sb = b.GetSize();
    if (n < 0)
        n = std::max(sa, sb);
    // Both streams must reach n, or both fall short of it. Sizes 64 and 48 with n = -1 differ at
    // once; with n = 32 the first 32 samples decide, with n = 100 the 48 they share.
    if ((sa >= n) != (sb >= n))
        return false;
    n = std::min(n, std::min(sa, sb));
    const float* pa = a.GetConstData();
    const float* pb = b.GetConstData();
    const int da = a.GetStride(), db = b.GetStride();
    if (pa == pb && da == db)
        return true;
    if (pa == nullptr || pb == nullptr || n < 1)
        return true;
    for (int i = 0; i < n; ++i)
        if (pa[i * da] != pb[i * db])
            return false;
    return true;
}

void CAudioStream::Clear(IAudioStream& stream)
{
    const int size = stream.GetSize();
    float* data = stream.GetData();
    ZeroSamples(data, stream.GetStride(), size);
    stream.SetSilent(true);
}

void CAudioStream::SilenceFirst(IAudioStream& stream, int n)
{
    const int size = stream.GetSize();
    // Only a whole stream can go by the flag, which may defer the zeroes. A shorter stretch may
    // leave sound behind it, so it is written out and the stream counts as not silent.
    if (n == size) {
        stream.SetSilent(true);
        return;
    }
    // Never past the stream's end, whatever the caller asks.
    n = std::min(n, size);
    if (n < 1)
        return;
    float* data = stream.GetData();
    ZeroSamples(data, stream.GetStride(), n);
}

// A null array gives count 0, so loops over the channels never reach Get. An owned array is freed
// with delete[] and must come from new[].
CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owned)
    : m_streams(streams), m_count(streams == nullptr ? 0 : count), m_ownedStreams(owned ? streams : nullptr)
{
}

CAudioStreams::~CAudioStreams() = default;

void CAudioStreams::Copy(const IConstAudioStreams& source, IAudioStreams& target, int n)
{
    const int sourceCount = source.GetCount(), targetCount = target.GetCount();
    const int common = std::min(sourceCount, targetCount);
    for (int i = 0; i < common; ++i)
        CAudioStream::CopyTo(source.Get(i), target.Get(i), n);
    for (int i = common; i < targetCount; ++i)
        CAudioStream::SilenceFirst(target.Get(i), n);
}

void CAudioStreams::CopyRepeatLast(const IConstAudioStreams& source, IAudioStreams& target, int n)
{
    const int sourceCount = source.GetCount(), targetCount = target.GetCount();
    // Without a source there is no last channel to repeat, and the targets keep what they hold,
    // unlike in Copy, which silences them.
    if (sourceCount == 0 || targetCount == 0)
        return;
    const int common = std::min(sourceCount, targetCount);
    for (int i = 0; i < common; ++i)
        CAudioStream::CopyTo(source.Get(i), target.Get(i), n);
    for (int i = common; i < targetCount; ++i)
        CAudioStream::CopyTo(source.Get(sourceCount - 1), target.Get(i), n);
}

void CAudioStreams::Mix(const IConstAudioStreams& source, IAudioStreams& target, int n)
{
    const int sourceCount = source.GetCount(), targetCount = target.GetCount();
    if (n < 1 || sourceCount == 0 || targetCount == 0)
        return;
    // A mono source is added at full level to both channels of a stereo target; source channels
    // beyond the target's count are left out.
    const int common = std::min(sourceCount, targetCount);
    for (int i = 0; i < common; ++i)
        CAudioStream::AddTo(source.Get(i), target.Get(i), n);
    for (int i = common; i < targetCount; ++i)
        CAudioStream::AddTo(source.Get(sourceCount - 1), target.Get(i), n);
}

bool CAudioStreams::Crossfade(const IConstAudioStreams& from, const IConstAudioStreams& to, IAudioStreams& output,
                              int n, float& position, float increment, int limit)
{
    int channels = output.GetCount();
    if (limit >= 0)
        channels = std::min(channels, limit);
    const float start = position;
    float p = start;
    for (int ch = 0; ch < channels; ++ch) {
        const float* fp = &kZero;
        int fs = 0;
        if (ch < from.GetCount() && from.Get(ch).GetConstData() != nullptr) {
            fp = from.Get(ch).GetConstData();
            fs = from.Get(ch).GetStride();
        }
        const float* tp = &kZero;
        int tps = 0;
        if (ch < to.GetCount() && to.Get(ch).GetConstData() != nullptr) {
            tp = to.Get(ch).GetConstData();
            tps = to.Get(ch).GetStride();
        }
        IAudioStream& out = output.Get(ch);
        float* op = out.GetData();
        const int os = out.GetStride();
        p = start;
        if (op == nullptr) {
            // The position still has to move by n steps, as the value handed back is the one the
            // last channel reached.
            for (int i = 0; i < n; ++i)
                p = Advance(p, increment);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const float f = fp[i * fs];
            // Both inputs are read before the write, so an output channel may share buffer and
            // stride with its from or to channel. From position 0 with increment 0.25, four
            // samples weigh the to side by 0, 0.25, 0.5 and 0.75, and the position ends at 1.
            op[i * os] = FlushDenormal(p * (tp[i * tps] - f) + f);
            p = Advance(p, increment);
        }
    }
    if (channels > 0)
        position = p;
    // Either end counts as finished, so a fade that has not left 0 also gives false.
    return position != 0.0f && position != 1.0f;
}

bool CAudioStreams::AreSilent(const IConstAudioStreams& streams, float threshold)
{
    for (int s = 0; s < streams.GetCount(); ++s) {
        const IAudioStream& stream = streams.Get(s);
        if (stream.IsSilent())
            continue;
        const float* data = stream.GetConstData();
        const int size = stream.GetSize();
        const int stride = stream.GetStride();
        if (data == nullptr || size < 1)
            continue;
        if (stride == 0) {
            if (!(std::fabs(data[0]) < threshold))
                return false;
            continue;
        }
        for (int i = 0; i < size; ++i)
            if (std::fabs(data[i * stride]) > threshold)
                return false;
    }
    return true;
}

int CAudioStreams::GetActiveLength(const IConstAudioStreams& streams, float threshold)
{
    int longest = 0;
    for (int s = 0; s < streams.GetCount(); ++s) {
        const IAudioStream& stream = streams.Get(s);
        const int size = stream.GetSize();
        if (stream.IsSilent() || size < 1)
            continue;
        const float* data = stream.GetConstData();
        const int stride = stream.GetStride();
        if (data == nullptr)
            continue;
        int length = 0;
        if (stride == 0) {
            length = std::fabs(data[0]) >= threshold ? size : 0;
        } else {
            // Searching from the end makes the first hit the answer: samples 0, 0.5, 0.2, 0 with
            // threshold 0.1 stop at index 2, length 3.
            for (int i = size - 1; i >= 0; --i)
                if (std::fabs(data[i * stride]) > threshold) {
                    length = i + 1;
                    break;
                }
        }
        longest = std::max(longest, length);
    }
    return longest;
}

void CAudioStreams::Clear(IAudioStreams& streams)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        CAudioStream::Clear(streams.Get(i));
}

void CAudioStreams::SilenceFirst(IAudioStreams& streams, int n)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        CAudioStream::SilenceFirst(streams.Get(i), n);
}

// An owned stream is freed with plain delete through the interface's virtual destructor, so it
// must come from new.
CAudioStreamToStreams::CAudioStreamToStreams(IAudioStream* stream, bool owned)
    : m_stream(stream), m_count(stream == nullptr ? 0 : 1), m_ownedStream(owned ? stream : nullptr)
{
}

CAudioStreamToStreams::~CAudioStreamToStreams() = default;

} // namespace Tessik::Audio::DSP
