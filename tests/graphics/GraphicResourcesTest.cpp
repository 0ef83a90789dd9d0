/*
 * Exercises the image cache and the resources drawn from it, using small PNG and SVG files written
 * to temporary paths. A request goes to a manager, directly or through a proxy; it looks in its
 * caches, loads the file on a miss and derives other scales. A resource in turn asks the manager
 * for the scale it needs and draws on a surface. The tests follow this path by counting loads,
 * comparing bitmap handles, which are equal when an entry is shared, adding up cached bytes and
 * reading drawn pixels.
 */
#include "graphics/BitmapUtilities.h"
#include "graphics/GdiBridge.h"
#include "graphics/GraphicResourcesManager.h"
#include "graphics/ImageResource.h"
#include "graphics/SVGImage.h"

#include "ImageFixtures.h"
#include "SurfaceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DSize;
using Tessik::Tests::CRgba;

namespace {

using Bitmap = std::unique_ptr<ISharedBitmap>;
using Resource = std::unique_ptr<ISharedImageResource>;

// Counts the file reads: the image loader reads a file only at scale 1.0.
class CCountingManager : public CGraphicResourcesManager
{
public:
    int reads = 0;
    int compositeLoads = 0;

protected:
    // Sees each load before the real one runs. An SVG path counts at any scale, since it is
    // rasterised from the file each time; another path counts only at exactly 1.0, as other scales
    // are derived from that bitmap.
    ISharedBitmap* LoadImageBitmap(const char* path, double scale, bool* hasAlpha) override
    {
        if (scale == 1.0 || IsSVGPath(path))
            ++reads;
        return CGraphicResourcesManager::LoadImageBitmap(path, scale, hasAlpha);
    }
    ISharedBitmap* LoadCompositeBitmap(const char* path, const char* maskPath, bool* maskMissing, double scale,
                                       bool* hasAlpha) override
    {
        // A composite served from the cache does not come through here, so the count tells a hit
        // from a load.
        ++compositeLoads;
        return CGraphicResourcesManager::LoadCompositeBitmap(path, maskPath, maskMissing, scale, hasAlpha);
    }
};

std::vector<CRgba> Solid(int count, CRgba colour)
{
    return std::vector<CRgba>(static_cast<std::size_t>(count), colour);
}

std::string Png(const std::string& name, int width, int height, CRgba colour, bool alpha = false)
{
    return Tessik::Tests::WritePng(name, width, height, alpha, Solid(width * height, colour));
}

// The white fill matters: hit tests below look for bright pixels. The unnamed stream closes at the
// end of its statement, so the file is complete on return.
std::string Svg(const std::string& name, double width, double height)
{
    const std::string path = Tessik::Tests::TempPath(name);
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
                        << "\"><rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/></svg>";
    return path;
}

// The bytes lie as blue, green, red, alpha and are put together as 0xAARRGGBB; {1, 2, 3, 255}
// reads 0xFF010203. The row stride comes from the width at 32 bits per pixel.
std::uint32_t Pixel(const IBitmap& bitmap, int x, int y)
{
    const auto* bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
    const std::uint8_t* p = bits + y * GetDIBRowStride(bitmap.GetSize().width, 32) + x * 4;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

} // namespace

TEST(GraphicResources, MissingFileReadOnceAndCachedUntilPurged)
{
    CCountingManager manager;
    const std::string path = Tessik::Tests::TempPath("late.png");
    // A file left by an earlier run would spoil the first load, which has to fail.
    std::remove(path.c_str());
    EXPECT_EQ(manager.GetBitmap(path.c_str(), 1.0), nullptr);
    EXPECT_EQ(manager.GetBitmap(path.c_str(), 1.0), nullptr);
    EXPECT_EQ(manager.reads, 1);

    Png("late.png", 2, 2, {10, 20, 30, 255});
    EXPECT_EQ(Bitmap(manager.GetBitmap(path.c_str(), 1.0)), nullptr);
    manager.Purge(false);
    EXPECT_EQ(Bitmap(manager.GetBitmap(path.c_str(), 1.0)), nullptr) << "failed loads survive a partial purge";
    // A full purge forgets the failure too, so the next request reads the file: the second read in
    // all.
    manager.Purge(true);
    Bitmap bitmap(manager.GetBitmap(path.c_str(), 1.0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixelFormat(), 32);
    EXPECT_EQ(manager.reads, 2);
    EXPECT_EQ(manager.GetBitmap("", 1.0), nullptr);
    EXPECT_EQ(manager.GetBitmap(nullptr, 1.0), nullptr);
}

TEST(GraphicResources, ScalesDerivedFromScaleOneAndSvgRasterisedAtEach)
{
    CCountingManager manager;
    const std::string a = Png("a.png", 10, 6, {200, 100, 50, 255});
    // Asking for 2.0 first loads the file at 1.0 and scales that bitmap, which leaves both in the
    // cache after one read.
    Bitmap twice(manager.GetImageBitmap(a.c_str(), 2.0, nullptr));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->GetSize(), C2DSize(20, 12));
    EXPECT_EQ(manager.reads, 1);
    // Both scales are cached now; 3.0 is derived from 1.0 without reading the file.
    Bitmap one(manager.FindBitmap(a.c_str(), 1.0, false));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetSize(), C2DSize(10, 6));
    Bitmap three(manager.FindBitmap(a.c_str(), 3.0, false));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetSize(), C2DSize(30, 18));
    // Equal handles show that the derived 3.0 bitmap was itself cached, not scaled again.
    EXPECT_EQ(Bitmap(manager.FindBitmap(a.c_str(), 3.0, false))->GetHandle(), three->GetHandle());
    EXPECT_EQ(manager.reads, 1);
    // GetImageBitmap filled only the image cache; with true the search goes to the other one.
    EXPECT_EQ(manager.FindBitmap(a.c_str(), 3.0, true), nullptr) << "the bitmap cache is empty";

    const std::string b = Svg("b.svg", 10, 4);
    Bitmap svg(manager.FindBitmap(b.c_str(), 1.5, false));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->GetSize(), C2DSize(15, 6));

    // "B.SVG" is not SVG to the manager: read once at 1.0 (the image reader knows the extension) and scaled.
    const std::string upper = Tessik::Tests::TempPath("B.SVG");
    std::rename(Svg("upper.svg", 10, 4).c_str(), upper.c_str());
    const int before = manager.reads;
    Bitmap scaled(manager.GetImageBitmap(upper.c_str(), 2.0, nullptr));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->GetSize(), C2DSize(20, 8));
    EXPECT_EQ(manager.reads, before + 1);
    EXPECT_NE(Bitmap(manager.FindBitmap(upper.c_str(), 1.0, false)), nullptr);
}

