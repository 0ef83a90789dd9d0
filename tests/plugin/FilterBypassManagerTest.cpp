/*
 * Checks the switch between a filter's output and the dry input, which is delayed to match the
 * filter's latency. Position 1 is the filter alone, 0 the dry path alone, and a crossfade moves
 * between them. CRun feeds a signal computed from a running sample index, so the expected output
 * of any sample can be calculated from its time. Init comes before processing, while SetBypass may
 * come earlier; a bypass set before the first block applies without a crossfade.
 */
#include "plugin/FilterBypassManager.h"

#include "dsp/BaseCoreDSPFilter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/IOConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Tessik::Audio::DSP;

namespace {

// Passes its input through unchanged and reports whatever latency the test gives it.
class CPassThrough : public CBaseCoreDSPFilter
{
public:
    CPassThrough(int inputs, int outputs) : m_config(inputs, outputs), m_process(inputs, outputs) {}
    IFilter* Clone() const override { return new CPassThrough(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_product; }
    const IProcessInfo* GetDefaultIOConfiguration() const override { return &m_process; }
    const IIOConfiguration* GetCurrentIOConfiguration() const override { return &m_config; }
    std::int32_t GetLatency() const override { return latency; }
    void ProcessBuffers(const Tessik::Containers::IConstVector<IAudioStream>& inputs,
                        Tessik::Containers::IVector<IAudioStream>& outputs, std::int32_t n,
                        const IConstFilterPropertiesVariations*) override
    {
        largest = std::max(largest, static_cast<int>(n));
        // Copies without delay even when a latency is reported. With a latency the active and
        // bypassed outputs therefore differ in time, which lets tests tell which path they hear.
        CAudioStreams::Copy(inputs, outputs, n);
    }
    // Counts the calls, then forwards them so that IsBypassed keeps working.
    void SetBypassed(bool bypassed) override
    {
        ++bypassCalls;
        CBaseCoreDSPFilter::SetBypassed(bypassed);
    }

    int latency = 0;
    int bypassCalls = 0;
    // The longest block the filter was handed.
    int largest = 0;

private:
    CIOConfiguration m_config;
    CProcessInfo m_process;
    CFilterProductInfo m_product;
};

// A block of channels over vectors.
struct CBlock
{
    // The members depend on each other in this order: the streams point into data, and view points
    // at the streams. A copied block would still refer to the original's buffers.
    std::vector<std::vector<float>> data;
    std::vector<CAudioStream> streams;
    CAudioStreams view;
    CBlock(int channels, int n)
        : data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(n))),
          streams(static_cast<std::size_t>(channels)), view(channels, streams.data())
    {
        for (int c = 0; c < channels; ++c)
            streams[static_cast<std::size_t>(c)] = CAudioStream(data[static_cast<std::size_t>(c)].data(), n);
    }
};

// A ramp signal, different on each channel.
float Signal(int channel, long t)
{
    // A sine of amplitude 0.25 that advances 0.01 radians a sample. Each channel is shifted by one
    // radian, so swapped channels would be noticed.
    return 0.25f * std::sin(0.01f * static_cast<float>(t) + static_cast<float>(channel));
}

struct CRun
{
    CFilterBypassManager manager;
    // Time of the next sample, counted over all blocks of the run.
    long t = 0;
    // Processes n samples of the signal; out receives the outputs.
    void Block(CPassThrough& filter, int inputs, int outputs, int n, std::vector<std::vector<float>>* out = nullptr)
    {
        CBlock in(inputs, n), o(outputs, n);
        for (int c = 0; c < inputs; ++c)
            for (int s = 0; s < n; ++s)
                in.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] = Signal(c, t + s);
        CFilterProcessData block;
        block.inputs = &in.view;
        block.outputs = &o.view;
        block.sampleCount = n;
        (void)filter;
        manager.Process(block);
        // Advanced after processing, so a test that needs the time of a block's first sample must
        // read t before calling Block.
        t += n;
        if (out != nullptr)
            *out = o.data;
    }
};

} // namespace

