/*
 * Drives the widget drawers over windows of the platform layer and checks the pixels and hit-test
 * answers that come back. The fixture registers one window class, whose procedure answers from
 * file-wide tables keyed by window handle, and installs a lookup that tells framework widgets from
 * foreign windows. The tests create their windows through Make, which also fills the colour table,
 * and point a fake widget at the top one. Drawing goes into cleared 32-bit bitmaps, so an
 * untouched pixel reads as 0. TearDown destroys the windows first, because their procedure still
 * reads the tables and belongs to the class.
 */
#include "graphics/WidgetDrawers.h"
#include "graphics/DrawFunctions.h"

#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace Tessik::Win;
using Tessik::Core::C2DPoint;
using Tessik::Core::C2DSize;
using Tessik::Graphics::CDIBBitmap;
using Tessik::Graphics::IDrawSurface;
using Tessik::GUI::CRecursiveWidgetDrawer;
using Tessik::GUI::CWidgetDrawer;
using Tessik::GUI::IDrawnWidget;

namespace {

std::map<HWND, COLORREF> g_colour;
std::map<HWND, LRESULT> g_hit;

// A foreign window: prints its colour, answers hit tests from the table.
LRESULT ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PRINTCLIENT) {
        RECT rect{};
        GetClientRect(window, &rect);
        // The DC to print into arrives in wParam. A window without a table entry gets colour 0,
        // which is black.
        HBRUSH brush = CreateSolidBrush(g_colour[window]);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, brush);
        DeleteObject(brush);
        return 0;
    }
    if (message == WM_NCHITTEST && g_hit.count(window) != 0)
        return g_hit[window];
    return DefWindowProcA(window, message, wParam, lParam);
}

class CFakeWidget : public IDrawnWidget
{
public:
    HWND window = nullptr;
    float opacity = 1.0f;
    bool appliesOpacity = false;
    // Counts PaintIntoDC calls only; DrawIntoSurface leaves it alone.
    int paints = 0;
    Tessik::Core::CEventProvider opacityChanged;

    HWND GetWindowHandle() const override { return window; }
    bool IsVisible() const override { return IsWindowVisible(window) != 0; }
    float GetOpacity() const override { return opacity; }
    Tessik::Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChanged; }
    bool ApplyGraphicsOpacity() const override { return appliesOpacity; }
    void PaintIntoDC(HDC dc) override
    {
        ++paints;
        RECT rect{};
        GetClientRect(window, &rect);
        // Red here and blue in DrawIntoSurface, so the colour of a pixel tells which of the two
        // paths drew it.
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    void DrawIntoSurface(IDrawSurface& surface) override
    {
        surface.GetSource().SetRGB(0, 0, 1);
        surface.Paint();
    }
    C2DSize GetWidgetSize() const override
    {
        RECT rect{};
        GetClientRect(window, &rect);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        return {rect.right, rect.bottom};
    }
    void SetOpacity(float value)
    {
        // The value is stored before the event fires, so a listener that calls GetOpacity reads
        // the new one.
        opacity = value;
        opacityChanged.Notify();
    }
};

std::map<HWND, IDrawnWidget*> g_widgets;

IDrawnWidget* Lookup(HWND window)
{
    auto it = g_widgets.find(window);
    // Null marks a foreign window, one that no test entered as a framework widget.
    return it != g_widgets.end() ? it->second : nullptr;
}

// A 32-bit bitmap in a memory DC, read back as 0xAARRGGBB.
struct CTarget
{
    explicit CTarget(C2DSize size) : bitmap(size), dc(CreateCompatibleDC(nullptr))
    {
        bitmap.Clear();
        old = SelectObject(dc, bitmap.GetHandle());
    }
    ~CTarget()
    {
        // The bitmap must leave the DC before it is deleted, and the member is destroyed only
        // after this body.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    std::uint32_t Pixel(int x, int y) const
    {
        const auto* bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
        // Rows lie top-down without padding, four bytes per pixel in the order blue, green, red,
        // alpha. Opaque red is stored as 0, 0, 255, 255 and reads as 0xFFFF0000.
        const std::uint8_t* p = bits + (y * bitmap.GetSize().width + x) * 4;
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    CDIBBitmap bitmap;
    HDC dc;
    HGDIOBJ old;
};

class WidgetDrawers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSEXA record;
        record.cbSize = sizeof record;
        record.lpfnWndProc = ForeignProc;
        record.lpszClassName = "DrawerTestClass";
        RegisterClassExA(&record);
        Tessik::GUI::SetDrawnWidgetLookup(Lookup);
    }
    void TearDown() override
    {
        // Destroying a parent also destroys its children, so later handles in the list may already
        // be gone.
        for (HWND window : m_windows)
            if (IsWindow(window))
                DestroyWindow(window);
        Injector::Pump();
        UnregisterClassA("DrawerTestClass", nullptr);
        Tessik::GUI::SetDrawnWidgetLookup(nullptr);
        g_widgets.clear();
        g_colour.clear();
        g_hit.clear();
    }
    HWND Make(DWORD style, HWND parent, int x, int y, int w, int h, COLORREF colour = 0)
    {
        HWND window = CreateWindowExA(0, "DrawerTestClass", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        m_windows.push_back(window);
        g_colour[window] = colour;
        return window;
    }
    std::vector<HWND> m_windows;
};

} // namespace

