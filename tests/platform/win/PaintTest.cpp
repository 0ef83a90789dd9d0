// The paint cycle: what invalidation repaints, how windows clip each other in the top-level window's
// back buffer, erasing, synchronous updates, the order of WM_PAINT, WM_PRINT and the damage.
#include "platform/win/Paint.h"
#include "platform/win/Gdi.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Tessik::Win;

namespace {

// Builds small trees of solid-coloured windows, changes or invalidates parts of them, and checks
// which windows got WM_PAINT, in what order, and which pixels the top-level back buffer ends up
// with. g_colour says what a window should paint and g_painted logs the paints; PaintProc reads
// the first and appends to the second, so a test sets a colour before the paint that should show
// it. Painting mostly waits for Injector::Pump, so a test acts, pumps and then compares. SetUp
// clears both globals, and MakeTree clears the log again after the first paint, so that only the
// test's own changes count.
std::map<HWND, COLORREF> g_colour; // 0: paints nothing (the erased background shows)
std::vector<HWND> g_painted;

// Fills the whole client area and leaves all clipping to the DC, so the pixels show what
// BeginPaint, GetDC or WM_PRINT let through. A window without an entry gets 0 from operator[] and
// so paints nothing.
void Fill(HWND hwnd, HDC dc)
{
    const COLORREF colour = g_colour[hwnd];
    if (!colour)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
}

// Logs the window before BeginPaint, so g_painted holds the order in which WM_PAINT arrived.
// WM_PRINTCLIENT draws the same picture into the DC passed in wParam but is not logged.
LRESULT PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        g_painted.push_back(hwnd);
        PAINTSTRUCT paint;
        // Needed even when Fill draws nothing: BeginPaint erases the background and validates the
        // update region, without which WM_PAINT would keep coming.
        BeginPaint(hwnd, &paint);
        Fill(hwnd, paint.hdc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Fill(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

constexpr COLORREF kRed = 0x000000FF, kGreen = 0x0000FF00, kBlue = 0x00FF0000, kWhiteRef = 0x00FFFFFF;
constexpr COLORREF kYellow = 0x0000FFFF, kGrey = 0x00808080, kCyan = 0x00FFFF00;

// The back buffer's pixel as a COLORREF (the buffer is opaque where painted).
COLORREF PixelAt(HWND top, int x, int y)
{
    cairo_surface_t* surface = nullptr;
    // The top byte of a COLORREF here is zero, so this value equals none of the expected colours
    // and a missing buffer fails the comparison.
    if (!Detail::GetTopLevelSurface(top, &surface))
        return 0xFFFFFFFF;
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    // Cairo's pixel is 0xAARRGGBB and a COLORREF 0x00BBGGRR, so red and blue change places and
    // alpha is dropped: 0xFFFFFF00 gives 0x0000FFFF, which is kYellow.
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

struct Tree
{
    HWND top, lower, upper; // upper lies above lower and overlaps it at (40..60, 20..50)
};

class PaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_colour.clear();
        g_painted.clear();
        WNDCLASSEXA record;
        record.cbSize = sizeof record;
        record.lpfnWndProc = PaintProc;
        // A class brush may be a system colour index plus one instead of a real brush; the tests
        // expect this one to erase to white.
        record.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        record.lpszClassName = "PaintTestClass";
        RegisterClassExA(&record);
    }
    // Tests destroy some trees themselves, and a parent takes its children with it, hence the
    // IsWindow check. The class can be unregistered only once its windows are gone, so that comes
    // last.
    void TearDown() override
    {
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        Injector::Pump();
        UnregisterClassA("PaintTestClass", nullptr);
    }
    // The colour can be stored only after creation, when the handle is known; the first paint
    // comes later, from a pump, and finds it.
    HWND Make(DWORD style, HWND parent, int x, int y, int w, int h, COLORREF colour)
    {
        HWND hwnd = CreateWindowExA(0, "PaintTestClass", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        m_windows.push_back(hwnd);
        g_colour[hwnd] = colour;
        return hwnd;
    }
    Tree MakeTree(DWORD parentStyle, DWORD childStyle)
    {
        Tree tree;
        tree.top = Make(WS_POPUP | WS_VISIBLE | parentStyle, nullptr, 300, 300, 120, 80, kBlue);
        tree.lower = Make(WS_CHILD | WS_VISIBLE | childStyle, tree.top, 10, 10, 50, 40, kRed);
        tree.upper = Make(WS_CHILD | WS_VISIBLE | childStyle, tree.top, 40, 20, 50, 40, kGreen);
        // States the z-order outright instead of relying on where creation puts a new child.
        SetWindowPos(tree.upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Injector::Pump();
        g_painted.clear();
        return tree;
    }
    std::vector<HWND> m_windows;
};

struct Probe
{
    int x, y;
    COLORREF colour;
};

struct PaintCase
{
    const char* name;
    DWORD parentStyle;
    DWORD childStyle;
    // Recolours and invalidates; returns the windows expected to paint, in order.
    std::vector<HWND> (*act)(const Tree&);
    // Points in the top-level window's buffer. There lower covers (10..60, 10..50) and upper
    // (40..90, 20..60), so (15, 15) is lower alone, (45, 25) the overlap, (85, 55) upper alone and
    // (100, 70) the bare parent.
    std::vector<Probe> probes;
};

const PaintCase kCases[] = {
    {"a child repaints exactly its visible part",
     0,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         g_colour[t.lower] = kYellow;
         InvalidateRect(t.lower, nullptr, TRUE);
         return std::vector<HWND>{t.lower};
     },
     {{15, 15, kYellow}, {45, 25, kGreen}, {100, 70, kBlue}, {85, 55, kGreen}}},
    {"part of a child repaints only that part",
     0,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         g_colour[t.lower] = kYellow;
         // In the child's own coordinates, so (10..20, 10..20) in the parent. Fill still asks for
         // the whole client area; (25, 25) stays red because the paint DC is clipped to the update
         // region.
         const RECT part{0, 0, 10, 10};
         InvalidateRect(t.lower, &part, TRUE);
         return std::vector<HWND>{t.lower};
     },
     {{15, 15, kYellow}, {25, 25, kRed}}},
    {"without WS_CLIPSIBLINGS a child paints over the sibling above it",
     0,
     0,
     [](const Tree& t) {
         // Upper is not asked to repaint, so the overlap keeps lower's yellow, while (70, 55) lies
         // outside lower and stays green.
         g_colour[t.lower] = kYellow;
         InvalidateRect(t.lower, nullptr, TRUE);
         return std::vector<HWND>{t.lower};
     },
     {{45, 25, kYellow}, {70, 55, kGreen}}},
    {"WS_CLIPCHILDREN keeps the children out of the parent's paint",
     WS_CLIPCHILDREN,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         g_colour[t.top] = kGrey;
         InvalidateRect(t.top, nullptr, TRUE);
         return std::vector<HWND>{t.top};
     },
     {{15, 15, kRed}, {45, 25, kGreen}, {100, 70, kGrey}, {5, 5, kGrey}}},
    {"without WS_CLIPCHILDREN the children repaint after the parent",
     0,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         // The parent's grey covers both children, so both must repaint, the upper one first.
         // Lower still clips its sibling, which is why painting it last leaves (45, 25) green.
         g_colour[t.top] = kGrey;
         g_colour[t.lower] = kCyan;
         InvalidateRect(t.top, nullptr, TRUE);
         return std::vector<HWND>{t.top, t.upper, t.lower};
     },
     {{15, 15, kCyan}, {45, 25, kGreen}, {100, 70, kGrey}}},
    {"the class brush erases what the window does not paint",
     WS_CLIPCHILDREN,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         // With colour 0, Fill returns at once and the erased background is what remains.
         g_colour[t.top] = 0;
         InvalidateRect(t.top, nullptr, TRUE);
         return std::vector<HWND>{t.top};
     },
     {{100, 70, kWhiteRef}, {15, 15, kRed}}},
    {"ValidateRect cancels the invalidation",
     0,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         g_colour[t.lower] = kYellow;
         InvalidateRect(t.lower, nullptr, TRUE);
         ValidateRect(t.lower, nullptr);
         return std::vector<HWND>{};
     },
     {{15, 15, kRed}}},
    {"hiding a child shows what lay below it",
     WS_CLIPCHILDREN,
     WS_CLIPSIBLINGS,
     [](const Tree& t) {
         // The uncovered area belongs partly to lower and partly to the parent, beside lower from
         // x = 60 on, so both paint even though the parent clips its children.
         ShowWindow(t.upper, SW_HIDE);
         return std::vector<HWND>{t.top, t.lower};
     },
     {{45, 25, kRed}, {85, 55, kBlue}}},
};

