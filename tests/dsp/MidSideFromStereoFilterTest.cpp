// The mid/side wrapper over a stereo filter that passes its inputs through: relabelled descriptions,
// the "Stereo Mode" parameter, the matrix with its ramp, and the round trip back to left and right.
#include "dsp/MidSideFromStereoFilter.h"

#include "dsp/StereoFromMonoFilter.h"

#include "DescriptionNames.h"
#include "MonoTestFilter.h"
#include "StreamChannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Audio::DSP;
using TestDSP::CMonoTestFilter;
using CStereo = TStereoFromMonoFilter<CMonoTestFilter>;
using CMidSide = TMSLRFromStereoFilter<CStereo>;

namespace {

// A block's value changes written by hand: start and end parameter values and any number of steps.
class CChanges : public IConstFilterPropertiesVariations
{
public:
    // Start and end values are the filter's defaults except for the mode. Each entry of steps
    // holds one number per parameter; in the first entry that is the change per sample, so 1/64
    // over 64 samples takes a parameter from 0 to 1.
    CChanges(const IFilter& filter, double startMode, double endMode, int modeIndex,
             std::vector<std::vector<double>> steps)
    {
        m_start.LoadDefaults(filter);
        m_end.LoadDefaults(filter);
        m_start.GetParamsValues().SetValue(modeIndex, startMode);
        m_end.GetParamsValues().SetValue(modeIndex, endMode);
        for (const auto& values : steps) {
            m_stepValues.emplace_back(int(values.size()));
            for (int i = 0; i < int(values.size()); ++i)
                m_stepValues.back().SetValue(i, values[i]);
        }
    }

    const IConstFilterProperties* GetStartValues() const override { return &m_start; }
    const IConstFilterProperties* GetEndValues() const override { return &m_end; }
    // Kinds other than the parameters get an empty list, so the filter has a list to ask in either
    // case.
    const IConstSteps& GetVariations(int kind) const override { return kind == kParamsKind ? m_steps : m_none; }

private:
    struct CSteps : IConstSteps
    {
        explicit CSteps(const std::vector<CDynamicParamsValues>* values) : m_values(values) {}
        int GetCount() const override { return m_values != nullptr ? int(m_values->size()) : 0; }
        const Containers::IConstValueVector<double>& Get(int index) const override { return (*m_values)[index]; }
        const std::vector<CDynamicParamsValues>* m_values;
    };

    CFilterProperties m_start, m_end;
    std::vector<CDynamicParamsValues> m_stepValues;
    // Points at this object's own m_stepValues. An object must therefore stay where it was built:
    // a copy would go on reading the steps of its source.
    CSteps m_steps{&m_stepValues};
    CSteps m_none{nullptr};
};

// Owns the buffers, streams and process data of one stereo block. The data points at the streams
// and the streams at the buffers, so a block is built in place and not copied.
struct CMidSideBlock
{
    explicit CMidSideBlock(int n, std::vector<float> left, std::vector<float> right) : in(2, n), out(2, n)
    {
        // Copied in place: the streams point at the buffers.
        std::copy(left.begin(), left.end(), in.buffers[0].begin());
        std::copy(right.begin(), right.end(), in.buffers[1].begin());
        data.inputs = &inputs;
        data.outputs = &outputs;
        data.sampleCount = n;
    }

    // Copies the block's samples out of the filter's work stream c, so a test can compare them as
    // a vector. The next call for the same channel overwrites the vector behind the returned
    // reference.
    const std::vector<float>& Work(const CMidSide& filter, int c) const
    {
        work[c].assign(filter.GetWorkStreams().Get(c).GetConstData(),
                       filter.GetWorkStreams().Get(c).GetConstData() + data.sampleCount);
        return work[c];
    }

    // Declared before the two views, whose initialisers call View on them; members are initialised
    // in the order of declaration.
    CStreamChannels in, out;
    CAudioStreams inputs = in.View();
    CAudioStreams outputs = out.View();
    CFilterProcessData data;
    mutable std::vector<float> work[2];
};

// Loads the defaults and changes the mode alone, so the other parameters go back to their
// defaults. No block is involved: the matrix jumps to the new mode without a ramp. It is a
// template because the tests wrap two different stereo filters.
template <class F>
void SetMode(F& filter, double mode)
{
    CFilterProperties values;
    values.LoadDefaults(filter);
    values.GetParamsValues().SetValue(filter.GetModeParameterIndex(), mode);
    filter.ApplyInputValues(values);
}

} // namespace

