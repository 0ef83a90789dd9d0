// Plug-in modules as both host adapters load them: load (optionally only taking a reference on a module that
// is loaded already), look up exports, free, and the number of loads this process holds on a module, which
// the loader itself does not publish here, so the helpers count their own.
#pragma once

#include "core/CriticalSection.h"

#include <cstdint>
#include <string>

namespace Tessik::Audio::VSTHost {

using PluginModule = void*;

// With wasNotLoaded: a module of that path that is loaded already gets one more reference and the flag
// false; otherwise the module is loaded and the flag true. Null when the module cannot be loaded.
PluginModule LoadPluginModule(const char* path, bool* wasNotLoaded = nullptr);
void* GetPluginModuleExport(PluginModule module, const char* name);
void FreePluginModule(PluginModule module);
// The loads of the module made through these helpers and not freed yet; 0 for null or an unknown module.
int GetModuleLoadCount(PluginModule module);

// Held around every call of a module's entry point.
System::CCriticalSection& GetEntryLock();

// Plug-in texts made UTF-8: valid UTF-8 stays, anything else is read as Windows-1252 (the ANSI code page
// these texts are written in), whose bytes without a character become U+FFFD.
std::string NormaliseVSTText(const char* text);

// A count a plug-in answers, never below 0.
inline int NonNegative(std::int32_t count)
{
    return count > 0 ? count : 0;
}

} // namespace Tessik::Audio::VSTHost
