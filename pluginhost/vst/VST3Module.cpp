/*
 * Loads a plug-in library from a bundle folder or a plain file and hands out its factory. Open
 * resolves the path, loads the binary and runs ModuleEntry if the process-wide count for that
 * library is zero; Close lowers the count, runs ModuleExit when it reaches zero, and then unloads.
 * Module objects share the counts and one lock, so several of them can hold the same library.
 */
#include "pluginhost/vst/VST3Module.h"

#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Module.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <map>
#include <mutex>

namespace Tessik::Audio::VST3Host {

namespace {

using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = Steinberg::IPluginFactory* (*)();

// Entry and exit calls of all modules are serialised, with the load counts they depend on.
std::mutex& EntryLock()
{
    static std::mutex lock;
    return lock;
}

// By the loader's handle: two paths of one library (a link to a bundle) are one module.
std::map<void*, int>& LoadCounts()
{
    static std::map<void*, int> counts;
    return counts;
}

std::string BaseNameWithoutExtension(const std::string& path)
{
    std::string name = path;
    // Trailing slashes go first, or the name after the last slash would be empty:
    // "/x/My.Synth.vst3/" becomes "My.Synth". A dot in first place is no extension, so ".abc"
    // stays whole.
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

} // namespace

std::string CVST3Module::ResolveBinary(const char* path)
{
    if (path == nullptr || *path == '\0')
        return {};
    std::string bundle = path;
    // A path that is no folder is returned unchecked, even when nothing exists there; Open tests
    // that.
    if (!Platform::IsDirectory(bundle.c_str()))
        return bundle;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    const std::string folder = bundle + "/Contents/x86_64-linux/";
    // "/p/Echo.vst3" leads to "/p/Echo.vst3/Contents/x86_64-linux/Echo.so".
    const std::string named = folder + BaseNameWithoutExtension(bundle) + ".so";
    if (Platform::PathExists(named.c_str()))
        return named;
    // A renamed bundle keeps its binary's name: take the one shared object it holds.
    std::string only;
    Platform::DirectoryReader reader;
    if (reader.Open(folder.c_str()))
        do {
            const std::string entry = reader.GetName();
            if (entry.size() > 3 && entry.compare(entry.size() - 3, 3, ".so") == 0 && !reader.IsDirectory()) {
                // With two shared objects the choice would be a guess, so the expected name is
                // returned although it was not found, and Open then fails on it.
                if (!only.empty())
                    return named;
                only = folder + entry;
            }
        } while (reader.Next());
    return only.empty() ? named : only;
}

int CVST3Module::LoadCount(const std::string& binary)
{
    std::string error;
    // Loading a library again yields the handle the counts are keyed by. This extra load neither
    // runs ModuleEntry nor changes the count, and is given back below.
    void* library = Platform::OpenLibrary(binary.c_str(), error);
    if (library == nullptr)
        return 0;
    int count = 0;
    {
        const std::lock_guard<std::mutex> guard(EntryLock());
        const auto found = LoadCounts().find(library);
        count = found == LoadCounts().end() ? 0 : found->second;
    }
    Platform::CloseLibrary(library);
    return count;
}

bool CVST3Module::Open(const char* path)
{
    Close();
    const std::string binary = ResolveBinary(path);
    if (binary.empty() || !Platform::PathExists(binary.c_str()) || Platform::IsDirectory(binary.c_str()))
        return false;
    std::string error;
    void* library = Platform::OpenLibrary(binary.c_str(), error);
    if (library == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(EntryLock());
    // A new key starts at 0, which marks the first load. If the entry refuses, the key is erased,
    // and count must not be used after that.
    int& count = LoadCounts()[library];
    if (count == 0) {
        auto entry = reinterpret_cast<EntryFunction>(Platform::LibrarySymbol(library, "ModuleEntry"));
        // A library without ModuleEntry is accepted; only an entry that returns false stops the
        // load.
        if (entry != nullptr && !entry(library)) {
            LoadCounts().erase(library);
            Platform::CloseLibrary(library);
            return false;
        }
    }
    ++count;
    m_library = library;
    return true;
}

void CVST3Module::Close()
{
    if (m_library == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> guard(EntryLock());
        auto found = LoadCounts().find(m_library);
        // With two holders the first Close takes 2 to 1 and leaves the module running; the second
        // reaches 0 and runs the exit.
        if (found != LoadCounts().end() && --found->second <= 0) {
            LoadCounts().erase(found);
            auto exitCall = reinterpret_cast<ExitFunction>(Platform::LibrarySymbol(m_library, "ModuleExit"));
            if (exitCall != nullptr)
                exitCall();
        }
    }
    // Each Open made its own load, so it is given back even while others hold the module. It must
    // follow ModuleExit, whose code lives in the library.
    Platform::CloseLibrary(m_library);
    m_library = nullptr;
}

Steinberg::IPluginFactory* CVST3Module::GetFactory() const
{
    if (m_library == nullptr)
        return nullptr;
    // A library that lacks this symbol still opens; the lack shows only here, as null.
    auto getFactory = reinterpret_cast<FactoryFunction>(Platform::LibrarySymbol(m_library, "GetPluginFactory"));
    return getFactory != nullptr ? getFactory() : nullptr;
}

} // namespace Tessik::Audio::VST3Host
