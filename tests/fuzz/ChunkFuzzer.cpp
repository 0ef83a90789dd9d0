// Feeds untrusted chunks to the real plug-in: the deliverable library is loaded as a host loads it, and each
// input goes to effSetChunk as a program or a bank chunk. Whatever was accepted must be written back as a
// chunk that the plug-in accepts again.
#include "platform/vst2/AEffect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <string>

namespace {

namespace VST2 = Tessik::VST2;

VST2::AEffect* g_effect = nullptr;

VST2::VstIntPtr Host(VST2::AEffect*, VST2::VstInt32 opcode, VST2::VstInt32, VST2::VstIntPtr, void*, float)
{
    return opcode == VST2::audioMasterVersion ? 2400 : 0;
}

VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, VST2::VstInt32 index, VST2::VstIntPtr value, void* ptr)
{
    return g_effect->dispatcher(g_effect, opcode, index, value, ptr, 0.0f);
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
    const char* path = std::getenv("VARNOLUX_FUZZ_PLUGIN");
    void* library = path != nullptr ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    using Entry = VST2::AEffect* (*)(VST2::audioMasterCallback);
    auto entry = library != nullptr ? reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain")) : nullptr;
    g_effect = entry != nullptr ? entry(&Host) : nullptr;
    if (g_effect == nullptr) {
        std::fprintf(stderr, "ChunkFuzzer: set VARNOLUX_FUZZ_PLUGIN to a plug-in library (%s)\n", dlerror());
        std::abort();
    }
    Dispatch(VST2::effOpen, 0, 0, nullptr);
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
    std::string written = CurrentChunk();
    if (Dispatch(VST2::effSetChunk, isPreset, static_cast<VST2::VstIntPtr>(written.size()), written.data()) != 1) {
        std::fprintf(stderr, "ChunkFuzzer: the plug-in refused its own state:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
