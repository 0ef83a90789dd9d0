/*
 * Follows SVG pictures from text to pixels: documents are put together as strings, parsed,
 * rasterised or drawn into 32-bit bitmaps, and checked at single pixels chosen from the geometry.
 * The SVGImage tests work on parsed pictures from a text or a temporary file. The SVGGraphics
 * tests go one layer up, where a source fragment, root attributes, render scale and margins
 * determine the document and the area it is drawn in. Sizes there depend on setting the source,
 * scale and margins before UpdateSize or SetSize.
 */
#include "graphics/BitmapUtilities.h"
#include "graphics/GdiBridge.h"
#include "graphics/ImageFile.h"
#include "graphics/SVGGraphics.h"
#include "graphics/SVGImage.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DSize;
using Tessik::Core::CColor;

namespace {

const char kSvgNs[] = "xmlns=\"http://www.w3.org/2000/svg\"";

// The size argument is raw attribute text, so tests also pass a viewBox or further namespace
// declarations through it.
std::string Document(const std::string& size, const std::string& content)
{
    return std::string("<svg ") + kSvgNs + " " + size + ">" + content + "</svg>";
}

// The result is null when the text is refused, so callers test it before use. The colour is what
// currentcolor stands for in the document.
std::unique_ptr<IConstSVGImage> Parse(const std::string& text, CColor color = CColor())
{
    return std::unique_ptr<IConstSVGImage>(CreateSVGImageFromText(text.c_str(), color));
}

// B, G, R, A bytes of a 32-bit bitmap as 0xAARRGGBB.
std::uint32_t SvgPixel(const IBitmap& bitmap, int x, int y)
{
    const auto* bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
    // Reads with a 32-bit row stride and no bounds check, so it suits only 32-bit bitmaps with row
    // 0 first. Bytes 99 66 33 FF come out as 0xFF336699.
    const std::uint8_t* p = bits + y * GetDIBRowStride(bitmap.GetSize().width, 32) + x * 4;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

struct CRaster
{
    explicit CRaster(Tessik::Win::HBITMAP handle) : bitmap(handle) {}
    CBitmapAdapter bitmap;
};

// The root element's attributes, in this order.
Tessik::Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    // The order counts because BuildDocument is expected to write the attributes in the same
    // sequence.
    Tessik::Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : pairs)
        attributes.SetValue(name, value);
    return attributes;
}

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = Tessik::Tests::TempPath(name);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed to a loader.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(SVGImage, SizesScaleAndTransparency)
{
    auto picture =
        Parse(Document("width=\"100\" height=\"50\"", "<rect width=\"100\" height=\"50\" fill=\"#336699\"/>"));
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->GetWidth(), 100);
    EXPECT_DOUBLE_EQ(picture->GetHeight(), 50);

    // Starts with the opposite of the expected answer, so a call that leaves the flag alone fails
    // the test.
    bool transparent = true;
    CRaster raster(picture->Rasterize(1.5, &transparent));
    EXPECT_EQ(raster.bitmap.GetSize(), C2DSize(150, 75));
    EXPECT_FALSE(transparent) << "an opaque background covers everything";
    // The far corner shows that the background reaches the last pixel after scaling, with no
    // half-covered edge.
    EXPECT_EQ(SvgPixel(raster.bitmap, 149, 74), 0xFF336699u);

    transparent = false;
    // 100 * 0.004 = 0.4 and 50 * 0.004 = 0.2, so both sides round to nothing. There is no bitmap
    // then, and the picture counts as transparent.
    EXPECT_EQ(picture->Rasterize(0.004, &transparent), nullptr);
    EXPECT_TRUE(transparent);
    // This scale makes the height just the largest side, but the width, being twice the height,
    // goes over it.
    EXPECT_EQ(picture->Rasterize(kMaxImageSide / 50.0), nullptr) << "a side above the largest image";

    // A circle on no background; a view box alone gives the picture its size.
    auto circle = Parse(Document("viewBox=\"0 0 20 10\"", "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"red\"/>"));
    ASSERT_TRUE(circle);
    EXPECT_DOUBLE_EQ(circle->GetWidth(), 20);
    // The circle leaves the corners uncovered, which is enough to report transparency although its
    // middle is opaque.
    CRaster round(circle->Rasterize(1.0, &transparent));
    EXPECT_TRUE(transparent);
    EXPECT_EQ(SvgPixel(round.bitmap, 5, 5), 0xFFFF0000u);

    // Malformed text, no text and a missing file all give null.
    EXPECT_EQ(Parse("<svg"), nullptr);
    EXPECT_EQ(CreateSVGImageFromText(nullptr, CColor()), nullptr);
    EXPECT_EQ(LoadSVGImageFile(Tessik::Tests::TempPath("missing.svg").c_str()), nullptr);
}

