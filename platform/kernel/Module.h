// Loaded modules (the executable and shared libraries): the handle is the address at which the
// module's image starts, the same value dladdr reports as a module's base.
#pragma once

#include <string>

namespace Tessik::Platform {

// The module that contains the address, or null when none does.
void* ModuleHandleOfAddress(const void* address);
// The executable's module handle.
void* ExecutableModuleHandle();
// The full path of the module (the executable's from /proc/self/exe); empty when unknown.
std::string ModuleFilePath(void* handle);
std::string ExecutableFilePath();

// Loading a library by path (hosts load plug-ins this way). The library handle is the loader's own,
// not a module handle; OpenLibrary answers null and fills error when the library cannot be loaded.
void* OpenLibrary(const char* path, std::string& error);
// The library of that path when it is loaded already, with one more reference taken; null otherwise.
void* OpenLoadedLibrary(const char* path);
// The address of an exported symbol, or null.
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

} // namespace Tessik::Platform
