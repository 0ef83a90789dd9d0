// Cursors, the process-wide resources manager and its per-skin proxies.
#include "graphics/ResourcesManager.h"

#include "core/Lock.h"
#include "platform/kernel/FileSystem.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace Tessik::GUI {

// ---- CCursor

CCursor::CCursor(Win::HCURSOR handle) : m_record(std::make_shared<Record>(handle))
{
}

CCursor::~CCursor() = default;

CCursor::Record::~Record()
{
    // A record may hold null, as it does when the open hand could not be loaded.
    if (handle != nullptr)
        Win::DestroyCursor(handle);
}

ICursor* CCursor::Clone() const
{
    // The record is missing only if SetHandle dropped the old one and then failed to allocate the
    // new.
    if (m_record == nullptr)
        return new CCursor(static_cast<Win::HCURSOR>(nullptr));
    return new CCursor(m_record, ShareTag{});
}

// Only this cursor moves to the new handle; its clones keep the old record. The handle must not
// already belong to a record, or it would be destroyed twice.
void CCursor::SetHandle(Win::HCURSOR handle)
{
    m_record.reset();
    m_record = std::make_shared<Record>(handle);
}

// ---- CResourcesManager

CResourcesManager::~CResourcesManager()
{
    // The members are still alive in the destructor's body, so the purge can take the lock and
    // reach the graphics manager.
    Purge(true);
}

ICursor* CResourcesManager::GetCursor(const char* path)
{
    // Held over lookup, load and insertion, so two threads asking for the same path do not both
    // load the file.
    Core::CLockGuard guard(m_lock);
    if (path == nullptr || *path == '\0')
        return nullptr;
    // The key is the path exactly as passed, so two spellings of one file are loaded and cached
    // separately.
    auto it = m_cursors.find(path);
    if (it != m_cursors.end())
        return it->second->Clone();
    Win::HCURSOR handle = Win::LoadCursorFromFileA(path);
    if (handle == nullptr)
        return nullptr;
    auto* cursor = new CCursor(handle);
    // The cache keeps a clone and the caller gets the original; both share one record, so either
    // may go first.
    m_cursors.emplace(path, std::unique_ptr<ICursor>(cursor->Clone()));
    return cursor;
}

// Takes no lock itself: Purge and Trim call it with m_lock held.
void CResourcesManager::ClearCursors()
{
    m_cursors.clear();
}

void CResourcesManager::Purge(bool all)
{
    Core::CLockGuard guard(m_lock);
    m_graphics.Purge(all);
    ClearCursors();
}

void CResourcesManager::Trim()
{
    Core::CLockGuard guard(m_lock);
    m_graphics.Trim();
    ClearCursors();
}

int CResourcesManager::GetCachedCursorCount()
{
    Core::CLockGuard guard(m_lock);
    return static_cast<int>(m_cursors.size());
}

// ---- CResourcesManagerProxy

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager* parent)
    : m_parent(parent), m_graphics(&parent->GetGraphicResourcesManager())
{
}

CResourcesManagerProxy::~CResourcesManagerProxy()
{
    // The skin's own images go completely, but the parent is purged with false because other skins
    // may share it. The parent is called here, so it must outlive its proxies.
    m_graphics.Purge(true);
    m_parent->Purge(false);
}

void CResourcesManagerProxy::Purge(bool all)
{
    m_graphics.Purge(all);
    m_parent->Purge(false);
}

void CResourcesManagerProxy::Trim()
{
    m_graphics.Trim();
    m_parent->Purge(false);
}

IResourcesManager& GetResourcesManager()
{
    // Built on the first call and destroyed at process exit, so proxies on top of it must be gone
    // by then.
    static CResourcesManager manager;
    return manager;
}

// ---- system cursors

