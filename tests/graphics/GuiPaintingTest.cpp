// The GUI core drawing through this layer: a native widget's graphics object and its recursive drawer
// put pixels down, light-widget trees are clipped per child and blended through their buffer, the text
// drawer sizes and fits its text, and a whole host renders to a picture.
#include "SurfaceFixture.h"

#include "graphics/Bitmap.h"
#include "graphics/DrawFunctions.h"
#include "graphics/GdiBridge.h"
#include "graphics/GuiPainting.h"
#include "graphics/ImageResource.h"
#include "graphics/LightWidgets.h"
#include "graphics/TextMeasure.h"
#include "gui/GuiTestSupport.h"
#include "gui/LightWidgetAdapter.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Graphics;
using GUI::LightWidgets::CBitmapLightWidget;
using GUI::LightWidgets::CGraphicsLightWidget;
using GUI::LightWidgets::CTextLightWidget;
namespace Inject = Tessik::Win::Injector;

namespace {

// How many pixels of the width x height corner of two surfaces differ in the bits of the mask.
int DifferingPixels(const Tests::CImageSurface& a, const Tests::CImageSurface& b, int width, int height,
                    std::uint32_t mask = 0xFFFFFFFFu)
{
    // The differences are counted rather than stopped at the first one, so a failed comparison
    // with 0 also tells how much of the picture is wrong. Both surfaces must be at least width by
    // height.
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += (a.Pixel(x, y) & mask) != (b.Pixel(x, y) & mask) ? 1 : 0;
    return differing;
}

// An opaque colour; counts its paints and may apply an opacity itself.
class CColourGraphics : public C2DGraphicsBase
{
public:
    CColourGraphics(Core::CColor colour, Core::C2DSize size, bool appliesOpacity = false)
        : m_colour(colour), m_appliesOpacity(appliesOpacity)
    {
        // The size goes to the base class, where the widget around this graphics reads it; Draw
        // itself does not look at it.
        SetSize(size);
    }
    void Draw(IDrawSurface& surface) override
    {
        // Counted before painting. The tests read this number to tell a paint that ran the content
        // from one that was served out of a buffer or the kept layers.
        ++draws;
        SelectSourceColor(surface, m_colour, m_opacity);
        // Paint is given no rectangle, so the colour fills whatever clip the caller has set.
        // Checks on pixels outside a widget therefore test the clipping done by the caller, not
        // this class.
        surface.Paint();
    }
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool SetOpacity(double opacity) override
    {
        // The result tells the caller who has to blend. When it is false the stored opacity stays
        // 1.0, so the content is painted at full strength and the widget can apply the opacity to
        // its buffer; storing the value here as well would apply it twice.
        m_opacity = m_appliesOpacity ? opacity : 1.0;
        return m_appliesOpacity;
    }
    bool IsTransparent() const override { return false; }
    void SetColour(Core::CColor colour)
    {
        m_colour = colour;
        // Without this notification, layers that are kept from earlier paints would go on showing
        // the old colour. The tests that change a colour and expect it at the very next paint
        // depend on it.
        Invalidate();
    }

    int draws = 0;

private:
    Core::CColor m_colour;
    bool m_appliesOpacity;
    double m_opacity = 1.0;
};

// Makes a widget filled with one colour. The area's origin is relative to the parent the widget is
// later added to. Nothing here deletes the result: callers put it into a unique_ptr or hand it to
// AddChild or a host.
CGraphicsLightWidget* ColourWidget(Core::CColor colour, const Core::C2DRectangle& area, bool appliesOpacity = false)
{
    auto* widget = new CGraphicsLightWidget(
        new CColourGraphics(colour, Core::C2DSize(area.width, area.height), appliesOpacity), true);
    widget->SetPosition(Core::C2DPoint(area.x, area.y));
    return widget;
}

// The cast is to a reference, so a widget whose content is not a CColourGraphics throws
// std::bad_cast and fails the test instead of giving a meaningless draw count.
CColourGraphics& ColourOf(GUI::ILightWidget& widget)
{
    return dynamic_cast<CColourGraphics&>(*widget.GetContentGraphics());
}

// A window-backed widget with one colour as its drawing. The graphics is a member and GetGraphics
// hands out its address, so that pointer is good only as long as the widget lives. The same size
// is given to the graphics and to the widget.
class CColourNativeWidget : public GUI::CWidget
{
public:
    CColourNativeWidget(Core::CColor colour, Core::C2DSize size) : graphics(colour, size) { SetSize(size); }
    bool Create(GUI::IWidget* parent) override { return CreateChildWindow(parent, false, false, 0); }
    // Takes a bare window handle, so a test can place the widget in a plain window that has no
    // IWidget, or in the window of another native widget.
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
    I2DGraphics* GetGraphics() override { return &graphics; }
    CColourGraphics graphics;
};

// A 32-bit bitmap selected into a memory DC; pixels read as 0xAARRGGBB.
struct CDCTarget
{
    explicit CDCTarget(Core::C2DSize size) : bitmap(size), dc(Win::CreateCompatibleDC(nullptr))
    {
        // Pixels nobody paints must read as 0, which is what the check outside the widget compares
        // with.
        bitmap.Clear();
        // The object that was selected before is remembered, because it has to go back into the DC
        // before the DC and the bitmap are released.
        old = Win::SelectObject(dc, bitmap.GetHandle());
    }
    ~CDCTarget()
    {
        // GDI does not delete a bitmap while it is selected into a DC, so the old object is put
        // back first. The bitmap member is destroyed after this body has run, when nothing holds
        // it any more.
        Win::SelectObject(dc, old);
        Win::DeleteDC(dc);
    }
    std::uint32_t Rgb(int x, int y) const
    {
        const auto* bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
        // Rows are taken as top-down, four bytes a pixel and without padding. In an 80 wide bitmap
        // the pixel (5, 5) starts at byte (5 * 80 + 5) * 4 = 1620.
        const std::uint8_t* p = bits + (y * bitmap.GetSize().width + x) * 4;
        // The bytes lie blue, green, red in memory, so red is p[2]: 00 00 FF gives 0xFF0000. The
        // fourth byte is left out and the top byte of the result is 0, so expected values are
        // written without alpha.
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    CDIBBitmap bitmap;
    Win::HDC dc;
    Win::HGDIOBJ old;
};

// A test body runs between the two calls. Widgets that are locals of the body are destroyed when
// it ends, before TearDown takes the painting away again.
class GuiPaintingTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallGuiPainting(); }
    void TearDown() override { UninstallGuiPainting(); }
};