TEST(StereoToMidSideInfoTest, ReplacesTheFirstLeftOrElseTheFirstRightMark)
{
    // One mark is replaced in each name, and a left mark goes before a right one wherever it
    // stands: "(R) x (L)" keeps its "(R)" although that comes first. Names without a mark pass
    // unchanged.
    const char* names[][2] = {{"A (L) (L)", "A (1) (L)"}, {"B (R)", "B (2)"},   {"C", "C"},
                              {"(R) x (L)", "(R) x (1)"}, {"(L)(R)", "(1)(R)"}, {"", ""}};
    CoreUtilities::TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo,
                                      Containers::IConstVector<DataModel::Objects::IConstStringInfo>>
    source(int(std::size(names)));
    for (int i = 0; i < int(std::size(names)); ++i)
        source.GetElement(i).SetName(names[i][0]);
    TStereoToMidSideInfo<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> relabelled(
        source, "(1)", "(2)");
    for (int i = 0; i < int(std::size(names)); ++i)
        EXPECT_STREQ(relabelled.Get(i).GetName(), names[i][1]) << names[i][0];
}

TEST(MidSideFromStereoFilterTest, RelabelsTheChannelsAndAddsTheStereoMode)
{
    // The mode parameter can stand after the inner filter's parameters or before them; in front it
    // moves each of their indices up by one.
    for (bool modeLast : {true, false}) {
        CMidSide filter(modeLast);
        EXPECT_EQ(Names(filter.GetOutputParamsInfo()),
                  (std::vector<std::string>{"Level (1)", "Peak (1)", "Level (2)", "Peak (2)"}));
        EXPECT_EQ(Names(filter.GetOutputCurvesInfo()),
                  (std::vector<std::string>{"Spectrum (1)", "Peaks (1)", "Spectrum (2)", "Peaks (2)"}));
        const auto expected = modeLast ? std::vector<std::string>{"Gain", "Shift (1)", "Stereo Mode"}
                                       : std::vector<std::string>{"Stereo Mode", "Gain", "Shift (1)"};
        EXPECT_EQ(Names(filter.GetInputParamsInfo()), expected);
        EXPECT_EQ(filter.GetModeParameterIndex(), modeLast ? 2 : 0);
        // Values are the inner filter's, not relabelled copies.
        EXPECT_EQ(&filter.GetOutputParamsValues(), &filter.GetInnerFilter().GetOutputParamsValues());
        EXPECT_EQ(filter.GetDefaultIOConfiguration(), filter.GetInnerFilter().GetDefaultIOConfiguration());
        EXPECT_STREQ(filter.GetProductInfo().GetName(), "Mono Test");
    }

    CMidSide filter(true);
    const auto& mode = filter.GetInputParamsInfo().Get(2);
    EXPECT_EQ(mode.GetType(), 0);
    EXPECT_EQ(mode.GetMin(), 0.0);
    EXPECT_EQ(mode.GetMax(), 1.0);
    EXPECT_EQ(mode.GetDefault(), 0.0);
    EXPECT_STREQ(mode.GetUnit(), "");
    EXPECT_STREQ(mode.GetComment(), "Left-Right or Mid-Side");
    for (const auto& [value, text] : {std::pair{0.0, "L-R"}, std::pair{1.0, "M-S"}}) {
        // The formatted text is an array the caller owns, hence the delete[] after the comparison.
        char* formatted = DataModel::Objects::FormatValue(mode, value);
        EXPECT_STREQ(formatted, text);
        delete[] formatted;
    }
    // The matrix state is the mode minus 1: -1 means left and right, 0 means mid and side.
    EXPECT_EQ(filter.GetMatrixState(0), -1.0);
}

TEST(MidSideFromStereoFilterTest, StereoModeSwitchesBetweenLeftRightAndMidSide)
{
    // With left 0.25 and right -0.5, mode 1 gives mid (0.25 - 0.5) / 2 = -0.125 and side (-0.5 -
    // 0.25) / 2 = -0.375, so side is right minus left. The samples are exact in binary, which
    // allows comparing with EXPECT_EQ rather than within a tolerance.
    const struct
    {
        double mode;
        std::vector<float> work0, work1;
    } cases[] = {
        {0.0, {1.0f, 0.0f, 0.25f}, {0.0f, 1.0f, -0.5f}},
        {1.0, {0.5f, 0.5f, -0.125f}, {-0.5f, 0.5f, -0.375f}},
    };
    for (const auto& c : cases) {
        CMidSide filter(true);
        SetMode(filter, c.mode);
        CMidSideBlock block(3, {1.0f, 0.0f, 0.25f}, {0.0f, 1.0f, -0.5f});
        filter.Process(block.data);
        EXPECT_EQ(block.Work(filter, 0), c.work0) << c.mode;
        EXPECT_EQ(block.Work(filter, 1), c.work1) << c.mode;
        // The inner filter passes its inputs through; decoding gives left and right back.
        EXPECT_EQ(block.out.buffers[0], block.in.buffers[0]) << c.mode;
        EXPECT_EQ(block.out.buffers[1], block.in.buffers[1]) << c.mode;
        EXPECT_EQ(block.in.buffers[0], (std::vector<float>{1.0f, 0.0f, 0.25f})) << "inputs are never written";
    }
}

