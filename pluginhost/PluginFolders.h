// Where plug-in modules are looked for when no folder setting says otherwise, the module file extensions,
// and the memory of where moved modules were found, so that restoring many states that name the same moved
// module searches the disk only once.
#pragma once

#include "core/CharString.h"

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tessik::Audio::PluginHost {

// Computed on first use and kept for the process. The VST 2 folder is the first existing of ~/.vst,
// /usr/local/lib/vst and /usr/lib/vst, "" when none exists; the VST 3 folder is ~/.vst3, existing or not.
const char* GetDefaultVSTPluginsFolder();
const char* GetDefaultVST3PluginsFolder();
// Without a leading dot.
const char* GetVSTPluginFileExtension();
const char* GetVST3PluginFileExtension();

// The VST 2 candidates for a home folder, in order of preference.
std::vector<std::string> GetVSTPluginsFolderCandidates(const std::string& home);
// The first candidate that is an existing folder, "" when none is.
std::string FindFirstExistingFolder(const std::vector<std::string>& candidates);

// Most recently used first; missing paths are compared byte for byte. Any thread.
class CPluginRelocationCache
{
public:
    static constexpr std::size_t kCapacity = 64;

    CPluginRelocationCache() = default;
    CPluginRelocationCache(const CPluginRelocationCache&) = delete;
    CPluginRelocationCache& operator=(const CPluginRelocationCache&) = delete;

    // A miss leaves foundPath untouched. A hit becomes the most recent entry.
    bool Find(const Core::CCharString& missingPath, Core::CCharString& foundPath);
    // Records or updates where missingPath was found; past the capacity the least recent entry goes.
    void Remember(const Core::CCharString& missingPath, Core::CCharString foundPath);

    std::size_t GetCount() const;

private:
    using Entry = std::pair<std::string, Core::CCharString>;

    mutable std::mutex m_lock;
    std::list<Entry> m_recency;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

// The VST 2 instance, made on first use.
CPluginRelocationCache& GetVSTRelocationCache();

} // namespace Tessik::Audio::PluginHost
