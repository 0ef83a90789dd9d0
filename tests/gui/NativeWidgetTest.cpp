// Native widgets over the headless window layer: state before the window exists, logical parents,
// timers, reflection, asynchronous updates, the mouse and key routing (through the input injector) and
// opacity of top-level windows.
#include "GuiTestSupport.h"

#include "gui/Cursor.h"
#include "gui/PlatformShims.h"
#include "gui/WidgetAdapter.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CTestWidget;
using GuiTest::MakePlainWindow;
using GuiTest::Recorder;
namespace Inject = Tessik::Win::Injector;

namespace {

struct CountingListener : Core::INotify
{
    int calls = 0;
    void Notify() override { ++calls; }
};

// Gives each test a visible top window, an empty recorder and a clock that moves only when told
// to.
class NativeWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Recorder::Get().Reset();
        Inject::UseInjectedClock(5000000);
        // The top window starts at screen position 100, 100. Tests that inject the mouse or read
        // window rectangles rely on this origin.
        m_top = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 400, 300);
        Win::SetActiveWindow(m_top);
    }
    void TearDown() override
    {
        // The check allows for a test that has already destroyed the top window.
        if (Win::IsWindow(m_top))
            Win::DestroyWindow(m_top);
        // Messages left over from the destruction are handled before the recorder is reset, so
        // nothing they record reaches the next test.
        Inject::Pump();
        Inject::RestoreClock();
        Recorder::Get().Reset();
    }
    Win::HWND m_top = nullptr;
};

} // namespace

// With no window to hold them, the values must be kept by the widget itself, and then applied when
// the window is made.
TEST_F(NativeWidgetTest, SettersWorkBeforeTheWindowExists)
{
    CTestWidget widget;
    CountingListener opacityChanges;
    widget.GetOpacityChangedEvent().AddListener(opacityChanges);
    widget.SetSize(Core::C2DSize(120, 40));
    widget.SetPosition(Core::C2DPoint(7, 9));
    widget.SetVisible(false);
    widget.Enable(false);
    widget.SetAcceptFocus(false);
    Core::C2DSize size;
    Core::C2DPoint position;
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(120, 40));
    EXPECT_EQ(widget.GetPosition(position), Core::C2DPoint(7, 9));
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_FALSE(widget.IsEnabled());
    EXPECT_FALSE(widget.IsShown());
    EXPECT_FALSE(widget.HasFocus());
    EXPECT_FALSE(widget.IsCreated());
    // Whatever the name suggests, this call yields a size. With a scale factor of 1.0 it equals
    // the logical size.
    EXPECT_EQ(widget.GetSystemPosition(size), Core::C2DSize(120, 40));
    EXPECT_EQ(widget.GetScaleFactor(), 1.0);

    // The event counts are cumulative. From the initial 1.0, the value 2.0 is clamped to 1.0 and
    // changes nothing, so no event; -1.0 becomes 0.0 and gives the first; 0.0 repeats it; NAN
    // falls back to 1.0 for the second; 0.5 gives the third.
    const struct
    {
        float given;
        float stored;
        int events;
    } opacities[] = {{2.0f, 1.0f, 0}, {-1.0f, 0.0f, 1}, {0.0f, 0.0f, 1}, {NAN, 1.0f, 2}, {0.5f, 0.5f, 3}};
    for (const auto& o : opacities) {
        widget.SetOpacity(o.given);
        EXPECT_EQ(widget.GetOpacity(), o.stored) << o.given;
        EXPECT_EQ(opacityChanges.calls, o.events) << o.given;
    }

    // Created later, the window takes the stored state.
    ASSERT_TRUE(widget.CreateIn(m_top));
    Win::RECT rect;
    Win::GetWindowRect(widget.GetWindowHandle(), &rect);
    // The top window's left edge at 100 plus the stored 7.
    EXPECT_EQ(rect.left, 107);
    EXPECT_EQ(rect.right - rect.left, 120);
    // IsWindowVisible also depends on the parents, but the top window is visible, so the result
    // reflects the widget's own hidden state.
    EXPECT_FALSE(Win::IsWindowVisible(widget.GetWindowHandle()));
    EXPECT_FALSE(Win::IsWindowEnabled(widget.GetWindowHandle()));
    // The requested size reads back exactly.
    widget.SetSize(Core::C2DSize(60, 30));
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(60, 30));
    widget.GetOpacityChangedEvent().RemoveListener(&opacityChanges);
}