TEST(GraphicResources, AlphaAndCompositeKeys)
{
    CCountingManager manager;
    // Half-transparent red, opaque green and mid-grey: the first has an alpha map, the second has
    // none, and the third serves as mask.
    const std::string image = Png("composite.png", 4, 4, {255, 0, 0, 128}, true);
    const std::string opaque = Png("opaque.png", 4, 4, {0, 255, 0, 255});
    const std::string mask = Png("mask.png", 4, 4, {128, 128, 128, 255});

    Bitmap alpha(manager.GetAlphaBitmap(image.c_str(), 1.0));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetPixelFormat(), 8);
    EXPECT_EQ(manager.GetAlphaBitmap(opaque.c_str(), 1.0), nullptr) << "an opaque image has no alpha map";
    // The alpha entry is its own key: the plain bitmap of the same path is another entry.
    Bitmap plain(manager.GetBitmap(image.c_str(), 1.0));
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->GetHandle(), alpha->GetHandle());
    Resource alphaResource(manager.CreateAlphaBitmapResource(image.c_str(), 1.0));
    ASSERT_NE(alphaResource, nullptr);
    Bitmap alphaTwice(alphaResource->CreateBitmapForScale(2.0));
    ASSERT_NE(alphaTwice, nullptr) << "derived from the \":alpha\" entry at 1.0";
    EXPECT_EQ(alphaTwice->GetSize(), C2DSize(8, 8));

    bool hasAlpha = false;
    Bitmap masked(manager.GetCompositeBitmap(opaque.c_str(), mask.c_str(), 1.0, &hasAlpha));
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(hasAlpha);
    EXPECT_EQ(Pixel(*masked, 1, 1) >> 24, 128u) << "the mask's brightness is the alpha";
    // Same image, mask and scale: the entry made above answers, so the handle matches and the
    // loader is not called again.
    Bitmap again(manager.GetCompositeBitmap(opaque.c_str(), mask.c_str(), 1.0, &hasAlpha));
    EXPECT_EQ(again->GetHandle(), masked->GetHandle());
    EXPECT_EQ(manager.compositeLoads, 1);

    // Without a mask path: the plain image entry. With a missing mask: the image, asked for again next time.
    Bitmap unmasked(manager.GetCompositeBitmap(opaque.c_str(), "", 1.0, &hasAlpha));
    EXPECT_EQ(unmasked->GetHandle(), Bitmap(manager.GetImageBitmap(opaque.c_str(), 1.0, nullptr))->GetHandle());
    EXPECT_FALSE(hasAlpha);
    const std::string missing = Tessik::Tests::TempPath("missing_mask.png");
    EXPECT_NE(Bitmap(manager.GetCompositeBitmap(opaque.c_str(), missing.c_str(), 1.0, &hasAlpha)), nullptr);
    EXPECT_NE(Bitmap(manager.GetCompositeBitmap(opaque.c_str(), missing.c_str(), 1.0, &hasAlpha)), nullptr);
    // One load from before and one for each of the two requests with the missing mask, whose
    // result is not kept; the request without a mask adds none.
    EXPECT_EQ(manager.compositeLoads, 3);
}

