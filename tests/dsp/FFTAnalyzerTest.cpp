// The analyser's per-point loops: the baseline and the wider vector unit's give the same results to the bit, and
// so do the copies an update writes its spectra into.
#include "dsp/VarnoluxAnalysis.h"
#include "dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using PluginsFilters::CSpectrumAnalyzer;
using PluginsFilters::CSpectrumCurve;

namespace {

bool SameBits(const CSpectrumCurve& a, const CSpectrumCurve& b)
{
    const int count = a.GetTable().GetCount();
    return count == b.GetTable().GetCount() &&
           std::memcmp(a.GetTable().GetValues(), b.GetTable().GetValues(), sizeof(double) * (count + 3)) == 0;
}

// Uniform noise in [-1, 1).
std::vector<float> Noise(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> samples(static_cast<size_t>(count));
    for (float& s : samples)
        s = noise(random);
    return samples;
}

} // namespace

TEST(FFTAnalyzer, WideAndBaselineLoopsGiveTheSameSpectraToTheBit)
{
    std::vector<float> samples = Noise(3, 6000);
    // Samples that are not finite take the masked path of the window.
    samples[100] = std::numeric_limits<float>::infinity();
    samples[2500] = std::numeric_limits<float>::quiet_NaN();

    CSpectrumAnalyzer analyzers[2];
    for (CSpectrumAnalyzer& a : analyzers) {
        a.SetFloor(-200);
        // Attack and release both smooth; a slope, a gain and a threshold that some points fall below.
        a.Setup(44100, 1024, 300, 5000, 3, 22000);
        a.SetSlopeExponent(0.7);
        a.SetGain(3.5);
        a.SetAbsoluteThreshold(1e-7);
        a.SetPeakDecay(1e-4);
    }
    for (int done = 0; done < static_cast<int>(samples.size()); done += 500) {
        for (int k = 0; k < 2; ++k) {
            CSpectrumAnalyzer::SetWideVectors(k == 1);
            analyzers[k].ProcessSamples(samples.data() + done, 1, 500);
            analyzers[k].UpdateSpectra();
        }
        CSpectrumAnalyzer::SetWideVectors(true);
        const CSpectrumAnalyzer& plain = analyzers[0];
        const CSpectrumAnalyzer& wide = analyzers[1];
        for (int i = 0; i < plain.GetPointCount(); ++i)
            ASSERT_EQ(plain.GetSmoothedPower(i), wide.GetSmoothedPower(i)) << done << " " << i;
        ASSERT_TRUE(SameBits(plain.GetInstantSpectrum(), wide.GetInstantSpectrum())) << done;
        ASSERT_TRUE(SameBits(plain.GetMaximumSpectrum(), wide.GetMaximumSpectrum())) << done;
        ASSERT_TRUE(SameBits(plain.GetAverageSpectrum(), wide.GetAverageSpectrum())) << done;
    }
    EXPECT_GT(analyzers[1].GetAveragedCount(), 5);
}

