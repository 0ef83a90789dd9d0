// The analyser as a filter: its declarations, what it hands its worker, and the publication of values and
// curves. The worker's runs are driven by hand on the test thread (its pool
// has no thread), so every step is deterministic.
#include "dsp/VarnoluxPro.h"

#include "BlockInput.h"
#include "HeapCounter.h"
#include "PaceClock.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/FilterPropertiesVariations.h"
#include "dsp/IOConfiguration.h"
#include "math/FunctionMTRefCountProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace PluginsFilters;
using namespace Tessik;
using Audio::DSP::CAsyncFilterQueue;
using Audio::DSP::CAudioStream;
using Audio::DSP::CAudioStreams;
using Audio::DSP::CFilterProcessData;
using Audio::DSP::CFilterProperties;
using TessikTest::CInput;
using TessikTest::Filled;

namespace {

constexpr double kProPi = 3.14159265358979323846;

class VarnoluxProTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_filter.SetWorkerPool(&m_pool);
        Init(44100);
    }

    void Init(double sampleRate)
    {
        Audio::DSP::CFilterInitSetup setup;
        setup.maxBlockSize = 512;
        m_filter.Init(sampleRate, setup);
    }

    // The plug-in core's first application: every value flagged.
    void ApplyValues()
    {
        m_values.ClearDirty();
        auto& flags = m_values.GetDirty(Audio::DSP::kParamsKind);
        for (int i = 0; i < flags.GetCount(); ++i)
            flags.Get(i).SetDirty();
        m_filter.ApplyInputValues(m_values);
    }
    void SetValue(int index, double value) { m_values.GetParamsValues().SetValue(index, value); }
    // A second analyser prepared as the first, with the values applied last.
    void PrepareSecond(CVarnoluxPro& filter, System::CWorkerThreadsPool& pool)
    {
        filter.SetWorkerPool(&pool);
        Audio::DSP::CFilterInitSetup setup;
        setup.maxBlockSize = 512;
        filter.Init(44100, setup);
        filter.ApplyInputValues(m_values);
    }

    // Sine on FFT bin k of a 2048 frame, in blocks of 512 with a worker run after each block.
    void FeedSine(double k, int samples, int frame = 2048)
    {
        for (int done = 0; done < samples; done += 512) {
            std::vector<float> block(512);
            for (int i = 0; i < 512; ++i, ++m_phase)
                block[i] = static_cast<float>(std::sin(2 * kProPi * k * m_phase / frame));
            CInput input(block);
            m_filter.Process(input.Block());
            m_filter.RunAnalysis();
        }
    }

    double Output(int i) const { return m_filter.GetOutputParamsValues().GetValue(i); }
    const Math::IFunction& Curve(int i) const { return m_filter.GetOutputCurvesValues().GetValue(i); }
    bool Dirty(int i) { return m_filter.GetOutputCurvesDirty().Get(i).IsDirty(); }

    // The blocks come at a live host's pace (a second between two readings of the clock): their results are
    // published as the worker hands them over. A test of a render installs a clock of its own.
    TessikTest::CPaceClock m_live{1000000000};
    System::CWorkerThreadsPool m_pool{0, 0.5f};
    CVarnoluxPro m_filter;
    CFilterProperties m_values = Defaults(m_filter);
    long m_phase = 0;

private:
    static CFilterProperties Defaults(const CVarnoluxPro& filter)
    {
        CFilterProperties values;
        values.LoadDefaults(filter);
        return values;
    }
};

} // namespace

TEST(VarnoluxProDeclarations, InputsOutputsCurvesAndProduct)
{
    CVarnoluxPro filter;
    const auto& inputs = filter.GetInputParamsInfo();
    ASSERT_EQ(inputs.GetCount(), 20);
    EXPECT_STREQ(inputs.Get(0).GetName(), "Precision");
    EXPECT_STREQ(inputs.Get(0).GetComment(), "Precision of the audio to frequencies transform.");
    EXPECT_STREQ(inputs.Get(12).GetName(), "Center Pitch Amount ");
    EXPECT_STREQ(inputs.Get(18).GetName(), "Max Pitch Amount ");
    EXPECT_EQ(inputs.Get(3).GetDefault(), 300);
    EXPECT_EQ(inputs.Get(5).GetMin(), -120);
    EXPECT_STREQ(inputs.Get(7).GetUnit(), "dB/Oct");

    const auto& outputs = filter.GetOutputParamsInfo();
    ASSERT_EQ(outputs.GetCount(), 9);
    EXPECT_STREQ(outputs.Get(6).GetName(), "Trans. Center Pitch");
    EXPECT_EQ(outputs.Get(8).GetMax(), 137);
    EXPECT_EQ(CVarnoluxPro::kPitchCeiling, 137);
    EXPECT_NEAR(outputs.Get(0).GetPositionMapper()->ValueToPosition(std::sqrt(10.0 * 22000)), 0.5, 1e-9);

    const auto& curves = filter.GetOutputCurvesInfo();
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_STREQ(curves.Get(1).GetName(), "Max Spectrum");
    EXPECT_STREQ(curves.Get(2).GetXInfo().GetUnit(), "Hz");
    EXPECT_EQ(curves.Get(2).GetYInfo().GetMin(), -120);

    EXPECT_STREQ(filter.GetProductInfo().GetName(), "Varnolux Pro");
    EXPECT_EQ(filter.GetProductInfo().GetCategory(), 13);
    ASSERT_NE(filter.GetDefaultIOConfiguration(), nullptr);
    EXPECT_EQ(filter.GetDefaultIOConfiguration()->GetInputs().GetCount(), 1);
    EXPECT_EQ(filter.GetDefaultIOConfiguration()->GetOutputs().GetCount(), 0);
}

