/*
 * Drives a CTestFilter through Init and then through blocks of sound or silence, and judges it by
 * the counters and last values its hooks leave behind. CBlock lends the filter sample buffers that
 * start out as ones, so a zero in an output shows what the filter wrote. Process takes a block as
 * sound and clears the silent state, while ProcessSilentInput takes it as silence and either runs
 * the filter on or skips it and zeroes the outputs. That choice depends on the tail, pending
 * activity and MIDI events, and on the silent samples counted since the last sound. Init comes
 * before the first block in the tests that process.
 */
#include "HeapCounter.h"
#include "TestFilter.h"

#include "dsp/AudioStream.h"
#include "dsp/BufferMIDITarget.h"
#include "dsp/FilterPropertiesVariations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Tessik::Audio::DSP;
using TestDSP::CTestFilter;

// Larger than the blocks used here, 32 to 100 samples, so that a write past the end of a block
// lands in memory a test can still look at.
constexpr int kBufferSize = 128;

// Two channels of kBufferSize samples over buffers of its own.
struct CChannels
{
    explicit CChannels(float value = 1.0f)
    {
        Fill(value);
        // The streams refer to this object's own buffers, so a copied CChannels would still point
        // into the original.
        for (int c = 0; c < 2; ++c)
            streams[c] = CAudioStream(buffers[c], kBufferSize);
    }
    void Fill(float value)
    {
        for (auto& buffer : buffers)
            for (float& sample : buffer)
                sample = value;
    }
    // The number of leading samples of every channel that are zero.
    int LeadingZeros() const
    {
        // Starts at the full length and takes the shortest run of zeros, so one channel left
        // unzeroed is enough to lower the result: runs of 100 and 128 give 100.
        int zeros = kBufferSize;
        for (const auto& buffer : buffers) {
            int i = 0;
            while (i < kBufferSize && buffer[i] == 0.0f)
                ++i;
            zeros = std::min(zeros, i);
        }
        return zeros;
    }

    float buffers[2][kBufferSize];
    CAudioStream streams[2];
    CAudioStreams vector{2, streams};
};

// Keeps the channels and the process data that points at them together. The pointers lead to this
// object's own members, so it must stay in place and outlive the calls that use data.
struct CBlock
{
    explicit CBlock(int n, bool withOutputs = true)
    {
        data.inputs = &inputs.vector;
        // Without outputs the pointer keeps its default, which is how a test presents a block that
        // has nowhere to write.
        if (withOutputs)
            data.outputs = &outputs.vector;
        // The count may be smaller than the buffers but must not exceed kBufferSize.
        data.sampleCount = n;
    }

    CChannels inputs;
    CChannels outputs;
    CFilterProcessData data;
};

// The default of -1 leaves a choice to the filter: the Main configuration for the index, and the
// configuration's own count for the channels.
CFilterInitSetup InitSetup(int maxBlockSize = kBufferSize, int index = -1, int inputs = -1, int outputs = -1)
{
    CFilterInitSetup setup;
    setup.maxBlockSize = maxBlockSize;
    setup.ioConfigurationIndex = index;
    setup.inputChannels = inputs;
    setup.outputChannels = outputs;
    return setup;
}

TEST(BaseCoreDSPFilterTest, InitLimitsChannelsToTheConfiguration)
{
    struct Case
    {
        // A request is capped by the configuration: 4 inputs on Main's 2 give 2, and 2 on Mono
        // give 1. Zero is a real request and stays 0, unlike -1. An index outside the list, such
        // as 5 or -7, falls back to Main.
        int index, inputs, outputs, expectedInputs, expectedOutputs;
        const char* configuration;
    } cases[] = {
        {-1, 4, 3, 2, 2, "Main"}, {-1, -1, -1, 2, 2, "Main"}, {-1, 1, 0, 1, 0, "Main"},
        {0, 2, -1, 1, 1, "Mono"}, {5, -1, 1, 2, 1, "Main"},   {-7, -1, -1, 2, 2, "Main"},
    };
    for (const Case& c : cases) {
        CTestFilter filter;
        filter.Init(44100, InitSetup(kBufferSize, c.index, c.inputs, c.outputs));
        EXPECT_EQ(filter.GetInputChannelCount(), c.expectedInputs) << c.index << " " << c.inputs;
        EXPECT_EQ(filter.GetOutputChannelCount(), c.expectedOutputs) << c.index << " " << c.outputs;
        EXPECT_STREQ(filter.GetCurrentIOConfiguration()->GetName(), c.configuration) << c.index;
        // The index is reported as it was asked for, even where the fallback was used, so 5 stays
        // 5 while the configuration is Main.
        EXPECT_EQ(filter.GetSelectedIOConfigurationIndex(), c.index);
    }
}

