/*
 * Builds a small folder tree and walks it through a directory walker, which stands at its end
 * until GoToFirst is called, lists the dot entries and can be restarted after finishing.
 */
#include "core/DirectoryWalker.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Tessik::System::CDirectoryWalker;

TEST(DirectoryWalkerTest, ListsEntriesWithDotsAndRestarts)
{
    TempTree tree;
    tree.Folder("empty");
    tree.Folder("full");
    tree.Folder("full/sub");
    tree.File("full/file");
    CDirectoryWalker empty(tree.Path("empty").c_str());
    EXPECT_TRUE(empty.IsEnd());
    std::set<std::string> names;
    for (empty.GoToFirst(); !empty.IsEnd(); empty.GoToNext())
        names.insert(empty.GetValue());
    EXPECT_EQ(names, (std::set<std::string>{".", ".."}));
    empty.GoToNext(); // nothing after the end
    EXPECT_TRUE(empty.IsEnd());
    empty.GoToFirst();
    EXPECT_FALSE(empty.IsEnd());
    empty.GoToEnd();
    EXPECT_TRUE(empty.IsEnd());

    // This path ends in a slash while the one above does not; both forms must list the folder.
    CDirectoryWalker full(tree.Path("full/").c_str());
    std::set<std::pair<std::string, bool>> entries;
    for (full.GoToFirst(); !full.IsEnd(); full.GoToNext())
        entries.insert({full.GetValue(), full.IsDirectory()});
    EXPECT_EQ(entries,
              (std::set<std::pair<std::string, bool>>{{".", true}, {"..", true}, {"sub", true}, {"file", false}}));

    // A folder that does not exist gives an empty walk, so a caller's loop body simply runs zero
    // times.
    CDirectoryWalker missing(tree.Path("missing").c_str());
    missing.GoToFirst();
    EXPECT_TRUE(missing.IsEnd());
}
