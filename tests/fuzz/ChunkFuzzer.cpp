// Feeds untrusted chunks to the real plug-in: the deliverable library is loaded as a host loads it, and each
// input goes to effSetChunk as a program or a bank chunk. Whatever was accepted must hold what a state holds
// (StateOracle.h) and be written back as a chunk that the plug-in accepts again.
#include "FuzzHost.h"
#include "StateOracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace VST2 = Tessik::VST2;

VST2::AEffect* g_effect = nullptr;
std::vector<FuzzOracle::CRange> g_ranges;

VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, VST2::VstInt32 index, VST2::VstIntPtr value, void* ptr)
{
    return FuzzHost::Dispatch(g_effect, opcode, index, value, ptr);
}

// The plug-in's own state, as a host would store it (the text and its zero byte).
std::string CurrentChunk()
{
    void* data = nullptr;
    const VST2::VstIntPtr size = Dispatch(VST2::effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_effect = FuzzHost::LoadEntry("ChunkFuzzer")(&FuzzHost::Host);
    if (g_effect == nullptr)
        std::abort();
    Dispatch(VST2::effOpen, 0, 0, nullptr);
    g_ranges = FuzzOracle::LearnRanges(g_effect);
    // The plug-in's own full state is the best starting point for mutations.
    if (const char* seeds = std::getenv("VARNOLUX_FUZZ_SEED_DIR"))
        std::ofstream(std::string(seeds) + "/own.chunk", std::ios::binary) << CurrentChunk();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Hosts pass the bytes as they stored them: no terminator is added.
    std::string chunk(reinterpret_cast<const char*>(data), size);
    const VST2::VstInt32 isPreset = size % 2 == 0 ? 1 : 0;
    if (Dispatch(VST2::effSetChunk, isPreset, static_cast<VST2::VstIntPtr>(chunk.size()), chunk.data()) == 0)
        return 0;
    const std::string violation = FuzzOracle::Violation(g_effect, g_ranges);
    if (!violation.empty()) {
        std::fprintf(stderr, "ChunkFuzzer: the plug-in took a state it must refuse or mend: %s\n", violation.c_str());
        std::abort();
    }
    std::string written = CurrentChunk();
    if (Dispatch(VST2::effSetChunk, isPreset, static_cast<VST2::VstIntPtr>(written.size()), written.data()) != 1) {
        std::fprintf(stderr, "ChunkFuzzer: the plug-in refused its own state:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
