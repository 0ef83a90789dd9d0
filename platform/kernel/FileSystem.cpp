#include "platform/kernel/FileSystem.h"

#include "platform/kernel/KnownFolders.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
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
    return errno == EEXIST && IsDirectory(path);
}

bool DeleteFile(const char* path)
{
    return path && *path && unlink(path) == 0;
}

bool CreateTempFile(const char* prefix, std::string& path)
{
    std::string pattern = TempFolder() + "/" + (prefix ? prefix : "") + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0)
        return false;
    close(descriptor);
    path.assign(buffer.data());
    return true;
}

bool GetFileIdentity(const char* path, FileIdentity& identity)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return false;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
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
    m_directory = opendir(*folder ? folder : ".");
    if (!m_directory)
        return false;
    m_folder = *folder ? folder : ".";
    return Next();
}

bool DirectoryReader::Next()
{
    if (!m_directory)
        return false;
    errno = 0;
    dirent* entry = readdir(m_directory);
    if (!entry) {
        Close();
        return false;
    }
    m_name = entry->d_name;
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
    if (m_directory)
        closedir(m_directory);
    m_directory = nullptr;
    m_name.clear();
    m_isDirectory = false;
}

} // namespace Tessik::Platform
