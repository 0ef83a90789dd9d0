/*
 * Sends impulses and ramps through sample delay lines and compares what comes out with the input
 * shifted by the delay. CDelayBlock owns the samples and offers them as the stream view that the
 * lines read and write. A line keeps its samples from one call to the next, so the order of the
 * calls within a test is part of what it checks.
 */
#include "plugin/SampleDelayBank.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik::Audio;
using Tessik::Audio::Plugin::CSampleDelayBank;

namespace {

// Channel buffers with stream records over them.
struct CDelayBlock
{
    std::vector<std::vector<float>> data;
    std::vector<DSP::CAudioStream> streams;
    DSP::CAudioStreams view;
    // The view refers to the stream records and these point into the sample vectors, so neither
    // may be resized later, and a copied block would still refer to the original's memory.
    CDelayBlock(int channels, int n)
        : data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(n))),
          streams(static_cast<std::size_t>(channels)), view(channels, streams.data())
    {
        for (int c = 0; c < channels; ++c)
            streams[static_cast<std::size_t>(c)] = DSP::CAudioStream(data[static_cast<std::size_t>(c)].data(), n);
    }
    float& At(int c, int s) { return data[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)]; }
};

} // namespace

TEST(SampleDelayBank, DelaysAnImpulseByExactlyTheDelay)
{
    CSampleDelayBank bank(2);
    bank.SetDelay(3);
    CDelayBlock in(2, 8), out(2, 8);
    in.At(0, 0) = 1.0f;
    in.At(1, 1) = 2.0f;
    bank.Process(in.view, out.view, 8);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(s == 3 ? 1.0f : 0.0f, out.At(0, s)) << s;
        EXPECT_EQ(s == 4 ? 2.0f : 0.0f, out.At(1, s)) << s;
    }
}

TEST(SampleDelayBank, BufferSizesArePowersOfTwoOfAtLeastTheDelay)
{
    struct Case
    {
        int delay;
        int size;
    };
    for (const Case c : {Case{5, 8}, Case{8, 8}, Case{3, 4}, Case{1, 2}, Case{0, 1}, Case{1024, 1024}}) {
        CSampleDelayBank bank(1);
        bank.SetDelay(c.delay);
        EXPECT_EQ(c.size, bank.GetBufferSize(0)) << c.delay;
    }
    // Size equal to the delay is enough: the oldest sample is read before it is overwritten.
    CSampleDelayBank bank(1);
    // With 8 slots and a delay of 8, the sample 1 from s = 0 must come out at s = 8, in the same
    // step that stores 9.
    bank.SetDelay(8);
    CDelayBlock in(1, 16), out(1, 16);
    for (int s = 0; s < 16; ++s)
        in.At(0, s) = static_cast<float>(s + 1);
    bank.Process(in.view, out.view, 16);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(s < 8 ? 0.0f : static_cast<float>(s - 7), out.At(0, s)) << s;
}

TEST(SampleDelayBank, ZeroDelayPassesThroughAndFeedContinuesTheLine)
{
    CSampleDelayBank bank(1);
    CDelayBlock in(1, 4), out(1, 4);
    for (int s = 0; s < 4; ++s)
        in.At(0, s) = static_cast<float>(s + 1);
    bank.Process(in.view, out.view, 4);
    EXPECT_EQ(in.data, out.data);

    bank.SetDelay(2);
    // Feed stores 1 to 4 without giving output. At a delay of 2 the next block starts with the
    // stored 3 and 4, and its own 7 and 8 stay behind for the silent call.
    bank.Feed(in.view, 4);
    CDelayBlock next(1, 4);
    for (int s = 0; s < 4; ++s)
        next.At(0, s) = static_cast<float>(s + 5);
    bank.Process(next.view, out.view, 4);
    EXPECT_EQ((std::vector<float>{3, 4, 5, 6}), out.data[0]);

    // Without input the tail plays out, then silence.
    bank.ProcessSilentInput(out.view, 4);
    EXPECT_EQ((std::vector<float>{7, 8, 0, 0}), out.data[0]);
}

TEST(SampleDelayBank, ExtraOutputsAreSilencedAndShortStreamsAreNotOverrun)
{
    CSampleDelayBank bank(2);
    bank.SetDelay(1);
    CDelayBlock in(1, 4), out(2, 4);
    // A leftover value in the output that has no input channel; that stream must end up marked
    // silent.
    out.At(1, 0) = 5.0f;
    bank.Process(in.view, out.view, 4);
    EXPECT_TRUE(out.streams[1].IsSilent());

    // A block longer than the streams stops at their end.
    CDelayBlock shortIn(1, 2), shortOut(1, 2);
    // The streams hold 2 samples although 64 are asked for; the impulse still arrives one sample
    // later.
    shortIn.At(0, 0) = 1.0f;
    bank.Process(shortIn.view, shortOut.view, 64);
    EXPECT_EQ(1.0f, shortOut.At(0, 1));
}

TEST(DelayedBypassLine, LatencyCompensatedCopyThatPlaysOut)
{
    Plugin::CDelayedBypassLine line;
    line.Init(2, 1);
    CDelayBlock in(1, 3), out(1, 3);
    in.At(0, 0) = 1.0f;
    line.ProcessBypass(&in.view, out.view, 3);
    EXPECT_EQ((std::vector<float>{0, 0, 1}), out.data[0]);
    // A negative latency counts as none, so the block is copied unshifted.
    line.SetLatency(-4);
    line.ProcessBypass(&in.view, out.view, 3);
    EXPECT_EQ(in.data, out.data);
}
