/*
 * Builds the two preset lists and their folder trees with one recursive directory walk. Scan
 * appends each preset file to a flat list and records its position in the tree node of its folder.
 * ScanFactory has to run before RescanUser, because the user numbering starts at the factory count
 * and the default preset may come from the factory list.
 */
#include "plugin/PresetLists.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "platform/kernel/FileSystem.h"
#include "serialization/SortedDirectoryWalker.h"

#include <cstring>
#include <memory>
#include <string>

namespace Tessik::Audio::Plugin {

namespace {

// A folder tree deeper than this is a link loop, not a preset collection.
constexpr int kMaxFolderDepth = 16;

using System::JoinPath;

// A folder that is one of the folders above it in this walk (the last depth names of its path) is reached
// through a symbolic-link loop.
bool IsOwnAncestor(const char* folder, int depth)
{
    // At depth 0 there is no folder above to compare with, and a folder whose identity cannot be
    // read counts as no loop.
    Platform::FileIdentity self;
    if (!Platform::GetFileIdentity(folder, self))
        return false;
    System::CFilePath above(folder);
    for (int k = 0; k < depth; ++k) {
        above.GoToParent();
        Platform::FileIdentity identity;
        // Identities only offer an order, so two are equal when neither sorts before the other.
        if (Platform::GetFileIdentity(above.GetPath(), identity) && !(identity < self) && !(self < identity))
            return true;
    }
    return false;
}

bool HasPresetExtension(const char* name)
{
    // Only the last dot counts and case matters: "A.b.preset" passes, "A.PRESET" does not.
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && std::strcmp(dot, ".preset") == 0;
}

} // namespace

void CPresetLists::ScanFactory(const char* folder)
{
    // Scan appends without clearing, so a second call would list the factory presets twice.
    Scan(folder, m_factoryTree, m_factory, 0, nullptr);
    m_factory.ReleaseSpareCapacity();
}

void CPresetLists::RescanUser(const char* folder)
{
    // The pointer may refer to a file of the user list, so it is dropped before Clear destroys
    // those files.
    m_default = nullptr;
    m_user.Clear();
    m_userTree.GetSubFolderCollection().Resize(0);
    m_userTree.GetItemCollection().Resize(0);
    m_userSectionStarts.clear();
    Scan(folder, m_userTree, m_user, m_factory.GetCount(), &m_userSectionStarts);
    m_user.ReleaseSpareCapacity();
    const auto& own = m_userTree.GetItems();
    for (int i = 0; i < own.GetCount() && m_default == nullptr; ++i) {
        CXMLPresetFile& preset = m_user.GetFile(own.Get(i));
        if (std::strcmp(preset.GetName(), kDefaultPresetName) == 0)
            m_default = &preset;
    }
    for (int i = m_factory.GetCount() - 1; i >= 0 && m_default == nullptr; --i)
        if (std::strcmp(m_factory.GetFile(i).GetName(), kDefaultPresetName) == 0)
            m_default = &m_factory.GetFile(i);
}

int CPresetLists::Scan(const char* folder, Containers::Folder<int, int>& node, CXMLPresetFiles& list, int base,
                       std::vector<int>* sections, int depth)
{
    if (Core::StrIsEmpty(folder) || depth > kMaxFolderDepth || IsOwnAncestor(folder, depth))
        return 0;
    struct CEntry
    {
        std::string name;
        bool isDirectory;
    };
    // The sorted entries are kept because they are gone through twice: sub-folders first, then the
    // files beside them.
    std::vector<CEntry> entries;
    System::CSortedDirectoryWalker walker(folder, System::CSortedDirectoryWalker::kSortByBaseName);
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext())
        entries.push_back({walker.GetValue(), walker.IsDirectory()});

    int found = 0;
    for (const CEntry& entry : entries) {
        if (!entry.isDirectory || entry.name == "." || entry.name == "..")
            continue;
        // With base 10, sub-folders of 3 and 2 presets and then some files, the starts are 10, 13
        // and 15. Deeper levels get a null sections, so their presets count towards the top
        // sub-folder; an empty sub-folder shares its start with the next section.
        if (sections != nullptr)
            sections->push_back(base + found);
        auto& children = node.GetSubFolderCollection();
        const int n = children.GetCount();
        children.Resize(n + 1, false);
        children.GetElement(n).SetName(entry.name.c_str());
        found += Scan(JoinPath(folder, entry.name.c_str()).GetCString(), children.GetElement(n), list, base, nullptr,
                      depth + 1);
    }
    bool ownSection = false;
    for (const CEntry& entry : entries) {
        if (entry.isDirectory || !HasPresetExtension(entry.name.c_str()))
            continue;
        if (sections != nullptr && !ownSection) {
            sections->push_back(base + found);
            ownSection = true;
        }
        // The tree stores the position in this list, the file its number over both lists: with 10
        // factory presets, the third user file has position 2 and index 12.
        const int position = list.GetCount();
        list.Add(std::make_unique<CXMLPresetFile>(m_loader, base + position,
                                                  JoinPath(folder, entry.name.c_str()).GetCString()));
        auto& items = node.GetItemCollection();
        const int n = items.GetCount();
        items.Resize(n + 1, false);
        items.GetElement(n) = position;
        ++found;
    }
    return found;
}

} // namespace Tessik::Audio::Plugin
