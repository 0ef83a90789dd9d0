// A host window for the control and viewer tests: a top-level window, a light-widget host on a plain background,
// painting installed, and the injector's clock; controls are added to the root and driven with the
// injector in the root's coordinates.
#pragma once

#include "graphics/ColorDrawer.h"
#include "graphics/GuiPainting.h"
#include "gui/GuiTestSupport.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgetTestSupport.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace WidgetTest {

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;

class ControlsFixture : public ::testing::Test
{
protected:
    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;

    void SetUp() override
    {
        Graphics::InstallGuiPainting();
        Inject::UseInjectedClock(5000000);
        top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, 240, 120);
        Win::SetActiveWindow(top);
        background = new Graphics::CColorDrawer(Core::CColor(236, 236, 240), false);
        background->SetSize(Core::C2DSize(240, 120));
        root = new GUI::LightWidgets::CGraphicsLightWidget(background, true);
        root->SetAcceptFocus(false);
        host = std::make_unique<GuiTest::CTestHost>(root, true);
        ASSERT_TRUE(host->CreateIn(top));
        Inject::Pump();
    }
    void TearDown() override
    {
        host.reset();
        if (Win::IsWindow(top))
            Win::DestroyWindow(top);
        Inject::Pump();
        Inject::RestoreClock();
        Graphics::UninstallGuiPainting();
    }
    template <class W>
    W* Add(W* widget, int x, int y)
    {
        widget->SetPosition(Core::C2DPoint(x, y));
        root->AddChild(widget, true, nullptr);
        Inject::Pump();
        return widget;
    }
    static void MoveTo(int x, int y) { Inject::MoveMouse(kLeft + x, kTop + y); }
    // Long after any earlier click, so that it is never the second click of a double click.
    static void Press(Win::Detail::MouseButton button = Win::Detail::MouseButton::Left)
    {
        Inject::AdvanceClock(2000);
        Inject::Pump();
        Inject::PressButton(button);
    }
    System::ITimerProvider& Timers() { return host->GetTimerProvider(); }
    // The window as painted now, red, green and blue in the low bytes.
    std::uint32_t Pixel(int x, int y)
    {
        cairo_surface_t* picture = ShellTest::Picture(top);
        return picture ? ShellTest::Pixel(picture, x, y) : 0xFFFFFFFFu;
    }
    // Kept under the test's temporary folder; the path is printed for a look.
    void Save(const std::string& name)
    {
        const std::string path = ShellTest::SavePicture({top}, name);
        EXPECT_FALSE(path.empty());
        std::printf("picture: %s\n", path.c_str());
    }

    Win::HWND top = nullptr;
    Graphics::CColorDrawer* background = nullptr;
    GUI::LightWidgets::CGraphicsLightWidget* root = nullptr;
    std::unique_ptr<GuiTest::CTestHost> host;
};

inline std::uint32_t Rgb(const Core::CColor& c)
{
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

} // namespace WidgetTest
