/*
 * Checks bitmaps, image files and rectangular regions against worked pixel values and reference
 * counts. Fill draws through a surface while Byte and Pixel32 read the memory directly, so drawing
 * and storage check each other. The file tests write small images, load them and compare pixels. A
 * loaded record arrives with one reference of its own; the tests wrap it in a CSharedBitmap, which
 * takes another, and then release the first. Surfaces are destroyed before the pixels they drew
 * are read.
 */
#include "ImageFixtures.h"

#include "graphics/BitmapUtilities.h"
#include "graphics/GdiBridge.h"
#include "graphics/ImageFile.h"
#include "graphics/Region.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DRectangle;
using Tessik::Core::C2DSize;
using Tessik::Core::CColor;
using Tessik::Tests::CRgba;

namespace {

// Goes by the row stride and not by width * bytesPerPixel, because bitmap rows are padded to four
// bytes: 3 pixels of 24 bits are 9 bytes in a row of 12. Row 0 is taken as the first in memory,
// which holds for top-down bitmaps only.
std::uint8_t* Byte(IBitmap& bitmap, int x, int y, int bytesPerPixel)
{
    const int stride = GetDIBRowStride(bitmap.GetSize().width, bitmap.GetPixelFormat());
    return static_cast<std::uint8_t*>(bitmap.GetBits()) + y * stride + x * bytesPerPixel;
}

// Sets every pixel, alpha included, whatever was there before. A failed assertion leaves only this
// helper and not the test that called it.
void Fill(IBitmap& bitmap, double r, double g, double b, double a)
{
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_TRUE(surface);
    surface->GetSource().SetRGBA(r, g, b, a);
    surface->GetSettings().SetBlendMode(1); // source: replace, alpha included
    surface->Paint();
}

// For 32-bit bitmaps only. The bytes lie as blue, green, red, alpha and read as 0xAARRGGBB on a
// little-endian machine, so opaque blue is 0xFF0000FF.
std::uint32_t Pixel32(IBitmap& bitmap, int x, int y)
{
    return *reinterpret_cast<std::uint32_t*>(Byte(bitmap, x, y, 4));
}

// Counts notifications so that a test can tell how often an event fired.
struct CRecordEvents : Tessik::Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

} // namespace

TEST(Bitmap, EmptyDIBHasNothing)
{
    // One side of 0 is enough to make the bitmap empty, and the size then reads 0 x 0 rather than
    // 0 x 5.
    CDIBBitmap empty(C2DSize(0, 5));
    EXPECT_EQ(empty.GetHandle(), nullptr);
    EXPECT_EQ(empty.GetSize(), C2DSize(0, 0));
    EXPECT_EQ(empty.GetBits(), nullptr);
    EXPECT_EQ(empty.GetPixelFormat(), 32);
    EXPECT_EQ(empty.CreateDrawSurface(), nullptr);
    EXPECT_EQ(empty.CreatePixelAccess(), nullptr);
    // Has no result to check: it must simply get by without a handle.
    empty.Clear();
    EXPECT_FALSE(SaveBitmapAsPNG(empty, Tessik::Tests::TempPath("empty.png").c_str()));

    // The depth is remembered while there is no bitmap and used once a real size arrives.
    CDIBBitmap resized(C2DSize(0, 5), 8);
    resized.SetSize(C2DSize(3, 2));
    EXPECT_EQ(resized.GetSize(), C2DSize(3, 2));
    EXPECT_EQ(resized.GetPixelFormat(), 8);
    Tessik::Win::HBITMAP handle = resized.GetHandle();
    // Setting the size it already has must keep the handle, since others may hold it. A negative
    // side, below, drops the bitmap as a zero does.
    resized.SetSize(C2DSize(3, 2));
    EXPECT_EQ(resized.GetHandle(), handle);
    resized.SetSize(C2DSize(3, -1));
    EXPECT_EQ(resized.GetHandle(), nullptr);
    EXPECT_EQ(CreateDIB(C2DSize(0, 4), 32), nullptr);
}

