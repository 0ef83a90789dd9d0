// File-system helpers of the framework: existence tests, folder creation with missing parents, the
// user's special folders, opening with the desktop and a recursive search for a file.
#pragma once

namespace Tessik::System {

[[nodiscard]] bool FileExists(const char* path);
[[nodiscard]] bool FolderExists(const char* path);
// True when made, or when the folder already exists.
[[nodiscard]] bool CreateSingleFolder(const char* path);
// Creates the folder and any missing parents; the parents made stay when it fails.
[[nodiscard]] bool CreateFolder(const char* path);

// Result codes of the special folders.
constexpr int kFolderOk = 0;
constexpr int kFolderFailed = static_cast<int>(0x80004005u);

// Each gives a new[] text (the caller frees it), created when missing, and returns a result code.
int GetProgramFilesFolder(char*& folder);
int GetProgramFilesX86Folder(char*& folder);
// Null text and result on a 32-bit build.
int GetProgramFilesX64Folder(char*& folder);
int GetAppDataFolder(char*& folder);
int GetDocumentsFolder(char*& folder);

// Without an application the path is a document (or folder, or link) to open with the desktop's
// handler, never a program to run. The application "explorer.exe" reveals the path in the file
// manager. Arguments are passed as a vector, never through a shell.
bool ShellOpen(const char* path, const char* application);

class IFindFileCheck
{
public:
    virtual bool Check(const char* folder, const char* entryName) = 0;
    virtual ~IFindFileCheck() = default;
};

// Depth first in listing order; found receives a new[] text (folder + "/" + entry) or null. Folders
// reached again through symbolic links are not searched twice.
[[nodiscard]] bool FindFileRecursive(const char* folder, const char* name, char*& found, IFindFileCheck* check);
[[nodiscard]] bool FindFileRecursive(const char* folder, const char* name, char*& found, IFindFileCheck* check,
                                     bool unused);

} // namespace Tessik::System
