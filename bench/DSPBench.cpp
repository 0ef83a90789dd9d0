// Our real FFT against FFTW (double precision, measured plans) at the analyser's frame sizes, one spectrum
// update of the analyser (alone, and among many analysers run in turn) against our real FFT of its size, and
// our MIDI event sort against std::stable_sort (BM_X against BM_X_Reference).
#include "dsp/BufferMIDITarget.h"
#include "dsp/FFT.h"
#include "dsp/FilterProperties.h"
#include "dsp/VarnoluxPro.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace {

// Our transform works in place and runs on its own output; the frame is refilled every few runs, before
// the values grow out of range, and the copy counts in its time (pausing the timer would cost both sides
// more than the copy). FFTW runs its fastest (out-of-place) form, which leaves its input as it is, on the
// same input. Both work on buffers aligned as their own allocators align them. The comparison takes the
// medians of many short repetitions, so that a change of machine load hits both sides alike.
constexpr int kRefill = 16;
constexpr int kRepetitions = 20;
constexpr double kRepetitionSeconds = 0.1;
// The block size of the analysers run in turn.
constexpr int kRoundBlock = 512;

std::vector<double> RandomFrame(int n)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(rng);
    return x;
}

// perIteration transforms per iteration of the benchmark.
void RealFFT(benchmark::State& state, int perIteration = 1)
{
    const int n = static_cast<int>(state.range(0));
    Tessik::Audio::DSP::Algorithm::TFFT<double> fft;
    fft.SetCount(n);
    const std::vector<double> input = RandomFrame(n);
    Tessik::Audio::DSP::Algorithm::TFrameBuffer<double> a(input.begin(), input.end());
    fft.Forward(a.data()); // builds the tables outside the timing
    int left = 0;
    for (auto _ : state) {
        for (int i = 0; i < perIteration; ++i) {
            if (left-- == 0) {
                std::copy(input.begin(), input.end(), a.begin());
                left = kRefill;
            }
            fft.Forward(a.data());
            benchmark::DoNotOptimize(a.data());
            benchmark::ClobberMemory();
        }
    }
}

void BM_RealFFT(benchmark::State& state)
{
    RealFFT(state);
}

void BM_RealFFT_Reference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<double> input = RandomFrame(n);
    std::copy(input.begin(), input.end(), in);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

// Blocks of noise fed to analysers as the product feeds them: the block queued, the worker's run on this
// thread, the publication of the values and curves.
class CNoiseBlocks
{
public:
    CNoiseBlocks(int blockSize, int blocks)
        : m_samples(static_cast<size_t>(blockSize) * blocks), m_blockSize(blockSize), m_blocks(blocks),
          m_stream(m_samples.data(), blockSize), m_inputs(1, &m_stream, false)
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (float& s : m_samples)
            s = noise(rng);
        m_block.inputs = &m_inputs;
        m_block.sampleCount = blockSize;
    }
    CNoiseBlocks(const CNoiseBlocks&) = delete;
    CNoiseBlocks& operator=(const CNoiseBlocks&) = delete;

    void Run(PluginsFilters::CVarnoluxPro& filter)
    {
        m_stream.SetBuffer(m_samples.data() + static_cast<std::ptrdiff_t>(m_next) * m_blockSize);
        m_next = m_next + 1 < m_blocks ? m_next + 1 : 0;
        filter.Process(m_block);
        filter.RunAnalysis();
        filter.UpdateOutputValues();
        filter.UpdateOutputCurves();
    }

private:
    std::vector<float> m_samples;
    int m_blockSize;
    int m_blocks;
    int m_next = 0;
    Tessik::Audio::DSP::CAudioStream m_stream;
    Tessik::Audio::DSP::CAudioStreams m_inputs;
    Tessik::Audio::DSP::CFilterProcessData m_block;
};

// An analyser with the default settings at FFT size n, its worker on the pool, its first settings applied.
std::unique_ptr<PluginsFilters::CVarnoluxPro> MakeAnalyser(Tessik::System::CWorkerThreadsPool& pool, double sampleRate,
                                                           int maxBlockSize, int n)
{
    auto filter = std::make_unique<PluginsFilters::CVarnoluxPro>();
    filter->SetWorkerPool(&pool);
    Tessik::Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = maxBlockSize;
    filter->Init(sampleRate, setup);
    Tessik::Audio::DSP::CFilterProperties values;
    values.LoadDefaults(*filter);
    values.GetParamsValues().SetValue(PluginsFilters::kPrecision, static_cast<int>(std::log2(n)) - 4);
    filter->ApplyInputValues(values);
    filter->RunAnalysis();
    return filter;
}

// One spectrum update of the analyser as the product runs it: a block of one frame's hop is queued, the
// worker's run takes it, transforms the frame, updates the spectra and the frequencies and hands three
// curves over, the publication swaps them in, and the next run releases the replaced ones. The worker
// runs on this thread, from a pool without threads of its own. Noise at 44.1 kHz with the default
// settings: one frame per N samples at 2048 and 4096, eight frames a hop of 4096 apart at 32768.
// The queue's copy of the block (a memcpy of the hop) is in the time too. Its reference is the real FFT
// of the same size.
void BM_SpectrumUpdate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Tessik::System::CWorkerThreadsPool pool(0, 0.5f);
    const int hop = n > 4096 ? 4096 : n;
    const std::unique_ptr<PluginsFilters::CVarnoluxPro> filter = MakeAnalyser(pool, 44100, hop, n);
    // Long enough that no two frames hold the same samples within a repetition's first few hundred.
    CNoiseBlocks blocks(hop, 64);
    // The frames before the first transform, outside the timing.
    for (int b = 0; b < n / hop; ++b)
        blocks.Run(*filter);
    for (auto _ : state) {
        blocks.Run(*filter);
        benchmark::ClobberMemory();
    }
    if (filter->GetOutputCurvesRevision() == 0)
        state.SkipWithError("no spectrum was published");
}