TEST(Bitmap, SharesAreCounted)
{
    // Created with new so that it can be deleted before its shares, which must keep the handle
    // alive.
    auto* first = new CDIBBitmap(C2DSize(4, 4));
    Tessik::Win::HBITMAP handle = first->GetHandle();
    EXPECT_EQ(first->GetShareCount(), 1);
    std::unique_ptr<ISharedBitmap> second(first->Share());
    EXPECT_EQ(first->GetShareCount(), 2);
    // The cast selects the const overload of Share, which has to count in the same way.
    std::unique_ptr<ISharedBitmap> third(static_cast<const CDIBBitmap*>(first)->Share());
    EXPECT_EQ(first->GetShareCount(), 3);
    EXPECT_EQ(third->GetHandle(), handle);
    delete first;
    EXPECT_EQ(second->GetShareCount(), 2);
    EXPECT_EQ(GetBitmapSize(handle), C2DSize(4, 4));

    // A clone is a shared image over the same record, without copying pixels.
    std::unique_ptr<ISharedImage> image(second->Clone());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetHandle(), handle);
    EXPECT_EQ(image->GetReferenceCount(), 3);
    std::unique_ptr<ISharedImage> imageShare(image->Share());
    // Counted are second, third, image and imageShare; bitmaps and images draw on one count.
    EXPECT_EQ(second->GetShareCount(), 4);
    EXPECT_EQ(imageShare->GetSize(), C2DSize(4, 4));
    EXPECT_EQ(imageShare->GetPixelFormat(), 32);
    second.reset();
    third.reset();
    image.reset();
    EXPECT_EQ(imageShare->GetReferenceCount(), 1);

    // Each share tells the record's listeners.
    auto* record = new CSharedBitmapHandle(nullptr, true);
    // Must outlive the record, which refers to it as a listener. The record's last reference goes
    // at the end of the block of checks below, while this object still exists.
    CRecordEvents events;
    record->GetChangedEvent().AddListener(events);
    {
        CSharedBitmap a(record);
        CSharedImage b(record);
        EXPECT_EQ(events.count, 2);
        // The record starts with one reference for its creator, and a and b add one each.
        EXPECT_EQ(a.GetShareCount(), 3);
    }
    // Gives up the creator's reference, the last one after a and b are gone.
    record->Release();

    // A share of nothing is a bitmap without a handle.
    CSharedBitmap none(static_cast<Tessik::Win::HBITMAP>(nullptr));
    std::unique_ptr<ISharedBitmap> noneShare(none.Share());
    EXPECT_EQ(noneShare->GetHandle(), nullptr);
}

TEST(Bitmap, AdapterDetachesAndDisowns)
{
    Tessik::Win::HBITMAP dib = CreateDIB(C2DSize(2, 2), 32);
    {
        CBitmapAdapter adapter(dib);
        // Without this call the adapter would delete the bitmap at the end of its scope; the size
        // query that follows shows that it is still there.
        adapter.DisownHandle();
    }
    EXPECT_EQ(GetBitmapSize(dib), C2DSize(2, 2));
    CBitmapAdapter owner(dib);
    // Detaching returns the handle and forgets it, so a second call has nothing to give. From here
    // on the test owns the bitmap and has to delete it.
    EXPECT_EQ(owner.DetachHandle(), dib);
    EXPECT_EQ(owner.GetHandle(), nullptr);
    EXPECT_EQ(owner.DetachHandle(), nullptr);
    DeleteBitmapHandle(dib);
}

TEST(Bitmap, PixelAccessorsOnEachDepth)
{
    // What is read back differs from what was written where the depth cannot hold it. At 8 bits
    // the grey is (b + 2g + r) / 4, here (0 + 100 + 100) / 4 = 50. At 16 bits each colour keeps 5
    // bits: 255, 128 and 7 become 31, 16 and 0, stored as 0x7E00, and 16 widens again to 132.
    struct
    {
        int depth;
        CColor written;
        std::vector<std::uint8_t> bytes;
        int bytesPerPixel;
        CColor read;
    } const cases[] = {
        {32, CColor(10, 20, 30), {30, 20, 10, 255}, 4, CColor(10, 20, 30)},
        {24, CColor(10, 20, 30), {30, 20, 10}, 3, CColor(10, 20, 30)},
        {8, CColor(100, 50, 0), {50}, 1, CColor(50, 50, 50)},
        {16, CColor(255, 128, 7), {0x00, 0x7E}, 2, CColor(255, 132, 0)},
    };
    for (const auto& c : cases) {
        CDIBBitmap bitmap(C2DSize(3, 2), c.depth);
        bitmap.Clear();
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        ASSERT_TRUE(access) << c.depth;
        access->SetPixel(C2DPoint(1, 1), c.written);
        // New bitmaps are top-down at every depth: row 1 is the second row in memory.
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(Byte(bitmap, 1, 1, c.bytesPerPixel)[i], c.bytes[i]) << c.depth;
        EXPECT_EQ(access->GetPixel(C2DPoint(1, 1)), c.read) << c.depth;
        EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(1, 1)), c.read) << c.depth;
        // One column past the right edge and one row above the top: both give the default colour
        // instead of reading outside the bitmap.
        EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(3, 0)), CColor()) << c.depth;
        EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(0, -1)), CColor()) << c.depth;
    }
    // Depths without an iterator go through the layer's pixel functions.
    CDIBBitmap mono(C2DSize(9, 2), 1);
    std::unique_ptr<IRGBPixelAccess> access(mono.CreatePixelAccess());
    ASSERT_TRUE(access);
    // Eight pixels share a byte, so x = 8 is the first bit of a row's second byte and x = 7 the
    // last bit of its first. Setting one must not touch the other.
    access->SetPixel(C2DPoint(8, 1), CColor(255, 255, 255));
    EXPECT_EQ(access->GetPixel(C2DPoint(8, 1)), CColor(255, 255, 255));
    EXPECT_EQ(access->GetPixel(C2DPoint(7, 1)), CColor(0, 0, 0));
}

