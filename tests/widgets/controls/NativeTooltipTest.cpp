// The tooltip over the layer's tooltip control, on windowless widgets of one host: created hidden with
// the tool "No text" on the whole host and a maximum width, the text of the area under the mouse shown
// after the hover delay and following its source, the tip hidden or kept around clicks, and one window
// and one set of listeners however often it is created.
#include "NativeControlsTestSupport.h"

#include "datamodel/CaptureText.h"
#include "gui/LightWidgetTestSupport.h"
#include "platform/win/Controls.h"
#include "widgets/controls/NativeTooltip.h"

#include <string>

using namespace ControlsTest;
using GuiTest::CTestLightWidget;
using Tessik::DataModel::CCaptureText;
using Tessik::GUI::Widgets::CTooltip;
using Tessik::GUI::Widgets::CTooltipBase;

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;

Win::WNDPROC g_previous = nullptr;
int g_updates = 0;
int g_relays = 0;

Win::LRESULT Counting(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    g_updates += message == Win::TTM_UPDATETIPTEXTW;
    g_relays += message == Win::TTM_RELAYEVENT;
    return Win::CallWindowProcW(g_previous, window, message, wParam, lParam);
}

class NativeTooltipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Inject::UseInjectedClock(31000000);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, 300, 200);
        Win::SetActiveWindow(m_top);
        root = new CTestLightWidget(log, "root", {0, 0, 300, 200});
        root->Graphics().hits = false;
        a = new CTestLightWidget(log, "a", {10, 10, 80, 40});
        b = new CTestLightWidget(log, "b", {150, 10, 80, 40});
        root->AddChild(a, true, nullptr);
        root->AddChild(b, true, nullptr);
        host = std::make_unique<GuiTest::CTestHost>(root, true);
        ASSERT_TRUE(host->CreateIn(m_top));
        Inject::Pump();
    }
    void TearDown() override
    {
        host.reset();
        Win::DestroyWindow(m_top);
        Inject::Pump();
        Inject::RestoreClock();
    }
    // The mouse rests at a point of the host until the tip's delay passed.
    static void RestAt(int x, int y)
    {
        Inject::MoveMouse(kLeft + x, kTop + y);
        Inject::MoveMouse(kLeft + x + 1, kTop + y);
        Inject::AdvanceClock(1000);
        Inject::Pump();
    }
    // The text of the tool on the host, and whether the tip shows.
    std::string Text(const CTooltipBase& tip)
    {
        char16_t buffer[128] = {};
        Win::TOOLINFOW info{};
        info.hwnd = host->GetWindowHandle();
        info.uId = reinterpret_cast<Win::UINT_PTR>(host->GetWindowHandle());
        info.lpszText = buffer;
        Win::SendMessageW(tip.GetWindowHandle(), Win::TTM_GETTEXTW, 128, reinterpret_cast<Win::LPARAM>(&info));
        return std::string(buffer, buffer + std::char_traits<char16_t>::length(buffer));
    }
    void Save(const char* name, const CTooltipBase& tip)
    {
        ShellTest::SavePicture({m_top, tip.GetWindowHandle()}, name);
    }
    static bool Shows(const CTooltipBase& tip) { return Win::IsWindowVisible(tip.GetWindowHandle()) != 0; }

    GuiTest::Log log;
    CTestLightWidget* root = nullptr;
    CTestLightWidget* a = nullptr;
    CTestLightWidget* b = nullptr;
    std::unique_ptr<GuiTest::CTestHost> host;
    Win::HWND m_top = nullptr;
};

} // namespace

TEST_F(NativeTooltipTest, CreatedHiddenWithItsStyleNoTextAndAMaximumWidth)
{
    const struct
    {
        int balloon;
        Win::LONG style;
    } cases[] = {{1, 0x43}, {0, 0x03}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balloon);
        CTooltipBase tip(nullptr, c.balloon, false);
        ASSERT_TRUE(tip.CreateInWidget(a));
        EXPECT_EQ(Win::GetWindowLongW(tip.GetWindowHandle(), Win::GWL_STYLE) & 0xFF, c.style);
        EXPECT_FALSE(Shows(tip));
        EXPECT_EQ(Text(tip), "No text");
        EXPECT_EQ(Win::SendMessageW(tip.GetWindowHandle(), Win::TTM_GETMAXTIPWIDTH, 0, 0), 4096);
        // Without any text source the tip says so.
        RestAt(20, 20);
        EXPECT_TRUE(Shows(tip));
        EXPECT_EQ(Text(tip), "No text");
    }
}

