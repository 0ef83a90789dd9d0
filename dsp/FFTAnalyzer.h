// The measuring core of the spectrum analyser: overlapping Hann-windowed FFT frames smoothed into a power
// spectrum with attack and release, turned into instant, peak-hold and average spectra in dB and into the
// centre, lowest and highest frequency above the thresholds. Runs on one worker thread; nothing here locks.
#pragma once

#include "dsp/FFT.h"
#include "dsp/WideVectors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace Tessik::Audio::DSP::Algorithm {

// TSample: the fed samples; TValue: the arithmetic; TCurve: a lookup-table curve with a spline table
// (one leading pad before the points and two trailing ones after them).
template <class TSample, class TValue, class TCurve>
class TFFTAnalyzer
{
public:
    struct CFFTLocalData
    {
        // Filled only in the frames GetFrame answers: the analyser keeps the samples once for all frames.
        TFrameBuffer<TValue> buffer;
        // Where the next sample goes; negative while the frame waits for its first sample.
        int position = 0;
    };

    // The point count is capped so that a very low sample rate cannot size the spectra beyond reason: the
    // points dropped lie above half the sample rate, which always read the floor.
    static constexpr int kMaxPoints = 1 << 20;
    // Frames are capped the same way: at very low rates the count would otherwise grow with 1 / rate, and
    // with it the transforms per sample.
    static constexpr int kMaxFrameValues = 1 << 22;

    TFFTAnalyzer() = default;
    TFFTAnalyzer(const TFFTAnalyzer&) = delete;
    TFFTAnalyzer& operator=(const TFFTAnalyzer&) = delete;

    // Times in samples. Changing the FFT size or the frame count restarts the frames; changing the point
    // count clears the spectra.
    void Setup(double sampleRate, int fftSize, double attackTime, double releaseTime, int frameCount, double top)
    {
        if (frameCount < 1)
            frameCount = 1;
        const int maxFrames = fftSize > 0 && kMaxFrameValues / fftSize < fftSize ? kMaxFrameValues / fftSize : fftSize;
        if (frameCount > maxFrames)
            frameCount = maxFrames > 0 ? maxFrames : 1;
        bool fftSizeChanged = false;
        if (frameCount != static_cast<int>(m_frames.size()) || fftSize != m_fftSize) {
            const int oldSize = m_fftSize;
            m_fftSize = fftSize;
            SetChanged();
            m_frames.resize(static_cast<size_t>(frameCount));
            for (int i = 0; i < frameCount; ++i)
                m_frames[i].position = FrameStart(i);
            // Every frame takes N samples before its transform, which refill the history whatever it held.
            if (static_cast<int>(m_history.size()) != fftSize) {
                m_history.assign(static_cast<size_t>(fftSize), TSample(0));
                m_transform.assign(static_cast<size_t>(fftSize), TValue(0));
                m_historyNext = 0;
            }
            m_fft.SetCount(fftSize);
            if (!m_shared || static_cast<int>(m_shared->window.size()) != fftSize) {
                m_shared = Shared(fftSize);
                m_windowCount = static_cast<TValue>(fftSize);
            }
            fftSizeChanged = oldSize != fftSize;
        }

        m_nyquist = static_cast<TValue>(sampleRate / 2);
        const double pointsExact = static_cast<double>(fftSize) * top / sampleRate + 0.5;
        const int points = (pointsExact < kMaxPoints ? static_cast<int>(pointsExact) : kMaxPoints - 1) + 1;
        if (points != m_instant.GetTable().GetCount()) {
            SetChanged();
            const TValue xmax = (sampleRate / static_cast<TValue>(fftSize - 1)) * static_cast<TValue>(points);
            for (TCurve* curve : {&m_instant, &m_maximum, &m_average}) {
                curve->GetTable().SetCount(points);
                curve->GetTable().SetMax(xmax);
                Fill(*curve, m_floor);
            }
            m_smoothedPower.assign(static_cast<size_t>(points), 0.0f);
            m_powerSumsValid = false;
            m_peakHeld = false;
            m_slopeFactors.clear();
            m_averagedCount = 0;
            m_awaitingFrame = true;
        }

        m_releaseTime = releaseTime;
        m_releaseCoefficient = Coefficient(releaseTime, frameCount);
        m_attackCoefficient = Coefficient(attackTime, frameCount);
        if (fftSizeChanged) {
            Restart();
            ResetPeak();
        }
    }

    void ProcessSample(TSample sample) { ProcessSamples(&sample, 1, 1); }

    // As many ProcessSample calls, in stretches between the ends of frames: each stretch joins the history
    // of the last N samples in one loop, and the frames that end with it are transformed in their order, as
    // sample by sample. A frame holds the last N samples when it ends, so the frames share one history
    // and each is windowed as it is transformed: the same products, in one buffer rather than in C.
    void ProcessSamples(const TSample* samples, int stride, int count)
    {
        for (int done = 0; done < count;) {
            int step = count - done;
            for (const CFFTLocalData& frame : m_frames) {
                const int left = m_fftSize - frame.position;
                if (left < step)
                    step = left;
            }
            const TSample* from = samples + static_cast<std::ptrdiff_t>(done) * stride;
            // A stretch of N samples for a lone frame refills the whole history and ends the frame: it is
            // windowed as it is recorded rather than read back from the history.
            const bool whole = step == m_fftSize && step > 0 && stride == 1 && m_frames.size() == 1;
            if (whole) {
                const CHeldBuffer held(*this);
                RecordWindowed(from, held.data);
                EndStretch(step, held.data);
            } else {
                Record(from, stride, step);
                EndStretch(step, nullptr);
            }
            CountSinceUpdate(step);
            done += step;
        }
    }

    // How many more samples complete the next frame; 0 before the first Setup.
    int GetSamplesUntilFrame() const
    {
        int until = 0;
        for (const CFFTLocalData& frame : m_frames) {
            const int left = m_fftSize - frame.position;
            if (until == 0 || left < until)
                until = left;
        }
        return until;
    }

    // The spectra stay as they are; the peak decay of the next update covers these samples too.
    void ProcessSilence(int count)
    {
        if (count < 1)
            return;
        CountSinceUpdate(count);
        RecordSilence(count);
        // As sample by sample, without a loop over the samples: a frame waiting for its first sample
        // waits less, the others move on, wrapping without a transform.
        const int n = m_fftSize;
        for (CFFTLocalData& frame : m_frames) {
            int p = frame.position;
            int left = count;
            if (p < 0) {
                if (left <= -p) {
                    frame.position = p + left;
                    continue;
                }
                left += p;
                p = 0;
            }
            if (left >= n)
                left %= n;
            frame.position = p + left < n ? p + left : p + left - n;
        }
    }