// A logical parent shifts the coordinates without being the window's real parent. The host lies at
// 30, 40 in the top window, so a widget at 5, 5 in the host has its window at 35, 45 in the top
// window.
TEST_F(NativeWidgetTest, LogicalParentPositions)
{
    CTestWidget host;
    host.SetPosition(Core::C2DPoint(30, 40));
    host.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(host.CreateIn(m_top));
    CTestWidget widget;
    widget.SetSize(Core::C2DSize(10, 10));
    widget.SetPosition(Core::C2DPoint(5, 5));
    // The parent's own host is the top window (an adapter), where the window is made.
    ASSERT_TRUE(widget.CreateInWidget(&host));
    EXPECT_EQ(Win::GetParent(widget.GetWindowHandle()), m_top);
    EXPECT_EQ(GetChildPositionInParent(widget.GetWindowHandle()), Core::C2DPoint(35, 45));
    Core::C2DPoint position;
    EXPECT_EQ(widget.GetPosition(position), Core::C2DPoint(5, 5));
    EXPECT_EQ(widget.GetAbsolutePosition(position), Core::C2DPoint(35, 45));
    // The new position is again relative to the host: 30 + 10 and 40 + 0 give 40, 40.
    widget.SetPosition(Core::C2DPoint(10, 0));
    EXPECT_EQ(GetChildPositionInParent(widget.GetWindowHandle()), Core::C2DPoint(40, 40));
    // The conversion runs the other way: 50, 50 less the host's 30, 40 leaves 20, 10.
    EXPECT_EQ(widget.ToParentRelativePosition(position, Core::C2DPoint(50, 50)), Core::C2DPoint(20, 10));
    // Move takes an offset, not a target, so 0, 0 leaves the widget where it is. The later -4, 2
    // turns 10, 0 into 6, 2.
    widget.Move(Core::C2DPoint(0, 0));
    EXPECT_EQ(widget.GetPosition(position), Core::C2DPoint(10, 0));
    widget.Move(Core::C2DPoint(-4, 2));
    EXPECT_EQ(widget.GetPosition(position), Core::C2DPoint(6, 2));
    EXPECT_EQ(GetChildPositionInParent(widget.GetWindowHandle()), Core::C2DPoint(36, 42));
    // The window's destruction ends the logical parent.
    widget.Destroy();
    EXPECT_EQ(widget.GetLogicalParent(), nullptr);
}

// A timer started before the window exists is kept, but its time begins only when the window is
// created.
TEST_F(NativeWidgetTest, TimersArmAtCreationAndDieOnce)
{
    int deaths = 0;
    // The command is on the heap because StopTimer is later told to delete it. The deaths counter
    // outlives it and shows how often that happened.
    auto* command = new GuiTest::CountedCommand(deaths);
    CountingListener created;
    CTestWidget widget;
    widget.GetCreatedEvent().AddListener(created);
    widget.GetTimerProvider().StartTimer(50, command);
    // Starting the same command again must neither replace the 50 period nor make a second entry,
    // which could delete the command twice.
    widget.GetTimerProvider().StartTimer(500, command);
    // The clock passes the first period while there is no window, so the command must not have
    // run.
    Inject::AdvanceClock(200);
    Inject::Pump();
    EXPECT_EQ(command->runs, 0);

    widget.SetSize(Core::C2DSize(10, 10));
    ASSERT_TRUE(widget.CreateIn(m_top));
    EXPECT_EQ(created.calls, 1);
    // Armed at creation with the first period.
    Inject::AdvanceClock(60);
    // 60 is past the period of 50 but far short of 500, so a single run proves which of the two is
    // in force.
    Inject::Pump();
    EXPECT_EQ(command->runs, 1);
    // A foreign timer identifier does nothing.
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_TIMER, 12345, 0);

    // The command pointer is dead after this call, so only the counter is checked from here on.
    widget.GetTimerProvider().StopTimer(command, true);
    EXPECT_EQ(deaths, 1);
    // This goes beyond both periods: a timer still armed would now call the deleted command.
    Inject::AdvanceClock(600);
    Inject::Pump();
    widget.GetCreatedEvent().RemoveListener(&created);
}

