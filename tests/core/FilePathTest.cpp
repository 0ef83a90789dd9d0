/*
 * Checks CFilePath as text editing: a path is built from a literal, changed in place and its text
 * compared. GetPath gives a pointer that is read while the path object lives, whereas the name
 * getters and Detach hand over an array that the test frees. Where one object goes through several
 * calls, each expectation depends on the edits before it.
 */
#include "core/FilePath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Tessik::System::CFilePath;

namespace {

std::string Normalized(const char* path)
{
    CFilePath p(path);
    p.Normalize();
    return p.GetPath();
}

// Copies the array before owned frees it. Null is not allowed here, so a missing part has to
// arrive as an empty string.
std::string Taken(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned.get();
}

} // namespace

TEST(FilePathTest, NormalizeTable)
{
    // A name cancels the .. after it. A surplus one stays in a relative path, so a/../../b gives
    // ../b, but is dropped at the root, so /a/../.. gives /.
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a/b/../c", "a/c"},
        {"a/./b", "a/b"},
        {"a//b", "a/b"},
        {"a/b///", "a/b"},
        {".", ""},
        {"../../x", "../../x"},
        {"a/../../b", "../b"},
        {"/", "/"}, // the root stays
        {"///", "/"},
        {"/usr/lib", "/usr/lib"},
        {"/usr/lib/file.so", "/usr/lib/file.so"}, // a dot no longer loses the leading separator
        {"//srv/share/", "/srv/share"},
        {"/a/../..", "/"},
        {"/home/u/./x/", "/home/u/x"},
        {"C:\\x\\y", "C:\\x\\y"}, // backslashes are name characters here
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Normalized(c.path), c.expected) << c.path;
}

TEST(FilePathTest, AbsoluteAndRelativeForms)
{
    EXPECT_TRUE(CFilePath("/x").IsAbsolute());
    EXPECT_FALSE(CFilePath("x/y").IsAbsolute());
    EXPECT_FALSE(CFilePath("").IsAbsolute());

    CFilePath relative("b/./c");
    EXPECT_TRUE(relative.MakeAbsolute("/home/a/"));
    EXPECT_STREQ(relative.GetPath(), "/home/a/b/c");
    // False means that the base was not used, not that the text is untouched: /x/../y is still
    // normalized to /y.
    CFilePath absolute("/x/../y");
    EXPECT_FALSE(absolute.MakeAbsolute("/home"));
    EXPECT_STREQ(absolute.GetPath(), "/y");

    CFilePath inside("/home/a/sub/x.so");
    EXPECT_TRUE(inside.MakeRelativeTo("/home/a"));
    EXPECT_STREQ(inside.GetPath(), "sub/x.so");
    // The base must end at a whole name: /home/ab matches the first characters, but the next one
    // is c and not a separator.
    CFilePath prefixOnly("/home/abc/x.so");
    EXPECT_FALSE(prefixOnly.MakeRelativeTo("/home/ab"));
    // Names are case-sensitive on Linux: another case is another folder.
    CFilePath otherCase("/home/A/x.so");
    EXPECT_FALSE(otherCase.MakeRelativeTo("/home/a"));
    CFilePath belowRoot("/etc/x");
    EXPECT_TRUE(belowRoot.MakeRelativeTo("/"));
    EXPECT_STREQ(belowRoot.GetPath(), "etc/x");
    EXPECT_FALSE(belowRoot.MakeRelativeTo(""));
}

TEST(FilePathTest, ParentsAndJoins)
{
    // A lone relative name gets .. appended, so a becomes a/.., whose own parent is written as ..
    // alone.
    const struct
    {
        const char* path;
        const char* parent;
    } cases[] = {{"/a/b", "/a"}, {"/a", "/"},           {"/", "/"},   {"a", "a/.."}, {"", ".."},
                 {"a/..", ".."}, {"../..", "../../.."}, {"x/y/", "x"}};
    for (const auto& c : cases) {
        CFilePath p(c.path);
        p.GoToParent();
        EXPECT_STREQ(p.GetPath(), c.parent) << c.path;
    }
    CFilePath p("dir");
    p.Append("file.txt");
    EXPECT_STREQ(p.GetPath(), "dir/file.txt");
    p.InsertBeforeExtension("@2x");
    EXPECT_STREQ(p.GetPath(), "dir/file@2x.txt");
    p.AddTrailingSeparator();
    p.AddTrailingSeparator();
    EXPECT_STREQ(p.GetPath(), "dir/file@2x.txt/");
    p.RemoveTrailingSeparators();
    EXPECT_STREQ(p.GetPath(), "dir/file@2x.txt");
    EXPECT_EQ(p.ToForwardSlashes(), 0);
    // An empty path takes no separator on Append; /x would have made it absolute.
    CFilePath empty;
    empty.Append("x");
    EXPECT_STREQ(empty.GetPath(), "x");
    std::unique_ptr<char[]> detached(p.Detach());
    EXPECT_STREQ(detached.get(), "dir/file@2x.txt");
    EXPECT_STREQ(p.GetPath(), "");
}

TEST(FilePathTest, NamesAndExtensions)
{
    // The parent runs through the last separator, while the name skips trailing ones: a/b// gives
    // the name b but the whole text as parent.
    const struct
    {
        const char* path;
        const char* name;
        const char* bare;
        const char* extension;
        const char* parent;
    } cases[] = {
        {"/usr/lib/x.so", "x.so", "x", ".so", "/usr/lib/"},
        {"x.tar.gz", "x.tar.gz", "x.tar", ".gz", ""},
        {"/a.d/file", "file", "file", ".d/file", "/a.d/"}, // the last dot of the whole path
        {"a/b//", "b", "b", "", "a/b//"},
        {"a//", "", "", "", "a//"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        CFilePath p(c.path);
        EXPECT_EQ(Taken(p.GetFileName()), c.name) << c.path;
        EXPECT_EQ(Taken(p.GetFileNameWithoutExtension()), c.bare) << c.path;
        EXPECT_EQ(Taken(p.GetExtension()), c.extension) << c.path;
        EXPECT_EQ(Taken(p.GetParentFolder()), c.parent) << c.path;
    }
}