TEST(VarnoluxProDeclarations, FreshAnalyserReportsTheFloor)
{
    CVarnoluxPro filter;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(filter.GetOutputParamsValues().GetValue(i), 10.0);
        EXPECT_EQ(filter.GetOutputParamsValues().GetValue(3 + i), 0.0);
        for (double x : {0.0, 440.0, 22000.0})
            EXPECT_EQ(filter.GetOutputCurvesValues().GetValue(i)(x), -200.0);
    }
    EXPECT_EQ(filter.GetTailSize(), 0);
}

TEST(VarnoluxProDeclarations, PitchOfAFrequency)
{
    EXPECT_EQ(CVarnoluxPro::FrequencyToPitch(440), 69.0);
    EXPECT_NEAR(CVarnoluxPro::FrequencyToPitch(22000), 136.73, 0.005);
    EXPECT_NEAR(CVarnoluxPro::FrequencyToPitch(10), 3.49, 0.005);
    EXPECT_EQ(CVarnoluxPro::FrequencyToPitch(0), 0.0);
    EXPECT_EQ(CVarnoluxPro::FrequencyToPitch(1e9), 137.0);
    EXPECT_EQ(CVarnoluxPro::FrequencyToPitch(NAN), 0.0);
}

TEST_F(VarnoluxProTest, OnBinSineGivesLevelFrequenciesAndPitches)
{
    // 440 Hz on bin 20 of a 2048 frame.
    m_filter.SetWorkerPool(&m_pool);
    Init(2048 * 440.0 / 20);
    SetValue(kRelThreshold, 90);
    ApplyValues();
    FeedSine(20, 2048);
    m_filter.UpdateOutputValues();
    m_filter.UpdateOutputCurves();

    const double sampleRate = m_filter.GetSampleRate();
    const int points = static_cast<int>(2048 * 22000 / sampleRate + 0.5) + 1;
    const double step = sampleRate / 2047 * points / (points - 1);
    EXPECT_NEAR(Curve(0)(20 * step), 10 * std::log10(0.25), 0.01);
    EXPECT_NEAR(Output(0), 20 * step, 0.01);
    EXPECT_NEAR(Output(1), 19 * step, 1e-6);
    EXPECT_NEAR(Output(2), 21 * step, 1e-6);
    EXPECT_NEAR(Output(3), 69.0, 0.05); // the drawn axis sits 0.15 % above the bin centres
    EXPECT_NEAR(Output(6), Output(3), 1e-5);
    EXPECT_EQ(m_filter.GetTailSize(),
              static_cast<int>(200 * 300 * static_cast<double>(0.001f) * m_filter.GetSampleRate() * 0.05) + 4096);
}

TEST_F(VarnoluxProTest, PitchTransformsFollowReverseAmountAndOffset)
{
    struct Case
    {
        double reverse, amount, offset;
        double expected; // NAN: 137 - pitch
    };
    const Case cases[] = {{0, 100, 0, 0}, {1, 100, 0, NAN}, {0, 100, 50, 68.5}, {0, 0, 0, -1}};
    for (const Case& c : cases) {
        SetValue(kCenterPitchReverse, c.reverse);
        SetValue(kCenterPitchReverse + 1, c.amount);
        SetValue(kCenterPitchReverse + 2, c.offset);
        ApplyValues();
        FeedSine(20, 2048);
        m_filter.UpdateOutputValues();
        const double pitch = Output(3);
        ASSERT_GT(pitch, 0);
        double expected = std::isnan(c.expected) ? 137 - pitch : (c.expected < 0 ? 0 : pitch + c.expected);
        if (expected > 137)
            expected = 137;
        EXPECT_NEAR(Output(6), expected, 1e-4) << c.reverse << " " << c.amount << " " << c.offset;
    }
}

