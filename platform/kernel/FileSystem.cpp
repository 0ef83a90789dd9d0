/*
 * Wraps POSIX file calls and reports failure as false. The path tests and the directory listing
 * follow symbolic links through stat, so a link to a folder counts as a folder. A listing is
 * walked by Open, which already stands on the first entry, then by Next until it returns false;
 * name and folder flag describe the current entry only. The reader owns the system handle and
 * drops it at the end, on Close and on destruction.
 */
#include "platform/kernel/FileSystem.h"

#include "platform/kernel/KnownFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tessik::Platform {

bool PathExists(const char* path)
{
    struct stat info;
    return path && *path && stat(path, &info) == 0;
}

bool IsDirectory(const char* path)
{
    struct stat info;
    return path && *path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateSingleDirectory(const char* path)
{
    if (!path || !*path)
        return false;
    if (mkdir(path, 0777) == 0)
        return true;
    // EEXIST is also given for a plain file of that name, so only a folder counts as success. A
    // missing parent gives ENOENT and false.
    return errno == EEXIST && IsDirectory(path);
}

bool DeleteFile(const char* path)
{
    return path && *path && unlink(path) == 0;
}

bool CreateTempFile(const char* prefix, std::string& path)
{
    std::string pattern = TempFolder() + "/" + (prefix ? prefix : "") + "XXXXXX";
    // mkstemp writes the chosen characters over the six X in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0)
        return false;
    close(descriptor);
    path.assign(buffer.data());
    return true;
}

bool ReadRegularFile(const char* path, std::string& content, std::string& error, std::size_t maxSize)
{
    content.clear();
    error.clear();
    if (!path || !*path) {
        error = "no file name";
        return false;
    }
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Asks the open descriptor, not the path, so the checks hold for the very file read below even
    // if the path is replaced meanwhile.
    struct stat info;
    bool ok = fstat(descriptor, &info) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
        ok = false;
    } else if (static_cast<std::uint64_t>(info.st_size) > maxSize) {
        error = "file too large";
        ok = false;
    }
    if (ok) {
        content.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // The file may shrink or grow while it is read: stop at its end or at the bound.
        while (ok) {
            if (done == content.size()) {
                if (content.size() >= maxSize)
                    break;
                // A read that returns 0 is what proves the end. For a 10-byte file under a large
                // bound the buffer grows to 4106, the next read gives 0, and the final resize cuts
                // it back to 10.
                content.resize(std::min(maxSize, content.size() + 4096));
            }
            const ssize_t n = read(descriptor, &content[done], content.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = std::strerror(errno);
                ok = false;
            } else if (n == 0)
                break;
            else
                done += static_cast<std::size_t>(n);
        }
        content.resize(ok ? done : 0);
    }
    close(descriptor);
    return ok;
}

// stat follows links, so a link and its target give the same pair.
bool GetFileIdentity(const char* path, FileIdentity& identity)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return false;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

struct DirectoryReader::CHandle
{
    DIR* directory;
};

void DirectoryReader::CHandleCloser::operator()(CHandle* handle) const
{
    // Frees the box after closedir has used it.
    const std::unique_ptr<CHandle> closed(handle);
    closedir(closed->directory);
}

DirectoryReader::~DirectoryReader()
{
    Close();
}

bool DirectoryReader::Open(const char* folder)
{
    Close();
    if (!folder)
        return false;
    DIR* directory = opendir(*folder ? folder : ".");
    if (!directory)
        return false;
    m_directory.reset(new CHandle{directory});
    m_folder = *folder ? folder : ".";
    return Next();
}

bool DirectoryReader::Next()
{
    if (!m_directory)
        return false;
    errno = 0;
    dirent* entry = readdir(m_directory->directory);
    if (!entry) {
        Close();
        return false;
    }
    m_name = entry->d_name;
    // Some file systems report DT_UNKNOWN, and DT_LNK does not tell the target's type, so these
    // two need a stat. The name is relative to the folder, hence the joined path.
    if (entry->d_type == DT_DIR)
        m_isDirectory = true;
    else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        m_isDirectory = Platform::IsDirectory((m_folder + "/" + m_name).c_str());
    else
        m_isDirectory = false;
    return true;
}

void DirectoryReader::Close()
{
    m_directory.reset();
    m_name.clear();
    m_isDirectory = false;
}

} // namespace Tessik::Platform
