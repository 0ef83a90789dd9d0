// The open-hand cursor this library carries: a 32x32 two-colour cursor file of 328 bytes (hot spot at
// 15, 15; black outline, white fill), loaded once through a temporary file and kept for the process.
#include "gui/Win32Helpers.h"

#include "platform/kernel/FileSystem.h"
#include "platform/win/Cursor.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Tessik::GUI {

namespace {

constexpr int kSize = 32;
constexpr int kHotSpot = 15;

// The hand: palm, four fingers and the thumb.
bool InsideHand(int x, int y)
{
    if (x >= 9 && x <= 23 && y >= 14 && y <= 27)
        return true;
    // The finger columns start at x = 9, 13, 17 and 21 and are three pixels wide. The gaps at 12,
    // 16 and 20 keep the fingers apart, and the outline fills them.
    for (int finger = 0; finger < 4; ++finger) {
        const int left = 9 + finger * 4;
        const int top = finger == 1 || finger == 2 ? 4 : 6;
        if (x >= left && x <= left + 2 && y >= top && y <= 14)
            return true;
    }
    // The thumb slants: each two steps left of x = 9 lower it by one pixel, so it spans y 13 to 19
    // at x = 9 and 15 to 21 at x = 4.
    return x >= 4 && x <= 9 && y >= 13 + (9 - x) / 2 && y <= 19 + (9 - x) / 2;
}

bool OnOutline(int x, int y)
{
    if (InsideHand(x, y))
        return false;
    // Only the four direct neighbours count, so a pixel that touches the hand just at a corner
    // stays transparent.
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        if (x + dx >= 0 && x + dx < kSize && y + dy >= 0 && y + dy < kSize && InsideHand(x + dx, y + dy))
            return true;
    return false;
}

// Stores the low byte first, as the file format requires, and advances the caller's pointer so
// that successive calls append.
void Put16(std::uint8_t*& out, std::uint16_t value)
{
    *out++ = static_cast<std::uint8_t>(value & 0xFF);
    *out++ = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t*& out, std::uint32_t value)
{
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

} // namespace

std::array<std::uint8_t, 328> MakeOpenHandCursorFile()
{
    std::array<std::uint8_t, 328> file{};
    std::uint8_t* out = file.data();
    constexpr std::uint32_t kMaskBytes = kSize * kSize / 8;
    Put16(out, 0);
    Put16(out, 2); // a cursor
    Put16(out, 1);
    *out++ = kSize;
    *out++ = kSize;
    *out++ = 2;
    *out++ = 0;
    Put16(out, kHotSpot);
    Put16(out, kHotSpot);
    Put32(out, 40 + 8 + 2 * kMaskBytes);
    // The image data starts after the 6-byte file header and this 16-byte entry.
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, kSize);
    // The header counts both bitmaps stacked, so the height is 64 for a 32-pixel cursor.
    Put32(out, kSize * 2); // image and mask
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, 0);
    Put32(out, 2 * kMaskBytes);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    Put32(out, 0x00000000); // black
    Put32(out, 0x00FFFFFF); // white
    std::uint8_t* image = out;
    std::uint8_t* mask = out + kMaskBytes;
    // Rows from the bottom up; a set mask bit is transparent.
    for (int row = 0; row < kSize; ++row) {
        const int y = kSize - 1 - row;
        for (int x = 0; x < kSize; ++x) {
            // Each row takes 4 bytes, with the leftmost pixel in the highest bit: x = 10 falls in
            // the row's byte 1, bit 0x20.
            const int index = row * 4 + x / 8;
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            // White sets only the image bit and transparent only the mask bit. An outline pixel
            // sets neither, which gives opaque black.
            if (InsideHand(x, y))
                image[index] |= bit;
            else if (!OnOutline(x, y))
                mask[index] |= bit;
        }
    }
    return file;
}

Win::HCURSOR GetOpenHandCursor()
{
    // The initialiser runs once, even with concurrent first callers. A failure is kept too: later
    // calls return null without another try.
    static const Win::HCURSOR cursor = [] {
        std::string path;
        if (!Platform::CreateTempFile("CUR", path))
            return Win::HCURSOR(nullptr);
        const auto bytes = MakeOpenHandCursorFile();
        Win::HCURSOR loaded = nullptr;
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            // Closing flushes the buffered bytes, so it must succeed before the cursor is loaded
            // from the path.
            if (std::fclose(file) == 0 && written)
                loaded = Win::LoadCursorFromFileA(path.c_str());
        }
        (void)Platform::DeleteFile(path.c_str());
        return loaded;
    }();
    return cursor;
}

} // namespace Tessik::GUI
