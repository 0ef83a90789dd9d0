/*
 * Checks how the configuration, documents and temp folders are derived from environment variables,
 * a user-dirs.dirs file and fixed fallbacks. A helper changes the variables and puts them back
 * when the test ends, so the real environment does not leak in. The test works through the sources
 * step by step, and later steps rely on variables and files set earlier.
 */
#include "platform/kernel/KnownFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tessik::Platform;

namespace {

// Sets environment variables for one test and restores them afterwards.
class Environment
{
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Whether the variable existed is kept apart from its text, since an unset variable and an
        // empty one have to be restored differently.
        m_saved.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        // Going backwards matters when a name was set more than once, as XDG_CONFIG_HOME is below:
        // the value saved first is written last and wins.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            if (it->existed)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
    }

private:
    struct Saved
    {
        std::string name, value;
        bool existed;
    };
    std::vector<Saved> m_saved;
};

} // namespace

TEST(KnownFoldersTest, XdgFoldersWithTheirFallbacks)
{
    char pattern[] = "/tmp/knownfoldersXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    Environment env;
    // HOME points at the temporary folder, so no file of the real user can influence the results.
    env.Set("HOME", home.c_str());
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DOCUMENTS_DIR", nullptr);
    env.Set("TMPDIR", nullptr);
    EXPECT_EQ(AppDataFolder(), home + "/.config");
    EXPECT_EQ(DocumentsFolder(), home + "/Documents");
    EXPECT_EQ(TempFolder(), "/tmp");

    env.Set("XDG_CONFIG_HOME", (home + "/cfg").c_str());
    mkdir((home + "/cfg").c_str(), 0700);
    {
        // The inner block closes the stream, so the text is on disk before DocumentsFolder reads
        // it. The comment and the desktop entry must be skipped, and $HOME must be expanded.
        std::ofstream dirs(home + "/cfg/user-dirs.dirs");
        dirs << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    }
    EXPECT_EQ(AppDataFolder(), home + "/cfg");
    EXPECT_EQ(DocumentsFolder(), home + "/Dokumente");
    // The environment variable takes precedence over the entry in the file.
    env.Set("XDG_DOCUMENTS_DIR", "/srv/docs");
    EXPECT_EQ(DocumentsFolder(), "/srv/docs");
    // A relative path is not accepted, so the answer returns to .config below HOME.
    env.Set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(AppDataFolder(), home + "/.config");
    env.Set("TMPDIR", home.c_str());
    EXPECT_EQ(TempFolder(), home);

    unlink((home + "/cfg/user-dirs.dirs").c_str());
    rmdir((home + "/cfg").c_str());
    rmdir(home.c_str());
}