// Every text the surface writes.
class CTextRecordingSurface : public CairoDrawSurface
{
public:
    using CairoDrawSurface::CairoDrawSurface;
    void WriteText(const char* text) override
    {
        // The text is copied, as the caller's pointer need not outlive the call, and then
        // forwarded so that the surface still draws as usual.
        texts.emplace_back(text);
        CairoDrawSurface::WriteText(text);
    }
    std::vector<std::string> texts;
};

} // namespace

TEST_F(GuiPaintingTest, NativeWidgetGraphicsAndRecursiveDrawerPutPixelsDown)
{
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 200, 100);
    CColourNativeWidget widget(Core::CColor(255, 0, 0), Core::C2DSize(60, 40));
    CColourNativeWidget child(Core::CColor(0, 0, 255), Core::C2DSize(20, 10));
    // The position is relative to the widget's window, so the child covers columns 30 to 49 and
    // rows 20 to 29 of it; (35, 25) below lies inside.
    child.SetPosition(Core::C2DPoint(30, 20));
    ASSERT_TRUE(widget.CreateIn(top));
    ASSERT_TRUE(child.CreateIn(widget.GetWindowHandle()));
    Inject::Pump();

    // Larger than the 60 by 40 widget on purpose: column 70 exists in the target but must stay
    // untouched.
    CDCTarget target(Core::C2DSize(80, 50));
    widget.PaintWithBackground(target.dc);
    EXPECT_EQ(target.Rgb(5, 5), 0xFF0000u);
    EXPECT_EQ(target.Rgb(70, 5), 0x000000u); // outside the widget

    I2DDrawer* drawer = widget.GetRecursiveDrawer();
    ASSERT_NE(drawer, nullptr);
    // A fresh surface, so the red and blue found here come from the recursive drawer alone and not
    // from the paint into the DC above. Its unpainted pixels have alpha 0.
    Tests::CImageSurface surface(80, 50);
    drawer->Draw(*surface.surface);
    EXPECT_EQ(surface.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(35, 25), 0xFF0000FFu); // the child window, drawn by its own graphics
    EXPECT_EQ(surface.Alpha(70, 5), 0u);
    // Windows go from the inside out. Destroying a window takes its child windows with it, so the
    // other order would leave the widgets with handles of windows that are already gone.
    child.Destroy();
    widget.Destroy();
    Win::DestroyWindow(top);
}

TEST_F(GuiPaintingTest, ChildrenAreClippedToTheirOwnRectangle)
{
    std::unique_ptr<GUI::ILightWidget> root(ColourWidget(Core::CColor(255, 255, 255), {0, 0, 60, 60}));
    GUI::ILightWidget* a = ColourWidget(Core::CColor(255, 0, 0), {10, 10, 30, 30});
    root->AddChild(a, true, nullptr);
    // Placed at (20, 20) inside a widget that itself starts at 10, so it would cover 30 to 49 on
    // the root. Its parent ends at 39, which leaves 30 to 39 visible: (35, 35) is blue and (45,
    // 45) shows the root.
    a->AddChild(ColourWidget(Core::CColor(0, 0, 255), {20, 20, 20, 20}), true, nullptr);
    Tests::CImageSurface surface(60, 60);
    root->GetGraphics()->Draw(*surface.surface);
    EXPECT_EQ(surface.Pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(35, 35), 0xFF0000FFu);
    EXPECT_EQ(surface.Pixel(45, 45), 0xFFFFFFFFu); // the grandchild's part outside its parent
}