TEST(FilterBypassManager, CrossfadeLengths)
{
    struct Case
    {
        double rate;
        int latency;
        int samples;
    };
    // The fade lasts 10 ms or the latency, whichever is longer: 48000 * 0.01 = 480 samples, but
    // 1024 with that latency. At 44100 a latency of 100 is below 441 and changes nothing.
    for (const Case c : {Case{48000, 0, 480}, Case{44100, 0, 441}, Case{48000, 1024, 1024}, Case{44100, 100, 441}}) {
        CPassThrough filter(2, 2);
        filter.latency = c.latency;
        CRun run;
        run.manager.SetCrossfadeTime(10.0);
        run.manager.Init(&filter, c.rate, 64);
        // Gets the first block out of the way, since a bypass set before it would jump instead of
        // fading.
        run.Block(filter, 2, 2, 1);
        for (bool bypass : {true, false}) {
            run.manager.SetBypass(bypass);
            int samples = 0;
            // One-sample blocks make the count exact. The limit of 5000 ends the loop if the fade
            // never settles.
            while (!run.manager.IsSteady() && samples < 5000) {
                run.Block(filter, 2, 2, 1);
                ++samples;
            }
            EXPECT_EQ(c.samples, samples) << c.rate << " " << c.latency << " " << bypass;
            EXPECT_EQ(bypass ? 0.0f : 1.0f, run.manager.GetPosition());
        }
    }
}

TEST(FilterBypassManager, PassThroughFilterOutputNeverChanges)
{
    CPassThrough filter(2, 2);
    CRun run;
    run.manager.SetCrossfadeTime(10.0);
    run.manager.Init(&filter, 48000, 256);
    std::vector<std::vector<float>> out;
    for (int block = 0; block < 12; ++block) {
        // The fade takes 480 samples. Block 2 brings the position down to about 0.79, and block 3
        // brings it back to 1. The fade begun in block 6 ends 80 samples into block 10, so the
        // last block is fully bypassed.
        if (block == 2)
            run.manager.SetBypass(true);
        if (block == 3)
            run.manager.SetBypass(false); // halfway: reverses from where it is
        if (block == 6)
            run.manager.SetBypass(true);
        const long start = run.t;
        run.Block(filter, 2, 2, 100, &out);
        // Without latency both paths carry the same signal, so any mix of them must equal the
        // input. The tolerance covers the rounding of the mix.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 100; ++s)
                ASSERT_NEAR(Signal(c, start + s), out[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)], 1e-6)
                    << block << " " << c << " " << s;
    }
    EXPECT_TRUE(run.manager.IsSteady());
    EXPECT_FALSE(run.manager.IsActive());
}

TEST(FilterBypassManager, ReversalContinuesFromTheCurrentPosition)
{
    CPassThrough filter(1, 1);
    CRun run;
    run.manager.SetCrossfadeTime(10.0);
    run.manager.Init(&filter, 48000, 256);
    run.Block(filter, 1, 1, 10);
    run.manager.SetBypass(true);
    run.Block(filter, 1, 1, 100);
    const float halfway = run.manager.GetPosition();
    // 100 of 480 samples leave the position at 0.7917. Ten samples after the reversal it must be
    // 0.8125; a fade restarted from either end would miss that.
    EXPECT_NEAR(1.0f - 100.0f / 480.0f, halfway, 1e-4);
    run.manager.SetBypass(false);
    run.Block(filter, 1, 1, 10);
    EXPECT_NEAR(halfway + 10.0f / 480.0f, run.manager.GetPosition(), 1e-4);
}

TEST(FilterBypassManager, BypassedOutputIsTheLatencyCompensatedDryInput)
{
    struct Case
    {
        int inputs;
        int outputs;
        int latency;
        int blockSize;
        int announced;
    };
    // Blocks longer than announced, a zero announced size and a mono input on stereo outputs.
    for (const Case c : {Case{2, 2, 0, 100, 100}, Case{2, 2, 37, 100, 100}, Case{1, 2, 16, 64, 64},
                         Case{2, 2, 37, 500, 64}, Case{2, 2, 5, 3000, 0}}) {
        CPassThrough filter(c.inputs, c.outputs);
        filter.latency = c.latency;
        CRun run;
        run.manager.SetCrossfadeTime(10.0);
        run.manager.SetBypass(true); // before the first block: no crossfade
        run.manager.Init(&filter, 48000, c.announced);
        EXPECT_EQ(c.latency, run.manager.GetLatency());
        std::vector<std::vector<float>> out;
        // Several blocks, so that the delayed samples carried from one block into the next are
        // checked too.
        for (int block = 0; block < 3; ++block) {
            const long start = run.t;
            run.Block(filter, c.inputs, c.outputs, c.blockSize, &out);
            for (int o = 0; o < c.outputs; ++o) {
                // A mono input feeds both outputs.
                const int channel = c.inputs == 1 ? 0 : o;
                for (int s = 0; s < c.blockSize; ++s) {
                    // With a latency of 37, the first 37 outputs are silence and output 37 is the
                    // signal's sample 0.
                    const long t = start + s - c.latency;
                    const float expected = t >= 0 ? Signal(channel, t) : 0.0f;
                    // Exact comparison is possible because a settled bypass copies the input
                    // without mixing.
                    ASSERT_EQ(expected, out[static_cast<std::size_t>(o)][static_cast<std::size_t>(s)])
                        << c.latency << " " << c.blockSize << " output " << o << " sample " << s;
                }
            }
        }
    }
}

