// The analyser's two costs: what the audio thread pays per block (queueing it, and publishing when due)
// against a plain copy of the same block, and how many seconds of audio the worker analyses per second
// on one core, reported as the items-per-second rate. A paced run adds the CPU time of the whole process
// (every thread, wake-ups included) per second of audio, as a host in real time sees it.
#include "dsp/FilterProperties.h"
#include "dsp/VarnoluxPro.h"

#include "PacedCpu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace Tessik;
using PluginsFilters::CVarnoluxPro;
using TessikBench::CpuSeconds;
using TessikBench::Sleeps;

constexpr double kSampleRate = 44100;

std::vector<float> Sine(int n)
{
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(0.0731 * i) + 0.25 * std::sin(0.31 * i));
    return samples;
}

void Prepare(CVarnoluxPro& filter, int blockSize, double precision)
{
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = blockSize;
    filter.Init(kSampleRate, setup);
    Audio::DSP::CFilterProperties values;
    values.LoadDefaults(filter);
    values.GetParamsValues().SetValue(PluginsFilters::kPrecision, precision);
    filter.ApplyInputValues(values);
}

// The audio thread's part of a block while the shared pool's worker analyses in the background; the
// publication runs every other block, as the output synchronisation does at 44.1 kHz and 512 samples.
void BM_AnalyzerProcess(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CVarnoluxPro filter;
    Prepare(filter, n, 7);
    std::vector<float> samples = Sine(n);
    Audio::DSP::CAudioStream stream(samples.data(), n);
    Audio::DSP::CAudioStreams inputs(1, &stream, false);
    Audio::DSP::CFilterProcessData block;
    block.inputs = &inputs;
    block.sampleCount = n;
    bool publish = false;
    for (auto _ : state) {
        filter.Process(block);
        if ((publish = !publish)) {
            filter.UpdateOutputValues();
            filter.UpdateOutputCurves();
        }
        benchmark::ClobberMemory();
    }
    TessikBench::SetPacedCounters(state);
}

void BM_AnalyzerProcess_Reference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> samples = Sine(n);
    std::vector<float> copy(static_cast<size_t>(n));
    for (auto _ : state) {
        std::memcpy(copy.data(), samples.data(), sizeof(float) * static_cast<size_t>(n));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    TessikBench::SetPacedCounters(state);
}

// The worker's whole run per block (take the block, analyse, build and hand over the curves, free the
// replaced ones), driven on this thread by a pool that has none of its own. One iteration is one second
// of audio in 100 blocks, so items per second are seconds of audio analysed per second. Silent, the blocks
// are skipped as input silent beyond the tail is.
void WorkerRuns(benchmark::State& state, bool silent)
{
    constexpr int kBlock = 441;
    System::CWorkerThreadsPool pool(0, 0.5f);
    CVarnoluxPro filter;
    filter.SetWorkerPool(&pool);
    Prepare(filter, kBlock, static_cast<double>(state.range(0)));
    constexpr int blocksPerSecond = 100;
    std::vector<float> samples = Sine(kBlock * blocksPerSecond);
    Audio::DSP::CAudioStream stream(samples.data(), kBlock);
    Audio::DSP::CAudioStreams inputs(1, &stream, false);
    Audio::DSP::CFilterProcessData block;
    block.inputs = &inputs;
    block.sampleCount = kBlock;
    filter.RunAnalysis(); // the first settings, outside the timing
    for (auto _ : state) {
        for (int b = 0; b < blocksPerSecond; ++b) {
            stream.SetBuffer(samples.data() + b * kBlock);
            if (silent)
                filter.SkipSamples(kBlock);
            else
                filter.Process(block);
            filter.RunAnalysis();
            filter.UpdateOutputCurves();
        }
        benchmark::DoNotOptimize(filter.GetOutputParamsValues().GetValue(0));
    }
    state.SetItemsProcessed(state.iterations());
    TessikBench::SetPacedCounters(state);
}

void BM_WorkerAnalysis(benchmark::State& state)
{
    WorkerRuns(state, false);
}
// The worker over silence, against its runs over as many blocks of sound.
void BM_WorkerSilence(benchmark::State& state)
{
    WorkerRuns(state, true);
}
void BM_WorkerSilence_Reference(benchmark::State& state)
{
    WorkerRuns(state, false);
}

// Blocks of 512 noise samples at 48 kHz handed over at the pace of real time, the outputs published every
// other block, the worker on the shared pool. One iteration is one second of audio; its time is the CPU
// time of all threads for it (user and system, so the machine's load hardly matters); the counters are
// this thread's part and the process's sleeps (wake-ups) per second of audio.
// The reference is the same paced loop copying each block instead: what pacing itself costs.
void Paced(benchmark::State& state, bool analyse)
{
    constexpr double kRate = 48000;
    constexpr int kBlock = 512;
    constexpr int kBlocks = 94; // one second of audio
    CVarnoluxPro filter;
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = kBlock;
    filter.Init(kRate, setup);
    Audio::DSP::CFilterProperties values;
    values.LoadDefaults(filter);
    values.GetParamsValues().SetValue(PluginsFilters::kPrecision, static_cast<double>(state.range(0)));
    filter.ApplyInputValues(values);
    std::vector<float> copy(kBlock);
    std::vector<float> samples(static_cast<size_t>(kBlock) * kBlocks);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (float& s : samples)
        s = noise(random);
    Audio::DSP::CAudioStream stream(samples.data(), kBlock);
    Audio::DSP::CAudioStreams inputs(1, &stream, false);
    Audio::DSP::CFilterProcessData block;
    block.inputs = &inputs;
    block.sampleCount = kBlock;
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kBlock / kRate));
    double audioThread = 0;
    double sleeps = 0;
    for (auto _ : state) {
        const double slept = Sleeps();
        const double all = CpuSeconds(RUSAGE_SELF);
        const double own = CpuSeconds(RUSAGE_THREAD);
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < kBlocks; ++b) {
            stream.SetBuffer(samples.data() + b * kBlock);
            if (!analyse) {
                std::memcpy(copy.data(), samples.data() + b * kBlock, sizeof(float) * kBlock);
                benchmark::ClobberMemory();
            } else {
                filter.Process(block);
                if (b % 2 == 1) {
                    filter.UpdateOutputValues();
                    filter.UpdateOutputCurves();
                }
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
        const double audio = kBlocks * kBlock / kRate;
        audioThread += (CpuSeconds(RUSAGE_THREAD) - own) / audio;
        sleeps += (Sleeps() - slept) / audio;
        state.SetIterationTime((CpuSeconds(RUSAGE_SELF) - all) / audio);
    }
    TessikBench::SetPacedCounters(state, audioThread / static_cast<double>(state.iterations()),
                                  sleeps / static_cast<double>(state.iterations()));
}

void BM_PacedAnalyser(benchmark::State& state)
{
    Paced(state, true);
}
void BM_PacedAnalyser_Reference(benchmark::State& state)
{
    Paced(state, false);
}

} // namespace

BENCHMARK(BM_PacedAnalyser)->Arg(7)->Arg(8)->Arg(11)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedAnalyser_Reference)
    ->Arg(7)
    ->Arg(8)
    ->Arg(11)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzerProcess)->Arg(512)->Arg(2048);
BENCHMARK(BM_AnalyzerProcess_Reference)->Arg(512)->Arg(2048);
BENCHMARK(BM_WorkerAnalysis)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerSilence)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerSilence_Reference)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