TEST_F(VarnoluxProTest, ValuesBeforeTheSampleRateAreIgnored)
{
    CVarnoluxPro fresh;
    fresh.SetWorkerPool(&m_pool);
    fresh.ApplyInputValues(m_values); // sample rate 0: nothing is taken
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 512;
    fresh.Init(44100, setup);
    fresh.RunAnalysis();
    EXPECT_EQ(fresh.GetTailSize(), 0);
}

TEST_F(VarnoluxProTest, PublicationSwapsCurvesOnceAndDefersTheReplacedOnes)
{
    // Without a threshold the leakage below the tone differs from frame to frame: each frame is a new curve.
    m_values.GetParamsValues().SetValue(kAbsThreshold, -120);
    ApplyValues();
    m_filter.UpdateOutputCurves(); // nothing new: nothing changes
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(&Curve(i), &m_filter.GetEmptyCurve());
        EXPECT_FALSE(Dirty(i));
    }

    FeedSine(30, 2048);
    {
        CHeapCounter heap;
        m_filter.UpdateOutputValues();
        m_filter.UpdateOutputCurves();
        EXPECT_EQ(heap.GetAllocations(), 0);
    }
    const Math::IFunction* first = &Curve(0);
    EXPECT_NE(first, &m_filter.GetEmptyCurve());
    std::unique_ptr<Math::IFunction> kept(first->Clone());
    const double level = (*first)(m_filter.GetOutputParamsValues().GetValue(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Dirty(i));
        m_filter.GetOutputCurvesDirty().Get(i).ClearDirty();
    }
    const double centre = Output(0);
    m_filter.UpdateOutputValues(); // a second call after one run changes nothing
    EXPECT_EQ(Output(0), centre);

    FeedSine(30, 2048);
    m_filter.UpdateOutputCurves();
    EXPECT_NE(&Curve(0), first);
    // The replaced curve is still alive: only the worker frees it.
    EXPECT_EQ((*first)(centre), level);
    m_filter.RunAnalysis();
    // A reader's clone outlives the analyser's own reference.
    EXPECT_EQ((*kept)(centre), level);
}

TEST_F(VarnoluxProTest, ResetsCollapseAndSilenceIsCounted)
{
    ApplyValues();
    FeedSine(40, 2048);
    m_filter.UpdateOutputValues();
    const double tone = Output(0);
    m_filter.ResetState();
    m_filter.ResetState(); // collapses with the first
    m_filter.RunAnalysis();
    m_filter.UpdateOutputCurves();
    // The smoothed power is gone; the peak is held.
    EXPECT_EQ(Curve(0)(tone), -200.0);
    EXPECT_GT(Curve(1)(tone), -10.0);
    for (int i = 0; i < 3; ++i)
        m_filter.GetOutputCurvesDirty().Get(i).ClearDirty();

    // 256 samples skipped after a block the worker has not taken: all 768 are silence.
    CInput sound(Filled(512, 0.5f));
    m_filter.Process(sound.Block());
    EXPECT_TRUE(m_filter.SkipSamples(256));
    m_filter.RunAnalysis();
    m_filter.UpdateOutputCurves();
    EXPECT_FALSE(Dirty(0)); // no frame completed, no new spectrum
}

TEST_F(VarnoluxProTest, SampleRateChangeAppliesTheValuesAgain)
{
    ApplyValues();
    FeedSine(10, 512);
    const int tail = m_filter.GetTailSize();
    ASSERT_EQ(tail, 132300 + 4096);
    Init(48000);
    m_filter.RunAnalysis();
    EXPECT_EQ(m_filter.GetTailSize(), static_cast<int>(200 * 300 * static_cast<double>(0.001f) * 48000 * 0.05) + 4096);
    Init(48000); // same rate: nothing to apply again
    SetValue(kRelease, 0);
    m_filter.RunAnalysis();
    EXPECT_NE(m_filter.GetTailSize(), 4096);
}

TEST_F(VarnoluxProTest, CloneKeepsResetStatesAndTransformedPitches)
{
    SetValue(kResetPeak, 1);
    ApplyValues();
    FeedSine(20, 2048);
    m_filter.UpdateOutputValues();
    std::unique_ptr<Audio::DSP::IFilter> clone(m_filter.Clone());
    EXPECT_EQ(clone->GetOutputParamsValues().GetValue(6), Output(6));
    EXPECT_EQ(clone->GetOutputParamsValues().GetValue(0), 10.0);
    EXPECT_EQ(clone->GetInputParamsInfo().GetCount(), 20);
    EXPECT_EQ(&clone->GetOutputCurvesValues().GetValue(0), &dynamic_cast<CVarnoluxPro&>(*clone).GetEmptyCurve());
}