// The tables an update writes its points into as it makes them: after every update each equals its
// spectrum, pads and range included, whether it held an older curve, stale values or another size.
TEST(FFTAnalyzer, CopiesWrittenDuringAnUpdateEqualTheSpectraToTheBit)
{
    std::vector<float> samples = Noise(5, 8192);

    // Every stretch of 1024 samples ends a frame.
    CSpectrumAnalyzer a;
    a.SetFloor(-200);
    a.Setup(48000, 2048, 0, 300, 2, 22000);
    a.SetSlopeExponent(0.3);
    a.SetAbsoluteThreshold(1e-9);
    a.SetPeakDecay(2e-4);
    CSpectrumCurve copies[3];
    // Another size, then the right size with a wrong range and values that must all be overwritten.
    copies[0].GetTable().SetCount(7);
    copies[1].GetTable().SetCount(a.GetPointCount());
    copies[1].GetTable().SetMax(1);
    copies[2].GetTable().SetCount(a.GetPointCount());
    for (int i = 0; i < a.GetPointCount() + 3; ++i)
        copies[2].GetTable().GetValues()[i] = 12345.0;
    for (int done = 0; done < static_cast<int>(samples.size()); done += 1024) {
        a.ProcessSamples(samples.data() + done, 1, 1024);
        if (done == 4096)
            a.ResetPeak();
        ASSERT_TRUE(a.UpdateSpectra(&copies[0], &copies[1], &copies[2]));
        const CSpectrumCurve* spectra[] = {&a.GetInstantSpectrum(), &a.GetMaximumSpectrum(), &a.GetAverageSpectrum()};
        for (int k = 0; k < 3; ++k) {
            const auto& from = spectra[k]->GetTable();
            const auto& to = copies[k].GetTable();
            ASSERT_TRUE(SameBits(*spectra[k], copies[k])) << done << " " << k;
            ASSERT_EQ(from.GetMin(), to.GetMin());
            ASSERT_EQ(from.GetMax(), to.GetMax());
            ASSERT_EQ(from.GetScale(), to.GetScale());
            ASSERT_EQ((*spectra[k])(1000.0), copies[k](1000.0));
        }
        // The next update starts from stale tables again.
        for (CSpectrumCurve& copy : copies)
            copy.GetTable().GetValues()[5] = -1.0;
    }
    EXPECT_FALSE(a.UpdateSpectra(&copies[0], &copies[1], &copies[2]));
}

// The wider unit's levels run in groups of points, with the rest point by point: for point counts that leave
// a rest, with and without copies, the spectra and the centre, lowest and highest frequency (the centre from
// the sums of the powers, added in the same lanes) equal the baseline's to the bit.
TEST(FFTAnalyzer, WideLevelsInGroupsAndTheirRestGiveTheBaselineSpectraAndFrequencies)
{
    struct Case
    {
        double rate;
        int fftSize;
        bool copies;
    };
    // 2049 points (a rest of 1), 1019 (a rest of 11), 23 (a group and a rest of 7) and 7 (no whole group).
    const Case cases[] = {{44100, 4096, true}, {44100, 2048, false}, {44100, 32, true}, {96000, 32, false}};
    std::vector<float> samples = Noise(9, 9000);
    samples[700] = -std::numeric_limits<float>::infinity();
    for (const Case& c : cases) {
        CSpectrumAnalyzer analyzers[2];
        CSpectrumCurve copies[2][3];
        for (CSpectrumAnalyzer& a : analyzers) {
            a.SetFloor(-200);
            a.Setup(c.rate, c.fftSize, 200, 3000, 2, 22000);
            a.SetSlopeExponent(-0.4);
            a.SetGain(0.8);
            a.SetAbsoluteThreshold(3e-6);
            a.SetPeakDecay(5e-5);
        }
        ASSERT_NE(analyzers[0].GetPointCount() % 16, 0) << c.fftSize;
        for (int done = 0; done + 600 <= static_cast<int>(samples.size()); done += 600) {
            for (int k = 0; k < 2; ++k) {
                CSpectrumAnalyzer::SetWideVectors(k == 1);
                CSpectrumAnalyzer& a = analyzers[k];
                a.ProcessSamples(samples.data() + done, 1, 600);
                const bool updated =
                    c.copies ? a.UpdateSpectra(&copies[k][0], &copies[k][1], &copies[k][2]) : a.UpdateSpectra();
                if (updated)
                    a.UpdateFrequencies();
            }
            CSpectrumAnalyzer::SetWideVectors(true);
            const CSpectrumAnalyzer& plain = analyzers[0];
            const CSpectrumAnalyzer& wide = analyzers[1];
            ASSERT_TRUE(SameBits(plain.GetInstantSpectrum(), wide.GetInstantSpectrum())) << c.fftSize << " " << done;
            ASSERT_TRUE(SameBits(plain.GetMaximumSpectrum(), wide.GetMaximumSpectrum())) << c.fftSize << " " << done;
            ASSERT_TRUE(SameBits(plain.GetAverageSpectrum(), wide.GetAverageSpectrum())) << c.fftSize << " " << done;
            for (int k = 0; c.copies && k < 3; ++k)
                ASSERT_TRUE(SameBits(copies[0][k], copies[1][k])) << c.fftSize << " " << done << " " << k;
            ASSERT_EQ(plain.GetCentreFrequency(), wide.GetCentreFrequency()) << c.fftSize << " " << done;
            ASSERT_EQ(plain.GetMinFrequency(), wide.GetMinFrequency()) << c.fftSize << " " << done;
            ASSERT_EQ(plain.GetMaxFrequency(), wide.GetMaxFrequency()) << c.fftSize << " " << done;
        }
        // Every frame is averaged in; an update before the first frame is not (4096 points: three frames).
        EXPECT_GE(analyzers[1].GetAveragedCount(), 3) << c.fftSize;
        EXPECT_GT(analyzers[1].GetCentreFrequency(), 0) << c.fftSize;
    }
}