TEST(Bitmap, DrawingIntoEveryDepthReachesItsPixels)
{
    for (int depth : {32, 24, 16, 8}) {
        CDIBBitmap bitmap(C2DSize(4, 3), depth);
        bitmap.Clear();
        {
            // The inner scope destroys the surface before the pixels are read, so the drawing has
            // reached the bitmap at every depth.
            std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
            ASSERT_TRUE(surface) << depth;
            surface->GetSource().SetRGB(1, 1, 1);
            surface->GetPath().Rectangle(0, 0, 2, 1);
            surface->FillPath();
        }
        // The rectangle covers x = 0 and 1 of the top row: this is the last pixel inside it, and
        // the next check takes the first one outside. The bottom row shows that the picture is not
        // flipped.
        EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(1, 0)), CColor(255, 255, 255)) << depth;
        EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(2, 0)), CColor(0, 0, 0)) << depth;
        EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(0, 2)), CColor(0, 0, 0)) << depth;
    }
}

TEST(Bitmap, ScaledCopies)
{
    CDIBBitmap source(C2DSize(10, 10));
    Fill(source, 0, 0, 1, 1);
    // 10 * 1.25 = 12.5 becomes 13, while 10 * 0.04 = 0.4 further down becomes 0 and leaves a
    // bitmap without a handle.
    std::unique_ptr<ISharedBitmap> larger(CreateScaledCopy(source, 1.25));
    EXPECT_EQ(larger->GetSize(), C2DSize(13, 13));
    EXPECT_EQ(larger->GetPixelFormat(), 32);
    // Padding keeps the edges as opaque as the middle.
    for (int i : {0, 6, 12})
        EXPECT_EQ(Pixel32(*larger, i, i), 0xFF0000FFu) << i;
    std::unique_ptr<ISharedBitmap> tiny(CreateScaledCopy(source, 0.04));
    EXPECT_EQ(tiny->GetSize(), C2DSize(0, 0));
    EXPECT_EQ(tiny->GetHandle(), nullptr);

    CDIBBitmap grey(C2DSize(4, 2), 8);
    // The copy keeps the source's depth instead of turning into 32 bits.
    std::unique_ptr<ISharedBitmap> greyCopy(CreateScaledCopy(grey, 2));
    EXPECT_EQ(greyCopy->GetSize(), C2DSize(8, 4));
    EXPECT_EQ(greyCopy->GetPixelFormat(), 8);
}

