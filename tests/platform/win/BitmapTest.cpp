// Bitmaps: DIB section depths and row orders as the pixel memory shows them, blits and raster
// operations, AlphaBlend of premultiplied pixels, GetDIBits/SetDIBits and CreateBitmap.
#include "platform/win/GdiDetail.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Tessik::Win;

namespace {

// BITMAPINFO with room for a 256-entry colour table.
struct Info
{
    // Must match the start of BITMAPINFO, header first and colours right behind it, because a
    // pointer to this record is cast to BITMAPINFO*.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// A positive height gives a bottom-up bitmap, a negative one a top-down bitmap. *memory receives
// the address of the pixels, which belong to the bitmap and are gone once it is deleted. The
// tables tie index to colour: a set bit is white at 1 bit, and index n is the grey (n, n, n) at 8
// bits.
HBITMAP MakeDib(int width, int height, int bits, void** memory)
{
    Info info;
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biBitCount = static_cast<WORD>(bits);
    if (bits == 1) {
        info.colours[0] = RGBQUAD{0, 0, 0, 0};
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
    }
    for (int i = 0; bits == 8 && i < 256; ++i)
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, memory, nullptr, 0);
}

// A memory DC with a bitmap selected; deletes both.
struct Selected
{
    explicit Selected(HBITMAP b) : bitmap(b), dc(CreateCompatibleDC(nullptr)) { old = SelectObject(dc, bitmap); }
    ~Selected()
    {
        // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old = nullptr;
};

void FillAll(HDC dc, int width, int height, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{0, 0, width, height};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

TEST(Bitmap, DibSectionDepthsAndRowOrders)
{
    struct Case
    {
        int bits;
        int stride;                      // of a 3-pixel row
        std::vector<std::uint8_t> white; // the bytes of one white pixel at x = 2 (bit 5 for 1 bit)
        int whiteOffset;
    };
    // Rows are padded to 4 bytes: at 24 bits three pixels take 9 bytes and the stride is 12. The
    // offset is that of x = 2, so 2 * 3 = 6 at 24 bits. At 1 bit the leftmost pixel is the high
    // bit, which makes x = 2 the mask 0x80 >> 2 = 0x20. White at 16 bits is 0x7FFF, five bits a
    // channel, low byte first.
    const Case cases[] = {
        {1, 4, {0x20}, 0},
        {8, 4, {0xFF}, 2},
        {16, 8, {0xFF, 0x7F}, 4},
        {24, 12, {0xFF, 0xFF, 0xFF}, 6},
        {32, 12, {0xFF, 0xFF, 0xFF, 0xFF}, 8},
    };
    for (const Case& c : cases) {
        for (const int height : {-2, 2}) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, height " << height);
            void* memory = nullptr;
            HBITMAP bitmap = MakeDib(3, height, c.bits, &memory);
            ASSERT_NE(bitmap, nullptr);
            ASSERT_NE(memory, nullptr);
            DIBSECTION section;
            ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
            EXPECT_EQ(section.dsBm.bmBits, memory);
            EXPECT_EQ(section.dsBm.bmBitsPixel, c.bits);
            EXPECT_EQ(section.dsBm.bmWidthBytes, c.stride);
            EXPECT_EQ(section.dsBm.bmHeight, 2);
            EXPECT_EQ(section.dsBmih.biHeight, height);

            Selected s(bitmap);
            FillAll(s.dc, 3, 2, RGB(0, 0, 0));
            // The top row is the first in memory top down, the last bottom up.
            EXPECT_EQ(SetPixel(s.dc, 2, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
            auto* bytes = static_cast<std::uint8_t*>(memory);
            // Byte offsets of the two rows. Bottom up at 24 bits the top row starts at 12, so the
            // white pixel at x = 2 is at bytes 18 to 20.
            const int top = height < 0 ? 0 : c.stride;
            const int bottom = height < 0 ? c.stride : 0;
            EXPECT_EQ(
                std::vector<std::uint8_t>(bytes + top + c.whiteOffset, bytes + top + c.whiteOffset + c.white.size()),
                c.white);
            // The other row must still be zero, padding included. At 32 bits the fourth byte of
            // each pixel, at 3, 7 and 11, is skipped because it holds no colour.
            for (int i = 0; i < c.stride; ++i)
                EXPECT_EQ(c.bits == 32 && i % 4 == 3 ? 0 : bytes[bottom + i], 0) << "byte " << i;

            // Written straight into memory, read back through the DC.
            std::memcpy(bytes + bottom + c.whiteOffset, c.white.data(), c.white.size());
            // No call announces the write to memory, so the read must reflect the bytes as they
            // are now.
            EXPECT_EQ(GetPixel(s.dc, 2, 1), RGB(255, 255, 255));
            EXPECT_EQ(GetPixel(s.dc, 0, 1), RGB(0, 0, 0));
            EXPECT_EQ(GetPixel(s.dc, 3, 0), CLR_INVALID);
        }
    }
}

TEST(Bitmap, EightBitColourTableAndBadHeaders)
{
    Info info;
    info.header.biWidth = 2;
    info.header.biHeight = -1;
    info.header.biBitCount = 8;
    info.header.biClrUsed = 2;
    info.colours[0] = RGBQUAD{0, 0, 255, 0}; // red
    info.colours[1] = RGBQUAD{255, 0, 0, 0}; // blue
    void* memory = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    static_cast<std::uint8_t*>(memory)[1] = 1;
    {
        Selected s(bitmap);
        EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(s.dc, 1, 0), RGB(0, 0, 255));
        // Drawing maps to the nearest table entry.
        SetPixel(s.dc, 0, 0, RGB(10, 0, 200));
        // The squared distance of (10, 0, 200) is 245 * 245 + 200 * 200 = 100025 to red and 10 *
        // 10 + 55 * 55 = 3125 to blue, so index 1 is stored.
        EXPECT_EQ(static_cast<std::uint8_t*>(memory)[0], 1);
    }
    // No width, a depth that the format does not have, and a negative width: a sign selects the
    // row order in the height but means nothing in the width.
    for (const auto& bad : {std::pair{0, 32}, std::pair{2, 12}, std::pair{-3, 32}}) {
        info.header.biWidth = bad.first;
        info.header.biBitCount = static_cast<WORD>(bad.second);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0),
                  nullptr);
        // memory still holds the first bitmap's address when the loop starts, so null after the
        // first pass shows that a failing call clears it.
        EXPECT_EQ(memory, nullptr);
    }
}

TEST(Bitmap, BlitsAndRasterOperations)
{
    void* memory = nullptr;
    Selected source(MakeDib(2, 2, 8, &memory)); // bottom up, greys
    // Taken before the next MakeDib overwrites memory with the target's address. Two 1-byte pixels
    // are padded to a stride of 4, so the upper row starts at grey[4].
    auto* grey = static_cast<std::uint8_t*>(memory);
    grey[0] = 10;
    grey[1] = 20; // bottom row
    grey[4] = 30;
    grey[5] = 40; // top row
    Selected target(MakeDib(6, 4, 32, &memory));
    const auto* out = static_cast<std::uint32_t*>(memory);
    FillAll(target.dc, 6, 4, RGB(255, 255, 255));

    // Rows count from the top in the DCs, whatever the memory order.
    ASSERT_TRUE(BitBlt(target.dc, 1, 0, 2, 2, source.dc, 0, 0, SRCCOPY));
    // Bottom up: the last memory row (index 3) is the top.
    EXPECT_EQ(out[3 * 6 + 1], 0xFF1E1E1Eu);
    EXPECT_EQ(out[3 * 6 + 2], 0xFF282828u);
    EXPECT_EQ(out[2 * 6 + 1], 0xFF0A0A0Au);
    EXPECT_EQ(out[3 * 6 + 0], 0xFFFFFFFFu);

    // Twice the size, nearest pixel, mirrored by a negative width.
    ASSERT_TRUE(StretchBlt(target.dc, 6, 0, -4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    // From x = 6 with width -4 the blit covers columns 2 to 5, mirrored: the source's left pixel
    // 30 ends in columns 4 and 5, its right pixel 40 in 2 and 3. out[2] shows the lower row's
    // right pixel, 20 = 0x14.
    EXPECT_EQ(out[3 * 6 + 5], 0xFF1E1E1Eu);
    EXPECT_EQ(out[3 * 6 + 2], 0xFF282828u);
    EXPECT_EQ(out[0 * 6 + 2], 0xFF141414u);

    struct Rop
    {
        DWORD rop;
        std::uint32_t expected;
    };
    const COLORREF src = RGB(0xF0, 0x0F, 0x55);
    const COLORREF dst = RGB(0x3C, 0x3C, 0xFF);
    // Worked by channel with source F0 0F 55 and target 3C 3C FF: SRCAND gives F0 & 3C = 30, 0F &
    // 3C = 0C, 55 & FF = 55. The top byte is FF in each row, even where the operation inverts.
    const Rop rops[] = {
        {SRCCOPY, 0xFFF00F55},   {SRCAND, 0xFF300C55},     {SRCPAINT, 0xFFFC3FFF},
        {SRCINVERT, 0xFFCC33AA}, {NOTSRCCOPY, 0xFF0FF0AA}, {DSTINVERT, 0xFFC3C300},
        {BLACKNESS, 0xFF000000}, {WHITENESS, 0xFFFFFFFF},  {PATCOPY, 0xFF123456},
    };
    Selected one(MakeDib(1, 1, 32, &memory));
    FillAll(one.dc, 1, 1, src);
    HBRUSH pattern = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // PATCOPY paints with the brush of the target DC and takes nothing from the source.
    HGDIOBJ oldBrush = SelectObject(target.dc, pattern);
    for (const Rop& r : rops) {
        SCOPED_TRACE(testing::Message() << std::hex << r.rop);
        // Starts each operation from the same target colour, since several combine with or invert
        // what is there.
        FillAll(target.dc, 6, 4, dst);
        ASSERT_TRUE(BitBlt(target.dc, 0, 0, 1, 1, one.dc, 0, 0, r.rop));
        EXPECT_EQ(out[3 * 6], r.expected);
        EXPECT_EQ(out[3 * 6 + 1], 0xFF3C3CFFu) << "outside the rectangle";
    }
    SelectObject(target.dc, oldBrush);
    DeleteObject(pattern);
}

TEST(Bitmap, AlphaBlendOfPremultipliedPixels)
{
    struct Case
    {
        const char* name;
        std::uint32_t source; // premultiplied ARGB
        BYTE constant;
        BYTE format;
        std::uint32_t expected; // over opaque white
    };
    // Over white a channel becomes source + 255 - alpha. 0x80800000 has alpha 128, so red is 128 +
    // 127 = 255 and green 0 + 127 = 0x7F. With the constant 128 as well, alpha and red shrink to
    // 128 * 128 / 255 = 64, which leaves 191 = 0xBF in green and blue.
    const Case cases[] = {
        {"half red, per pixel", 0x80800000, 255, AC_SRC_ALPHA, 0xFFFF7F7F},
        {"opaque red, half constant", 0xFFFF0000, 128, 0, 0xFFFF7F7F},
        {"source alpha ignored without AC_SRC_ALPHA", 0x00FF0000, 255, 0, 0xFFFF0000},
        {"both", 0x80800000, 128, AC_SRC_ALPHA, 0xFFFFBFBF},
        {"transparent", 0x00000000, 255, AC_SRC_ALPHA, 0xFFFFFFFF},
    };
    void* memory = nullptr;
    Selected source(MakeDib(1, -1, 32, &memory));
    auto* in = static_cast<std::uint32_t*>(memory);
    Selected target(MakeDib(3, -2, 32, &memory));
    const auto* out = static_cast<std::uint32_t*>(memory);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *in = c.source;
        FillAll(target.dc, 3, 2, RGB(255, 255, 255));
        BLENDFUNCTION blend;
        blend.SourceConstantAlpha = c.constant;
        blend.AlphaFormat = c.format;
        // Stretched to 2x2.
        ASSERT_TRUE(AlphaBlend(target.dc, 1, 0, 2, 2, source.dc, 0, 0, 1, 1, blend));
        // The 2x2 rectangle at column 1 of a 3-pixel row covers indices 1 and 2, then 4 and 5. A
        // channel may be off by one, which leaves room for different rounding.
        for (const int at : {1, 2, 4, 5}) {
            const std::uint32_t got = out[at];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(
                    std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((c.expected >> shift) & 0xFF)),
                    1)
                    << std::hex << got << " at " << at;
        }
        EXPECT_EQ(out[0], 0xFFFFFFFFu);
    }
    BLENDFUNCTION blend;
    // The source has one pixel and two are asked for: the call must fail instead of clipping.
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 2, 1, blend)) << "source rectangle outside";
}

