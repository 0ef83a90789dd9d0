// File-system services of the kernel layer: existence tests, folder creation, deletion, temp files
// and the listing of one folder in the order the file system gives.
#pragma once

#include <cstdint>
#include <string>

struct __dirstream;

namespace Tessik::Platform {

bool PathExists(const char* path);
// A folder, or a symbolic link to one.
bool IsDirectory(const char* path);
// True when the folder was made or already exists as a folder.
bool CreateSingleDirectory(const char* path);
bool DeleteFile(const char* path);
// Creates a new empty file "<prefix>XXXXXX" in the temp folder; false when none could be made.
bool CreateTempFile(const char* prefix, std::string& path);

// Identity of a folder, so that walks which follow symbolic links can tell folders they have seen.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator<(const FileIdentity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};
bool GetFileIdentity(const char* path, FileIdentity& identity);

// Lists one folder's entries, "." and ".." included.
class DirectoryReader {
public:
    DirectoryReader() = default;
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool Open(const char* folder);
    // Moves to the next entry; false (and closed) when there is none.
    bool Next();
    void Close();
    bool IsOpen() const { return m_directory != nullptr; }
    const char* GetName() const { return m_name.c_str(); }
    // The entry is a folder, or a symbolic link to one.
    bool IsDirectory() const { return m_isDirectory; }

private:
    __dirstream* m_directory = nullptr;
    std::string m_folder;
    std::string m_name;
    bool m_isDirectory = false;
};

} // namespace Tessik::Platform
