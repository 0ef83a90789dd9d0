// Audio streams, stream vectors and the block operations.
#include "dsp/AudioStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Tessik::Audio::DSP;

namespace {

// A few contiguous channels over buffers the fixture keeps.
struct Channels
{
    // The streams hold raw pointers into the inner vectors, so a buffer must not be resized beyond
    // its capacity once it is built.
    Channels(int count, int size, float fill = 0.0f) : buffers(count, std::vector<float>(size, fill))
    {
        for (auto& b : buffers)
            streams.emplace_back(b.data(), size);
    }
    // The view refers to the streams in this object rather than to copies, so flags set through it
    // show up in streams. The object must outlive the view.
    CAudioStreams View() { return CAudioStreams(static_cast<int>(streams.size()), streams.data()); }

    std::vector<std::vector<float>> buffers;
    std::vector<CAudioStream> streams;
};

// Ramp(4) gives 1, 2, 3, 4: no sample is zero, so any zero found later was written by the code
// under test.
std::vector<float> Ramp(int n, float start = 1.0f)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = start + static_cast<float>(i);
    return v;
}

// Overwrites in place: streams keep pointing at the same buffer.
void Refill(std::vector<float>& buffer, const std::vector<float>& values)
{
    // The values must not outnumber the buffer's elements, as nothing is resized here.
    std::copy(values.begin(), values.end(), buffer.begin());
}

} // namespace

TEST(AudioStreamTest, SilentFlagAndZeroes)
{
    std::vector<float> buffer = Ramp(8);
    CAudioStream stream(buffer.data(), 8);
    EXPECT_FALSE(stream.IsSilent());
    stream.SetSilent(true);
    EXPECT_TRUE(stream.IsSilent());
    for (float v : buffer)
        EXPECT_EQ(v, 0.0f);
    // GetData gives write access, after which the samples may no longer be zero, so it drops the
    // silent flag. That is why the flag is checked before this call.
    EXPECT_EQ(stream.GetData(), buffer.data());
    EXPECT_FALSE(stream.IsSilent());

    // Deferred zeroing writes on the next access, the read access keeping the flag.
    Refill(buffer, Ramp(8));
    stream.SetDeferredZeroing(true);
    stream.SetSilent(true);
    // Read straight from the vector, because an access through the stream would trigger the
    // pending zeroing.
    EXPECT_EQ(buffer[3], 4.0f);
    stream.GetConstData();
    EXPECT_EQ(buffer[3], 0.0f);
    EXPECT_TRUE(stream.IsSilent());

    // Strided: only the stream's samples are zeroed.
    Refill(buffer, Ramp(8));
    // Size 3, offset 1 and stride 2 select indices 1, 3 and 5; index 7 would be the fourth sample
    // and keeps its 8.
    CAudioStream strided(buffer.data(), 3, 1, 2);
    strided.SetSilent(true);
    EXPECT_EQ(buffer, (std::vector<float>{1, 0, 3, 0, 5, 0, 7, 8}));

    // Stride 0: one sample stands for all.
    float one = 5.0f;
    // The size of 100 is only nominal: with stride 0 each index maps to the same float, so zeroing
    // must write just that one.
    CAudioStream single(&one, 100, 0, 0);
    single.SetSilent(true);
    EXPECT_EQ(one, 0.0f);

    CAudioStream none;
    none.SetSilent(true); // no buffer: nothing written
    EXPECT_EQ(none.GetData(), nullptr);
}

TEST(AudioStreamTest, CopyOfOwningStreamHasItsOwnBuffer)
{
    // A strided owning stream whose buffer ends at its last sample.
    float* owned = new float[5]{1, 2, 3, 4, 5};
    // The last argument hands the new[] buffer to the stream. Its samples sit at indices 0, 2 and
    // 4, so 5 floats suffice; a copy that read size times stride, 6 floats, would run past the
    // end.
    CAudioStream source(owned, 3, 0, 2, true);
    CAudioStream copy(source);
    ASSERT_NE(copy.GetData(), source.GetData());
    EXPECT_TRUE(CAudioStream::Equals(source, copy));
    copy.GetData()[0] = 9.0f;
    EXPECT_EQ(owned[0], 1.0f);

    float shared[2] = {1, 2};
    CAudioStream borrowed(shared, 2);
    // A stream that does not own its buffer is copied as an alias: both point at the same samples.
    CAudioStream alias(borrowed);
    EXPECT_EQ(alias.GetData(), shared);

    CAudioStream assigned;
    // Assignment follows the same rule as the copy constructor: an owning source gives the target
    // a buffer of its own, so the two never free the same block.
    assigned = source;
    EXPECT_NE(assigned.GetData(), source.GetData());
    EXPECT_TRUE(assigned.OwnsData());
}

