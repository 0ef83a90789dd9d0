// The light-widget host over the headless window layer, driven through the input injector: routing of
// presses, moves and releases under capture, hit tests (edges, overlaps, disabled widgets), the wheel,
// focus and automatic focus, the left-press order, transparency to the mouse, and size and enabled state
// kept in step with the root.
#include "LightWidgetTestSupport.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CTestHost;
using GuiTest::CTestLightWidget;
using GuiTest::Log;
namespace Inject = Tessik::Win::Injector;

namespace {

// Every test coordinate is relative to the host, which fills the window from its top left corner.
// MoveTo adds this offset, so MoveTo(20, 20) puts the mouse at (120, 120) on the screen.
constexpr int kLeft = 100;
constexpr int kTop = 100;

class LightWidgetAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched before the first window exists and undone last in TearDown, so all input of a
        // test is timed by the same injected clock.
        Inject::UseInjectedClock(7000000);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, 400, 300);
        Win::SetActiveWindow(m_top);
        // The host takes this widget with the ownership flag set, so the member is only a view of
        // it and must not be used once the host is gone.
        root = new CTestLightWidget(log, "root", {0, 0, 300, 200});
        // The background: it takes neither the focus nor the mouse.
        root->SetAcceptFocus(false);
        // The drawer now answers every hit test with false. A point over no child therefore finds
        // nothing, where it would otherwise find the root.
        root->Graphics().hits = false;
        host = std::make_unique<CTestHost>(root, true);
        // A fatal failure here skips the test body, so no test runs against a host without a
        // window; TearDown still runs.
        ASSERT_TRUE(host->CreateIn(m_top));
        Inject::Pump();
    }
    void TearDown() override
    {
        // The host goes before its parent window. In the other order Windows would destroy the
        // child window together with m_top while the host still existed.
        host.reset();
        if (Win::IsWindow(m_top))
            Win::DestroyWindow(m_top);
        Inject::Pump();
        Inject::RestoreClock();
    }
    // The parent gets the widget with the owned flag set, so tests never delete what they add. No
    // sibling is named, which places the widget on top: of two overlapping ones, the one added
    // later covers the other. Without a parent argument the widget goes into the root, and the
    // area is in the coordinates of whichever parent is used.
    CTestLightWidget* Add(const char* name, const Core::C2DRectangle& area, ILightWidget* parent = nullptr)
    {
        auto* widget = new CTestLightWidget(log, name, area);
        (parent ? parent : root)->AddChild(widget, true, nullptr);
        return widget;
    }
    static void MoveTo(int x, int y) { Inject::MoveMouse(kLeft + x, kTop + y); }
    // Hands out the entries so far and leaves the log empty, so the next call sees only what
    // happened since. The log object itself has to stay where it is, because the widgets hold a
    // reference to it.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Declared before the host and so destroyed after it: widgets that write while they are torn
    // down still find a living log.
    Log log;
    CTestLightWidget* root = nullptr;
    std::unique_ptr<CTestHost> host;
    Win::HWND m_top = nullptr;
};

} // namespace

// The press at (20, 20) gives a the capture. At (120, 20) the pointer is inside b, but a still
// gets the events: one leave as the pointer goes out, then move and drag for each step, and at the
// end both up and click, although the button is released outside a. b logs nothing until the
// capture is gone.
TEST_F(LightWidgetAdapterTest, PressOnAMoveToBReleaseGoesToA)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    Add("b", {100, 10, 50, 50});
    MoveTo(20, 20);
    Inject::PressButton();
    MoveTo(30, 30);
    MoveTo(120, 20);
    MoveTo(125, 25);
    Inject::ReleaseButton();
    const std::vector<std::string> expected{"a:enter", "a:move", "a:focus", "a:down", "a:move", "a:drag", "a:leave",
                                            "a:move",  "a:drag", "a:move",  "a:drag", "a:up",   "a:click"};
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(host->GetInputManager().GetCaptureWidget(), nullptr);
    EXPECT_FALSE(a->IsMouseOver());
    // The next move finds b under the pointer.
    MoveTo(126, 25);
    // The whole log is compared, so this also shows that a hears nothing more after the release.
    EXPECT_EQ(Take(), std::vector<std::string>{"b:enter"});
}

