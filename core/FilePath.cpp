/*
 * Edits path texts in memory without asking the file system. Making a path absolute or relative
 * and going to the parent normalise first, so they can compare and cut at plain separators,
 * whereas appending and the name queries take the text as it stands. The queries leave the path
 * alone and return fresh new[] texts, empty rather than null when nothing fits.
 */
#include "core/FilePath.h"

#include "core/Array.h"
#include "core/CStringUtils.h"

#include <cstring>
#include <string>

namespace Tessik::System {

using Core::CCharString;

namespace {

char* NewText(const char* bytes, std::size_t length)
{
    char* text = new char[length + 1];
    std::memcpy(text, bytes, length);
    text[length] = 0;
    return text;
}

bool EndsWithSeparator(const char* text)
{
    const std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == CFilePath::kSeparator;
}

} // namespace

char* CFilePath::Detach()
{
    char* text = m_path.Detach();
    return text ? text : NewText("", 0);
}

void CFilePath::Normalize()
{
    RemoveTrailingSeparators();
    const char* text = m_path.GetCString();
    // Only dots and doubled separators need the rewrite below; a name like "a.txt" goes through it
    // too and comes out unchanged.
    if (!std::strchr(text, '.') && !std::strstr(text, "//"))
        return;
    const bool absolute = text[0] == kSeparator;

    // Split at every separator, empty tokens included.
    Core::TArray<CCharString> tokens(20);
    for (const char* start = text;;) {
        const char* end = std::strchr(start, kSeparator);
        CCharString token;
        token.Append(start, static_cast<int>(end ? end - start : std::strlen(start)));
        tokens.Add(token);
        if (!end)
            break;
        start = end + 1;
    }
    // Each ".." cancels the nearest earlier real component; a ".." never cancels another.
    for (int i = 0; i < tokens.GetCount(); ++i) {
        if (tokens[i] != "..")
            continue;
        // Cancelled components become "." instead of being removed, which keeps the indices valid:
        // in "a/b/../.." the first ".." takes b, the second steps over the marks and takes a,
        // leaving an empty path.
        for (int j = i - 1; j >= 0; --j) {
            if (tokens[j] == "..")
                break;
            if (tokens[j] == "." || tokens[j].IsEmpty())
                continue;
            tokens[j] = ".";
            tokens[i] = ".";
            break;
        }
    }
    CCharString result;
    if (absolute)
        result = "/";
    // Stays true while leading ".." components are dropped, so "/../../a" gives "/a".
    bool first = true;
    for (int i = 0; i < tokens.GetCount(); ++i) {
        if (tokens[i].IsEmpty() || tokens[i] == ".")
            continue;
        // ".." directly below the root is the root itself.
        if (absolute && first && tokens[i] == "..")
            continue;
        if (!first)
            result.Append("/");
        result.Append(tokens[i]);
        first = false;
    }
    m_path = result;
}

bool CFilePath::IsAbsolute() const
{
    return m_path.GetCString()[0] == kSeparator;
}

bool CFilePath::MakeAbsolute(const char* base)
{
    Normalize();
    if (IsAbsolute())
        return false;
    CFilePath result(base);
    result.Normalize();
    // The joined text is not normalised again: "../x" on base "/a/b" gives "/a/b/../x".
    result.Append(m_path.GetCString());
    m_path = result.m_path;
    return true;
}

bool CFilePath::MakeRelativeTo(const char* base)
{
    Normalize();
    if (!base || !*base)
        return false;
    CFilePath prefix(base);
    prefix.Normalize();
    // The closing separator keeps base "/data" from matching "/database/x"; it also means that a
    // path equal to the base does not count as below it. With the same base, "/data/x/y" becomes
    // "x/y".
    prefix.AddTrailingSeparator();
    const int length = prefix.m_path.GetLength();
    if (length == 0 || std::strncmp(m_path.GetCString(), prefix.GetPath(), static_cast<std::size_t>(length)) != 0)
        return false;
    // Copied out first, because the pointer reaches into the text that the assignment replaces.
    CCharString rest(m_path.GetCString() + length);
    m_path = rest;
    return true;
}

void CFilePath::GoToParent()
{
    Normalize();
    const int last = m_path.FindLast(kSeparator);
    const char* name = last < 0 ? m_path.GetCString() : m_path.GetCString() + last + 1;
    // A lone name or a trailing ".." is extended instead of cut: "a" becomes "a/..", "../.."
    // becomes "../../.." and an empty path becomes "..".
    if (last < 0 || std::strcmp(name, "..") == 0) {
        if (!m_path.IsEmpty())
            m_path.Append("/");
        m_path.Append("..");
        return;
    }
    // The parent of a name below the root is the root.
    m_path.Truncate(last == 0 ? 1 : last);
}

void CFilePath::Append(const char* name)
{
    if (!m_path.IsEmpty() && !EndsWithSeparator(m_path.GetCString()))
        m_path.Append("/");
    m_path.Append(name);
}

void CFilePath::AddTrailingSeparator()
{
    if (!m_path.IsEmpty() && !EndsWithSeparator(m_path.GetCString()))
        m_path.Append("/");
}

void CFilePath::RemoveTrailingSeparators()
{
    int length = m_path.GetLength();
    while (length > 1 && m_path.GetCString()[length - 1] == kSeparator)
        --length;
    m_path.Truncate(length);
}

int CFilePath::ToForwardSlashes()
{
    return 0;
}

void CFilePath::InsertBeforeExtension(const char* text)
{
    // Inserting "_1" turns "b.txt" into "b_1.txt"; a path without a dot stays as it is.
    const int dot = m_path.FindLast('.');
    if (dot >= 0 && text)
        m_path.Insert(text, dot);
}

char* CFilePath::GetExtension() const
{
    const char* text = m_path.GetCString();
    const char* dot = std::strrchr(text, '.');
    return dot ? NewText(dot, std::strlen(dot)) : NewText("", 0);
}

char* CFilePath::GetFileName() const
{
    const std::string path = m_path.GetCString();
    std::size_t end = path.size();
    std::size_t slash = path.find_last_of(kSeparator);
    if (slash == std::string::npos)
        return NewText(path.data(), path.size());
    // Trailing separators: the nearest earlier component that has a separator before it.
    while (slash != std::string::npos && slash + 1 == end) {
        // With "/a/b/" the end moves back to 4 and the separator to 2, giving "b"; "a/" and "/"
        // run out of separators and give an empty name.
        end = slash;
        slash = end == 0 ? std::string::npos : path.find_last_of(kSeparator, end - 1);
    }
    if (slash == std::string::npos)
        return NewText("", 0);
    return NewText(path.data() + slash + 1, end - slash - 1);
}

char* CFilePath::GetFileNameWithoutExtension() const
{
    // The cut is made in the fresh copy at its last dot, so "a.tar.gz" gives "a.tar" and ".cfg"
    // gives an empty text.
    char* name = GetFileName();
    if (char* dot = std::strrchr(name, '.'))
        *dot = 0;
    return name;
}

char* CFilePath::GetParentFolder() const
{
    const char* text = m_path.GetCString();
    const char* slash = std::strrchr(text, kSeparator);
    // The separator is kept: "/a/b" gives "/a/", and "/a/" gives itself.
    return slash ? NewText(text, static_cast<std::size_t>(slash - text + 1)) : NewText("", 0);
}

Core::CCharString JoinPath(const char* folder, const char* name, const char* more)
{
    if (folder == nullptr || *folder == 0)
        return Core::CCharString("");
    CFilePath path(folder);
    for (const char* part : {name, more})
        if (part != nullptr)
            path.Append(part);
    return Core::CCharString(path.GetPath());
}

} // namespace Tessik::System