TEST(Bitmap, DIBitsRoundTripAndCreateBitmap)
{
    void* memory = nullptr;
    Selected s(MakeDib(2, -2, 32, &memory));
    auto* px = static_cast<std::uint32_t*>(memory);
    px[0] = 0xFF010203;
    px[1] = 0xFF040506;
    px[2] = 0xFF070809;
    px[3] = 0xFF0A0B0C;

    BITMAPINFO info;
    // A bit count of 0 with no buffer asks for the bitmap's own format, which the call writes into
    // the header.
    info.bmiHeader.biBitCount = 0;
    ASSERT_EQ(GetDIBits(s.dc, s.bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biWidth, 2);
    EXPECT_EQ(info.bmiHeader.biHeight, -2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);

    // 24 bits bottom up: the bottom row first, rows padded to 4 bytes.
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    std::uint8_t rows[16] = {};
    ASSERT_EQ(GetDIBits(s.dc, s.bitmap, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    // Blue, green, red for px[2] = 070809 and px[3] = 0A0B0C, two bytes of padding to reach 8,
    // then the upper row.
    const std::uint8_t expected[16] = {9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0};
    EXPECT_EQ(std::memcmp(rows, expected, sizeof rows), 0);
    rows[0] = 0xAA;
    ASSERT_EQ(SetDIBits(s.dc, s.bitmap, 0, 1, rows, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(px[2], 0xFF0708AAu);
    EXPECT_EQ(px[0], 0xFF010203u);

    // CreateBitmap: monochrome rows aligned to 2 bytes, top down.
    const std::uint8_t mono[4] = {0x80, 0x00, 0x40, 0x00};
    // 0x80 sets the left pixel of the first row, 0x40 the right pixel of the second; the second
    // byte of each row is padding.
    Selected m(CreateBitmap(2, 2, 1, 1, mono));
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
}

TEST(Bitmap, DrawingOnAConvertedBitmapReachesItsMemory)
{
    void* memory = nullptr;
    Selected s(MakeDib(4, -3, 24, &memory));
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    // Shows the bitmap's memory as text, reading the bytes and not the DC: # for black, r for red,
    // a dot for the rest. Rows are 12 bytes, four pixels of three bytes without padding.
    auto picture = [&] {
        std::string out;
        for (int y = 0; y < 3; ++y, out += '\n')
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t* p = bytes + y * 12 + 3 * x;
                out += p[0] == 0 && p[1] == 0 && p[2] == 0 ? '#' : p[0] == 0 && p[1] == 0 && p[2] == 255 ? 'r' : '.';
            }
        return out;
    };
    FillAll(s.dc, 4, 3, RGB(255, 255, 255));
    const RECT all{0, 0, 4, 3};
    FrameRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(picture(), "####\n#..#\n####\n");

    // The graphics layer draws through the target between BeginDCDrawing and EndDCDrawing.
    SetViewportOrgEx(s.dc, 1, 1, nullptr);
    // With the origin at (1, 1) the logical rectangle (0, 0, 1, 1) is the device pixel (1, 1), the
    // left one of the two inside the frame.
    IntersectClipRect(s.dc, 0, 0, 1, 1);
    Tessik::Win::Detail::DrawingTarget target;
    ASSERT_TRUE(Tessik::Win::Detail::GetDCDrawingTarget(s.dc, &target));
    ASSERT_NE(target.surface, nullptr);
    ASSERT_EQ(target.clip.size(), 1u);
    Tessik::Win::Detail::BeginDCDrawing(s.dc);
    cairo_t* cr = cairo_create(target.surface);
    const RECT& clip = target.clip[0];
    // A new cairo context knows nothing of the DC's clip, so it is set by hand, moved from DC to
    // surface coordinates. Without it cairo_paint would fill the whole surface.
    cairo_rectangle(cr, clip.left + target.surfaceOrigin.x, clip.top + target.surfaceOrigin.y, clip.right - clip.left,
                    clip.bottom - clip.top);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    Tessik::Win::Detail::EndDCDrawing(s.dc);
    EXPECT_EQ(picture(), "####\n#r.#\n####\n");
}

// Drawing and direct writes interleaved, in runs that touch some rows and not others: a 24-bit bitmap (whose
// surface is a converted copy) holds what a 32-bit one (which shares its memory) holds, in its memory and as
// its DC and blits show it.
TEST(Bitmap, AConvertedBitmapKeepsUpWithDrawingAndDirectWrites)
{
    constexpr int kWidth = 37, kHeight = 11;
    void* memory = nullptr;
    Selected converted(MakeDib(kWidth, kHeight, 24, &memory));
    auto* bgr = static_cast<std::uint8_t*>(memory);
    Selected shared(MakeDib(kWidth, -kHeight, 32, &memory));
    auto* argb = static_cast<std::uint32_t*>(memory);
    Selected copy(MakeDib(kWidth, -kHeight, 32, &memory));
    const auto* copied = static_cast<const std::uint32_t*>(memory);
    // 37 * 3 = 111 bytes are rounded up to 112.
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    // Rows of the bottom-up bitmap's memory count from its bottom.
    auto at24 = [&](int x, int y) { return bgr + (kHeight - 1 - y) * stride + 3 * x; };
    auto rgb24 = [&](int x, int y) {
        const std::uint8_t* p = at24(x, y);
        return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    };
    FillAll(converted.dc, kWidth, kHeight, RGB(255, 255, 255));
    FillAll(shared.dc, kWidth, kHeight, RGB(255, 255, 255));
    // A fixed seed gives the same steps in each run.
    unsigned seed = 12345;
    auto next = [&](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % range);
    };
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const COLORREF colour = RGB(next(256), next(256), next(256));
        const int x = next(kWidth), y = next(kHeight);
        switch (step % 4) {
        case 0: { // a fill inside a clip
            const int w = 1 + next(kWidth), h = 1 + next(3);
            for (HDC dc : {converted.dc, shared.dc}) {
                const int saved = SaveDC(dc);
                // The clip is narrower than the fill: with x = 5 and w = 10 the fill covers
                // columns 3 to 14 and the clip lets 5 to 10 through. Both may run past the edge of
                // the bitmap.
                IntersectClipRect(dc, x, y, x + w / 2 + 1, y + h);
                HBRUSH brush = CreateSolidBrush(colour);
                const RECT r{x - 2, y, x + w, y + h};
                FillRect(dc, &r, brush);
                DeleteObject(brush);
                RestoreDC(dc, saved);
            }
            break;
        }
        case 1: // straight into memory
        case 2: {
            // The same colour goes into both memories with no DC involved, so the 24-bit bitmap's
            // converted copy is out of date until something refreshes it.
            std::uint8_t* p = at24(x, y);
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
            argb[y * kWidth + x] = 0xFF000000u | GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
            break;
        }
        default:
            SetPixel(converted.dc, x, y, colour);
            SetPixel(shared.dc, x, y, colour);
            break;
        }
        // Each step is followed by reads through GetPixel, a blit and the memory, so a copy that
        // fell behind in either direction shows close to the step that caused it. The 32-bit
        // bitmap is the reference.
        ASSERT_EQ(GetPixel(converted.dc, x, y), GetPixel(shared.dc, x, y));
        ASSERT_TRUE(BitBlt(copy.dc, 0, 0, kWidth, kHeight, converted.dc, 0, 0, SRCCOPY));
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const std::uint32_t expected = argb[py * kWidth + px] & 0xFFFFFF;
                ASSERT_EQ(rgb24(px, py), expected) << "memory at " << px << ", " << py;
                ASSERT_EQ(copied[py * kWidth + px] & 0xFFFFFF, expected) << "blitted at " << px << ", " << py;
            }
    }
}

// Many colours drawn in one go onto an indexed bitmap, more than any cache of them holds and a table with
// repeated entries: each pixel's memory holds the first of its nearest entries.
TEST(Bitmap, DrawingOnAnIndexedBitmapMapsEveryColourToItsNearestEntry)
{
    constexpr int kSize = 64;
    unsigned seed = 777;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<BYTE>(seed >> 16);
    };
    Info info;
    info.header.biWidth = kSize;
    info.header.biHeight = -kSize;
    info.header.biBitCount = 8;
    // Each fifth entry repeats an earlier one: 4 copies 2, and 9 copies 4, so 2, 4 and 9 are
    // equal. Such ties show whether the first entry wins.
    for (int i = 0; i < 256; ++i)
        info.colours[i] = i % 5 == 4 ? info.colours[i / 2] : RGBQUAD{next(), next(), next(), 0};
    void* memory = nullptr;
    Selected s(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0));
    ASSERT_NE(memory, nullptr);

    Tessik::Win::Detail::DrawingTarget target;
    ASSERT_TRUE(Tessik::Win::Detail::GetDCDrawingTarget(s.dc, &target));
    Tessik::Win::Detail::BeginDCDrawing(s.dc);
    // cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards.
    cairo_surface_flush(target.surface);
    std::vector<std::uint32_t> drawn;
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target.surface) +
                                                     y * cairo_image_surface_get_stride(target.surface));
        for (int x = 0; x < kSize; ++x) {
            // Runs of one colour among shades of grey and colours of every kind.
            const std::uint32_t grey = next();
            // Columns 3, 10, 17 and so on repeat the pixel to their left; of the others, odd ones
            // are grey and even ones get three random channels. The multiplication copies the grey
            // into all three: 0x1E becomes 0x1E1E1E.
            row[x] = x % 7 == 3 ? row[x - 1]
                     : x % 2    ? 0xFF000000u | grey * 0x010101u
                                : 0xFF000000u | next() << 16 | next() << 8 | next();
            drawn.push_back(row[x]);
        }
    }
    cairo_surface_mark_dirty(target.surface);
    Tessik::Win::Detail::EndDCDrawing(s.dc);

    const auto* indices = static_cast<const std::uint8_t*>(memory);
    // Rows of 64 one-byte pixels need no padding, so byte i is pixel i.
    for (int i = 0; i < kSize * kSize; ++i) {
        const int r = (drawn[i] >> 16) & 0xFF, g = (drawn[i] >> 8) & 0xFF, b = drawn[i] & 0xFF;
        // The start value is larger than the greatest possible distance, 3 * 255 * 255 = 195075.
        int best = 0, bestDistance = 1 << 30;
        for (int c = 0; c < 256; ++c) {
            const int dr = r - info.colours[c].rgbRed, dg = g - info.colours[c].rgbGreen,
                      db = b - info.colours[c].rgbBlue;
            // Strictly less, so among equally near entries the one with the lowest index stays.
            if (dr * dr + dg * dg + db * db < bestDistance) {
                bestDistance = dr * dr + dg * dg + db * db;
                best = c;
            }
        }
        ASSERT_EQ(indices[i], best) << "pixel " << i % kSize << ", " << i / kSize;
    }
}

} // namespace