// The press at (200, 150) falls on the bare root, which takes no mouse, so no widget holds a
// capture afterwards. The release over a then reaches a as an ordinary up. It makes no click,
// because the press did not start there.
TEST_F(LightWidgetAdapterTest, PressWhereNoWidgetQualifiesReleasesTheCaptureAndMakesNoClick)
{
    Add("a", {10, 10, 50, 50});
    MoveTo(200, 150);
    Inject::PressButton();
    EXPECT_EQ(host->GetInputManager().GetCaptureWidget(), nullptr);
    MoveTo(20, 20);
    Inject::ReleaseButton();
    const std::vector<std::string> taken = Take();
    // Single entries are counted here because moving onto a logs other events as well.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "a:up"), 1);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "a:click"), 0);
}

TEST_F(LightWidgetAdapterTest, HitTestsUseStrictInteriorsLaterSiblingsAndSkipDisabledWidgets)
{
    // a spans 10 to 60 and c spans 40 to 90 on both axes, so (45, 45) lies in both.
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    CTestLightWidget* c = Add("c", {40, 40, 50, 50});
    CTestLightWidget* disabled = Add("d", {150, 10, 100, 100});
    // Placed relative to its parent: (10, 10) inside d at (150, 10) is (160, 20) in the root,
    // reaching to (180, 40). So (165, 25) is in both of them, while (155, 15) is in d alone.
    CTestLightWidget* inner = Add("i", {10, 10, 20, 20}, disabled);
    disabled->Enable(false);
    CTestLightWidget* deaf = Add("n", {150, 150, 20, 20});
    deaf->SetMouseSensitive(false);
    const struct
    {
        Core::C2DPoint point;
        ILightWidget* found;
    } cases[] = {
        {{10, 20}, nullptr},                  // on a's left border line: outside a, and the root takes no mouse
        {{11, 20}, a},         {{45, 45}, c}, // overlap: the later sibling
        {{165, 25}, inner},                   // the enabled child of a disabled widget
        {{155, 15}, nullptr},                 // the disabled widget itself is skipped
        {{160, 160}, nullptr},                // not mouse sensitive
    };
    for (const auto& one : cases)
        EXPECT_EQ(FindMouseLightWidgetAt(*root, one.point), one.found) << one.point.x << "," << one.point.y;
    // The focus test wants widgets that accept the focus: the root does not.
    EXPECT_EQ(FindFocusLightWidgetAt(*root, Core::C2DPoint(10, 20)), nullptr);
    EXPECT_EQ(FindFocusLightWidgetAt(*root, Core::C2DPoint(45, 45)), c);
}

// With the root and the host itself insensitive, only a can claim a point. The window then answers
// for (20, 20) and lets (200, 150) through. The point (10, 20) is let through as well, because a's
// left border line does not count as inside.
TEST_F(LightWidgetAdapterTest, TheWindowIsTransparentWhereNoLightWidgetTakesTheMouse)
{
    root->SetMouseSensitive(false);
    Add("a", {10, 10, 50, 50});
    // The qualified name calls the CWidget member directly, past any override or member of the
    // same name in the adapter.
    host->CWidget::SetMouseSensitive(false);
    EXPECT_TRUE(HitTestWindowPoint(host->GetWindowHandle(), Core::C2DPoint(20, 20)));
    EXPECT_FALSE(HitTestWindowPoint(host->GetWindowHandle(), Core::C2DPoint(200, 150)));
    EXPECT_FALSE(HitTestWindowPoint(host->GetWindowHandle(), Core::C2DPoint(10, 20)));
}