TEST_F(GuiPaintingTest, ASubtreeAtHalfOpacityIsBlendedOnceThroughItsBuffer)
{
    std::unique_ptr<CGraphicsLightWidget> parent(ColourWidget(Core::CColor(255, 0, 0), {0, 0, 20, 20}));
    parent->AddChild(ColourWidget(Core::CColor(0, 0, 255), {0, 0, 10, 10}), true, nullptr);
    // The content refuses the opacity and there is a child, so the subtree has to be composed at
    // full strength in a buffer and blended as one picture.
    parent->SetOpacity(0.5f);
    Tests::CImageSurface surface(20, 20);
    parent->GetGraphics()->Draw(*surface.surface);
    EXPECT_TRUE(parent->HasBuffer());
    // The child covers the parent inside the buffer: no red shows through it.
    EXPECT_NEAR(surface.Alpha(5, 5), 128, 1);
    // Blending parent and child one after the other would leave a quarter of the red here, about
    // 64. A single blend of the finished buffer leaves none.
    EXPECT_EQ(surface.Red(5, 5), 0u);
    // Colours are stored multiplied by alpha, so full blue at half opacity reads as about 128, not
    // 255. Half of 255 is 127.5, hence the tolerance of 1 for the rounding.
    EXPECT_NEAR(surface.Blue(5, 5), 128, 1);
    EXPECT_NEAR(surface.Red(15, 15), 128, 1);

    // Without children, content that applies the opacity itself is drawn directly.
    std::unique_ptr<CGraphicsLightWidget> single(ColourWidget(Core::CColor(0, 255, 0), {0, 0, 20, 20}, true));
    single->SetOpacity(0.5f);
    Tests::CImageSurface direct(20, 20);
    single->GetGraphics()->Draw(*direct.surface);
    EXPECT_FALSE(single->HasBuffer());
    EXPECT_NEAR(direct.Green(5, 5), 128, 1);

    // Opacity 0 and content that cannot apply it: nothing at all.
    parent->SetOpacity(0.0f);
    Tests::CImageSurface none(20, 20);
    parent->GetGraphics()->Draw(*none.surface);
    EXPECT_EQ(none.CountInk(), 0);
}

TEST_F(GuiPaintingTest, ABufferedWidgetRepaintsItsBufferOnlyAfterAnInvalidation)
{
    std::unique_ptr<CGraphicsLightWidget> parent(ColourWidget(Core::CColor(255, 0, 0), {0, 0, 20, 20}));
    GUI::ILightWidget* child = ColourWidget(Core::CColor(0, 0, 255), {0, 0, 10, 10});
    parent->AddChild(child, true, nullptr);
    parent->SetBuffered(true);
    Tests::CImageSurface surface(20, 20);
    parent->GetGraphics()->Draw(*surface.surface);
    // The second paint has to come out of the buffer: the child's count below stays at 1 although
    // the parent was drawn twice.
    parent->GetGraphics()->Draw(*surface.surface);
    EXPECT_EQ(ColourOf(*child).draws, 1);
    EXPECT_EQ(surface.Pixel(5, 5), 0xFF0000FFu);
    // The child is invalidated, but the buffer belongs to the parent. The count can only rise to 2
    // if the invalidation travels up the tree and marks that buffer as stale.
    child->InvalidateAll();
    parent->GetGraphics()->Draw(*surface.surface);
    EXPECT_EQ(ColourOf(*child).draws, 2);
    // The opacity is still 1, so once buffering is switched off nothing else calls for a buffer
    // and it must be released.
    parent->SetBuffered(false);
    EXPECT_FALSE(parent->HasBuffer());
}

// A plot's layers: a background and a grid that keep still under a curve that changes at every paint.
TEST_F(GuiPaintingTest, StillLayersUnderAChangingOneArePaintedOnceAndRedrawnWhenTheyChange)
{
    std::unique_ptr<CGraphicsLightWidget> plot(ColourWidget(Core::CColor(255, 255, 255), {0, 0, 40, 40}));
    GUI::ILightWidget* grid = ColourWidget(Core::CColor(255, 0, 0), {0, 0, 20, 40});
    GUI::ILightWidget* curve = ColourWidget(Core::CColor(0, 0, 255), {10, 10, 10, 10});
    plot->AddChild(grid, true, nullptr);
    plot->AddChild(curve, true, nullptr);
    // Larger than the plot, because later cases widen the plot to 60 and then double the scale,
    // and they check columns beyond 40.
    Tests::CImageSurface surface(80, 80);
    const auto paint = [&](int times) {
        for (int i = 0; i < times; ++i) {
            // Only the curve is invalidated. The plot and the grid report no change, which is what
            // makes them candidates for being kept.
            curve->InvalidateAll();
            plot->GetGraphics()->Draw(*surface.surface);
        }
    };
    // A few paints are allowed for the still layers to be recognised and kept. How often the grid
    // is drawn meanwhile is left open; the test only demands that the number stops rising
    // afterwards.
    paint(4);
    const int drawn = ColourOf(*grid).draws;
    paint(5);
    EXPECT_EQ(ColourOf(*grid).draws, drawn);
    // The changing layer is painted afresh every time: 4 + 5 paints.
    EXPECT_EQ(ColourOf(*curve).draws, 9);
    EXPECT_EQ(surface.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(15, 15), 0xFF0000FFu);
    EXPECT_EQ(surface.Pixel(30, 30), 0xFFFFFFFFu);

    // Whatever changes below the curve shows at the next paint, each change made once the layers below
    // are kept again.
    struct CCase
    {
        const char* change;
        std::function<void()> make;
        int x, y;
        std::uint32_t expected;
    };
    // The cases build on each other, so their order matters. The grid turns green, then moves to
    // columns 20 to 39, which uncovers the white plot at (5, 5); the plot turns black and then
    // reaches column 59. At scale 2 the pixel (45, 5) corresponds to about (22, 2) in the plot,
    // which is the green grid.
    const CCase cases[] = {
        {"the grid's drawing", [&] { ColourOf(*grid).SetColour(Core::CColor(0, 255, 0)); }, 5, 5, 0xFF00FF00u},
        {"the grid's place", [&] { grid->SetPosition(Core::C2DPoint(20, 0)); }, 5, 5, 0xFFFFFFFFu},
        {"the plot's drawing", [&] { ColourOf(*plot).SetColour(Core::CColor(0, 0, 0)); }, 5, 5, 0xFF000000u},
        {"the plot's size", [&] { plot->SetSize(Core::C2DSize(60, 40)); }, 50, 5, 0xFF000000u},
        {"the grid hidden", [&] { grid->SetVisible(false); }, 25, 5, 0xFF000000u},
        {"the grid shown", [&] { grid->SetVisible(true); }, 25, 5, 0xFF00FF00u},
        {"the scale", [&] { surface.surface->GetTransform().Scale(2, 2); }, 45, 5, 0xFF00FF00u},
    };
    for (const CCase& c : cases) {
        // The layers are brought back to being kept before each change. A change made while they
        // were still painted directly would show anyway and prove nothing.
        paint(4);
        c.make();
        // One paint only: the change must not need a second one to appear.
        paint(1);
        EXPECT_EQ(surface.Pixel(c.x, c.y), c.expected) << c.change;
    }
    // The scale of the last case is still in force. (35, 5) is about (17, 2) in the plot, left of
    // the moved grid, so black; (25, 25) is about (12, 12), inside the curve.
    EXPECT_EQ(surface.Pixel(35, 5), 0xFF000000u);
    EXPECT_EQ(surface.Pixel(25, 25), 0xFF0000FFu);
}