TEST(GraphicResources, PurgeAndTrimWithProxies)
{
    CGraphicResourcesManager manager;
    const std::string a = Png("purge_a.png", 8, 8, {1, 2, 3, 255});
    const std::string b = Png("purge_b.png", 8, 8, {4, 5, 6, 255});
    Bitmap held(manager.GetBitmap(a.c_str(), 1.0));
    delete manager.GetBitmap(b.c_str(), 1.0);
    EXPECT_EQ(manager.GetBitmap(Tessik::Tests::TempPath("none.png").c_str(), 1.0), nullptr);
    // The bitmap cache and the image cache behind it, 8 x 8 x 4 bytes each entry.
    EXPECT_EQ(manager.GetCachedBytes(), 4 * 256);

    // Three of the four entries go, as only the one behind held has a user besides the cache.
    manager.Purge(false);
    EXPECT_EQ(manager.GetCachedBytes(), 256) << "only what a widget holds stays";
    Bitmap same(manager.GetBitmap(a.c_str(), 1.0));
    EXPECT_EQ(same->GetHandle(), held->GetHandle());
    // With both shares gone the entry is unused and may be trimmed, but at 256 bytes it fits the
    // limit of 1000 and not the one of 100.
    same.reset();
    held.reset();
    manager.SetCacheLimit(1000);
    manager.Trim();
    EXPECT_EQ(manager.GetCachedBytes(), 256) << "under the limit nothing goes";
    manager.SetCacheLimit(100);
    manager.Trim();
    EXPECT_EQ(manager.GetCachedBytes(), 0);

    {
        // The proxies live in an inner block so that they close before the manager they point to
        // is examined and destroyed.
        CGraphicResourcesManagerProxy first(&manager);
        CGraphicResourcesManagerProxy second(&manager);
        Bitmap one(first.GetBitmap(a.c_str(), 1.0));
        Bitmap two(second.GetBitmap(a.c_str(), 1.0));
        ASSERT_TRUE(one && two);
        EXPECT_EQ(one->GetHandle(), two->GetHandle()) << "both wrap the manager's bitmap";
        EXPECT_EQ(one->GetShareCount(), 2) << "the proxy's cache and this widget";

        one.reset();
        // Empties only the first proxy's own cache; the manager's entry stays because the second
        // proxy still uses it.
        first.Purge(true);
        EXPECT_EQ(first.GetCachedBytes(), 0);
        EXPECT_EQ(second.GetCachedBytes(), 256);
        EXPECT_EQ(Bitmap(manager.GetBitmap(a.c_str(), 1.0))->GetHandle(), two->GetHandle())
            << "the other proxy still uses the manager's entry";
        EXPECT_EQ(Pixel(*two, 0, 0), 0xFF010203u);
        two.reset();
        second.Purge(false);
    }
    EXPECT_EQ(manager.GetCachedBytes(), 0) << "closing the proxies released what they used";
}

