/*
 * Loads cursors from a generated file and from the built-in set, then compares handles to see
 * which requests share one. WriteCursorFile writes the file to a temporary path, and the tests
 * load it through the resources manager or straight from the platform layer. The cache test
 * deletes and rewrites that file between requests, so whether a request succeeds tells a cached
 * cursor from one read from disk; its steps depend on that order.
 */
#include "graphics/ResourcesManager.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

using namespace Tessik::GUI;

namespace {

using Cursor = std::unique_ptr<ICursor>;

// A 32 x 32 monochrome cursor file with its hot spot at (3, 4).
std::string WriteCursorFile(const std::string& name)
{
    // The layout is a 6-byte header, one 16-byte directory entry, then the image at offset 22. The
    // image's size is a 40-byte header, two 4-byte palette colours and two masks of 32 rows x 4
    // bytes: 40 + 8 + 256 = 304.
    std::vector<std::uint8_t> file;
    auto put = [&file](std::uint32_t value, int bytes) { Tessik::Tests::AppendLE(file, value, bytes); };
    put(0, 2), put(2, 2), put(1, 2);
    file.push_back(32), file.push_back(32), file.push_back(2), file.push_back(0);
    put(3, 2), put(4, 2), put(40 + 8 + 256, 4), put(22, 4);
    // The height is 64 for a 32-pixel cursor because the format counts the colour mask and the
    // transparency mask stacked together.
    put(40, 4), put(32, 4), put(64, 4), put(1, 2), put(1, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    put(0, 4), put(0xFFFFFF, 4);
    file.insert(file.end(), 128, 0x00);
    file.insert(file.end(), 128, 0x0F);
    const std::string path = Tessik::Tests::TempPath(name);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // caller opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

} // namespace

TEST(Cursors, CacheSharesHandlesAndPurgeEmptiesIt)
{
    CResourcesManager manager;
    const std::string path = WriteCursorFile("arrow.cur");
    Cursor first(manager.GetCursor(path.c_str()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetHandle(), nullptr);
    Tessik::Win::CursorInfo info;
    ASSERT_TRUE(Tessik::Win::GetCursorInfoOf(first->GetHandle(), &info));
    EXPECT_EQ(info.hotSpotX, 3);
    EXPECT_EQ(info.hotSpotY, 4);

    // Loaded once: the second is a clone on the same record, even after the file is gone.
    std::remove(path.c_str());
    Cursor second(manager.GetCursor(path.c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetHandle(), first->GetHandle());
    EXPECT_EQ(manager.GetCachedCursorCount(), 1);

    // A proxy's purge empties the process-wide cache; cursors handed out keep working.
    {
        CResourcesManagerProxy proxy(&manager);
        EXPECT_EQ(Cursor(proxy.GetCursor(path.c_str()))->GetHandle(), first->GetHandle());
        proxy.Purge(false);
    }
    EXPECT_EQ(manager.GetCachedCursorCount(), 0);
    EXPECT_TRUE(Tessik::Win::GetCursorInfoOf(first->GetHandle(), &info));
    // The file is still deleted here, so a null result shows that the purge really dropped the
    // cached record.
    EXPECT_EQ(manager.GetCursor(path.c_str()), nullptr) << "the next request reads the file again";

    // A missing file is tried every time and never cached.
    WriteCursorFile("arrow.cur");
    // The same path failed just above; success now shows that the failure was not remembered.
    Cursor reloaded(manager.GetCursor(path.c_str()));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->GetHandle(), nullptr);
    // Trim empties the cache even though a cursor from it is still held.
    manager.Trim();
    EXPECT_EQ(manager.GetCachedCursorCount(), 0);
    EXPECT_EQ(manager.GetCursor(""), nullptr);
    EXPECT_EQ(manager.GetCursor(nullptr), nullptr);
}

TEST(Cursors, ClonesShareOneRecord)
{
    CCursor empty(nullptr);
    Cursor clone(empty.Clone());
    EXPECT_EQ(clone->GetHandle(), nullptr);

    // A raw pointer, because the test deletes the original itself while the copy lives on. The
    // share count of 2 is the original and its copy.
    auto* original = new CCursor(Tessik::Win::LoadCursorFromFileA(WriteCursorFile("shared.cur").c_str()));
    ASSERT_NE(original->GetHandle(), nullptr);
    Cursor copy(original->Clone());
    EXPECT_EQ(original->GetShareCount(), 2);
    delete original;
    Tessik::Win::CursorInfo info;
    EXPECT_TRUE(Tessik::Win::GetCursorInfoOf(copy->GetHandle(), &info)) << "the last clone keeps the handle";
}

TEST(Cursors, SystemCursorsAndTheOpenHand)
{
    for (int index = 0; index <= kCursorIBeam; ++index) {
        Cursor cursor(CreateSystemCursor(index));
        ASSERT_NE(cursor, nullptr) << index;
        Tessik::Win::CursorInfo info;
        ASSERT_TRUE(Tessik::Win::GetCursorInfoOf(cursor->GetHandle(), &info));
        EXPECT_NE(info.systemId, 0) << index;
    }
    // A system cursor carries the platform's own shared handle, not a copy of it.
    EXPECT_EQ(Cursor(CreateSystemCursor(kCursorArrow))->GetHandle(),
              Tessik::Win::LoadCursorA(nullptr, Tessik::Win::IDC_ARROW));
    EXPECT_EQ(CreateSystemCursor(-1), nullptr);
    EXPECT_EQ(CreateSystemCursor(14), nullptr);

    // The program's own open hand loads through the cursor file reader, once.
    Cursor hand(CreateSystemCursor(kCursorOpenHand));
    ASSERT_NE(hand, nullptr);
    Tessik::Win::CursorImage image;
    ASSERT_TRUE(Tessik::Win::GetCursorImage(hand->GetHandle(), &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.hotSpotX, 8);
    EXPECT_EQ(image.hotSpotY, 9);
    int opaque = 0;
    // The top byte of an ARGB pixel is its alpha; only fully opaque pixels count.
    for (std::uint32_t pixel : image.argb)
        opaque += (pixel >> 24) == 0xFF ? 1 : 0;
    EXPECT_GT(opaque, 100) << "a hand, not an empty image";
    EXPECT_EQ(Cursor(CreateSystemCursor(kCursorOpenHand))->GetHandle(), hand->GetHandle());
}