// A lone frame that takes all its N samples in one stretch is windowed as they are recorded: its spectra and
// the history left behind equal those of the same samples fed in short stretches, with the history's oldest
// sample anywhere in its ring (a reset after a lead-in leaves the frame at its start and the ring elsewhere),
// with blocks of several frames and with blocks that end inside one, on both vector widths.
TEST(FFTAnalyzer, WholeFrameStretchesGiveTheSpectraAndHistoryOfShortOnes)
{
    struct Case
    {
        int fftSize;
        int leadIn; // samples fed before a reset
        int block;
    };
    const Case cases[] = {{64, 0, 64}, {256, 100, 256}, {512, 37, 3 * 512}, {128, 0, 128 + 32}};
    std::vector<float> samples = Noise(11, 6144);
    samples[300] = std::numeric_limits<float>::quiet_NaN();
    samples[2000] = -std::numeric_limits<float>::infinity();
    for (const bool wide : {false, true}) {
        CSpectrumAnalyzer::SetWideVectors(wide);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "N " << c.fftSize << " wide " << wide);
            CSpectrumAnalyzer whole;
            CSpectrumAnalyzer pieces;
            for (CSpectrumAnalyzer* a : {&whole, &pieces}) {
                a->SetFloor(-200);
                a->Setup(48000, c.fftSize, 100, 2000, 1, 22000);
                a->SetPeakDecay(1e-4);
                a->ProcessSamples(samples.data(), 1, c.leadIn);
                a->Reset();
            }
            ASSERT_EQ(whole.GetFrameCount(), 1);
            const int end = static_cast<int>(samples.size()) - c.block;
            for (int done = c.leadIn; done <= end; done += c.block) {
                whole.ProcessSamples(samples.data() + done, 1, c.block);
                for (int k = 0; k < c.block; k += 7)
                    pieces.ProcessSamples(samples.data() + done + k, 1, std::min(7, c.block - k));
                ASSERT_EQ(whole.UpdateSpectra(), pieces.UpdateSpectra()) << done;
                for (int i = 0; i < whole.GetPointCount(); ++i)
                    ASSERT_EQ(whole.GetSmoothedPower(i), pieces.GetSmoothedPower(i)) << done << " " << i;
                ASSERT_TRUE(SameBits(whole.GetInstantSpectrum(), pieces.GetInstantSpectrum())) << done;
                ASSERT_TRUE(SameBits(whole.GetMaximumSpectrum(), pieces.GetMaximumSpectrum())) << done;
                ASSERT_TRUE(SameBits(whole.GetAverageSpectrum(), pieces.GetAverageSpectrum())) << done;
                ASSERT_EQ(whole.GetFrame(0).position, pieces.GetFrame(0).position) << done;
                ASSERT_EQ(whole.GetFrame(0).buffer, pieces.GetFrame(0).buffer) << done;
            }
            EXPECT_GE(whole.GetAveragedCount(), 3);
        }
    }
    CSpectrumAnalyzer::SetWideVectors(true);
}

