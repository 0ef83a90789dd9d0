// Device contexts: viewport origin, saved states, clipping, selected objects, surface DCs over a back
// buffer and the drawing target the graphics layer uses.
#include "platform/win/GdiDetail.h"
#include "tests/platform/win/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessik::Win;

namespace {

// Draws into small pixel buffers through device contexts and compares the result with exact pixels
// or text pictures, which shows where origins and clips really put the paint. Canvas supplies a
// fresh white bitmap selected into a memory DC, and Fill paints black through the DC's current
// origin and clip, so the black pixels are what the state under test let through. Other tests
// follow handles through selection, deletion and release. The surface test builds its DC over a
// cairo buffer instead, adding a window offset and a system clip to the same drawing path.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// Pixels are compared as whole words, so painted black must also have a full alpha byte.
constexpr std::uint32_t kBlack = 0xFF000000;

// A memory DC over a top-down 32-bit DIB section, filled white.
class Canvas
{
public:
    // The bitmap must be selected before the fill, since the fill paints into whatever the DC
    // holds. The displaced bitmap is kept so that the destructor can put it back.
    Canvas(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory; with 32 bits per pixel the rows have
        // no padding, which at() relies on.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<std::uint32_t*>(bits);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all{0, 0, width, height};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while a DC holds it, so the original goes back first.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC dc() const { return m_dc; }
    // Takes device coordinates, unaffected by the viewport origin, and does no range check.
    std::uint32_t at(int x, int y) const { return m_bits[y * m_width + x]; }
    // The painted pixels as rows of '#' (black) and '.' (anything else).
    std::string Picture() const
    {
        std::string out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x)
                out += at(x, y) == kBlack ? '#' : '.';
            out += '\n';
        }
        return out;
    }

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    // Points into memory owned by m_bitmap, so it is valid only while that bitmap exists.
    std::uint32_t* m_bits = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
};

HBRUSH Black()
{
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

// Coordinates are logical, and the right and bottom edges are excluded: (0, 0, 1, 1) paints one
// pixel. The brush is a stock object, so there is nothing to delete.
void Fill(HDC dc, int left, int top, int right, int bottom)
{
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, Black());
}

TEST(DeviceContext, ViewportOriginMovesDrawingAndRestoreDCBringsItBack)
{
    Canvas canvas(12, 12);
    HDC dc = canvas.dc();
    EXPECT_EQ(SaveDC(dc), 1);
    // Starts at -1 so that reading 0 proves the call wrote the old origin.
    POINT previous{-1, -1};
    EXPECT_TRUE(SetViewportOrgEx(dc, 5, 7, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    Fill(dc, 0, 0, 1, 1);
    EXPECT_EQ(canvas.at(5, 7), kBlack);
    EXPECT_EQ(canvas.at(0, 0), kWhite);
    // Offsets add to the current origin: (5, 7) becomes (6, 8), where the next pixel lands.
    EXPECT_TRUE(OffsetViewportOrgEx(dc, 1, 1, nullptr));
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 0, 0)), 0u);
    EXPECT_EQ(canvas.at(6, 8), kBlack);
    // Logical (-1, -1) is now device (5, 7), the pixel filled before the offset.
    EXPECT_EQ(GetPixel(dc, -1, -1), RGB(0, 0, 0));

    EXPECT_TRUE(RestoreDC(dc, -1));
    POINT origin{-1, -1};
    EXPECT_TRUE(GetViewportOrgEx(dc, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    Fill(dc, 0, 0, 1, 1);
    EXPECT_EQ(canvas.at(0, 0), kBlack);
}

TEST(DeviceContext, SaveAndRestoreNest)
{
    Canvas canvas(4, 4);
    HDC dc = canvas.dc();
    SetTextColor(dc, RGB(1, 0, 0));
    EXPECT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, RGB(2, 0, 0));
    IntersectClipRect(dc, 0, 0, 2, 2);
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(3, 0, 0));
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(SaveDC(dc), 3);
    SetTextColor(dc, RGB(4, 0, 0));

    // Three levels are saved, so 0, 4 and four steps back name no level. The failed calls must
    // leave the stack as it was, or the restore to level 2 below would not work.
    EXPECT_FALSE(RestoreDC(dc, 0));
    EXPECT_FALSE(RestoreDC(dc, 4));
    EXPECT_FALSE(RestoreDC(dc, -4));
    // Level 2 brings back what was current when it was saved and drops the levels above it.
    EXPECT_TRUE(RestoreDC(dc, 2));
    EXPECT_EQ(GetTextColor(dc), RGB(2, 0, 0));
    // GetClipRgn copies into an existing region, so an empty one is made first. It returns 1 when
    // the DC has a clip and 0 when it has none.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, clip), 1);
    RECT box;
    GetRgnBox(clip, &box);
    EXPECT_EQ(box, (RECT{0, 0, 2, 2}));
    // Restoring level 2 used it up along with level 3, leaving only level 1, which the -1 below
    // then takes.
    EXPECT_FALSE(RestoreDC(dc, 2));
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 0, 0));
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    EXPECT_FALSE(RestoreDC(dc, -1));
    DeleteObject(clip);
}

