// The scrollable pane: scroll ranges from the content's size, the system's clamp, keys, the wheel and the
// scroll-bar requests, content replacement, and the bar controls: shown only where the content overflows,
// kept at the edges while the content scrolls under them, driven by the mouse.
#include "GuiTestSupport.h"
#include "LightWidgetTestSupport.h"

#include "gui/ScrollablePane.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/Scroll.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

using namespace Tessik;
using namespace Tessik::GUI;
using GUI::Widgets::CScrollablePane;
namespace Inject = Tessik::Win::Injector;

namespace {

class CContent : public GuiTest::CTestWidget
{
public:
    explicit CContent(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~CContent() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

private:
    bool* m_deleted;
};

class ScrollablePaneTest : public ::testing::Test
{
protected:
    static constexpr int kBar = 17;

    void SetUp() override
    {
        Inject::UseInjectedClock(13000000);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 400, 300);
        Win::SetActiveWindow(m_top);
        m_host.SetSize(Core::C2DSize(400, 300));
        ASSERT_TRUE(m_host.CreateIn(m_top));
        // 300 x 200 are left beside the vertical bar.
        m_pane.SetSize(Core::C2DSize(300 + kBar, 200));
        ASSERT_TRUE(m_pane.Create(&m_host));
        m_pane.ShowVerticalScrollBar(true);
        m_content.SetSize(Core::C2DSize(300, 800));
        ASSERT_TRUE(m_content.Create(&m_pane));
        m_pane.SetContent(&m_content, false);
    }
    void TearDown() override
    {
        m_pane.SetContent(nullptr, false);
        m_content.Destroy();
        m_pane.Destroy();
        m_host.Destroy();
        Win::DestroyWindow(m_top);
        Inject::Pump();
        Inject::RestoreClock();
        GuiTest::Recorder::Get().Reset();
    }
    Win::SCROLLINFO Bar(int bar) const
    {
        Win::SCROLLINFO info;
        info.fMask = Win::SIF_ALL;
        Win::GetScrollInfo(m_pane.GetWindowHandle(), bar, &info);
        return info;
    }
    int ContentTop() const { return GetChildPositionInParent(m_content.GetWindowHandle()).y; }
    // The bar control's rectangle in the pane's client area; empty while hidden.
    Win::RECT BarRect(int bar) const
    {
        Win::HWND control = m_pane.GetScrollBarWindow(bar);
        if (!control || !Win::IsWindowVisible(control))
            return {};
        Win::RECT rect{};
        Win::GetWindowRect(control, &rect);
        Win::POINT origin{0, 0};
        Win::ClientToScreen(m_pane.GetWindowHandle(), &origin);
        return {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }
    void ClickPane(int x, int y)
    {
        Win::POINT point{x, y};
        Win::ClientToScreen(m_pane.GetWindowHandle(), &point);
        Inject::AdvanceClock(1000);
        Inject::Click(point.x, point.y);
        Inject::Pump();
    }
    void KeyDown(Win::UINT key, int repeat)
    {
        Win::SendMessageW(m_pane.GetWindowHandle(), Win::WM_KEYDOWN, key, static_cast<Win::LPARAM>(repeat));
    }

    Win::HWND m_top = nullptr;
    GuiTest::CTestWidget m_host;
    CScrollablePane m_pane;
    CContent m_content;
};

} // namespace

TEST_F(ScrollablePaneTest, TheRangeFollowsTheContentAndTheSystemClampsThePosition)
{
    Win::SCROLLINFO vertical = Bar(Win::SB_VERT);
    EXPECT_EQ(vertical.nMin, 0);
    EXPECT_EQ(vertical.nMax, 800);
    EXPECT_EQ(vertical.nPage, 200u);
    EXPECT_EQ(Bar(Win::SB_HORZ).nMax, 300);
    EXPECT_EQ(Bar(Win::SB_HORZ).nPage, 300u);
    m_pane.ScrollVertically(1000);
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 601);
    EXPECT_EQ(ContentTop(), -601);

    // An unchanged content size leaves the bars alone; a new one sets them again.
    Win::SCROLLINFO range;
    range.fMask = Win::SIF_RANGE;
    range.nMax = 50;
    Win::SetScrollInfo(m_pane.GetWindowHandle(), Win::SB_VERT, &range, Win::FALSE);
    m_content.SetSize(Core::C2DSize(300, 800));
    m_pane.OnContentSizeChanged();
    EXPECT_EQ(Bar(Win::SB_VERT).nMax, 50);
    m_content.SetSize(Core::C2DSize(300, 900));
    EXPECT_EQ(Bar(Win::SB_VERT).nMax, 900);
}