TEST(BaseCoreDSPFilterTest, InitTellsTheHookWhatChanged)
{
    // One filter takes all five calls, because the changed flag compares a setup with the one
    // before it. Apart from the first call and the identical second, one value differs at a time:
    // block size, rate, then input count.
    CTestFilter filter;
    filter.Init(44100, InitSetup());
    EXPECT_TRUE(filter.lastChanged);
    filter.Init(44100, InitSetup());
    EXPECT_FALSE(filter.lastChanged);
    filter.Init(44100, InitSetup(64));
    EXPECT_TRUE(filter.lastChanged);
    filter.Init(48000, InitSetup(64));
    EXPECT_TRUE(filter.lastChanged);
    filter.Init(48000, InitSetup(64, -1, 1));
    EXPECT_TRUE(filter.lastChanged);
    // The init and reset hooks run on the unchanged second call too, hence five and not four.
    EXPECT_EQ(filter.initCalls, 5);
    EXPECT_EQ(filter.resetCalls, 5);
    EXPECT_EQ(filter.GetSampleRate(), 48000);
    EXPECT_EQ(filter.GetMaxBlockSize(), 64);

    CTestFilter defaults({0.25});
    CFilterInitSetup reset = InitSetup();
    // With this flag Init sends the default values through the parameter hook, so the 0.25 arrives
    // without any block.
    reset.resetToDefaults = true;
    defaults.Init(44100, reset);
    EXPECT_EQ(defaults.paramCalls, std::vector<double>{0.25});
}

TEST(BaseCoreDSPFilterTest, ZeroTailSkipsTheFirstSilentBlock)
{
    CTestFilter filter;
    filter.Init(44100, InitSetup());
    // Only 100 of the 128 samples belong to the block; the other 28 serve as a guard.
    CBlock block(100);
    EXPECT_TRUE(filter.Process(block.data));
    EXPECT_EQ(filter.processCalls, 1);
    EXPECT_EQ(filter.bufferCalls, 1);
    EXPECT_TRUE(filter.IsAudioProcessed());
    EXPECT_FALSE(filter.NeedsProcessing(block.data));

    // The input buffers still hold ones, so the silence comes from the call made and is not
    // measured from the samples.
    EXPECT_FALSE(filter.ProcessSilentInput(block.data));
    EXPECT_EQ(filter.processCalls, 1);
    EXPECT_EQ(filter.skipCalls, 1);
    EXPECT_EQ(filter.lastSkip, 100);
    EXPECT_EQ(block.outputs.LeadingZeros(), 100);
    // The first sample after the block keeps its value, so the skip clears exactly sampleCount
    // samples.
    EXPECT_EQ(block.outputs.buffers[1][100], 1.0f);
    EXPECT_TRUE(filter.IsInputSilent());
    EXPECT_EQ(filter.GetSilentSampleCount(), 100);

    // Sound again clears the silent state.
    EXPECT_TRUE(filter.Process(block.data));
    EXPECT_FALSE(filter.IsInputSilent());
    EXPECT_EQ(filter.GetSilentSampleCount(), 0);
}

TEST(BaseCoreDSPFilterTest, TailKeepsSilentBlocksProcessed)
{
    struct Case
    {
        // A silent block is processed while the silent samples before it are fewer than the tail.
        // With 150 the counts 0 and 100 pass and 200 does not; with 100 only 0 passes. With -1 the
        // tail does not run out in the blocks tried.
        int tail;
        std::vector<bool> processed; // silent blocks of 100 samples after one block with sound
    } cases[] = {
        {-1, {true, true, true, true}},
        {150, {true, true, false, false}},
        {100, {true, false, false}},
    };
    for (const Case& c : cases) {
        CTestFilter filter;
        filter.SetTailSize(c.tail);
        filter.Init(44100, InitSetup());
        CBlock block(100);
        // Right after Init nothing was processed, so there is no tail to finish.
        EXPECT_FALSE(filter.ProcessSilentInput(block.data)) << c.tail;
        // This block starts the tail and sets the silent count back to zero, so the silent block
        // before it does not add to the total checked at the end.
        filter.Process(block.data);
        for (size_t i = 0; i < c.processed.size(); ++i) {
            const int before = filter.processCalls;
            // Refilled for each round, as zeros left by an earlier skipped block would otherwise
            // pass for this one's.
            block.outputs.Fill(1.0f);
            EXPECT_EQ(filter.ProcessSilentInput(block.data), c.processed[i]) << c.tail << " block " << i;
            EXPECT_EQ(filter.processCalls - before, c.processed[i] ? 1 : 0) << c.tail << " block " << i;
            if (c.processed[i])
                EXPECT_EQ(filter.lastInputs, 2) << "silent streams for the configuration's inputs";
            else
                EXPECT_EQ(block.outputs.LeadingZeros(), 100);
        }
        // Skipped blocks count as well as processed ones: a tail of 100 with three blocks ends at
        // 300.
        EXPECT_EQ(filter.GetSilentSampleCount(), 100 * std::int64_t(c.processed.size())) << c.tail;
    }
}

