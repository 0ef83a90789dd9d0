/*
 * Checks that drawing through cairo and drawing through a Windows device context reach the same
 * pixels under the same origin and clip. The surface tests prepare a DC over a DIB or a cairo
 * image, wrap it in a draw surface, paint, and then read raw 32-bit pixels. Letting the surface go
 * or flushing it before reading matters, because cairo may still hold drawing back. Other tests
 * turn GDI fonts into cairo fonts and use one offscreen buffer across several paints.
 */
#include "graphics/GdiBridge.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapUtilities.h"
#include "graphics/DrawFunctions.h"
#include "graphics/Offscreen.h"
#include "platform/win/GdiDetail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Tessik::Graphics;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DRectangle;
using Tessik::Core::C2DSize;
using Tessik::Core::CColor;
namespace Win = Tessik::Win;

namespace {

// A memory DC with a 32-bit top-down DIB selected, as a buffered widget paints into.
struct CMemoryDC
{
    // Fields are initialised in the order they are declared, bitmap first. Clearing it means that
    // a pixel with non-zero alpha can only come from a test's drawing.
    explicit CMemoryDC(int w, int h) : bitmap(C2DSize(w, h)), dc(Win::CreateCompatibleDC(nullptr))
    {
        bitmap.Clear();
        old = Win::SelectObject(dc, bitmap.GetHandle());
    }
    // Puts the former object back before deleting the DC. The bitmap's own destructor runs after
    // this body, when the DIB is no longer selected here.
    ~CMemoryDC()
    {
        Win::SelectObject(dc, old);
        Win::DeleteDC(dc);
    }
    unsigned Alpha(int x, int y) { return GetPixel32(x, y) >> 24; }
    // Rows of 32-bit pixels need no padding: in a 20-wide bitmap (5, 7) is element 7 * 20 + 5 =
    // 145. Coordinates are not checked.
    std::uint32_t GetPixel32(int x, int y)
    {
        return static_cast<const std::uint32_t*>(bitmap.GetBits())[y * bitmap.GetSize().width + x];
    }
    // Counts by alpha, not by colour, so opaque black is ink too.
    int CountInk()
    {
        int count = 0;
        for (int y = 0; y < bitmap.GetSize().height; ++y)
            for (int x = 0; x < bitmap.GetSize().width; ++x)
                count += Alpha(x, y) != 0 ? 1 : 0;
        return count;
    }
    CDIBBitmap bitmap;
    Win::HDC dc;
    Win::HGDIOBJ old;
};

// Paint has no shape of its own, so what turns red shows exactly the clip that is in force.
void PaintAll(IDrawSurface& surface)
{
    surface.GetSource().SetRGB(1, 0, 0);
    surface.Paint();
}

} // namespace

// The DC's viewport origin moves into the surface when it is made, and the DC is left at (0, 0),
// so the offset is not applied twice. Detach hands the DC back once.
TEST(GdiBridge, PaintSurfaceFoldsTheViewportAndDetachesOnce)
{
    CMemoryDC memory(20, 20);
    Win::SetViewportOrgEx(memory.dc, 5, 7, nullptr);
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(memory.dc));
    ASSERT_TRUE(surface);
    EXPECT_EQ(GetViewportOrigin(memory.dc), C2DPoint(0, 0));
    surface->GetSource().SetRGB(0, 0, 1);
    // With the origin at (5, 7) this square covers x 5 to 6 and y 7 to 8, the four pixels counted
    // below.
    FillRectangle(*surface, C2DRectangle(0, 0, 2, 2));
    EXPECT_EQ(surface->Detach(), memory.dc);
    EXPECT_EQ(surface->Detach(), nullptr);
    surface.reset();
    EXPECT_EQ(memory.GetPixel32(5, 7), 0xFF0000FFu);
    EXPECT_EQ(memory.GetPixel32(6, 8), 0xFF0000FFu);
    EXPECT_EQ(memory.CountInk(), 4);
    EXPECT_EQ(CreateDrawSurfaceForDC(nullptr), nullptr);
}

TEST(GdiBridge, PaintSurfaceKeepsToTheDCClip)
{
    CMemoryDC memory(20, 20);
    Win::HRGN region = Win::CreateRectRgn(2, 3, 6, 5);
    Win::HRGN second = Win::CreateRectRgn(10, 10, 11, 12);
    Win::CombineRgn(region, region, second, Win::RGN_OR);
    Win::SelectClipRgn(memory.dc, region);
    Win::DeleteObject(region);
    Win::DeleteObject(second);
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(memory.dc));
    ASSERT_TRUE(surface);
    PaintAll(*surface);
    surface.reset();
    // 8 pixels come from the first rectangle and 2 from the second; their bounding box, x 2 to 10
    // and y 3 to 11, would give 81. Right and lower edges are exclusive, so x = 6 stays empty.
    EXPECT_EQ(memory.CountInk(), 4 * 2 + 2);
    EXPECT_NE(memory.Alpha(2, 3), 0u);
    EXPECT_EQ(memory.Alpha(6, 3), 0u);
    EXPECT_NE(memory.Alpha(10, 11), 0u);
}

