/*
 * Lists one folder as a sorted snapshot that is then walked by index. GoToFirst does the work: it
 * reads the folder through std::filesystem, sorts the entries with a merge sort and resets the
 * position. The constructor reads nothing, so a new walker stands at its end until GoToFirst is
 * called.
 */
#include "serialization/SortedDirectoryWalker.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Tessik::System {
namespace {
std::unique_ptr<char[]> CopyText(const char* text)
{
    const size_t length = strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    memcpy(copy.get(), text, length + 1);
    return copy;
}

// The count must not exceed the length of either text, because memcmp does not stop at a
// terminating zero.
int CompareBytes(const char* a, const char* b, size_t count)
{
    return memcmp(a, b, count); // memcmp compares as unsigned bytes
}

int CompareWhole(const char* a, const char* b)
{
    return strcmp(a, b); // unsigned byte order, as memcmp
}

int LastDot(const char* text)
{
    const char* dot = strrchr(text, '.');
    return dot != nullptr ? static_cast<int>(dot - text) : -1;
}

// Top-down merge sort: stable, and never leaves its ranges whatever the comparison answers.
template <class T, class Less>
void MergeSort(std::vector<T>& items, std::vector<T>& scratch, size_t first, size_t last, Less less)
{
    if (last - first < 2)
        return;
    const size_t middle = first + (last - first) / 2;
    MergeSort(items, scratch, first, middle, less);
    MergeSort(items, scratch, middle, last, less);
    size_t left = first;
    size_t right = middle;
    size_t out = first;
    // The right item goes first only when it is strictly less, so equal items keep their order.
    // Items are moved because an entry owns its name and cannot be copied.
    while (left < middle && right < last)
        scratch[out++] = std::move(less(items[right], items[left]) ? items[right++] : items[left++]);
    while (left < middle)
        scratch[out++] = std::move(items[left++]);
    while (right < last)
        scratch[out++] = std::move(items[right++]);
    for (size_t i = first; i < last; ++i)
        items[i] = std::move(scratch[i]);
}
} // namespace

CSortedDirectoryWalker::CSortedDirectoryWalker(const char* folder, int sortMode)
    : m_folder(CopyText(folder != nullptr ? folder : "")), m_sortMode(sortMode), m_position(0)
{
}

CSortedDirectoryWalker::~CSortedDirectoryWalker() = default;

bool CSortedDirectoryWalker::Precedes(const char* a, const char* b, int sortMode)
{
    if (sortMode != kSortByBaseName)
        return CompareWhole(a, b) < 0;
    const int dotA = LastDot(a);
    const int dotB = LastDot(b);
    int order;
    if (dotA >= 0 && dotB >= 0)
        order = CompareBytes(a, b, static_cast<size_t>(dotA < dotB ? dotA : dotB));
    else
        order = CompareWhole(a, b);
    if (order != 0)
        return order < 0;
    return dotA < dotB;
}

void CSortedDirectoryWalker::ReadFolder()
{
    m_entries.clear();
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(m_folder.get());
    fs::directory_iterator it(folder, error);
    // A folder that cannot be opened leaves the list empty, so the walk ends at once.
    if (error)
        return;
    // The platform's walk lists the folder itself and its parent first.
    m_entries.push_back(CEntry{CopyText("."), true});
    m_entries.push_back(CEntry{CopyText(".."), true});
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        // A failed directory test counts as not a directory and does not end the walk, as the next
        // increment sets the error anew.
        m_entries.push_back(CEntry{CopyText(name.c_str()), it->is_directory(error)});
    }
    // The scratch list needs the full size up front, since the merge writes to it by index.
    std::vector<CEntry> scratch(m_entries.size());
    const int mode = m_sortMode;
    MergeSort(m_entries, scratch, 0, m_entries.size(),
              [mode](const CEntry& a, const CEntry& b) { return Precedes(a.name.get(), b.name.get(), mode); });
}

bool CSortedDirectoryWalker::IsEnd() const
{
    return m_position >= m_entries.size();
}

void CSortedDirectoryWalker::GoToEnd()
{
    m_position = m_entries.size();
}

void CSortedDirectoryWalker::GoToFirst()
{
    ReadFolder();
    m_position = 0;
}

void CSortedDirectoryWalker::GoToNext()
{
    if (m_position < m_entries.size())
        ++m_position;
}

const char* CSortedDirectoryWalker::GetValue() const
{
    // The pointer belongs to the entry and is valid until the folder is read again.
    return IsEnd() ? "" : m_entries[m_position].name.get();
}

bool CSortedDirectoryWalker::IsDirectory() const
{
    return !IsEnd() && m_entries[m_position].isDirectory;
}
} // namespace Tessik::System
