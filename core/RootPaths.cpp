/*
 * Keeps normalised root folders in the order added and translates paths between relative and
 * absolute against them. ResolvePath and FindFile share one pattern: they try the preferred root,
 * then the others in order, and overwrite the caller's path only on success. Both return the index
 * of the root that matched, which GetPath turns back into its folder. MakeRelative walks the roots
 * in order without a preference.
 */
#include "core/RootPaths.h"

#include "core/FilePath.h"
#include "core/FileSystem.h"

#include <memory>

namespace Tessik::System {

using Core::CCharString;

void CRootPaths::AddPaths(const char* list, char separator)
{
    const CCharString source(list);
    Core::CCharStringTokenizer tokens(source, separator);
    for (tokens.First(); !tokens.IsDone(); tokens.Next()) {
        CFilePath root(tokens.GetToken());
        root.Normalize();
        if (*root.GetPath())
            m_roots.emplace_back(root.GetPath());
    }
}

const char* CRootPaths::GetPath(int index) const
{
    if (m_roots.empty())
        return nullptr;
    // The -1 of a failed lookup also lands here and yields the first root.
    if (index < 0 || index >= GetCount())
        index = 0;
    return m_roots[static_cast<std::size_t>(index)].GetCString();
}

// The index must be in range, as it is used unchecked; result is written only on success.
bool CRootPaths::Candidate(int index, const CCharString& path, bool mustExist, CCharString& result) const
{
    CFilePath candidate(path);
    if (!candidate.MakeAbsolute(m_roots[static_cast<std::size_t>(index)].GetCString()))
        return false;
    if (mustExist && !FileExists(candidate.GetPath()))
        return false;
    result = candidate.GetPath();
    return true;
}

int CRootPaths::ResolvePath(CCharString& path, bool mustExist, int preferred)
{
    if (CFilePath(path).IsAbsolute())
        return -1;
    // A path that becomes absolute once normalised is no candidate for any root.
    CFilePath normalised(path);
    normalised.Normalize();
    if (normalised.IsAbsolute())
        return -1;
    CCharString result;
    if (preferred >= 0 && preferred < GetCount() && Candidate(preferred, path, mustExist, result)) {
        path = result;
        return preferred;
    }
    // Without mustExist the first root that MakeAbsolute accepts wins, whether or not the file is
    // there.
    for (int i = 0; i < GetCount(); ++i) {
        if (i == preferred)
            continue;
        if (Candidate(i, path, mustExist, result)) {
            path = result;
            return i;
        }
    }
    return -1;
}

int CRootPaths::MakeRelative(CCharString& path) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CFilePath relative(path);
        const bool inside = relative.MakeRelativeTo(m_roots[static_cast<std::size_t>(i)].GetCString());
        // Written back on each pass, so later roots test the rewritten path and a failed search
        // still returns it.
        path = relative.GetPath();
        if (inside)
            return i;
    }
    return -1;
}

bool CRootPaths::FindBelow(int index, const char* name, IFindFileCheck* check, CCharString& result) const
{
    char* found = nullptr;
    if (!FindFileRecursive(m_roots[static_cast<std::size_t>(index)].GetCString(), name, found, check))
        return false;
    result.Adopt(found);
    return true;
}

int CRootPaths::FindFile(CCharString& path, int preferred, IFindFileCheck* check)
{
    // Only the file name is searched for; the folders in the given path play no part in the match.
    std::unique_ptr<char[]> name(CFilePath(path).GetFileName());
    if (!name[0])
        return -1;
    CCharString result;
    if (preferred >= 0 && preferred < GetCount() && FindBelow(preferred, name.get(), check, result)) {
        path = result;
        return preferred;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (i != preferred && FindBelow(i, name.get(), check, result)) {
            path = result;
            return i;
        }
    }
    return -1;
}

} // namespace Tessik::System