TEST(DeviceContext, ClipRegionsCombine)
{
    struct Step
    {
        enum
        {
            Intersect,
            Exclude,
            Select
        } kind;
        // Logical units for Intersect and Exclude, device units for Select; the mode is read for
        // Select alone.
        RECT rect;
        int mode;
    };
    struct Case
    {
        const char* name;
        POINT viewport;
        std::vector<Step> steps;
        const char* picture; // after filling everything black
        RECT clipBox;        // logical
    };
    // In the third case the copy and the union leave two 2x2 squares, and the difference removes
    // pixel (0, 0). The device bounds are still (0, 0, 6, 5), which the viewport of (2, 0) turns
    // into a logical box of (-2, 0, 4, 5). In the fourth, logical (0, 0) is device (2, 1), so only
    // that pixel is painted. Excluding with no clip set starts from the whole 6x5 surface, leaving
    // the last row.
    const Case cases[] = {
        {"intersect then exclude",
         {0, 0},
         {{Step::Intersect, {1, 1, 5, 4}, 0}, {Step::Exclude, {2, 2, 3, 3}, 0}},
         "......\n.####.\n.#.##.\n.####.\n......\n",
         {1, 1, 5, 4}},
        {"exclude without a clip",
         {0, 0},
         {{Step::Exclude, {0, 0, 6, 4}, 0}},
         "......\n......\n......\n......\n######\n",
         {0, 4, 6, 5}},
        {"select, or, diff in device units",
         {2, 0},
         {{Step::Select, {0, 0, 2, 2}, RGN_COPY},
          {Step::Select, {4, 3, 6, 5}, RGN_OR},
          {Step::Select, {0, 0, 1, 1}, RGN_DIFF}},
         ".#....\n##....\n......\n....##\n....##\n",
         {-2, 0, 4, 5}},
        {"intersect in logical units",
         {2, 1},
         {{Step::Intersect, {0, 0, 1, 1}, 0}},
         "......\n..#...\n......\n......\n......\n",
         {0, 0, 1, 1}},
        {"and of disjoint leaves nothing",
         {0, 0},
         {{Step::Select, {0, 0, 2, 2}, RGN_COPY}, {Step::Select, {3, 3, 4, 4}, RGN_AND}},
         "......\n......\n......\n......\n......\n",
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(6, 5);
        HDC dc = canvas.dc();
        SetViewportOrgEx(dc, c.viewport.x, c.viewport.y, nullptr);
        for (const Step& s : c.steps) {
            if (s.kind == Step::Intersect) {
                IntersectClipRect(dc, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
            } else if (s.kind == Step::Exclude) {
                ExcludeClipRect(dc, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
            } else {
                HRGN region = CreateRectRgnIndirect(&s.rect);
                ExtSelectClipRgn(dc, region, s.mode);
                // The region can go at once because the DC keeps its own copy of the clip.
                DeleteObject(region);
            }
        }
        // Larger than the canvas under every viewport used, so the picture shows the clip and
        // nothing else.
        Fill(dc, -10, -10, 20, 20);
        EXPECT_EQ(canvas.Picture(), c.picture);
        RECT box;
        GetClipBox(dc, &box);
        EXPECT_EQ(box, c.clipBox);
    }
}

TEST(DeviceContext, SelectedObjectsAndTheirLifetime)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    // A new memory DC holds a 1x1 monochrome bitmap.
    BITMAP mono;
    ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof mono, &mono), static_cast<int>(sizeof mono));
    EXPECT_EQ(mono.bmWidth, 1);
    EXPECT_EQ(mono.bmBitsPixel, 1);

    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    EXPECT_EQ(GetObjectType(oldBrush), OBJ_BRUSH);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(SelectObject(dc, oldBrush), brush);

    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4); // monochrome, like the DC's bitmap
    ASSERT_NE(bitmap, nullptr);
    // Keeps the DC's original 1x1 bitmap, which has to go back in before this one can be deleted.
    HGDIOBJ stock = SelectObject(dc, bitmap);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    // A bitmap sits in one DC at a time and cannot go while selected.
    HDC other = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    // A selected brush can be deleted; it goes when the DC lets it go.
    SelectObject(dc, brush);
    // The handle dies at once, as the type of 0 shows, while the DC goes on working with the brush
    // still selected.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), 0u);
    const RECT r{0, 0, 2, 2};
    EXPECT_TRUE(FillRect(dc, &r, Black()));
    EXPECT_TRUE(SelectObject(dc, stock));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects stay";
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteDC(dc));
    // The first call ended the handle, so a second one must fail rather than free it again.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(DeviceContext, ScreenDCAndSystemBrushes)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    EXPECT_EQ(WindowFromDC(screen), nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    BITMAP record;
    GetObjectW(bitmap, sizeof record, &record);
    EXPECT_EQ(record.bmBitsPixel, 32);
    EXPECT_EQ(record.bmBits, nullptr) << "no pixel memory of the caller's";
    DeleteObject(bitmap);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // Without the window layer's paint code, a window has no DC.
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);

    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    // Repeated calls return the same shared brush, so callers do not delete it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    LOGBRUSH logBrush;
    GetObjectW(face, sizeof logBrush, &logBrush);
    EXPECT_EQ(logBrush.lbColor, Tessik::Win::Detail::SystemColour(COLOR_BTNFACE));
    EXPECT_EQ(GetSysColorBrush(25), nullptr);

    // A class background given as a colour index + 1 fills with that colour.
    Canvas canvas(2, 2);
    const RECT all{0, 0, 2, 2};
    EXPECT_TRUE(
        FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOWTEXT + 1))));
    EXPECT_EQ(canvas.at(1, 1), kBlack);
    EXPECT_FALSE(FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
}

