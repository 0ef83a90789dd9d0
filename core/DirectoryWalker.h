// Lists the entries of one folder ("." and ".." included) as a text iterator, in the order the file
// system gives; it never sorts and never recurses.
#pragma once

#include "core/CharString.h"
#include "core/Iterator.h"
#include "platform/kernel/FileSystem.h"

namespace Tessik::System {

class CDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CDirectoryWalker(const char* folder);
    ~CDirectoryWalker() override;
    CDirectoryWalker(const CDirectoryWalker&) = delete;
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;

    // True exactly when no listing is open (never started, finished, or the folder could not be read).
    bool IsEnd() const override;
    void GoToEnd() override;
    // Closes any listing and starts a new one.
    void GoToFirst() override;
    void GoToNext() override;
    // The current entry's name (UTF-8).
    const char* GetValue() const override;
    // The current entry is a folder (or a symbolic link to one).
    bool IsDirectory() const;

private:
    Core::CCharString m_folder;
    Platform::DirectoryReader m_reader;
};

} // namespace Tessik::System