    // Keeps everything derived from the sample rate; the spectra keep their values until the next update.
    void Reset()
    {
        std::fill(m_smoothedPower.begin(), m_smoothedPower.end(), 0.0f);
        for (int i = 0; i < static_cast<int>(m_frames.size()); ++i)
            m_frames[i].position = FrameStart(i);
        m_samplesSinceUpdate = 0;
        m_spectrumChanged = true;
        m_averagedCount = 0;
        m_awaitingFrame = true;
    }

    // A reset whose held peak and average start again too, from the next frame on: the measured signal or
    // the resolution changed.
    void Restart()
    {
        Reset();
        m_restartPeak = true;
    }

    void ResetPeak()
    {
        Copy(m_instant, m_maximum);
        m_spectrumChanged = true;
        m_peakHeld = false;
    }

    void ResetAverage()
    {
        Copy(m_instant, m_average);
        m_spectrumChanged = true;
        m_averagedCount = 1;
    }

    // With copies (all three or none), each copy's table ends up equal to its spectrum's, pads and range
    // included, whatever it held: the points are written to both in one pass rather than copied after.
    bool UpdateSpectra(TCurve* instantCopy = nullptr, TCurve* maximumCopy = nullptr, TCurve* averageCopy = nullptr)
    {
        if (!m_spectrumChanged)
            return false;
        m_spectrumChanged = false;

        // The floor's power follows the floor alone: not a library call per frame.
        if (!(m_floorPowerOf == m_floor)) {
            m_floorPower = std::pow(TValue(10), 2 * m_floor * TValue(0.05));
            m_floorPowerOf = m_floor;
        }
        const TValue floorPower = m_floorPower;
        TValue threshold = floorPower;
        if (m_absoluteThresholdEnabled && floorPower < m_absoluteThreshold)
            threshold = m_absoluteThreshold;
        // A relative threshold of 0 is the floor's power (or not a number), which never raises the threshold.
        if (m_relativeThresholdEnabled && m_relativeThreshold != 0) {
            float loudest = 0.0f;
            for (float s : m_smoothedPower)
                if (s > loudest)
                    loudest = s;
            const float floorAsFloat = static_cast<float>(floorPower);
            if (floorAsFloat > loudest)
                loudest = floorAsFloat;
            const TValue d = 20 * std::log10(static_cast<TValue>(loudest));
            const TValue r =
                std::pow(TValue(10), ((d - 2 * m_floor) * m_relativeThreshold + 2 * m_floor) * TValue(0.05));
            if (r > threshold)
                threshold = r;
        }

        const int n = static_cast<int>(m_smoothedPower.size());
        TValue* instant = Points(m_instant);
        TValue* maximum = Points(m_maximum);
        TValue* average = Points(m_average);
        // After a restart the held peak is each update's instant spectrum up to the first frame's.
        const bool restartPeak = m_restartPeak;
        if (!m_awaitingFrame)
            m_restartPeak = false;
        const TValue decay = restartPeak ? std::numeric_limits<TValue>::infinity()
                                         : static_cast<TValue>(m_samplesSinceUpdate) * m_peakDecay;
        // Until a frame of the new layout is in, the average follows the instant spectrum: the floor of the
        // empty spectra would otherwise stay in the mean for many seconds.
        const TValue c = m_awaitingFrame ? TValue(0) : static_cast<TValue>(m_averagedCount);
        const TValue toMean = TValue(1) / (c + 1);
        const TValue* slope = m_slopeExponent != 0 ? SlopeFactors(n) : nullptr;
        const bool copies = instantCopy && maximumCopy && averageCopy;
        if (copies) {
            Match(m_instant, *instantCopy);
            Match(m_maximum, *maximumCopy);
            Match(m_average, *averageCopy);
        }
        TValue lanes[2][kSumLanes] = {};
        bool rose = false;
        const CLevels levels{m_smoothedPower.data(),
                             slope,
                             m_gain,
                             threshold,
                             floorPower,
                             m_floor,
                             decay,
                             c,
                             toMean,
                             lanes[0],
                             lanes[1],
                             &rose,
                             instant,
                             maximum,
                             average,
                             copies ? Points(*instantCopy) : nullptr,
                             copies ? Points(*maximumCopy) : nullptr,
                             copies ? Points(*averageCopy) : nullptr,
                             n};
        if (WideVectors())
            copies ? LevelsWide<true>(levels) : LevelsWide<false>(levels);
        else
            copies ? LevelsPlain<true>(levels) : LevelsPlain<false>(levels);
        // The lanes' sums in a fixed order, the same for every vector width.
        TValue weighted = 0;
        TValue total = 0;
        for (int k = 0; k < kSumLanes; ++k) {
            weighted += lanes[0][k];
            total += lanes[1][k];
        }
        m_weightedPowerSum = weighted;
        m_powerSum = total;
        m_powerSumsValid = true;
        // Less a decay of +0 leaves each point's bits as they were (-0 would turn a point of -0 into +0).
        m_peakHeld = !rose && decay == 0 && !std::signbit(decay);
        for (TCurve* curve : {&m_instant, &m_maximum, &m_average})
            FillTrailingGuards(*curve);
        if (copies) {
            CopyPads(m_instant, *instantCopy);
            CopyPads(m_maximum, *maximumCopy);
            CopyPads(m_average, *averageCopy);
        }

        if (!m_awaitingFrame)
            ++m_averagedCount;
        m_samplesSinceUpdate = 0;
        return true;
    }