TEST(MidSideFromStereoFilterTest, AModeRampWithinABlockStaysTransparent)
{
    const int n = 64;
    CMidSide filter(true);
    const int mode = filter.GetModeParameterIndex();
    std::vector<double> step(3, 0.0);
    // The change per sample. 1/64 is exact in binary, so the ramp builds up no rounding error of
    // its own.
    step[mode] = 1.0 / n;
    CChanges changes(filter, 0.0, 1.0, mode, {step});
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i) {
        left[i] = 0.25f + 0.01f * float(i);
        right[i] = -0.5f + 0.02f * float(i);
    }
    CMidSideBlock block(n, left, right);
    // The ramp comes from these changes alone; the mode was never applied to the filter
    // beforehand.
    block.data.valueChanges = &changes;
    filter.Process(block.data);

    // From (L, R) at the start towards (mid, side) at the end.
    const auto& w0 = block.Work(filter, 0);
    const auto& w1 = block.Work(filter, 1);
    // The first sample still uses the start value, where the state is -1 and the work streams
    // equal left and right.
    EXPECT_FLOAT_EQ(w0[0], left[0]);
    EXPECT_FLOAT_EQ(w1[0], right[0]);
    // The state at the last sample, after 63 of the 64 increments: -1 + 63/64 = -1/64, just short
    // of mid and side. The encoding's determinant is (1 + l * l) / 2, which is at least 1/2, so
    // each sample on the ramp can be decoded.
    const float l = -1.0f + float(n - 1) / n;
    EXPECT_NEAR(w0[n - 1], ((1 + l) * right[n - 1] + (1 - l) * left[n - 1]) * 0.5f, 1e-6f);
    EXPECT_NEAR(w1[n - 1], ((1 - l) * right[n - 1] - (1 + l) * left[n - 1]) * 0.5f, 1e-6f);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(block.out.buffers[0][i], left[i], 1e-6f) << i;
        EXPECT_NEAR(block.out.buffers[1][i], right[i], 1e-6f) << i;
    }
    // The block ends on its end values.
    EXPECT_EQ(filter.GetMatrixState(0), 0.0);

    // The inner filter sees the changes without the mode parameter.
    const auto& seen = filter.GetInnerFilter().GetLeftFilter().blocks.at(0);
    ASSERT_NE(seen.valueChanges, nullptr);
    // The wrapper's three parameters less the mode leave the inner filter's two.
    EXPECT_EQ(seen.valueChanges->GetStartValues()->GetParamsValues().GetCount(), 2);
    // The only step moved nothing but the mode, so no step is left for the inner filter to follow.
    EXPECT_EQ(seen.valueChanges->GetVariations(kParamsKind).GetCount(), 0);
}

TEST(MidSideFromStereoFilterTest, StepsBeyondTheMatrixOrderAreIgnored)
{
    CMidSide filter(false);
    std::vector<double> step{0.0, 0.0, 0.0};
    // Four steps of zeros hold the mode at 1 throughout. Left 1 and right 0 must then give a mid
    // of 0.5, whatever the surplus steps say.
    CChanges changes(filter, 1.0, 1.0, 0, {step, step, step, step});
    CMidSideBlock block(4, {1, 1, 1, 1}, {0, 0, 0, 0});
    block.data.valueChanges = &changes;
    filter.Process(block.data);
    EXPECT_EQ(block.Work(filter, 0), (std::vector<float>(4, 0.5f)));
    EXPECT_EQ(filter.GetMatrixState(0), 0.0);
}