TEST(AudioStreamTest, CopyTo)
{
    std::vector<float> src = Ramp(4), dst(4, 9.0f);
    CAudioStream source(src.data(), 4), target(dst.data(), 4);
    CAudioStream::CopyTo(source, target, 4);
    EXPECT_EQ(dst, src);

    // Into a stride-0 target exactly one sample is written.
    float cell[2] = {0, 7};
    CAudioStream single(cell, 4, 0, 0);
    // The cell receives the first source sample, 1, and its neighbour keeps 7, which shows that
    // the target did not advance.
    CAudioStream::CopyTo(source, single, 4);
    EXPECT_EQ(cell[0], 1.0f);
    EXPECT_EQ(cell[1], 7.0f);

    // A silent source of at least n samples only flags a target of exactly n.
    source.SetSilent(true);
    // Assigning the same number of elements reuses the vector's storage, so target still points at
    // valid memory.
    dst.assign(4, 9.0f);
    CAudioStream::CopyTo(source, target, 4);
    EXPECT_TRUE(target.IsSilent());
    EXPECT_EQ(dst, std::vector<float>(4, 0.0f)); // set silent: zeroed at once

    std::vector<float> longer(6, 9.0f);
    CAudioStream longTarget(longer.data(), 6);
    // Only 4 of the 6 target samples are covered, so the flag cannot stand for the whole stream:
    // zeroes are written and the last two samples stay.
    CAudioStream::CopyTo(source, longTarget, 4);
    EXPECT_FALSE(longTarget.IsSilent());
    EXPECT_EQ(longer, (std::vector<float>{0, 0, 0, 0, 9, 9}));

    // A source without a buffer writes zeroes.
    CAudioStream empty(nullptr, 6);
    CAudioStream::CopyTo(empty, longTarget, 6);
    EXPECT_EQ(longer, std::vector<float>(6, 0.0f));

    // Strided source into contiguous target.
    std::vector<float> interleaved = {1, -1, 2, -2, 3, -3};
    // Two streams over one interleaved buffer, told apart by their offset. The right one reads
    // indices 1, 3 and 5, which gives -1, -2, -3.
    CAudioStream left(interleaved.data(), 3, 0, 2), right(interleaved.data(), 3, 1, 2);
    std::vector<float> out(3);
    CAudioStream outStream(out.data(), 3);
    CAudioStream::CopyTo(right, outStream, 3);
    EXPECT_EQ(out, (std::vector<float>{-1, -2, -3}));
}

TEST(AudioStreamTest, AddToAndEquals)
{
    std::vector<float> a = Ramp(5), b(5, 1.0f);
    CAudioStream sa(a.data(), 5), sb(b.data(), 5);
    CAudioStream::AddTo(sa, sb, 5);
    EXPECT_EQ(b, (std::vector<float>{2, 3, 4, 5, 6}));
    sa.SetSilent(true);
    CAudioStream::AddTo(sa, sb, 5); // silent source: nothing
    EXPECT_EQ(b[0], 2.0f);

    std::vector<float> ten = Ramp(10), twelve = Ramp(12);
    CAudioStream s10(ten.data(), 10), s12(twelve.data(), 12);
    // Without a count the sizes must match too, so 10 against 12 samples differ although the first
    // ten are equal.
    EXPECT_FALSE(CAudioStream::Equals(s10, s12));
    EXPECT_TRUE(CAudioStream::Equals(s10, s12, 10));
    // Index 9 is the tenth sample: a comparison over 10 sees the change, one over 9 stops just
    // before it.
    twelve[9] = 0;
    EXPECT_FALSE(CAudioStream::Equals(s10, s12, 10));
    EXPECT_TRUE(CAudioStream::Equals(s10, s12, 9));
    EXPECT_TRUE(CAudioStream::Equals(s10, s10));
}