TEST(FilterBypassManager, LongBlocksWhileCrossfadingAndLatencyGrowth)
{
    CPassThrough filter(2, 2);
    filter.latency = 8;
    CRun run;
    run.manager.SetCrossfadeTime(10.0);
    run.manager.Init(&filter, 48000, 32);
    run.Block(filter, 2, 2, 32);
    run.manager.SetBypass(true);
    // The block is far longer than the 32 samples announced and also than the 480-sample fade, so
    // the fade has to run to its end inside it.
    run.Block(filter, 2, 2, 1000);
    EXPECT_TRUE(run.manager.IsSteady());
    EXPECT_EQ(0.0f, run.manager.GetPosition());

    // More latency than prepared: the dry path keeps what it was prepared for and asks for a preparation.
    filter.latency = 4000;
    std::vector<std::vector<float>> out;
    const long start = run.t;
    run.Block(filter, 2, 2, 32, &out);
    EXPECT_EQ(8, run.manager.GetLatency());
    // Asking takes the request away, so the second call returns false and one growth leads to one
    // preparation.
    EXPECT_TRUE(run.manager.TakePreparationRequest());
    EXPECT_FALSE(run.manager.TakePreparationRequest());
    // Still delayed by the prepared 8 samples, not by the 4000 now reported.
    EXPECT_EQ(Signal(0, start - 8), out[0][0]);

    // Less latency is taken at once.
    filter.latency = 2;
    run.Block(filter, 2, 2, 32);
    EXPECT_EQ(2, run.manager.GetLatency());
    run.manager.Init(&filter, 48000, 32);
    EXPECT_EQ(2, run.manager.GetLatency());
}

// Hosts send longer blocks than they announced: the filter, prepared for 64 samples, never gets more, in
// every state, and the signal comes through as it would in blocks of the announced size.
TEST(FilterBypassManager, OverLongBlocksReachTheFilterInSlicesOfThePreparedSize)
{
    for (const int factor : {2, 8, 16}) {
        for (const bool bypassed : {false, true}) {
            SCOPED_TRACE(testing::Message() << factor << "x, bypassed " << bypassed);
            CPassThrough filter(2, 2);
            filter.latency = 4;
            CRun run;
            run.manager.Init(&filter, 48000, 64);
            // Set before the first block, so the bypass applies at once and IsSteady holds below.
            run.manager.SetBypass(bypassed);
            run.Block(filter, 2, 2, 64);
            std::vector<std::vector<float>> out;
            const long start = run.t;
            run.Block(filter, 2, 2, 64 * factor, &out);
            EXPECT_LE(filter.largest, 64);
            EXPECT_TRUE(run.manager.IsSteady());
            // Bypassed, the dry input arrives delayed by the latency; active, the filter passes it through.
            const int delay = bypassed ? 4 : 0;
            // A step of 61 does not divide evenly into slices of 64, so the checked samples fall
            // at different places within them. Bypassed, the first one is Signal(1, 64 - 4).
            for (int s = 0; s < 64 * factor; s += 61)
                ASSERT_EQ(out[1][static_cast<std::size_t>(s)], Signal(1, start + s - delay)) << s;
        }
    }
}

TEST(FilterBypassManager, TheFilterHearsTheBypassStateAtInitAndOnEachChangeOnly)
{
    CPassThrough filter(2, 2);
    CRun run;
    run.manager.SetBypass(true); // before the filter is known
    run.manager.Init(&filter, 48000, 64);
    EXPECT_TRUE(filter.IsBypassed());
    // Init passes on the state set earlier, in a single call.
    EXPECT_EQ(filter.bypassCalls, 1);
    struct Step
    {
        bool bypass;
        int calls;
    };
    // The counts are totals that include the call from Init. Repeating a state adds nothing: true
    // stays at 1, the first false makes 2, and the return to true makes 3.
    const Step steps[] = {{true, 1}, {true, 1}, {false, 2}, {false, 2}, {false, 2}, {true, 3}};
    for (const Step& step : steps) {
        run.manager.SetBypass(step.bypass);
        run.Block(filter, 2, 2, 64);
        EXPECT_EQ(filter.IsBypassed(), step.bypass);
        EXPECT_EQ(filter.bypassCalls, step.calls);
    }
}

TEST(FilterBypassManager, WithoutAFilterNothingHappens)
{
    CFilterBypassManager manager;
    CFilterProcessData block;
    // Neither Init nor buffers were given, so Process has to return before it touches either.
    manager.Process(block);
    EXPECT_FALSE(manager.ProcessSilentInput(block));
}