TEST(SVGImage, CurrentColorInlineAndBlackFromFiles)
{
    const std::string text =
        Document("width=\"4\" height=\"4\"", "<rect width=\"2\" height=\"4\" fill=\"currentcolor\"/>"
                                             "<rect x=\"2\" width=\"2\" height=\"4\" style=\"fill: currentcolor\"/>");
    // The left half names the colour in an attribute and the right half in a style, so the two
    // pixels below check both forms.
    auto inlined = Parse(text, CColor(0, 128, 255));
    ASSERT_TRUE(inlined);
    CRaster blue(inlined->Rasterize(1.0));
    EXPECT_EQ(SvgPixel(blue.bitmap, 0, 0), 0xFF0080FFu);
    EXPECT_EQ(SvgPixel(blue.bitmap, 3, 3), 0xFF0080FFu);

    // The file loader is given no colour here, and currentcolor then comes out black.
    std::unique_ptr<IConstSVGImage> fromFile(LoadSVGImageFile(WriteFile("current.svg", text).c_str()));
    ASSERT_TRUE(fromFile);
    CRaster black(fromFile->Rasterize(1.0));
    EXPECT_EQ(SvgPixel(black.bitmap, 0, 0), 0xFF000000u);

    // Only the keyword as a whole value is replaced, in any case; an attribute of that name after a quoted
    // value stays a name, so the document still parses.
    struct Case
    {
        const char* content;
        std::uint32_t pixel;
    };
    // Red is the colour handed to Parse, so a red result means the keyword was replaced. Green
    // means the rectangle kept its own fill and that the document still parsed.
    const Case cases[] = {
        {"<rect id=\"currentcolors\" width=\"2\" height=\"2\" fill=\"#00ff00\"/>", 0xFF00FF00u},
        {"<rect width=\"2\" height=\"2\" fill=\"currentColor\"/>", 0xFFFF0000u},
        {"<rect width=\"2\" height=\"2\" style=\"stroke:none;fill:CurrentColor\"/>", 0xFFFF0000u},
        {"<rect width=\"2\" height=\"2\" fill=\"#00ff00\" currentcolor=\"x\"/>", 0xFF00FF00u},
        {"<rect width=\"2\" height=\"2\" fill=\"#00ff00\" currentcolor = 'x'/>", 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        auto picture = Parse(Document("width=\"2\" height=\"2\"", c.content), CColor(255, 0, 0));
        ASSERT_TRUE(picture) << c.content;
        CRaster raster(picture->Rasterize(1.0));
        EXPECT_EQ(SvgPixel(raster.bitmap, 1, 1), c.pixel) << c.content;
    }
}

TEST(SVGImage, FillThenStrokeAndShapeOpacity)
{
    auto picture = Parse(Document(
        "width=\"20\" height=\"20\"",
        "<rect x=\"4\" y=\"4\" width=\"12\" height=\"12\" fill=\"#0000ff\" stroke=\"#ff0000\" stroke-width=\"4\"/>"
        "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#ffffff\" opacity=\"0.5\"/>"));
    ASSERT_TRUE(picture);
    // The stroke is centred on the rectangle's edge at 4 and is 4 wide, so it covers 2 to 6. Pixel
    // 4 lies inside the rectangle yet must be red, which holds only if the stroke is painted after
    // the fill. Pixel 2 is the first one outside that the stroke reaches.
    CRaster raster(picture->Rasterize(1.0));
    EXPECT_EQ(SvgPixel(raster.bitmap, 10, 10), 0xFF0000FFu) << "fill inside";
    EXPECT_EQ(SvgPixel(raster.bitmap, 4, 10), 0xFFFF0000u) << "the stroke covers the fill's edge";
    EXPECT_EQ(SvgPixel(raster.bitmap, 2, 10), 0xFFFF0000u) << "half the stroke width outside";
    // Half of 255 is 127.5, so rounding either way has to pass.
    EXPECT_NEAR(double(SvgPixel(raster.bitmap, 0, 0) >> 24), 128, 1) << "shape opacity halves alpha";
}

TEST(SVGImage, ImageFilesEndingInSvgAreRasterised)
{
    const std::string path = WriteFile(
        "picture.svg", Document("width=\"10\" height=\"6\"", "<rect width=\"10\" height=\"6\" fill=\"#808080\"/>"));
    bool transparent = true;
    // The general image loader must recognise an SVG file and report its transparency as Rasterize
    // does.
    CSharedBitmapHandle* record = LoadImageFile(path.c_str(), &transparent);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetBitmapSize(record->GetHandle()), C2DSize(10, 6));
    EXPECT_FALSE(transparent);
    // The record is reference counted and the caller gives up its share; the handle is not used
    // after this.
    record->Release();
    CRaster twice(RasterizeSVGFile(path.c_str(), 2.0));
    EXPECT_EQ(twice.bitmap.GetSize(), C2DSize(20, 12));
}