TEST_F(ScrollablePaneTest, KeysScrollByStepsAndPagesAndStopAtTheEnd)
{
    m_pane.SetVerticalStep(20);
    KeyDown(Win::VK_DOWN, 3);
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 60);
    EXPECT_EQ(ContentTop(), -60);
    KeyDown(Win::VK_NEXT, 1); // a page of lines: page x step, clamped
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 601);
    KeyDown(Win::VK_DOWN, 1);
    EXPECT_EQ(ContentTop(), -601);
    KeyDown(Win::VK_UP, 1);
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 581);
    // Horizontal keys need the horizontal bar.
    KeyDown(Win::VK_RIGHT, 1);
    EXPECT_EQ(Bar(Win::SB_HORZ).nPos, 0);
}

TEST_F(ScrollablePaneTest, ScrollBarRequestsMoveThePosition)
{
    m_pane.SetVerticalStep(10);
    const struct
    {
        Win::WORD request;
        int expected;
    } cases[] = {
        {Win::SB_LINEDOWN, 10}, {Win::SB_PAGEDOWN, 210}, {Win::SB_LINEUP, 200}, {Win::SB_THUMBPOSITION, 200},
        {Win::SB_BOTTOM, 601},  {Win::SB_PAGEUP, 401},   {Win::SB_TOP, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        Win::SendMessageW(m_pane.GetWindowHandle(), Win::WM_VSCROLL, c.request, 0);
        EXPECT_EQ(Bar(Win::SB_VERT).nPos, c.expected);
        EXPECT_EQ(ContentTop(), -c.expected);
    }
}

TEST_F(ScrollablePaneTest, TheWheelScrollsOnlyWithTheVerticalBar)
{
    m_pane.SetVerticalStep(15);
    Win::POINT centre{150, 100};
    Win::ClientToScreen(m_pane.GetWindowHandle(), &centre);
    Inject::MoveMouse(centre.x, centre.y);
    Win::SetFocus(m_pane.GetWindowHandle());
    Inject::TurnWheel(-2);
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 30);
    m_pane.ShowVerticalScrollBar(false);
    Inject::TurnWheel(-2);
    KeyDown(Win::VK_DOWN, 1);
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 30);
}

