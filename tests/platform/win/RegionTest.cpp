// Regions: combinations against a table of rectangles, the region queries and GetRegionData's sizes.
#include "platform/win/GdiDetail.h"
#include "tests/platform/win/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik::Win;

namespace {

using Rects = std::vector<RECT>;

// Starts from an empty region and unites the rectangles one by one, so an empty list gives a null
// region. CombineRgn copies what it needs, so each part can be deleted at once; the caller deletes
// the result.
HRGN Make(const Rects& rects)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        HRGN part = CreateRectRgnIndirect(&r);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    return region;
}

// Asks for the size first, then fills a buffer of exactly that size. The rectangles follow the
// header, nCount of them; a null region has only the header and gives an empty list.
Rects RectsOf(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(region, size, data), size);
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    return Rects(rects, rects + data->rdh.nCount);
}

struct CombineCase
{
    const char* name;
    Rects a;
    Rects b;
    int mode;
    // Bands run from top to bottom, and left to right within a band.
    Rects expected; // in GDI's band order
    // The complexity CombineRgn returns: none, one or several rectangles.
    int type;
};

TEST(Region, CombinesAsGdiDoes)
{
    // Right and bottom edges are exclusive, so rectangles that only touch at x = 10 have nothing
    // in common. In "or overlap" the edges cut three bands: y 0..5 has only a, y 5..10 spans 0..15
    // from both, and y 10..15 has only b.
    const CombineCase cases[] = {
        {"and overlap", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, RGN_AND, {{5, 5, 10, 10}}, SIMPLEREGION},
        {"and disjoint", {{0, 0, 10, 10}}, {{20, 0, 30, 10}}, RGN_AND, {}, NULLREGION},
        {"and touching edges", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, RGN_AND, {}, NULLREGION},
        {"or overlap",
         {{0, 0, 10, 10}},
         {{5, 5, 15, 15}},
         RGN_OR,
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}},
         COMPLEXREGION},
        {"or side by side coalesces", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, RGN_OR, {{0, 0, 20, 10}}, SIMPLEREGION},
        {"or with empty", {{0, 0, 10, 10}}, {}, RGN_OR, {{0, 0, 10, 10}}, SIMPLEREGION},
        {"diff half", {{0, 0, 10, 10}}, {{0, 0, 5, 10}}, RGN_DIFF, {{5, 0, 10, 10}}, SIMPLEREGION},
        {"diff hole",
         {{0, 0, 10, 10}},
         {{3, 3, 7, 7}},
         RGN_DIFF,
         {{0, 0, 10, 3}, {0, 3, 3, 7}, {7, 3, 10, 7}, {0, 7, 10, 10}},
         COMPLEXREGION},
        {"diff everything", {{2, 2, 8, 8}}, {{0, 0, 10, 10}}, RGN_DIFF, {}, NULLREGION},
        {"xor overlap", {{0, 0, 10, 10}}, {{5, 0, 15, 10}}, RGN_XOR, {{0, 0, 5, 10}, {10, 0, 15, 10}}, COMPLEXREGION},
        {"xor identical", {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, RGN_XOR, {}, NULLREGION},
        {"copy",
         {{1, 2, 3, 4}, {5, 2, 7, 4}},
         {{100, 100, 200, 200}},
         RGN_COPY,
         {{1, 2, 3, 4}, {5, 2, 7, 4}},
         COMPLEXREGION},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN a = Make(c.a);
        HRGN b = Make(c.b);
        // Starts non-empty, so a null result shows that the old contents were replaced.
        HRGN out = CreateRectRgn(0, 0, 1, 1);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type);
        EXPECT_EQ(RectsOf(out), c.expected);
        // UniteRgnWithRect only adds, so only the RGN_OR cases can be compared with it.
        if (c.mode == RGN_OR) {
            // Rectangles added in place give what the combination gives.
            HRGN united = Make(c.a);
            for (const RECT& r : c.b)
                EXPECT_TRUE(Detail::UniteRgnWithRect(united, r));
            EXPECT_EQ(RectsOf(united), c.expected);
            EXPECT_TRUE(DeleteObject(united));
        }
        // The destination may be a source.
        EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.type);
        // This overwrote a, so it has to come after the checks that use a as a source.
        EXPECT_TRUE(EqualRgn(a, out));
        for (HRGN r : {a, b, out})
            EXPECT_TRUE(DeleteObject(r));
    }
}

TEST(Region, QueriesAndEdges)
{
    HRGN region = CreateRectRgn(10, 20, 30, 40);
    EXPECT_TRUE(PtInRegion(region, 10, 20));
    EXPECT_FALSE(PtInRegion(region, 30, 20)) << "right edge is outside";
    EXPECT_FALSE(PtInRegion(region, 10, 40)) << "bottom edge is outside";
    // Overlaps the region in (25..30, 35..40); the other one starts at the excluded corner (30,
    // 40) and so misses it.
    const RECT inside{25, 35, 35, 45};
    const RECT outside{30, 40, 35, 45};
    EXPECT_TRUE(RectInRegion(region, &inside));
    EXPECT_FALSE(RectInRegion(region, &outside));

    RECT box;
    EXPECT_EQ(OffsetRgn(region, -10, 5), SIMPLEREGION);
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    // (10, 20, 30, 40) moved by -10 and +5.
    EXPECT_EQ(box, (RECT{0, 25, 20, 45}));

    // Corners given the wrong way round are swapped; an empty rectangle is a null region.
    EXPECT_TRUE(SetRectRgn(region, 8, 9, 2, 3));
    EXPECT_EQ(RectsOf(region), (Rects{{2, 3, 8, 9}}));
    // Left equals right, so the height of 5 does not count.
    HRGN empty = CreateRectRgn(5, 5, 5, 10);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    EXPECT_EQ(box, (RECT{}));
    EXPECT_TRUE(RectsOf(empty).empty());

    // GetRegionData: the size with no buffer, nothing when the buffer is short.
    HRGN two = Make({{0, 0, 1, 1}, {5, 5, 6, 6}});
    const DWORD size = GetRegionData(two, 0, nullptr);
    // A header of 32 bytes and two rectangles of 16 make 64; one byte less must be refused.
    EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(two, size - 1, data), 0u);
    ASSERT_EQ(GetRegionData(two, size, data), size);
    EXPECT_EQ(data->rdh.dwSize, 32u);
    EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
    // The bounds enclose both rectangles, including the gap between them.
    EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 6, 6}));

    // A rectangle added in place: corners swapped as SetRectRgn swaps them, an empty one changes nothing.
    EXPECT_TRUE(Detail::UniteRgnWithRect(empty, RECT{4, 4, 2, 2}));
    EXPECT_TRUE(Detail::UniteRgnWithRect(empty, RECT{9, 9, 9, 12}));
    EXPECT_EQ(RectsOf(empty), (Rects{{2, 2, 4, 4}}));

    for (HRGN r : {region, empty, two})
        EXPECT_TRUE(DeleteObject(r));
    // The loop above has deleted all three regions, so from here on the handles must be refused,
    // including by a second DeleteObject.
    EXPECT_FALSE(Detail::UniteRgnWithRect(region, RECT{0, 0, 1, 1}));
    // A deleted handle is no region any more.
    EXPECT_EQ(GetRgnBox(region, &box), ERROR);
    EXPECT_EQ(CombineRgn(region, empty, two, RGN_OR), ERROR);
    EXPECT_FALSE(DeleteObject(region));
}

} // namespace