TEST(SVGGraphics, DocumentBuiltFromSourceAndSize)
{
    Tessik::Containers::CNamedAttributes attributes = Attributes({{"fill", "red"}, {"viewBox", "0 0 10 10"}});
    CSVGSourceGraphics graphics;
    graphics.SetSource("<rect width=\"10\" height=\"10\"/>", &attributes);
    graphics.SetRenderScale(2);
    // The size is in device pixels. Divided by the render scale of 2, 40 by 20 gives the 20 by 10
    // written into the document.
    graphics.SetSize(C2DSize(40, 20));
    // An existing viewBox is kept as it is, and width and height follow the given attributes.
    EXPECT_STREQ(graphics.BuildDocument(true).GetCString(),
                 "<svg fill=\"red\" viewBox=\"0 0 10 10\" width=\"20.000000\" height=\"10.000000\">\n"
                 "<rect width=\"10\" height=\"10\"/></svg>\n");

    // With no viewBox of its own the document gets one made from its width and height. The title
    // checks that quotes, ampersands and angle brackets are escaped in attribute values.
    attributes.RemoveValue("viewBox");
    attributes.SetValue("title", "a \"b\" & <c>");
    graphics.SetSource("<g/>", &attributes);
    EXPECT_STREQ(graphics.BuildDocument(true).GetCString(),
                 "<svg fill=\"red\" title=\"a &quot;b&quot; &amp; &lt;c&gt;\" width=\"20.000000\" height=\"10.000000\""
                 " viewBox=\"0 0 20.000000 10.000000\">\n<g/></svg>\n");
    // With false the width, height and viewBox are left out, and only the given attributes remain.
    EXPECT_STREQ(graphics.BuildDocument(false).GetCString(),
                 "<svg fill=\"red\" title=\"a &quot;b&quot; &amp; &lt;c&gt;\">\n<g/></svg>\n");
}

TEST(SVGGraphics, SizesWithScaleAndMargins)
{
    const auto attributes = Attributes({{"xmlns", "http://www.w3.org/2000/svg"}, {"viewBox", "0 0 10.4 7.5"}});
    CSVGSourceGraphics graphics;
    graphics.SetSource("<rect width=\"10.4\" height=\"7.5\"/>", &attributes);
    graphics.SetRenderScale(2);
    graphics.SetHMargin(3);
    graphics.SetVMargin(1);
    graphics.UpdateSize();
    // Natural 10 by 8, rounded; sizing the drawer then gives the view the area inside the margins.
    C2DSize size;
    // The natural size times 2 is 20 by 16. The margins count on both sides: 20 + 2 * 3 = 26 and
    // 16 + 2 * 1 = 18.
    EXPECT_EQ(graphics.GetSize(size), C2DSize(26, 18));
    EXPECT_EQ(graphics.GetPictureView().GetSize(size), C2DSize(20, 16));

    graphics.SetVMargin(0);
    graphics.SetHMargin(6);
    graphics.SetSize(C2DSize(10, 10));
    // Two margins of 6 need more than the width of 10; the view's width stops at 0 instead of
    // becoming -2.
    EXPECT_EQ(graphics.GetPictureView().GetSize(size), C2DSize(0, 10));
}

