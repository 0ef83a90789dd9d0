// A framework window with a tab widget whose first page is a scrolled pane, drawn by the layer and saved
// as a picture for the eye; the pixels checked are the pane's background and a scrolled-away row.
#include "GuiTestSupport.h"

#include "gui/ScrollablePane.h"
#include "gui/TabWidget.h"
#include "gui/Win32Helpers.h"
#include "gui/Window.h"
#include "platform/win/Controls.h"
#include "platform/win/Scroll.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using namespace Tessik::GUI;

namespace {

std::uint32_t Rgb(Win::COLORREF colour)
{
    return static_cast<std::uint32_t>(Win::GetRValue(colour)) << 16 | Win::GetGValue(colour) << 8 |
           Win::GetBValue(colour);
}

// A settings page that paints its own background, as a skin's page does.
class CPage : public GuiTest::CTestWidget
{
public:
    void HandleNativeEvent(CWin32NativeEvent& event) override
    {
        if (event.GetMessage() == Win::WM_ERASEBKGND) {
            Win::RECT client{};
            Win::GetClientRect(GetWindowHandle(), &client);
            Win::FillRect(reinterpret_cast<Win::HDC>(event.GetWParam()), &client,
                          Win::GetSysColorBrush(Win::COLOR_WINDOW));
            event.SetResult(1);
            return;
        }
        GuiTest::CTestWidget::HandleNativeEvent(event);
    }
};

} // namespace

TEST(WindowPictureTest, AFrameWindowWithTabsAndAScrolledPane)
{
    Win::Injector::UseInjectedClock(15000000);
    CFrameWindow frame;
    frame.SetTitle("Varnolux Settings");
    frame.SetPosition(Core::C2DPoint(40, 40));
    ASSERT_TRUE(frame.Create(nullptr));
    GuiTest::CTestWidget content;
    content.SetSize(Core::C2DSize(420, 300));
    ASSERT_TRUE(content.CreateInWindow(&frame));

    Widgets::CTabWidget tabs;
    tabs.SetPosition(Core::C2DPoint(10, 10));
    tabs.SetSize(Core::C2DSize(400, 280));
    ASSERT_TRUE(tabs.Create(&content));
    auto* pane = new Widgets::CScrollablePane;
    pane->SetPosition(Core::C2DPoint(8, 32));
    pane->SetSize(Core::C2DSize(384, 240));
    auto* midi = new GuiTest::CTestWidget;
    tabs.AddTab(pane, "General", true);
    tabs.AddTab(midi, "MIDI", true);
    tabs.AddTab(new GuiTest::CTestWidget, "About", true);
    ASSERT_TRUE(pane->IsCreated());
    pane->ShowVerticalScrollBar(true);
    pane->SetVerticalStep(20);

    auto* settings = new CPage;
    settings->SetSize(Core::C2DSize(360, 600));
    ASSERT_TRUE(settings->Create(pane));
    for (int row = 0; row < 12; ++row) {
        const std::string label = "Option " + std::to_string(row + 1);
        Win::CreateWindowExA(0, "Button", label.c_str(), Win::WS_CHILD | Win::WS_VISIBLE | Win::BS_AUTOCHECKBOX, 12,
                             12 + row * 48, 200, 24, settings->GetWindowHandle(), nullptr, nullptr, nullptr);
    }
    pane->SetContent(settings, true);
    // Shown first, then scrolled, as a user would.
    Win::Injector::Pump();
    pane->ScrollVertically(3);
    EXPECT_EQ(Win::GetScrollPos(pane->GetWindowHandle(), Win::SB_VERT), 60);
    Win::Injector::Pump();

    const std::string path = ShellTest::SavePicture({frame.GetWindowHandle()}, "framework-window.png");
    EXPECT_FALSE(path.empty());
    cairo_surface_t* picture = ShellTest::Picture(frame.GetWindowHandle());
    ASSERT_NE(picture, nullptr);
    // Inside the pane, right of the options: the window colour of the content's own class, or the pane's.
    Core::C2DPoint probe(300, 100);
    ClientToScreenLogical(pane->GetWindowHandle(), probe);
    Win::RECT outer;
    Win::GetWindowRect(frame.GetWindowHandle(), &outer);
    const std::uint32_t pixel = ShellTest::Pixel(picture, probe.x - outer.left, probe.y - outer.top);
    EXPECT_EQ(pixel, Rgb(Win::GetSysColor(Win::COLOR_WINDOW)));
    // Where "Option 1" was before the scroll, nothing of it is left: row 1 now holds "Option 2".
    Core::C2DPoint old(60, 30);
    ClientToScreenLogical(pane->GetWindowHandle(), old);
    EXPECT_EQ(ShellTest::Pixel(picture, old.x - outer.left, old.y - outer.top),
              Rgb(Win::GetSysColor(Win::COLOR_WINDOW)));
    frame.Destroy();
    Win::Injector::RestoreClock();
}