TEST(DeviceContext, SurfaceDCDrawsInsideItsWindowAndSystemClip)
{
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 8);
    // Just a value to be read back through WindowFromDC; no window stands behind it.
    const HWND window = reinterpret_cast<HWND>(0x4321);
    // A child at (3, 2) of 6x4 whose top-right 2x2 corner a sibling covers.
    pixman_region32_t visible;
    pixman_region32_init_rect(&visible, 3, 2, 6, 4);
    pixman_region32_t covered;
    pixman_region32_init_rect(&covered, 7, 2, 2, 2);
    pixman_region32_subtract(&visible, &visible, &covered);
    HDC dc = Tessik::Win::Detail::CreateSurfaceDC(buffer, window, POINT{3, 2}, &visible);
    // The regions are released before the DC is used, so the drawing below depends on the DC
    // having its own copy.
    pixman_region32_fini(&visible);
    pixman_region32_fini(&covered);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), window);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);

    RECT box;
    // The visible part is L-shaped, hence a complex region. Its bounds are reported from the
    // child's corner, so buffer (3, 2) to (9, 6) reads as (0, 0, 6, 4).
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 6, 4}));
    Fill(dc, -5, -5, 50, 50);
    // Cairo may hold back drawing, so the surface is flushed before its bytes are read directly.
    cairo_surface_flush(buffer);
    std::string picture;
    for (int y = 0; y < 8; ++y) {
        // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(buffer) +
                                                                 y * cairo_image_surface_get_stride(buffer));
        for (int x = 0; x < 12; ++x)
            picture += row[x] == kBlack ? '#' : '.';
        picture += '\n';
    }
    EXPECT_EQ(picture, "............\n"
                       "............\n"
                       "...####.....\n"
                       "...####.....\n"
                       "...######...\n"
                       "...######...\n"
                       "............\n"
                       "............\n");

    // The graphics layer's view: the surface, where the DC's (0,0) is, and the clip in device units.
    SetViewportOrgEx(dc, 1, 1, nullptr);
    // With the origin at (1, 1) this is device (0, 0, 3, 6). The window's height cuts it to (0, 0,
    // 3, 4), and as the covered corner starts at device x = 4, a single rectangle remains.
    IntersectClipRect(dc, -1, -1, 2, 5);
    Tessik::Win::Detail::DrawingTarget target;
    ASSERT_TRUE(Tessik::Win::Detail::GetDCDrawingTarget(dc, &target));
    EXPECT_EQ(target.surface, buffer);
    EXPECT_EQ(target.surfaceOrigin.x, 3);
    EXPECT_EQ(target.surfaceOrigin.y, 2);
    EXPECT_EQ(target.viewportOrigin.x, 1);
    EXPECT_EQ(target.viewportOrigin.y, 1);
    EXPECT_EQ(target.clip, (std::vector<RECT>{{0, 0, 3, 4}}));

    // Ends the DC but not the buffer, which the test created and destroys itself afterwards.
    Tessik::Win::Detail::DestroySurfaceDC(dc);
    EXPECT_EQ(GetObjectType(dc), 0u);
    cairo_surface_destroy(buffer);
}

} // namespace