TEST(BaseCoreDSPFilterTest, SilentBlockWithoutOutputsDoesNothing)
{
    CTestFilter filter;
    filter.Init(44100, InitSetup());
    CBlock block(100, false);
    EXPECT_FALSE(filter.ProcessSilentInput(block.data));
    EXPECT_TRUE(filter.IsInputSilent());
    // The silent flag is set, but the count does not advance when there is nowhere to write.
    EXPECT_EQ(filter.GetSilentSampleCount(), 0);
    EXPECT_EQ(filter.skipCalls, 0);

    // Without outputs a sound block reaches the hook but not the buffers.
    EXPECT_TRUE(filter.Process(block.data));
    EXPECT_EQ(filter.processCalls, 1);
    EXPECT_EQ(filter.bufferCalls, 0);
}

TEST(BaseCoreDSPFilterTest, PendingActivityAndMIDIKeepProcessing)
{
    CTestFilter filter;
    filter.Init(44100, InitSetup());
    CBlock block(64);
    EXPECT_FALSE(filter.NeedsProcessing(block.data));
    filter.pending = true;
    EXPECT_TRUE(filter.NeedsProcessing(block.data));
    // Pending activity overrides the tail: this filter has none to finish, yet the silent block is
    // processed.
    EXPECT_TRUE(filter.ProcessSilentInput(block.data));
    // Cleared so that the MIDI events alone decide the checks that follow.
    filter.pending = false;

    Tessik::Audio::MIDI::CBufferMIDITarget midi(4);
    block.data.midiInput = &midi.GetEvents();
    filter.acceptsMIDI = true;
    EXPECT_FALSE(filter.NeedsProcessing(block.data)); // no event
    midi.SendEvent(Tessik::Audio::MIDI::CMIDIEvent());
    block.data.midiInput = &midi.GetEvents();
    EXPECT_TRUE(filter.NeedsProcessing(block.data));
    // The event is still in the block, so the answer now depends only on whether the filter
    // accepts MIDI.
    filter.acceptsMIDI = false;
    EXPECT_FALSE(filter.NeedsProcessing(block.data));
}

TEST(BaseCoreDSPFilterTest, ValuesReachTheParameterHook)
{
    CTestFilter filter({0, 0});
    filter.Init(44100, InitSetup());
    CFilterPropertiesVariations changes;
    changes.Prepare(filter, 1);
    changes.GetStartSet().GetParamsValues().SetValue(0, 1);
    // A value is set together with its dirty mark, which tells the filter that the value has
    // changed.
    changes.GetStartSet().GetDirty(kParamsKind).Get(0).SetDirty();
    changes.GetEndSet().GetParamsValues().SetValue(0, 2);
    changes.GetEndSet().GetDirty(kParamsKind).Get(0).SetDirty();
    CBlock block(32);
    block.data.valueChanges = &changes;
    // A skipped block applies the start values, then the end values.
    EXPECT_FALSE(filter.ProcessSilentInput(block.data));
    EXPECT_EQ(filter.paramCalls, (std::vector<double>{1, 2}));

    CTestFilter strings({0}, 1);
    CFilterProperties onlyStrings;
    onlyStrings.ResizeToFilter(strings);
    // Only the string is marked, so applying the set must leave the parameter hook uncalled.
    onlyStrings.GetDirty(kStringsKind).Get(0).SetDirty();
    strings.ApplyInputValues(onlyStrings);
    EXPECT_TRUE(strings.paramCalls.empty());
}