// Skipped silence needs no worker run of its own: the queue keeps it ahead of the sound that follows, so
// a worker that takes it only then reaches the same frames, peak decay and spectra as one that took every
// silent block.
TEST_F(VarnoluxProTest, SilenceTakenWithTheNextSoundGivesTheSameSpectra)
{
    SetValue(kPeakReset, 30);
    ApplyValues();
    System::CWorkerThreadsPool pool(0, 0.5f);
    CVarnoluxPro late;
    PrepareSecond(late, pool);
    auto sound = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> block(512);
            for (int i = 0; i < 512; ++i, ++m_phase)
                block[i] = static_cast<float>(std::sin(2 * kProPi * 40.5 * m_phase / 2048));
            CInput input(block);
            for (CVarnoluxPro* filter : {&m_filter, &late}) {
                filter->Process(input.Block());
                filter->RunAnalysis();
            }
        }
    };
    sound(9);
    for (int b = 0; b < 11; ++b) {
        EXPECT_TRUE(m_filter.SkipSamples(300));
        m_filter.RunAnalysis();
        EXPECT_TRUE(late.SkipSamples(300));
    }
    sound(7);
    for (CVarnoluxPro* filter : {&m_filter, &late})
        filter->UpdateOutputCurves();
    for (int c = 0; c < 3; ++c)
        for (double hz = 20; hz < 20000; hz *= 1.37)
            ASSERT_EQ(Curve(c)(hz), late.GetOutputCurvesValues().GetValue(c)(hz)) << "curve " << c << " at " << hz;
}

TEST_F(VarnoluxProTest, RefilledCurvesShowTheNewFrameWhileAReaderKeepsItsCopy)
{
    ApplyValues();
    const double x = 60 * 44100.0 / 2048;
    FeedSine(30, 2048);
    m_filter.UpdateOutputCurves();
    std::unique_ptr<Math::IFunction> kept(Curve(0).Clone());
    const double before = (*kept)(x);
    // Enough frames for every stored table to be handed back and refilled more than once.
    for (int round = 0; round < 6; ++round) {
        FeedSine(60, 2048);
        m_filter.UpdateOutputCurves();
        m_filter.RunAnalysis();
        EXPECT_GT(Curve(0)(x), before + 20) << round;
        EXPECT_EQ((*kept)(x), before) << round;
    }
}

TEST_F(VarnoluxProTest, FramesAllocateNothingOnceThePublishedCurvesComeBack)
{
    ApplyValues();
    CInput input(std::vector<float>(512));
    const auto frame = [&] {
        for (int done = 0; done < 2048; done += 512) {
            for (float& sample : input.samples)
                sample = static_cast<float>(std::sin(2 * kProPi * 30 * double(m_phase++) / 2048));
            m_filter.Process(input.Block());
            m_filter.RunAnalysis();
        }
        m_filter.UpdateOutputCurves();
    };
    // Until every stage of a publication (made, published, replaced, released) holds its curves.
    for (int i = 0; i < 4; ++i)
        frame();
    const double x = 30 * 44100.0 / 2048;
    const double level = Curve(0)(x);
    CHeapCounter heap;
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(heap.GetAllocations(), 0);
    EXPECT_NEAR(Curve(0)(x), level, 1.0);
}