// Notifications that a control sends to its parent are sent back to the control under another
// number, and the control's answer becomes the result of the original message.
TEST_F(NativeWidgetTest, ChildNotificationsAreReflectedToTheControl)
{
    CTestWidget widget;
    widget.SetSize(Core::C2DSize(100, 100));
    ASSERT_TRUE(widget.CreateIn(m_top));
    const Win::HWND control = MakePlainWindow(Win::WS_CHILD, widget.GetWindowHandle(), 0, 0, 20, 20);
    // The reflected number is the original plus 0xBC00: WM_COMMAND, 0x0111, gives 0xBD11 and
    // WM_NOTIFY, 0x004E, gives 0xBC4E. The recorder returns these values when a plain window
    // receives the messages.
    Recorder::Get().answers[0xBD11] = 77;
    Recorder::Get().answers[0xBC4E] = 88;
    const Win::HWND window = widget.GetWindowHandle();
    EXPECT_EQ(Win::SendMessageW(window, Win::WM_COMMAND, Win::MAKEWPARAM(5, 0), reinterpret_cast<Win::LPARAM>(control)),
              77);
    Win::NMHDR header;
    // WM_COMMAND carries the control's handle in lParam, whereas for WM_NOTIFY the control has to
    // be found through this field.
    header.hwndFrom = control;
    header.code = 3;
    EXPECT_EQ(Win::SendMessageW(window, Win::WM_NOTIFY, 5, reinterpret_cast<Win::LPARAM>(&header)), 88);
    EXPECT_EQ(Recorder::Get().Count(control, 0xBD11), 1);
    EXPECT_EQ(Recorder::Get().Count(control, 0xBC4E), 1);
    // Colour requests go only to controls that are widgets.
    Win::SendMessageW(window, Win::WM_CTLCOLOREDIT, 0, reinterpret_cast<Win::LPARAM>(control));
    // 0xBD33 is WM_CTLCOLOREDIT, 0x0133, plus 0xBC00. The plain control must not receive it.
    EXPECT_EQ(Recorder::Get().Count(control, 0xBD33), 0);
    CTestWidget inner;
    inner.SetSize(Core::C2DSize(10, 10));
    ASSERT_TRUE(inner.CreateIn(window));
    bool reflected = false;
    CountingListener unused;
    struct Seen : Core::TIArgNotify<const IEvent&>
    {
        bool* flag;
        void Notify(const IEvent& event) override
        {
            // WM_CTLCOLORSTATIC is 0x0138, so its reflected form is 0xBD38. The listener sees
            // other input events too and has to pick this one out.
            if (event.GetNativeEvent()->GetMessage() == 0xBD38)
                *flag = true;
        }
    } seen;
    seen.flag = &reflected;
    inner.GetUserInputEvent().AddListener(seen);
    Win::SendMessageW(window, Win::WM_CTLCOLORSTATIC, 0, reinterpret_cast<Win::LPARAM>(inner.GetWindowHandle()));
    EXPECT_TRUE(reflected);
    inner.GetUserInputEvent().RemoveListener(&seen);
}