TEST(GdiBridge, WindowDCOnABackBuffer)
{
    // A child window at (4, 3) of its top-level's 30 x 20 buffer, its visible part the 10 x 6 area at
    // the origin; the paint gives a viewport origin of (2, 1) and an application clip.
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    pixman_region32_t visible;
    pixman_region32_init_rect(&visible, 4, 3, 10, 6);
    Win::HDC dc = Win::Detail::CreateSurfaceDC(buffer, nullptr, Win::POINT{4, 3}, &visible);
    pixman_region32_fini(&visible);
    ASSERT_NE(dc, nullptr);
    // Window origin plus viewport origin puts the surface's (0, 0) at buffer pixel (6, 4).
    Win::SetViewportOrgEx(dc, 2, 1, nullptr);
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(dc));
    ASSERT_TRUE(surface);
    surface->GetSource().SetRGB(0, 1, 0);
    FillRectangle(*surface, C2DRectangle(0, 0, 1, 1));
    // Beyond the window's visible part nothing lands.
    FillRectangle(*surface, C2DRectangle(7, 0, 10, 1));
    surface->Detach();
    surface.reset();
    // The pixels are read straight from memory, so cairo has to finish its pending drawing first.
    cairo_surface_flush(buffer);
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(buffer) +
                                                      y * cairo_image_surface_get_stride(buffer))[x];
    };
    EXPECT_EQ(pixel(4 + 2, 3 + 1), 0xFF00FF00u);
    // The second rectangle starts at 4 + 2 + 7 = 13, the last visible column, and runs on to 22;
    // only column 13 may be painted.
    EXPECT_EQ(pixel(4 + 9, 3 + 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(4 + 10, 3 + 1), 0u);
    EXPECT_EQ(pixel(4 + 1, 3 + 1), 0u);
    Win::Detail::DestroySurfaceDC(dc);
    cairo_surface_destroy(buffer);
}

// A window's paints draw through a surface kept with its back buffer: each paint still lands at its own DC's
// origin, answers its own DC and starts from a fresh state, and paints at once each get a surface of their own.
TEST(GdiBridge, SuccessivePaintsOfAWindowStartAfresh)
{
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    const auto window = reinterpret_cast<Win::HWND>(0x10);
    auto pixel = [&](int x, int y) {
        cairo_surface_flush(buffer);
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(buffer) +
                                                      y * cairo_image_surface_get_stride(buffer))[x];
    };
    auto context = [](IDrawSurface& surface) {
        return static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId));
    };
    // Hands the surface to the caller, who decides how long the paint lasts. The checks are
    // EXPECT, since a fatal ASSERT cannot stand in a lambda that returns a value.
    auto paint = [&](Win::HDC dc) {
        std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(dc));
        EXPECT_TRUE(surface);
        if (surface) {
            EXPECT_EQ(surface->GetInterface(kDeviceContextInterfaceId), dc);
        }
        return surface;
    };
    Win::HDC first = Win::Detail::CreateSurfaceDC(buffer, window, Win::POINT{4, 3}, nullptr);
    cairo_surface_t* kept = nullptr;
    {
        // Everything a paint may leave behind: transform, clip, source, operator, line width, an open group.
        auto surface = paint(first);
        cairo_t* cr = context(*surface);
        cairo_scale(cr, 3, 3);
        cairo_rectangle(cr, 5, 5, 1, 1);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_line_width(cr, 7);
        cairo_push_group(cr);
        // cairo_get_target names the context's original surface even with a group open, so this
        // pointer can be compared with the next paint's target.
        kept = cairo_get_target(cr);
        surface->Detach();
    }
    Win::HDC second = Win::Detail::CreateSurfaceDC(buffer, window, Win::POINT{4, 3}, nullptr);
    Win::SetViewportOrgEx(second, 2, 1, nullptr);
    auto outer = paint(second);
    cairo_t* cr = context(*outer);
    // The earlier surface is used again, but with cairo's defaults: operator OVER, line width 2
    // and no open group, which is why the group target equals the target.
    EXPECT_EQ(cairo_get_target(cr), kept);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
    EXPECT_EQ(cairo_get_line_width(cr), 2.0);
    EXPECT_EQ(cairo_get_group_target(cr), cairo_get_target(cr));
    outer->GetSource().SetRGB(0, 1, 0);
    FillRectangle(*outer, C2DRectangle(0, 0, 1, 1));
    // Paints at once: at the same origin and at another, each its own.
    Win::HDC same = Win::Detail::CreateSurfaceDC(buffer, window, Win::POINT{4, 3}, nullptr);
    Win::HDC other = Win::Detail::CreateSurfaceDC(buffer, window, Win::POINT{20, 10}, nullptr);
    {
        auto inner = paint(same);
        auto beside = paint(other);
        // The outer paint still holds the kept surface, so a paint at the same origin has to get
        // another one.
        EXPECT_NE(cairo_get_target(context(*inner)), cairo_get_target(cr));
        inner->GetSource().SetRGB(1, 0, 0);
        FillRectangle(*inner, C2DRectangle(0, 0, 1, 1));
        beside->GetSource().SetRGB(0, 0, 1);
        FillRectangle(*beside, C2DRectangle(1, 1, 1, 1));
    }
    outer->Detach();
    outer.reset();
    EXPECT_EQ(pixel(6, 4), 0xFF00FF00u);
    // Had the scale of 3 survived, the green square would reach from (6, 4) to (8, 6) and cover
    // this pixel.
    EXPECT_EQ(pixel(7, 5), 0u);
    EXPECT_EQ(pixel(4, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(21, 11), 0xFF0000FFu);
    // The kept surfaces go with the back buffer, after the DCs.
    for (Win::HDC dc : {first, second, same, other})
        Win::Detail::DestroySurfaceDC(dc);
    cairo_surface_destroy(buffer);
}