// Light widgets as the content: the wheel that no widget takes, over a label or passed up by a field inside them,
// scrolls the pane; a widget that takes it has it alone.
TEST_F(ScrollablePaneTest, TheWheelTheContentLeavesScrollsThePane)
{
    GuiTest::Log log;
    auto* root = new LightWidgets::CGraphicsLightWidget(new GuiTest::CPlainGraphics, true);
    root->SetSize(Core::C2DSize(300, 800));
    auto* label = new LightWidgets::CGraphicsLightWidget(new GuiTest::CPlainGraphics, true);
    label->SetSize(Core::C2DSize(100, 20));
    label->SetPosition(Core::C2DPoint(10, 10));
    root->AddChild(label, true, nullptr);
    auto* knob = new GuiTest::CTestLightWidget(log, "knob", {150, 10, 40, 40});
    root->AddChild(knob, true, nullptr);
    GuiTest::CTestHost widgets(root, true);
    ASSERT_TRUE(widgets.Create(&m_pane));
    m_pane.SetContent(&widgets, false);
    const Win::HWND field = Win::CreateWindowExA(0, "Edit", "", Win::WS_CHILD | Win::WS_VISIBLE | Win::ES_AUTOHSCROLL,
                                                 10, 60, 100, 20, widgets.GetWindowHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    m_pane.SetVerticalStep(15);
    const struct
    {
        const char* name;
        int x, y;
        int scrolled;
    } places[] = {
        {"a label", 20, 15, 30},
        {"a field", 20, 65, 30},
        {"a widget that takes the wheel", 160, 20, 0},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        m_pane.ScrollVertically(-1000);
        Inject::Pump();
        Win::POINT point{place.x, place.y};
        Win::ClientToScreen(m_pane.GetWindowHandle(), &point);
        Inject::MoveMouse(point.x, point.y);
        log.clear();
        Inject::TurnWheel(-2);
        EXPECT_EQ(Bar(Win::SB_VERT).nPos, place.scrolled);
        EXPECT_EQ(log, place.scrolled == 0 ? GuiTest::Log{"knob:wheel"} : GuiTest::Log{});
    }
    m_pane.SetContent(&m_content, false);
    Win::DestroyWindow(field);
    widgets.Destroy();
}

TEST_F(ScrollablePaneTest, ReplacingContentDestroysOnlyOwnedContent)
{
    bool ownedDeleted = false;
    auto* owned = new CContent(&ownedDeleted);
    owned->SetSize(Core::C2DSize(50, 50));
    ASSERT_TRUE(owned->Create(&m_pane));
    m_pane.SetContent(owned, true);
    EXPECT_EQ(Bar(Win::SB_VERT).nMax, 50);
    m_pane.SetContent(&m_content, false);
    EXPECT_TRUE(ownedDeleted);
    m_pane.SetContent(nullptr, false);
    EXPECT_TRUE(m_content.IsCreated());
    EXPECT_EQ(Bar(Win::SB_VERT).nMax, 0);
}

TEST_F(ScrollablePaneTest, ABarShowsOnlyWhereTheContentOverflows)
{
    m_pane.ShowHorizontalScrollBar(true);
    // The pane is 317 x 200: a bar takes 17 pixels of the other direction. A page never exceeds the range.
    const struct
    {
        int width, height;
        bool horizontal, vertical;
        Win::UINT horizontalPage, verticalPage;
    } cases[] = {
        {300, 150, false, false, 301, 151}, {317, 200, false, false, 317, 200}, {300, 800, false, true, 300, 200},
        {400, 150, true, false, 317, 151},  {310, 800, true, true, 300, 183},   {400, 190, true, true, 300, 183},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        m_content.SetSize(Core::C2DSize(c.width, c.height));
        EXPECT_EQ(BarRect(Win::SB_HORZ).bottom != 0, c.horizontal);
        EXPECT_EQ(BarRect(Win::SB_VERT).bottom != 0, c.vertical);
        EXPECT_EQ(Bar(Win::SB_HORZ).nPage, c.horizontalPage);
        EXPECT_EQ(Bar(Win::SB_VERT).nPage, c.verticalPage);
    }
    // With both: the vertical bar at the right edge above the horizontal one, which ends at the corner.
    const Win::RECT vertical = BarRect(Win::SB_VERT), horizontal = BarRect(Win::SB_HORZ);
    EXPECT_EQ(vertical.left, 300);
    EXPECT_EQ(vertical.right, 317);
    EXPECT_EQ(vertical.bottom, 183);
    EXPECT_EQ(horizontal.top, 183);
    EXPECT_EQ(horizontal.right, 300);

    // Without its style bit a bar never shows.
    m_pane.ShowHorizontalScrollBar(false);
    EXPECT_EQ(BarRect(Win::SB_HORZ).bottom, 0);
}

TEST_F(ScrollablePaneTest, TheMouseOnTheBarScrollsAndTheBarStaysAtTheEdge)
{
    m_pane.SetVerticalStep(20);
    const Win::RECT bar = BarRect(Win::SB_VERT);
    ASSERT_EQ(bar.right - bar.left, kBar);
    const int x = (bar.left + bar.right) / 2;
    ClickPane(x, bar.bottom - 5); // the down arrow: one line
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 20);
    EXPECT_EQ(ContentTop(), -20);
    ClickPane(x, bar.bottom - 30); // the track below the thumb: one page
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 220);
    const Win::RECT after = BarRect(Win::SB_VERT);
    EXPECT_EQ(after.top, bar.top) << "the scroll moves the content, not the bar";
    EXPECT_EQ(after.bottom, bar.bottom);

    // Dragging the thumb to the end of the track shows the content's end.
    ClickPane(x, kBar + 1); // the track above the thumb: back to the top
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 20);
    ClickPane(x, 5);
    ASSERT_EQ(Bar(Win::SB_VERT).nPos, 0);
    Win::POINT thumb{x, kBar + 5}, end{x, bar.bottom - 2};
    Win::ClientToScreen(m_pane.GetWindowHandle(), &thumb);
    Win::ClientToScreen(m_pane.GetWindowHandle(), &end);
    Inject::AdvanceClock(1000);
    Inject::MoveMouse(thumb.x, thumb.y);
    Inject::PressButton();
    Inject::MoveMouse(end.x, (thumb.y + end.y) / 2);
    Inject::MoveMouse(end.x, end.y);
    Inject::ReleaseButton();
    Inject::Pump();
    EXPECT_EQ(Bar(Win::SB_VERT).nPos, 601);
    EXPECT_EQ(ContentTop(), -601);

    // Content that fits again takes the bar away and comes back to the top.
    m_content.SetSize(Core::C2DSize(300, 150));
    EXPECT_EQ(BarRect(Win::SB_VERT).bottom, 0);
    EXPECT_EQ(ContentTop(), 0);
}
