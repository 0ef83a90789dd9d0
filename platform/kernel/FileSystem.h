// File-system services of the kernel layer: existence tests, folder creation, deletion, temp files,
// reading a whole regular file and the listing of one folder in the order the file system gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tessik::Platform {

[[nodiscard]] bool PathExists(const char* path);
// A folder, or a symbolic link to one.
[[nodiscard]] bool IsDirectory(const char* path);
// True when the folder was made or already exists as a folder.
[[nodiscard]] bool CreateSingleDirectory(const char* path);
[[nodiscard]] bool DeleteFile(const char* path);
// Creates a new empty file "<prefix>XXXXXX" in the temp folder; false when none could be made.
[[nodiscard]] bool CreateTempFile(const char* prefix, std::string& path);

// Larger files are refused: nothing the system reads whole comes near it.
constexpr std::size_t kMaxReadFileSize = std::size_t(256) << 20;

// The whole content of a regular file (a link to one counts). Anything else (a FIFO, a device, a folder)
// is refused without waiting for a writer, as is a file larger than maxSize; error then says why.
[[nodiscard]] bool ReadRegularFile(const char* path, std::string& content, std::string& error,
                                   std::size_t maxSize = kMaxReadFileSize);

// Identity of a folder, so that walks which follow symbolic links can tell folders they have seen.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator<(const FileIdentity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};
[[nodiscard]] bool GetFileIdentity(const char* path, FileIdentity& identity);

// Lists one folder's entries, "." and ".." included.
class DirectoryReader
{
public:
    DirectoryReader() = default;
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // False when the folder cannot be listed or is empty; IsOpen tells the same afterwards.
    bool Open(const char* folder);
    // Moves to the next entry; false (and closed) when there is none.
    bool Next();
    void Close();
    bool IsOpen() const { return m_directory != nullptr; }
    const char* GetName() const { return m_name.c_str(); }
    // The entry is a folder, or a symbolic link to one.
    bool IsDirectory() const { return m_isDirectory; }

private:
    // The C library's listing handle, kept out of this header.
    struct CHandle;
    struct CHandleCloser
    {
        void operator()(CHandle* handle) const;
    };
    std::unique_ptr<CHandle, CHandleCloser> m_directory;
    std::string m_folder;
    std::string m_name;
    bool m_isDirectory = false;
};

} // namespace Tessik::Platform
