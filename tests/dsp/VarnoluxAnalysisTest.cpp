// The analyser's measuring core: frame layout, levels, smoothing, peak hold, averaging, thresholds, slope,
// offset, frequencies and tail size, driven through the settings step as the worker drives it.
#include "dsp/VarnoluxAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PluginsFilters;

namespace {

class CValues : public virtual Tessik::Containers::IConstValueVector<double>
{
public:
    CValues()
    {
        const double defaults[kInputsCount] = {7, 100, 0, 300, 0, -120, 0, 0, 0, 0, 0, 0, 100, 0, 0, 100, 0, 0, 100, 0};
        for (int i = 0; i < kInputsCount; ++i)
            m_values[i] = defaults[i];
    }
    int GetCount() const override { return kInputsCount; }
    double GetValue(int index) const override { return m_values[index]; }
    double& operator[](int index) { return m_values[index]; }

private:
    double m_values[kInputsCount];
};

constexpr double kAnalysisPi = 3.14159265358979323846;

class VarnoluxAnalysisTest : public ::testing::Test
{
protected:
    int Apply(double sampleRate = 44100) { return m_analysis.ApplySettings(m_values, sampleRate); }
    CSpectrumAnalyzer& A() { return m_analysis.GetAnalyzer(); }

    // A full-scale sine on FFT bin k, continuing its phase across calls.
    void FeedSine(int k, int samples, double amplitude = 1.0)
    {
        const int n = A().GetFFTSize();
        for (int i = 0; i < samples; ++i, ++m_phase)
            A().ProcessSample(static_cast<float>(amplitude * std::sin(2 * kAnalysisPi * k * m_phase / n)));
    }
    void FeedZeros(int samples)
    {
        for (int i = 0; i < samples; ++i)
            A().ProcessSample(0.0f);
    }
    static double Point(const CSpectrumCurve& curve, int i) { return curve.GetTable().GetValues()[i + 1]; }
    double Instant(int i) const { return Point(m_analysis.GetAnalyzer().GetInstantSpectrum(), i); }
    double Maximum(int i) const { return Point(m_analysis.GetAnalyzer().GetMaximumSpectrum(), i); }
    double Average(int i) const { return Point(m_analysis.GetAnalyzer().GetAverageSpectrum(), i); }

    CValues m_values;
    CVarnoluxAnalysis m_analysis;
    long m_phase = 0;
};

} // namespace

