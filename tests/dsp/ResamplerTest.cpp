// The resampler over libsamplerate: converter choice, frame counts, channel matching, unsafe
// streams and the latency measurement (exact latencies depend on the library version).
#include "dsp/Resampler.h"
#include "StreamChannels.h"

#include <samplerate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessik::Audio::DSP;

namespace {

using CResamplerChannels = CStreamChannels;

// A sine at a twentieth of the input rate, continued from block to block.
void FillSine(CResamplerChannels& channels, int block, int n)
{
    // The index block * n + i runs on over block borders: with n = 512, block 1 starts at sample
    // 512, so the converter sees no jump in phase. All channels receive the same samples, which
    // lets a test compare them with each other.
    for (auto& b : channels.buffers)
        for (int i = 0; i < n; ++i)
            b[i] = std::sin(2.0f * 3.14159265f * static_cast<float>(block * n + i) / 20.0f) * 0.5f;
}

} // namespace

TEST(ResamplerTest, QualitySelectsTheSincConverter)
{
    // Qualities outside 0 to 2, here 7 and -1, fall back to the medium converter.
    const struct
    {
        int quality;
        int type;
    } cases[] = {{0, SRC_SINC_FASTEST},
                 {1, SRC_SINC_MEDIUM_QUALITY},
                 {2, SRC_SINC_BEST_QUALITY},
                 {7, SRC_SINC_MEDIUM_QUALITY},
                 {-1, SRC_SINC_MEDIUM_QUALITY}};
    for (const auto& c : cases)
        EXPECT_EQ(CResampler::GetConverterType(c.quality), c.type) << c.quality;
}