// While one update is pending, further invalidations join it instead of posting more messages.
TEST_F(NativeWidgetTest, AsynchronousUpdateIsPostedOnce)
{
    CTestWidget widget;
    widget.SetSize(Core::C2DSize(50, 50));
    ASSERT_TRUE(widget.CreateIn(m_top));
    // The queue is emptied first, so that messages caused by the creation do not enter the count.
    Inject::Pump();
    widget.SetAsyncUpdate(true);
    widget.Invalidate(Core::C2DRectangle(0, 0, 10, 10));
    widget.Invalidate(Core::C2DRectangle(20, 20, 10, 10));
    EXPECT_TRUE(widget.IsUpdatePosted());
    int invocations = 0;
    Win::MSG message;
    // The queue is drained by hand instead of with Pump, because each message has to be examined
    // before it is dispatched.
    while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE)) {
        // The comparison adds 1 for a WM_INVOKE to this widget and 0 for any other message.
        invocations += message.message == WM_INVOKE && message.hwnd == widget.GetWindowHandle();
        Win::DispatchMessageW(&message);
    }
    EXPECT_EQ(invocations, 1);
    // Handling the message has to clear the flag; otherwise the next Invalidate would post nothing
    // and the widget would stop updating.
    EXPECT_FALSE(widget.IsUpdatePosted());
    widget.Invalidate(Core::C2DRectangle(0, 0, 5, 5));
    EXPECT_TRUE(widget.IsUpdatePosted());
    // Destruction drops the pending update with the window.
    widget.Destroy();
    EXPECT_FALSE(widget.IsUpdatePosted());
    Inject::Pump();
}

namespace {

// Records the calls of a mouse target in order.
struct RecordingMouseTarget : CMouseTarget
{
    // The order of the entries matters, since the tests compare whole sequences.
    std::vector<std::string> calls;
    void OnLeftButtonDown(const IMouseEvent&) override { calls.push_back("down"); }
    void OnLeftButtonUp(const IMouseEvent&) override { calls.push_back("up"); }
    void OnLeftButtonClick(const IMouseEvent&) override { calls.push_back("click"); }
    void OnRightButtonDown(const IMouseEvent&) override { calls.push_back("right down"); }
    void OnRightButtonUp(const IMouseEvent&) override { calls.push_back("right up"); }
    void OnRightButtonClick(const IMouseEvent&) override { calls.push_back("right click"); }
    void OnMouseEnter(const IMouseEvent&) override { calls.push_back("enter"); }
    void OnMouseMove(const IMouseEvent&) override { calls.push_back("move"); }
    void OnMouseLeave(const IEvent&) override { calls.push_back("leave"); }
};

} // namespace

// The mouse is captured by the first button pressed and let go only with the last one released, so
// a drag with two buttons is not cut short.
TEST_F(NativeWidgetTest, ButtonOrderAndCaptureWhileAnyButtonIsDown)
{
    RecordingMouseTarget target;
    CTestWidget widget;
    widget.mouse = &target;
    widget.SetPosition(Core::C2DPoint(10, 10));
    widget.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(widget.CreateIn(m_top));
    // The widget covers 110 to 210 by 110 to 160 on the screen, so this point is inside it.
    Inject::MoveMouse(130, 130);
    Inject::PressButton();
    EXPECT_EQ(Win::GetCapture(), widget.GetWindowHandle());
    EXPECT_TRUE(widget.HasFocus());
    Inject::PressButton(Win::Detail::MouseButton::Right);
    Inject::ReleaseButton();
    // The left button is up but the right one is still held, so the capture must remain.
    EXPECT_EQ(Win::GetCapture(), widget.GetWindowHandle());
    Inject::MoveMouse(10, 10); // outside, still captured
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(Win::GetCapture(), nullptr);
    // Movement entries are left out here because only the order of the button calls is being
    // compared.
    std::vector<std::string> buttons;
    for (const std::string& call : target.calls)
        if (call != "move" && call != "leave" && call != "enter")
            buttons.push_back(call);
    // For each button the click comes after its release. The right click is expected although the
    // pointer was outside at that moment: the press inside decides, not the place of the release.
    EXPECT_EQ(buttons, (std::vector<std::string>{"down", "right down", "up", "click", "right up", "right click"}));
    ASSERT_GE(target.calls.size(), 2u);
    // Entering is reported before the first move, so a target can prepare itself before it handles
    // positions.
    EXPECT_EQ(target.calls[0], "enter");
    EXPECT_EQ(target.calls[1], "move");

    // A release without a press inside gives no click.
    target.calls.clear();
    // The message is sent directly, with no button held, so there is no press for the release to
    // complete.
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(5, 5));
    EXPECT_EQ(target.calls, std::vector<std::string>{"up"});
}

