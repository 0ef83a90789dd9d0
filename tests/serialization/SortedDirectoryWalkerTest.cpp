/*
 * Checks a directory walker that lists a folder in sorted order, both on real temporary folders
 * and through its comparison function alone. A walker stands at its end until GoToFirst reads the
 * folder, and each new GoToFirst reads it again, so files added in between appear. Two orders are
 * covered: by base name, which leaves the extension out, and by whole name, byte by byte.
 */
#include "serialization/SortedDirectoryWalker.h"

#include "StreamTestObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using Tessik::System::CSortedDirectoryWalker;

namespace {
class CTempFolder
{
public:
    // The process id times 1000 plus a running count keeps folders apart between test processes
    // and within one: process 42 gets 42001 first, then 42002.
    CTempFolder()
        : m_path(std::filesystem::path(testing::TempDir()) /
                 TestObjects::Numbered("sorted-walker-", ::getpid() * 1000L + ++s_count))
    {
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder() { std::filesystem::remove_all(m_path); }

    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // when the method returns.
    void AddFile(const char* name) const { std::ofstream(m_path / name) << "x"; }
    void AddFolder(const char* name) const { std::filesystem::create_directory(m_path / name); }
    std::string Path() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

std::vector<std::pair<std::string, bool>> Walk(CSortedDirectoryWalker& walker)
{
    std::vector<std::pair<std::string, bool>> entries;
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext())
        entries.emplace_back(walker.GetValue(), walker.IsDirectory());
    return entries;
}
} // namespace

TEST(SortedDirectoryWalker, ListsTheFolderSortedWithItsDirectories)
{
    CTempFolder folder;
    folder.AddFile("b.txt");
    folder.AddFile("a.txt");
    folder.AddFolder("c");
    CSortedDirectoryWalker walker(folder.Path().c_str(), CSortedDirectoryWalker::kSortByBaseName);
    EXPECT_TRUE(walker.IsEnd());
    const std::vector<std::pair<std::string, bool>> expected = {
        {".", true}, {"..", true}, {"a.txt", false}, {"b.txt", false}, {"c", true}};
    EXPECT_EQ(Walk(walker), expected);
    // After the walk the walker stands at its end, where it gives an empty name and no directory
    // instead of repeating the last entry, "c".
    EXPECT_FALSE(walker.IsDirectory());
    EXPECT_STREQ(walker.GetValue(), "");

    // A new walk reads the folder again.
    folder.AddFile("Z.preset");
    // The five entries from before, with "." and ".." among them, plus the new file make six.
    EXPECT_EQ(Walk(walker).size(), 6u);
    walker.GoToFirst();
    walker.GoToEnd();
    EXPECT_TRUE(walker.IsEnd());
}

TEST(SortedDirectoryWalker, AFolderThatCannotBeReadGivesNothing)
{
    CSortedDirectoryWalker missing("/nonexistent/folder", CSortedDirectoryWalker::kSortByBaseName);
    EXPECT_TRUE(Walk(missing).empty());
    CSortedDirectoryWalker none(nullptr, CSortedDirectoryWalker::kSortByBaseName);
    EXPECT_TRUE(Walk(none).empty());
}

// Whether the first name sorts before the second, in base-name and in whole-name order.
TEST(SortedDirectoryWalker, OrderTable)
{
    // By base name "Default" precedes "Default-2" as its prefix, while by whole name '-' (0x2D)
    // precedes '.' (0x2E) and reverses the two. The base name ends at the last dot: "x.y.z"
    // compares as "x.y" and so follows "x". Equal base names precede each other in neither
    // direction, as "a.txt" and "a.wav" show, and a name does not precede itself. Bytes compare as
    // unsigned, so 0xC3 comes after 'z'.
    struct
    {
        const char* a;
        const char* b;
        bool byBase;
        bool byWhole;
    } const cases[] = {
        {"Default.preset", "Default-2.preset", true, false},
        {"Default-2.preset", "Default.preset", false, true},
        {"B.txt", "a.txt", true, true},
        {"a.txt", "a.wav", false, true},
        {"a.wav", "a.txt", false, false},
        {".", "..", true, true},
        {"..", "a.txt", true, true},
        {"c", "b.txt", false, false},
        {"abc", "abc.txt", true, true},
        {"x.y.z", "x.z", false, true},
        {"\xc3\xa9.txt", "z.txt", false, false},
        {"same", "same", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSortedDirectoryWalker::Precedes(c.a, c.b, CSortedDirectoryWalker::kSortByBaseName), c.byBase)
            << c.a << " / " << c.b;
        EXPECT_EQ(CSortedDirectoryWalker::Precedes(c.a, c.b, CSortedDirectoryWalker::kSortByWholeName), c.byWhole)
            << c.a << " / " << c.b;
    }
}

TEST(SortedDirectoryWalker, WholeNameModeSortsByBytes)
{
    CTempFolder folder;
    folder.AddFile("Default.preset");
    folder.AddFile("Default-2.preset");
    CSortedDirectoryWalker byBase(folder.Path().c_str(), CSortedDirectoryWalker::kSortByBaseName);
    CSortedDirectoryWalker byWhole(folder.Path().c_str(), CSortedDirectoryWalker::kSortByWholeName);
    // Index 2 is the first real file, since "." and ".." take the first two places in both orders.
    EXPECT_EQ(Walk(byBase)[2].first, "Default.preset");
    EXPECT_EQ(Walk(byWhole)[2].first, "Default-2.preset");
}