TEST(ImageResources, BitmapResourceSizesAndScales)
{
    // Records what the resource asks the manager for.
    class CRecordingManager : public CGraphicResourcesManager
    {
    public:
        double asked = 0;
        ISharedBitmap* FindBitmap(const char*, double scale, bool) override
        {
            asked = scale;
            return nullptr;
        }
    } recorder;
    CSharedBitmapResource resource(new CDIBBitmap(C2DSize(100, 50)), 1.5, false, &recorder, "a.png");
    C2DSize size;
    EXPECT_EQ(resource.GetSize(size), C2DSize(150, 75));
    // The requested scale is relative: the resource multiplies it by its own 1.5 before it asks
    // the manager, giving 1.5 and then 1.65. Whatever comes back belongs to the caller, and
    // deleting null is harmless.
    delete resource.CreateBitmapForScale(1.0);
    EXPECT_DOUBLE_EQ(recorder.asked, 1.5);
    delete resource.CreateBitmapForScale(1.1);
    EXPECT_DOUBLE_EQ(recorder.asked, 1.5 * 1.1);

    // Without a manager the resource scales its own bitmap.
    CSharedBitmapResource alone(new CDIBBitmap(C2DSize(100, 50)), 1.5, false, nullptr, "a.png");
    Bitmap copy(alone.CreateBitmapForScale(1.1));
    ASSERT_NE(copy, nullptr);
    // The factor is 1.5 * 1.1 = 1.65: 100 becomes 165 and 50 becomes 82.5, rounded to 83.
    EXPECT_EQ(copy->GetSize(), C2DSize(165, 83));

    // An SVG file at scale 2 is rasterised at 2 and counts that scale once.
    CGraphicResourcesManager manager;
    const std::string svg = Svg("resource.svg", 20.5, 10);
    Resource bitmapOfSvg(manager.CreateBitmapResource(svg.c_str(), 2.0));
    ASSERT_NE(bitmapOfSvg, nullptr);
    // 20.5 x 10 at 2 is 41 x 20. Applying the scale again to the rasterised bitmap would give 82 x
    // 40.
    EXPECT_EQ(bitmapOfSvg->GetSize(size), C2DSize(41, 20));
    Bitmap same(bitmapOfSvg->CreateBitmapForScale(1.0));
    ASSERT_NE(same, nullptr) << "asks for the scale it was made at";
    EXPECT_EQ(same->GetSize(), C2DSize(41, 20));
    EXPECT_TRUE(bitmapOfSvg->HitTest(C2DPoint(40, 10)));
    EXPECT_FALSE(bitmapOfSvg->HitTest(C2DPoint(41, 10)));
    Resource vector(manager.CreateImageResource(svg.c_str(), 2.0));
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetSize(size), C2DSize(41, 20));
    EXPECT_FALSE(vector->SetOpacity(0.5));
    EXPECT_FALSE(vector->IsTransparent());
    EXPECT_TRUE(vector->HitTest(C2DPoint(5, 5)));
    EXPECT_FALSE(vector->HitTest(C2DPoint(41, 5)));
    EXPECT_FALSE(vector->HitTest(C2DPoint(5, 20))) << "the lower edge reads black";
    EXPECT_EQ(manager.CreateImageResource(Tessik::Tests::TempPath("none.svg").c_str(), 1.0), nullptr);
}