TEST_F(NativeWidgetTest, DefaultTargetsTakeNoCaptureAndLeaveDialogCodesToTheWindow)
{
    CTestWidget widget;
    widget.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(widget.CreateIn(m_top));
    Inject::Click(150, 120);
    EXPECT_EQ(Win::GetCapture(), nullptr);
    // With its default keyboard target the widget does not answer for itself, and the window's own
    // result of 0 comes through.
    EXPECT_EQ(Win::SendMessageW(widget.GetWindowHandle(), Win::WM_GETDLGCODE, 0, 0), 0);
    CKeyboardTarget custom;
    // Installing a target of one's own is enough to make the widget ask for all keys, even though
    // this one overrides nothing.
    widget.keyboard = &custom;
    EXPECT_EQ(Win::SendMessageW(widget.GetWindowHandle(), Win::WM_GETDLGCODE, 0, 0), Win::DLGC_WANTALLKEYS);
    widget.mouse = nullptr;
}

// A key nobody wants is passed on to the parent window, once for the press and once for the
// release. Characters and system keys stay behind even when nobody handles them.
TEST_F(NativeWidgetTest, UnhandledKeysTravelToTheParentButNeverCharactersOrSystemKeys)
{
    CTestWidget widget;
    widget.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(widget.CreateIn(m_top));
    widget.SetFocus(true);
    ASSERT_TRUE(widget.HasFocus());
    Inject::TypeKey(Win::VK_LEFT);
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_KEYDOWN), 1);
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_KEYUP), 1);

    // Only the received messages are cleared, so that the arrow key above does not count in the
    // checks that follow.
    Recorder::Get().received.clear();
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_CHAR, 'a', 1);
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_SYSKEYDOWN, 'A', 1);
    Inject::Pump();
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_CHAR), 0);
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_SYSKEYDOWN), 0);
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_KEYDOWN), 0);

    // A key the widget's listeners want stays with it: the letter when it is wanted as a character.
    struct Everything : IKeyboardTarget
    {
        void OnKeyDown(const IKeyEvent&) override { ++downs; }
        void OnKeyUp(const IKeyEvent&) override {}
        void OnHotKey(const IHotKeyEvent&) override {}
        // Only keys that arrive as characters are accepted here. Arrows are refused, so keeping
        // the down arrow depends on the listener added below.
        bool AcceptsKey(const IKeyEvent& event) override { return event.GetKeyCode() == Keys::kCharacter; }
        void OnFocus(const IEvent&) override {}
        void OnLostFocus(const IEvent&) override {}
        int downs = 0;
    } characters;
    widget.keyboard = &characters;
    struct Listener : Core::TIArgNotify<const IKeyEvent&>
    {
        std::vector<std::string> texts;
        void Notify(const IKeyEvent& event) override
        {
            // The text can be null, for example for a key that produces none, and a string must
            // not be built from a null pointer.
            if (event.GetCharacters())
                texts.emplace_back(event.GetCharacters());
        }
    } listener;
    // The null filter matches every key, so from here on no key counts as unwanted.
    widget.AddKeyPressedListener(nullptr).AddListener(listener);
    Recorder::Get().received.clear();
    Inject::TypeKey('A');
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_KEYDOWN), 0);
    Inject::TypeKey(Win::VK_DOWN);
    EXPECT_EQ(Recorder::Get().Count(m_top, Win::WM_KEYDOWN), 0); // wanted by the null filter
    // These two bytes are one character in UTF-8. The listener must get them together as one text,
    // not as two halves.
    Inject::TypeText("\xC3\xA9");
    ASSERT_FALSE(listener.texts.empty());
    EXPECT_EQ(listener.texts.back(), "\xC3\xA9");
    // The letter and the down arrow account for two. The limit is a lower one because typed text
    // may add more.
    EXPECT_GE(characters.downs, 2);
    // Asking again with the same filter yields the same event, which is how the listener can be
    // removed.
    widget.AddKeyPressedListener(nullptr).RemoveListener(&listener);
}