// Each case gets a fresh tree, since styles, colours and visibility differ. The whole log is
// compared, so an extra or repeated WM_PAINT fails as well as a missing one.
TEST_F(PaintTest, InvalidationRepaintsWhatItShouldInZOrder)
{
    for (const PaintCase& c : kCases) {
        const Tree tree = MakeTree(c.parentStyle, c.childStyle);
        const std::vector<HWND> expected = c.act(tree);
        Injector::Pump();
        EXPECT_EQ(g_painted, expected) << c.name;
        for (const Probe& probe : c.probes)
            EXPECT_EQ(PixelAt(tree.top, probe.x, probe.y), probe.colour)
                << c.name << " at " << probe.x << "," << probe.y;
        DestroyWindow(tree.top);
    }
}

// A parent without WS_CLIPCHILDREN paints over its child's children too, though the child clips them: what the
// parent repaints, they repaint after it. A parent that clips its children leaves them alone, and an invalidation
// beside the grandchild repaints no grandchild.
TEST_F(PaintTest, AGrandchildUnderAClippingChildRepaintsAfterAParentThatPaintsOverIt)
{
    const struct
    {
        const char* name;
        DWORD parentStyle;
        // The grandchild lies at (30..60, 30..50) in the parent. The area ending at x = 25
        // therefore reaches the child, which starts at x = 10, but not the grandchild.
        RECT area;                // of the parent's client area
        std::vector<int> painted; // 0 the parent, 1 the child, 2 the grandchild
    } cases[] = {
        {"parent paints over its children", 0, {0, 0, 120, 80}, {0, 1, 2}},
        {"parent clips its children", WS_CLIPCHILDREN, {0, 0, 120, 80}, {0}},
        {"invalidated beside the grandchild", 0, {0, 0, 25, 80}, {0, 1}},
    };
    for (const auto& c : cases) {
        HWND top = Make(WS_POPUP | WS_VISIBLE | c.parentStyle, nullptr, 300, 300, 120, 80, kBlue);
        HWND child = Make(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, top, 10, 10, 100, 60, kRed);
        HWND grandchild = Make(WS_CHILD | WS_VISIBLE, child, 20, 20, 30, 20, kGreen);
        Injector::Pump();
        g_painted.clear();
        g_colour[top] = kGrey;
        InvalidateRect(top, &c.area, TRUE);
        Injector::Pump();
        const HWND tree[] = {top, child, grandchild};
        std::vector<HWND> expected;
        for (int i : c.painted)
            expected.push_back(tree[i]);
        EXPECT_EQ(g_painted, expected) << c.name;
        EXPECT_EQ(PixelAt(top, 40, 40), kGreen) << c.name << ": the grandchild is whole";
        EXPECT_EQ(PixelAt(top, 5, 5), kGrey) << c.name;
        DestroyWindow(top);
    }
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndWmPaintComesAfterPostedMessages)
{
    const Tree tree = MakeTree(0, WS_CLIPSIBLINGS);
    InvalidateRect(tree.lower, nullptr, TRUE);
    // No messages are pumped here: the paint has to happen inside the call.
    EXPECT_TRUE(UpdateWindow(tree.lower));
    EXPECT_EQ(g_painted, std::vector<HWND>{tree.lower});
    RECT update;
    EXPECT_FALSE(GetUpdateRect(tree.lower, &update, FALSE));

    const RECT part{5, 5, 15, 25};
    InvalidateRect(tree.upper, &part, FALSE);
    EXPECT_TRUE(GetUpdateRect(tree.upper, &update, FALSE));
    EXPECT_EQ(update.left, 5);
    EXPECT_EQ(update.bottom, 25);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(tree.upper, region, FALSE), SIMPLEREGION);
    // WM_PAINT is handed out only when no posted message is waiting, so this one comes first
    // although the window was invalidated before it was posted.
    PostMessageW(tree.upper, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, tree.upper);
    // Taking WM_PAINT does not validate: it comes until the window paints.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    // Dispatching runs PaintProc, whose BeginPaint validates the window; that ends the run of
    // WM_PAINT messages and leaves a null update region.
    DispatchMessageW(&msg);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetUpdateRgn(tree.upper, region, FALSE), NULLREGION);
    DeleteObject(region);

    // Turned off, a window neither takes invalidations nor paints.
    SendMessageW(tree.lower, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(tree.lower, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(tree.lower, nullptr, FALSE));
    SendMessageW(tree.lower, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(tree.lower, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The last paint logged before this was upper's, so finding lower here proves a new paint,
    // made by RDW_UPDATENOW without a pump.
    EXPECT_EQ(g_painted.back(), tree.lower);
}

TEST_F(PaintTest, DamageCoversWhatWasPaintedAndTheBufferFollowsTheSize)
{
    const Tree tree = MakeTree(0, WS_CLIPSIBLINGS);
    std::vector<RECT> damage;
    ASSERT_TRUE(Detail::TakeDamage(tree.top, damage));
    EXPECT_FALSE(damage.empty());
    // Taking the damage also empties it: a second call succeeds but reports no rectangles.
    ASSERT_TRUE(Detail::TakeDamage(tree.top, damage));
    EXPECT_TRUE(damage.empty());
    InvalidateRect(tree.lower, nullptr, TRUE);
    Injector::Pump();
    ASSERT_TRUE(Detail::TakeDamage(tree.top, damage));
    ASSERT_FALSE(damage.empty());
    for (const RECT& r : damage) {
        EXPECT_GE(r.left, 10);
        EXPECT_GE(r.top, 10);
        EXPECT_LE(r.right, 60);
        EXPECT_LE(r.bottom, 50);
        // Lower's rectangle alone would allow the overlap, which starts at (40, 20), so a damaged
        // rectangle starting in it is ruled out separately.
        EXPECT_FALSE(r.left >= 40 && r.top >= 20) << "the sibling above is not damaged";
    }
    // Damage is kept for the top-level window; asking a child for it fails.
    EXPECT_FALSE(Detail::TakeDamage(tree.lower, damage));

    SetWindowPos(tree.top, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER);
    Injector::Pump();
    cairo_surface_t* surface = nullptr;
    // Fetched only after the resize has been pumped, because the buffer follows the window's size.
    // The strip the window gained must be painted too, hence the probe at (140, 85).
    ASSERT_TRUE(Detail::GetTopLevelSurface(tree.top, &surface));
    EXPECT_EQ(cairo_image_surface_get_width(surface), 150);
    EXPECT_EQ(PixelAt(tree.top, 140, 85), kBlue);
    EXPECT_EQ(PixelAt(tree.top, 15, 15), kRed);

    // GetDC of a child draws where the child is visible, and counts as damage.
    Detail::TakeDamage(tree.top, damage);
    HDC dc = GetDC(tree.lower);
    ASSERT_NE(dc, nullptr);
    g_colour[tree.lower] = kYellow;
    Fill(tree.lower, dc);
    ReleaseDC(tree.lower, dc);
    EXPECT_EQ(PixelAt(tree.top, 15, 15), kYellow);
    // Fill covered the whole child, yet the overlap is still green: the DC from GetDC clips the
    // sibling above as a paint DC does.
    EXPECT_EQ(PixelAt(tree.top, 45, 25), kGreen);
    ASSERT_TRUE(Detail::TakeDamage(tree.top, damage));
    EXPECT_FALSE(damage.empty());

    const std::string png = ::testing::TempDir() + "window-tree-" + std::to_string(getpid()) + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
}

TEST_F(PaintTest, PrintDrawsTheTreeIntoAnyDc)
{
    const Tree tree = MakeTree(0, WS_CLIPSIBLINGS);
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 120;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    info.bmiHeader.biHeight = -80;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // PRF_CLIENT reaches PaintProc as WM_PRINTCLIENT with the DC in wParam, and PRF_CHILDREN does
    // the same for the child windows.
    SendMessageW(tree.top, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_CHILDREN);
    EXPECT_EQ(GetPixel(memory, 100, 70), kBlue);
    EXPECT_EQ(GetPixel(memory, 15, 15), kRed);
    EXPECT_EQ(GetPixel(memory, 45, 25), kGreen); // the upper child last
    POINT origin;
    GetViewportOrgEx(memory, &origin);
    // Children are drawn at their own offsets, so the origin must be back at 0 when the print is
    // over.
    EXPECT_EQ(origin.x, 0);
    // Erasing only: the class brush.
    SendMessageW(tree.top, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_ERASEBKGND);
    // This point was red from the child; white shows that the erase ran and that neither client
    // areas nor children were drawn after it.
    EXPECT_EQ(GetPixel(memory, 15, 15), kWhiteRef);
    // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

} // namespace
