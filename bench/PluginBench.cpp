// The whole plug-in's process call per block, through its VST 2 entry as a host calls it, against a plain
// copy of the same block; and the stereo plug-in paced in real time against another open analyser with
// two channels, loaded the same way, at the same FFT sizes.
#include "core/FutexWord.h"
#include "tools/VST2Host.h"

#include "PacedCpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

// Every run of this executable shows the same counters: the paced ones and paced_call_us, the wall time of
// one process call of a paced run, which starts cold after the host's sleep (0 where not paced).
void SetCounters(benchmark::State& state, double audioThreadCpu = 0, double sleepsPerSecond = 0,
                 double callMicroseconds = 0)
{
    TessikBench::SetPacedCounters(state, audioThreadCpu, sleepsPerSecond);
    state.counters["paced_call_us"] = callMicroseconds;
}

struct CBlock
{
    explicit CBlock(int channels, int frames)
        : in(channels, std::vector<float>(frames)), out(channels, std::vector<float>(frames))
    {
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frames; ++i)
                in[c][i] = static_cast<float>(0.5 * std::sin(0.0627 * i + c));
            inputs.push_back(in[c].data());
            outputs.push_back(out[c].data());
        }
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

// The plug-in loaded and started at 44.1 kHz in blocks of the frames; false, the benchmark skipped, when it
// does not load.
bool LoadStarted(benchmark::State& state, CVST2Host& host, const char* path, int frames)
{
    std::string error;
    if (!host.Load(path, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    host.Start(44100.0, frames);
    return true;
}

// Blocks as fast as they come: once a second of audio has come in well faster than real time, the plug-in takes
// them for a render and analyses each block before it returns, so this is what a render costs a block.
void Process(benchmark::State& state, const char* path, int channels)
{
    const int frames = static_cast<int>(state.range(0));
    CVST2Host host;
    if (!LoadStarted(state, host, path, frames))
        return;
    CBlock block(channels, frames);
    AEffect* effect = host.GetEffect();
    for (auto _ : state) {
        effect->processReplacing(effect, block.inputs.data(), block.outputs.data(), frames);
        benchmark::DoNotOptimize(block.outputs[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    SetCounters(state);
}

// One process call of a 512-sample stereo block after the caches, or the address translations, were pushed
// out as other work between two blocks of a host pushes them out: before each call the bench writes a byte in
// every 64-byte line (every 4 KiB page when the second argument is 4096) of a buffer of the first argument's
// KiB. Ours against the other analyser (its default settings), each call's wall time.
// Arguments: KiB of other memory touched between blocks, the stride it is touched at, and the block size.
void ProcessCold(benchmark::State& state, const char* path)
{
    const int frames = static_cast<int>(state.range(2));
    CVST2Host host;
    if (!LoadStarted(state, host, path, frames))
        return;
    CBlock block(2, frames);
    AEffect* effect = host.GetEffect();
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 10;
    const std::size_t stride = static_cast<std::size_t>(state.range(1));
    std::vector<unsigned char> other(size);
    for (auto _ : state) {
        for (std::size_t i = 0; i < size; i += stride)
            ++other[i];
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        effect->processReplacing(effect, block.inputs.data(), block.outputs.data(), frames);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(block.outputs[0][0]);
    }
    SetCounters(state);
}

void Copy(benchmark::State& state, int channels)
{
    const int frames = static_cast<int>(state.range(0));
    CBlock block(channels, frames);
    for (auto _ : state) {
        for (int c = 0; c < channels; ++c)
            std::memcpy(block.outputs[c], block.inputs[c], static_cast<std::size_t>(frames) * sizeof(float));
        benchmark::DoNotOptimize(block.outputs[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    SetCounters(state);
}

// VARNOLUX_BENCH_PLUGIN and VARNOLUX_BENCH_MONO_PLUGIN name other builds of the plug-ins, to compare two
// builds in one run.
const char* PluginPath(const char* variable, const char* built)
{
    const char* path = std::getenv(variable);
    return path != nullptr && *path != 0 ? path : built;
}

const char* StereoPath()
{
    return PluginPath("VARNOLUX_BENCH_PLUGIN", VARNOLUX_STEREO_PLUGIN);
}

// Debian's lsp-plugins-vst; scripts/bench.sh installs it when it is missing.
constexpr const char* kOtherAnalyser = "/usr/lib/vst/lsp-plugins/spectrum-analyzer-x2.so";
constexpr const char* kOtherMonoAnalyser = "/usr/lib/vst/lsp-plugins/spectrum-analyzer-x1.so";

// Sets a parameter to the first normalised value whose display reads text.
bool SetByDisplay(CVST2Host& host, const std::string& name, const std::string& text)
{
    const AEffect* effect = host.GetEffect();
    for (VstInt32 index = 0; index < effect->numParams; ++index) {
        if (host.ParameterName(index) != name)
            continue;
        for (int step = 0; step <= 1024; ++step) {
            host.SetParameter(index, static_cast<float>(step) / 1024.0f);
            if (host.ParameterDisplay(index) == text)
                return true;
        }
    }
    return false;
}

// One second of pink noise per channel: white noise summed over octave rows, row k redrawn every 2^k
// samples, which falls by about 3 dB an octave.
std::vector<std::vector<float>> PinkNoise(int channels, int frames)
{
    constexpr int kRows = 12;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::vector<std::vector<float>> noise(static_cast<std::size_t>(channels),
                                          std::vector<float>(static_cast<std::size_t>(frames)));
    for (auto& channel : noise) {
        float rows[kRows] = {};
        float sum = 0;
        for (int i = 0; i < frames; ++i) {
            const int row = i == 0 ? 0 : std::min(__builtin_ctz(static_cast<unsigned>(i)), kRows - 1);
            const float value = white(random);
            sum += value - rows[row];
            rows[row] = value;
            channel[static_cast<std::size_t>(i)] = 0.25f * (sum + white(random)) / kRows;
        }
    }
    return noise;
}

// Stereo pink noise at 48 kHz, each block handed over no earlier than its time, the editor closed. One
// iteration is two seconds of audio after a quarter of a second of warm-up; its time is the CPU time of all
// the process's threads per second of audio (1 ms is 0.1 % of a core), and the counter audio_thread_cpu the
// part of this thread, which calls process as a host's audio thread does, and sleeps_per_s the process's
// sleeps (wake-ups) per second of audio.
// BM_PacedHost runs the same loop without a plug-in: what the pacing itself costs, in both figures;
// BM_PacedWorkerFloor/N adds to it what our analyser's thread roles cost before any analysis: a thread that
// sleeps on a futex word without a time-out and is woken from the host's thread each time N new samples have
// come (a frame's hop), as the analysis worker is, and does nothing; BM_PacedStereoPluginSilence feeds ours
// silence from the start, so that every block is skipped as silent input past the tail is.
enum class EPaced
{
    ours,
    other,
    none,
    floor
};

// A thread that does nothing but wake when the word changes, until it is told to stop.
class CIdleWorker
{
public:
    CIdleWorker()
        : m_thread([this] {
              int seen = 0;
              while (!m_stop.load()) {
                  m_word.WaitWhile(seen);
                  seen = m_word.Value().load();
              }
          })
    {
    }
    ~CIdleWorker()
    {
        m_stop.store(true);
        Wake();
        m_thread.join();
    }
    void Wake()
    {
        m_word.Value().fetch_add(1);
        m_word.WakeOne();
    }

private:
    Tessik::System::CFutexWord m_word{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Loads one analyser set to the FFT size; false, the benchmark skipped, when it does not load or the size or
// the channels cannot be set.
bool LoadPaced(benchmark::State& state, CVST2Host& host, bool ours, bool mono, int fftSize, double rate, int frames)
{
    std::string error;
    const char* path = ours ? (mono ? PluginPath("VARNOLUX_BENCH_MONO_PLUGIN", VARNOLUX_MONO_PLUGIN) : StereoPath())
                            : (mono ? kOtherMonoAnalyser : kOtherAnalyser);
    if (!host.Load(path, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    // Our precision p analyses 2^(p + 4) points; the other analyser names its size in points (at most
    // 16384 in the Debian build, which then stands in for larger sizes), and its second channel starts off.
    bool configured = false;
    if (ours) {
        configured = SetByDisplay(host, "Precision", std::to_string(__builtin_ctz(static_cast<unsigned>(fftSize)) - 4));
    } else if (mono || SetByDisplay(host, "on_1", "on")) {
        for (int size = fftSize; size >= 1024 && !configured; size /= 2) {
            configured = SetByDisplay(host, "tol", std::to_string(size));
            if (configured && size != fftSize)
                state.SetLabel("its largest size " + std::to_string(size));
        }
    }
    if (!configured) {
        state.SkipWithError("the FFT size or the channels could not be set");
        return false;
    }
    host.Start(rate, frames);
    return true;
}

// The paced host of `instances` analysers of one kind, run one after the other on this thread for every
// block, as a host runs the plug-ins of a session's tracks; each has its own buffers, as each track has.
// With wakesAsTime an iteration's time is the process's context switches per second of audio, in thousands
// (so that the table's milliseconds read as switches a second).
void Paced(benchmark::State& state, EPaced which, int fftSize, int frames, int instances, bool silent = false,
           bool mono = false, bool wakesAsTime = false)
{
    constexpr double kRate = 48000;
    // A little over a second that whole blocks of 64 and of 512 fill.
    constexpr int kSecond = 94 * 512;
    const int channels = mono ? 1 : 2;
    std::vector<std::unique_ptr<CVST2Host>> hosts;
    std::vector<CBlock> blocks;
    std::unique_ptr<CIdleWorker> worker;
    if (which == EPaced::floor)
        worker = std::make_unique<CIdleWorker>();
    int pending = 0;
    // Without analysers the host still fills a block for each instance: what its own part costs.
    const int buffers = std::max(instances, 1);
    blocks.reserve(static_cast<std::size_t>(buffers));
    for (int i = 0; i < buffers; ++i)
        blocks.emplace_back(channels, frames);
    if (which == EPaced::ours || which == EPaced::other) {
        for (int i = 0; i < instances; ++i) {
            hosts.push_back(std::make_unique<CVST2Host>());
            if (!LoadPaced(state, *hosts.back(), which == EPaced::ours, mono, fftSize, kRate, frames))
                return;
        }
    }
    const std::vector<std::vector<float>> noise =
        silent ? std::vector<std::vector<float>>(2, std::vector<float>(kSecond)) : PinkNoise(2, kSecond);
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frames / kRate));
    auto next = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration callTime{};
    long calls = 0;
    const int blocksPerCycle = kSecond / frames;
    auto run = [&](int count) {
        for (int b = 0; b < count; ++b) {
            const std::size_t offset = static_cast<std::size_t>(b % blocksPerCycle) * static_cast<std::size_t>(frames);
            if (worker && (pending += frames) >= fftSize) {
                pending -= fftSize;
                worker->Wake();
            }
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                CBlock& block = blocks[i];
                for (int c = 0; c < channels; ++c)
                    std::memcpy(block.inputs[static_cast<std::size_t>(c)],
                                noise[static_cast<std::size_t>(c)].data() + offset, sizeof(float) * frames);
                if (i >= hosts.size())
                    continue;
                AEffect* effect = hosts[i]->GetEffect();
                const auto t0 = std::chrono::steady_clock::now();
                effect->processReplacing(effect, block.inputs.data(), block.outputs.data(), frames);
                callTime += std::chrono::steady_clock::now() - t0;
                ++calls;
            }
            benchmark::ClobberMemory();
            next += period;
            std::this_thread::sleep_until(next);
        }
    };
    const int blocksPerSecond = static_cast<int>(kRate) / frames;
    run(blocksPerSecond / 4);
    callTime = {};
    calls = 0;
    double audioThread = 0;
    double sleeps = 0;
    for (auto _ : state) {
        const double slept = TessikBench::Sleeps();
        const double all = TessikBench::CpuSeconds(RUSAGE_SELF);
        const double own = TessikBench::CpuSeconds(RUSAGE_THREAD);
        run(2 * blocksPerSecond);
        const double audio = 2 * blocksPerSecond * frames / kRate;
        audioThread += (TessikBench::CpuSeconds(RUSAGE_THREAD) - own) / audio;
        const double switches = (TessikBench::Sleeps() - slept) / audio;
        sleeps += switches;
        state.SetIterationTime(wakesAsTime ? switches * 1e-3 : (TessikBench::CpuSeconds(RUSAGE_SELF) - all) / audio);
    }
    SetCounters(
        state, audioThread / static_cast<double>(state.iterations()), sleeps / static_cast<double>(state.iterations()),
        calls > 0 ? std::chrono::duration<double, std::micro>(callTime).count() / static_cast<double>(calls) : 0);
}

void BM_PacedStereoPlugin(benchmark::State& state)
{
    Paced(state, EPaced::ours, static_cast<int>(state.range(0)), 512, 1);
}
void BM_PacedStereoPlugin_Reference(benchmark::State& state)
{
    Paced(state, EPaced::other, static_cast<int>(state.range(0)), 512, 1);
}
// Arguments: FFT size, block size, instances. The instances' caches are cold for each other, as the tracks
// of a session are: with many, what a block's path costs stands far above the machine's noise.
void BM_PacedStereoPlugins(benchmark::State& state)
{
    Paced(state, EPaced::ours, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2)));
}
void BM_PacedStereoPlugins_Reference(benchmark::State& state)
{
    Paced(state, EPaced::other, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2)));
}
// The mono build against the other analyser's one-channel form, fed the left channel.
void BM_PacedMonoPlugins(benchmark::State& state)
{
    Paced(state, EPaced::ours, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2)), false, true);
}
void BM_PacedMonoPlugins_Reference(benchmark::State& state)
{
    Paced(state, EPaced::other, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
          static_cast<int>(state.range(2)), false, true);
}
// Arguments: block size, instances: the host's own part of the cases above, which both sides pay.
void BM_PacedHost(benchmark::State& state)
{
    Paced(state, EPaced::none, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
void BM_PacedWorkerFloor(benchmark::State& state)
{
    Paced(state, EPaced::floor, static_cast<int>(state.range(0)), 512, 0);
}
void BM_PacedStereoPluginSilence(benchmark::State& state)
{
    Paced(state, EPaced::ours, static_cast<int>(state.range(0)), 512, 1, true);
}

// The wake-ups of one paced instance: its context switches a second against the blocks a second (the
// reference), so that the ratio is the switches a block costs.
void BM_PacedWakes(benchmark::State& state)
{
    Paced(state, EPaced::ours, static_cast<int>(state.range(0)), 512, 1, false, false, true);
}
void BM_PacedWakes_Reference(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(48000.0 / 512 * 1e-3);
    SetCounters(state);
}

void BM_StereoPlugin(benchmark::State& state)
{
    Process(state, StereoPath(), 2);
}
void BM_StereoPluginCold(benchmark::State& state)
{
    ProcessCold(state, StereoPath());
}
void BM_StereoPluginCold_Reference(benchmark::State& state)
{
    ProcessCold(state, kOtherAnalyser);
}
void BM_StereoPlugin_Reference(benchmark::State& state)
{
    Copy(state, 2);
}
void BM_MonoPlugin(benchmark::State& state)
{
    Process(state, PluginPath("VARNOLUX_BENCH_MONO_PLUGIN", VARNOLUX_MONO_PLUGIN), 1);
}
void BM_MonoPlugin_Reference(benchmark::State& state)
{
    Copy(state, 1);
}

BENCHMARK(BM_PacedStereoPlugin)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(32768)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedStereoPlugin_Reference)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(32768)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// FFT size, block size, instances: every case once alone and sixteen times; a run is a few seconds.
void PacedCases(benchmark::internal::Benchmark* bench)
{
    for (int instances : {1, 16})
        for (auto [fft, frames] : {std::pair{2048, 512}, {4096, 512}, {32768, 512}, {4096, 64}})
            bench->Args({fft, frames, instances});
    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PacedStereoPlugins)->Apply(PacedCases);
BENCHMARK(BM_PacedStereoPlugins_Reference)->Apply(PacedCases);
BENCHMARK(BM_PacedMonoPlugins)->Apply(PacedCases);
BENCHMARK(BM_PacedMonoPlugins_Reference)->Apply(PacedCases);
BENCHMARK(BM_PacedHost)
    ->Args({512, 1})
    ->Args({512, 16})
    ->Args({64, 16})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedWorkerFloor)->Arg(2048)->Arg(4096)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedStereoPluginSilence)->Arg(2048)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedWakes)->Arg(2048)->Arg(4096)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedWakes_Reference)->Arg(2048)->Arg(4096)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoPlugin)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_StereoPlugin_Reference)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_StereoPluginCold)
    ->Args({2048, 64, 512})
    ->Args({2048, 64, 64})
    ->Args({65536, 64, 512})
    ->Args({65536, 4096, 512})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StereoPluginCold_Reference)
    ->Args({2048, 64, 512})
    ->Args({2048, 64, 64})
    ->Args({65536, 64, 512})
    ->Args({65536, 4096, 512})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonoPlugin)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_MonoPlugin_Reference)->Arg(64)->Arg(512)->Arg(2048);

} // namespace