TEST_F(WidgetDrawers, OpacityBlendsThroughAKeptCache)
{
    CFakeWidget widget;
    widget.window = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 20, 10);
    CWidgetDrawer drawer(widget);

    CTarget direct(C2DSize(30, 20));
    drawer.Draw(direct.dc);
    EXPECT_EQ(direct.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(direct.Pixel(25, 5), 0u) << "clipped to the window's area";
    EXPECT_EQ(drawer.GetBlendCache(), nullptr) << "opacity 1 paints straight into the DC";

    widget.SetOpacity(0.5f);
    CTarget blended(C2DSize(30, 20));
    drawer.Draw(blended.dc);
    ASSERT_NE(drawer.GetBlendCache(), nullptr);
    EXPECT_EQ(drawer.GetBlendCache()->GetSize(), C2DSize(20, 10));
    EXPECT_EQ(blended.Pixel(5, 5) >> 24, 128u) << "alpha 0.5 x 255 + 0.5 = 128";
    const Tessik::Graphics::IBitmap* cache = drawer.GetBlendCache();
    drawer.Draw(blended.dc);
    EXPECT_EQ(drawer.GetBlendCache(), cache) << "kept between paints";

    SetWindowPos(widget.window, nullptr, 0, 0, 12, 8, SWP_NOMOVE | SWP_NOZORDER);
    drawer.Draw(blended.dc);
    EXPECT_EQ(drawer.GetBlendCache()->GetSize(), C2DSize(12, 8)) << "a resized window gets a new cache";

    widget.appliesOpacity = true;
    const int paints = widget.paints;
    CTarget own(C2DSize(30, 20));
    drawer.Draw(own.dc);
    EXPECT_EQ(own.Pixel(5, 5), 0xFFFF0000u) << "graphics that apply the opacity paint directly";
    EXPECT_EQ(widget.paints, paints + 1);

    // No Draw follows before the check: the change event alone must make the drawer give up its
    // cache.
    widget.SetOpacity(1.0f);
    EXPECT_EQ(drawer.GetBlendCache(), nullptr) << "freed as soon as the opacity is back at 1";

    ShowWindow(widget.window, SW_HIDE);
    drawer.Draw(own.dc);
    EXPECT_EQ(widget.paints, paints + 1) << "an invisible widget draws nothing";
}

TEST_F(WidgetDrawers, RecursiveDrawingPrintsForeignChildrenInOrder)
{
    CFakeWidget root;
    // The root stands away from the screen origin, so a child placed by screen coordinates would
    // miss the 60 x 40 target.
    root.window = Make(WS_POPUP | WS_VISIBLE, nullptr, 300, 300, 60, 40);
    g_widgets[root.window] = &root;
    HWND lower = Make(WS_CHILD | WS_VISIBLE, root.window, 5, 5, 20, 20, RGB(255, 0, 0));
    // Covers x 15 to 34 and y 10 to 29, while the lower child covers 5 to 24 both ways. Pixel (20,
    // 15) is therefore in both and shows the drawing order, and (36, 15) lies just right of this
    // one.
    HWND upper = Make(WS_CHILD | WS_VISIBLE, root.window, 15, 10, 20, 20, RGB(0, 255, 0));
    Make(WS_CHILD, root.window, 40, 5, 10, 10, RGB(255, 255, 0));
    // Sets the stacking explicitly, so the overlap check does not depend on where a new child is
    // inserted.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    (void)lower;
    Injector::Pump();

    CDIBBitmap target(C2DSize(60, 40));
    target.Clear();
    {
        // The surface lives in its own scope, so it is released before the bitmap's bits are read.
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        CRecursiveWidgetDrawer drawer(root);
        // The recursive drawer refuses an opacity, and the pixels below stay fully opaque.
        EXPECT_FALSE(drawer.SetOpacity(0.5));
        drawer.Draw(*surface);
    }
    auto pixel = [&target](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(target.GetBits()) + (y * 60 + x) * 4;
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(pixel(2, 2), 0xFF0000FFu) << "the framework widget draws itself";
    EXPECT_EQ(pixel(7, 7), 0xFFFF0000u) << "the lower child, placed at its position";
    EXPECT_EQ(pixel(20, 15), 0xFF00FF00u) << "the top-most child covers the other";
    EXPECT_EQ(pixel(45, 8), 0xFF0000FFu) << "a hidden child is not drawn";
    EXPECT_EQ(pixel(36, 15), 0xFF0000FFu) << "a child is clipped to its rectangle";
}

TEST_F(WidgetDrawers, HitTestsAskTheWindow)
{
    CFakeWidget widget;
    widget.window = Make(WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 20, 20);
    CWidgetDrawer drawer(widget);
    CRecursiveWidgetDrawer recursive(widget);
    struct Case
    {
        LRESULT answer;
        bool hit;
    };
    for (const Case& c :
         {Case{HTCLIENT, true}, Case{HTTRANSPARENT, false}, Case{HTNOWHERE, false}, Case{HTERROR, false}}) {
        g_hit[widget.window] = c.answer;
        EXPECT_EQ(drawer.HitTest(C2DPoint(5, 5)), c.hit) << c.answer;
        EXPECT_EQ(recursive.HitTest(C2DPoint(5, 5)), c.hit) << c.answer;
    }
    // With no window handle there is nobody to ask, so the answer must be a miss.
    CFakeWidget windowless;
    EXPECT_FALSE(CWidgetDrawer(windowless).HitTest(C2DPoint(0, 0)));
}