// A layer above the changing one is not looked at while that one changes: what it did meanwhile still counts
// when the layers below it come to a rest and it goes into the kept layers, and a change after that shows.
TEST_F(GuiPaintingTest, ALayerChangedAboveAChangingOneIsKeptOnlyWithItsLatestDrawing)
{
    std::unique_ptr<CGraphicsLightWidget> plot(ColourWidget(Core::CColor(255, 255, 255), {0, 0, 40, 40}));
    GUI::ILightWidget* grid = ColourWidget(Core::CColor(255, 0, 0), {0, 0, 10, 40});
    GUI::ILightWidget* curve = ColourWidget(Core::CColor(0, 0, 255), {10, 0, 10, 10});
    GUI::ILightWidget* label = ColourWidget(Core::CColor(0, 255, 0), {20, 0, 10, 10});
    GUI::ILightWidget* cursor = ColourWidget(Core::CColor(0, 0, 0), {30, 30, 10, 10});
    // The order of adding is the order from bottom to top, so the label lies above the curve and
    // below the cursor.
    for (GUI::ILightWidget* child : {grid, curve, label, cursor})
        plot->AddChild(child, true, nullptr);
    Tests::CImageSurface surface(40, 40);
    // The cursor changes at every paint, so there is always one changing layer on top. With
    // curveMoves false it is the lowest changing one, and the grid, curve and label beneath it can
    // all be kept.
    const auto paint = [&](int times, bool curveMoves) {
        for (int i = 0; i < times; ++i) {
            if (curveMoves)
                curve->InvalidateAll();
            cursor->InvalidateAll();
            plot->GetGraphics()->Draw(*surface.surface);
        }
    };
    paint(5, true);
    // The label changes while the curve below it is still moving, the time in which its changes
    // are not followed.
    ColourOf(*label).SetColour(Core::CColor(255, 255, 0));
    paint(5, true);
    EXPECT_EQ(surface.Pixel(25, 5), 0xFFFFFF00u);
    // The grid's change makes the kept layers again, now with the curve and the label at rest over it.
    paint(5, false);
    // The kept layers have to be made again after this, and they must pick up the yellow label,
    // not the green one it began with.
    ColourOf(*grid).SetColour(Core::CColor(255, 0, 255));
    paint(5, false);
    const int drawn = ColourOf(*label).draws;
    paint(3, false);
    // An unchanged count shows that the label is now part of the kept layers. Only then does the
    // next colour change test that a kept label is given up in time.
    EXPECT_EQ(ColourOf(*label).draws, drawn);
    EXPECT_EQ(surface.Pixel(5, 5), 0xFFFF00FFu);
    EXPECT_EQ(surface.Pixel(25, 5), 0xFFFFFF00u);
    ColourOf(*label).SetColour(Core::CColor(0, 255, 255));
    // A single paint has to show the new colour, although the label was kept until now.
    paint(1, false);
    EXPECT_EQ(surface.Pixel(25, 5), 0xFF00FFFFu);
    EXPECT_EQ(surface.Pixel(15, 5), 0xFF0000FFu);
    EXPECT_EQ(surface.Pixel(35, 35), 0xFF000000u);
}

