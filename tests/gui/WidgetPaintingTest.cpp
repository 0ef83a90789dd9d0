// Painting of a widget with a graphics object: directly, or from a buffer in which only the pending
// areas are drawn again.
#include "GuiTestSupport.h"

#include "gui/GraphicsPainter.h"
#include "platform/win/Gdi.h"
#include "platform/win/Paint.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <map>
#include <utility>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
namespace Inject = Tessik::Win::Injector;

namespace {

// Graphics that only keeps its size.
class CSizedGraphics : public virtual Graphics::I2DGraphics
{
public:
    void Draw(Graphics::IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double) override { return true; }
    Core::C2DSize& GetSize(Core::C2DSize& out) const override
    {
        out = m_size;
        return out;
    }
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override { m_size = size; }
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_redraw; }
    bool IsTransparent() const override { return false; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&, const Core::C2DRectangle&) override {}
    void SetScaleFactor(double) override {}

private:
    Core::C2DSize m_size;
    Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
};

// Records the clip of every paint.
struct RecordingPainter : IGraphicsPainter
{
    std::vector<Win::RECT> clips;
    void Paint(Graphics::I2DGraphics&, Win::HDC dc, double, double) override
    {
        Win::RECT clip{0, 0, 0, 0};
        Win::GetClipBox(dc, &clip);
        clips.push_back(clip);
    }
};

// Fills each widget's clip with the colour the test gives its graphics, and records the clips.
struct FillingPainter : IGraphicsPainter
{
    std::map<const Graphics::I2DGraphics*, Win::COLORREF> colours;
    std::vector<Win::RECT> clips;
    void Paint(Graphics::I2DGraphics& graphics, Win::HDC dc, double, double) override
    {
        Win::RECT clip{0, 0, 0, 0};
        Win::GetClipBox(dc, &clip);
        clips.push_back(clip);
        const Win::HBRUSH brush = Win::CreateSolidBrush(colours[&graphics]);
        Win::FillRect(dc, &clip, brush);
        Win::DeleteObject(brush);
    }
};

// The top-level's pixel as its back buffer holds it, 0xRRGGBB.
std::uint32_t PixelOf(Win::HWND top, int x, int y)
{
    cairo_surface_t* surface = nullptr;
    if (!Win::Detail::GetTopLevelSurface(top, &surface) || surface == nullptr)
        return 0xDEADu;
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

class CPaintedWidget : public GuiTest::CTestWidget
{
public:
    Graphics::I2DGraphics* GetGraphics() override { return &graphics; }
    CSizedGraphics graphics;
};

// A top-level window holding the widget, 100 by 50 and buffered (null when it cannot be made).
Win::HWND ShowBuffered(CPaintedWidget& widget)
{
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
    widget.SetBufferMode(2);
    widget.SetSize(Core::C2DSize(100, 50));
    return widget.CreateIn(top) ? top : nullptr;
}

} // namespace

TEST(WidgetPaintingTest, BufferedWidgetRedrawsOnlyPendingAreas)
{
    RecordingPainter painter;
    IGraphicsPainter* previous = SetGraphicsPainter(&painter);
    CPaintedWidget widget;
    const Win::HWND top = ShowBuffered(widget);
    ASSERT_NE(top, nullptr);
    Inject::Pump();
    ASSERT_EQ(painter.clips.size(), 1u);
    EXPECT_EQ(painter.clips[0].right, 100);
    EXPECT_TRUE(widget.HasBuffers());
    EXPECT_FALSE(widget.HasPendingRegion());

    // Uncovered: served from the buffer.
    Win::InvalidateRect(widget.GetWindowHandle(), nullptr, Win::FALSE);
    Inject::Pump();
    EXPECT_EQ(painter.clips.size(), 1u);

    widget.InvalidateRectangle(Core::C2DRectangle(10, 10, 5, 5), false);
    Inject::Pump();
    ASSERT_EQ(painter.clips.size(), 2u);
    EXPECT_EQ(painter.clips[1].left, 10);
    EXPECT_EQ(painter.clips[1].top, 10);
    EXPECT_EQ(painter.clips[1].right, 15);
    EXPECT_EQ(painter.clips[1].bottom, 15);

    widget.SetBufferMode(0);
    EXPECT_FALSE(widget.HasBuffers());
    Win::InvalidateRect(widget.GetWindowHandle(), nullptr, Win::FALSE);
    Inject::Pump();
    EXPECT_EQ(painter.clips.size(), 3u);
    widget.Destroy();
    Win::DestroyWindow(top);
    SetGraphicsPainter(previous);
}

TEST(WidgetPaintingTest, HidingATransparentChildRepaintsWhatLiesBelow)
{
    RecordingPainter painter;
    IGraphicsPainter* previous = SetGraphicsPainter(&painter);
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
    CPaintedWidget parent;
    parent.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(parent.CreateIn(top));
    GuiTest::CTestWidget child;
    child.SetPosition(Core::C2DPoint(20, 30));
    child.SetSize(Core::C2DSize(40, 20));
    child.SetOpacity(0.5f);
    ASSERT_TRUE(child.CreateIn(parent.GetWindowHandle()));
    EXPECT_TRUE(child.IsTransparent());
    Inject::Pump();
    painter.clips.clear();
    child.SetVisible(false);
    Inject::Pump();
    ASSERT_FALSE(painter.clips.empty());
    const Win::RECT& clip = painter.clips.back();
    EXPECT_LE(clip.left, 20);
    EXPECT_LE(clip.top, 30);
    EXPECT_GE(clip.right, 60);
    EXPECT_GE(clip.bottom, 50);
    child.Destroy();
    parent.Destroy();
    Win::DestroyWindow(top);
    SetGraphicsPainter(previous);
}