// Listeners and the widget's own targets all write into one log, so the order of calls across five
// different channels can be read off as one list.
TEST_F(LightWidgetAdapterTest, LeftPressRunsStateInputFocusUserThenEvent)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    MoveTo(20, 20);
    Take();
    struct Step : Core::INotify
    {
        Step(Log& l, const char* w) : log(l), what(w) {}
        void Notify() override { log.push_back(what); }
        Log& log;
        const char* what;
    } state(log, "state"), focusChanged(log, "focus-event");
    struct InputStep : Core::TIArgNotify<const IEvent&>
    {
        explicit InputStep(Log& l) : log(l) {}
        void Notify(const IEvent& event) override
        {
            // An event may come without a native one, so that is checked first. The filter keeps
            // only the press, as the input event is raised for other messages too.
            if (event.GetNativeEvent() && event.GetNativeEvent()->GetMessage() == Win::WM_LBUTTONDOWN)
                log.push_back("input");
        }
        Log& log;
    } input(log);
    struct ButtonStep : Core::TIArgNotify<const IMouseEvent&>
    {
        explicit ButtonStep(Log& l) : log(l) {}
        void Notify(const IMouseEvent&) override { log.push_back("buttons"); }
        Log& log;
    } buttons(log);
    // The enter made the state "mouse over"; leave it so the press changes it.
    a->GetMouseTarget()->OnMouseLeave(Private::CDummyEvent());
    Take();
    a->GetWidgetState().GetValueChangedEvent().AddListener(state);
    a->GetFocusChangedEvent().AddListener(focusChanged);
    a->GetUserInputEvent().AddListener(input);
    a->GetMouseDownEvent().AddListener(buttons);
    Inject::PressButton();
    // Only the first six entries matter. The min keeps the end iterator inside a shorter log, so
    // that a missing step fails the comparison below and does not read past the end.
    const std::vector<std::string> order(log.begin(), log.begin() + std::min<std::size_t>(log.size(), 6));
    EXPECT_EQ(order, (std::vector<std::string>{"state", "input", "a:focus", "focus-event", "a:down", "buttons"}));
    EXPECT_TRUE(a->HasFocus());
    Inject::ReleaseButton();
    // The listeners are locals, while the widget lives on until TearDown. They have to be removed
    // before the test returns, or the widget would keep pointers to dead objects.
    a->GetWidgetState().GetValueChangedEvent().RemoveListener(&state);
    a->GetFocusChangedEvent().RemoveListener(&focusChanged);
    a->GetUserInputEvent().RemoveListener(&input);
    a->GetMouseDownEvent().RemoveListener(&buttons);
}

TEST_F(LightWidgetAdapterTest, StatePrefersDisabledThenPointerThenFocus)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    a->SetFocus(true);
    EXPECT_EQ(a->GetWidgetState().GetValue(), ILightWidget::kWidgetStateFocused);
    // The focus is still on a, so the change to mouse over shows that the pointer ranks above the
    // focus.
    MoveTo(20, 20);
    EXPECT_EQ(a->GetWidgetState().GetValue(), ILightWidget::kWidgetStateMouseOver);
    // Off the widget, the state falls back to the focus, which a has kept all along.
    MoveTo(200, 150);
    EXPECT_EQ(a->GetWidgetState().GetValue(), ILightWidget::kWidgetStateFocused);
    a->Enable(false);
    EXPECT_EQ(a->GetWidgetState().GetValue(), ILightWidget::kWidgetStateDisabled);
}

TEST_F(LightWidgetAdapterTest, TheWheelGoesToTheWidgetUnderThePointerAndKeysToTheFocusedOne)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    Add("b", {100, 10, 50, 50});
    MoveTo(120, 20);
    Inject::TurnWheel(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:wheel"), 1) << "nothing focused";
    a->SetFocus(true);
    // The logging targets refuse keys by default, so the focus alone would not be enough for a to
    // get one.
    a->targets.acceptsKeys = true;
    Take();
    Inject::TurnWheel(1);
    Inject::TypeKey(Win::VK_RETURN);
    std::vector<std::string> taken = Take();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "a:wheel"), 0);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "b:wheel"), 1);
    // The key and its character.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "a:key"), 2);
    // Over no widget the host's window lets the wheel through to the window below: no widget takes it.
    MoveTo(80, 100);
    Take();
    Inject::TurnWheel(1);
    taken = Take();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "a:wheel"), 0);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "b:wheel"), 0);
    // Focusing the focused widget again tells it again, and takes nothing from it.
    a->SetFocus(true);
    // An exact comparison: a loss of focus in between would show up as an extra entry.
    EXPECT_EQ(Take(), std::vector<std::string>{"a:focus"});
}