// The layers kept under a changing one put down the very pixels a full paint does, inside the clip only, wherever
// the widget and the target's pixels lie.
TEST_F(GuiPaintingTest, KeptLayersPutDownThePixelsOfAFullPaintInsideTheClipOnly)
{
    struct CCase
    {
        const char* place;
        cairo_format_t format;
        double offsetX, offsetY; // the target's device offset
        double x, y;             // where the widget is drawn
        bool group;              // drawn into a group pushed over the clip
        bool clearPlot;          // the bottom layers let the target show through
    };
    const CCase cases[] = {
        {"at the origin", CAIRO_FORMAT_ARGB32, 0, 0, 0, 0, false, false},
        {"moved", CAIRO_FORMAT_ARGB32, 0, 0, 7, 3, false, false},
        {"partly outside the target", CAIRO_FORMAT_ARGB32, 0, 0, 50, -6, false, false},
        {"on a target with a device offset", CAIRO_FORMAT_ARGB32, -4, 5, 7, 3, false, false},
        {"in a group", CAIRO_FORMAT_ARGB32, 0, 0, 7, 3, true, false},
        {"on a target without alpha", CAIRO_FORMAT_RGB24, 0, 0, 7, 3, false, false},
        {"over a see-through plot", CAIRO_FORMAT_ARGB32, 0, 0, 7, 3, false, true},
    };
    // The plot owns its children; curve is passed back as a plain pointer that is valid only while
    // the returned plot lives.
    const auto makePlot = [](bool clear, GUI::ILightWidget*& curve) {
        std::unique_ptr<CGraphicsLightWidget> plot;
        if (clear) {
            // With a bottom layer that draws nothing, the target shows in the columns the two
            // still children leave free, such as 20 to 24. Kept layers must preserve that and not
            // cover it with anything.
            auto* empty = new C2DEmptyGraphics(true, false);
            empty->SetSize(Core::C2DSize(40, 40));
            plot = std::make_unique<CGraphicsLightWidget>(empty, true);
        } else {
            plot.reset(ColourWidget(Core::CColor(255, 255, 255), {0, 0, 40, 40}));
        }
        plot->AddChild(ColourWidget(Core::CColor(255, 0, 0), {0, 0, 20, 40}), true, nullptr);
        plot->AddChild(ColourWidget(Core::CColor(0, 255, 0), {25, 5, 10, 30}), true, nullptr);
        curve = ColourWidget(Core::CColor(0, 0, 255), {10, 10, 10, 10});
        plot->AddChild(curve, true, nullptr);
        return plot;
    };
    // Paints through a clip of two rectangles over a grey target: painted times with the curve changing.
    const auto render = [&](const CCase& c, int times) {
        auto target = std::make_unique<Tests::CImageSurface>(48, 40, c.format);
        // The offset is set before the context is created, and the draw surface is then made on
        // that new context, so both work with it from the start.
        cairo_surface_set_device_offset(target->image, c.offsetX, c.offsetY);
        cairo_t* context = cairo_create(target->image);
        target->surface = std::make_unique<CairoDrawSurface>(context);
        // This gives up only the reference from cairo_create; the draw surface goes on using the
        // context in the loop below.
        cairo_destroy(context);
        GUI::ILightWidget* curve = nullptr;
        std::unique_ptr<CGraphicsLightWidget> plot = makePlot(c.clearPlot, curve);
        for (int i = 0; i < times; ++i) {
            cairo_t* cr = target->Context();
            cairo_save(cr);
            // The grey goes over the whole target before any clip is set. Each paint thus starts
            // from the same ground, and a pixel written outside the clip stands out against it.
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_paint(cr);
            // cairo_save does not cover the current path, so it is emptied to keep leftovers out
            // of the clip.
            cairo_new_path(cr);
            cairo_rectangle(cr, 2, 0, 14, 40);
            // Together with the first rectangle this makes a clip with a gap at columns 16 to 25.
            // Copying the kept layers over the clip's bounding box would show there. The second
            // rectangle also runs past the target's 48 columns.
            cairo_rectangle(cr, 26, 4, 30, 20);
            cairo_clip(cr);
            if (c.group)
                cairo_push_group(cr);
            cairo_translate(cr, c.x, c.y);
            curve->InvalidateAll();
            plot->GetGraphics()->Draw(*target->surface);
            if (c.group) {
                // Popping the group returns to the state before the push, so the translation is
                // gone while the clip remains, and the group is painted back through the same two
                // rectangles.
                cairo_pop_group_to_source(cr);
                cairo_identity_matrix(cr);
                cairo_paint(cr);
            }
            cairo_restore(cr);
            // An error in a cairo context is sticky and makes later drawing do nothing. Two
            // pictures that both failed would compare as equal, so the status is checked at each
            // paint.
            EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << c.place;
        }
        return target;
    };
    for (const CCase& c : cases) {
        const auto kept = render(c, 6);
        // Each call builds a new plot, so after a single paint nothing can have been kept from an
        // earlier one: this is the full paint the sixth paint is measured against.
        const auto full = render(c, 1);
        // The top byte of an RGB24 pixel is unused and has no defined value, so it is left out of
        // the comparison.
        const std::uint32_t mask = c.format == CAIRO_FORMAT_RGB24 ? 0xFFFFFFu : 0xFFFFFFFFu;
        EXPECT_EQ(DifferingPixels(*kept, *full, 48, 40, mask), 0) << c.place;
    }
}

namespace {

// Opaque bands of ten rows, each of runs of twelve columns of one colour with three columns of colours of
// their own between them.
class CPatternGraphics : public C2DGraphicsBase
{
public:
    explicit CPatternGraphics(Core::C2DSize size) { SetSize(size); }
    void Draw(IDrawSurface& surface) override
    {
        Core::C2DSize size;
        GetSize(size);
        for (int band = 0; band * 10 < size.height; ++band)
            for (int x = 0; x < size.width; ++x) {
                // Columns repeat every 15: 0 to 11 are the run, 12 to 14 the loose ones.
                const bool loose = x % 15 >= 12;
                // At 45 by 40 the channels stay within 0 to 255. Column 13 in band 1 is loose: 13
                // * 53 % 256 = 177, 70 and 255 - 65 = 190. Column 20 in the same band belongs to
                // the second run: 90, 200 - 30 = 170 and 90.
                SelectSourceColor(surface, loose ? Core::CColor(x * 53 % 256, band * 70, 255 - x * 5)
                                                 : Core::CColor(40 + band * 50, 200 - x / 15 * 30, 90));
                FillRectangle(surface, Core::C2DRectangle(x, band * 10, 1, 10));
            }
    }
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return false; }
};

