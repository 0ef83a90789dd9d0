/*
 * Puts the framework's file helpers on top of the platform layer. The existence tests, single
 * folder creation and opening pass almost straight through, while creating a chain of folders and
 * searching a tree recurse here. The special folders are created through that same chain, and
 * their texts, like a search hit, are new[] memory handed to the caller.
 */
#include "core/FileSystem.h"

#include "core/DirectoryWalker.h"
#include "core/FilePath.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/KnownFolders.h"
#include "platform/kernel/ShellOpen.h"

#include <cstring>
#include <set>
#include <string>

namespace Tessik::System {

bool FileExists(const char* path)
{
    return Platform::PathExists(path);
}

bool FolderExists(const char* path)
{
    return path && Platform::IsDirectory(path);
}

bool CreateSingleFolder(const char* path)
{
    return Platform::CreateSingleDirectory(path);
}

bool CreateFolder(const char* path)
{
    if (!path)
        return false;
    if (FolderExists(path))
        return true;
    CFilePath copy(path);
    copy.Normalize();
    copy.AddTrailingSeparator();
    if (!*copy.GetPath())
        return false;
    // Tries the folder itself first and climbs only on failure: with just "/a" present, "/a/b/c"
    // fails, the recursion makes "/a/b", and the last line then makes "/a/b/c".
    if (CreateSingleFolder(copy.GetPath()))
        return true;
    CFilePath parent(copy.GetPath());
    parent.GoToParent();
    // The root is its own parent, so equal texts end the climb.
    if (std::strcmp(parent.GetPath(), copy.GetPath()) == 0 || FolderExists(parent.GetPath()))
        return false; // the parent is there, so this folder cannot be made
    return CreateFolder(parent.GetPath()) && CreateSingleFolder(copy.GetPath());
}

namespace {

int KnownFolder(const std::string& path, char*& folder)
{
    folder = nullptr;
    if (path.empty() || !CreateFolder(path.c_str()))
        return kFolderFailed;
    folder = new char[std::max<std::size_t>(260, path.size() + 1)];
    std::memcpy(folder, path.c_str(), path.size() + 1);
    return kFolderOk;
}

bool FindIn(const std::string& folder, const char* name, char*& found, IFindFileCheck* check,
            std::set<Platform::FileIdentity>& seen)
{
    Platform::FileIdentity identity;
    // Marked as seen before its entries are read, so a link back to this folder or to one above it
    // ends there instead of recursing forever. A folder whose identity cannot be read is searched
    // all the same.
    if (Platform::GetFileIdentity(folder.c_str(), identity) && !seen.insert(identity).second)
        return false;
    CDirectoryWalker walker(folder.c_str());
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext()) {
        const char* entry = walker.GetValue();
        std::string full = folder;
        if (full.empty() || full.back() != '/')
            full += '/';
        full += entry;
        if (walker.IsDirectory()) {
            // Following these two would search this folder again or climb out of the tree.
            if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
                continue;
            if (FindIn(full, name, found, check, seen))
                return true;
        } else if (check ? check->Check(folder.c_str(), entry) : std::strcmp(entry, name ? name : "") == 0) {
            // A given check decides alone and the name is then ignored; without one, a null name
            // compares as an empty text. Folders are entered but never offered as matches.
            found = new char[full.size() + 1];
            std::memcpy(found, full.c_str(), full.size() + 1);
            return true;
        }
    }
    return false;
}

} // namespace

int GetProgramFilesFolder(char*& folder)
{
    return KnownFolder(Platform::ProgramFilesFolder(), folder);
}

int GetProgramFilesX86Folder(char*& folder)
{
    return KnownFolder(Platform::ProgramFilesFolder(), folder);
}

int GetProgramFilesX64Folder(char*& folder)
{
    if (sizeof(void*) < 8) {
        folder = nullptr;
        return kFolderOk;
    }
    return KnownFolder(Platform::ProgramFilesFolder(), folder);
}

int GetAppDataFolder(char*& folder)
{
    return KnownFolder(Platform::AppDataFolder(), folder);
}

int GetDocumentsFolder(char*& folder)
{
    return KnownFolder(Platform::DocumentsFolder(), folder);
}

bool ShellOpen(const char* path, const char* application)
{
    // Matched exactly, letter case included; the reveal request is made only for a path that is
    // not empty.
    if (application && std::strcmp(application, "explorer.exe") == 0)
        return Platform::ShellOpen(path, nullptr, path && *path);
    return Platform::ShellOpen(path, application, false);
}

bool FindFileRecursive(const char* folder, const char* name, char*& found, IFindFileCheck* check)
{
    found = nullptr;
    if (!folder)
        return false;
    // One set serves the whole search, so a folder reached by two routes is recognised the second
    // time.
    std::set<Platform::FileIdentity> seen;
    return FindIn(folder, name, found, check, seen);
}

bool FindFileRecursive(const char* folder, const char* name, char*& found, IFindFileCheck* check, bool)
{
    return FindFileRecursive(folder, name, found, check);
}

} // namespace Tessik::System