// An area that changes at every paint goes straight into the window; a repaint without a change (a window that
// covered the widget closed) then draws that area again, where the buffer is older than the window, and copies
// the rest from the buffer.
TEST(WidgetPaintingTest, AnAreaChangingAtEveryPaintIsDrawnInOnePassAndARestoreShowsItsLatestPixels)
{
    FillingPainter painter;
    IGraphicsPainter* previous = SetGraphicsPainter(&painter);
    CPaintedWidget widget;
    const Win::HWND top = ShowBuffered(widget);
    ASSERT_NE(top, nullptr);
    painter.colours[&widget.graphics] = Win::RGB(255, 0, 0);
    Inject::Pump();
    EXPECT_EQ(PixelOf(top, 5, 5), 0xFF0000u);

    const Win::COLORREF ticks[] = {Win::RGB(0, 255, 0), Win::RGB(0, 0, 255), Win::RGB(0, 255, 255)};
    for (Win::COLORREF colour : ticks) {
        painter.colours[&widget.graphics] = colour;
        widget.InvalidateRectangle(Core::C2DRectangle(10, 10, 20, 20), false);
        Inject::Pump();
        EXPECT_EQ(PixelOf(top, 15, 15), static_cast<std::uint32_t>(Win::GetRValue(colour)) << 16 |
                                            Win::GetGValue(colour) << 8 | Win::GetBValue(colour));
        EXPECT_EQ(PixelOf(top, 5, 5), 0xFF0000u);
    }
    EXPECT_FALSE(widget.HasPendingRegion());

    // A window over both areas, closed again: no trace of it, and the latest pixels under it.
    CPaintedWidget cover;
    cover.SetPosition(Core::C2DPoint(0, 0));
    cover.SetSize(Core::C2DSize(60, 40));
    painter.colours[&cover.graphics] = Win::RGB(0, 0, 0);
    ASSERT_TRUE(cover.CreateIn(top));
    Win::SetWindowPos(cover.GetWindowHandle(), Win::HWND_TOP, 0, 0, 0, 0, Win::SWP_NOMOVE | Win::SWP_NOSIZE);
    Inject::Pump();
    EXPECT_EQ(PixelOf(top, 15, 15), 0x000000u);
    painter.clips.clear();
    cover.Destroy();
    Inject::Pump();
    EXPECT_EQ(PixelOf(top, 15, 15), 0x00FFFFu);
    EXPECT_EQ(PixelOf(top, 5, 5), 0xFF0000u);
    EXPECT_EQ(PixelOf(top, 50, 35), 0xFF0000u);
    // Only the area the buffer had not caught up with was drawn again.
    ASSERT_EQ(painter.clips.size(), 1u);
    EXPECT_EQ(painter.clips[0].left, 10);
    EXPECT_EQ(painter.clips[0].top, 10);
    EXPECT_EQ(painter.clips[0].right, 30);
    EXPECT_EQ(painter.clips[0].bottom, 30);
    widget.Destroy();
    Win::DestroyWindow(top);
    SetGraphicsPainter(previous);
}

// A paint that brings about another paint of the same widget before it ends (a drawing that updates its
// window): each paint draws and shows its own areas, and nothing is left pending.
TEST(WidgetPaintingTest, APaintWithinAPaintOfTheSameWidgetShowsBothAreas)
{
    struct CNestingPainter : FillingPainter
    {
        CPaintedWidget* widget = nullptr;
        bool nest = false;
        void Paint(Graphics::I2DGraphics& graphics, Win::HDC dc, double x, double y) override
        {
            FillingPainter::Paint(graphics, dc, x, y);
            if (!std::exchange(nest, false))
                return;
            colours[&graphics] = Win::RGB(0, 0, 255);
            widget->InvalidateRectangle(Core::C2DRectangle(60, 20, 10, 10), false);
            Win::UpdateWindow(widget->GetWindowHandle());
        }
    };
    CNestingPainter painter;
    IGraphicsPainter* previous = SetGraphicsPainter(&painter);
    CPaintedWidget widget;
    painter.widget = &widget;
    const Win::HWND top = ShowBuffered(widget);
    ASSERT_NE(top, nullptr);
    painter.colours[&widget.graphics] = Win::RGB(255, 0, 0);
    Inject::Pump();

    for (int round = 0; round < 2; ++round) {
        painter.colours[&widget.graphics] = Win::RGB(0, 255, 0);
        painter.nest = true;
        widget.InvalidateRectangle(Core::C2DRectangle(10, 10, 20, 20), false);
        Inject::Pump();
        EXPECT_EQ(PixelOf(top, 15, 15), 0x00FF00u) << round;
        EXPECT_EQ(PixelOf(top, 65, 25), 0x0000FFu) << round;
        EXPECT_EQ(PixelOf(top, 5, 5), 0xFF0000u) << round;
        EXPECT_FALSE(widget.HasPendingRegion()) << round;
    }
    widget.Destroy();
    Win::DestroyWindow(top);
    SetGraphicsPainter(previous);
}