TEST(ImageResources, BitmapResourceDrawsDeviceBitmapOrStretches)
{
    CGraphicResourcesManager manager;
    const std::string a = Png("device.png", 100, 50, {255, 255, 255, 255});
    Resource resource(manager.CreateImageResource(a.c_str(), 1.5));
    ASSERT_NE(resource, nullptr);
    auto* bitmapResource = dynamic_cast<CSharedBitmapResource*>(resource.get());
    ASSERT_NE(bitmapResource, nullptr);

    // The resource is 150 x 75 and the transform doubles it, so a device bitmap of 300 x 150 fills
    // the surface to its last pixel.
    Tessik::Tests::CImageSurface uniform(300, 150);
    uniform.surface->GetTransform().Scale(2, 2);
    resource->Draw(*uniform.surface);
    ASSERT_NE(bitmapResource->GetDeviceBitmap(), nullptr);
    EXPECT_EQ(bitmapResource->GetDeviceBitmap()->GetSize(), C2DSize(300, 150));
    EXPECT_EQ(uniform.Alpha(299, 149), 255u);

    // 150 * 2 = 300 across and 75 * 1.5 = 112.5 down, hence 113 rows.
    Tessik::Tests::CImageSurface uneven(300, 113);
    uneven.surface->GetTransform().Scale(2, 1.5);
    // A new resource, since the first already has a device bitmap. The base bitmap is released
    // into it, so this test no longer owns it.
    CSharedBitmapResource fresh(Bitmap(manager.GetImageBitmap(a.c_str(), 1.0, nullptr)).release(), 1.5, false, &manager,
                                a.c_str());
    fresh.Draw(*uneven.surface);
    EXPECT_EQ(fresh.GetDeviceBitmap(), nullptr) << "an uneven scale stretches the base bitmap";
    EXPECT_EQ(uneven.Alpha(150, 56), 255u);

    // Opacity is the resource's own; hits are bright pixels inside the bitmap.
    EXPECT_TRUE(resource->SetOpacity(0.5));
    Tessik::Tests::CImageSurface half(150, 75);
    resource->Draw(*half.surface);
    EXPECT_NEAR(double(half.Alpha(10, 10)), 128, 1);
    EXPECT_TRUE(resource->HitTest(C2DPoint(10, 10)));
    EXPECT_FALSE(resource->HitTest(C2DPoint(150, 5)));
    EXPECT_FALSE(resource->HitTest(C2DPoint(5, 75)));

    // Part of it, placed at a point; an alpha the resource refuses draws nothing.
    Tessik::Tests::CImageSurface part(20, 20);
    resource->SetOpacity(1.0);
    // Takes the last 10 x 10 corner of the 150 x 75 image and puts it at x and y 5 to 14, 100
    // pixels in all. The opacity is back at 1, so they are fully opaque.
    resource->DrawPart(*part.surface, CDoubleRectangle(140, 65, 10, 10), 5, 5, 1.0);
    EXPECT_EQ(part.CountInk(), 100);
    EXPECT_EQ(part.Alpha(5, 5), 255u);
    CEmptyResource empty;
    EXPECT_TRUE(empty.SetOpacity(0.3));
    Resource vector(manager.CreateImageResource(Svg("part.svg", 10, 10).c_str(), 1.0));
    Tessik::Tests::CImageSurface refused(20, 20);
    // At 0.5 the SVG resource refuses the opacity and the draw is given up, rather than drawn
    // opaque; at 1.0 the same call paints its 10 x 10 pixels.
    vector->DrawAt(*refused.surface, C2DPoint(2, 2), 0.5);
    EXPECT_EQ(refused.CountInk(), 0);
    vector->DrawAt(*refused.surface, C2DPoint(2, 2), 1.0);
    EXPECT_EQ(refused.CountInk(), 100);
}

namespace {

// Two frames of a film strip, 20 x 20 each: anti-aliased shapes of part opacity over one another.
std::string FilmStrip(const std::string& name)
{
    const std::string path = Tessik::Tests::TempPath(name);
    // The first circle stays within y 0 to 20; the second circle and the line lie wholly between
    // 20 and 40, so a frame cut out at 20 splits no shape.
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="40">
<circle cx="10" cy="10" r="6.3" fill="#40a0ff"/>
<circle cx="9.5" cy="30.2" r="7.1" fill="#ff8020" fill-opacity="0.7"/>
<path d="M3.3,36 L16.7,23.5" stroke="#e0e0f0" stroke-width="2.2" stroke-opacity="0.6" stroke-linecap="round"/>
</svg>)";
    return path;
}

// The largest difference of one byte between the two surfaces' pixels.
int LargestDifference(const Tessik::Tests::CImageSurface& a, const Tessik::Tests::CImageSurface& b)
{
    // Compares the four bytes of each pixel separately, alpha included. The loop runs over a's
    // size, so b must be at least as large.
    int largest = 0;
    for (int y = 0; y < cairo_image_surface_get_height(a.image); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(a.image); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(static_cast<int>((a.Pixel(x, y) >> shift) & 0xFF) -
                                                     static_cast<int>((b.Pixel(x, y) >> shift) & 0xFF)));
    return largest;
}

} // namespace