// The store is filled when the settings set the spectra's layout: from the first frame on, and while a reader
// keeps a copy of each curve until its next refresh (as an editor does), the worker allocates nothing.
TEST_F(VarnoluxProTest, FramesAllocateNothingFromTheFirstWhileAReaderKeepsCopies)
{
    ApplyValues();
    m_filter.RunAnalysis();
    CInput input(std::vector<float>(512));
    std::unique_ptr<Math::IFunction> kept[3];
    int allocations = 0;
    for (int frame = 0; frame < 8; ++frame) {
        for (int done = 0; done < 2048; done += 512) {
            for (float& sample : input.samples)
                sample = static_cast<float>(std::sin(2 * kProPi * (30 + frame) * double(m_phase++) / 2048));
            CHeapCounter heap;
            m_filter.Process(input.Block());
            m_filter.RunAnalysis();
            m_filter.UpdateOutputCurves();
            allocations += heap.GetAllocations();
        }
        for (int i = 0; i < 3; ++i)
            kept[i].reset(Curve(i).Clone());
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GE(m_filter.GetOutputCurvesRevision(), 8u);
    const double x = 37 * 44100.0 / 2048;
    EXPECT_GT((*kept[0])(x), -20.0);
}

TEST_F(VarnoluxProTest, APublishedCurveAnswersARunAsEachFrequency)
{
    ApplyValues();
    FeedSine(30.5, 4096);
    m_filter.UpdateOutputCurves();
    std::vector<double> frequencies;
    for (int i = -1; i < 300; ++i)
        frequencies.push_back(i * 75.3);
    // A logarithmic axis reads many frequencies in one bin at its low end, upwards and back down again; and
    // readings beyond the table and without a number.
    for (int i = 0; i < 560; ++i)
        frequencies.push_back(10.0 * std::pow(2200.0, i / 559.0));
    for (int i = 559; i >= 0; i -= 3)
        frequencies.push_back(10.0 * std::pow(2200.0, i / 559.0));
    for (double x : {std::nan(""), -1e9, 1e9, 0.0, 5.0, 5.0, HUGE_VAL, -HUGE_VAL})
        frequencies.push_back(x);

    // Each run is read twice: a viewer reads every frame at the frequencies of the frame before.
    const auto answersEach = [&](const std::vector<double>& run, const char* what) {
        const int count = static_cast<int>(run.size());
        for (int c = 0; c < 3; ++c) {
            const Math::IFunction& curve = Curve(c);
            ASSERT_NE(&curve, &m_filter.GetEmptyCurve()) << what;
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<double> levels(run.size());
                curve.Evaluate(run.data(), levels.data(), count);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(levels[i], curve(run[i]))
                        << what << ": curve " << c << ", pass " << pass << " at " << run[i];
            }
        }
    };
    answersEach(frequencies, "first frame");
    FeedSine(61, 4096);
    m_filter.UpdateOutputCurves();
    answersEach(frequencies, "next frame");
    // As many frequencies as before, one or all of them moved; fewer of them.
    std::vector<double> one = frequencies;
    one[one.size() / 2] += 37;
    answersEach(one, "one moved");
    std::vector<double> all = frequencies;
    for (double& x : all)
        x *= 1.01;
    answersEach(all, "all moved");
    answersEach(std::vector<double>(frequencies.begin(), frequencies.end() - 100), "fewer");
    answersEach(frequencies, "first again");

    // Tables of another length (the precision sets it), then of the same length over another range (the
    // sample rate's).
    SetValue(kPrecision, 9);
    ApplyValues();
    FeedSine(30.5, 8 * 4096);
    m_filter.UpdateOutputCurves();
    answersEach(frequencies, "longer table");
    Init(48000);
    FeedSine(30.5, 8 * 4096);
    m_filter.UpdateOutputCurves();
    answersEach(frequencies, "other range");
}

// The held peak of a tone does not move while silence follows it: the frames of the silence hand over the
// falling instant and average curves, not the same maximum again, until a reset or a louder sound.
TEST_F(VarnoluxProTest, TheWorkerIsWokenForEveryBlockSkipAndReset)
{
    // The same blocks, values, silence and reset for two analysers: this one's worker runs after every
    // block, skip and reset, as signalled for each; the other's runs only when it wakes its worker, on a pool
    // thread, waited for before publishing. A run covering more than one of them would give other spectra.
    SetValue(kPrecision, 8);
    ApplyValues();
    System::CWorkerThreadsPool pool(1, 0.5f);
    CVarnoluxPro woken;
    PrepareSecond(woken, pool);
    const auto compare = [&](int step) {
        ASSERT_TRUE(pool.WaitUntilIdle(60000));
        for (CVarnoluxPro* filter : {&m_filter, &woken}) {
            filter->UpdateOutputValues();
            filter->UpdateOutputCurves();
        }
        // The released curves' wake is not counted here: it runs after this comparison at the latest.
        ASSERT_TRUE(pool.WaitUntilIdle(60000));
        for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i)
            ASSERT_EQ(Output(i), woken.GetOutputParamsValues().GetValue(i)) << "output " << i << " step " << step;
        for (int c = 0; c < CVarnoluxPro::kCurvesCount; ++c)
            for (double hz = 20; hz < 20000; hz *= 1.61)
                ASSERT_EQ(Curve(c)(hz), woken.GetOutputCurvesValues().GetValue(c)(hz))
                    << "curve " << c << " at " << hz << " step " << step;
    };
    const int sizes[] = {512, 100, 333, 7, 512, 256};
    for (int step = 0; step < 60; ++step) {
        const int size = sizes[step % 6];
        std::vector<float> block(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i, ++m_phase)
            block[static_cast<std::size_t>(i)] =
                static_cast<float>((step < 40 ? 0.5 : 0.05) * std::sin(2 * kProPi * 23.5 * m_phase / 4096));
        CInput input(block);
        m_filter.Process(input.Block());
        m_filter.RunAnalysis();
        woken.Process(input.Block());
        // Paced by the work: each signal has its own run, as each of the other's calls has.
        ASSERT_TRUE(pool.WaitUntilIdle(60000));
        if (step == 20) {
            SetValue(kRelease, 50);
            m_values.ClearDirty();
            m_values.GetDirty(Audio::DSP::kParamsKind).Get(kRelease).SetDirty();
            for (CVarnoluxPro* filter : {&m_filter, &woken})
                filter->ApplyInputValues(m_values);
        }
        if (step == 30 || step == 45) {
            for (CVarnoluxPro* filter : {&m_filter, &woken}) {
                if (step == 30)
                    EXPECT_TRUE(filter->SkipSamples(700));
                else
                    filter->ResetState();
            }
            m_filter.RunAnalysis();
        }
        compare(step);
    }
}

