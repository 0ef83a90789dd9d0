// The default plug-in folders and the relocation cache: the first existing candidate wins, a moved
// module is found again from memory, and the least recently used entry goes first.
#include "pluginhost/PluginFolders.h"

#include "core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using namespace Tessik;
using Audio::PluginHost::CPluginRelocationCache;
using Core::CCharString;

// Checks the choice of a default plug-in folder and a cache that maps the path of a missing module
// to the place where it was found. Tests that touch the disk work in a directory of their own,
// made before and removed after each one; the eviction test needs only path strings. The cache is
// filled by Remember and asked by Find, and both the order of insertion and the order of use
// decide which entry is dropped.
class PluginFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep the directories apart when several test processes
        // run at once.
        m_root =
            std::filesystem::temp_directory_path() / ("plugin_folders_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::string Path(const char* name) const { return (m_root / name).string(); }

    std::filesystem::path m_root;
};

TEST_F(PluginFoldersTest, TheFirstExistingCandidateIsTheDefaultVSTFolder)
{
    const std::vector<std::string> candidates{Path("a"), Path("b"), Path("c")};
    EXPECT_EQ(Audio::PluginHost::FindFirstExistingFolder(candidates), "");
    // The last candidate is created first and the first one later, so the result follows the order
    // of the list and not the age of the folders.
    std::filesystem::create_directories(Path("c"));
    EXPECT_EQ(Audio::PluginHost::FindFirstExistingFolder(candidates), Path("c"));
    std::filesystem::create_directories(Path("a"));
    EXPECT_EQ(Audio::PluginHost::FindFirstExistingFolder(candidates), Path("a"));

    const std::vector<std::string> expected{"/home/u/.vst", "/usr/local/lib/vst", "/usr/lib/vst"};
    EXPECT_EQ(Audio::PluginHost::GetVSTPluginsFolderCandidates("/home/u"), expected);
    // The answer depends on the machine, so only a non-null result is required.
    EXPECT_NE(Audio::PluginHost::GetDefaultVSTPluginsFolder(), nullptr);
    EXPECT_STREQ(Audio::PluginHost::GetVST3PluginFileExtension(), "vst3");
}

TEST_F(PluginFoldersTest, AModuleWhoseFolderMovedIsFoundOnceOnDiskThenFromMemory)
{
    std::filesystem::create_directories(Path("new/Synths"));
    {
        // The unnamed stream is closed at the end of the statement, so the file is complete on
        // disk before the search below looks for it.
        std::ofstream(Path("new/Synths/lead.so")) << "module";
    }
    const CCharString missing(Path("old/Synths/lead.so").c_str());
    CPluginRelocationCache cache;

    // A recognisable value, to show that a miss leaves the output argument as it was.
    CCharString found("untouched");
    ASSERT_FALSE(cache.Find(missing, found));
    EXPECT_STREQ(found.GetCString(), "untouched");
    // The search a restore makes once, below the plug-in folders.
    char* located = nullptr;
    ASSERT_TRUE(System::FindFileRecursive(Path("new").c_str(), "lead.so", located, nullptr));
    // The key is the old path that no longer exists, the value the place the search found.
    cache.Remember(missing, CCharString(located, true));

    ASSERT_TRUE(cache.Find(missing, found));
    // Compared as paths and not as strings, so a doubled separator in the search result would make
    // no difference.
    EXPECT_EQ(std::filesystem::path(found.GetCString()), std::filesystem::path(Path("new/Synths/lead.so")));
    // Keys are exact: another spelling is another module.
    std::string upper = missing.GetCString();
    upper.replace(upper.find("lead"), 4, "LEAD");
    EXPECT_FALSE(cache.Find(CCharString(upper.c_str()), found));

    // Remembering a known key replaces its value, so the count stays at 1. The new target was
    // never created, yet Find returns it: the cache answers from memory without looking at the
    // disk.
    cache.Remember(missing, CCharString("/elsewhere/lead.so"));
    EXPECT_EQ(cache.GetCount(), 1u);
    ASSERT_TRUE(cache.Find(missing, found));
    EXPECT_STREQ(found.GetCString(), "/elsewhere/lead.so");
}

TEST(PluginRelocationCacheTest, TheLeastRecentlyUsedEntryGoesPastTheCapacity)
{
    const auto key = [](int i) { return CCharString(("/missing/" + std::to_string(i) + ".so").c_str()); };
    CPluginRelocationCache cache;
    // 65 entries are one more than the cache holds. Adding key 64 pushes out key 0, the oldest,
    // while keys 1 to 64 remain.
    for (int i = 0; i < 65; ++i)
        cache.Remember(key(i), key(i));
    CCharString found;
    EXPECT_FALSE(cache.Find(key(0), found));
    EXPECT_TRUE(cache.Find(key(1), found));
    EXPECT_TRUE(cache.Find(key(64), found));
    EXPECT_EQ(cache.GetCount(), 64u);

    CPluginRelocationCache refreshed;
    // Fills the cache exactly to its capacity of 64, so nothing has been dropped yet.
    for (int i = 0; i < 64; ++i)
        refreshed.Remember(key(i), key(i));
    // A successful Find counts as a use and moves key 0 to the recent end. Key 1 is now the oldest
    // and is the one dropped when key 64 arrives; without the refresh it would be key 0.
    ASSERT_TRUE(refreshed.Find(key(0), found));
    refreshed.Remember(key(64), key(64));
    EXPECT_TRUE(refreshed.Find(key(0), found));
    EXPECT_FALSE(refreshed.Find(key(1), found));
}

} // namespace
