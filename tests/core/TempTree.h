// A temporary folder tree for file-system tests, removed with everything in it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class TempTree
{
public:
    TempTree()
    {
        char pattern[] = "/tmp/tessiktreeXXXXXX";
        // mkdtemp writes the generated name over the X's, so the pattern has to be a writable
        // array. On failure the root stays empty, which the destructor tests before removing
        // anything.
        m_root = mkdtemp(pattern) ? pattern : "";
    }
    ~TempTree()
    {
        // FTW_DEPTH visits the contents before their folder, so each folder is empty when it is
        // removed. FTW_PHYS keeps the walk from following links out of the tree.
        if (!m_root.empty())
            nftw(m_root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    // Creates one level only, so a parent such as "A" has to be made before "A/z".
    void Folder(const std::string& relative) const { mkdir(Path(relative).c_str(), 0755); }
    void File(const std::string& relative) const { std::ofstream(Path(relative)) << "x"; }
    void Link(const std::string& target, const std::string& relative) const
    {
        if (symlink(target.c_str(), Path(relative).c_str()) != 0)
            std::abort();
    }

private:
    static int Remove(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
    std::string m_root;
};