// A press where no widget takes the focus (a label, the background) leaves it in a field inside the host; one on a
// widget that takes it moves it there.
TEST_F(LightWidgetAdapterTest, APressOnALabelLeavesTheFocusInAFieldInsideTheHost)
{
    Add("label", {10, 10, 50, 20})->SetAcceptFocus(false);
    CTestLightWidget* knob = Add("knob", {100, 10, 50, 50});
    // A real child window among the light widgets, covering (10, 100) to (110, 120) in the host.
    // The click at (20, 105) lands in it.
    const Win::HWND field = Win::CreateWindowExA(0, "Edit", "", Win::WS_CHILD | Win::WS_VISIBLE, 10, 100, 100, 20,
                                                 host->GetWindowHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    // The clock is moved on before each click so that successive clicks stay single ones and are
    // not paired into a double click.
    const auto click = [](int x, int y) {
        Inject::AdvanceClock(1000);
        Inject::Click(kLeft + x, kTop + y);
        Inject::Pump();
    };
    click(20, 105);
    // Fatal, because the checks after it only mean something if the field had the focus to lose.
    ASSERT_EQ(Win::GetFocus(), field);
    click(20, 15);
    EXPECT_EQ(Win::GetFocus(), field) << "a label";
    click(200, 150);
    EXPECT_EQ(Win::GetFocus(), field) << "the background";
    click(120, 20);
    // Light widgets have no window of their own. The system focus goes to the host's window, and
    // the host's tree records that knob is the focused one.
    EXPECT_EQ(Win::GetFocus(), host->GetWindowHandle());
    EXPECT_TRUE(knob->HasFocus());
    // With the focus in the host itself, a label leaves it there.
    click(20, 15);
    EXPECT_EQ(Win::GetFocus(), host->GetWindowHandle());
    Win::DestroyWindow(field);
}

// Three tries with the same move onto a: with another window active, with the mouse captured, and
// with neither. Only the last gives a the focus. The pointer goes back to (200, 150) between tries
// so that each one enters a afresh.
TEST_F(LightWidgetAdapterTest, AutomaticFocusOnlyInTheActiveWindowWithoutCapture)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    a->SetAutoFocus(true);
    const Win::HWND other = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 600, 600, 50, 50);
    Win::SetActiveWindow(other);
    MoveTo(20, 20);
    EXPECT_FALSE(a->HasFocus());
    MoveTo(200, 150);
    Win::SetActiveWindow(m_top);
    Win::SetCapture(host->GetWindowHandle());
    MoveTo(20, 20);
    // The host did notice the pointer over a, so the focus is missing because of the capture and
    // not because the move got lost.
    EXPECT_EQ(host->GetHoverWidget(), a);
    EXPECT_FALSE(a->HasFocus());
    Win::ReleaseCapture();
    MoveTo(200, 150);
    MoveTo(20, 20);
    EXPECT_TRUE(a->HasFocus());
    Win::DestroyWindow(other);
}

TEST_F(LightWidgetAdapterTest, ClearingTheTreeUnderCaptureLeavesNothingDangling)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    MoveTo(20, 20);
    Inject::PressButton();
    EXPECT_TRUE(a->HasMouseCapture());
    // The capture and the hover both point at a when the tree goes. The test does not touch a
    // after this line, since its parent owned it.
    host->ClearTree();
    EXPECT_EQ(host->GetInputManager().GetCaptureWidget(), nullptr);
    EXPECT_EQ(host->GetHoverWidget(), nullptr);
    // Neither call has an expectation of its own. They send a move and a release through the host
    // with no tree left, which would fail on any pointer still kept to a.
    MoveTo(25, 25);
    Inject::ReleaseButton();
}

TEST_F(LightWidgetAdapterTest, TheCursorIsThatOfTheWidgetUnderTheMouse)
{
    CTestLightWidget* a = Add("a", {10, 10, 50, 50});
    const CWidgetCursor hand(1);
    a->SetCursor(&hand);
    EXPECT_EQ(host->GetCursor(), nullptr);
    MoveTo(20, 20);
    // Fatal, as the next line follows the pointer.
    ASSERT_NE(host->GetCursor(), nullptr);
    EXPECT_EQ(host->GetCursor()->GetKind(), 1);
    MoveTo(200, 150);
    EXPECT_EQ(host->GetCursor(), nullptr);
}

TEST_F(LightWidgetAdapterTest, RootSizeAndEnabledStateFollowEachOther)
{
    // Each change is made on one side and read on the other: size and disabling go from the root
    // to the host, enabling goes from the host to the root.
    root->SetSize(Core::C2DSize(250, 120));
    Core::C2DSize size;
    EXPECT_EQ(host->GetSize(size), Core::C2DSize(250, 120));
    root->Enable(false);
    EXPECT_FALSE(host->IsEnabled());
    host->Enable(true);
    Inject::Pump();
    EXPECT_TRUE(root->IsEnabled());
    EXPECT_TRUE(root->IsShown());
}

// The root lives on the stack and is passed with the owned flag off, so the host may only unlink
// it. The inner block ends the host first. No window is ever created: the links are set by the
// constructor alone.
TEST(LightWidgetAdapterLifetimeTest, ARootNotOwnedSurvivesDetached)
{
    Log log;
    CTestLightWidget root(log, "root", {0, 0, 30, 30});
    {
        CTestHost host(&root, false);
        EXPECT_EQ(root.GetRootWidget(), &host);
        EXPECT_NE(root.GetHost(), nullptr);
    }
    EXPECT_EQ(root.GetRootWidget(), nullptr);
    EXPECT_EQ(root.GetHost(), nullptr);
    EXPECT_FALSE(root.IsShown());
}