TEST(MidSideFromStereoFilterTest, InputValuesWithoutTheModeReachTheInnerFilter)
{
    for (bool modeLast : {true, false}) {
        CMidSide filter(modeLast);
        CFilterProperties values;
        values.LoadDefaults(filter);
        // The index of the inner filter's first parameter: 1 when the mode stands in front of it.
        const int first = modeLast ? 0 : 1;
        values.GetParamsValues().SetValue(first, 3.0);
        values.GetParamsValues().SetValue(first + 1, 4.0);
        values.GetParamsValues().SetValue(filter.GetModeParameterIndex(), 1.0);
        filter.ApplyInputValues(values);
        // Both mono filters receive 3 and 4 in their own order; the mode's 1 must not reach them
        // or shift the values.
        EXPECT_EQ(filter.GetInnerFilter().GetLeftFilter().appliedParams, (std::vector<double>{3.0, 4.0}));
        EXPECT_EQ(filter.GetInnerFilter().GetRightFilter().appliedParams, (std::vector<double>{3.0, 4.0}));
        EXPECT_EQ(filter.GetMatrixState(0), 0.0);
    }
}

TEST(MidSideFromStereoFilterTest, BlocksWithTooFewChannelsAreIgnored)
{
    CMidSide filter(true);
    CStreamChannels one(1, 4, 0.5f), out(2, 4);
    auto input = one.View();
    auto outputs = out.View();
    CFilterProcessData block{&input, &outputs, 4};
    EXPECT_FALSE(filter.Process(block));
    // The block is turned away before the inner filter sees it, not after half the work is done.
    EXPECT_TRUE(filter.GetInnerFilter().GetLeftFilter().blocks.empty());

    CStreamChannels two(2, 4, 0.5f), oneOut(1, 4, 9.0f);
    auto inputs = two.View();
    auto output = oneOut.View();
    CFilterProcessData shortOutputs{&inputs, &output, 4};
    EXPECT_FALSE(filter.Process(shortOutputs));
    EXPECT_FALSE(filter.ProcessSilentInput(shortOutputs));
    // The output still holds its initial 9, so neither call wrote to the one channel there was.
    EXPECT_EQ(oneOut.buffers[0], std::vector<float>(4, 9.0f));
}

TEST(MidSideFromStereoFilterTest, SuspendEmptiesTheWorkStreamsAndInitSizesThem)
{
    CMidSide filter(true);
    ASSERT_EQ(filter.GetWorkStreams().GetCount(), 2);
    CFilterInitSetup setup;
    setup.maxBlockSize = 256;
    filter.Init(48000.0, setup);
    EXPECT_EQ(filter.GetWorkStreams().Get(1).GetSize(), 256);
    // Suspend takes the streams down to no samples but keeps both of them, so a later Init has to
    // size them again before processing.
    filter.Suspend();
    EXPECT_EQ(filter.GetWorkStreams().Get(0).GetSize(), 0);
    EXPECT_EQ(filter.GetWorkStreams().Get(1).GetSize(), 0);
    filter.Init(48000.0, setup);
    EXPECT_EQ(filter.GetWorkStreams().Get(0).GetSize(), 256);
}

TEST(MidSideFromStereoFilterTest, InitWithDefaultsResetsTheMatrix)
{
    CMidSide filter(true);
    SetMode(filter, 1.0);
    ASSERT_EQ(filter.GetMatrixState(0), 0.0);
    CFilterInitSetup setup;
    filter.Init(44100.0, setup);
    // Without resetToDefaults, Init keeps the mode applied earlier. With it, the state returns to
    // -1, the default left-right mode.
    EXPECT_EQ(filter.GetMatrixState(0), 0.0);
    setup.resetToDefaults = true;
    filter.Init(44100.0, setup);
    EXPECT_EQ(filter.GetMatrixState(0), -1.0);
}

TEST(MidSideFromStereoFilterTest, SilentInputDecodesTheOutputs)
{
    CMidSide filter(true);
    SetMode(filter, 1.0);
    CFilterInitSetup setup;
    filter.Init(44100.0, setup);
    // Filled with 0.5, so the zeros expected below must have been written by the call.
    CStreamChannels out(2, 2, 0.5f);
    auto outputs = out.View();
    // The inputs are left unset: this path has none to read.
    CFilterProcessData block;
    block.outputs = &outputs;
    block.sampleCount = 2;
    filter.ProcessSilentInput(block);
    // The inner filters silenced their outputs; decoding zeroes stays zeroes.
    EXPECT_EQ(out.buffers[0], std::vector<float>(2, 0.0f));
    EXPECT_EQ(out.buffers[1], std::vector<float>(2, 0.0f));
    EXPECT_EQ(filter.GetInnerFilter().GetLeftFilter().skipped, 2);
}