TEST_F(NativeWidgetTest, TopLevelOpacityIsLayeredAlpha)
{
    const Win::HWND frame = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 50, 50);
    // The frame was made as a plain window, yet the lookup still supplies a widget for it.
    IWidget* widget = GetWidgetFromHandle(frame);
    ASSERT_NE(widget, nullptr);
    widget->SetOpacity(0.999f);
    Win::BYTE alpha = 0;
    Win::DWORD flags = 0;
    EXPECT_NE(Win::GetWindowLongPtrW(frame, Win::GWL_EXSTYLE) & Win::WS_EX_LAYERED, 0);
    Win::GetLayeredWindowAttributes(frame, nullptr, &alpha, &flags);
    // 0.999 * 255 is 254.7, which is cut to 254. Rounding up to 255 would make an almost opaque
    // window fully opaque.
    EXPECT_EQ(alpha, 254);
    // Full opacity removes the layered style again instead of leaving a layered window with alpha
    // 255.
    widget->SetOpacity(1.0f);
    EXPECT_EQ(Win::GetWindowLongPtrW(frame, Win::GWL_EXSTYLE) & Win::WS_EX_LAYERED, 0);
    // The framework's public functions reach the widget of a window.
    SetWindowOpacity(frame, 0.25f);
    EXPECT_EQ(widget->GetOpacity(), 0.25f);
    EXPECT_TRUE(IsWindowOpaque(frame)); // a top-level widget paints no transparency of its own
    Win::DestroyWindow(frame);
}

TEST_F(NativeWidgetTest, HitTestOfATransparentMouseInsensitiveWidget)
{
    CTestWidget widget;
    widget.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(widget.CreateIn(m_top));
    EXPECT_TRUE(widget.HitTest(Core::C2DPoint(10, 10)));
    widget.SetMouseSensitive(false);
    EXPECT_FALSE(widget.HitTest(Core::C2DPoint(10, 10)));
    // WM_NCHITTEST carries screen coordinates, unlike HitTest above. The answer HTTRANSPARENT
    // makes the system go on to the window underneath.
    EXPECT_EQ(Win::SendMessageW(widget.GetWindowHandle(), Win::WM_NCHITTEST, 0, Win::MAKELPARAM(110, 110)),
              Win::HTTRANSPARENT);
}

// Widgets work in logical units and windows in pixels. At 144 dpi the factor is 144 / 96 = 1.5.
TEST_F(NativeWidgetTest, LogicalGeometryAndEventsAtOneHundredFortyFourDpi)
{
    // The scope has to be open before the windows are made, so that they are created with this dpi
    // setting.
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 144);
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 90, 60, 600, 450);
    struct PressPosition : CMouseTarget
    {
        Core::C2DPoint position;
        void OnLeftButtonDown(const IMouseEvent& event) override { event.GetPosition(position); }
    } target;
    CTestWidget widget;
    widget.mouse = &target;
    widget.SetPosition(Core::C2DPoint(10, 20));
    widget.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(widget.CreateIn(top));
    Win::RECT rect;
    Win::GetWindowRect(widget.GetWindowHandle(), &rect);
    // The top window's own origin, 90, 60, is in pixels and is subtracted unscaled. What remains
    // is 10 * 1.5 = 15 across and 20 * 1.5 = 30 down.
    EXPECT_EQ(rect.left - 90, 15);
    EXPECT_EQ(rect.top - 60, 30);
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 75);
    Core::C2DSize size;
    Core::C2DPoint position;
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(100, 50));
    EXPECT_EQ(widget.GetPosition(position), Core::C2DPoint(10, 20));
    EXPECT_DOUBLE_EQ(widget.GetScaleFactor(), 1.5);
    // The click lands 30, 45 pixels inside the widget, which the event must report as 30 / 1.5 =
    // 20 and 45 / 1.5 = 30.
    Inject::Click(rect.left + 30, rect.top + 45);
    EXPECT_EQ(target.position, Core::C2DPoint(20, 30));
    widget.mouse = nullptr;
    widget.Destroy();
    Win::DestroyWindow(top);
}