// One frame of an SVG film strip drawn again and again costs a blit of a bitmap rasterised once at the device's
// resolution, where the place and scale fall on whole pixels; elsewhere the picture draws as vectors.
TEST(ImageResources, SvgResourceDrawsFromADeviceBitmapOnWholePixelsAndAsVectorsElsewhere)
{
    CGraphicResourcesManager manager;
    const std::string path = FilmStrip("strip.svg");
    const std::unique_ptr<IConstSVGImage> picture(LoadSVGImageFile(path.c_str()));
    ASSERT_NE(picture, nullptr);
    struct CPlacement
    {
        const char* name;
        double x, y, scale, degrees;
        // Whether a device bitmap is expected: the place must be whole pixels, the strip upright,
        // and its scaled size whole.
        bool bitmap;
    };
    // The strip is 20 x 40: at 1.5 it is 30 x 60, at 1.13 it is 22.6 x 45.2. Turned by 90 degrees
    // the frame extends to the left of its origin, so x = 60 keeps it on the 80-pixel surface.
    const CPlacement placements[] = {
        {"whole pixels", 3, 4, 1, 0, true},
        {"twice as large", 5, 2, 2, 0, true},
        {"a scale that keeps the size whole", 1, 1, 1.5, 0, true},
        {"half a pixel across", 3.5, 4, 1, 0, false},
        {"a scale that makes the size fractional", 3, 4, 1.13, 0, false},
        {"turned", 60, 4, 1, 90, false},
    };
    const auto prepare = [](Tessik::Tests::CImageSurface& target, const CPlacement& at) {
        // The ground is painted before the transform is set, and it is not black, so that part
        // opacity blends with something visible. The shift comes before turn and scale and so is
        // counted in device pixels.
        cairo_set_source_rgb(target.Context(), 0.2, 0.25, 0.3);
        cairo_paint(target.Context());
        target.surface->GetTransform().Translate(at.x, at.y);
        target.surface->GetTransform().Rotate(at.degrees);
        target.surface->GetTransform().Scale(at.scale, at.scale);
    };
    for (const CPlacement& at : placements) {
        SCOPED_TRACE(at.name);
        // A fresh resource for each placement, so no device bitmap is carried over from the one
        // before.
        Resource resource(manager.CreateImageResource(path.c_str(), 1.0));
        auto* svg = dynamic_cast<CSharedSVGResource*>(resource.get());
        ASSERT_NE(svg, nullptr);
        Tessik::Tests::CImageSurface drawn(80, 80, CAIRO_FORMAT_RGB24);
        prepare(drawn, at);
        resource->DrawPart(*drawn.surface, CDoubleRectangle(0, 20, 20, 20), 0, 0, 1.0);
        const ISharedBitmap* device = svg->GetDeviceBitmap();
        EXPECT_EQ(device != nullptr, at.bitmap);
        if (device != nullptr) {
            // The device bitmap holds the whole strip, both frames: at 1.5 it is 30 x 60.
            const int side = static_cast<int>(20 * at.scale);
            EXPECT_EQ(device->GetSize(), C2DSize(side, 2 * side));
            Tessik::Tests::CImageSurface again(80, 80, CAIRO_FORMAT_RGB24);
            prepare(again, at);
            resource->DrawPart(*again.surface, CDoubleRectangle(0, 0, 20, 20), 0, 0, 1.0);
            resource->DrawPart(*again.surface, CDoubleRectangle(0, 20, 20, 20), 0, 0, 1.0);
            EXPECT_EQ(svg->GetDeviceBitmap(), device) << "rasterised once, not at each draw";
        }

        Tessik::Tests::CImageSurface vectors(80, 80, CAIRO_FORMAT_RGB24);
        prepare(vectors, at);
        // Moves the second frame up to the origin and clips to it, the same picture DrawPart
        // should give. The path is cleared so that the clip rectangle is not left for the drawing
        // that follows.
        vectors.surface->GetTransform().Translate(0, -20);
        vectors.surface->GetPath().Rectangle(0, 20, 20, 20);
        vectors.surface->ClipWithPath();
        vectors.surface->GetPath().Clear();
        picture->Draw(*vectors.surface);
        // Only the rounding of one blend against two differs.
        EXPECT_LE(LargestDifference(drawn, vectors), at.bitmap ? 1 : 0);
        // The empty ground shows that the match above is not between two blank surfaces.
        Tessik::Tests::CImageSurface ground(80, 80, CAIRO_FORMAT_RGB24);
        prepare(ground, at);
        EXPECT_GT(LargestDifference(vectors, ground), 100) << "the frame shows";
    }
    // A recording keeps the vectors, to be replayed at any scale.
    Resource recorded(manager.CreateImageResource(path.c_str(), 1.0));
    // No extents are given, so the recording is unbounded and has no fixed pixel grid to make a
    // device bitmap for.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* context = cairo_create(recording);
    {
        CairoDrawSurface surface(context);
        cairo_destroy(context);
        recorded->Draw(surface);
    }
    cairo_surface_destroy(recording);
    EXPECT_EQ(dynamic_cast<CSharedSVGResource&>(*recorded).GetDeviceBitmap(), nullptr);
}
