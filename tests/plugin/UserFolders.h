// A temporary home for tests that write the user's folders: HOME and XDG_CONFIG_HOME point into a temporary
// tree for the fixture's lifetime, so no test touches the real home.
#pragma once

#include "core/TempTree.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

class UserFolders
{
public:
    UserFolders()
    {
        Save("HOME", m_home);
        Save("XDG_CONFIG_HOME", m_config);
        setenv("HOME", m_tree.Root().c_str(), 1);
        setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    }
    ~UserFolders()
    {
        Restore("HOME", m_home);
        Restore("XDG_CONFIG_HOME", m_config);
    }
    std::string Config() const { return m_tree.Path("config"); }
    const TempTree& Tree() const { return m_tree; }
    static bool IsFolder(const std::string& path)
    {
        struct stat st
        {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

private:
    struct Saved
    {
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        saved.value = value != nullptr ? value : "";
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    TempTree m_tree;
    Saved m_home;
    Saved m_config;
};