TEST_F(VarnoluxProTest, OnlyTheBlockThatEndsAFrameWakesTheWorker)
{
    // Blocks of 512 and one frame of 2048: the worker is woken for the block that ends each frame, and the
    // blocks between only wait in the queue. Each wake is followed until its frame's results arrive, never
    // by a wait that would run what is only marked; the spectra are those of a worker run after every block.
    struct CWakes : System::IWorkerThreadsPoolObserver
    {
        void OnWakesReleased(int count) override { released.fetch_add(count); }
        void OnThreadSleeps() override {}
        void OnThreadWakes() override {}
        std::atomic<int> released{0};
    } wakes;
    ApplyValues();
    System::CWorkerThreadsPool pool(1, 0.5f);
    pool.SetObserver(&wakes);
    CVarnoluxPro marked;
    PrepareSecond(marked, pool);
    const auto feed = [&](CVarnoluxPro& filter, const std::vector<float>& block) {
        CInput input(block);
        filter.Process(input.Block());
    };
    const auto next = [&] {
        std::vector<float> block(512);
        for (int i = 0; i < 512; ++i, ++m_phase)
            block[static_cast<std::size_t>(i)] =
                static_cast<float>(0.5 * std::sin(2 * kProPi * 37.25 * m_phase / 2048));
        return block;
    };
    // A first block, analysed with the values: from then on the worker knows where its frames end.
    const std::vector<float> first = next();
    feed(m_filter, first);
    m_filter.RunAnalysis();
    feed(marked, first);
    ASSERT_TRUE(pool.WaitUntilIdle(60000));
    for (CVarnoluxPro* filter : {&m_filter, &marked}) {
        filter->UpdateOutputValues();
        filter->UpdateOutputCurves();
    }
    const int before = wakes.released.load();
    constexpr int kBlocks = 64;
    for (int b = 0; b < kBlocks; ++b) {
        const std::vector<float> block = next();
        feed(m_filter, block);
        m_filter.RunAnalysis();
        const int released = wakes.released.load();
        feed(marked, block);
        if (wakes.released.load() == released)
            continue;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!marked.HasOutputsPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(marked.HasOutputsPending()) << "the frame ending with block " << b;
        for (CVarnoluxPro* filter : {&m_filter, &marked}) {
            filter->UpdateOutputValues();
            filter->UpdateOutputCurves();
        }
    }
    EXPECT_EQ(wakes.released.load() - before, kBlocks / 4);
    ASSERT_TRUE(pool.WaitUntilIdle(60000));
    for (CVarnoluxPro* filter : {&m_filter, &marked}) {
        filter->UpdateOutputValues();
        filter->UpdateOutputCurves();
    }
    for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i)
        EXPECT_EQ(Output(i), marked.GetOutputParamsValues().GetValue(i)) << "output " << i;
    for (int c = 0; c < CVarnoluxPro::kCurvesCount; ++c)
        for (double hz = 20; hz < 20000; hz *= 1.61)
            ASSERT_EQ(Curve(c)(hz), marked.GetOutputCurvesValues().GetValue(c)(hz)) << "curve " << c << " at " << hz;
}

TEST_F(VarnoluxProTest, OfflineBlocksPublishTheSameCurvesOnEveryRender)
{
    // Two renders of the same blocks on pools with threads of their own: offline, each block is analysed
    // before it returns, so every publication shows the same values and curves.
    System::CWorkerThreadsPool firstPool(2, 0.5f), secondPool(2, 0.5f);
    CVarnoluxPro first, second;
    PrepareSecond(first, firstPool);
    PrepareSecond(second, secondPool);
    for (int step = 0; step < 40; ++step) {
        std::vector<float> block(512);
        for (int i = 0; i < 512; ++i, ++m_phase)
            block[static_cast<std::size_t>(i)] =
                static_cast<float>((step < 25 ? 0.5 : 0.02) * std::sin(2 * kProPi * 41.3 * m_phase / 2048));
        CInput input(block);
        CFilterProcessData data = input.Block();
        data.offline = true;
        for (CVarnoluxPro* filter : {&first, &second}) {
            filter->Process(data);
            filter->UpdateOutputValues();
            filter->UpdateOutputCurves();
        }
        for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i)
            ASSERT_EQ(first.GetOutputParamsValues().GetValue(i), second.GetOutputParamsValues().GetValue(i))
                << "output " << i << " step " << step;
        for (int c = 0; c < CVarnoluxPro::kCurvesCount; ++c)
            for (double hz = 20; hz < 20000; hz *= 1.61)
                ASSERT_EQ(first.GetOutputCurvesValues().GetValue(c)(hz), second.GetOutputCurvesValues().GetValue(c)(hz))
                    << "curve " << c << " at " << hz << " step " << step;
    }
    EXPECT_GT(first.GetOutputParamsValues().GetValue(0), 0.0) << "the tone was measured";
}