    // Only after UpdateSpectra answered true.
    void UpdateFrequencies()
    {
        if (!m_valuesChanged)
            return;
        m_valuesChanged = false;

        const int n = m_instant.GetTable().GetCount();
        if (n < 1)
            return;
        const TValue* v = Points(m_instant);
        const TValue xmin = m_instant.GetTable().GetMin();
        const TValue xmax = m_instant.GetTable().GetMax();
        const TValue step = n > 1 ? TValue(1) / static_cast<TValue>(n - 1) : TValue(0);

        TValue weighted = 0;
        TValue total = 0;
        if (m_powerSumsValid) {
            // The powers the instant spectrum was made of, not their dB turned back into powers.
            weighted = m_weightedPowerSum;
            total = m_powerSum;
        } else {
            for (int i = 0; i < n; ++i) {
                const TValue p = std::pow(TValue(10), 2 * v[i] * TValue(0.05));
                weighted += static_cast<TValue>(i) * p;
                total += p;
            }
        }
        const TValue centre = total != 0 ? weighted / total : TValue(0);
        m_centreFrequency = xmin + centre * step * (xmax - xmin);

        int lo = 0;
        while (lo < n && !(v[lo] > m_floor))
            ++lo;
        if (lo == n)
            lo = 0;
        m_minFrequency = xmin + static_cast<TValue>(lo) * step * (xmax - xmin);

        int hi = n - 1;
        while (hi >= 0 && !(v[hi] > m_floor))
            --hi;
        if (hi < 0) {
            m_centreFrequency = xmin;
            hi = 0;
        }
        m_maxFrequency = xmin + static_cast<TValue>(hi) * step * (xmax - xmin);
        // The last points of a short transform lie past half the sample rate, where nothing is measured.
        if (m_nyquist > 0) {
            for (TValue* f : {&m_centreFrequency, &m_minFrequency, &m_maxFrequency})
                if (*f > m_nyquist)
                    *f = m_nyquist;
        }
    }

    int GetTailSize() const
    {
        const double a = std::fabs(static_cast<double>(m_floor));
        const double release = std::trunc(a * static_cast<double>(m_releaseTime) * 0.05);
        const double peak = m_peakDecay > TValue(1e-5) ? std::trunc(a / static_cast<double>(m_peakDecay)) : 0.0;
        const double tail = (release >= peak ? release : peak) + 2.0 * m_fftSize;
        return tail < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(tail)
                                                                           : std::numeric_limits<int>::max();
    }

    // Settings. Thresholds, slope and gain set both changed flags when they change.
    void SetAbsoluteThreshold(TValue power)
    {
        SetSetting(m_absoluteThreshold, power);
        Enable(m_absoluteThresholdEnabled);
    }
    void SetRelativeThreshold(TValue fraction)
    {
        SetSetting(m_relativeThreshold, fraction);
        Enable(m_relativeThresholdEnabled);
    }
    void SetSlopeExponent(TValue exponent) { SetSetting(m_slopeExponent, exponent); }
    void SetGain(TValue gain) { SetSetting(m_gain, gain); }
    void SetPeakDecay(TValue dbPerSample) { m_peakDecay = dbPerSample; }
    void SetFloor(TValue floor) { m_floor = floor; }

    // For tests: the baseline loops even where the wider ones could run; false is never wider than the
    // processor allows. Not while an analyser runs on another thread.
    static void SetWideVectors(bool on) { s_wideVectors = on && HasWideVectors(); }

    TValue GetFloor() const { return m_floor; }
    int GetFFTSize() const { return m_fftSize; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    int GetPointCount() const { return m_instant.GetTable().GetCount(); }
    // Frame i as it would hold its samples: the window over its own samples up to its position and over
    // the N - position samples before them after it, which is what it transforms once it ends.
    CFFTLocalData GetFrame(int i) const
    {
        CFFTLocalData frame = m_frames[i];
        const int n = static_cast<int>(m_history.size());
        if (n == 0)
            return frame;
        frame.buffer.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            const int k = ((j - frame.position) % n + n) % n;
            frame.buffer[j] = static_cast<TValue>(m_history[(m_historyNext + k) % n]) * m_shared->window[j];
        }
        return frame;
    }
    float GetAttackCoefficient() const { return m_attackCoefficient; }
    float GetReleaseCoefficient() const { return m_releaseCoefficient; }
    float GetSmoothedPower(int i) const { return m_smoothedPower[i]; }
    int GetAveragedCount() const { return m_averagedCount; }
    int GetSamplesSinceUpdate() const { return m_samplesSinceUpdate; }
    bool IsSpectrumChanged() const { return m_spectrumChanged; }
    // True when the last update kept every point of the peak hold to the bit: no decay, and no point rose
    // above it. False when unsure (the baseline loops do not look), and after anything else that set the
    // peak hold.
    bool IsPeakHeld() const { return m_peakHeld; }
    TValue GetCentreFrequency() const { return m_centreFrequency; }
    TValue GetMinFrequency() const { return m_minFrequency; }
    TValue GetMaxFrequency() const { return m_maxFrequency; }
    const TCurve& GetInstantSpectrum() const { return m_instant; }
    const TCurve& GetMaximumSpectrum() const { return m_maximum; }
    const TCurve& GetAverageSpectrum() const { return m_average; }

private:
    static constexpr TValue kPi = TValue(3.14159265358979323846);

    // The per-point loops of a frame are compiled twice: for the baseline vector unit and for one twice as
    // wide, chosen once at run time.
    static bool WideVectors() { return s_wideVectors; }
    static inline bool s_wideVectors = DSP::HasWideVectors();

    // The inputs and outputs of the per-point maths of an update.
    struct CLevels
    {
        const float* smoothed;
        // Null without a slope: the slope factors only change with the exponent or the point count.
        const TValue* slope;
        TValue gain;
        TValue threshold;
        TValue floorPower;
        TValue floorValue;
        TValue decay;
        TValue count;
        TValue toMean;
        // In and out: the sums of i times the power of point i and of the powers, the floor's for the points
        // at the floor, in kSumLanes lanes: lane k adds the points i with i % kSumLanes == k, in their order.
        // One chain of additions point by point would bound the whole loop by its latency.
        TValue* weightedLanes;
        TValue* totalLanes;
        // Out: set when some point rose above its held peak.
        bool* rose;
        TValue* instant;
        TValue* maximum;
        TValue* average;
        // The copies' points, written with the spectra's when the copies are there.
        TValue* instantCopy;
        TValue* maximumCopy;
        TValue* averageCopy;
        int n;
    };