namespace {

// The open hand: '#' black, '.' white, anything else transparent; hot spot in the palm.
constexpr int kHandSize = 32;
constexpr int kHandHotX = 8, kHandHotY = 9;
// Sixteen rows of 16 characters fill the top left quarter of the cursor. OpenHandCursorFile reads
// 16 characters from each row without checking its length, so none may be shorter.
const char* const kOpenHand[] = {
    "      ##        ", "   ##.#..##     ", "  #..##..#..#   ", "  #..##..#..# # ",
    "   #..#..#..##.#", "   #..#..#..#..#", " ## #..........#", "#..##.........# ",
    "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #.......#   ", "     #......#   ", "     #......#   ",
};

// Low byte first, as the cursor format stores numbers: 0x1234 becomes 34 12. PutDword keeps the
// same order by writing its low word first.
void PutWord(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutDword(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

// A 32 x 32 monochrome cursor file: colour bits (1 white) and the transparency mask (1 see-through),
// rows from the bottom.
std::vector<std::uint8_t> OpenHandCursorFile()
{
    constexpr int rowBytes = kHandSize / 8;
    std::vector<std::uint8_t> colour(rowBytes * kHandSize, 0), mask(rowBytes * kHandSize, 0xFF);
    const int rows = static_cast<int>(sizeof kOpenHand / sizeof kOpenHand[0]);
    for (int y = 0; y < kHandSize; ++y)
        for (int x = 0; x < kHandSize; ++x) {
            const char c = y < rows && x < 16 ? kOpenHand[y][x] : ' ';
            // Rows are stored bottom up and the leftmost pixel is the highest bit. The '#' at x 6,
            // y 0 lands in byte 31 * 4 + 0 = 124 with bit 0x80 >> 6 = 0x02.
            const std::size_t at = static_cast<std::size_t>((kHandSize - 1 - y) * rowBytes + x / 8);
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (c == '#' || c == '.')
                mask[at] &= static_cast<std::uint8_t>(~bit);
            if (c == '.')
                colour[at] |= bit;
        }
    // Header, two palette entries and two bit planes of 128 bytes each: 40 + 8 + 256 = 304.
    const std::uint32_t imageSize = 40 + 8 + 2 * static_cast<std::uint32_t>(colour.size());
    std::vector<std::uint8_t> file;
    PutWord(file, 0);
    PutWord(file, 2);
    PutWord(file, 1);
    file.push_back(kHandSize);
    file.push_back(kHandSize);
    file.push_back(2);
    file.push_back(0);
    // In a cursor file the hot spot takes the two words that an icon uses for planes and bit
    // depth.
    PutWord(file, kHandHotX);
    PutWord(file, kHandHotY);
    PutDword(file, imageSize);
    // The image starts after the 6-byte file header and the single 16-byte directory entry.
    PutDword(file, 22);
    PutDword(file, 40);
    PutDword(file, kHandSize);
    // The height counts the colour rows and the mask rows together, hence twice the visible one.
    PutDword(file, 2 * kHandSize);
    PutWord(file, 1);
    PutWord(file, 1);
    // Six zero fields fill the image header up to the 40 bytes it declares.
    for (int i = 0; i < 6; ++i)
        PutDword(file, 0);
    // The palette order gives the colour bits their meaning: 0 picks black, 1 picks white.
    PutDword(file, 0x000000);
    PutDword(file, 0xFFFFFF);
    file.insert(file.end(), colour.begin(), colour.end());
    file.insert(file.end(), mask.begin(), mask.end());
    return file;
}

// Loaded once through a temporary file, as any cursor file is; kept for the life of the process.
Win::HCURSOR LoadOpenHandCursor()
{
    std::string path;
    if (!Platform::CreateTempFile("CUR", path))
        return nullptr;
    const std::vector<std::uint8_t> bytes = OpenHandCursorFile();
    {
        // The inner scope closes the stream, so the bytes are on file before the cursor is loaded
        // from it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Win::HCURSOR cursor = Win::LoadCursorFromFileA(path.c_str());
    (void)Platform::DeleteFile(path.c_str());
    return cursor;
}

} // namespace

ICursor* CreateSystemCursor(int index)
{
    // The order must match SystemCursor, whose value is the index here. The open hand, 13, has no
    // entry and is handled before the range check.
    static const Win::LPCSTR kIds[] = {Win::IDC_ARROW,    Win::IDC_HAND,     Win::IDC_CROSS,  Win::IDC_WAIT,
                                       Win::IDC_UPARROW,  Win::IDC_SIZEALL,  Win::IDC_SIZEWE, Win::IDC_SIZENS,
                                       Win::IDC_SIZENWSE, Win::IDC_SIZENESW, Win::IDC_NO,     Win::IDC_APPSTARTING,
                                       Win::IDC_IBEAM};
    if (index == kCursorOpenHand) {
        // The static cursor holds one share of the record, so callers deleting their clones do not
        // destroy the handle. A failed load is remembered too: later calls answer null without
        // trying again.
        static CCursor openHand(LoadOpenHandCursor());
        return openHand.GetHandle() != nullptr ? openHand.Clone() : nullptr;
    }
    if (index < 0 || index >= static_cast<int>(sizeof kIds / sizeof kIds[0]))
        return nullptr;
    Win::HCURSOR handle = Win::LoadCursorA(nullptr, kIds[index]);
    return handle != nullptr ? new CCursor(handle) : nullptr;
}

} // namespace Tessik::GUI