TEST(GdiBridge, GdiDrawingLandsWhereCairoWould)
{
    // The bracket: flush, save the DC, the surface's transform and clip, GDI drawing, restore, mark dirty.
    CDIBBitmap bitmap(C2DSize(20, 20));
    bitmap.Clear();
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_TRUE(surface);
    auto dc = static_cast<Win::HDC>(surface->GetInterface(kDeviceContextInterfaceId));
    ASSERT_NE(dc, nullptr);
    auto* context = static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId));
    // Moves the 5 x 5 clip to x 3 to 7 and y 4 to 8 of the bitmap.
    surface->GetTransform().Translate(3, 4);
    ClipToRectangle(*surface, C2DRectangle(0, 0, 5, 5));
    // Cairo's pending drawing must be in the pixels before GDI writes to them.
    surface->Flush();
    SaveDeviceContext(dc);
    ApplyTransformToDC(context, dc);
    ApplyClipToDC(context, dc);
    Win::RECT all{-10, -10, 30, 30};
    Win::HBRUSH brush = Win::CreateSolidBrush(Win::RGB(255, 0, 0));
    Win::FillRect(dc, &all, brush);
    Win::DeleteObject(brush);
    RestoreDeviceContext(dc);
    // GDI wrote behind cairo's back; without this cairo could go on using stale contents.
    surface->MarkDirty();
    EXPECT_EQ(GetViewportOrigin(dc), C2DPoint(0, 0));
    surface.reset();
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    EXPECT_EQ(access->GetPixel(C2DPoint(3, 4)), CColor(255, 0, 0));
    EXPECT_EQ(access->GetPixel(C2DPoint(7, 8)), CColor(255, 0, 0));
    EXPECT_EQ(access->GetPixel(C2DPoint(8, 8)), CColor(0, 0, 0));
    EXPECT_EQ(access->GetPixel(C2DPoint(2, 4)), CColor(0, 0, 0));

    // An empty clip leaves the DC's clip as it was.
    CMemoryDC memory(10, 10);
    cairo_t* empty = CreateContextForDC(memory.dc);
    cairo_rectangle(empty, 0, 0, 0, 0);
    cairo_clip(empty);
    ApplyClipToDC(empty, memory.dc);
    Win::HRGN region = Win::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 0 when a DC has no clip region and 1 when it has one, even an empty one,
    // so the empty clip was not passed on.
    EXPECT_EQ(Win::GetClipRgn(memory.dc, region), 0);
    Win::DeleteObject(region);
    cairo_destroy(empty);
}

// The surface answers with a view of the DIB selected in the DC; the view's end must neither
// delete nor deselect that DIB.
TEST(GdiBridge, TargetBitmapOfADCSurfaceIsItsDIB)
{
    CMemoryDC memory(8, 8);
    {
        std::unique_ptr<IAdaptedDrawSurface> surface(CreateDrawSurfaceForDC(memory.dc));
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->GetInterface(kDeviceContextInterfaceId), memory.dc);
        auto* target = static_cast<IBitmap*>(surface->GetInterface(kTargetBitmapInterfaceId));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetHandle(), memory.bitmap.GetHandle());
    }
    // The view did not own the bitmap.
    EXPECT_EQ(GetBitmapSize(memory.bitmap.GetHandle()), C2DSize(8, 8));
    EXPECT_EQ(GetSelectedDIB(memory.dc), memory.bitmap.GetHandle());
}

