// LoadImage from files: our own .bmp reader (every uncompressed depth, core and extended headers) and
// the .cur reader of the cursor code.
#include "platform/win/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Tessik::Win {

using namespace Detail;

namespace {

constexpr std::size_t kFileHeader = 14;

// Little-endian: bytes 0x28 0x01 give 0x0128, or 296. There is no bounds check, so the caller must
// have made sure that at + 1 lies within the file.
std::uint32_t Read16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return Read16(b, at) | (Read16(b, at + 2) << 16);
}

std::vector<std::uint8_t> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Laid out like a BITMAPINFO with room for a full 256-entry table. ReadBmp casts it to one, so the
// colours must directly follow the header.
struct Info
{
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// A DIB section of the file's depth and row order; null for anything malformed or compressed.
HBITMAP ReadBmp(const std::vector<std::uint8_t>& file)
{
    // 26 bytes hold the file header and the smallest info header, which keeps the fixed reads
    // below, up to offset 17, inside the file.
    if (file.size() < kFileHeader + 12 || file[0] != 'B' || file[1] != 'M')
        return nullptr;
    const std::uint32_t offBits = Read32(file, 10);
    const std::uint32_t headerSize = Read32(file, kFileHeader);
    // The whole header must lie in the file, so the field reads that follow need no checks of
    // their own. The subtraction cannot wrap after the size test above.
    if (headerSize < 12 || headerSize > file.size() - kFileHeader)
        return nullptr;
    // The parentheses zero the record: a core header, which has no compression field, then reads
    // as BI_RGB, and colours missing from a short table stay black.
    auto info = std::make_unique<Info>();
    BITMAPINFOHEADER& h = info->header;
    const bool core = headerSize == 12;
    std::size_t at = kFileHeader;
    if (core) {
        h.biWidth = static_cast<LONG>(Read16(file, at + 4));
        h.biHeight = static_cast<std::int16_t>(Read16(file, at + 6));
        h.biPlanes = static_cast<WORD>(Read16(file, at + 8));
        h.biBitCount = static_cast<WORD>(Read16(file, at + 10));
    } else {
        // Sizes from 13 to 39 fit neither layout; the fields read below reach up to byte 36 of the
        // header.
        if (headerSize < 40)
            return nullptr;
        h.biWidth = static_cast<LONG>(Read32(file, at + 4));
        h.biHeight = static_cast<LONG>(Read32(file, at + 8));
        h.biPlanes = static_cast<WORD>(Read16(file, at + 12));
        h.biBitCount = static_cast<WORD>(Read16(file, at + 14));
        h.biCompression = Read32(file, at + 16);
        h.biClrUsed = Read32(file, at + 32);
    }
    at += headerSize;
    DWORD masks[3] = {};
    if (h.biCompression == BI_BITFIELDS) {
        // After a 40-byte header the masks follow it; longer headers hold them.
        const std::size_t maskAt = headerSize == 40 ? at : kFileHeader + 40;
        if (maskAt + 12 > file.size())
            return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = Read32(file, maskAt + 4 * static_cast<std::size_t>(i));
        // The colour table, if there is one, starts after these three masks.
        if (headerSize == 40)
            at += 12;
    } else if (h.biCompression != BI_RGB) {
        return nullptr;
    }
    if (h.biBitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.biBitCount;
        // A 4-bit file has up to 16 colours: biClrUsed of 10 reads 10 entries, while 0 or anything
        // above 16 reads 16.
        const std::size_t count = h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
        // Core headers store three bytes per colour, the others four. Both start with blue, green
        // and red, the order of RGBQUAD's fields.
        const std::size_t entry = core ? 3 : 4;
        // Some writers leave the table short of a full one.
        for (std::size_t i = 0; i < count && at + entry <= offBits && at + entry <= file.size(); ++i, at += entry)
            info->colours[i] = RGBQUAD{file[at], file[at + 1], file[at + 2], 0};
        h.biClrUsed = static_cast<DWORD>(count);
    }
    // CreateDIBSection finds the masks right after the header.
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(info->colours, masks, sizeof masks);
    if (h.biWidth <= 0 || h.biHeight == 0)
        return nullptr;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes for 9 bytes of pixels. The 64-bit type keeps width times depth from overflowing.
    const long long stride = (static_cast<long long>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    // A negative height means top-down rows. Widening before the negation matters for the lowest
    // LONG, which has no positive counterpart in 32 bits.
    const long long rows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    // The offset is tested first so that the unsigned subtraction cannot wrap.
    if (offBits > file.size() || stride * rows > static_cast<long long>(file.size() - offBits))
        return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.get()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // The section was created with the file's width, depth and signed height, so its rows have the
    // same padding and order and can be copied in one piece.
    std::memcpy(bits, file.data() + offBits, static_cast<std::size_t>(stride * rows));
    return bitmap;
}

// A 32-bit device bitmap with the pixels of a DIB section.
HBITMAP ToDeviceBitmap(HBITMAP dib)
{
    BITMAP record;
    GetObjectW(dib, sizeof record, &record);
    HDC screen = GetDC(nullptr);
    HBITMAP device = CreateCompatibleBitmap(screen, record.bmWidth, record.bmHeight);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, dib);
    HGDIOBJ oldTo = SelectObject(to, device);
    BitBlt(to, 0, 0, record.bmWidth, record.bmHeight, from, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs before anything is deleted: a DC's selection holds an object,
    // and deleting a held one only marks it until the last release.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    // Takes over the DIB section: the caller's handle is gone after this call and only the
    // returned bitmap remains.
    DeleteObject(dib);
    return device;
}

} // namespace

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT flags)
{
    // Resources are not carried: files only.
    if (!(flags & LR_LOADFROMFILE) || !name || IS_INTRESOURCE(name))
        return nullptr;
    switch (type) {
    case IMAGE_BITMAP: {
        HBITMAP bitmap = ReadBmp(ReadFile(name));
        // A failed read returns null here as well. The requested width and height are not applied
        // to bitmaps, only to cursors.
        if (!bitmap || (flags & LR_CREATEDIBSECTION))
            return bitmap;
        return ToDeviceBitmap(bitmap);
    }
    case IMAGE_CURSOR: {
        // Cursors get one square size: 32 by default or when both dimensions are 0, otherwise the
        // larger one, so 0 by 48 asks for 48.
        const int size = (flags & LR_DEFAULTSIZE) || (width == 0 && height == 0) ? 32 : std::max(width, height);
        return LoadCursorFile(name, size);
    }
    default:
        return nullptr;
    }
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    // Has to come before the conversion, which would otherwise read a string at an address that is
    // really a small integer id.
    if (!name || IS_INTRESOURCE(reinterpret_cast<LPCSTR>(name)))
        return nullptr;
    const std::string path = ToUtf8(name, -1);
    return LoadImageA(instance, path.c_str(), type, width, height, flags);
}

HCURSOR LoadCursorFromFileW(LPCWSTR path)
{
    if (!path)
        return nullptr;
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // during the call.
    return LoadCursorFromFileA(ToUtf8(path, -1).c_str());
}

} // namespace Tessik::Win