    // Power with gain and slope, level in dB, the threshold, the peak hold and the average, point by point.
    // Without kRise the levels do not look for a point that rose above its held peak and report one: as a
    // reduction in the vector loop, the search would keep that loop scalar.
    template <bool kSlope, bool kCopies, bool kRise>
    [[gnu::always_inline]] static inline void Levels(const CLevels& a)
    {
        Levels<kSlope, kCopies, kRise>(a, 0, a.smoothed, a.slope, a.instant, a.maximum, a.average, a.instantCopy,
                                       a.maximumCopy, a.averageCopy);
    }
    // Points per pass of the levels: a chunk's powers and logarithms stay in the first level of cache
    // between the loops that make and use them.
    static constexpr int kLevelsChunk = 256;
    // Lanes of the sums for the centre, and points per group of the wider unit's loop.
    static constexpr int kSumLanes = 16;
    static constexpr int kGroup = 16;
    // From point begin (a multiple of kSumLanes) on, adding to the sums the levels hold. The arrays are
    // distinct: without the promise, the checks for overlaps between so many of them would keep the loops
    // from vectorising.
    template <bool kSlope, bool kCopies, bool kRise>
    [[gnu::always_inline]] static inline void
    Levels(const CLevels& a, int begin, const float* __restrict smoothed, const TValue* __restrict slope,
           TValue* __restrict instant, TValue* __restrict maximum, TValue* __restrict average,
           TValue* __restrict instantCopy, TValue* __restrict maximumCopy, TValue* __restrict averageCopy)
    {
        const TValue gain = a.gain;
        const TValue threshold = a.threshold;
        const TValue floorPower = a.floorPower;
        const TValue floorValue = a.floorValue;
        const TValue decay = a.decay;
        const TValue c = a.count;
        const TValue toMean = a.toMean;
        const int n = a.n;
        constexpr TValue kLargest = std::numeric_limits<TValue>::max();
        // 20 log10(p) / 2 is 10 log10(p) exactly (a factor of 2 is exact). The logarithm is inlined and
        // taken of every point, then chosen from in a loop of its own: the compiler would move a logarithm
        // chosen in the same loop under a branch, and the loop would not vectorise. The sums for the centre
        // run in a third loop, in lanes.
        TValue weighted[kSumLanes];
        TValue total[kSumLanes];
        for (int k = 0; k < kSumLanes; ++k) {
            weighted[k] = a.weightedLanes[k];
            total[k] = a.totalLanes[k];
        }
        bool rose = false;
        TValue power[kLevelsChunk];
        for (int first = begin; first < n; first += kLevelsChunk) {
            const int count = n - first < kLevelsChunk ? n - first : kLevelsChunk;
            const float* s = smoothed + first;
            TValue* in = instant + first;
            TValue* mx = maximum + first;
            TValue* av = average + first;
            for (int i = 0; i < count; ++i) {
                TValue p = static_cast<TValue>(s[i]) * gain;
                if constexpr (kSlope)
                    p = p * slope[first + i];
                power[i] = p;
                in[i] = Decibels(p);
            }
            for (int i = 0; i < count; ++i) {
                const TValue p = power[i];
                const bool above = p >= threshold;
                const TValue level = p <= kLargest ? in[i] : p; // an infinite power stays infinite
                const TValue v = above ? level : floorValue;
                // A point below the threshold keeps the power of the floor.
                power[i] = above ? p : floorPower;
                const TValue held = mx[i] - decay;
                const TValue peak = v > held ? v : held;
                if constexpr (kRise)
                    rose |= v > held;
                const TValue mean = (c * av[i] + v) * toMean;
                mx[i] = peak;
                av[i] = mean;
                in[i] = v;
                if constexpr (kCopies) {
                    maximumCopy[first + i] = peak;
                    averageCopy[first + i] = mean;
                    instantCopy[first + i] = v;
                }
            }
            // A chunk starts on a lane's first point: its points' lanes follow their place in it.
            int i = 0;
            for (; i + kSumLanes <= count; i += kSumLanes)
                for (int k = 0; k < kSumLanes; ++k) {
                    weighted[k] += static_cast<TValue>(first + i + k) * power[i + k];
                    total[k] += power[i + k];
                }
            for (; i < count; ++i) {
                weighted[i % kSumLanes] += static_cast<TValue>(first + i) * power[i];
                total[i % kSumLanes] += power[i];
            }
        }
        for (int k = 0; k < kSumLanes; ++k) {
            a.weightedLanes[k] = weighted[k];
            a.totalLanes[k] = total[k];
        }
        if (rose || !kRise)
            *a.rose = true;
    }
    template <bool kCopies>
    static void LevelsPlain(const CLevels& a)
    {
        a.slope ? Levels<true, kCopies, false>(a) : Levels<false, kCopies, false>(a);
    }
    template <bool kCopies>
    __attribute__((target("avx2"))) static void LevelsWide(const CLevels& a)
    {
        if constexpr (std::is_same_v<TValue, double>)
            a.slope ? LevelsFused<true, kCopies>(a) : LevelsFused<false, kCopies>(a);
        else
            a.slope ? Levels<true, kCopies, true>(a) : Levels<false, kCopies, true>(a);
    }