TEST(GdiBridge, GdiFontsBecomeCairoFonts)
{
    Win::LOGFONTA logfont;
    // A negative lfHeight is the character height itself, so -12 means 12 pixels without the
    // internal leading.
    logfont.lfHeight = -12;
    std::strcpy(logfont.lfFaceName, "DejaVu Sans");
    Win::HFONT font = Win::CreateFontIndirectA(&logfont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetFontCharacterHeight(font, nullptr), 12);
    CDIBBitmap bitmap(C2DSize(40, 20));
    bitmap.Clear();
    {
        std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
        surface->GetFont().SetFont(font);
        auto* context = static_cast<cairo_t*>(surface->GetInterface(kCairoContextInterfaceId));
        cairo_matrix_t m;
        cairo_get_font_matrix(context, &m);
        EXPECT_EQ(m.xx, 12);
        const CDoubleRectangle box = surface->GetFont().GetTextExtents("H", kTextBoundaries);
        EXPECT_GT(box.height, 7);
        EXPECT_LT(box.height, 11);
        surface->GetFont().SetFont(nullptr);
    }
    Win::DeleteObject(font);

    // A cell height gives the character height: the internal leading is taken off.
    logfont.lfHeight = 16;
    font = Win::CreateFontIndirectA(&logfont);
    const double height = GetFontCharacterHeight(font, nullptr);
    EXPECT_LT(height, 16);
    EXPECT_GT(height, 10);
    Win::DeleteObject(font);
}

TEST(Offscreen, BufferWithoutSizeHasNoBitmap)
{
    // One zero side is enough: the size is reported as 0 x 0, not 0 x 10, and no surface can be
    // made.
    CDDBOffscreen empty(C2DSize(0, 10), nullptr);
    EXPECT_EQ(empty.GetHandle(), nullptr);
    EXPECT_EQ(empty.GetSize(), C2DSize(0, 0));
    EXPECT_EQ(empty.CreateDrawSurface(nullptr), nullptr);
}

TEST(Offscreen, ReusedUntilReplacedAndBlendedAtHalfOpacity)
{
    CMemoryDC screen(6, 6);
    std::unique_ptr<IAdaptedDrawSurface> paint(CreateDrawSurfaceForDC(screen.dc));
    CDDBOffscreen buffer(C2DSize(4, 4), paint.get());
    ASSERT_NE(buffer.GetHandle(), nullptr);
    EXPECT_EQ(buffer.GetSize(), C2DSize(4, 4));
    const Win::HBITMAP handle = buffer.GetHandle();
    {
        std::unique_ptr<IDrawSurface> surface(buffer.CreateDrawSurface(paint.get()));
        ASSERT_TRUE(surface);
        surface->GetSource().SetRGB(1, 0, 0);
        surface->Paint();
    }
    // A second paint finds the buffer's content as the first left it.
    {
        // Only the source is set and nothing is painted, so the red of the first paint has to
        // remain.
        std::unique_ptr<IDrawSurface>(buffer.CreateDrawSurface(paint.get()))->GetSource().SetRGB(0, 1, 0);
        CBitmapAdapter view(buffer.GetHandle());
        // The handle belongs to the buffer; without this the view would delete it on leaving the
        // block.
        view.DisownHandle();
        EXPECT_EQ(buffer.GetHandle(), handle);
        CDIBBitmap copy(C2DSize(4, 4));
        copy.Clear();
        DrawInto(view, copy);
        EXPECT_EQ(GetPixelColor(copy, C2DPoint(3, 3)), CColor(255, 0, 0));
    }
    // Blended over white at 0.5.
    paint->GetSource().SetRGB(1, 1, 1);
    paint->Paint();
    CBitmapAdapter view(buffer.GetHandle());
    view.DisownHandle();
    paint->GetSource().SetBitmap(view, 0, 0, kExtendNone, kFilterNearest);
    paint->GetPath().Rectangle(0, 0, 4, 4);
    paint->ClipWithPath();
    // Half red over white gives red 255 and green 0.5 * 0 + 0.5 * 255 = 127.5, hence 128 within 1.
    // The clip keeps the blend to 4 x 4 pixels, so (5, 5) stays white.
    paint->PaintWithAlpha(0.5);
    paint->Detach();
    const std::uint32_t blended = screen.GetPixel32(1, 1);
    EXPECT_EQ(blended >> 24, 255u);
    EXPECT_EQ((blended >> 16) & 0xFF, 255u);
    EXPECT_NEAR((blended >> 8) & 0xFF, 128, 1);
    EXPECT_EQ(screen.GetPixel32(5, 5), 0xFFFFFFFFu);
}
