// The stereo analyser and the stereo deliverable's mid/side filter over it: the exact output and curve
// names, the combined values and spectra, the dirty flags and the stereo-mode switch. The analysers'
// worker runs are driven by hand (their pool has no thread).
#include "dsp/StereoVarnoluxPro.h"
#include "dsp/MSLRVarnoluxPro.h"

#include "dsp/FilterProductInfo.h"

#include "DescriptionNames.h"
#include "PaceClock.h"
#include "StreamChannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace PluginsFilters;
using namespace Tessik;
using namespace Tessik::Audio::DSP;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Index of the input parameter that the driver raises to 90 before any test applies its values.
constexpr int kStereoRelThreshold = 6;
// Bin 20 of a 2048 frame is 440 Hz.
constexpr double kSampleRate = 2048 * 440.0 / 20;

// The suffix is appended exactly as given, so " " yields names that end in a blank, which the
// combined outputs need.
std::vector<std::string> WithSuffix(const std::vector<std::string>& names, const char* suffix)
{
    std::vector<std::string> result;
    for (const auto& name : names)
        result.push_back(name + suffix);
    return result;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> result;
    for (const auto& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

// The order matters: the names come in triples of centre, minimum and maximum, and the tests pick
// the combining rule for output k by k % 3.
const std::vector<std::string> kOutputs = {"Center Freq",         "Min Freq",         "Max Freq",
                                           "Center Pitch",        "Min Pitch",        "Max Pitch",
                                           "Trans. Center Pitch", "Trans. Min Pitch", "Trans. Max Pitch"};
const std::vector<std::string> kCurves = {"Instant Spectrum", "Max Spectrum", "Average Spectrum"};
// The first three are the means of the left and right curves, the last three their maxima, each in
// the order of kCurves.
const std::vector<std::string> kCombinedCurves = {"Avg Instant Spectrum", "Avg Peak Spectrum", "Avg Averaged Spectrum",
                                                  "Max Instant Spectrum", "Max Peak Spectrum", "Max Average Spectrum"};

// Drives any filter holding a stereo analyser: sines on FFT bins in blocks of 512, at a live host's pace (a
// second between two readings of the pace clock), a worker run of each analyser after every block.
class CStereoDriver
{
public:
    // The pool outlives the analysers, which leave it when they go.
    CStereoDriver(System::CWorkerThreadsPool& pool, IFilter& filter, CStereoVarnoluxPro& analyser)
        : m_filter(filter), m_analyser(analyser)
    {
        m_analyser.GetLeftFilter().SetWorkerPool(&pool);
        m_analyser.GetRightFilter().SetWorkerPool(&pool);
        CFilterInitSetup setup;
        // This must cover the block length that Feed uses; raise both together.
        setup.maxBlockSize = 512;
        m_filter.Init(kSampleRate, setup);
        // The values are only prepared here. They reach the filter with the first Apply, so a test
        // calls Apply before it feeds anything.
        m_values.LoadDefaults(m_filter);
        m_values.GetParamsValues().SetValue(kStereoRelThreshold, 90);
    }

    // Sends the whole set again with one value changed, so earlier changes, such as the raised
    // threshold, stay in force.
    void Apply(int index, double value)
    {
        m_values.GetParamsValues().SetValue(index, value);
        m_filter.ApplyInputValues(m_values);
    }
    void Apply() { m_filter.ApplyInputValues(m_values); }

    // Plays one full frame of 2048 samples as four blocks of 512, with one tone per channel given
    // as a bin number: bin 20 is 440 Hz, bin 60 is 1320 Hz. A whole bin number fits whole periods
    // into the frame, so the tone falls on its bin and consecutive calls join without a jump.
    void Feed(double leftBin, double rightBin, double leftGain = 1.0, double rightGain = 1.0)
    {
        CStreamChannels in(2, 512);
        auto inputs = in.View();
        for (int done = 0; done < 2048; done += 512) {
            for (int i = 0; i < 512; ++i, ++m_phase) {
                in.buffers[0][i] = static_cast<float>(leftGain * std::sin(2 * kPi * leftBin * m_phase / 2048));
                in.buffers[1][i] = static_cast<float>(rightGain * std::sin(2 * kPi * rightBin * m_phase / 2048));
            }
            CFilterProcessData block;
            block.inputs = &inputs;
            block.sampleCount = 512;
            m_filter.Process(block);
            // With no thread in the pool, the analysis of the block just processed happens only
            // here, and it must come before the publication after the loop for the results to be
            // visible.
            m_analyser.GetLeftFilter().RunAnalysis();
            m_analyser.GetRightFilter().RunAnalysis();
        }
        // Publishing once after all four blocks means that the views a test reads after Feed show
        // the state at the end of the frame.
        m_filter.UpdateOutputValues();
        m_filter.UpdateOutputCurves();
    }

private:
    TessikTest::CPaceClock m_live{1000000000};
    // The blocks go through this filter, while the worker runs go to the analyser below. Both may
    // be the same object, or the analyser may sit inside the filter. The driver owns neither, so
    // it must not outlive them.
    IFilter& m_filter;
    CStereoVarnoluxPro& m_analyser;
    CFilterProperties m_values;
    // Never reset, so the sines run on from one Feed to the next.
    long m_phase = 0;
};

} // namespace

TEST(StereoVarnoluxProTest, NamesItsOutputsAndCurves)
{
    CStereoVarnoluxPro analyser;
    // The combined outputs keep the blank in front of the removed channel mark.
    EXPECT_EQ(Names(analyser.GetOutputParamsInfo()),
              Concat({WithSuffix(kOutputs, " (L)"), WithSuffix(kOutputs, " (R)"), WithSuffix(kOutputs, " ")}));
    EXPECT_EQ(Names(analyser.GetOutputCurvesInfo()),
              Concat({WithSuffix(kCurves, " (L)"), WithSuffix(kCurves, " (R)"), kCombinedCurves}));

    const auto& params = analyser.GetOutputParamsInfo();
    // The combined outputs start at 18, after nine for each channel: 18 is the centre frequency,
    // 20 the maximum frequency and 26 = 18 + 8 the last pitch. Their descriptions must keep unit,
    // range and mapper, not just the name.
    EXPECT_STREQ(params.Get(18).GetUnit(), "Hz");
    EXPECT_EQ(params.Get(20).GetMax(), 22000);
    EXPECT_NE(params.Get(26).GetPositionMapper(), nullptr);
    const auto& curves = analyser.GetOutputCurvesInfo();
    // Indices 6 to 11 are the combined spectra, after three curves for each channel.
    for (int i = 6; i < 12; ++i) {
        EXPECT_STREQ(curves.Get(i).GetXInfo().GetName(), "Frequency") << i;
        EXPECT_STREQ(curves.Get(i).GetYInfo().GetUnit(), "dB") << i;
        EXPECT_EQ(curves.Get(i).GetYInfo().GetMin(), -120) << i;
        EXPECT_STREQ(curves.Get(i).GetComment(), "") << i;
    }

    // The inputs are shared by both channels and so not doubled, whereas the streams are: two
    // inputs and no output.
    EXPECT_EQ(analyser.GetInputParamsInfo().GetCount(), 20);
    EXPECT_EQ(analyser.GetDefaultIOConfiguration()->GetInputs().GetCount(), 2);
    EXPECT_EQ(analyser.GetDefaultIOConfiguration()->GetOutputs().GetCount(), 0);
    const auto& product = analyser.GetProductInfo();
    EXPECT_STREQ(product.GetMaker(), "Ostrel Audio");
    EXPECT_STREQ(product.GetName(), "Stereo Varnolux Pro");
    EXPECT_STREQ(product.GetVersion(), "1.0");
    EXPECT_STREQ(product.GetComment(), "Spectrum Analyzer (Stereo)");
    EXPECT_EQ(product.GetCategory(), 13);
    EXPECT_EQ(analyser.GetOutputDataSync(), nullptr);

    // A second analyser copies the same descriptions.
    CStereoVarnoluxPro second;
    EXPECT_EQ(Names(second.GetOutputCurvesInfo()), Names(curves));
    EXPECT_NE(&second.GetOutputCurvesInfo().Get(6), &curves.Get(6));
}

TEST(StereoVarnoluxProTest, StartsAtZeroWithCurvesOnTheFloor)
{
    // Nothing is initialised or fed here, so these are the values right after construction. The
    // combined curves read -200 as well, since the mean and the maximum of two floors are that
    // floor.
    CStereoVarnoluxPro analyser;
    const auto& values = analyser.GetOutputParamsValues();
    ASSERT_EQ(values.GetCount(), 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(values.GetValue(i), 0.0) << i;
    const auto& curves = analyser.GetOutputCurvesValues();
    ASSERT_EQ(curves.GetCount(), 12);
    for (int i = 0; i < 12; ++i)
        for (double x : {10.0, 440.0, 22000.0})
            EXPECT_EQ(curves.GetValue(i)(x), -200.0) << i;
}

TEST(StereoVarnoluxProTest, CombinesLeftAndRight)
{
    // The pool is declared before the analyser so that it is destroyed after it.
    System::CWorkerThreadsPool pool(0, 0.5f);
    CStereoVarnoluxPro analyser;
    CStereoDriver driver(pool, analyser, analyser);
    driver.Apply();
    // Different tones and levels on the two channels.
    driver.Feed(20, 60, 1.0, 0.1);

    const auto& values = analyser.GetOutputParamsValues();
    const auto& left = analyser.GetLeftFilter().GetOutputParamsValues();
    const auto& right = analyser.GetRightFilter().GetOutputParamsValues();
    // Bin 60 lies at three times the frequency of bin 20, so the right centre must clearly exceed
    // the left one. If the channels were equal, mean, minimum and maximum would coincide and the
    // loop below would prove nothing.
    ASSERT_GT(right.GetValue(0), left.GetValue(0) * 2);
    for (int k = 0; k < 9; ++k) {
        const double l = left.GetValue(k), r = right.GetValue(k);
        EXPECT_EQ(values.GetValue(k), l) << k;
        EXPECT_EQ(values.GetValue(9 + k), r) << k;
        // Centres are averaged, minima take the smaller value and maxima the larger. For k = 4,
        // "Min Pitch", 4 % 3 = 1 picks the smaller one, expected at index 18 + 4 = 22.
        const double combined[] = {(l + r) * 0.5, l < r ? l : r, l > r ? l : r};
        EXPECT_EQ(values.GetValue(18 + k), combined[k % 3]) << kOutputs[k];
    }

    // The combined spectra work point by point on the dB values.
    const auto& curves = analyser.GetOutputCurvesValues();
    for (double x : {100.0, 440.0, 1320.0, 5000.0}) {
        for (int c = 0; c < 3; ++c) {
            const double l = curves.GetValue(c)(x), r = curves.GetValue(3 + c)(x);
            EXPECT_EQ(l, analyser.GetLeftFilter().GetOutputCurvesValues().GetValue(c)(x));
            EXPECT_EQ(r, analyser.GetRightFilter().GetOutputCurvesValues().GetValue(c)(x));
            // The mean is taken in dB, not in power: -20 and -60 would give -40 here and -20 in
            // the maximum. The mean is compared with a rounding tolerance; the maximum must equal
            // one of its inputs exactly.
            EXPECT_DOUBLE_EQ(curves.GetValue(6 + c)(x), (l + r) * 0.5) << x << " " << c;
            EXPECT_EQ(curves.GetValue(9 + c)(x), std::max(l, r)) << x << " " << c;
        }
    }
    // At 440 Hz only the left channel has its tone, the right one being at 1320 Hz, so the two
    // curves compared above really differ.
    EXPECT_GT(curves.GetValue(0)(440.0), curves.GetValue(3)(440.0) + 20);
}

// Publications with nothing new in between leave the combination as it was; the next new one renews the
// combined values and points the combined spectra at the channels' new curves.
TEST(StereoVarnoluxProTest, EveryNewPublicationRenewsTheCombination)
{
    System::CWorkerThreadsPool pool(0, 0.5f);
    CStereoVarnoluxPro analyser;
    CStereoDriver driver(pool, analyser, analyser);
    driver.Apply();
    // Both references are taken once and read after every publication, so the views must stay
    // valid and show the newest data.
    const auto& values = analyser.GetOutputParamsValues();
    const auto& curves = analyser.GetOutputCurvesValues();
    // Works out the expected combination from what the two channels show at the moment of the
    // call, for the first triple of outputs and the instant spectrum at 440 Hz.
    auto expectCombined = [&](const char* when) {
        const auto& left = analyser.GetLeftFilter();
        const auto& right = analyser.GetRightFilter();
        for (int k = 0; k < 3; ++k) {
            const double l = left.GetOutputParamsValues().GetValue(k), r = right.GetOutputParamsValues().GetValue(k);
            const double combined[] = {(l + r) * 0.5, std::min(l, r), std::max(l, r)};
            EXPECT_EQ(values.GetValue(18 + k), combined[k]) << when << " " << k;
        }
        const double l = left.GetOutputCurvesValues().GetValue(0)(440.0);
        const double r = right.GetOutputCurvesValues().GetValue(0)(440.0);
        EXPECT_EQ(curves.GetValue(0)(440.0), l) << when;
        EXPECT_DOUBLE_EQ(curves.GetValue(6)(440.0), (l + r) * 0.5) << when;
        EXPECT_EQ(curves.GetValue(9)(440.0), std::max(l, r)) << when;
    };

    driver.Feed(20, 60, 1.0, 0.1);
    const double centre = values.GetValue(18);
    const double instant = curves.GetValue(6)(440.0);
    // No block and no worker run comes between these publications, so there is nothing new to
    // combine.
    for (int i = 0; i < 2; ++i) {
        analyser.UpdateOutputValues();
        analyser.UpdateOutputCurves();
    }
    EXPECT_EQ(values.GetValue(18), centre);
    EXPECT_EQ(curves.GetValue(6)(440.0), instant);
    expectCombined("unchanged");

    // Other tones, louder on the right: new centres and a new spectrum at 440 Hz.
    driver.Feed(40, 90, 0.01, 1.0);
    // These two checks come first because they show that the combination has moved; agreement with
    // the channels alone would not tell new data from old.
    EXPECT_NE(values.GetValue(18), centre);
    EXPECT_NE(curves.GetValue(6)(440.0), instant);
    expectCombined("renewed");
}

TEST(StereoVarnoluxProTest, ChannelDirtyFlagsMarkTheCombinedSpectra)
{
    CStereoVarnoluxPro analyser;
    // Right curve 2 is combined index 5. The update must mark that flag and all six combined
    // spectra, 6 to 11, and leave 0 to 4 alone, hence i >= 5 below.
    analyser.GetRightFilter().GetOutputCurvesDirty().Get(2).SetDirty();
    analyser.UpdateOutputCurves();
    auto& dirty = analyser.GetOutputCurvesDirty();
    ASSERT_EQ(dirty.GetCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dirty.Get(i).IsDirty(), i >= 5) << i;
    // The update takes the mark over and clears it in the channel; otherwise the next update would
    // find it again and undo the reader's resets.
    EXPECT_FALSE(analyser.GetRightFilter().GetOutputCurvesDirty().Get(2).IsDirty());

    // Nothing new: the reader's resets stay.
    for (int i = 0; i < 12; ++i)
        dirty.Get(i).ClearDirty();
    analyser.UpdateOutputCurves();
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(dirty.Get(i).IsDirty()) << i;
}

TEST(StereoVarnoluxProTest, CloneCombinesItsOwnAnalysers)
{
    System::CWorkerThreadsPool pool(0, 0.5f);
    CStereoVarnoluxPro analyser;
    // Flag 7 belongs to a combined spectrum, which no single channel holds, so the clone has to
    // copy the analyser's own flags.
    analyser.GetOutputCurvesDirty().Get(7).SetDirty();
    std::unique_ptr<IFilter> clone(analyser.Clone());
    auto* copy = dynamic_cast<CStereoVarnoluxPro*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetOutputCurvesDirty().Get(7).IsDirty());
    EXPECT_EQ(Names(copy->GetOutputParamsInfo()), Names(analyser.GetOutputParamsInfo()));

    // The driver starts after the clone was made and feeds only the original. The clone must
    // therefore stay at the floor and at zero; a combination still reading the original's channels
    // would show the tone.
    CStereoDriver driver(pool, analyser, analyser);
    driver.Apply();
    driver.Feed(20, 20);
    EXPECT_GT(analyser.GetOutputCurvesValues().GetValue(6)(440.0), -100.0);
    EXPECT_EQ(copy->GetOutputCurvesValues().GetValue(6)(440.0), -200.0);
    EXPECT_EQ(copy->GetOutputParamsValues().GetValue(18), 0.0);
}

TEST(MSLRVarnoluxProTest, ListsTheStereoModeLastAndNumbersTheChannels)
{
    CMSLRVarnoluxPro filter;
    const auto& inputs = filter.GetInputParamsInfo();
    // The 20 inputs of the analyser come first with their indices unchanged, and the mode is added
    // at 20. The inner analyser does not know of it and still lists 20.
    ASSERT_EQ(inputs.GetCount(), 21);
    EXPECT_STREQ(inputs.Get(20).GetName(), "Stereo Mode");
    EXPECT_STREQ(inputs.Get(12).GetName(), "Center Pitch Amount ");
    EXPECT_EQ(filter.GetModeParameterIndex(), 20);
    EXPECT_EQ(filter.GetInnerFilter().GetInputParamsInfo().GetCount(), 20);

    // The channels are numbered because they may carry mid and side instead of left and right. The
    // names of the combined entries stay as they were.
    EXPECT_EQ(Names(filter.GetOutputParamsInfo()),
              Concat({WithSuffix(kOutputs, " (1)"), WithSuffix(kOutputs, " (2)"), WithSuffix(kOutputs, " ")}));
    EXPECT_EQ(Names(filter.GetOutputCurvesInfo()),
              Concat({WithSuffix(kCurves, " (1)"), WithSuffix(kCurves, " (2)"), kCombinedCurves}));
    EXPECT_STREQ(filter.GetProductInfo().GetName(), "Stereo Varnolux Pro");

    std::unique_ptr<IFilter> clone(filter.Clone());
    ASSERT_NE(dynamic_cast<CMSLRVarnoluxPro*>(clone.get()), nullptr);
    EXPECT_STREQ(clone->GetInputParamsInfo().Get(20).GetName(), "Stereo Mode");
}

TEST(MSLRVarnoluxProTest, StereoModeSwitchesTheAnalysersToMidAndSide)
{
    // The same tone on both channels: in M-S the side channel is silent.
    System::CWorkerThreadsPool pool(0, 0.5f);
    for (double mode : {0.0, 1.0}) {
        // A new filter for each mode, so no peak or average of the first run can reach the second.
        CMSLRVarnoluxPro filter;
        // Blocks enter the outer filter, which applies the mode, while the worker runs go to the
        // analysers inside it.
        CStereoDriver driver(pool, filter, filter.GetInnerFilter());
        driver.Apply(20, mode);
        driver.Feed(20, 20);
        const auto& curves = filter.GetOutputCurvesValues();
        // Curves 0 and 3 are the instant spectra of the first and second channel. With equal
        // inputs the first keeps its tone in both modes; the second matches it in mode 0 and,
        // being the difference of equal signals, is empty in mode 1.
        const double first = curves.GetValue(0)(440.0), second = curves.GetValue(3)(440.0);
        EXPECT_GT(first, -20.0) << mode;
        if (mode == 0.0)
            EXPECT_NEAR(second, first, 1e-9);
        else
            EXPECT_LT(second, -150.0);
    }
}

TEST(MSLRVarnoluxProTest, AModeSwitchStartsThePeaksAndAveragesOfBothChannelsAgain)
{
    // The same tone on both channels: after the switch to M-S the side channel is silent, and what the right
    // channel held of the tone is gone from its peak and average.
    System::CWorkerThreadsPool pool(0, 0.5f);
    CMSLRVarnoluxPro filter;
    CStereoDriver driver(pool, filter, filter.GetInnerFilter());
    driver.Apply(20, 0.0);
    driver.Feed(20, 20);
    driver.Feed(20, 20);
    const auto& curves = filter.GetOutputCurvesValues();
    // Indices 4 and 5 are the second channel's held peak and average. They must contain the tone
    // before the switch, or the checks for its absence afterwards would pass without proving
    // anything.
    ASSERT_GT(curves.GetValue(4)(440.0), -20.0);
    ASSERT_GT(curves.GetValue(5)(440.0), -20.0);
    // The same filter goes on with its history, so only a restart caused by the mode change can
    // clear what was held.
    driver.Apply(20, 1.0);
    driver.Feed(20, 20);
    driver.Feed(20, 20);
    EXPECT_LT(curves.GetValue(3)(440.0), -150.0) << "instant";
    EXPECT_LT(curves.GetValue(4)(440.0), -150.0) << "held peak";
    EXPECT_LT(curves.GetValue(5)(440.0), -150.0) << "average";
    // The mid channel's tone is measured afresh: its average is its own.
    EXPECT_NEAR(curves.GetValue(2)(440.0), curves.GetValue(0)(440.0), 1.0);
}