TEST_F(VarnoluxAnalysisTest, FrameLayoutFollowsPrecisionAndSpeed)
{
    EXPECT_EQ(Apply(), 132300 + 2 * 2048); // default tail size
    EXPECT_EQ(A().GetFFTSize(), 2048);
    EXPECT_EQ(A().GetPointCount(), 1023);
    EXPECT_EQ(A().GetFrameCount(), 1);
    EXPECT_NEAR(A().GetInstantSpectrum().GetTable().GetMax(), 44100.0 / 2047 * 1023, 1e-9);
    EXPECT_NEAR(A().GetInstantSpectrum()(0.0), -200.0, 0.0);

    m_values[kPrecision] = 11;
    Apply();
    EXPECT_EQ(A().GetFFTSize(), 32768);
    ASSERT_EQ(A().GetFrameCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(A().GetFrame(i).position, -i * 4096);
}

TEST_F(VarnoluxAnalysisTest, VeryLowSampleRatesStayBounded)
{
    m_values[kPrecision] = 11;
    m_values[kSpeed] = 200;
    Apply(1.0);
    EXPECT_LE(static_cast<long>(A().GetFrameCount()) * A().GetFFTSize(), CSpectrumAnalyzer::kMaxFrameValues);
    EXPECT_LE(A().GetPointCount(), CSpectrumAnalyzer::kMaxPoints);
    // Out-of-range and NaN precision never size anything beyond the largest transform.
    m_values[kPrecision] = std::numeric_limits<double>::quiet_NaN();
    Apply();
    EXPECT_EQ(A().GetFFTSize(), 32);
    m_values[kPrecision] = 1e9;
    Apply();
    EXPECT_EQ(A().GetFFTSize(), 32768);
}

TEST_F(VarnoluxAnalysisTest, OnBinSineReadsMinusSixDecibelsAndItsFrequencies)
{
    m_values[kRelThreshold] = 90; // keeps the main lobe: the bin and its two neighbours
    Apply();
    const int k = 100;
    FeedSine(k, 2048);
    ASSERT_TRUE(A().UpdateSpectra());
    A().UpdateFrequencies();
    EXPECT_NEAR(Instant(k), 10 * std::log10(0.25), 0.01);
    EXPECT_NEAR(Instant(k - 1), 10 * std::log10(0.0625), 0.01);
    EXPECT_EQ(Instant(k - 2), -200.0);
    EXPECT_EQ(Instant(k + 2), -200.0);

    const double step = A().GetInstantSpectrum().GetTable().GetMax() / (A().GetPointCount() - 1);
    EXPECT_NEAR(A().GetMinFrequency(), (k - 1) * step, 1e-9);
    EXPECT_NEAR(A().GetMaxFrequency(), (k + 1) * step, 1e-9);
    EXPECT_NEAR(A().GetCentreFrequency(), k * step, 1e-3);
    EXPECT_FALSE(A().UpdateSpectra()); // nothing new
}

TEST_F(VarnoluxAnalysisTest, NothingAboveTheThresholdGivesZeroFrequencies)
{
    Apply();
    FeedZeros(2048);
    ASSERT_TRUE(A().UpdateSpectra());
    A().UpdateFrequencies();
    EXPECT_EQ(A().GetCentreFrequency(), 0.0);
    EXPECT_EQ(A().GetMinFrequency(), 0.0);
    EXPECT_EQ(A().GetMaxFrequency(), 0.0);
}

TEST_F(VarnoluxAnalysisTest, AttackAndReleaseSmoothThePowerPerFrame)
{
    Apply();
    EXPECT_EQ(A().GetAttackCoefficient(), 0.0f);
    EXPECT_NEAR(A().GetReleaseCoefficient(), 0.4902308f, 1e-6);
    const int k = 64;
    FeedSine(k, 2048);
    const float first = A().GetSmoothedPower(k);
    EXPECT_NEAR(first, 0.25f, 1e-3); // attack 0: the last frame's power
    FeedZeros(2048);
    EXPECT_FLOAT_EQ(A().GetSmoothedPower(k), first * A().GetReleaseCoefficient());

    CVarnoluxAnalysis slow;
    m_values[kAttack] = 100;
    slow.ApplySettings(m_values, 44100);
    const float attack = slow.GetAnalyzer().GetAttackCoefficient();
    EXPECT_GT(attack, 0.0f);
    for (int i = 0; i < 2048; ++i)
        slow.GetAnalyzer().ProcessSample(static_cast<float>(std::sin(2 * kAnalysisPi * k * i / 2048.0)));
    EXPECT_NEAR(slow.GetAnalyzer().GetSmoothedPower(k), first * (1 - attack), 1e-6);
}

TEST_F(VarnoluxAnalysisTest, NonFiniteSamplesDoNotPoisonTheSpectrum)
{
    Apply();
    A().ProcessSample(std::numeric_limits<float>::quiet_NaN());
    A().ProcessSample(std::numeric_limits<float>::infinity());
    FeedSine(10, 2046);
    A().UpdateSpectra();
    for (int i = 0; i < A().GetPointCount(); ++i)
        ASSERT_TRUE(std::isfinite(Instant(i))) << i;
    EXPECT_GT(Instant(10), -10.0);
}

TEST_F(VarnoluxAnalysisTest, PeakHoldDecaysAtItsRateAndResetsOnEveryToggle)
{
    Apply();
    const int k = 50;
    FeedSine(k, 2048);
    A().UpdateSpectra();
    const double peak = Maximum(k);
    FeedZeros(2048 * 4);
    A().UpdateSpectra();
    EXPECT_EQ(Maximum(k), peak); // "Peak Reset" 0: never falls

    m_values[kPeakReset] = 60;
    Apply();
    FeedZeros(44100 / 10); // a tenth of a second falls by 6 dB, never below the instant value
    A().UpdateSpectra();
    EXPECT_NEAR(Maximum(k), peak - 6.0, 1e-9);
    A().ProcessSilence(44100 * 10); // silence alone completes no frame
    EXPECT_FALSE(A().UpdateSpectra());
    FeedZeros(2048);
    A().UpdateSpectra();
    EXPECT_EQ(Maximum(k), Instant(k));

    // Up and back down: two resets, each copying the instant spectrum.
    FeedSine(k, 2048);
    A().UpdateSpectra();
    m_values[kPeakReset] = 0;
    Apply();
    for (double toggle : {1.0, 0.0}) {
        FeedZeros(2048);
        A().UpdateSpectra();
        const double louder = Maximum(k);
        m_values[kResetPeak] = toggle;
        Apply();
        EXPECT_LT(Maximum(k), louder) << toggle;
        EXPECT_EQ(Maximum(k), Instant(k));
        FeedSine(k, 2048);
        A().UpdateSpectra();
    }
}

TEST_F(VarnoluxAnalysisTest, AverageIsTheMeanSinceItsReset)
{
    Apply();
    const int k = 80;
    FeedSine(k, 2048);
    A().UpdateSpectra();
    m_values[kResetAverage] = 1;
    Apply();
    EXPECT_EQ(Average(k), Instant(k));
    EXPECT_EQ(A().GetAveragedCount(), 1);
    const double first = Instant(k);
    FeedSine(k, 2048, 0.1);
    A().UpdateSpectra();
    EXPECT_NEAR(Average(k), (first + Instant(k)) / 2, 1e-9);
}

TEST_F(VarnoluxAnalysisTest, ThresholdsSlopeAndOffset)
{
    struct Case
    {
        int input;
        double value;
        int point;
        double expectedChange; // dB against the plain reading; NAN: the point reads the floor
    };
    const Case cases[] = {
        {kOffset, 10, 40, 10.0},
        {kOffset, -40, 40, -40.0},
        {kSlope, 3, 2, 3.0},
        {kSlope, 3, 4, 6.0},
        {kSlope, 3, 1, 0.0},
        {kSlope, -10, 8, -30.0},
        {kAbsThreshold, -119.9, 300, NAN}, // the noise sits below -119.9 dB
        {kAbsThreshold, -20, 40, 0.0},
        {kAbsThreshold, -20, 38, NAN},
        {kRelThreshold, 100, 41, NAN},
    };
    // A broadband signal gives every point a level: white-ish noise from a fixed generator.
    auto feed = [](CVarnoluxAnalysis& analysis) {
        uint32_t state = 12345;
        for (int i = 0; i < 2048; ++i) {
            state = state * 1664525u + 1013904223u;
            const double noise = (static_cast<int32_t>(state) / 2147483648.0) * 1e-6;
            analysis.GetAnalyzer().ProcessSample(
                static_cast<float>(std::sin(2 * kAnalysisPi * 40 * i / 2048.0) + noise));
        }
        analysis.GetAnalyzer().UpdateSpectra();
    };
    CVarnoluxAnalysis plain;
    plain.ApplySettings(m_values, 44100);
    feed(plain);
    for (const Case& c : cases) {
        CValues values;
        values[c.input] = c.value;
        CVarnoluxAnalysis changed;
        changed.ApplySettings(values, 44100);
        feed(changed);
        const double before = Point(plain.GetAnalyzer().GetInstantSpectrum(), c.point);
        const double after = Point(changed.GetAnalyzer().GetInstantSpectrum(), c.point);
        ASSERT_GT(before, -200.0);
        if (std::isnan(c.expectedChange))
            EXPECT_EQ(after, -200.0) << c.input << " " << c.value;
        else
            EXPECT_NEAR(after - before, c.expectedChange, 1e-6) << c.input << " " << c.value;
    }
    // "Abs Threshold" at exactly -120 is off: the floor decides.
    EXPECT_GT(Point(plain.GetAnalyzer().GetInstantSpectrum(), 300), -200.0);
}

TEST_F(VarnoluxAnalysisTest, PointsAboveHalfTheSampleRateReadTheFloor)
{
    Apply(32000);
    ASSERT_GT(A().GetPointCount(), 1025);
    FeedSine(1000, 2048);
    A().UpdateSpectra();
    EXPECT_GT(Instant(1000), -10.0);
    for (int i = 1025; i < A().GetPointCount(); ++i)
        ASSERT_EQ(Instant(i), -200.0) << i;
}

TEST_F(VarnoluxAnalysisTest, TailSizeFollowsReleaseAndPeakDecay)
{
    m_values[kRelease] = 0;
    EXPECT_EQ(Apply(), 2 * 2048);
    m_values[kPeakReset] = 60;
    EXPECT_EQ(Apply(), static_cast<int>(200 / (60 / 44100.0)) + 2 * 2048);
}

// The worker is woken when this count of samples has arrived: it must be exactly where the next frame
// completes, whatever the frame layout and after skipped silence.
TEST_F(VarnoluxAnalysisTest, SamplesUntilFrameIsWhereTheNextFrameCompletes)
{
    struct Case
    {
        double precision, speed;
        int silence;
    };
    const Case cases[] = {{7, 100, 0}, {11, 100, 0}, {11, 0, 0}, {2, 200, 0}, {9, 150, 1000}};
    for (const Case& c : cases) {
        m_values[kPrecision] = c.precision;
        m_values[kSpeed] = c.speed;
        Apply();
        A().Reset();
        A().ProcessSilence(c.silence);
        A().UpdateSpectra();
        for (int frame = 0; frame < 12; ++frame) {
            const int until = A().GetSamplesUntilFrame();
            ASSERT_GE(until, 1);
            FeedSine(3, until - 1);
            ASSERT_FALSE(A().IsSpectrumChanged()) << c.precision << " " << c.speed << " frame " << frame;
            FeedSine(3, 1);
            ASSERT_TRUE(A().IsSpectrumChanged()) << c.precision << " " << c.speed << " frame " << frame;
            A().UpdateSpectra();
        }
    }
}

// Skipped silence in one call leaves every frame as sample by sample would (positions, zeroed slots,
// frames still waiting for their first sample), over stretches shorter and longer than a frame.
TEST_F(VarnoluxAnalysisTest, SilenceInOneCallMatchesSampleBySample)
{
    // One frame of 64 samples at 44.1 kHz; five overlapping frames of 1024 at 4 kHz.
    struct Case
    {
        double precision, rate;
        int sound, silence;
    };
    const Case cases[] = {{2, 44100, 10, 1}, {2, 44100, 5, 63},    {2, 44100, 7, 64},    {2, 44100, 0, 3 * 64 + 5},
                          {6, 4000, 0, 100}, {6, 4000, 300, 1023}, {6, 4000, 700, 1024}, {6, 4000, 3000, 5000}};
    m_values[kSpeed] = 200;
    for (const Case& c : cases) {
        m_values[kPrecision] = c.precision;
        CVarnoluxAnalysis stepped;
        stepped.ApplySettings(m_values, c.rate);
        Apply(c.rate);
        A().Reset();
        CSpectrumAnalyzer& s = stepped.GetAnalyzer();
        for (int i = 0; i < c.sound; ++i) {
            const float x = static_cast<float>(std::sin(0.3 * i));
            A().ProcessSample(x);
            s.ProcessSample(x);
        }
        A().ProcessSilence(c.silence);
        for (int i = 0; i < c.silence; ++i)
            s.ProcessSilence(1);
        ASSERT_EQ(A().GetSamplesSinceUpdate(), s.GetSamplesSinceUpdate());
        for (int f = 0; f < A().GetFrameCount(); ++f) {
            ASSERT_EQ(A().GetFrame(f).position, s.GetFrame(f).position) << c.silence << " frame " << f;
            ASSERT_EQ(A().GetFrame(f).buffer, s.GetFrame(f).buffer) << c.silence << " frame " << f;
        }
    }
}

// Hours of silence saturate the count of samples since the last update instead of wrapping it, so the
// peak still decays by the whole stretch.
TEST_F(VarnoluxAnalysisTest, LongSilenceSaturatesThePeakDecay)
{
    m_values[kPeakReset] = 60;
    Apply();
    FeedSine(50, 2048);
    A().UpdateSpectra();
    ASSERT_GT(Maximum(50), Instant(0));
    constexpr int kLargest = std::numeric_limits<int>::max();
    A().ProcessSilence(kLargest);
    A().ProcessSilence(kLargest);
    EXPECT_EQ(A().GetSamplesSinceUpdate(), kLargest);
    FeedZeros(2048);
    EXPECT_EQ(A().GetSamplesSinceUpdate(), kLargest);
    A().UpdateSpectra();
    EXPECT_EQ(Maximum(50), Instant(50));
}

// A Precision change, or a restart (a channel that now carries another signal), starts the held peak and the
// average again from the first frame measured after it: an update before that frame leaves no floor in them.
TEST_F(VarnoluxAnalysisTest, AfterAPrecisionChangeOrARestartThePeakAndTheAverageStartFromTheFirstFrame)
{
    struct Case
    {
        const char* what;
        double precision;
        int bin; // of the same tone at the new layout
    };
    const Case cases[] = {{"precision", 8, 128}, {"restart", 7, 64}};
    for (const Case& c : cases) {
        m_values[kPrecision] = 7;
        Apply();
        FeedSine(64, 2048);
        A().UpdateSpectra();
        A().UpdateSpectra();
        if (c.precision != 7) {
            m_values[kPrecision] = c.precision;
            Apply();
        } else {
            A().Restart();
        }
        A().UpdateSpectra(); // nothing measured yet
        FeedSine(c.bin, A().GetFFTSize(), 0.1);
        ASSERT_TRUE(A().UpdateSpectra()) << c.what;
        EXPECT_GT(Instant(c.bin), -40.0) << c.what;
        EXPECT_LT(Instant(c.bin), -20.0) << c.what;
        EXPECT_EQ(Average(c.bin), Instant(c.bin)) << c.what;
        EXPECT_EQ(Maximum(c.bin), Instant(c.bin)) << c.what;
        // From there on the average is the mean of what was measured.
        const double first = Instant(c.bin);
        FeedSine(c.bin, A().GetFFTSize(), 0.1);
        A().UpdateSpectra();
        EXPECT_NEAR(Average(c.bin), (first + Instant(c.bin)) / 2, 1e-9) << c.what;
    }
}

TEST_F(VarnoluxAnalysisTest, MeasuredFrequenciesReadNoHigherThanHalfTheSampleRate)
{
    // The shortest transform's last point lies above half of 48 kHz; a tone at half the rate lights it.
    m_values[kPrecision] = 1;
    Apply(48000);
    for (int i = 0; i < 32 * 4; ++i)
        A().ProcessSample(i % 2 == 0 ? 1.0f : -1.0f);
    ASSERT_TRUE(A().UpdateSpectra());
    A().UpdateFrequencies();
    EXPECT_EQ(A().GetMaxFrequency(), 24000.0);
    EXPECT_LE(A().GetCentreFrequency(), 24000.0);
    EXPECT_LE(A().GetMinFrequency(), 24000.0);
}
