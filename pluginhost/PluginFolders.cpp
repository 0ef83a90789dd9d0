/*
 * Builds the default folders in which plug-in modules are looked for and keeps a small cache of
 * moved modules. The folder functions join a home folder with fixed names, and the VST 2 side then
 * tests the candidates on disk in order. Each result sits in a function-local static, so a folder
 * created later in the same run is not noticed. The cache pairs a recency list, which holds the
 * entries, with an index of iterators into it; both change together under m_lock.
 */
#include "pluginhost/PluginFolders.h"

#include "core/FileSystem.h"
#include "platform/kernel/KnownFolders.h"

namespace Tessik::Audio::PluginHost {

namespace {

std::string JoinFolder(const std::string& folder, const char* name)
{
    // An empty folder gives the bare name, not a path at the root; "/home/u/" and "/home/u" both
    // give "/home/u/.vst".
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

std::vector<std::string> GetVSTPluginsFolderCandidates(const std::string& home)
{
    std::vector<std::string> candidates;
    if (!home.empty())
        candidates.push_back(JoinFolder(home, ".vst"));
    candidates.emplace_back("/usr/local/lib/vst");
    candidates.emplace_back("/usr/lib/vst");
    return candidates;
}

std::string FindFirstExistingFolder(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates)
        if (System::FolderExists(candidate.c_str()))
            return candidate;
    return {};
}

const char* GetDefaultVSTPluginsFolder()
{
    static const Core::CCharString folder(
        FindFirstExistingFolder(GetVSTPluginsFolderCandidates(Platform::HomeFolder())).c_str());
    return folder.GetCString();
}

const char* GetDefaultVST3PluginsFolder()
{
    static const Core::CCharString folder(JoinFolder(Platform::HomeFolder(), ".vst3").c_str());
    return folder.GetCString();
}

const char* GetVSTPluginFileExtension()
{
    return "so";
}

const char* GetVST3PluginFileExtension()
{
    return "vst3";
}

bool CPluginRelocationCache::Find(const Core::CCharString& missingPath, Core::CCharString& foundPath)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_index.find(missingPath.GetCString());
    if (it == m_index.end())
        return false;
    // splice relinks the node without copying it, so the iterators held in m_index stay valid.
    m_recency.splice(m_recency.begin(), m_recency, it->second);
    foundPath = it->second->second;
    return true;
}

void CPluginRelocationCache::Remember(const Core::CCharString& missingPath, Core::CCharString foundPath)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    const std::string key(missingPath.GetCString());
    // A known key is updated in place; a second list node for it would leave one that the index
    // does not point to.
    if (const auto it = m_index.find(key); it != m_index.end()) {
        it->second->second = std::move(foundPath);
        m_recency.splice(m_recency.begin(), m_recency, it->second);
        return;
    }
    m_recency.emplace_front(key, std::move(foundPath));
    m_index.emplace(key, m_recency.begin());
    // The index entry goes first because its key is read from the last node. A 65th entry brings
    // the size back to 64.
    while (m_recency.size() > kCapacity) {
        m_index.erase(m_recency.back().first);
        m_recency.pop_back();
    }
}

std::size_t CPluginRelocationCache::GetCount() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_recency.size();
}

CPluginRelocationCache& GetVSTRelocationCache()
{
    static CPluginRelocationCache cache;
    return cache;
}

} // namespace Tessik::Audio::PluginHost