TEST(ResamplerTest, OutputCapacityIsInputTimesRatioRoundedUp)
{
    // Three frames at 0.5 make 1.5, rounded up to 2. Zero frames are valid and need no room, while
    // -1 reports a ratio or count that is refused, or a product too large for an int: 2^30 frames
    // times 256 is 2^38.
    const struct
    {
        int n;
        double ratio;
        int capacity;
    } cases[] = {{512, 2.0, 1024}, {512, 0.5, 256}, {3, 0.5, 2},    {0, 2.0, 0},   {10, 1.0, 10},
                 {512, 300.0, -1}, {512, 0.0, -1},  {512, NAN, -1}, {-1, 2.0, -1}, {1 << 30, 256.0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CResampler::GetOutputCapacity(c.n, c.ratio), c.capacity) << c.n << " x " << c.ratio;
}

TEST(ResamplerTest, UpsamplingProducesAboutRatioTimesTheInput)
{
    for (int quality : {0, 1, 2}) {
        CResampler resampler(2, quality);
        const int n = 512;
        CResamplerChannels in(2, n), out(2, 1024);
        auto inputs = in.View();
        auto outputs = out.View();
        // Totals are compared over all blocks, since the converter holds frames back and a single
        // call may return fewer than 1024. Eight blocks can yield 8192 at most, and the lower
        // bound of 7168 leaves 1024 frames for the delay.
        long total = 0;
        for (int block = 0; block < 8; ++block) {
            FillSine(in, block, n);
            const int produced = resampler.Process(inputs, outputs, n, 2.0);
            EXPECT_LE(produced, 1024);
            total += produced;
        }
        // Everything but the converter's delay comes out.
        EXPECT_GT(total, 8 * 1024 - 1024) << quality;
        EXPECT_LE(total, 8 * 1024) << quality;
        // Both inputs are identical, so any difference would mean that the channels do not share
        // the same converter state or frame count.
        EXPECT_EQ(out.buffers[0], out.buffers[1]) << quality;
    }
}

TEST(ResamplerTest, DownsamplingFitsTheRoundedUpCapacity)
{
    CResampler resampler(1, 1);
    // Each call is worth 1.5 output frames, so a call may produce up to 2 but never more than the
    // buffer holds. Over 2000 calls, 6000 input frames come to 3000 output frames, less the delay.
    CResamplerChannels in(1, 3), out(1, 2);
    auto inputs = in.View();
    auto outputs = out.View();
    long total = 0;
    for (int block = 0; block < 2000; ++block) {
        FillSine(in, block, 3);
        const int produced = resampler.Process(inputs, outputs, 3, 0.5);
        ASSERT_LE(produced, 2);
        total += produced;
    }
    EXPECT_GT(total, 3000 - 200);
    EXPECT_LE(total, 3000);
}

TEST(ResamplerTest, OnlyTheCommonChannelsAreProcessed)
{
    CResampler resampler(2, 0);
    CResamplerChannels in(3, 64, 0.25f), out(2, 128, 9.0f);
    auto inputs = in.View();
    auto outputs = out.View();
    // The first calls may return 0 while the converter fills, so the loop waits for output but
    // gives up after 20 blocks.
    int produced = 0;
    for (int block = 0; block < 20 && produced == 0; ++block)
        produced = resampler.Process(inputs, outputs, 64, 2.0);
    EXPECT_GT(produced, 0);

    // A third output stream would have no converter and stays untouched.
    CResampler wide(3, 0);
    // Two inputs against three outputs leave two common channels. The fill value 9 cannot come
    // from an input of 0.25, so it shows which buffers were written.
    CResamplerChannels in2(2, 64, 0.25f), out2(3, 128, 9.0f);
    auto inputs2 = in2.View();
    auto outputs2 = out2.View();
    for (int block = 0; block < 20; ++block)
        wide.Process(inputs2, outputs2, 64, 2.0);
    EXPECT_EQ(out2.buffers[2], std::vector<float>(128, 9.0f));
    EXPECT_NE(out2.buffers[1], std::vector<float>(128, 9.0f));
}

TEST(ResamplerTest, StreamsThatAreNotContiguousOrTooShortAreSkipped)
{
    // libsamplerate would read n floats from, or write the whole capacity into, these buffers.
    const int n = 64;
    std::vector<float> input(n, 0.5f), output(2 * n, 3.0f);
    // With a stride of 0 one float stands for all the frames, so a contiguous read or write of n
    // frames would run past it.
    float single = 0.5f, singleOut = 3.0f;
    std::vector<float> interleaved(4 * n, 3.0f);
    CEmptyStream silentInput(n);
    struct Case
    {
        const char* name;
        CAudioStream in;
        CAudioStream out;
    } cases[] = {
        {"input of stride 0", CAudioStream(&single, n, 0, 0), CAudioStream(output.data(), 2 * n)},
        {"output of stride 0", CAudioStream(input.data(), n), CAudioStream(&singleOut, 2 * n, 0, 0)},
        {"strided output", CAudioStream(input.data(), n), CAudioStream(interleaved.data(), 2 * n, 0, 2)},
        {"short input", CAudioStream(input.data(), n - 1), CAudioStream(output.data(), 2 * n)},
        {"short output", CAudioStream(input.data(), n), CAudioStream(output.data(), 2 * n - 1)},
        {"no input buffer", CAudioStream(nullptr, n), CAudioStream(output.data(), 2 * n)},
    };
    for (auto& c : cases) {
        CResampler resampler(1, 0);
        CAudioStreamToStreams inputs(&c.in), outputs(&c.out);
        // Ten blocks, because the converter's delay alone could make the first call return 0 and
        // hide a stream that was wrongly accepted.
        for (int block = 0; block < 10; ++block)
            EXPECT_EQ(resampler.Process(inputs, outputs, n, 2.0), 0) << c.name;
    }
    // The fill value 3 must survive in each target, which shows that refused streams cause no
    // partial write either.
    EXPECT_EQ(singleOut, 3.0f);
    EXPECT_EQ(output, std::vector<float>(2 * n, 3.0f));
    EXPECT_EQ(interleaved, std::vector<float>(4 * n, 3.0f));

    CResampler resampler(1, 0);
    CAudioStreamToStreams empty(&silentInput);
    CAudioStream target(output.data(), 2 * n);
    CAudioStreamToStreams outputs(&target);
    EXPECT_EQ(resampler.Process(empty, outputs, n, 2.0), 0);
}

TEST(ResamplerTest, AnInvalidRatioProducesNothing)
{
    CResampler resampler(1, 1);
    // The output holds 512 * 300 frames, so a result of 0 comes from the ratio and not from a
    // short buffer.
    CResamplerChannels in(1, 512, 0.5f), out(1, 512 * 300, 3.0f);
    auto inputs = in.View();
    auto outputs = out.View();
    EXPECT_EQ(resampler.Process(inputs, outputs, 512, 300.0), 0);
    EXPECT_EQ(resampler.GetLatency(300.0), -1.0);
    EXPECT_EQ(resampler.GetLatency(NAN), -1.0);
    EXPECT_EQ(resampler.GetLatency(0.0), -1.0);
}

TEST(ResamplerTest, LatencyCallFramesFollowTheRatio)
{
    // Both counts are whole frames in the proportion of the ratio: 0.25 pairs 4 in with 1 out. At
    // 300 the proportion no longer holds, and the counts stop at 256 in and 1024 out.
    const struct
    {
        double ratio;
        int in, out;
    } cases[] = {{4.0, 4, 16}, {0.25, 4, 1}, {1.0, 1, 1}, {2.0, 2, 4}, {300.0, 256, 1024}, {1.0 / 256, 256, 1}};
    for (const auto& c : cases) {
        int in = 0, out = 0;
        CResampler::GetLatencyCallFrames(c.ratio, in, out);
        EXPECT_EQ(in, c.in) << c.ratio;
        EXPECT_EQ(out, c.out) << c.ratio;
    }
}

TEST(ResamplerTest, LatencyIsMeasuredPerConverter)
{
    // Without channels there is nothing to measure, and the answer is 0 rather than the -1 of an
    // invalid ratio.
    CResampler none(0, 1);
    EXPECT_EQ(none.GetLatency(2.0), 0.0);

    for (double ratio : {4.0, 2.0, 0.5, 0.25}) {
        CResampler resampler(2, 1);
        const double latency = resampler.GetLatency(ratio);
        EXPECT_GT(latency, 0.0) << ratio;
        EXPECT_LT(latency, 4096.0) << ratio;
    }
    // The better converter is the longer filter.
    CResampler fast(1, 0), best(1, 2);
    EXPECT_LT(fast.GetLatency(2.0), best.GetLatency(2.0));
}
