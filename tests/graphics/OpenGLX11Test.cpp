// The OpenGL widgets on a real GLX server (Mesa under Xvfb): a 3-D viewer and a light-widget tree in an
// OpenGL window side by side in one editor window, read back from the screen.
#include "graphics/DrawFunctions.h"
#include "graphics/GLLightWidgetAdapter.h"
#include "graphics/GUI3DObjectViewer.h"
#include "graphics/GuiPainting.h"
#include "graphics/LightWidgets.h"
#include "gui/GuiTestSupport.h"
#include "platform/win/Display.h"
#include "platform/win/Modal.h"
#include "platform/win/OpenGL.h"
#include "platform/win/x11/ReadBack.h"
#include "platform/win/x11/X11.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <functional>

using namespace Tessik;
using namespace Tessik::GUI::OpenGL;
using namespace Tessik::DataModel::GUIWidgets;

namespace {

// Paints one opaque colour over the whole surface it is given. A screen pixel inside such a widget
// should therefore equal the colour exactly, which lets the test compare for equality instead of a
// tolerance.
class CGlColourGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGlColourGraphics(Core::CColor colour, Core::C2DSize size) : m_colour(colour) { SetSize(size); }
    void Draw(Graphics::IDrawSurface& surface) override
    {
        Graphics::SelectSourceColor(surface, m_colour, 1.0);
        surface.Paint();
    }
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return false; }

private:
    Core::CColor m_colour;
};

GUI::LightWidgets::CGraphicsLightWidget* GlColourWidget(Core::CColor colour, const Core::C2DRectangle& area)
{
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(
        new CGlColourGraphics(colour, Core::C2DSize(area.width, area.height)), true);
    widget->SetPosition(Core::C2DPoint(area.x, area.y));
    return widget;
}

// A fixed axis from 0 to 1 with 24 positions; the bool arguments make no difference to the values.
struct Axis : IAxisPositions
{
    int count = 24;
    Core::CEventProvider changed;
    int GetEffectivePositionsCount() const override { return count; }
    int GetVisiblePositionsCount() const override { return -1; }
    double GetDefaultValuePosition(bool) const override { return 0.0; }
    double GetRangeStartPosition(bool) const override { return 0.0; }
    double GetRangeEndPosition(bool) const override { return 1.0; }
    Core::IEventProvider& GetChangedEvent() override { return changed; }
};

// A hill in the middle of the unit square.
struct Hill : ISurfacePositions
{
    Axis x, y;
    Core::CEventProvider changed;
    IAxisPositions* GetXAxisConfig() override { return &x; }
    IAxisPositions* GetYAxisConfig() override { return &y; }
    double GetZPositionAt(double px, double py, bool) const override
    {
        // px * (1 - px) peaks at 0.25, so the product of both axes peaks at 1/16 and the factor 16
        // brings the top to 1. At (0.5, 0.5) this gives 16 * 0.25 * 0.25 = 1, and on the square's
        // border it gives 0.
        return 16.0 * px * (1.0 - px) * py * (1.0 - py);
    }
    Core::IEventProvider& GetChangedEvent() override { return changed; }
};

// A container for the two GL children. CreateIn takes a bare window handle because the top window
// is a plain window and not an IWidget that Create could accept.
class CGlParent : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget* parent) override { return CreateChildWindow(parent, true, false, 0); }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, true, false, 0); }
};

std::uint32_t Rgb(Core::CColor colour)
{
    // Packs to 0xRRGGBB without alpha, the form the screen pixels are compared in: (40, 170, 90)
    // becomes 0x28AA5A.
    return std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 | colour.b;
}

// Writes the pixels as a PNG for a person to look at (TESSIK_X11_SNAPSHOT=path).
void Snapshot(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    const char* path = std::getenv("TESSIK_X11_SNAPSHOT");
    if (!path || pixels.empty())
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    // cairo gives the stride in bytes, and the copy below indexes whole 32-bit pixels. Rows must
    // step by the stride, not by the width.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[y * stride + x] = pixels[static_cast<std::size_t>(y * width + x)];
    // cairo has to be told that its memory was written directly before it uses the surface again.
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
}

// Handles pending messages before each test of the condition, so painting gets its chance first.
// 400 rounds of up to 25 ms bound the waiting to about ten seconds; after that the result is
// false.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int round = 0; round < 400; ++round) {
        Win::PumpMessages();
        if (done())
            return true;
        Win::MsgWaitForMultipleDescriptors(0, nullptr, 25);
    }
    return false;
}