namespace {

// A control of a class made elsewhere, as the system controls are.
class CControlWidget : public CWidget
{
public:
    // The window class is named here and not supplied by the widget, so the widget has to attach
    // itself to a window that already has its own procedure.
    bool Create(IWidget* parent) override
    {
        return CreateSystemWindow(0, "GuiTestPlain", "control", Win::WS_CHILD, parent);
    }
};

} // namespace

TEST_F(NativeWidgetTest, SystemControlsAreSubclassedAndGetTheirTimers)
{
    int deaths = 0;
    // This command lives on the stack, which is why StopTimer gets false below: it must not delete
    // it.
    GuiTest::CountedCommand command(deaths);
    CControlWidget control;
    control.SetPosition(Core::C2DPoint(4, 6));
    control.SetSize(Core::C2DSize(80, 20));
    control.GetTimerProvider().StartTimer(40, &command);
    ASSERT_TRUE(control.Create(GetWidgetFromHandle(m_top)));
    // The lookup must find this very object, not a separate wrapper around the handle.
    EXPECT_EQ(GetWidgetOfWindow(control.GetWindowHandle()), &control);
    EXPECT_EQ(GetChildPositionInParent(control.GetWindowHandle()), Core::C2DPoint(4, 6));
    // The control's own procedure still answers what the widget leaves alone.
    Recorder::Get().answers[Win::WM_USER + 1] = 42;
    // The widget has no use for this message, so 42 can only come from the original window
    // procedure, still reached after the subclassing.
    EXPECT_EQ(Win::SendMessageW(control.GetWindowHandle(), Win::WM_USER + 1, 0, 0), 42);
    // Its WM_CREATE came before the widget attached; the timer runs all the same.
    Inject::AdvanceClock(50);
    Inject::Pump();
    EXPECT_EQ(command.runs, 1);
    control.GetTimerProvider().StopTimer(&command, false);
    control.Destroy();
}

// When the monitor's dpi changes under a living window, its pixel size follows and its logical
// size stays.
TEST_F(NativeWidgetTest, DpiChangeKeepsTheLogicalSize)
{
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 96);
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 400, 300);
    CTestWidget widget;
    widget.SetPosition(Core::C2DPoint(10, 10));
    widget.SetSize(Core::C2DSize(100, 50));
    ASSERT_TRUE(widget.CreateIn(top));
    Win::Detail::SetMonitorDpi(144);
    // The change takes effect while messages are handled, so the sizes are read only after the
    // queue has run.
    Inject::Pump();
    Win::RECT rect;
    Win::GetWindowRect(widget.GetWindowHandle(), &rect);
    // 100 * 1.5 gives 150, and in the same way 50 becomes 75.
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 75);
    EXPECT_EQ(GetChildPositionInParent(widget.GetWindowHandle()), Core::C2DPoint(10, 10));
    Core::C2DSize size;
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(100, 50));
    widget.Destroy();
    Win::DestroyWindow(top);
}

// The widget notices a change of its top-level window by itself, while handling whatever message
// comes next.
TEST_F(NativeWidgetTest, ANewTopLevelWindowIsReportedOnceAtTheNextMessage)
{
    CTestWidget widget;
    ASSERT_TRUE(widget.CreateIn(m_top));
    CountingListener changes;
    widget.GetTopLevelChangedEvent().AddListener(changes);
    const Win::HWND other = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    // The parent is changed through the system directly, so no method of the widget has been told.
    Win::SetParent(widget.GetWindowHandle(), other);
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_USER, 0, 0);
    // The second message finds the same top-level window as the first and must not report again.
    Win::SendMessageW(widget.GetWindowHandle(), Win::WM_USER, 0, 0);
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(widget.GetParent(), other);
    widget.GetTopLevelChangedEvent().RemoveListener(&changes);
    // The widget's window now belongs to the other window, so it is destroyed before that one.
    widget.Destroy();
    Win::DestroyWindow(other);
}