// An update that reports the peak hold kept has left every point of it, pads included, as it was: a held
// peak without decay over softer sound is reported kept by the wider unit's loops (the baseline ones never
// look); one where a single tone rises (its points among the wide loop's groups) or any decay (-0 too, which
// would turn points of -0 into +0) never is, with copies and without.
TEST(FFTAnalyzer, PeakReportedHeldKeepsItsBits)
{
    struct Case
    {
        double decay;
        double tone; // gain of the tone on bin 20 from one block to the next; the noise halves
        bool held;   // whether some update reports the peak kept
    };
    const Case cases[] = {{0, 0.5, true}, {0, 1.5, false}, {1e-4, 0.5, false}, {-0.0, 0.5, false}};
    const std::vector<float> noise = Noise(13, 1024);
    constexpr double kTwoPi = 6.283185307179586;
    for (const bool wide : {false, true}) {
        CSpectrumAnalyzer::SetWideVectors(wide);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "decay " << c.decay << " tone " << c.tone << " wide " << wide);
            CSpectrumAnalyzer a;
            a.SetFloor(-200);
            a.Setup(48000, 512, 0, 300, 1, 22000);
            a.SetPeakDecay(c.decay);
            a.SetAbsoluteThreshold(1e-12);
            CSpectrumCurve copies[3];
            std::vector<float> block(noise.size());
            double noiseGain = 1;
            double toneGain = 1;
            int held = 0;
            for (int update = 0; update < 12; ++update) {
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = static_cast<float>(noise[i] * noiseGain + toneGain * std::sin(kTwoPi * 20 * i / 512));
                noiseGain *= 0.5;
                toneGain *= c.tone;
                const CSpectrumCurve before = a.GetMaximumSpectrum();
                a.ProcessSamples(block.data(), 1, static_cast<int>(block.size()));
                ASSERT_TRUE(update % 2 ? a.UpdateSpectra(&copies[0], &copies[1], &copies[2]) : a.UpdateSpectra());
                if (a.IsPeakHeld()) {
                    ++held;
                    ASSERT_TRUE(SameBits(before, a.GetMaximumSpectrum())) << update;
                }
            }
            EXPECT_EQ(held > 0, c.held && wide && Tessik::Audio::DSP::HasWideVectors());
            a.ResetPeak();
            EXPECT_FALSE(a.IsPeakHeld());
        }
    }
    CSpectrumAnalyzer::SetWideVectors(true);
}

// The levels' logarithm is worked out without a library call: on a table of signals, gains and slopes, on
// both vector widths, every point above the threshold reads 10 log10 of its power with gain and slope as the
// library gives it, to far better than a level is read to.
TEST(FFTAnalyzer, LevelsReadTheDecibelsOfTheirPowers)
{
    struct Case
    {
        double amplitude;
        double gain;
        double slope;
        int fftSize;
    };
    const Case cases[] = {
        {1.0, 1.0, 0.0, 2048},       {1e-3, 1.0, 0.0, 4096}, {1e-6, 1e4, 0.3321928, 1024},
        {30.0, 1e-4, -0.33219, 512}, {0.5, 2.5, 0.7, 32768},
    };
    for (const bool wide : {false, true}) {
        CSpectrumAnalyzer::SetWideVectors(wide);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << " N " << c.fftSize << " wide " << wide);
            std::vector<float> samples = Noise(17, c.fftSize);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<float>(c.amplitude * (samples[i] + std::sin(0.05 * static_cast<double>(i))));
            CSpectrumAnalyzer a;
            a.SetFloor(-200);
            a.Setup(44100, c.fftSize, 0, 0, 1, 22000);
            a.SetGain(c.gain);
            a.SetSlopeExponent(c.slope);
            a.SetAbsoluteThreshold(1e-19);
            a.ProcessSamples(samples.data(), 1, c.fftSize);
            ASSERT_TRUE(a.UpdateSpectra());
            const double* points = a.GetInstantSpectrum().GetTable().GetValues() + 1;
            int checked = 0;
            for (int i = 0; i < a.GetPointCount(); ++i) {
                const double slope = i > 0 && c.slope != 0 ? std::pow(static_cast<double>(i), c.slope) : 1.0;
                const double power = static_cast<double>(a.GetSmoothedPower(i)) * c.gain * slope;
                if (!(power >= 1e-19))
                    continue;
                ASSERT_NEAR(points[i], 10 * std::log10(power), 1e-9) << i;
                ++checked;
            }
            EXPECT_GT(checked, a.GetPointCount() / 2);
        }
    }
    CSpectrumAnalyzer::SetWideVectors(true);
}