TEST(Bitmap, LuminanceMasks)
{
    CDIBBitmap image(C2DSize(4, 4));
    Fill(image, 1, 0.5, 0, 1);
    // Read from the image and not written as a number, so the test does not depend on how a green
    // of 0.5 is rounded.
    const std::uint32_t opaque = Pixel32(image, 0, 0);
    struct
    {
        double grey;
        C2DSize size;
        std::uint32_t topLeft, bottomRight;
    } const cases[] = {
        {1, C2DSize(4, 4), opaque, opaque},
        {0, C2DSize(4, 4), 0, 0},
        {1, C2DSize(2, 2), opaque, 0},
    };
    for (const auto& c : cases) {
        CDIBBitmap mask(c.size);
        Fill(mask, c.grey, c.grey, c.grey, 1);
        std::unique_ptr<ISharedBitmap> result(ApplyLuminanceMask(image, mask));
        ASSERT_EQ(result->GetSize(), C2DSize(4, 4));
        EXPECT_EQ(Pixel32(*result, 0, 0), c.topLeft) << c.grey << " " << c.size.width;
        // With the 2 x 2 mask this pixel lies outside the mask and must become fully transparent,
        // while (1, 1), the mask's last pixel, keeps its colour.
        EXPECT_EQ(Pixel32(*result, 3, 3), c.bottomRight) << c.grey << " " << c.size.width;
        EXPECT_EQ(Pixel32(*result, 1, 1), c.topLeft);
    }
    // A mid grey: level (b + 2g + r) / 4 as alpha, the colours scaled by it.
    CDIBBitmap mid(C2DSize(4, 4));
    // 0.4 * 255 = 102 in each colour, so the level is (102 + 204 + 102) / 4 = 102. The image's red
    // of 255 becomes 255 * 102 / 255 = 102 as well.
    Fill(mid, 0.4, 0.4, 0.4, 1);
    std::unique_ptr<ISharedBitmap> result(ApplyLuminanceMask(image, mid));
    EXPECT_EQ(Pixel32(*result, 2, 2) >> 24, 102u);
    EXPECT_EQ((Pixel32(*result, 2, 2) >> 16) & 0xFF, 255u * 102 / 255);
    EXPECT_EQ((Pixel32(*result, 2, 2) >> 8) & 0xFF, ((opaque >> 8) & 0xFF) * 102 / 255);
}

TEST(Bitmap, AlphaMapGreysAreTheAlpha)
{
    CDIBBitmap image(C2DSize(3, 1));
    // Leaves pixel 0 fully transparent; the drawing below does not touch it.
    image.Clear();
    {
        std::unique_ptr<IDrawSurface> surface(image.CreateDrawSurface());
        surface->GetSource().SetRGBA(1, 0, 0, 0.5);
        surface->GetPath().Rectangle(1, 0, 1, 1);
        surface->FillPath();
        surface->GetSource().SetRGBA(0, 1, 0, 1);
        // The green fill may cover pixel 2 alone: with the first rectangle still in the path,
        // pixel 1 would become opaque.
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(2, 0, 1, 1);
        surface->FillPath();
    }
    std::unique_ptr<ISharedBitmap> map(CreateAlphaMap(image));
    EXPECT_EQ(map->GetPixelFormat(), 8);
    EXPECT_EQ(GetPixelColor(*map, C2DPoint(0, 0)), CColor(0, 0, 0));
    // Half of 255 is 127.5, so either rounding is accepted. Red and green play no part in the
    // result, only the alpha does.
    EXPECT_NEAR(GetPixelColor(*map, C2DPoint(1, 0)).r, 128, 1);
    EXPECT_EQ(GetPixelColor(*map, C2DPoint(2, 0)), CColor(255, 255, 255));
}