TEST(OpenGLX11, AViewerAndALightWidgetTreeInGlWindowsReachTheScreen)
{
    Win::X11::Install();
    Win::X11::KeepGlDriverLoaded();
    Graphics::InstallGuiPainting();
    constexpr int kWidth = 440, kHeight = 220;
    const Win::HWND top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, kWidth, kHeight);
    if (!top)
        GTEST_SKIP() << "no X display (the x11 tests run under Xvfb)";
    CGlParent parent;
    parent.SetSize(Core::C2DSize(kWidth, kHeight));
    ASSERT_TRUE(parent.CreateIn(top));

    auto* scene = new C3DCompositeObject;
    // The surface keeps working from this object's address, so it has to outlive the viewer, which
    // is deleted at the end of the test.
    Hill hill;
    auto* surface = new C3DColorSurface(&hill);
    surface->SetLowColor(Core::CColor(20, 40, 200));
    surface->SetHighColor(Core::CColor(230, 60, 20));
    scene->AddChild(surface, nullptr);
    scene->AddChild(new C3DGrid(nullptr, nullptr, nullptr), nullptr);
    // The hill spans 0 to 1 on both axes. Moving it by half a unit puts its middle at the origin,
    // so that the rotations below turn it about its centre.
    scene->SetPosition(-0.5f, -0.5f, 0.0f);
    auto* viewer = new CGUI3DObjectViewer(scene);
    viewer->SetDefaultTranslationZ(-2.0f);
    viewer->SetDefaultRotationX(-55.0f);
    viewer->SetDefaultRotationZ(-30.0f);
    viewer->ResetView();
    viewer->SetPosition(Core::C2DPoint(10, 10));
    viewer->SetSize(Core::C2DSize(200, 200));
    ASSERT_TRUE(viewer->Create(&parent));
    ASSERT_NE(viewer->GetRenderingContext(), nullptr);
    EXPECT_STRNE(viewer->GetGLVersion(), "");

    const Core::CColor green(40, 170, 90), yellow(250, 210, 60);
    auto* root = GlColourWidget(green, {0, 0, 200, 200});
    root->AddChild(GlColourWidget(yellow, {50, 120, 100, 40}), true, nullptr);
    auto* host = new CGLLightWidgetAdapter(root, true);
    host->SetPosition(Core::C2DPoint(230, 10));
    ASSERT_TRUE(host->Create(&parent));
    // Creating the two GL windows must not leave either context current on this thread.
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr);

    auto pixel = [&](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y * kWidth + x)];
    };
    std::vector<std::uint32_t> screen;
    // The empty check comes first because pixel() indexes without a bounds check. (240, 20) is
    // (10, 10) in the host, on the green root; (330, 150) is (100, 140) there, the middle of the
    // yellow child; (110, 110) is the viewer's centre, where anything but black means the scene
    // was drawn.
    const bool shown = PumpUntil([&] {
        screen = Win::X11::ReadScreenPixels(top, 0, 0, kWidth, kHeight);
        return !screen.empty() && pixel(screen, 240, 20) == Rgb(green) && pixel(screen, 330, 150) == Rgb(yellow) &&
               pixel(screen, 110, 110) != 0;
    });
    // Taken before the assertion, so a run that timed out leaves a picture too.
    Snapshot(screen, kWidth, kHeight);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Win::wglGetCurrentContext(), nullptr) << "the pump leaves no context current";
    // The viewer's clear colour around the scene, the surface's colours inside it.
    EXPECT_EQ(pixel(screen, 12, 12), 0u);
    const std::uint32_t centre = pixel(screen, 110, 110);
    EXPECT_NE(centre, Rgb(green));
    // The tree grows: the GL window follows at once.
    root->SetSize(Core::C2DSize(200, 205));
    Core::C2DSize size;
    // Read without pumping messages in between: the new height must already be there when SetSize
    // returns.
    EXPECT_EQ(host->GetSize(size).height, 205);

    // The widgets go before the window that contains them. The last pump handles what the
    // destruction left queued, and then no GL context may remain counted.
    delete host;
    delete viewer;
    Win::DestroyWindow(top);
    Win::PumpMessages();
    EXPECT_EQ(Win::X11::Resources().contexts, 0);
}

} // namespace
