/*
 * Exercises the file system helpers against a real temporary folder, using POSIX calls to set up
 * what they should find. A file, a subfolder and a symbolic link are made first; listing, identity
 * and temp file checks then build on them. The steps depend on each other, so their order matters,
 * and the end removes what was created.
 */
#include "platform/kernel/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tessik::Platform;

TEST(KernelFileSystemTest, FoldersFilesAndTempFiles)
{
    char pattern[] = "/tmp/kernelfsXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    EXPECT_TRUE(IsDirectory(root.c_str()));
    EXPECT_TRUE(CreateSingleDirectory(root.c_str())); // already there counts
    EXPECT_TRUE(CreateSingleDirectory((root + "/sub").c_str()));
    EXPECT_FALSE(CreateSingleDirectory((root + "/missing/sub").c_str()));
    std::ofstream((root + "/file")) << "x";
    EXPECT_TRUE(PathExists((root + "/file").c_str()));
    EXPECT_FALSE(IsDirectory((root + "/file").c_str()));
    EXPECT_FALSE(CreateSingleDirectory((root + "/file").c_str())); // a file is no folder
    ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/link").c_str()), 0);

    DirectoryReader reader;
    std::vector<std::pair<std::string, bool>> entries;
    // Open already stands on the first entry, so Next is called only after that entry was taken.
    // When Next runs out, the reader is closed, as the check below shows.
    for (bool more = reader.Open(root.c_str()); more; more = reader.Next())
        entries.push_back({reader.GetName(), reader.IsDirectory()});
    EXPECT_FALSE(reader.IsOpen());
    // The order in which a directory lists its entries is not defined, so they are sorted before
    // comparing.
    std::sort(entries.begin(), entries.end());
    // The link is expected as a folder because it is judged by its target.
    const std::vector<std::pair<std::string, bool>> expected{
        {".", true}, {"..", true}, {"file", false}, {"link", true}, {"sub", true}};
    EXPECT_EQ(entries, expected);
    EXPECT_FALSE(reader.Open((root + "/missing").c_str()));

    FileIdentity viaLink, direct;
    EXPECT_TRUE(GetFileIdentity((root + "/link").c_str(), viaLink));
    EXPECT_TRUE(GetFileIdentity((root + "/sub").c_str(), direct));
    // FileIdentity is compared by ordering: two identities are the same when neither is less than
    // the other.
    EXPECT_FALSE(viaLink < direct || direct < viaLink);

    std::string temp;
    ASSERT_TRUE(CreateTempFile("CUR", temp));
    // The first "/CUR" must also be the last slash, which proves that the file name itself starts
    // with the prefix.
    EXPECT_EQ(temp.find("/CUR"), temp.rfind('/'));
    EXPECT_TRUE(PathExists(temp.c_str()));
    EXPECT_TRUE(DeleteFile(temp.c_str()));
    EXPECT_FALSE(DeleteFile(temp.c_str()));

    // rmdir removes only empty folders, so the contents go first. Unlinking the link leaves its
    // target in place.
    unlink((root + "/link").c_str());
    unlink((root + "/file").c_str());
    rmdir((root + "/sub").c_str());
    rmdir(root.c_str());
}
