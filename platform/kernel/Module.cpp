/*
 * Works with two unrelated kinds of handle. Module handles are image start addresses, found by
 * dladdr or by walking the loaded objects with dl_iterate_phdr, where Visit fills a Search and
 * ImageBase computes the address to compare. Library handles come from dlopen and are meant for
 * LibrarySymbol and CloseLibrary; each non-null one holds a reference that CloseLibrary gives
 * back.
 */
#include "platform/kernel/Module.h"

#include <climits>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace Tessik::Platform {

namespace {

struct Search
{
    const void* handle = nullptr; // when looking up by handle
    void* base = nullptr;
    std::string name;
    bool found = false;
    bool first = false; // the executable is listed first
};

void* ImageBase(const dl_phdr_info* info)
{
    // The first loadable segment maps the ELF header.
    ElfW(Addr) lowest = ~ElfW(Addr)(0);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Example for an executable linked at a fixed address, with dlpi_addr 0: a segment at
        // 0x400000 with offset 0 gives 0x400000, a data segment at 0x403e10 with offset 0x2e10
        // gives 0x401000, and the lowest wins.
        if (segment.p_type == PT_LOAD && segment.p_vaddr - segment.p_offset < lowest)
            lowest = segment.p_vaddr - segment.p_offset;
    }
    if (lowest == ~ElfW(Addr)(0))
        return nullptr;
    return reinterpret_cast<void*>(info->dlpi_addr + lowest);
}

int Visit(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    void* base = ImageBase(info);
    if (search->first || base == search->handle) {
        search->base = base;
        search->name = info->dlpi_name ? info->dlpi_name : "";
        search->found = true;
        // A non-zero result ends dl_iterate_phdr, so the first match is kept.
        return 1;
    }
    return 0;
}

} // namespace

void* ModuleHandleOfAddress(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info))
        return nullptr;
    return info.dli_fbase;
}

void* ExecutableModuleHandle()
{
    Search search;
    search.first = true;
    dl_iterate_phdr(Visit, &search);
    return search.base;
}

std::string ExecutableFilePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    // readlink adds no terminating null, so the length bounds the string.
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string ModuleFilePath(void* handle)
{
    // An object without a loadable segment has a null base, so a null handle could match it in
    // Visit.
    if (!handle)
        return std::string();
    Search search;
    search.handle = handle;
    dl_iterate_phdr(Visit, &search);
    if (!search.found)
        return std::string();
    // The loader lists the executable with an empty name.
    if (search.name.empty() || handle == ExecutableModuleHandle())
        return ExecutableFilePath();
    char resolved[PATH_MAX];
    return realpath(search.name.c_str(), resolved) ? std::string(resolved) : search.name;
}

void* OpenLibrary(const char* path, std::string& error)
{
    if (path == nullptr || *path == 0) {
        error = "no library path";
        return nullptr;
    }
    // A name without '/' would be searched on the library path: a host names the file it means.
    const std::string file = std::string(path).find('/') == std::string::npos ? std::string("./") + path : path;
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded later.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* message = dlerror();
        error = message != nullptr ? message : "cannot load library";
    }
    return library;
}

void* OpenLoadedLibrary(const char* path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    const std::string file = std::string(path).find('/') == std::string::npos ? std::string("./") + path : path;
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

void* LibrarySymbol(void* library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return dlsym(library, name);
}

void CloseLibrary(void* library)
{
    if (library != nullptr)
        dlclose(library);
}

} // namespace Tessik::Platform
