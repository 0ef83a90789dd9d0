// Feeds untrusted files to the real plug-in where it finds them in its data folder, as a host that creates an
// instance: each input becomes the file VARNOLUX_FUZZ_DATA_FILE names (built as the preset fuzzer with the
// factory "Default.preset", as the model fuzzer with the instance model file), then an instance is created,
// opened, its parameters read and closed. The constructor must return with every parameter in range and the
// state as StateOracle.h checks it, whatever the file holds.
#include "FuzzHost.h"
#include "StateOracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifndef VARNOLUX_FUZZ_DATA_FILE
#error "VARNOLUX_FUZZ_DATA_FILE names the file below the data folder"
#endif

namespace {

namespace VST2 = Tessik::VST2;

FuzzHost::Entry g_entry = nullptr;
std::string g_file;
std::vector<FuzzOracle::CRange> g_ranges;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_entry = FuzzHost::LoadEntry(VARNOLUX_FUZZ_DATA_FILE);
    // The library "<folder>/<name>.so" reads "<folder>/<name> data".
    std::string library = std::getenv("VARNOLUX_FUZZ_PLUGIN");
    const std::size_t dot = library.rfind(".so");
    g_file = library.substr(0, dot) + " data/" VARNOLUX_FUZZ_DATA_FILE;
    // The ranges, from an instance over the file as shipped.
    VST2::AEffect* effect = g_entry(&FuzzHost::Host);
    if (effect == nullptr)
        std::abort();
    FuzzHost::Dispatch(effect, VST2::effOpen);
    g_ranges = FuzzOracle::LearnRanges(effect);
    const std::string violation = FuzzOracle::Violation(effect, g_ranges);
    if (!violation.empty()) {
        std::fprintf(stderr, "DataFileFuzzer: this %s left %s\n", VARNOLUX_FUZZ_DATA_FILE, violation.c_str());
        std::abort();
    }
    FuzzHost::Dispatch(effect, VST2::effClose);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream(g_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    VST2::AEffect* effect = g_entry(&FuzzHost::Host);
    if (effect == nullptr) {
        std::fprintf(stderr, "DataFileFuzzer: no instance for this %s\n", VARNOLUX_FUZZ_DATA_FILE);
        std::abort();
    }
    FuzzHost::Dispatch(effect, VST2::effOpen);
    for (VST2::VstInt32 i = 0; i < effect->numParams; ++i) {
        const float value = effect->getParameter(effect, i);
        if (!(value >= 0.0f && value <= 1.0f)) {
            std::fprintf(stderr, "DataFileFuzzer: parameter %d is %g\n", i, static_cast<double>(value));
            std::abort();
        }
    }
    FuzzHost::Dispatch(effect, VST2::effClose);
    return 0;
}