TEST(SVGGraphics, TransparencyHitsAndRedraws)
{
    const auto attributes = Attributes({{"xmlns", "http://www.w3.org/2000/svg"}});
    CSVGSourceGraphics graphics;
    struct CRedraws : Tessik::Core::TIArgNotify<const Tessik::Core::C2DRectangle&>
    {
        int count = 0;
        void Notify(const Tessik::Core::C2DRectangle&) override { ++count; }
    } redraws;
    // The counter is declared after the graphics and so is destroyed first, which is why the
    // listener is removed at the end of the test.
    graphics.GetRedrawEvent().AddListener(redraws);
    graphics.SetSize(C2DSize(10, 10));

    // Left half brightness 50, right half 51, both opaque and covering the area.
    graphics.SetSource("<rect width=\"5\" height=\"10\" fill=\"#323232\"/>"
                       "<rect x=\"5\" width=\"5\" height=\"10\" fill=\"#333333\"/>",
                       &attributes);
    // Covering the area decides transparency, while HitTest also looks at brightness: 50 (0x32) is
    // no hit and 51 (0x33) is one. Points at x = 10 or y = 10 are already outside the 10 by 10
    // area.
    EXPECT_FALSE(graphics.IsTransparent());
    EXPECT_FALSE(graphics.HitTest(C2DPoint(2, 5)));
    EXPECT_TRUE(graphics.HitTest(C2DPoint(7, 5)));
    EXPECT_FALSE(graphics.HitTest(C2DPoint(10, 5)));
    EXPECT_FALSE(graphics.HitTest(C2DPoint(7, 10))) << "a point on the lower edge reads black";
    EXPECT_FALSE(graphics.SetOpacity(0.5));

    // One pixel left uncovered.
    graphics.SetSourceText(
        "<rect width=\"10\" height=\"9\" fill=\"#ffffff\"/><rect y=\"9\" width=\"9\" height=\"1\"/>");
    // The first rectangle covers rows 0 to 8 and the second covers row 9 up to x = 8. Only (9, 9)
    // stays empty, and that single pixel makes the whole picture transparent.
    EXPECT_TRUE(graphics.IsTransparent());

    graphics.SetCurrentColor(CColor(1, 2, 3));
    // Counted after the first change, so that only the repeated call is measured.
    const int before = redraws.count;
    graphics.SetCurrentColor(CColor(1, 2, 3));
    EXPECT_EQ(redraws.count, before) << "the same colour again changes nothing";

    // A document that does not parse leaves nothing to draw or hit.
    graphics.SetSourceText("<rect");
    // The earlier picture must not linger: (7, 5) was a hit before, and after the failed parse
    // there is no picture left to hit.
    EXPECT_TRUE(graphics.IsTransparent());
    EXPECT_FALSE(graphics.HitTest(C2DPoint(7, 5)));
    EXPECT_EQ(graphics.GetPictureView().GetPicture(), nullptr);
    graphics.GetRedrawEvent().RemoveListener(&redraws);
}

// Drawn as vectors with margins, sharp at the surface's scale; written out for a look.
TEST(SVGGraphics, DrawsWithMarginsAtScale)
{
    const auto attributes = Attributes({{"xmlns", "http://www.w3.org/2000/svg"}, {"viewBox", "0 0 40 20"}});
    CSVGSourceGraphics graphics;
    graphics.SetSource("<defs><radialGradient id=\"g\" fx=\"0.8\" fy=\"0.5\"><stop offset=\"0\" stop-color=\"yellow\"/>"
                       "<stop offset=\"1\" stop-color=\"currentcolor\"/></radialGradient></defs>"
                       "<ellipse cx=\"20\" cy=\"10\" rx=\"19\" ry=\"9\" fill=\"url(#g)\" stroke=\"black\"/>",
                       &attributes);
    graphics.SetCurrentColor(CColor(0, 128, 255));
    graphics.SetRenderScale(2);
    graphics.SetHMargin(4);
    graphics.SetVMargin(4);
    graphics.UpdateSize();
    C2DSize size;
    // 40 by 20 at scale 2 is 80 by 40, plus a margin of 4 on each side.
    ASSERT_EQ(graphics.GetSize(size), C2DSize(88, 48));
    CDIBBitmap target(size);
    target.Clear();
    {
        // The inner scope releases the draw surface before the bitmap is saved and its pixels are
        // read.
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        graphics.Draw(*surface);
    }
    SaveBitmapAsPNG(target, Tessik::Tests::TempPath("svg_graphics.png").c_str());
    EXPECT_EQ(SvgPixel(target, 1, 1) >> 24, 0u) << "margin stays empty";
    EXPECT_EQ(SvgPixel(target, 44, 24) >> 24, 0xFFu) << "the ellipse fills the middle";
    // Far from the focal point the gradient is the current colour.
    const std::uint32_t left = SvgPixel(target, 10, 24);
    // Pixel (10, 24) is (3, 10) in the document, just inside the ellipse's left end at 1. It lies
    // about 93 percent of the way from the focal point to the gradient's edge, so a little yellow
    // remains and the limits leave room for it.
    EXPECT_LT((left >> 16) & 0xFF, 40u);
    EXPECT_GT(left & 0xFF, 220u);
    // The ellipse's box starts at 1 and is 38 wide, so fx = 0.8 lies at 31.4. Scaled by 2 and
    // moved by the margin of 4, that is about pixel 66.
    EXPECT_GT((SvgPixel(target, 66, 24) >> 16) & 0xFF, 200u) << "yellow at the focal point";
}