TEST_F(NativeTooltipTest, TheAreaUnderTheMouseShowsItsLiveText)
{
    CTooltip tip(1);
    tip.GetText().SetValue("Gain\nin dB & more");
    auto* textB = new CCaptureText("Frequency");
    ASSERT_TRUE(tip.AddTool(b, textB, true));
    ASSERT_TRUE(tip.CreateInWidget(a));
    EXPECT_EQ(tip.GetAreaCount(), 2u);
    RestAt(20, 20);
    EXPECT_TRUE(Shows(tip));
    EXPECT_EQ(Text(tip), "Gain\nin dB & more");
    // Two lines, the "&" as it is.
    Win::RECT twoLines;
    Win::GetWindowRect(tip.GetWindowHandle(), &twoLines);
    Save("native-tooltip.png", tip);

    // A change of the other area's text does not reach the text shown here; a change of this one does.
    textB->SetValue("Frequency in Hz");
    EXPECT_EQ(Text(tip), "Gain\nin dB & more");
    tip.GetText().SetValue("Gain");
    EXPECT_EQ(Text(tip), "Gain");

    // Over the second area: the first tip goes, the second area's text shows at the next hover.
    RestAt(160, 20);
    EXPECT_TRUE(Shows(tip));
    EXPECT_EQ(Text(tip), "Frequency in Hz");
    Win::RECT oneLine;
    Win::GetWindowRect(tip.GetWindowHandle(), &oneLine);
    EXPECT_LT(oneLine.bottom - oneLine.top, twoLines.bottom - twoLines.top);
}

TEST_F(NativeTooltipTest, ClicksHideTheTipOrKeepItByShowOnClick)
{
    const struct
    {
        bool showOnClick;
        bool shownWhilePressed;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showOnClick);
        CTooltip tip(0);
        tip.GetText().SetValue("Level");
        tip.SetShowOnClick(c.showOnClick);
        ASSERT_TRUE(tip.CreateInWidget(a));
        RestAt(30, 30);
        ASSERT_TRUE(Shows(tip));
        Inject::PressButton();
        Inject::AdvanceClock(1000);
        Inject::Pump();
        EXPECT_EQ(Shows(tip), c.shownWhilePressed);
        Inject::ReleaseButton();
        RestAt(40, 30);
        EXPECT_TRUE(Shows(tip));
        RestAt(120, 150);
        EXPECT_FALSE(Shows(tip));
    }
}

TEST_F(NativeTooltipTest, CreatingAgainLeavesOneWindowAndOneSetOfListeners)
{
    CTooltip tip(1);
    tip.GetText().SetValue("One");
    EXPECT_TRUE(tip.CreateInWidget(a));
    const Win::HWND first = tip.GetWindowHandle();
    // The area is there already: false, though the window was made.
    EXPECT_FALSE(tip.CreateInWidget(a));
    EXPECT_FALSE(Win::IsWindow(first));
    ASSERT_TRUE(Win::IsWindow(tip.GetWindowHandle()));
    EXPECT_EQ(tip.GetAreaCount(), 1u);

    // One listener of each kind: a text change sends one update of the tool, a move one relay.
    RestAt(20, 20);
    g_previous = reinterpret_cast<Win::WNDPROC>(
        Win::SetWindowLongPtrW(tip.GetWindowHandle(), Win::GWLP_WNDPROC, reinterpret_cast<Win::LONG_PTR>(&Counting)));
    g_updates = g_relays = 0;
    tip.GetText().SetValue("Two");
    Inject::MoveMouse(kLeft + 25, kTop + 25);
    EXPECT_EQ(Text(tip), "Two");
    EXPECT_EQ(g_updates, 1);
    EXPECT_EQ(g_relays, 1);
    Win::SetWindowLongPtrW(tip.GetWindowHandle(), Win::GWLP_WNDPROC, reinterpret_cast<Win::LONG_PTR>(g_previous));

    // Destroyed and made again, every area works as before.
    tip.Destroy();
    tip.GetText().SetValue("Three");
    EXPECT_FALSE(tip.CreateInWidget(a));
    EXPECT_TRUE(Win::IsWindow(tip.GetWindowHandle()));
    RestAt(120, 150);
    RestAt(30, 20);
    EXPECT_TRUE(Shows(tip));
    EXPECT_EQ(Text(tip), "Three");
}

TEST_F(NativeTooltipTest, OnANativeParentTheWholeHostIsTheArea)
{
    CTooltip tip(0);
    tip.GetText().SetValue("Host");
    ASSERT_TRUE(tip.Create(host.get()));
    ASSERT_TRUE(tip.Create(host.get()));
    EXPECT_EQ(tip.GetAreaCount(), 1u);
    EXPECT_EQ(Text(tip), "Host");
    // Where a windowless widget takes the mouse: elsewhere the host lets it through to the window below.
    RestAt(20, 20);
    EXPECT_TRUE(Shows(tip));
}