    // The same levels in groups of points in one loop, written out for the wider unit. Every lane takes the
    // operations of the point by point loops in their order, and the sums' lanes are theirs, so the results
    // are theirs; the points after the last whole group take those loops.
    template <bool kSlope, bool kCopies>
    __attribute__((target("avx2"))) static void LevelsFused(const CLevels& a)
    {
        const float* __restrict smoothed = a.smoothed;
        const double* __restrict slope = a.slope;
        double* __restrict instant = a.instant;
        double* __restrict maximum = a.maximum;
        double* __restrict average = a.average;
        double* __restrict instantCopy = a.instantCopy;
        double* __restrict maximumCopy = a.maximumCopy;
        double* __restrict averageCopy = a.averageCopy;
        const __m256d gain = _mm256_set1_pd(a.gain);
        const __m256d threshold = _mm256_set1_pd(a.threshold);
        const __m256d floorPower = _mm256_set1_pd(a.floorPower);
        const __m256d floorValue = _mm256_set1_pd(a.floorValue);
        const __m256d decay = _mm256_set1_pd(a.decay);
        const __m256d count = _mm256_set1_pd(a.count);
        const __m256d toMean = _mm256_set1_pd(a.toMean);
        const __m256d largest = _mm256_set1_pd(std::numeric_limits<double>::max());
        // Groups of several vectors keep several chains of the series in flight; vector g of a group holds
        // the lanes 4g to 4g + 3 of the sums.
        static_assert(kGroup == kSumLanes && kGroup == 4 * kLevelsChains);
        const int whole = a.n - a.n % kGroup;
        __m256d weighted[kLevelsChains];
        __m256d total[kLevelsChains];
        for (int g = 0; g < kLevelsChains; ++g) {
            weighted[g] = _mm256_loadu_pd(a.weightedLanes + 4 * g);
            total[g] = _mm256_loadu_pd(a.totalLanes + 4 * g);
        }
        // The points' indices as doubles: exact, as the indices are small integers.
        __m256d index = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
        __m256d rose = _mm256_setzero_pd();
        const __m256d indexStep = _mm256_set1_pd(4.0);
        for (int i = 0; i < whole; i += kGroup) {
            // Up to seven streams, mostly cold after the other analysers' updates: more than the processor's
            // own prefetching follows at once. A group spans one line of the powers and two of each spectrum.
            __builtin_prefetch(smoothed + i + kPrefetchAhead, 0, 3);
            for (int line = 0; line < kGroup; line += 8) {
                const int ahead = i + kPrefetchAhead + line;
                __builtin_prefetch(maximum + ahead, 1, 3);
                __builtin_prefetch(average + ahead, 1, 3);
                __builtin_prefetch(instant + ahead, 1, 3);
                if constexpr (kCopies) {
                    __builtin_prefetch(maximumCopy + ahead, 1, 3);
                    __builtin_prefetch(averageCopy + ahead, 1, 3);
                    __builtin_prefetch(instantCopy + ahead, 1, 3);
                }
            }
            __m256d p[kLevelsChains];
            __m256d db[kLevelsChains];
            for (int g = 0; g < kLevelsChains; ++g) {
                p[g] = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(smoothed + i + 4 * g)), gain);
                if constexpr (kSlope)
                    p[g] = _mm256_mul_pd(p[g], _mm256_loadu_pd(slope + i + 4 * g));
            }
            DecibelsWide(p, db);
            for (int g = 0; g < kLevelsChains; ++g) {
                const int j = i + 4 * g;
                const __m256d above = _mm256_cmp_pd(p[g], threshold, _CMP_GE_OQ);
                const __m256d level = _mm256_blendv_pd(p[g], db[g], _mm256_cmp_pd(p[g], largest, _CMP_LE_OQ));
                const __m256d v = _mm256_blendv_pd(floorValue, level, above);
                const __m256d held = _mm256_sub_pd(_mm256_loadu_pd(maximum + j), decay);
                const __m256d up = _mm256_cmp_pd(v, held, _CMP_GT_OQ);
                const __m256d peak = _mm256_blendv_pd(held, v, up);
                rose = _mm256_or_pd(rose, up);
                const __m256d mean =
                    _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(count, _mm256_loadu_pd(average + j)), v), toMean);
                _mm256_storeu_pd(maximum + j, peak);
                _mm256_storeu_pd(average + j, mean);
                _mm256_storeu_pd(instant + j, v);
                if constexpr (kCopies) {
                    _mm256_storeu_pd(maximumCopy + j, peak);
                    _mm256_storeu_pd(averageCopy + j, mean);
                    _mm256_storeu_pd(instantCopy + j, v);
                }
                const __m256d power = _mm256_blendv_pd(floorPower, p[g], above);
                weighted[g] = _mm256_add_pd(weighted[g], _mm256_mul_pd(index, power));
                total[g] = _mm256_add_pd(total[g], power);
                index = _mm256_add_pd(index, indexStep);
            }
        }
        for (int g = 0; g < kLevelsChains; ++g) {
            _mm256_storeu_pd(a.weightedLanes + 4 * g, weighted[g]);
            _mm256_storeu_pd(a.totalLanes + 4 * g, total[g]);
        }
        if (_mm256_movemask_pd(rose) != 0)
            *a.rose = true;
        Levels<kSlope, kCopies, true>(a, whole, a.smoothed, a.slope, a.instant, a.maximum, a.average, a.instantCopy,
                                      a.maximumCopy, a.averageCopy);
    }
    // Points ahead of the group that the fused levels ask the caches for.
    static constexpr int kPrefetchAhead = 64;
    static constexpr TValue kLn10 = TValue(2.302585092994046);

    int FrameStart(int i) const
    {
        const int64_t start = static_cast<int64_t>(i) * m_fftSize / static_cast<int64_t>(m_frames.size());
        return -static_cast<int>(start);
    }

    float Coefficient(double time, int frameCount) const
    {
        if (time == 0)
            return 0.0f;
        return static_cast<float>(std::exp(-2 * static_cast<TValue>(m_fftSize) * kLn10 / (frameCount * time)));
    }

    // A non-finite sample would stay in the smoothed power for good: it counts as silence.
    [[gnu::always_inline]] static inline TSample Finite(TSample sample)
    {
        return std::isfinite(sample) ? sample : TSample(0);
    }

    // Appends count samples to the history of the last N, which wraps; only the last N of them stay.
    void Record(const TSample* from, int stride, int count)
    {
        const int n = static_cast<int>(m_history.size());
        if (n == 0 || count < 1)
            return;
        if (count > n) {
            from += static_cast<std::ptrdiff_t>(count - n) * stride;
            m_historyNext = static_cast<int>((static_cast<int64_t>(m_historyNext) + (count - n)) % n);
            count = n;
        }
        const int first = count < n - m_historyNext ? count : n - m_historyNext;
        TSample* history = m_history.data();
        if (stride == 1) {
            FiniteContiguous(from, history + m_historyNext, first);
            FiniteContiguous(from + first, history, count - first);
        } else {
            for (int j = 0; j < first; ++j)
                history[m_historyNext + j] = Finite(from[static_cast<std::ptrdiff_t>(j) * stride]);
            for (int j = first; j < count; ++j)
                history[j - first] = Finite(from[static_cast<std::ptrdiff_t>(j) * stride]);
        }
        m_historyNext = m_historyNext + count < n ? m_historyNext + count : m_historyNext + count - n;
    }

    void RecordSilence(int count)
    {
        const int n = static_cast<int>(m_history.size());
        if (n == 0)
            return;
        if (count >= n) {
            std::fill(m_history.begin(), m_history.end(), TSample(0));
            m_historyNext = static_cast<int>((static_cast<int64_t>(m_historyNext) + count) % n);
            return;
        }
        const int first = count < n - m_historyNext ? count : n - m_historyNext;
        std::fill(m_history.begin() + m_historyNext, m_history.begin() + (m_historyNext + first), TSample(0));
        std::fill(m_history.begin(), m_history.begin() + (count - first), TSample(0));
        m_historyNext = m_historyNext + count < n ? m_historyNext + count : m_historyNext + count - n;
    }

    // Adjacent samples. For floats the test of the exponent bits is an integer mask, which vectorises where a
    // floating-point comparison (which may trap) stays a branch.
    static void FiniteContiguous(const TSample* from, TSample* to, int count)
    {
        if (WideVectors())
            FiniteWide(from, to, count);
        else
            FiniteSamples(from, to, count);
    }
    __attribute__((target("avx2"))) static void FiniteWide(const TSample* from, TSample* to, int count)
    {
        FiniteSamples(from, to, count);
    }
    [[gnu::always_inline]] static inline void FiniteSamples(const TSample* from, TSample* to, int count)
    {
        for (int j = 0; j < count; ++j)
            to[j] = FiniteByBits(from[j]);
    }
    [[gnu::always_inline]] static inline TSample FiniteByBits(TSample sample)
    {
        if constexpr (std::is_same_v<TSample, float>) {
            std::uint32_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            bits &= (bits & 0x7F800000u) == 0x7F800000u ? 0u : ~0u;
            std::memcpy(&sample, &bits, sizeof bits);
            return sample;
        } else {
            return Finite(sample);
        }
    }

    // The window over the history from its oldest sample on, into the buffer the transform works in.
    void WindowHistory(TValue* buffer)
    {
        const int n = m_fftSize;
        const int split = n - m_historyNext;
        const TSample* history = m_history.data();
        const TValue* window = m_shared ? m_shared->window.data() : nullptr;
        if (WideVectors()) {
            WindowWide(history + m_historyNext, buffer, window, split);
            WindowWide(history, buffer + split, window + split, m_historyNext);
        } else {
            Window(history + m_historyNext, buffer, window, split);
            Window(history, buffer + split, window + split, m_historyNext);
        }
    }
    __attribute__((target("avx2"))) static void WindowWide(const TSample* from, TValue* buffer, const TValue* window,
                                                           int count)
    {
        Window(from, buffer, window, count);
    }
    [[gnu::always_inline]] static inline void Window(const TSample* __restrict from, TValue* __restrict buffer,
                                                     const TValue* __restrict window, int count)
    {
        for (int j = 0; j < count; ++j)
            buffer[j] = static_cast<TValue>(from[j]) * window[j];
    }

    // All N samples of a frame at once: recorded as Record does, from the oldest place of the history on,
    // and windowed into the transform's buffer as WindowHistory would, from the same recorded values.
    void RecordWindowed(const TSample* from, TValue* buffer)
    {
        const int n = m_fftSize;
        const int first = n - m_historyNext;
        TSample* history = m_history.data();
        const TValue* window = m_shared ? m_shared->window.data() : nullptr;
        if (WideVectors()) {
            RecordWindowedWide(from, history + m_historyNext, buffer, window, first);
            RecordWindowedWide(from + first, history, buffer + first, window + first, n - first);
        } else {
            RecordWindowedSamples(from, history + m_historyNext, buffer, window, first);
            RecordWindowedSamples(from + first, history, buffer + first, window + first, n - first);
        }
    }
    __attribute__((target("avx2"))) static void RecordWindowedWide(const TSample* from, TSample* history,
                                                                   TValue* buffer, const TValue* window, int count)
    {
        RecordWindowedSamples(from, history, buffer, window, count);
    }
    [[gnu::always_inline]] static inline void RecordWindowedSamples(const TSample* __restrict from,
                                                                    TSample* __restrict history,
                                                                    TValue* __restrict buffer,
                                                                    const TValue* __restrict window, int count)
    {
        for (int j = 0; j < count; ++j) {
            const TSample sample = FiniteByBits(from[j]);
            history[j] = sample;
            buffer[j] = static_cast<TValue>(sample) * window[j];
        }
    }

    // Saturates: hours of silence must not wrap the count that the next peak decay is taken over.
    void CountSinceUpdate(int samples)
    {
        constexpr int kLargest = std::numeric_limits<int>::max();
        m_samplesSinceUpdate = samples < kLargest - m_samplesSinceUpdate ? m_samplesSinceUpdate + samples : kLargest;
    }

    void SetChanged()
    {
        m_spectrumChanged = true;
        m_valuesChanged = true;
    }

    void SetSetting(TValue& field, TValue value)
    {
        if (field != value) {
            field = value;
            SetChanged();
        }
    }

    void Enable(bool& enabled)
    {
        if (!enabled) {
            enabled = true;
            m_spectrumChanged = true;
        }
    }

    // The frames the stretch of step samples ended are transformed, in their order; windowed holds the lone
    // frame's samples windowed already, or is null.
    void EndStretch(int step, TValue* windowed)
    {
        for (CFFTLocalData& frame : m_frames)
            frame.position += step;
        for (CFFTLocalData& frame : m_frames) {
            if (frame.position != m_fftSize)
                continue;
            frame.position = 0;
            if (windowed) {
                Transform(windowed);
            } else {
                const CHeldBuffer held(*this);
                WindowHistory(held.data);
                Transform(held.data);
            }
        }
    }

    // Transforms the windowed frame in a, which it overwrites.
    void Transform(TValue* a)
    {
        SetChanged();
        if (m_awaitingFrame) {
            m_awaitingFrame = false;
            m_averagedCount = 0;
        }
        m_fft.Forward(a);
        const int half = m_fftSize / 2;
        const int n = static_cast<int>(m_smoothedPower.size());
        const int bins = half + 1 < n ? half + 1 : n;
        const TValue normalisation = TValue(4) / (m_windowCount * m_windowCount);
        float* smoothed = m_smoothedPower.data();
        // Copies: the smoothed powers are floats too, which the compiler would otherwise assume they alias.
        const TValue attack = m_attackCoefficient;
        const TValue release = m_releaseCoefficient;
        if (bins > 0)
            Smooth(smoothed[0], static_cast<float>(a[0] * a[0]) * normalisation, attack, release);
        // The bins between DC and Nyquist in one loop without branches, which vectorises.
        const int middle = bins < half ? bins : half;
        if (WideVectors())
            SmoothBinsWide(a, smoothed, middle, normalisation, attack, release);
        else
            SmoothBinsPlain(a, smoothed, middle, normalisation, attack, release);
        if (bins > half)
            Smooth(smoothed[half], a[1] * a[1] * normalisation, attack, release);
    }

    [[gnu::always_inline]] static inline void SmoothBins(const TValue* a, float* smoothed, int middle,
                                                         TValue normalisation, TValue attack, TValue release)
    {
        for (int k = 1; k < middle; ++k)
            Smooth(smoothed[k], static_cast<float>(a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]) * normalisation,
                   attack, release);
    }
    static void SmoothBinsPlain(const TValue* a, float* smoothed, int middle, TValue normalisation, TValue attack,
                                TValue release)
    {
        SmoothBins(a, smoothed, middle, normalisation, attack, release);
    }
    __attribute__((target("avx2"))) static void SmoothBinsWide(const TValue* a, float* smoothed, int middle,
                                                               TValue normalisation, TValue attack, TValue release)
    {
        SmoothBins(a, smoothed, middle, normalisation, attack, release);
    }

    [[gnu::always_inline]] static inline void Smooth(float& smoothed, TValue power, TValue attack, TValue release)
    {
        const float s = smoothed;
        const TValue coefficient = power >= s ? attack : release;
        smoothed = FlushDenormal(static_cast<float>((s - power) * coefficient + power));
    }

    // Long silences must not leave denormals in the smoothed power: a zero exponent field is exactly a
    // magnitude below the smallest normal (NaN keeps its value, -0 becomes +0, as with the bits).
    [[gnu::always_inline]] static inline float FlushDenormal(float value)
    {
        return std::fabs(value) < std::numeric_limits<float>::min() ? 0.0f : value;
    }

    // 10 log10 of a positive finite value without a library call: the exponent from the bits and the
    // mantissa's logarithm from the atanh series. Other values give a meaningless finite result, for the
    // caller to discard.
    // The mantissa in [sqrt(1/2), sqrt(2)): adding the offset before splitting moves the cut.
    static constexpr uint64_t kMantissaBase = 0x3FE6A09E667F3BCDull;
    static constexpr uint64_t kMantissaOffset = 0x3FF0000000000000ull - kMantissaBase;
    static constexpr uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFull;
    // The biased exponent placed in the mantissa of 2^52 converts to double without an integer
    // conversion, which the vector units lack for 64 bits.
    static constexpr uint64_t kExponentBits = 0x4330000000000000ull;
    static constexpr double kExponentBias = 4503599627370496.0 + 1023.0;
    // 2 atanh(s) = ln(m), |s| <= 0.1716: terms to s^11 leave an error below 2e-11 in ln(m), 1e-10 dB,
    // far inside what a level is read to. The series' factors from the highest term down, for Horner's rule.
    static constexpr double kSeries[] = {1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0};
    static constexpr double kTenLog10Of2 = 3.0102999566398119521;
    // 10 / ln 10, times the 2 of 2 atanh(s).
    static constexpr double kTwentyOverLn10 = 8.6858896380650365530;

    [[gnu::always_inline]] static inline TValue Decibels(TValue value)
    {
        const double x = static_cast<double>(value);
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const uint64_t shifted = bits + kMantissaOffset;
        const uint64_t mantissaBits = (shifted & kMantissaMask) + kMantissaBase;
        double m;
        std::memcpy(&m, &mantissaBits, sizeof m);
        const uint64_t exponentBits = kExponentBits | (shifted >> 52);
        double biased;
        std::memcpy(&biased, &exponentBits, sizeof biased);
        const double exponent = biased - kExponentBias;
        const double s = (m - 1) / (m + 1);
        const double s2 = s * s;
        double series = kSeries[0];
        for (std::size_t k = 1; k < std::size(kSeries); ++k)
            series = series * s2 + kSeries[k];
        return static_cast<TValue>(exponent * kTenLog10Of2 + (s * series) * kTwentyOverLn10);
    }

    // Four of them in each vector, operation for operation, the vectors' chains side by side.
    static constexpr int kLevelsChains = 4;
    [[gnu::always_inline]] __attribute__((target("avx2"))) static inline void
    DecibelsWide(const __m256d (&x)[kLevelsChains], __m256d (&result)[kLevelsChains])
    {
        const __m256d one = _mm256_set1_pd(1.0);
        __m256d s[kLevelsChains], s2[kLevelsChains], series[kLevelsChains], exponent[kLevelsChains];
        for (int g = 0; g < kLevelsChains; ++g) {
            const __m256i shifted = _mm256_add_epi64(_mm256_castpd_si256(x[g]),
                                                     _mm256_set1_epi64x(static_cast<long long>(kMantissaOffset)));
            const __m256d m = _mm256_castsi256_pd(
                _mm256_add_epi64(_mm256_and_si256(shifted, _mm256_set1_epi64x(static_cast<long long>(kMantissaMask))),
                                 _mm256_set1_epi64x(static_cast<long long>(kMantissaBase))));
            const __m256d biased = _mm256_castsi256_pd(_mm256_or_si256(
                _mm256_set1_epi64x(static_cast<long long>(kExponentBits)), _mm256_srli_epi64(shifted, 52)));
            exponent[g] = _mm256_sub_pd(biased, _mm256_set1_pd(kExponentBias));
            s[g] = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
            s2[g] = _mm256_mul_pd(s[g], s[g]);
            series[g] = _mm256_set1_pd(kSeries[0]);
        }
        for (std::size_t k = 1; k < std::size(kSeries); ++k)
            for (int g = 0; g < kLevelsChains; ++g)
                series[g] = _mm256_add_pd(_mm256_mul_pd(series[g], s2[g]), _mm256_set1_pd(kSeries[k]));
        for (int g = 0; g < kLevelsChains; ++g)
            result[g] = _mm256_add_pd(_mm256_mul_pd(exponent[g], _mm256_set1_pd(kTenLog10Of2)),
                                      _mm256_mul_pd(_mm256_mul_pd(s[g], series[g]), _mm256_set1_pd(kTwentyOverLn10)));
    }

    const TValue* SlopeFactors(int n)
    {
        if (static_cast<int>(m_slopeFactors.size()) != n || m_slopeFactorsExponent != m_slopeExponent) {
            m_slopeFactors.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                m_slopeFactors[i] = i > 0 ? std::pow(static_cast<TValue>(i), m_slopeExponent) : TValue(1);
            m_slopeFactorsExponent = m_slopeExponent;
        }
        return m_slopeFactors.data();
    }

    // Point k of a spline table is storage element k + 1.
    static TValue* Points(TCurve& curve) { return curve.GetTable().GetValues() + 1; }
    static const TValue* Points(const TCurve& curve) { return curve.GetTable().GetValues() + 1; }

    static void Fill(TCurve& curve, TValue value)
    {
        const int count = curve.GetTable().GetCount();
        TValue* storage = curve.GetTable().GetValues();
        if (storage)
            for (int i = 0; i < count + 3; ++i)
                storage[i] = value;
    }

    static void Copy(const TCurve& from, TCurve& to)
    {
        const int count = from.GetTable().GetCount();
        if (count != to.GetTable().GetCount() || count == 0)
            return;
        std::memcpy(to.GetTable().GetValues(), from.GetTable().GetValues(), sizeof(TValue) * (count + 3));
    }

    // A copy of another size or range takes the whole table once; the points and pads follow every update.
    static void Match(const TCurve& from, TCurve& to)
    {
        const auto& a = from.GetTable();
        const auto& b = to.GetTable();
        if (a.GetCount() != b.GetCount() || !SameBits(a.GetMin(), b.GetMin()) || !SameBits(a.GetMax(), b.GetMax()) ||
            !SameBits(a.GetScale(), b.GetScale()))
            to.GetTable() = a;
    }
    static bool SameBits(TValue a, TValue b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    static void CopyPads(const TCurve& from, TCurve& to)
    {
        const int count = from.GetTable().GetCount();
        if (count < 1)
            return;
        const TValue* source = from.GetTable().GetValues();
        TValue* target = to.GetTable().GetValues();
        target[0] = source[0];
        target[count + 1] = source[count + 1];
        target[count + 2] = source[count + 2];
    }

    // What every analyser of a size shares: the Hann window, and a few buffers to window and transform
    // frames in. The analysers that one worker thread runs one after the other then write their frames into
    // memory the last one left in the caches, not each into a buffer of its own that went cold since its
    // last frame. A buffer is held from a frame's windowing to the end of its smoothing; when all are held
    // (several threads transforming at once), the analyser takes its own.
    static constexpr int kSharedBuffers = 4;
    struct CShared
    {
        explicit CShared(int n) : window(static_cast<size_t>(n))
        {
            const TValue step = (2 * kPi) / static_cast<TValue>(n - 1);
            for (int j = 0; j < n; ++j)
                window[j] = TValue(0.5) - TValue(0.5) * std::cos(static_cast<TValue>(j) * step);
            for (CBuffer& buffer : buffers)
                buffer.values.resize(static_cast<size_t>(n));
        }
        struct CBuffer
        {
            std::atomic<bool> held{false};
            TFrameBuffer<TValue> values;
        };
        std::vector<TValue> window;
        CBuffer buffers[kSharedBuffers];
    };

    // Built once for every analyser of that size; may lock and allocate.
    static std::shared_ptr<CShared> Shared(int n)
    {
        struct CSizes
        {
            std::mutex mutex;
            std::map<int, std::weak_ptr<CShared>> shared;
        };
        // Never destroyed, as the transform's tables: a host may exit with an analyser running, and its worker,
        // joined only by the pool's own exit handler, keeps setting analysers up while the exit handlers run.
        static CSizes& sizes = *new CSizes;
        const std::lock_guard<std::mutex> guard(sizes.mutex);
        std::weak_ptr<CShared>& slot = sizes.shared[n];
        if (std::shared_ptr<CShared> kept = slot.lock())
            return kept;
        auto made = std::make_shared<CShared>(n);
        slot = made;
        return made;
    }

    // A frame's buffer: a shared one that no other thread holds, else the analyser's own. Never waits.
    class CHeldBuffer
    {
    public:
        explicit CHeldBuffer(TFFTAnalyzer& analyzer)
        {
            if (analyzer.m_shared)
                for (typename CShared::CBuffer& buffer : analyzer.m_shared->buffers)
                    if (!buffer.held.load(std::memory_order_relaxed) &&
                        !buffer.held.exchange(true, std::memory_order_acquire)) {
                        m_buffer = &buffer;
                        data = buffer.values.data();
                        return;
                    }
            data = analyzer.m_transform.data();
        }
        CHeldBuffer(const CHeldBuffer&) = delete;
        CHeldBuffer& operator=(const CHeldBuffer&) = delete;
        ~CHeldBuffer()
        {
            if (m_buffer)
                m_buffer->held.store(false, std::memory_order_release);
        }

        TValue* data = nullptr;

    private:
        typename CShared::CBuffer* m_buffer = nullptr;
    };

    // The guard before point 0 is left as it is.
    static void FillTrailingGuards(TCurve& curve)
    {
        const int count = curve.GetTable().GetCount();
        if (count < 1)
            return;
        TValue* storage = curve.GetTable().GetValues();
        storage[count + 1] = storage[count];
        storage[count + 2] = storage[count];
    }

    std::vector<float> m_smoothedPower;
    // The sums of the last update's powers for the centre frequency (see CLevels::sums).
    TValue m_weightedPowerSum = 0;
    TValue m_powerSum = 0;
    bool m_powerSumsValid = false;
    std::vector<TValue> m_slopeFactors;
    TValue m_slopeFactorsExponent = 0;
    TCurve m_instant;
    TCurve m_maximum;
    TCurve m_average;
    int m_averagedCount = 0;
    // Reset without a frame transformed since: the spectra hold no measurement yet.
    bool m_awaitingFrame = true;
    bool m_restartPeak = false;
    TValue m_nyquist = 0;
    TValue m_centreFrequency = 0;
    TValue m_minFrequency = 0;
    TValue m_maxFrequency = 0;
    float m_attackCoefficient = 0.0f;
    float m_releaseCoefficient = 0.0f;
    TValue m_releaseTime = 0;
    int m_fftSize = 0;
    TValue m_floor = -120;
    TValue m_floorPower = 0;
    // The floor m_floorPower was computed for; none yet.
    TValue m_floorPowerOf = std::numeric_limits<TValue>::quiet_NaN();
    TValue m_absoluteThreshold = TValue(1e-6);
    TValue m_relativeThreshold = 0;
    TValue m_peakDecay = 0;
    TValue m_slopeExponent = 0;
    TValue m_gain = 1;
    bool m_absoluteThresholdEnabled = false;
    bool m_relativeThresholdEnabled = false;
    bool m_spectrumChanged = true;
    bool m_peakHeld = false;
    bool m_valuesChanged = true;
    int m_samplesSinceUpdate = 0;
    // Only the frames' positions: their samples are the history's.
    std::vector<CFFTLocalData> m_frames;
    // The last N samples fed (non-finite ones as 0), in a ring whose oldest sample is at m_historyNext.
    TFrameBuffer<TSample> m_history;
    int m_historyNext = 0;
    // Where an ending frame is windowed and transformed when every shared buffer is held.
    TFrameBuffer<TValue> m_transform;
    TFFT<TValue> m_fft;
    // Shared by every analyser of the size, as the transform's tables are.
    std::shared_ptr<CShared> m_shared;
    TValue m_windowCount = 0;
};

} // namespace Tessik::Audio::DSP::Algorithm