// A white plot of 45 by 40 with the pattern over it and a blue curve at the place given on top.
std::unique_ptr<CGraphicsLightWidget> PatternPlot(const Core::C2DRectangle& curvePlace, GUI::ILightWidget*& curve)
{
    std::unique_ptr<CGraphicsLightWidget> plot(ColourWidget(Core::CColor(255, 255, 255), {0, 0, 45, 40}));
    // The pattern is opaque and as large as the plot, so white appearing in a picture means that a
    // pixel of it was missed.
    plot->AddChild(new CGraphicsLightWidget(new CPatternGraphics(Core::C2DSize(45, 40)), true), true, nullptr);
    curve = ColourWidget(Core::CColor(0, 0, 255), curvePlace);
    plot->AddChild(curve, true, nullptr);
    return plot;
}

} // namespace

// The kept layers' runs and the pixels between them land where a full paint puts them, for a clip that
// starts and ends at any column of the pattern.
TEST_F(GuiPaintingTest, KeptLayersPutDownFinePatternsFromAnyColumnOn)
{
    const auto render = [](int from, int width, int times) {
        auto target = std::make_unique<Tests::CImageSurface>(48, 40);
        GUI::ILightWidget* curve = nullptr;
        const auto plot = PatternPlot({10, 10, 10, 10}, curve);
        for (int i = 0; i < times; ++i) {
            cairo_t* cr = target->Context();
            cairo_save(cr);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_paint(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, from, 1, width, 37);
            cairo_clip(cr);
            // The plot covers columns 3 to 47, so a clip starting at column 0 to 2 begins on the
            // grey ground left of it, and one starting at 10 begins at column 7 of the pattern.
            cairo_translate(cr, 3, 0);
            curve->InvalidateAll();
            plot->GetGraphics()->Draw(*target->surface);
            cairo_restore(cr);
        }
        return target;
    };
    for (int from = 0; from < 46; ++from) {
        // The remainder is at most 47 - from, so the width is at least 1 and the clip ends within
        // the 48 columns. From 10 the width is 1 + 70 % 38 = 33, columns 10 to 42; from 45 it is
        // 1.
        const int width = 1 + from * 7 % (48 - from);
        const auto kept = render(from, width, 6);
        const auto full = render(from, width, 1);
        EXPECT_EQ(DifferingPixels(*kept, *full, 48, 40), 0) << "from " << from << " width " << width;
    }
}

// The kept layers replace whatever the target holds when a paint starts, at every paint: the ink of the last
// paint, and what other drawing left in the area in between, wherever it lies along the rows.
TEST_F(GuiPaintingTest, KeptLayersReplaceWhatTheTargetHeldBeforeEachPaint)
{
    // Unlike in the tests before, the ground is not repainted here: whatever the target held has
    // to be covered by the plot itself.
    const auto paint = [](Tests::CImageSurface& target, CGraphicsLightWidget& plot) {
        cairo_t* cr = target.Context();
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, 1, 1, 46, 37);
        cairo_clip(cr);
        cairo_translate(cr, 2, 0);
        plot.GetGraphics()->Draw(*target.surface);
        cairo_restore(cr);
    };
    // One target and one plot are used for all twelve paints, so ink of earlier paints is there to
    // be replaced.
    auto kept = std::make_unique<Tests::CImageSurface>(48, 40);
    GUI::ILightWidget* curve = nullptr;
    const auto plot = PatternPlot({0, 10, 6, 10}, curve);
    for (int i = 0; i < 12; ++i) {
        // Another drawing leaves a grey stain over the plot, a few columns wide, every third paint.
        if (i % 3 == 2) {
            cairo_t* cr = kept->Context();
            cairo_save(cr);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            // The stains stay inside both the plot and the clip; outside them nothing would cover
            // the grey and the comparison would fail. The paints 2, 5, 8 and 11 put them at
            // columns 12, 27, 42 and 17 with widths of 3, 1, 4 and 2.
            cairo_rectangle(cr, 2 + i * 5 % 40, 1 + i, 1 + i % 5, 20);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        // Moves the curve by 7 columns and wraps around: 0, 7, ... 35, then 42 % 39 = 3. The
        // largest value is 38, so the 6 wide curve stays inside the 45 columns of the plot.
        const int curveX = i * 7 % 39;
        curve->SetPosition(Core::C2DPoint(curveX, 10));
        paint(*kept, *plot);
        // The reference is made anew for each paint, from an untouched target and a plot that has
        // never been painted, with the curve at the same place.
        auto full = std::make_unique<Tests::CImageSurface>(48, 40);
        GUI::ILightWidget* fullCurve = nullptr;
        const auto fresh = PatternPlot({curveX, 10, 6, 10}, fullCurve);
        paint(*full, *fresh);
        EXPECT_EQ(DifferingPixels(*kept, *full, 48, 40), 0) << "paint " << i;
    }
}