TEST_F(VarnoluxProTest, ARenderTheHostDoesNotReportLosesNoFrameBeforeItsPaceIsJudged)
{
    // Blocks as fast as they come, from a host that does not say it renders, and a worker that never runs:
    // nothing of the first two seconds is dropped while the pace is judged, and from the judgment on (at a block,
    // or at a skip that would turn what is pending silent) the blocks are analysed as the offline path
    // analyses them, so the read-outs are those of an offline render.
    TessikTest::CPaceClock still;
    // A long release keeps the first frames in the read-outs: a fading tone beside a steady one.
    SetValue(kRelease, 5000);
    ApplyValues();
    System::CWorkerThreadsPool pool(0, 0.5f);
    // The first block after two seconds of audio at 44.1 kHz and the step between two of the pace's marks.
    constexpr int kJudged = 175;
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "judged at a skip" : "judged at a block");
        CVarnoluxPro render, offline;
        PrepareSecond(render, pool);
        PrepareSecond(offline, pool);
        long phase = 0;
        for (int step = 0; step < 220; ++step, phase += 512) {
            if (skip && step == kJudged) {
                for (CVarnoluxPro* filter : {&render, &offline})
                    filter->SkipSamples(512);
                continue;
            }
            std::vector<float> block(512);
            for (int i = 0; i < 512; ++i) {
                const long t = phase + i;
                block[static_cast<std::size_t>(i)] =
                    static_cast<float>(0.5 * std::exp(-t / 30000.0) * std::sin(2 * kProPi * 41.3 * t / 2048) +
                                       0.05 * std::sin(2 * kProPi * 90.7 * t / 2048));
            }
            CInput input(block);
            CFilterProcessData data = input.Block();
            render.Process(data);
            data.offline = true;
            offline.Process(data);
            for (CVarnoluxPro* filter : {&render, &offline})
                filter->UpdateOutputValues();
        }
        for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i)
            EXPECT_EQ(render.GetOutputParamsValues().GetValue(i), offline.GetOutputParamsValues().GetValue(i))
                << "output " << i;
        EXPECT_GT(render.GetOutputParamsValues().GetValue(0), 10.0) << "the tones were measured";
    }
}

TEST_F(VarnoluxProTest, UnannouncedRendersReadTheSameFromTheFirstBlockOn)
{
    // Two renders of the same blocks as fast as they come, from a host that does not say it renders, on
    // pools with threads of their own, with a rate change half-way: from the first block on, and from the rate
    // change on, the read-outs stay as they were until the blocks take the offline path, and are then those of
    // an offline render. Nothing the workers did meanwhile shows, also when the samples of the block that the
    // pace is judged at were written in place, before the judgment: the offline path begins a block later.
    TessikTest::CPaceClock still;
    SetValue(kRelease, 5000);
    ApplyValues();
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "samples written in place" : "blocks with their samples");
        System::CWorkerThreadsPool pools[3] = {{2, 0.5f}, {2, 0.5f}, {2, 0.5f}};
        CVarnoluxPro renders[2], offline;
        CVarnoluxPro* filters[3] = {&renders[0], &renders[1], &offline};
        for (int f = 0; f < 3; ++f)
            PrepareSecond(*filters[f], pools[f]);
        // The rate changes at block 200; at each rate the pace is judged at the first block after two seconds
        // of audio and the step between two of its marks (an eighth of a second in whole blocks).
        constexpr int kChange = 200;
        const int late = inPlace ? 1 : 0;
        const auto judged = [&](int step) {
            return (step >= 175 + late && step < kChange) || step >= kChange + 190 + late;
        };
        std::vector<double> held;
        long phase = 0;
        for (int step = 0; step < 420; ++step) {
            if (step == kChange) {
                Audio::DSP::CFilterInitSetup setup;
                setup.maxBlockSize = 512;
                for (CVarnoluxPro* filter : filters) {
                    filter->Init(48000, setup);
                    filter->ApplyInputValues(m_values);
                }
            }
            std::vector<float> block(512);
            for (int i = 0; i < 512; ++i, ++phase)
                block[static_cast<std::size_t>(i)] =
                    static_cast<float>(0.5 * std::exp(-phase / 30000.0) * std::sin(2 * kProPi * 41.3 * phase / 2048) +
                                       0.05 * std::sin(2 * kProPi * 90.7 * phase / 2048));
            CInput input(block);
            CFilterProcessData data = input.Block();
            for (CVarnoluxPro* filter : filters) {
                data.offline = filter == &offline;
                // As the stereo analyser hands its channels over, whenever the analyser can take them so.
                const bool written = inPlace && !data.offline && filter->CanTakeBlockInPlace(512);
                if (written) {
                    float* to = filter->BeginBlockInPlace(512);
                    ASSERT_NE(to, nullptr);
                    std::copy(block.begin(), block.end(), to);
                    filter->CommitBlockInPlace();
                }
                filter->Process(data);
                if (written)
                    filter->EndBlockInPlace();
                filter->UpdateOutputValues();
            }
            if (step == 0 || step == kChange) {
                held.clear();
                for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i)
                    held.push_back(renders[0].GetOutputParamsValues().GetValue(i));
            }
            for (int i = 0; i < CVarnoluxPro::kOutputsCount; ++i) {
                const double read = renders[0].GetOutputParamsValues().GetValue(i);
                ASSERT_EQ(read, renders[1].GetOutputParamsValues().GetValue(i)) << "output " << i << " step " << step;
                if (judged(step)) {
                    ASSERT_EQ(read, offline.GetOutputParamsValues().GetValue(i)) << "output " << i << " step " << step;
                } else {
                    ASSERT_EQ(read, held[static_cast<std::size_t>(i)]) << "output " << i << " step " << step;
                }
            }
        }
        EXPECT_GT(renders[0].GetOutputParamsValues().GetValue(0), 10.0) << "the tones were measured";
    }
}

