// The whole plug-in's process call per block, through its VST 2 entry as a host calls it, against a plain
// copy of the same block.
#include "tools/VST2Host.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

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

void Process(benchmark::State& state, const char* path, int channels)
{
    const int frames = static_cast<int>(state.range(0));
    CVST2Host host;
    std::string error;
    if (!host.Load(path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    host.Start(44100.0, frames);
    CBlock block(channels, frames);
    AEffect* effect = host.GetEffect();
    for (auto _ : state) {
        effect->processReplacing(effect, block.inputs.data(), block.outputs.data(), frames);
        benchmark::DoNotOptimize(block.outputs[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * frames);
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
}

void BM_StereoPlugin(benchmark::State& state) { Process(state, VARNOLUX_STEREO_PLUGIN, 2); }
void BM_StereoPlugin_Reference(benchmark::State& state) { Copy(state, 2); }
void BM_MonoPlugin(benchmark::State& state) { Process(state, VARNOLUX_MONO_PLUGIN, 1); }
void BM_MonoPlugin_Reference(benchmark::State& state) { Copy(state, 1); }

BENCHMARK(BM_StereoPlugin)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_StereoPlugin_Reference)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_MonoPlugin)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_MonoPlugin_Reference)->Arg(64)->Arg(512)->Arg(2048);

} // namespace