TEST_F(GuiPaintingTest, AnEmptySubtreeAtPartialOpacityDoesNotSpoilTheRestOfThePaint)
{
    std::unique_ptr<GUI::ILightWidget> root(ColourWidget(Core::CColor(255, 255, 255), {0, 0, 30, 30}));
    // Zero wide, but with a child and a partial opacity, so this subtree calls for blending
    // through a buffer that has no area.
    GUI::ILightWidget* empty = ColourWidget(Core::CColor(255, 0, 0), {0, 0, 0, 10});
    empty->AddChild(ColourWidget(Core::CColor(255, 0, 0), {0, 0, 5, 5}), true, nullptr);
    empty->SetOpacity(0.5f);
    root->AddChild(empty, true, nullptr);
    root->AddChild(ColourWidget(Core::CColor(0, 255, 0), {10, 10, 10, 10}), true, nullptr);
    Tests::CImageSurface surface(30, 30);
    root->GetGraphics()->Draw(*surface.surface);
    // A failed operation on the empty subtree would put the context into a lasting error state,
    // and the green sibling painted after it would silently be lost.
    EXPECT_EQ(cairo_status(surface.Context()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(surface.Pixel(15, 15), 0xFF00FF00u);
}

TEST_F(GuiPaintingTest, TextWidgetsSizeThemselvesFromTheSourceText)
{
    CTextLightWidget widget(true, true);
    widget.text.SetValue("Hi");
    // The expected size is measured independently with the widget's own font. The const_cast is
    // there because MeasureText takes a pointer to a non-const font.
    const CDoubleRectangle measured = MeasureText("Hi", const_cast<IFont*>(&widget.textDrawer.GetFont()), nullptr, 1.0);
    Core::C2DSize size;
    EXPECT_EQ(widget.GetSize(size), GetTextBoxSize(measured.width, measured.height, 0));

    struct Areas : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        std::vector<Core::C2DRectangle> seen;
        void Notify(const Core::C2DRectangle& r) override { seen.push_back(r); }
    } areas;
    widget.GetInvalidatedAreaEvent().AddListener(areas);
    const Core::C2DSize before = size;
    widget.text.SetValue("Hello there");
    widget.GetSize(size);
    EXPECT_GT(size.width, before.width);
    // Both extents have to be reported: the old one so that the former text is cleared, the new
    // one so that the longer text appears. Neither their order nor further areas matter here.
    bool old = false;
    bool now = false;
    for (const auto& r : areas.seen) {
        old = old || (r.width == before.width && r.height == before.height);
        now = now || (r.width == size.width && r.height == size.height);
    }
    EXPECT_TRUE(old && now);
    // Case does not take part in the automatic size.
    widget.textDrawer.SetTextTransform(kTextUpperCase);
    Core::C2DSize upper;
    EXPECT_EQ(widget.GetSize(upper), size);
    // areas is declared after the widget and therefore destroyed first, so it must be taken off
    // the event before the scope ends.
    widget.GetInvalidatedAreaEvent().RemoveListener(&areas);
}

TEST_F(GuiPaintingTest, TextDrawerOpacityFontAndAutomaticHeight)
{
    DataModel::CCaptureText text("Level");
    CTextDrawer drawer(text, true);
    EXPECT_FALSE(drawer.SetOpacity(0.5)); // an opaque background is composed by its widget
    drawer.SetTransparentBackground(true);
    EXPECT_TRUE(drawer.SetOpacity(0.5));
    // The width stays as set and only the height follows the text, as the two checks at the end
    // show.
    drawer.SetAutoSize(false, true);
    drawer.SetSize(Core::C2DSize(90, 10));
    // Brings the height of 10 to what the current font needs, so that before is a fitted height
    // and the later growth is due to the font alone.
    drawer.UpdateSize();
    Core::C2DSize before;
    drawer.GetSize(before);
    // Works on a copy, so the drawer learns of the new size only through SetFont, which has to
    // refit the height without another UpdateSize.
    CFont bigger(drawer.GetFont());
    bigger.GetFont().SetSize(30, kFontCharacterHeight);
    drawer.SetFont(bigger);
    Core::C2DSize after;
    drawer.GetSize(after);
    EXPECT_EQ(after.width, 90);
    EXPECT_GT(after.height, before.height);
}

TEST_F(GuiPaintingTest, ABitmapWidgetTakesTheSizeOfItsImage)
{
    CBitmapLightWidget widget;
    widget.imageGraphics.SetImage(
        new CSharedBitmapResource(new CDIBBitmap(Core::C2DSize(12, 8)), 1.0, false, nullptr, "a"), true);
    widget.imageGraphics.FitSizeToImage();
    Core::C2DSize size;
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(12, 8));
    struct Areas : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        std::vector<Core::C2DRectangle> seen;
        void Notify(const Core::C2DRectangle& r) override { seen.push_back(r); }
    } areas;
    // The listener is added after the first image is in place, so the areas it collects belong to
    // the change from 12 by 8 to 30 by 4.
    widget.GetInvalidatedAreaEvent().AddListener(areas);
    widget.imageGraphics.SetImage(
        new CSharedBitmapResource(new CDIBBitmap(Core::C2DSize(30, 4)), 1.0, false, nullptr, "b"), true);
    widget.imageGraphics.FitSizeToImage();
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(30, 4));
    // The old and the new area are repainted.
    ASSERT_GE(areas.seen.size(), 2u);
    EXPECT_EQ(areas.seen[0], Core::C2DRectangle(0, 0, 12, 8));
    EXPECT_EQ(areas.seen[1], Core::C2DRectangle(0, 0, 30, 4));
    widget.GetInvalidatedAreaEvent().RemoveListener(&areas);
}

