// LoadImage of .bmp files (depths, row orders, colour tables, bit fields, bad files) and of .cur files
// (the image nearest the size asked for, its hot spot and pixels), from fixtures written by the test.
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessik::Win;

namespace {

using BmpBytes = std::vector<std::uint8_t>;

// Low byte first, so fixtures are little-endian on any host; bits above the low 16 are dropped.
// 0x1234 becomes 34 12.
void Put16(BmpBytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first: 0x80FF0000 is stored as 00 00 FF 80, which a 32-bit pixel reads as blue 0, green
// 0, red FF, alpha 80.
void Put32(BmpBytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Replaces an existing file of that name, so a test can reuse one name in a loop. The stream is a
// temporary that closes at the end of its statement, so the bytes are written out before the path
// is handed back.
std::string Write(const std::string& name, const BmpBytes& bytes)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A 40-byte info header.
void PutInfo(BmpBytes& b, int width, int height, int bits, DWORD compression, DWORD colours)
{
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    // A negative height goes out in two's complement: -2 becomes 0xFFFFFFFE, which the loader
    // reads back as a signed value meaning rows from the top.
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    Put32(b, compression);
    for (int i = 0; i < 3; ++i)
        Put32(b, 0);
    // The count keeps the colour table short: kPicture has 6 distinct colours, so at 8 bits 6
    // entries follow instead of 256.
    Put32(b, colours);
    Put32(b, 0);
}

// A .bmp of the given pixels (rows from the top), encoded at the given depth.
BmpBytes Bmp(const std::vector<std::vector<COLORREF>>& pixels, int bits, bool topDown)
{
    // Needs at least one row, and rows as long as the first.
    const int width = static_cast<int>(pixels[0].size());
    const int height = static_cast<int>(pixels.size());
    std::vector<COLORREF> palette;
    // Colours enter the table in order of first appearance, and a pixel's index is its colour's
    // place there. Above 8 bits the table stays empty and the index worked out below goes unused.
    if (bits <= 8)
        for (const auto& row : pixels)
            for (COLORREF c : row)
                if (std::find(palette.begin(), palette.end(), c) == palette.end())
                    palette.push_back(c);
    const DWORD compression = bits == 16 ? BI_BITFIELDS : BI_RGB;
    BmpBytes info;
    PutInfo(info, width, topDown ? -height : height, bits, compression, static_cast<DWORD>(palette.size()));
    // Bit-field masks for red, green and blue (5-6-5) sit between header and pixels and push the
    // pixel data 12 bytes further on.
    if (bits == 16)
        for (DWORD mask : {0xF800u, 0x07E0u, 0x001Fu})
            Put32(info, mask);
    // COLORREF holds red in its low byte, while a table entry is stored blue, green, red, zero.
    // Hence the swap: RGB(255, 0, 0) is 0x0000FF and is written as 00 00 FF 00.
    for (COLORREF c : palette)
        Put32(info, GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16);
    // Rows are padded to 4 bytes. Three pixels at 24 bits need 72 bits: (72 + 31) / 32 * 4 = 12
    // bytes, 9 of pixels and 3 of padding.
    const int stride = (width * bits + 31) / 32 * 4;
    BmpBytes data(static_cast<std::size_t>(stride * height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store picture row 0 last; with two rows, y = 0 lands in stored row 1.
        std::uint8_t* row = data.data() + (topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const auto index = static_cast<unsigned>(std::find(palette.begin(), palette.end(), c) - palette.begin());
            switch (bits) {
            case 1:
                // The leftmost pixel takes the highest bit. The OR relies on the zeroed buffer and
                // on at most two colours, as an index of 2 would spill into the neighbouring
                // pixel.
                row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
                break;
            case 4:
                // The even pixel takes the high half of the byte, the odd one the low half.
                row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(index);
                break;
            case 16: {
                // Packs 5-6-5 by dropping low bits: RGB(255, 0, 255) gives 31 << 11 | 31 = 0xF81F.
                // kPicture uses channels of 0 and 255, so nothing is lost that an exact comparison
                // would miss.
                const unsigned v = (GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3;
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            default:
                row[x * (bits / 8)] = GetBValue(c);
                row[x * (bits / 8) + 1] = GetGValue(c);
                row[x * (bits / 8) + 2] = GetRValue(c);
                if (bits == 32)
                    row[x * 4 + 3] = 0xFF;
            }
        }
    }
    BmpBytes file{'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(14 + info.size() + data.size()));
    Put32(file, 0);
    // Offset of the pixels from the start of the file: 14 + 40 = 54 at 24 bits, 14 + 52 = 66 with
    // the masks, 14 + 40 + 24 = 78 at 8 bits with six colours.
    Put32(file, static_cast<std::uint32_t>(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The rows differ and red and blue sit at opposite ends, so a flipped picture or swapped channels
// fails the comparison.
const std::vector<std::vector<COLORREF>> kPicture = {
    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
    {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 255)},
};

TEST(LoadImage, BmpFilesOfEveryDepth)
{
    struct Case
    {
        int bits;
        bool topDown;
    };
    const Case cases[] = {{1, false},  {4, true},   {8, false}, {8, true},
                          {16, false}, {24, false}, {24, true}, {32, false}};
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits" << (c.topDown ? " top down" : ""));
        // 1 bit holds two colours only.
        const auto picture =
            c.bits == 1 ? std::vector<std::vector<COLORREF>>{{0, 0xFFFFFF, 0}, {0xFFFFFF, 0, 0}} : kPicture;
        const std::string path = Write("image.bmp", Bmp(picture, c.bits, c.topDown));
        // Loads the same file both ways: as a DIB section, which keeps the file's depth and row
        // order, and as a device bitmap of 32 bits without reachable bits.
        for (const UINT flags : {LR_LOADFROMFILE | LR_CREATEDIBSECTION, LR_LOADFROMFILE}) {
            auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags));
            ASSERT_NE(bitmap, nullptr);
            DIBSECTION section;
            const int got = GetObjectW(bitmap, sizeof section, &section);
            if (flags & LR_CREATEDIBSECTION) {
                ASSERT_EQ(got, static_cast<int>(sizeof section));
                EXPECT_EQ(section.dsBm.bmBitsPixel, c.bits);
                EXPECT_EQ(section.dsBmih.biHeight, c.topDown ? -2 : 2);
                EXPECT_NE(section.dsBm.bmBits, nullptr);
            } else {
                EXPECT_EQ(section.dsBm.bmBitsPixel, 32) << "a device bitmap";
                EXPECT_EQ(section.dsBm.bmBits, nullptr);
            }
            HGDIOBJ old = SelectObject(dc, bitmap);
            // GetPixel counts rows from the top whatever the storage order, so one expected
            // picture serves both orders.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(GetPixel(dc, x, y), picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                        << x << "," << y;
            // The bitmap has to leave the device context before it is deleted.
            SelectObject(dc, old);
            DeleteObject(bitmap);
        }
    }
    DeleteDC(dc);
}

TEST(LoadImage, BadBmpFilesGiveNothing)
{
    const BmpBytes good = Bmp(kPicture, 24, false);
    // The good file has 54 + 2 * 12 = 78 bytes. The one cut off is mere row padding, yet the file
    // must still be refused.
    BmpBytes truncated(good.begin(), good.end() - 1);
    BmpBytes rle = good;
    rle[14 + 16] = 1; // BI_RLE8
    BmpBytes notBmp = good;
    notBmp[0] = 'X';
    BmpBytes hugeHeader = good;
    // Low byte of the info header's size: 40 becomes 255, which reaches far past the end of the
    // 78-byte file.
    hugeHeader[14] = 0xFF;
    for (const BmpBytes& bad : {truncated, rle, notBmp, hugeHeader, BmpBytes{'B', 'M'}}) {
        const std::string path = Write("bad.bmp", bad);
        EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION),
                  nullptr);
    }
    EXPECT_EQ(LoadImageA(nullptr, (testing::TempDir() + "missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    const std::string path = Write("good.bmp", good);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr) << "resources are not carried";
    // A UTF-16 name of a UTF-8 file.
    const std::string accented = Write("caf\xC3\xA9.bmp", good);
    // The last 9 bytes are the UTF-8 name: 3 letters, 2 bytes for the accented one and 4 for the
    // extension. The directory before them is widened byte by byte, which holds for ASCII paths.
    const std::u16string wide = std::u16string(accented.begin(), accented.end() - 9) + u"caf\u00e9.bmp";
    HANDLE image = LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(image, nullptr);
    DeleteObject(image);
}

// One image of a .cur file: its directory entry's fields and its bytes.
struct CurImage
{
    int width;
    int hotX, hotY;
    BmpBytes data;
};

// Writes a 6-byte header, 16 bytes of directory per image, then the image data in directory order,
// which the running offset depends on. With three images the first data starts at 6 + 48 = 54.
BmpBytes Cur(const std::vector<CurImage>& images)
{
    BmpBytes file;
    Put16(file, 0);
    // Type 2 marks cursors and 1 icons; in a cursor's entries the two words after the reserved
    // byte are the hot spot.
    Put16(file, 2);
    Put16(file, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const CurImage& image : images) {
        file.push_back(static_cast<std::uint8_t>(image.width));
        file.push_back(static_cast<std::uint8_t>(image.width));
        file.push_back(0);
        file.push_back(0);
        Put16(file, static_cast<unsigned>(image.hotX));
        Put16(file, static_cast<unsigned>(image.hotY));
        Put32(file, static_cast<std::uint32_t>(image.data.size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(image.data.size());
    }
    for (const CurImage& image : images)
        file.insert(file.end(), image.data.begin(), image.data.end());
    return file;
}

// 32x32, 1 bit: a black 8x8 square with a white centre at (12, 12), the rest masked out.
BmpBytes MonoCursor()
{
    BmpBytes b;
    // The header gives twice the height, 64 for 32 rows, because the colour rows and the mask rows
    // are counted together.
    PutInfo(b, 32, 64, 1, BI_RGB, 2);
    Put32(b, 0x000000);
    Put32(b, 0xFFFFFF);
    // 32 pixels at one bit make 4 bytes a row, 128 for each plane. The mask starts with every bit
    // set, which is transparent; a cleared bit shows the colour.
    BmpBytes colour(128), mask(128, 0xFF);
    for (int y = 12; y < 20; ++y) {
        // Both planes are stored bottom up: y = 12 is stored row 19.
        const int row = 31 - y;
        for (int x = 12; x < 20; ++x) {
            mask[static_cast<std::size_t>(row * 4 + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
            // White covers 14 to 17 both ways, so (13, 13) is black, (15, 15) white and (0, 0)
            // transparent, the three points the cursor test reads.
            if (x >= 14 && x < 18 && y >= 14 && y < 18)
                colour[static_cast<std::size_t>(row * 4 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    b.insert(b.end(), colour.begin(), colour.end());
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

// 24x24, 32 bits with alpha: half-transparent red everywhere.
BmpBytes AlphaCursor()
{
    BmpBytes b;
    PutInfo(b, 24, 48, 32, BI_RGB, 0);
    for (int i = 0; i < 24 * 24; ++i)
        Put32(b, 0x80FF0000);
    // The one-bit mask still follows the colours: 24 bits pad to 4 bytes a row, 96 zero bytes in
    // all. Transparency comes from the alpha channel.
    b.insert(b.end(), static_cast<std::size_t>(4 * 24), 0);
    return b;
}

// cairo may deliver the PNG in several pieces, so each call adds to the vector that closure points
// to.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<BmpBytes*>(closure)->insert(static_cast<BmpBytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// 16x16 PNG: opaque blue.
BmpBytes PngCursor()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    BmpBytes png;
    cairo_surface_write_to_png_stream(surface, Append, &png);
    cairo_surface_destroy(surface);
    return png;
}

TEST(LoadImage, CursorFilesByNearestSize)
{
    const std::string path =
        Write("three.cur", Cur({{16, 1, 2, PngCursor()}, {24, 3, 4, AlphaCursor()}, {32, 15, 15, MonoCursor()}}));
    struct Case
    {
        int size;
        UINT flags;
        int width, hotX, hotY;
        std::uint32_t pixel00, pixel1313, pixel1515;
    };
    // Size 22 is 2 away from 24 but 6 from 16, so the 24 image wins. Pixels are premultiplied
    // ARGB: red FF at alpha 80 comes out as 0x80800000.
    const Case cases[] = {
        {0, LR_LOADFROMFILE | LR_DEFAULTSIZE, 32, 15, 15, 0x00000000, 0xFF000000, 0xFFFFFFFF},
        {16, LR_LOADFROMFILE, 16, 1, 2, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF},
        {22, LR_LOADFROMFILE, 24, 3, 4, 0x80800000, 0x80800000, 0x80800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto cursor = static_cast<HCURSOR>(LoadImageA(nullptr, path.c_str(), IMAGE_CURSOR, c.size, c.size, c.flags));
        ASSERT_NE(cursor, nullptr);
        CursorInfo info;
        ASSERT_TRUE(GetCursorInfoOf(cursor, &info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.hotSpotX, c.hotX);
        EXPECT_EQ(info.hotSpotY, c.hotY);
        CursorImage image;
        ASSERT_TRUE(GetCursorImage(cursor, &image));
        ASSERT_EQ(image.argb.size(), static_cast<std::size_t>(c.width * c.width));
        EXPECT_EQ(image.argb[0], c.pixel00);
        EXPECT_EQ(image.argb[13 * static_cast<std::size_t>(c.width) + 13], c.pixel1313);
        EXPECT_EQ(image.argb[15 * static_cast<std::size_t>(c.width) + 15], c.pixel1515);
        EXPECT_TRUE(DestroyCursor(cursor));
    }

    // The 32x32 one-bit cursor alone: the usual 326 bytes.
    const BmpBytes mono = Cur({{32, 15, 15, MonoCursor()}});
    // 6 + 16 for the directory, 40 + 8 for header and two colours, 128 + 128 for the planes.
    EXPECT_EQ(mono.size(), 326u);
    const std::string monoPath = Write("mono.cur", mono);
    const std::u16string wide(monoPath.begin(), monoPath.end());
    HCURSOR cursor = LoadCursorFromFileW(wide.c_str());
    CursorInfo info;
    ASSERT_TRUE(GetCursorInfoOf(cursor, &info));
    EXPECT_EQ(info.hotSpotX, 15);
    DestroyCursor(cursor);
    CursorImage system;
    EXPECT_FALSE(GetCursorImage(LoadCursorA(nullptr, IDC_ARROW), &system)) << "the back end draws system cursors";

    // The cut falls in the mask, while the directory entry still claims the full 304 bytes.
    BmpBytes truncated(mono.begin(), mono.end() - 10);
    BmpBytes icon = mono;
    // Turns the type field from cursor into icon and leaves the rest intact.
    icon[2] = 1;
    for (const BmpBytes& bad : {truncated, icon})
        EXPECT_EQ(LoadImageA(nullptr, Write("bad.cur", bad).c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
}

} // namespace