TEST(MidSideFromStereoFilterTest, CloneIsACompleteWrapper)
{
    CMidSide filter(true);
    SetMode(filter, 1.0);
    // The caller owns the clone, and the unique_ptr deletes it through the interface.
    std::unique_ptr<IFilter> clone(filter.Clone());
    auto* copy = dynamic_cast<CMidSide*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Names(copy->GetInputParamsInfo()), Names(filter.GetInputParamsInfo()));
    EXPECT_EQ(Names(copy->GetOutputCurvesInfo()), Names(filter.GetOutputCurvesInfo()));
    // The clone needs a mode description of its own, at another address, so that it does not
    // depend on the original.
    EXPECT_NE(&copy->GetInputParamsInfo().Get(2), &filter.GetInputParamsInfo().Get(2));
    EXPECT_STREQ(copy->GetInputParamsInfo().Get(2).GetComment(), "Left-Right or Mid-Side");
    EXPECT_EQ(copy->GetModeParameterIndex(), 2);
    EXPECT_EQ(copy->GetWorkStreams().GetCount(), 2);
}

namespace {

// Takes its two inputs in place, at chosen offsets into buffers of its own: the encoding is written there
// and nowhere else.
class CInPlaceStereo : public CStereo
{
public:
    bool BeginInputsInPlace(int sampleCount, float* (&targets)[2])
    {
        for (int c = 0; c < 2; ++c) {
            // Fills each buffer with -7 and leaves 8 samples beyond the block as a guard. The
            // targets stay valid until the next call, as nothing else resizes the buffers.
            held[c].assign(static_cast<std::size_t>(offsets[c] + sampleCount + 8), -7.0f);
            targets[c] = held[c].data() + offsets[c];
        }
        count = sampleCount;
        return true;
    }
    void CommitInputsInPlace() { ++commits; }
    void EndInputsInPlace() {}

    // Returns the block's samples alone, without the offset before them or the guard after them.
    std::vector<float> Taken(int c) const
    {
        return {held[c].begin() + offsets[c], held[c].begin() + offsets[c] + count};
    }

    // Counted in samples, and read when a block begins, so they must be set before Process.
    int offsets[2] = {0, 0};
    std::vector<float> held[2];
    int count = 0;
    int commits = 0;
};

} // namespace

TEST(MidSideFromStereoFilterTest, AnInPlaceInnerFilterTakesTheSameEncodingToTheBit)
{
    // Large and small blocks, targets aligned, misaligned alike or apart, in both modes: each sample the
    // inner filter takes equals the work streams' encoding of the same block, and nothing beyond is written.
    const int sizes[] = {3, 255, 256, 517, 2048};
    const int offsets[][2] = {{0, 0}, {1, 1}, {3, 3}, {5, 6}, {0, 7}};
    for (double mode : {0.0, 1.0})
        for (int n : sizes)
            for (const auto& offset : offsets) {
                std::vector<float> left(static_cast<std::size_t>(n)), right(static_cast<std::size_t>(n));
                // Sine and cosine values rarely fit a float exactly, so a different order of
                // operations in one of the two encodings would show in the last bits.
                for (int i = 0; i < n; ++i) {
                    left[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.37 * i)) * 0.8f;
                    right[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(0.11 * i + 0.3)) / 3.0f;
                }
                // The reference wraps the plain stereo filter, and its encoding is read from the
                // work streams.
                CMidSide reference(true);
                SetMode(reference, mode);
                CMidSideBlock plain(n, left, right);
                reference.Process(plain.data);

                TMSLRFromStereoFilter<CInPlaceStereo> filter(true);
                SetMode(filter, mode);
                CInPlaceStereo& inner = filter.GetInnerFilter();
                inner.offsets[0] = offset[0];
                inner.offsets[1] = offset[1];
                CMidSideBlock block(n, left, right);
                filter.Process(block.data);
                // One commit for the whole block, even at 2048 samples.
                ASSERT_EQ(inner.commits, 1);
                for (int c = 0; c < 2; ++c) {
                    const std::vector<float> taken = inner.Taken(c);
                    const std::vector<float>& expected = plain.Work(reference, c);
                    ASSERT_EQ(taken.size(), expected.size());
                    // Compares bytes, since == on floats would let 0.0 pass for -0.0.
                    EXPECT_EQ(0, std::memcmp(taken.data(), expected.data(), taken.size() * sizeof(float)))
                        << "mode " << mode << ", " << n << " samples, offsets " << offset[0] << "/" << offset[1];
                    // A store that ran past sample n, such as a wide one at the tail of 517
                    // samples, would overwrite some of the -7 values.
                    EXPECT_TRUE(std::all_of(inner.held[c].begin() + offset[c] + n, inner.held[c].end(),
                                            [](float v) { return v == -7.0f; }));
                }
            }
}
