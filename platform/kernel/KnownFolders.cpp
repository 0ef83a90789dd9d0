/*
 * Finds per-user folders from environment variables first and falls back step by step. XDG
 * variables and TMPDIR count only when absolute; HOME is taken whenever it is not empty. Nothing
 * is cached, and no folder is created or checked for existence, so a caller must be ready for a
 * missing one.
 */
#include "platform/kernel/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace Tessik::Platform {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The value of one entry of the XDG user-dirs file: NAME="$HOME/..." or NAME="/absolute".
std::string UserDirsEntry(const std::string& file, const std::string& name, const std::string& home)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare(start, name.size(), name) != 0)
            continue;
        std::size_t at = start + name.size();
        // The name must be followed directly by '=', so a longer name with the same beginning is
        // passed over.
        if (at >= line.size() || line[at] != '=')
            continue;
        std::string value = line.substr(at + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, the value $HOME/Papers becomes /home/u/Papers. A value that is still
        // not absolute is skipped and the search goes on.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return std::string();
}

} // namespace

std::string HomeFolder()
{
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    // Without HOME the user database is asked; the C library owns the record, so the path is
    // copied out.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string AppDataFolder()
{
    std::string config = Environment("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/')
        return config;
    return HomeFolder() + "/.config";
}

std::string DocumentsFolder()
{
    const std::string home = HomeFolder();
    std::string documents = Environment("XDG_DOCUMENTS_DIR");
    if (!documents.empty() && documents[0] == '/')
        return documents;
    documents = UserDirsEntry(AppDataFolder() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", home);
    return documents.empty() ? home + "/Documents" : documents;
}

std::string ProgramFilesFolder()
{
    return "/usr/lib";
}

std::string TempFolder()
{
    std::string temp = Environment("TMPDIR");
    return !temp.empty() && temp[0] == '/' ? temp : std::string("/tmp");
}

} // namespace Tessik::Platform
