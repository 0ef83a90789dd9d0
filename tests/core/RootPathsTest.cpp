/*
 * Builds a list of root folders from one separated string, then uses it to turn relative paths
 * into full ones and back. The first test works on text alone, while the other two create real
 * folders through TempTree because resolving and searching depend on what exists on disk. The
 * lookups answer with a root's index, or -1 for no match, and rewrite the path argument in place,
 * so both are compared.
 */
#include "core/RootPaths.h"
#include "TempTree.h"

#include <gtest/gtest.h>

using Tessik::Core::CCharString;
using Tessik::System::CRootPaths;

TEST(RootPathsTest, AddPathsNormalisesAndDropsEmptyPieces)
{
    CRootPaths roots;
    EXPECT_TRUE(roots.IsEmpty());
    EXPECT_EQ(roots.GetPath(0), nullptr);
    // The empty piece between the two semicolons is skipped and "/d/b/../c" collapses to "/d/c",
    // which leaves three roots.
    roots.AddPaths("/a/;;/d/b/../c; ", ';');
    ASSERT_EQ(roots.GetCount(), 3);
    EXPECT_STREQ(roots.GetPath(0), "/a");
    EXPECT_STREQ(roots.GetPath(1), "/d/c");
    EXPECT_STREQ(roots.GetPath(2), " "); // nothing is trimmed
    // An index outside the list falls back to the first root; only an empty list gives null, as
    // above.
    EXPECT_STREQ(roots.GetPath(7), "/a");
    EXPECT_STREQ(roots.GetPath(-1), "/a");
}

TEST(RootPathsTest, ResolvePathTriesThePreferredRootThenTheOthers)
{
    TempTree tree;
    tree.Folder("A");
    tree.Folder("B");
    tree.File("B/x.so");
    CRootPaths roots;
    roots.AddPaths((tree.Path("A") + ";" + tree.Path("B")).c_str(), ';');
    // With mustExist set, a preferred root without the file is passed over: x.so is not in A, so
    // {true, 0} ends at B. Without it the first root tried wins unchecked, which is A for -1 and B
    // for 1.
    const struct
    {
        bool mustExist;
        int preferred;
        int expected;
        const char* folder;
    } cases[] = {{true, -1, 1, "B"}, {false, -1, 0, "A"}, {true, 0, 1, "B"}, {false, 1, 1, "B"}};
    for (const auto& c : cases) {
        CCharString path("x.so");
        EXPECT_EQ(roots.ResolvePath(path, c.mustExist, c.preferred), c.expected);
        EXPECT_EQ(std::string(path.GetCString()), tree.Path(c.folder) + "/x.so");
    }
    CCharString missing("none.so");
    EXPECT_EQ(roots.ResolvePath(missing, true, -1), -1);
    EXPECT_STREQ(missing.GetCString(), "none.so");
    CCharString absolute("/x/../y.so");
    // An absolute path is refused before any root is joined to it, and it keeps its ".." as
    // written.
    EXPECT_EQ(roots.ResolvePath(absolute, false, 0), -1);
    EXPECT_STREQ(absolute.GetCString(), "/x/../y.so");
    CRootPaths none;
    CCharString path("x.so");
    EXPECT_EQ(none.ResolvePath(path, false, -1), -1);
}

TEST(RootPathsTest, MakeRelativeAndFindFile)
{
    TempTree tree;
    tree.Folder("A");
    tree.Folder("A/z");
    tree.Folder("AB");
    tree.File("A/z/x.so");
    CRootPaths roots;
    roots.AddPaths((tree.Path("AB") + ";" + tree.Path("A")).c_str(), ';');
    CCharString inside((tree.Path("A") + "/sub/./x.so").c_str());
    EXPECT_EQ(roots.MakeRelative(inside), 1);
    EXPECT_STREQ(inside.GetCString(), "sub/x.so");
    CCharString outside("/elsewhere//x.so");
    EXPECT_EQ(roots.MakeRelative(outside), -1);
    EXPECT_STREQ(outside.GetCString(), "/elsewhere/x.so"); // comes back normalised

    // Only the file name counts: "some/where" exists under neither root, and x.so is found one
    // folder down, in A/z.
    CCharString wanted("some/where/x.so");
    EXPECT_EQ(roots.FindFile(wanted, -1, nullptr), 1);
    EXPECT_EQ(std::string(wanted.GetCString()), tree.Path("A/z/x.so"));
    CCharString upper("X.SO");
    // Root 1 does hold x.so, so this fails on letter case alone.
    EXPECT_EQ(roots.FindFile(upper, 1, nullptr), -1);
    // Nothing follows the slash, so there is no name to search for.
    CCharString empty("dir/");
    EXPECT_EQ(roots.FindFile(empty, -1, nullptr), -1);
}