TEST_F(NativeWidgetTest, PointerOverTheWidgetTakesAutoFocusShowsItsCursorAndLeavesOnce)
{
    CTestWidget widget;
    widget.SetPosition(Core::C2DPoint(20, 20));
    widget.SetSize(Core::C2DSize(100, 50));
    widget.SetAutoFocus(true);
    const CWidgetCursor hand(1);
    widget.SetCursor(&hand);
    ASSERT_TRUE(widget.CreateIn(m_top));
    CountingListener overChanges;
    widget.GetMouseOverEvent().AddListener(overChanges);
    // The widget covers 120 to 220 by 120 to 170 on the screen. This point and the next are inside
    // it; 10, 10 is outside.
    Inject::MoveMouse(150, 140);
    EXPECT_TRUE(widget.HasFocus());
    EXPECT_TRUE(widget.IsMouseOver());
    EXPECT_EQ(Win::GetCursor(), hand.GetHandle());
    // A second move inside must not count as entering again.
    Inject::MoveMouse(160, 140);
    Inject::MoveMouse(10, 10);
    EXPECT_FALSE(widget.IsMouseOver());
    // One enter and one leave.
    EXPECT_EQ(overChanges.calls, 2);
    widget.GetMouseOverEvent().RemoveListener(&overChanges);
}

// Listeners are told of the destruction before the window goes, so they can still use its handle.
// The widget's destructor then takes the window with it.
TEST_F(NativeWidgetTest, DestructionIsAnnouncedWhileTheWindowExistsAndTakesTheWindow)
{
    struct WindowAtDestruction : Core::INotify
    {
        CTestWidget* widget = nullptr;
        bool hadWindow = false;
        void Notify() override { hadWindow = Win::IsWindow(widget->GetWindowHandle()) != 0; }
    } listener;
    Win::HWND window = nullptr;
    {
        CTestWidget widget;
        ASSERT_TRUE(widget.CreateIn(m_top));
        // The handle is copied because the widget no longer exists when it is checked after the
        // block.
        window = widget.GetWindowHandle();
        listener.widget = &widget;
        // The listener is declared outside the block and so outlives the widget, which notifies it
        // from its destructor.
        widget.GetDestructionEvent().AddListener(listener);
    }
    EXPECT_TRUE(listener.hadWindow);
    EXPECT_FALSE(Win::IsWindow(window));
}

namespace {

// Refuses its first window.
class CRefusingWidget : public CTestWidget
{
public:
    // Sits in front of the usual events target and passes the creation on to it, unless told to
    // refuse.
    struct Refusal : CWidgetEventsTarget
    {
        explicit Refusal(IWidgetEventsTarget* next) : CWidgetEventsTarget(next) {}
        bool OnCreate(const IWindowCreateEvent& event) override
        {
            // Returning false makes the whole creation fail, so CreateIn returns false as well.
            return refuse ? false : CWidgetEventsTarget::OnCreate(event);
        }
        bool refuse = true;
    };
    IWidgetEventsTarget* GetEventsTarget() override { return &refusal; }
    // The qualified call takes the base class's target. An unqualified one would reach the
    // override above and return this same object, which would then forward to itself without end.
    Refusal refusal{CTestWidget::GetEventsTarget()};
};

} // namespace

// A failed creation must leave neither a window nor a half-attached widget, and the stored state
// has to survive for the next attempt.
TEST_F(NativeWidgetTest, ARefusedCreationLeavesTheWidgetReadyToTryAgain)
{
    CRefusingWidget widget;
    widget.SetSize(Core::C2DSize(30, 30));
    EXPECT_FALSE(widget.CreateIn(m_top));
    EXPECT_FALSE(widget.IsCreated());
    // The top window has no child, so the refused window is really gone and not just unknown to
    // the widget.
    EXPECT_EQ(Win::GetWindow(m_top, Win::GW_CHILD), nullptr);
    widget.refusal.refuse = false;
    ASSERT_TRUE(widget.CreateIn(m_top));
    Core::C2DSize size;
    // The size was set before the refusal and is still the one the second window gets.
    EXPECT_EQ(widget.GetSize(size), Core::C2DSize(30, 30));
}
