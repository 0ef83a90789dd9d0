// The host side that every fuzz target shares: the deliverable library loaded as a host loads it, and the
// host callback a minimal host answers with.
#pragma once

#include "platform/vst2/AEffect.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace FuzzHost {

namespace VST2 = Tessik::VST2;

inline VST2::VstIntPtr Host(VST2::AEffect*, VST2::VstInt32 opcode, VST2::VstInt32, VST2::VstIntPtr, void*, float)
{
    return opcode == VST2::audioMasterVersion ? 2400 : 0;
}

using Entry = VST2::AEffect* (*)(VST2::audioMasterCallback);

// The entry point of the library named by VARNOLUX_FUZZ_PLUGIN; the target stops when there is none.
inline Entry LoadEntry(const char* target)
{
    const char* path = std::getenv("VARNOLUX_FUZZ_PLUGIN");
    void* library = path != nullptr ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    auto entry = library != nullptr ? reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain")) : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: set VARNOLUX_FUZZ_PLUGIN to a plug-in library (%s)\n", target, dlerror());
        std::abort();
    }
    return entry;
}

inline VST2::VstIntPtr Dispatch(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index = 0,
                                VST2::VstIntPtr value = 0, void* ptr = nullptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

} // namespace FuzzHost