TEST(AudioStreamTest, ClearAndSilenceFirst)
{
    std::vector<float> buffer = Ramp(6);
    CAudioStream stream(buffer.data(), 6);
    // Silencing part of a stream zeroes those samples but leaves the flag off, since the rest may
    // still sound. Covering the full size, as with 6 below, sets it.
    CAudioStream::SilenceFirst(stream, 2);
    EXPECT_EQ(buffer, (std::vector<float>{0, 0, 3, 4, 5, 6}));
    EXPECT_FALSE(stream.IsSilent());
    CAudioStream::SilenceFirst(stream, 100); // never past the end
    EXPECT_EQ(buffer, std::vector<float>(6, 0.0f));
    Refill(buffer, Ramp(6));
    CAudioStream::SilenceFirst(stream, 6);
    EXPECT_TRUE(stream.IsSilent());
    EXPECT_EQ(buffer, std::vector<float>(6, 0.0f));

    Refill(buffer, Ramp(6));
    // Write access drops the flag left by SilenceFirst, so Clear starts from a stream that is not
    // marked silent and has to zero the refilled samples.
    stream.GetData();
    CAudioStream::Clear(stream);
    EXPECT_TRUE(stream.IsSilent());
    EXPECT_EQ(buffer, std::vector<float>(6, 0.0f));
}

TEST(AudioStreamTest, VectorCopyMixAndRepeat)
{
    Channels source(1, 4);
    Refill(source.buffers[0], Ramp(4));
    auto sourceView = source.View();
    Channels targets(3, 4, 9.0f);
    auto targetView = targets.View();

    // Channel 0 has a source and is copied; targets beyond the last source are silenced rather
    // than left at 9.
    CAudioStreams::Copy(sourceView, targetView, 4);
    EXPECT_EQ(targets.buffers[0], Ramp(4));
    EXPECT_TRUE(targets.streams[1].IsSilent());
    EXPECT_EQ(targets.buffers[2], std::vector<float>(4, 0.0f));

    CAudioStreams::CopyRepeatLast(sourceView, targetView, 4);
    EXPECT_EQ(targets.buffers[1], Ramp(4));
    EXPECT_EQ(targets.buffers[2], Ramp(4));

    // Mix repeats the last source as well: the single ramp is added to all three targets, each of
    // which already holds it, so every sample doubles.
    CAudioStreams::Mix(sourceView, targetView, 4);
    EXPECT_EQ(targets.buffers[2], (std::vector<float>{2, 4, 6, 8}));

    // Empty sources: CopyRepeatLast changes nothing, Copy silences every target.
    CAudioStreams none(0, nullptr);
    CAudioStreams::CopyRepeatLast(none, targetView, 4);
    CAudioStreams::Mix(none, targetView, 4);
    EXPECT_EQ(targets.buffers[0], (std::vector<float>{2, 4, 6, 8}));
    CAudioStreams::Copy(none, targetView, 4);
    for (auto& s : targets.streams)
        EXPECT_TRUE(s.IsSilent());
}

TEST(AudioStreamTest, Crossfade)
{
    Channels from(1, 4, 0.0f), to(1, 4, 1.0f), out(2, 4, 9.0f);
    Refill(from.buffers[0], {2, 2, 2, 2});
    auto fromView = from.View();
    auto toView = to.View();
    auto outView = out.View();

    float position = 0.5f;
    // Each sample is from * (1 - position) + to * position, and the position advances after it. At
    // 0.5 that is 1 + 0.5 = 1.5, at 0.75 it is 0.5 + 0.75 = 1.25, and from 1 on only the target is
    // heard. The position stops at 1, and false reports that the fade is over.
    EXPECT_FALSE(CAudioStreams::Crossfade(fromView, toView, outView, 4, position, 0.25f));
    EXPECT_EQ(position, 1.0f);
    EXPECT_EQ(out.buffers[0], (std::vector<float>{1.5f, 1.25f, 1.0f, 1.0f}));
    // No from or to stream for channel 1: a fade between silences.
    EXPECT_EQ(out.buffers[1], std::vector<float>(4, 0.0f));

    // More outputs than from streams: the extra channel fades in from silence.
    Channels to2(2, 4, 1.0f);
    auto to2View = to2.View();
    position = 0.0f;
    // Four steps of 0.125 bring the position to 0.5, so the fade is still running and the call
    // returns true. The first sample uses the position before any step, hence the 0.
    EXPECT_TRUE(CAudioStreams::Crossfade(fromView, to2View, outView, 4, position, 0.125f));
    EXPECT_EQ(position, 0.5f);
    EXPECT_EQ(out.buffers[1], (std::vector<float>{0.0f, 0.125f, 0.25f, 0.375f}));

    // A negative increment reaching 0 ends the fade; the channel limit leaves channel 1 alone.
    out.buffers[1].assign(4, 9.0f);
    position = 0.5f;
    EXPECT_FALSE(CAudioStreams::Crossfade(fromView, to2View, outView, 4, position, -0.25f, 1));
    EXPECT_EQ(position, 0.0f);
    EXPECT_EQ(out.buffers[1], std::vector<float>(4, 9.0f));

    // A denormal result is stored as +0.
    const float tiny = std::numeric_limits<float>::min();
    from.buffers[0].assign(4, tiny);
    to.buffers[0].assign(4, 0.0f);
    position = 0.5f;
    CAudioStreams::Crossfade(fromView, toView, outView, 1, position, 0.0f, 1);
    EXPECT_EQ(out.buffers[0][0], 0.0f);
    // Negative zero compares equal to zero, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(out.buffers[0][0]));
}

