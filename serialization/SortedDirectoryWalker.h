// The entries of one folder in a stable sorted order, for the preset, skin and folder lists that users see.
// The folder is read once per walk, so the listing does not change while it is walked.
#pragma once

#include "core/Iterator.h"

#include <memory>
#include <vector>

namespace Tessik::System {
class CSortedDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    // Mode 1 orders by base name, so "Default.preset" comes before "Default-2.preset"; any other mode by
    // whole name. Both compare unsigned bytes.
    enum : int
    {
        kSortByWholeName = 0,
        kSortByBaseName = 1
    };

    CSortedDirectoryWalker(const char* folder, int sortMode);
    ~CSortedDirectoryWalker() override;

    bool IsEnd() const override;
    void GoToEnd() override;
    // Reads the folder again; an empty or unreadable folder leaves the walker at its end.
    void GoToFirst() override;
    void GoToNext() override;
    // The current entry's name, without its folder.
    const char* GetValue() const override;
    bool IsDirectory() const;

    // Whether a sorts before b in the given mode (exposed for the sort's own tests).
    static bool Precedes(const char* a, const char* b, int sortMode);

private:
    struct CEntry
    {
        std::unique_ptr<char[]> name;
        bool isDirectory;
    };

    void ReadFolder();

    std::unique_ptr<char[]> m_folder;
    int m_sortMode;
    std::vector<CEntry> m_entries;
    size_t m_position;
};
} // namespace Tessik::System