TEST(ImageFile, BitmapFilesOfEveryDepthAndRowOrder)
{
    // 3 x 2: top row red, green, blue; bottom row white, black, white.
    const std::vector<CRgba> pixels = {{255, 0, 0, 255},     {0, 255, 0, 255}, {0, 0, 255, 255},
                                       {255, 255, 255, 255}, {0, 0, 0, 255},   {255, 255, 255, 255}};
    // The two rows differ, as they do in the other tables, so a picture loaded upside down is
    // noticed.
    const std::vector<CRgba> mono = {{0, 0, 0, 255},       {255, 255, 255, 255}, {0, 0, 0, 255},
                                     {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    // 8-bit pixels read as grey levels (the depth's palette is a grey ramp).
    const std::vector<CRgba> greys = {{0, 0, 0, 255},       {40, 40, 40, 255},    {90, 90, 90, 255},
                                      {130, 130, 130, 255}, {200, 200, 200, 255}, {255, 255, 255, 255}};
    for (int depth : {1, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            // Each depth gets colours that it can hold exactly, so the comparison needs no
            // tolerance.
            const std::vector<CRgba>& source = depth == 1 ? mono : depth == 8 ? greys : pixels;
            const std::string path = Tessik::Tests::WriteBmp(
                "d" + std::to_string(depth) + (topDown ? "t" : "b") + ".bmp", 3, 2, depth, topDown, source);
            bool alpha = false;
            CSharedBitmapHandle* record = LoadImageFile(path.c_str(), &alpha);
            ASSERT_NE(record, nullptr) << depth;
            CSharedBitmap bitmap(record);
            // The bitmap has taken its own reference, so this drops only the one that came with
            // the load; leaving it out would leak the record.
            record->Release();
            EXPECT_EQ(alpha, depth == 32) << depth;
            EXPECT_EQ(bitmap.GetSize(), C2DSize(3, 2));
            // 24-bit files are widened to 32 bits on loading, yet the alpha flag checked above
            // stays false for them.
            EXPECT_EQ(bitmap.GetPixelFormat(), depth == 24 ? 32 : depth) << depth;
            if (depth == 24) {
                EXPECT_FALSE(IsBitmapBottomUp(bitmap.GetHandle()));
            }
            // Read directly and drawn into a 32-bit bitmap, the file's top-left stays at the top left.
            CDIBBitmap drawn(C2DSize(3, 2));
            drawn.Clear();
            DrawInto(bitmap, drawn);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const CRgba& c = source[static_cast<std::size_t>(y * 3 + x)];
                    const CColor expected(c.r, c.g, c.b);
                    EXPECT_EQ(GetPixelColor(bitmap, C2DPoint(x, y)), expected) << depth << topDown << x << y;
                    EXPECT_EQ(GetPixelColor(drawn, C2DPoint(x, y)), expected) << depth << topDown << x << y;
                    EXPECT_EQ(Pixel32(drawn, x, y) >> 24, 255u) << depth << topDown;
                }
        }

    // 32 bits are premultiplied; the alpha counts.
    const std::string path = Tessik::Tests::WriteBmp("alpha.bmp", 1, 1, 32, true, {{50, 100, 200, 128}});
    bool alpha = false;
    // Returns a bare handle without a count, so the test has to delete it itself.
    Tessik::Win::HBITMAP loaded = LoadBitmapFile(path.c_str(), &alpha);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(alpha);
    const auto* p = static_cast<const std::uint8_t*>(GetBitmapBits(loaded));
    // Blue comes first in memory. With an alpha of 128, 200 * 128 / 255 is about 100, 100 gives 50
    // and 50 gives 25.
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[2], 25);
    EXPECT_EQ(p[3], 128);
    DeleteBitmapHandle(loaded);

    // A fourth byte that is 0 everywhere is no alpha channel: the picture loads opaque.
    const std::string noAlpha =
        Tessik::Tests::WriteBmp("noalpha.bmp", 2, 1, 32, false, {{50, 100, 200, 0}, {1, 2, 3, 0}});
    loaded = LoadBitmapFile(noAlpha.c_str(), &alpha);
    ASSERT_NE(loaded, nullptr);
    // The flag is still true from the previous load, so false shows that the loader writes it in
    // both cases.
    EXPECT_FALSE(alpha);
    p = static_cast<const std::uint8_t*>(GetBitmapBits(loaded));
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[2], 50);
    EXPECT_EQ(p[3], 255);
    DeleteBitmapHandle(loaded);
    EXPECT_EQ(LoadImageFile(Tessik::Tests::TempPath("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(LoadImageFile(""), nullptr);
    EXPECT_EQ(LoadImageFile(nullptr), nullptr);
}

TEST(ImageFile, PngFilesArePremultiplied)
{
    const std::string rgb = Tessik::Tests::WritePng("rgb.png", 2, 1, false, {{10, 20, 30, 0}, {40, 50, 60, 0}});
    // Starts as the opposite of the expected answer, so a loader that left it alone would fail.
    bool transparent = true;
    CSharedBitmapHandle* record = LoadPngFile(rgb.c_str(), &transparent);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(transparent);
    {
        CSharedBitmap bitmap(record);
        record->Release();
        EXPECT_EQ(bitmap.GetPixelFormat(), 32);
        // The colours 10, 20, 30 are 0A, 14, 1E in hexadecimal, and a file without alpha gets FF
        // on top.
        EXPECT_EQ(Pixel32(bitmap, 0, 0), 0xFF0A141Eu);
        EXPECT_EQ(Pixel32(bitmap, 1, 0), 0xFF28323Cu);
    }

    // The extension is compared in lower case.
    const std::string rgba = Tessik::Tests::WritePng("RGBA.PNG", 1, 2, true, {{200, 100, 50, 128}, {1, 2, 3, 255}});
    record = LoadImageFile(rgba.c_str(), &transparent);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(transparent);
    {
        CSharedBitmap bitmap(record);
        record->Release();
        // 128 is 0x80; the colours scaled by 128 / 255 are 100, 50 and 25, or 64, 32 and 19 in
        // hexadecimal. The second pixel is opaque and stays as written.
        EXPECT_EQ(Pixel32(bitmap, 0, 0), 0x80643219u);
        EXPECT_EQ(Pixel32(bitmap, 0, 1), 0xFF010203u);
    }

    // A missing file, a cut-off file, a file that is no PNG and a header larger than any image we take.
    std::vector<std::string> bad = {Tessik::Tests::TempPath("missing.png"),
                                    Tessik::Tests::WritePng("cut.png", 4, 4, true, {}, false),
                                    Tessik::Tests::WriteBmp("bitmap.png", 1, 1, 24, false, {{1, 2, 3, 255}}),
                                    Tessik::Tests::WritePng("huge.png", 100000, 100000, false, {}, false)};
    for (const std::string& path : bad)
        EXPECT_EQ(LoadImageFile(path.c_str()), nullptr) << path;

    // SVG goes to the installed loader when there is one (a missing file gives null either way).
    EXPECT_EQ(LoadImageFile("picture.svg"), nullptr);
    // Answers only to a scale of 1, so the load below also shows which scale LoadImageFile passes
    // on.
    SetSvgImageLoader([](const char*, double scale, bool*) -> CSharedBitmapHandle* {
        return scale == 1.0 ? new CSharedBitmapHandle(CreateDIB(C2DSize(1, 1), 32), true) : nullptr;
    });
    record = LoadImageFile("picture.SVG");
    // The loader is shared by the whole process. It is taken out before the assertion, so that a
    // failure cannot leave it installed for other tests.
    SetSvgImageLoader(nullptr);
    ASSERT_NE(record, nullptr);
    record->Release();
}

TEST(ImageFile, PngWrittenAndReadBack)
{
    CDIBBitmap bitmap(C2DSize(2, 2));
    // Half transparent, because PNG stores colours that are not multiplied by alpha: saving has to
    // undo the multiplication and loading has to repeat it, ending at the same pixel.
    Fill(bitmap, 0, 0.5, 1, 0.5);
    const std::string path = Tessik::Tests::TempPath("saved.png");
    ASSERT_TRUE(SaveBitmapAsPNG(bitmap, path.c_str()));
    CSharedBitmapHandle* record = LoadImageFile(path.c_str());
    ASSERT_NE(record, nullptr);
    CSharedBitmap back(record);
    record->Release();
    EXPECT_EQ(Pixel32(back, 1, 1), Pixel32(bitmap, 1, 1));
    EXPECT_FALSE(SaveBitmapAsPNG(bitmap, "/nonexistent-folder/x.png"));
}

TEST(Region, RectangularRegions)
{
    // A rectangle without width covers nothing, even though it has a height.
    EXPECT_TRUE(CSimple2DRegion(C2DRectangle(10, 10, 0, 5)).IsEmpty());
    CSimple2DRegion region(C2DRectangle(10, 10, 20, 10));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(10, 10, 20, 10));
    // The region spans 10 to 30 across and 10 to 20 down; cut at 15 both ways, 5 x 5 remains. The
    // next check shows that asking does not change the region.
    EXPECT_EQ(region.GetIntersectionBounds(C2DRectangle(0, 0, 15, 15)), C2DRectangle(10, 10, 5, 5));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(10, 10, 20, 10));
    std::unique_ptr<ISimple2DRegion> copy(region.Clone());
    // Moves the region in place: 10 - 10 = 0 across and 10 + 5 = 15 down, with the size unchanged.
    region.Offset(C2DPoint(-10, 5));
    EXPECT_EQ(region.GetBounds(), C2DRectangle(0, 15, 20, 10));
    // Unlike GetIntersectionBounds this changes the region, and without any overlap nothing is
    // left of it.
    region.Intersect(C2DRectangle(100, 100, 5, 5));
    EXPECT_TRUE(region.IsEmpty());
    // The clone was taken before the move and the cut, and neither may reach it.
    EXPECT_EQ(copy->GetBounds(), C2DRectangle(10, 10, 20, 10));
}