TEST(AudioStreamTest, SilenceAndActiveLength)
{
    CAudioStreams none(0, nullptr);
    EXPECT_TRUE(CAudioStreams::AreSilent(none, 1e-10f));
    EXPECT_EQ(CAudioStreams::GetActiveLength(none, 1e-10f), 0);

    Channels channels(2, 200, 0.0f);
    auto view = channels.View();
    EXPECT_TRUE(CAudioStreams::AreSilent(view, 1e-10f));
    // The active length is one past the last sounding sample of any channel: index 99 gives 100,
    // index 149 gives 150, and the larger counts. The negative sample shows that magnitudes are
    // compared.
    channels.buffers[0][99] = 0.5f;
    channels.buffers[1][149] = -0.5f;
    EXPECT_FALSE(CAudioStreams::AreSilent(view, 1e-10f));
    EXPECT_EQ(CAudioStreams::GetActiveLength(view, 1e-10f), 150);

    // Samples equal to the threshold are silent for a contiguous stream, not for a stride-0 one.
    Channels atThreshold(1, 4, 0.25f);
    auto thresholdView = atThreshold.View();
    EXPECT_TRUE(CAudioStreams::AreSilent(thresholdView, 0.25f));
    float cell = 0.25f;
    CAudioStream single(&cell, 10, 0, 0);
    CAudioStreams singleView(1, &single);
    EXPECT_FALSE(CAudioStreams::AreSilent(singleView, 0.25f));
    // One loud cell stands for all ten samples, so the active length is the full size.
    EXPECT_EQ(CAudioStreams::GetActiveLength(singleView, 0.25f), 10);

    // The silent flag wins over the samples.
    channels.streams[0].SetDeferredZeroing(true);
    channels.streams[0].SetSilent(true);
    channels.streams[1].SetSilent(true);
    EXPECT_EQ(CAudioStreams::GetActiveLength(view, 1e-10f), 0);
}

TEST(AudioStreamTest, SingleAndEmptyStreamVectors)
{
    CEmptyStreams empty(2, 64);
    EXPECT_EQ(empty.GetCount(), 2);
    // Every index returns the same stream object, so a flag changed through one index is seen
    // through the others, as the calls below show.
    EXPECT_EQ(&empty.Get(0), &empty.Get(1));
    EXPECT_EQ(empty.Get(0).GetStride(), 0);
    EXPECT_EQ(empty.Get(0).GetSize(), 64);
    EXPECT_TRUE(empty.Get(1).IsSilent());
    empty.Get(0).GetData()[0] = 0.5f;
    EXPECT_FALSE(empty.Get(1).IsSilent());
    empty.Get(1).SetSilent(false);
    EXPECT_FALSE(empty.Get(1).IsSilent());
    empty.Get(1).SetSilent(true);
    EXPECT_TRUE(empty.Get(0).IsSilent());
    empty.SetCount(3);
    empty.SetSize(32);
    EXPECT_EQ(empty.GetCount(), 3);
    EXPECT_EQ(empty.Get(2).GetSize(), 32);

    float buffer[4] = {};
    // The adapter takes ownership of the stream object but not of the samples: the stream merely
    // borrows the local buffer.
    CAudioStreamToStreams one(new CAudioStream(buffer, 4), true);
    EXPECT_EQ(one.GetCount(), 1);
    EXPECT_EQ(one.Get(0).GetData(), buffer);
    CAudioStreamToStreams nothing(nullptr);
    EXPECT_EQ(nothing.GetCount(), 0);

    CAudioStreams owned(2, new CAudioStream[2], true);
    EXPECT_EQ(owned.GetCount(), 2);
    // A null array counts as empty whatever count is passed, so loops over the streams never reach
    // a null pointer.
    CAudioStreams nullArray(5, nullptr);
    EXPECT_EQ(nullArray.GetCount(), 0);
}