TEST_F(GuiPaintingTest, FittingShortensTheTextToTheWidth)
{
    const char* full = "A rather long caption";
    const struct
    {
        // An empty suffix sets no condition on how the text ends, since any string ends with it.
        int mode;
        const char* suffix;
    } cases[] = {{kFitTruncate, ""}, {kFitEllipsis, "..."}, {kFitAbbreviate, ""}};
    for (const auto& c : cases) {
        DataModel::CCaptureText text(full);
        CTextDrawer drawer(text, false);
        drawer.SetSize(Core::C2DSize(60, 20));
        drawer.SetFitMode(c.mode);
        // The image is 100 wide, so the limit of 60 can only come from the size of the drawer and
        // not from the edge of the surface.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 20);
        cairo_t* context = cairo_create(image);
        {
            // The inner scope ends the draw surface before the context and the image beneath it
            // are released.
            CTextRecordingSurface surface(context);
            drawer.Draw(surface);
            ASSERT_EQ(surface.texts.size(), 1u) << c.mode;
            const std::string& shown = surface.texts[0];
            EXPECT_NE(shown, full) << c.mode;
            // Measured with the font the surface was left with after drawing. Text sizes are
            // fractional, so the width is rounded before it is compared.
            EXPECT_LE(std::lround(surface.GetFont().GetTextSize(shown.c_str()).x), 60) << c.mode;
            // The length is compared first: for a text shorter than the suffix the subtraction
            // would wrap around and compare would throw.
            EXPECT_TRUE(shown.size() >= std::strlen(c.suffix) &&
                        shown.compare(shown.size() - std::strlen(c.suffix), std::string::npos, c.suffix) == 0)
                << shown;
            if (c.mode == kFitTruncate) {
                // Searching backwards from position 0 can only match at the start, so this asks
                // whether the shown text is a prefix of the full one.
                EXPECT_EQ(std::string(full).rfind(shown, 0), 0u) << shown;
            }
        }
        cairo_destroy(context);
        cairo_surface_destroy(image);
    }
}

TEST_F(GuiPaintingTest, AHostWithTextGraphicsAndBitmapWidgetsRenders)
{
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 320, 140);
    auto* root = ColourWidget(Core::CColor(236, 236, 240), {0, 0, 300, 120});
    GUI::CLightWidgetAdapter* host = nullptr;
    struct CHost : GUI::CLightWidgetAdapter
    {
        using CLightWidgetAdapter::CLightWidgetAdapter;
        bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, true, 0); }
    };
    // The host is given root here, but the test keeps its pointer and adds children afterwards,
    // when the window already exists.
    auto owned = std::make_unique<CHost>(root, true);
    host = owned.get();
    ASSERT_TRUE(owned->CreateIn(top));

    auto* text = new CTextLightWidget(true, true);
    text->textDrawer.SetTextColor(Core::CColor(20, 40, 120));
    text->text.SetValue("Spectrum 1 kHz");
    text->SetPosition(Core::C2DPoint(10, 10));
    root->AddChild(text, true, nullptr);

    auto* panel = ColourWidget(Core::CColor(200, 60, 40), {10, 40, 120, 70});
    // Covers columns 70 to 169 and rows 70 to 99 on the root, cut off at 129 where the panel ends.
    // The pixel (100, 80) checked below lies inside it.
    panel->AddChild(ColourWidget(Core::CColor(250, 210, 60), {60, 30, 100, 30}), true, nullptr);
    panel->SetOpacity(0.5f);
    root->AddChild(panel, true, nullptr);

    auto* image = new CDIBBitmap(Core::C2DSize(100, 60));
    // The pen lives only inside this block, so the drawing surface is closed before the image is
    // handed to the widget.
    if (std::unique_ptr<IDrawSurface> pen{image->CreateDrawSurface()}) {
        for (int i = 0; i < 6; ++i) {
            SelectSourceColor(*pen, Core::CColor(40 * i, 120, 255 - 40 * i));
            // Six stripes of 17 make 102 columns, so the last one is cut by 2 at the image's edge
            // of 100.
            FillRectangle(*pen, Core::C2DRectangle(i * 17, 0, 17, 60));
        }
    }
    auto* bitmap = new CBitmapLightWidget;
    bitmap->imageGraphics.SetImage(new CSharedBitmapResource(image, 1.0, false, nullptr, "stripes"), true);
    bitmap->imageGraphics.FitSizeToImage();
    bitmap->SetPosition(Core::C2DPoint(180, 40));
    root->AddChild(bitmap, true, nullptr);
    Inject::Pump();

    CDCTarget target(Core::C2DSize(300, 120));
    host->PaintWithBackground(target.dc);
    EXPECT_EQ(target.Rgb(295, 5), 0xECECF0u);  // background
    // The bitmap starts at (180, 40), so this is its pixel (10, 10) in stripe 0: the colour 0,
    // 120, 255.
    EXPECT_EQ(target.Rgb(190, 50), 0x0078FFu); // first stripe of the bitmap
    EXPECT_NE(target.Rgb(100, 80), 0xFAD23Cu); // the yellow child is blended, not opaque
    // When the variable is not set this is null and the test writes no file.
    const char* out = std::getenv("TESSIK_RENDER_PNG");
    // Set TESSIK_RENDER_PNG to a path to look at the picture.
    if (out) {
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture) +
                                                 y * cairo_image_surface_get_stride(picture))[x] = target.Rgb(x, y);
        // The pixels were written straight into the image's memory, so cairo has to be told before
        // it reads the surface again.
        cairo_surface_mark_dirty(picture);
        EXPECT_EQ(cairo_surface_write_to_png(picture, out), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(picture);
    }
    // The host goes before its parent window, which would otherwise take the host's window with
    // it. The plain pointers host, root, text, panel and bitmap must not be used after this.
    owned.reset();
    Win::DestroyWindow(top);
}