void BM_SpectrumUpdate_Reference(benchmark::State& state)
{
    RealFFT(state);
}

// The updates of many analysers that one worker runs in turn, as with many instances in a host: each
// analyser's state has gone cold in the caches since its last update. Blocks of 512 samples go to every
// analyser in turn, their frames' ends spread evenly over the blocks, so that every round of blocks brings
// as many updates (the analysers over the blocks between two ends of a frame). The time shown is a round's;
// its reference is as many real FFTs of the size, hot.
void BM_SpectrumUpdates(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const int blocksPerFrame = n / kRoundBlock;
    Tessik::System::CWorkerThreadsPool pool(0, 0.5f);
    CNoiseBlocks blocks(kRoundBlock, 256);
    std::vector<std::unique_ptr<PluginsFilters::CVarnoluxPro>> filters;
    for (int i = 0; i < count; ++i) {
        filters.push_back(MakeAnalyser(pool, 48000, kRoundBlock, n));
        // A frame, then blocks up to this analyser's place among the frames' ends.
        for (int b = 0; b < blocksPerFrame + i % blocksPerFrame; ++b)
            blocks.Run(*filters.back());
    }
    for (auto _ : state) {
        for (auto& filter : filters)
            blocks.Run(*filter);
        benchmark::ClobberMemory();
    }
    for (auto& filter : filters)
        if (filter->GetOutputCurvesRevision() == 0)
            state.SkipWithError("no spectrum was published");
}

void BM_SpectrumUpdates_Reference(benchmark::State& state)
{
    RealFFT(state, static_cast<int>(state.range(1) / (state.range(0) / kRoundBlock)));
}

// Event times with many repeats (a block's worth of notes on a few sample positions), shuffled.
std::vector<Tessik::Audio::MIDI::CMIDIEvent> RandomEvents(int n)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> position(0, std::max(1, n / 4));
    std::vector<Tessik::Audio::MIDI::CMIDIEvent> events(n);
    for (int i = 0; i < n; ++i) {
        events[i].SetTime(position(rng));
        events[i].GetMutableData()[1] = static_cast<unsigned char>(i & 0x7F);
    }
    return events;
}

// Sorts fresh copies of one input; the copies are made outside the timing, a batch at a time.
template <class Sort>
void RunSort(benchmark::State& state, Sort sort)
{
    const int n = static_cast<int>(state.range(0));
    const auto input = RandomEvents(n);
    const int batch = std::max(1, 65536 / n);
    std::vector<Tessik::Audio::MIDI::CMIDIEvent> copies(static_cast<size_t>(batch) * n);
    int next = batch;
    for (auto _ : state) {
        if (next == batch) {
            state.PauseTiming();
            for (int b = 0; b < batch; ++b)
                std::copy(input.begin(), input.end(), copies.begin() + static_cast<ptrdiff_t>(b) * n);
            next = 0;
            state.ResumeTiming();
        }
        sort(copies.data() + static_cast<ptrdiff_t>(next++) * n, n);
        benchmark::ClobberMemory();
    }
}

void BM_EventSort(benchmark::State& state)
{
    RunSort(state, [](Tessik::Audio::MIDI::CMIDIEvent* e, int n) { Tessik::Audio::MIDI::SortEvents(e, n); });
}

void BM_EventSort_Reference(benchmark::State& state)
{
    RunSort(state, [](Tessik::Audio::MIDI::CMIDIEvent* e, int n) {
        std::stable_sort(e, e + n, [](const auto& a, const auto& b) { return a.GetTime() < b.GetTime(); });
    });
}

} // namespace

BENCHMARK(BM_RealFFT)->RangeMultiplier(2)->Range(2048, 32768)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);
BENCHMARK(BM_RealFFT_Reference)
    ->RangeMultiplier(2)
    ->Range(2048, 32768)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds);
BENCHMARK(BM_SpectrumUpdate)->Arg(2048)->Arg(4096)->Arg(32768)->Repetitions(kRepetitions)->MinTime(kRepetitionSeconds);
BENCHMARK(BM_SpectrumUpdate_Reference)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(32768)
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds);

BENCHMARK(BM_SpectrumUpdates)
    ->Args({2048, 32})
    ->Args({4096, 32})
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds);
BENCHMARK(BM_SpectrumUpdates_Reference)
    ->Args({2048, 32})
    ->Args({4096, 32})
    ->Repetitions(kRepetitions)
    ->MinTime(kRepetitionSeconds);

BENCHMARK(BM_EventSort)->RangeMultiplier(4)->Range(16, 16384);
BENCHMARK(BM_EventSort_Reference)->RangeMultiplier(4)->Range(16, 16384);
