// The stereo filter made of two mono filters: doubled descriptions, the channel split, the forwarding
// rules and the value views that follow the inner filters.
#include "dsp/StereoFromMonoFilter.h"

#include "DescriptionNames.h"
#include "MonoTestFilter.h"
#include "StreamChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Audio::DSP;
using TestDSP::CMonoTestFilter;
using CStereo = TStereoFromMonoFilter<CMonoTestFilter>;

// The arguments 1, 2 choose B and C out of four entries. A stays in front and D behind; between
// them come both (L) copies and then both (R) copies, so the list grows from 4 to 6. With no range
// given, all four entries are doubled, to 8.
TEST(MonoToStereoInfoTest, DoublesTheChosenRangeWithSuffixes)
{
    CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                      Containers::IConstVector<DataModel::Objects::IConstParamInfo>>
        mono(4);
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        mono.GetElement(i).SetName(names[i]);
        mono.GetElement(i).SetComment("kept");
    }
    TMonoToStereoInfo<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> partial(mono, 1, 2);
    EXPECT_EQ(Names(partial), (std::vector<std::string>{"A", "B (L)", "C (L)", "B (R)", "C (R)", "D"}));
    // Index 4 is "C (R)", an entry of the second copy, so this shows that the right-hand
    // duplicates carry the other fields along and only the name changes.
    EXPECT_STREQ(partial.Get(4).GetComment(), "kept");

    TMonoToStereoInfo<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> all(mono);
    EXPECT_EQ(Names(all),
              (std::vector<std::string>{"A (L)", "B (L)", "C (L)", "D (L)", "A (R)", "B (R)", "C (R)", "D (R)"}));
    // Copies: the mono list may change afterwards.
    mono.GetElement(0).SetName("Z");
    EXPECT_STREQ(all.Get(0).GetName(), "A (L)");
}