// The caller's clip leaves its rectangle as the current path; the picture must not fill or stroke it.
TEST(SVGImage, DrawsInsideACallersClip)
{
    auto picture =
        Parse(Document("width=\"10\" height=\"10\"",
                       "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" fill=\"#ffcc00\" stroke=\"#333333\"/>"));
    ASSERT_TRUE(picture);
    CDIBBitmap target(C2DSize(10, 10));
    target.Clear();
    {
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        surface->GetPath().Rectangle(0, 0, 10, 10);
        surface->ClipWithPath();
        // The rectangle from the clip covers the whole target. If the picture painted that
        // leftover path along with its own shape, the corner (0, 0), which the shape does not
        // reach, would no longer be empty.
        picture->Draw(*surface);
    }
    EXPECT_EQ(SvgPixel(target, 0, 0) >> 24, 0u);
    EXPECT_EQ(SvgPixel(target, 5, 5), 0xFFFFCC00u);
}

// A few kilobytes of nested <use> would draw billions of shapes: such a picture is refused at once, from a
// file as from a text, while pictures that reuse shapes within reason draw them all.
TEST(SVGImage, PicturesThatDrawTooManyElementsAreRefused)
{
    // Level k holds ten references to level k - 1.
    auto nested = [](int levels, const char* hrefAttribute) {
        // Level 0 is a single rectangle, so the picture draws 10 to the power of levels - 1 of
        // them: 1000 for 4 levels and a billion for 10, while the text grows by only ten
        // references a level.
        std::string defs = "<rect id=\"l0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>";
        for (int level = 1; level < levels; ++level) {
            defs += "<g id=\"l" + std::to_string(level) + "\">";
            for (int i = 0; i < 10; ++i)
                defs += std::string("<use ") + hrefAttribute + "=\"#l" + std::to_string(level - 1) + "\"/>";
            defs += "</g>";
        }
        // The xlink prefix is declared in both variants, so the same builder serves href and
        // xlink:href.
        return Document("xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"4\" height=\"4\"",
                        "<defs>" + defs + "</defs><use " + hrefAttribute + "=\"#l" + std::to_string(levels - 1) +
                            "\"/>");
    };
    const std::string bomb = nested(10, "href");
    // Under 4000 bytes, so the length of the text says nothing about the drawing it asks for.
    EXPECT_LT(bomb.size(), 4000u);
    EXPECT_EQ(Parse(bomb), nullptr);
    // The older attribute name must be counted the same way as plain href.
    EXPECT_EQ(Parse(nested(10, "xlink:href")), nullptr);
    EXPECT_EQ(std::unique_ptr<IConstSVGImage>(LoadSVGImageFile(WriteFile("use-bomb.svg", bomb).c_str())), nullptr);
    // A reference cycle is refused too.
    EXPECT_EQ(Parse(Document("width=\"4\" height=\"4\"",
                             "<g id=\"a\"><use href=\"#b\"/></g><g id=\"b\"><use href=\"#a\"/></g>")),
              nullptr);

    // A thousand drawn rectangles are fine, and drawn.
    const std::unique_ptr<IConstSVGImage> image = Parse(nested(4, "href"));
    ASSERT_NE(image, nullptr);
    CRaster raster(image->Rasterize(1.0, nullptr));
    // Checked first because SvgPixel reads through the bits without a test for null.
    ASSERT_NE(raster.bitmap.GetBits(), nullptr);
    // The references carry no offset, so the thousand rectangles all land on this one pixel.
    EXPECT_EQ(SvgPixel(raster.bitmap, 0, 0), 0xFFFF0000u);
}
