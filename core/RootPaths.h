// An ordered list of root folders: resolves stored relative paths against the first root that fits,
// makes full paths relative again, and finds a file by name below the roots.
#pragma once

#include "core/CharString.h"

#include <vector>

namespace Tessik::System {

class IFindFileCheck;

class CRootPaths
{
public:
    // Splits at the separator, normalises each piece and keeps the non-empty ones, in order.
    void AddPaths(const char* list, char separator);
    bool IsEmpty() const { return m_roots.empty(); }
    int GetCount() const { return static_cast<int>(m_roots.size()); }
    // An index out of range means the first root; null when there is none.
    const char* GetPath(int index) const;

    // Makes a relative path absolute against a root (the preferred one first); returns the root's
    // index, or -1 with the path unchanged.
    int ResolvePath(Core::CCharString& path, bool mustExist, int preferred);
    // Rewrites the path relative to the first root that holds it; -1 when none does (the path then
    // comes back normalised).
    int MakeRelative(Core::CCharString& path) const;
    // Finds a file with the path's file name below the roots; the path becomes the full path found.
    int FindFile(Core::CCharString& path, int preferred, IFindFileCheck* check);

private:
    bool Candidate(int index, const Core::CCharString& path, bool mustExist, Core::CCharString& result) const;
    bool FindBelow(int index, const char* name, IFindFileCheck* check, Core::CCharString& result) const;

    std::vector<Core::CCharString> m_roots;
};

} // namespace Tessik::System