TEST_F(VarnoluxProTest, AnUnchangedCurveIsNotPublishedAgain)
{
    ApplyValues();
    FeedSine(30, 4 * 2048);
    m_filter.UpdateOutputCurves();
    const auto clearDirty = [&] {
        for (int i = 0; i < 3; ++i)
            m_filter.GetOutputCurvesDirty().Get(i).ClearDirty();
    };
    clearDirty();
    const auto silence = [&](int blocks) {
        CInput quiet(Filled(512, 0.0f));
        for (int b = 0; b < blocks; ++b) {
            m_filter.Process(quiet.Block());
            m_filter.RunAnalysis();
        }
    };
    std::vector<double> frequencies;
    for (double hz = 20; hz < 20000; hz *= 1.19)
        frequencies.push_back(hz);
    const auto levels = [&](const Math::IFunction& curve) {
        std::vector<double> y;
        for (double hz : frequencies)
            y.push_back(curve(hz));
        return y;
    };
    const Math::IFunction* peak = &Curve(1);
    std::unique_ptr<Math::IFunction> reader(peak->Clone());
    const std::vector<double> held = levels(*reader);
    const double tone = 30 * 44100.0 / 2048;

    for (int step = 0; step < 3; ++step) {
        const Math::IFunction* instant = &Curve(0);
        const std::uint32_t revision = m_filter.GetOutputCurvesRevision();
        const double falling = Curve(0)(tone);
        silence(4);
        m_filter.UpdateOutputCurves();
        EXPECT_NE(m_filter.GetOutputCurvesRevision(), revision) << step;
        EXPECT_TRUE(Dirty(0) && Dirty(2)) << step;
        EXPECT_NE(&Curve(0), instant) << step;
        EXPECT_LT(Curve(0)(tone), falling) << step;
        EXPECT_FALSE(Dirty(1)) << step;
        EXPECT_EQ(&Curve(1), peak) << step;
        EXPECT_EQ(levels(Curve(1)), held) << step;
        EXPECT_EQ(levels(*reader), held) << step;
        clearDirty();
    }

    // A reset hands every curve over, the held peak too, though its values stay.
    m_filter.ResetState();
    silence(4);
    m_filter.UpdateOutputCurves();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Dirty(i)) << i;
    EXPECT_NE(&Curve(1), peak);
    EXPECT_EQ(levels(Curve(1)), held);
    clearDirty();
    peak = &Curve(1);
    silence(4);
    m_filter.UpdateOutputCurves();
    EXPECT_FALSE(Dirty(1));
    EXPECT_EQ(&Curve(1), peak);

    // A new peak is published again, and the reader's copy keeps what it had.
    FeedSine(60, 2048);
    m_filter.UpdateOutputCurves();
    EXPECT_TRUE(Dirty(1));
    EXPECT_NE(&Curve(1), peak);
    const double louder = 60 * 44100.0 / 2048;
    EXPECT_GT(Curve(1)(louder), (*reader)(louder) + 20);
    EXPECT_EQ(levels(*reader), held);
}
