// Path texts (UTF-8, '/' separated) with the operations the data folders, presets, skins, hosted
// plug-ins and file actions need. Paths are not validated and may be relative.
#pragma once

#include "core/CharString.h"

namespace Tessik::System {

class CFilePath
{
public:
    CFilePath() = default;
    CFilePath(const Core::CCharString& path) : m_path(path) {}
    CFilePath(const char* path) : m_path(path) {}

    static constexpr char kSeparator = '/';

    const char* GetPath() const { return m_path.GetCString(); }
    // Takes over a new[] text.
    void Adopt(char* buffer) { m_path.Adopt(buffer); }
    // Hands the text over (delete[]) and leaves the path empty.
    char* Detach();

    // Resolves ".", ".." and doubled separators and drops trailing ones; a root stays "/".
    void Normalize();
    bool IsAbsolute() const;
    // False, and nothing changed, for a path that is absolute once normalised.
    bool MakeAbsolute(const char* base);
    // True when the normalised path lies below the base (letter case counts: the file system's
    // names are case-sensitive).
    bool MakeRelativeTo(const char* base);
    void GoToParent();

    void Append(const char* name);
    void AddTrailingSeparator();
    // Keeps a lone root separator.
    void RemoveTrailingSeparators();
    // The separator already is "/": nothing to replace.
    int ToForwardSlashes();
    void InsertBeforeExtension(const char* text);

    // New[] texts the caller frees.
    char* GetExtension() const;
    char* GetFileName() const;
    char* GetFileNameWithoutExtension() const;
    char* GetParentFolder() const;

private:
    Core::CCharString m_path;
};

// The folder with each name that is not null appended (CFilePath::Append); an empty folder gives an empty
// path, never a name relative to the working folder.
Core::CCharString JoinPath(const char* folder, const char* name, const char* more = nullptr);

} // namespace Tessik::System
