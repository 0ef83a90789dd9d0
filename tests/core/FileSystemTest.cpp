/*
 * Checks the file-system functions against real files and folders in a TempTree made by each test.
 * Folder lookups and searches return their result through a char pointer passed by reference, and
 * Found takes over that array. The known-folder test also redirects environment variables, which
 * the whole process shares, and puts back the earlier values of HOME and XDG_CONFIG_HOME.
 */
#include "core/FileSystem.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Tessik::System;

namespace {

// Null becomes a readable word instead of reaching the string constructor. The caller's pointer
// dangles afterwards until the next lookup overwrites it, so a result can be passed once.
std::string Found(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? owned.get() : "<null>";
}

struct NameLengthCheck : IFindFileCheck
{
    std::size_t length;
    explicit NameLengthCheck(std::size_t l) : length(l) {}
    bool Check(const char*, const char* entry) override { return std::string(entry).size() == length; }
};

} // namespace

TEST(FileSystemTest, ExistenceAndFolderCreation)
{
    TempTree tree;
    tree.File("file");
    EXPECT_TRUE(FileExists(tree.Path("file").c_str()));
    // A folder also counts as existing here; FolderExists is what tells the two apart.
    EXPECT_TRUE(FileExists(tree.Root().c_str()));
    EXPECT_FALSE(FolderExists(tree.Path("file").c_str()));
    EXPECT_FALSE(FolderExists(nullptr));
    EXPECT_TRUE(CreateSingleFolder(tree.Root().c_str()));
    EXPECT_TRUE(CreateFolder(tree.Path("a/b/./c/").c_str()));
    EXPECT_TRUE(FolderExists(tree.Path("a/b/c").c_str()));
    EXPECT_FALSE(CreateFolder(tree.Path("file/sub").c_str()));
    EXPECT_FALSE(CreateFolder(""));
}

TEST(FileSystemTest, KnownFoldersAreCreatedWhenMissing)
{
    TempTree tree;
    const char* oldHome = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = oldHome ? oldHome : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", tree.Root().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    char* folder = nullptr;
    EXPECT_EQ(GetDocumentsFolder(folder), kFolderOk);
    EXPECT_EQ(Found(folder), tree.Path("Documents"));
    EXPECT_TRUE(FolderExists(tree.Path("Documents").c_str()));
    EXPECT_EQ(GetAppDataFolder(folder), kFolderOk);
    EXPECT_EQ(Found(folder), tree.Path(".config"));
    EXPECT_EQ(GetProgramFilesX64Folder(folder), kFolderOk);
    EXPECT_NE(Found(folder), "<null>");
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST(FileSystemTest, FindFileRecursiveDepthFirstWithoutLoopingThroughLinks)
{
    TempTree tree;
    tree.Folder("deep");
    tree.Folder("deep/er");
    tree.File("deep/er/x.so");
    tree.File("X.SO");
    tree.Link(tree.Root(), "deep/loop"); // a link back to the top must not recurse forever
    char* found = nullptr;
    EXPECT_TRUE(FindFileRecursive(tree.Root().c_str(), "x.so", found, nullptr));
    EXPECT_EQ(Found(found), tree.Path("deep/er/x.so"));
    // found still holds the address freed by Found, so a failed search has to reset it to null.
    EXPECT_FALSE(FindFileRecursive(tree.Root().c_str(), "missing.so", found, nullptr));
    EXPECT_EQ(found, nullptr);
    // Four characters fit both files but also the folder deep and the link loop, so the
    // expectation below holds only if the search returns files.
    NameLengthCheck check(4);
    EXPECT_TRUE(FindFileRecursive(tree.Root().c_str(), "ignored", found, &check, true));
    const std::string any = Found(found);
    EXPECT_TRUE(any == tree.Path("X.SO") || any == tree.Path("deep/er/x.so")) << any;
}