TEST(BaseCoreDSPFilterTest, SharedEmptyOutputs)
{
    CTestFilter a;
    CTestFilter b;
    // Addresses are compared, not contents: two filters hand out the very same empty object, while
    // different kinds of output, such as parameters and secondary parameters, have separate ones.
    EXPECT_EQ(&a.GetOutputParamsValues(), &b.GetOutputParamsValues());
    EXPECT_EQ(&a.GetSecondaryParamsValues(), &b.GetSecondaryParamsValues());
    EXPECT_NE(&a.GetOutputParamsValues(), &a.GetSecondaryParamsValues());
    EXPECT_EQ(&a.GetOutputStringsValues(), &b.GetOutputStringsValues());
    EXPECT_EQ(&a.GetOutputCurvesValues(), &b.GetOutputCurvesValues());
    EXPECT_EQ(&a.GetOutputCurvesDirty(), &b.GetOutputCurvesDirty());
    EXPECT_NE(&a.GetOutputCurvesDirty(), &a.GetOutputStringsDirty());
    EXPECT_EQ(a.GetOutputParamsValues().GetCount() + a.GetOutputStringsValues().GetCount() +
                  a.GetOutputCurvesValues().GetCount() + a.GetOutputSurfacesValues().GetCount() +
                  a.GetOutputCustomPropertiesValues().GetCount() + a.GetOutputSurfacesDirty().GetCount() +
                  a.GetOutputCustomPropertiesDirty().GetCount(),
              0);
    EXPECT_EQ(a.GetOutputDataSync(), nullptr);
    EXPECT_EQ(a.GetExtraIndex(), -1);
    EXPECT_FALSE(a.HandlesBypass());
}

TEST(BaseCoreDSPFilterTest, CloneAndDescriptionCopies)
{
    CTestFilter filter({0.5, 1});
    std::unique_ptr<IFilter> clone(filter.Clone());
    // Changed after the clone was made, so a clone sharing the descriptions would read 9 where 0.5
    // is expected.
    filter.GetInputParams().GetElement(0).SetDefault(9);
    ASSERT_EQ(clone->GetInputParamsInfo().GetCount(), 2);
    EXPECT_EQ(clone->GetInputParamsInfo().Get(0).GetDefault(), 0.5);
    EXPECT_STREQ(clone->GetProductInfo().GetName(), "Test Filter");

    CTestFilter other;
    // Taken after the change, so the new default of 9 must come across with both descriptions.
    other.SetInputParamsInfo(filter.GetInputParamsInfo());
    ASSERT_EQ(other.GetInputParamsInfo().GetCount(), 2);
    EXPECT_EQ(other.GetInputParamsInfo().Get(0).GetDefault(), 9);
}

// After initialisation the block path, the hand-over and the value application allocate nothing.
TEST(BaseCoreDSPFilterTest, ProcessingPathDoesNotAllocate)
{
    CTestFilter filter({0, 0}, 1);
    // With blocks of 100 samples, a round's three silent blocks begin at counts 0, 100 and 200:
    // two are processed and the third is skipped, so one round covers both paths.
    filter.SetTailSize(150);
    filter.Init(44100, InitSetup());
    CFilterPropertiesVariations handOver;
    handOver.Prepare(filter, 1);
    handOver.PrepareWithDefaults(filter, 1);
    handOver.Commit(true);
    const double limit[] = {0.001, 0};
    const CParamsValues increase(2, limit);
    // Made before counting starts, since creating it allocates. The test keeps its own reference
    // until the release after the loop.
    IStringItem* text = new CStringItem(new Tessik::Core::CCharString("new text"));
    CBlock block(100);
    CBlock silent(100);
    silent.inputs.Fill(0.0f);

    // Starts at a value that fails the check, and lives outside the block so that the result
    // outlasts the counter.
    int allocations = -1;
    {
        CHeapCounter counter;
        for (int round = 0; round < 4; ++round) {
            // Fetched again in each round because a Commit lies between, after which the start set
            // holds what was the end set's.
            CFilterProperties& end = handOver.GetEndSet();
            end.GetParamsValues().SetValue(0, 1);
            end.GetDirty(kParamsKind).Get(0).SetDirty();
            end.GetStringsValues().SetValue(0, text);
            end.GetDirty(kStringsKind).Get(0).SetDirty();
            handOver.GetStartSet().ClearDirty();
            handOver.ComputeVariations(100, &increase, nullptr);
            block.data.valueChanges = &handOver;
            filter.ApplyInputValues(*handOver.GetStartValues());
            filter.ApplyInputValues(*handOver.GetEndValues());
            filter.Process(block.data);
            handOver.Commit(true);
            silent.data.valueChanges = nullptr;
            filter.ProcessSilentInput(silent.data); // processed: the tail runs
            filter.ProcessSilentInput(silent.data);
            filter.ProcessSilentInput(silent.data); // skipped
            filter.NeedsProcessing(silent.data);
            filter.UpdateOutputValues();
        }
        // Read before the counter's scope closes, and before the expectations below, whose own
        // allocations must not count.
        allocations = counter.GetAllocations();
    }
    text->Release();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(filter.skipCalls, 0);
    // Four rounds give four blocks with sound, so a higher number shows that tail blocks were
    // processed while allocations were counted.
    EXPECT_GT(filter.processCalls, 4);
    // The last Commit made the end values the new start values, and the string is the same item,
    // compared by address.
    EXPECT_EQ(handOver.GetStartValues()->GetStringsValues().GetValue(0), text);
}

} // namespace