TEST(StereoFromMonoFilterTest, DescribesBothChannels)
{
    CStereo stereo;
    EXPECT_EQ(Names(stereo.GetOutputParamsInfo()),
              (std::vector<std::string>{"Level (L)", "Peak (L)", "Level (R)", "Peak (R)"}));
    // Index 2 is "Level (R)", the first entry of the right half: with two outputs per mono filter,
    // right output k sits at 2 + k.
    EXPECT_STREQ(stereo.GetOutputParamsInfo().Get(2).GetUnit(), "dB");
    EXPECT_EQ(Names(stereo.GetOutputCurvesInfo()),
              (std::vector<std::string>{"Spectrum (L)", "Peaks (L)", "Spectrum (R)", "Peaks (R)"}));
    EXPECT_EQ(stereo.GetOutputStringsInfo().GetCount(), 0);
    EXPECT_EQ(stereo.GetSecondaryParamsInfo().GetCount(), 0);
    // The channels share one set of inputs.
    EXPECT_EQ(&stereo.GetInputParamsInfo(), &stereo.GetLeftFilter().GetInputParamsInfo());

    const IProcessInfo* configuration = stereo.GetDefaultIOConfiguration();
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(stereo.GetCurrentIOConfiguration(), configuration);
    EXPECT_STREQ(configuration->GetName(), "Main");
    // Stream names get no channel suffix, unlike the outputs and curves: the configuration lists
    // the mono stream twice, while the single input bus stays one.
    EXPECT_EQ(Names(configuration->GetInputs()), (std::vector<std::string>{"Mono In", "Mono In"}));
    EXPECT_EQ(Names(configuration->GetOutputs()), (std::vector<std::string>{"Mono Out", "Mono Out"}));
    EXPECT_EQ(configuration->GetInputBuses().GetCount(), 1);
    EXPECT_EQ(configuration->GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(stereo.GetOutputDataSync(), nullptr);
}

TEST(StereoFromMonoFilterTest, InitSplitsTheChannelCounts)
{
    // Each row is the channel count given to the stereo filter and the count each mono filter must
    // receive. 3 and 2 both become 1, but -1 has to arrive as -1: plain integer halving would turn
    // it into 0, which is a different request, as the last row shows.
    const struct
    {
        int asked, passed;
    } cases[] = {{3, 1}, {2, 1}, {-1, -1}, {0, 0}};
    for (const auto& c : cases) {
        CStereo stereo;
        CFilterInitSetup setup;
        setup.inputChannels = c.asked;
        setup.outputChannels = c.asked;
        setup.maxBlockSize = 64;
        stereo.Init(48000.0, setup);
        for (CMonoTestFilter* mono : {&stereo.GetLeftFilter(), &stereo.GetRightFilter()}) {
            // This has to be an ASSERT, since the next lines read element 0. Exactly one setup
            // also means that the stereo Init reached each inner filter once.
            ASSERT_EQ(mono->initSetups.size(), 1u);
            EXPECT_EQ(mono->initSetups[0].inputChannels, c.passed) << c.asked;
            EXPECT_EQ(mono->initSetups[0].outputChannels, c.passed) << c.asked;
            EXPECT_EQ(mono->initSetups[0].maxBlockSize, 64);
            EXPECT_EQ(mono->GetSampleRate(), 48000.0);
        }
    }
}

TEST(StereoFromMonoFilterTest, ProcessGivesEachFilterItsChannel)
{
    CStereo stereo;
    // The output buffers start at zero, so the comparison with the input at the end holds only if
    // each inner filter really wrote its channel.
    CStreamChannels in(2, 4), out(2, 4);
    in.buffers[0] = {1, 2, 3, 4};
    in.buffers[1] = {5, 6, 7, 8};
    auto inputs = in.View();
    auto outputs = out.View();
    // Only the address of this int matters. It is passed as if it were an event list to check that
    // the pointer is handed on unchanged, so nothing in this test may read events through it.
    int midiMarker = 0;
    CFilterProcessData block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.sampleCount = 4;
    block.midiInput = reinterpret_cast<const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>*>(&midiMarker);
    stereo.Process(block);

    for (int c = 0; c < 2; ++c) {
        const auto& mono = c == 0 ? stereo.GetLeftFilter() : stereo.GetRightFilter();
        ASSERT_EQ(mono.blocks.size(), 1u);
        const auto& seen = mono.blocks[0];
        EXPECT_EQ(seen.inputs, 1);
        EXPECT_EQ(seen.outputs, 1);
        // Comparing addresses shows that each inner filter sees the caller's own stream object for
        // channel c, not a copy of it.
        EXPECT_EQ(seen.input, &inputs.Get(c));
        EXPECT_EQ(seen.output, &outputs.Get(c));
        EXPECT_EQ(seen.sampleCount, 4);
        EXPECT_EQ(seen.valueChanges, nullptr);
        EXPECT_EQ(seen.midiInput, &midiMarker);
        EXPECT_EQ(out.buffers[c], in.buffers[c]);
    }

    // A caller with one channel only leaves the right filter without streams.
    CStreamChannels one(1, 4);
    auto oneInput = one.View();
    block.inputs = &oneInput;
    block.outputs = nullptr;
    stereo.Process(block);
    // Index 1 is the second Process call. The missing output vector is seen as -1, while the right
    // filter's input count of 0 means a vector that exists but is empty, so the two cases stay
    // distinct.
    EXPECT_EQ(stereo.GetLeftFilter().blocks[1].inputs, 1);
    EXPECT_EQ(stereo.GetLeftFilter().blocks[1].outputs, -1);
    EXPECT_EQ(stereo.GetRightFilter().blocks[1].inputs, 0);
}

TEST(StereoFromMonoFilterTest, ProcessAnswersWhetherEitherFilterDid)
{
    CStereo stereo;
    CStreamChannels in(2, 2), out(2, 2);
    auto inputs = in.View();
    auto outputs = out.View();
    CFilterProcessData block{&inputs, &outputs, 2};
    EXPECT_FALSE(stereo.Process(block));
    // Now the right filter alone answers true, which must be enough for the pair.
    stereo.GetRightFilter().processResult = true;
    EXPECT_TRUE(stereo.Process(block));
    // Both calls reach the left filter as well: the answer of one filter must not keep the other
    // from seeing its block.
    EXPECT_EQ(stereo.GetLeftFilter().blocks.size(), 2u);
}

TEST(StereoFromMonoFilterTest, SilentInputSplitsOnlyTheOutputs)
{
    CStereo stereo;
    CFilterInitSetup setup;
    stereo.Init(44100.0, setup);
    // Filling the outputs with 9 makes the silence checks meaningful, because zeroed buffers would
    // look silent before anything ran.
    CStreamChannels out(2, 3, 9.0f);
    auto outputs = out.View();
    CFilterProcessData block;
    block.outputs = &outputs;
    block.sampleCount = 3;
    // Nothing to finish: both filters skip the block and silence their own output.
    EXPECT_FALSE(stereo.ProcessSilentInput(block));
    EXPECT_EQ(stereo.GetLeftFilter().skipped, 3);
    EXPECT_EQ(stereo.GetRightFilter().skipped, 3);
    EXPECT_TRUE(outputs.Get(0).IsSilent());
    EXPECT_TRUE(outputs.Get(1).IsSilent());
}

TEST(StereoFromMonoFilterTest, TailLatencyAndBypassCombineBothFilters)
{
    // The longer tail wins, except that -1 on either side makes the whole answer -1. A plain
    // maximum would give 100 for the pair 100, -1, so the tail needs its own rule.
    const struct
    {
        int left, right, tail;
    } tails[] = {{100, 200, 200}, {200, 100, 200}, {100, -1, -1}, {-1, 200, -1}, {0, 0, 0}};
    for (const auto& t : tails) {
        CStereo stereo;
        stereo.GetLeftFilter().tail = t.left;
        stereo.GetRightFilter().tail = t.right;
        // The latencies are the same numbers with the sides swapped, and here the plain maximum
        // does apply: for 100 and -1 the latency is 100 although the tail is -1.
        stereo.GetLeftFilter().latency = t.right;
        stereo.GetRightFilter().latency = t.left;
        EXPECT_EQ(stereo.GetTailSize(), t.tail) << t.left << ", " << t.right;
        EXPECT_EQ(stereo.GetLatency(), std::max(t.left, t.right));
    }

    CStereo stereo;
    EXPECT_FALSE(stereo.HandlesBypass());
    // Both filters must handle bypass for the pair to do so. The left is asked first, and its no
    // settles the matter, so the right filter has not been asked at all.
    EXPECT_EQ(stereo.GetRightFilter().bypassQuestions, 0);
    stereo.GetLeftFilter().handlesBypass = true;
    EXPECT_FALSE(stereo.HandlesBypass());
    stereo.GetRightFilter().handlesBypass = true;
    EXPECT_TRUE(stereo.HandlesBypass());

    stereo.GetLeftFilter().mixesDry = true;
    EXPECT_TRUE(stereo.MixesDryInput());
    // Mixing the dry input needs only one yes. The left filter has already given it, so again the
    // right is not asked.
    EXPECT_EQ(stereo.GetRightFilter().mixQuestions, 0);

    stereo.SetBypassed(true);
    EXPECT_TRUE(stereo.GetLeftFilter().IsBypassed());
    EXPECT_TRUE(stereo.GetRightFilter().IsBypassed());
    EXPECT_FALSE(stereo.PassesMIDIWhenBypassed());
    EXPECT_EQ(stereo.ProcessesOutputsInAudioThread(), 0);
    EXPECT_EQ(stereo.GetExtraInfo(), nullptr);
    EXPECT_EQ(stereo.GetExtraIndex(), -1);
}

TEST(StereoFromMonoFilterTest, ValueViewsFollowTheFiltersAfterPublishing)
{
    CStereo stereo;
    // Left output 1 appears at index 1 of the combined view, right output 0 at index 2 + 0 = 2.
    stereo.GetLeftFilter().SetOutput(1, 0.25);
    stereo.GetRightFilter().SetOutput(0, 0.5);
    stereo.UpdateOutputValues();
    EXPECT_EQ(stereo.GetLeftFilter().valueUpdates, 1);
    EXPECT_EQ(stereo.GetRightFilter().valueUpdates, 1);
    const auto& values = stereo.GetOutputParamsValues();
    ASSERT_EQ(values.GetCount(), 4);
    EXPECT_EQ(values.GetValue(1), 0.25);
    EXPECT_EQ(values.GetValue(2), 0.5);

    const auto& curves = stereo.GetOutputCurvesValues();
    ASSERT_EQ(curves.GetCount(), 4);
    // The reference to the curve view is taken once and used again after the next publication, so
    // the view must look up the right filter's current vector on each read and not keep a curve's
    // address.
    EXPECT_EQ(&curves.GetValue(3), &stereo.GetRightFilter().GetFunction(0, 1));
    stereo.UpdateOutputCurves();
    // Curve 3 is curve 1 of the vector the right filter hands out now.
    ASSERT_EQ(stereo.GetRightFilter().GetCurrentCurveSet(), 1);
    EXPECT_EQ(&curves.GetValue(3), &stereo.GetRightFilter().GetFunction(1, 1));
    EXPECT_EQ(curves.GetValue(0)(0.0), 3.0);

    // The dirty flags are the filters' own.
    auto& dirty = stereo.GetOutputCurvesDirty();
    ASSERT_EQ(dirty.GetCount(), 4);
    // Combined index 3 is the right filter's flag 1. The left filter's flag 1 is checked too,
    // since a view that mixed up the halves would set that one.
    dirty.Get(3).SetDirty();
    EXPECT_TRUE(stereo.GetRightFilter().GetOutputCurvesDirty().Get(1).IsDirty());
    EXPECT_FALSE(stereo.GetLeftFilter().GetOutputCurvesDirty().Get(1).IsDirty());
}

TEST(StereoFromMonoFilterTest, InputValuesReachBothFilters)
{
    CStereo stereo;
    CFilterProperties values;
    values.LoadDefaults(stereo);
    // Only index 1 is changed after loading the defaults, so the expected 1.0 is the default of
    // parameter 0, and both filters must get the complete set, not just the change.
    values.GetParamsValues().SetValue(1, 7.0);
    stereo.ApplyInputValues(values);
    EXPECT_EQ(stereo.GetLeftFilter().appliedParams, (std::vector<double>{1.0, 7.0}));
    EXPECT_EQ(stereo.GetRightFilter().appliedParams, (std::vector<double>{1.0, 7.0}));
}

TEST(StereoFromMonoFilterTest, CloneOwnsNewFiltersAndDescriptions)
{
    CStereo stereo;
    stereo.GetRightFilter().SetOutput(0, 0.75);
    std::unique_ptr<IFilter> clone(stereo.Clone());
    auto* copy = dynamic_cast<CStereo*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(&copy->GetLeftFilter(), &stereo.GetLeftFilter());
    EXPECT_EQ(copy->GetOutputParamsValues().GetValue(2), 0.75);
    EXPECT_NE(&copy->GetOutputParamsInfo().Get(0), &stereo.GetOutputParamsInfo().Get(0));
    EXPECT_EQ(Names(copy->GetOutputCurvesInfo()), Names(stereo.GetOutputCurvesInfo()));
    EXPECT_EQ(Names(copy->GetDefaultIOConfiguration()->GetInputs()), (std::vector<std::string>{"Mono In", "Mono In"}));
    // Changing the original after cloning shows that the clone's views were bound to its own
    // filters. Views still pointing at the original's right filter would now read 0.0 at index 2.
    stereo.GetRightFilter().SetOutput(0, 0.0);
    EXPECT_EQ(copy->GetOutputParamsValues().GetValue(2), 0.75);
}
