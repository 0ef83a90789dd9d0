// Top-level windows over the headless window layer: creation styles and refusals, state before the
// window exists, Enter, Escape and hide-on-close, the modal loop, the content widget, DPI changes, Tab
// navigation and keys nobody in the window wants.
#include "GuiTestSupport.h"

#include "gui/Win32Helpers.h"
#include "gui/Window.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CTestWidget;
using GuiTest::MakePlainWindow;
using GuiTest::Recorder;
namespace Inject = Tessik::Win::Injector;

namespace {

// Runs real window objects on the headless layer, feeds them injected keys, clicks and clock time,
// and checks the events, styles and handles that come of it. Small listeners and targets count or
// record calls, so a test can tell who was reached and in what order. Modal loops block the
// caller, so CLater posts a step beforehand that runs inside the loop. The fixture resets the
// shared recorder and the clock around each test. Some window work is queued, so a test pumps
// messages before it reads the native state.
struct WindowCounter : Core::INotify
{
    explicit WindowCounter(std::vector<std::string>* into = nullptr, const char* label = "") : log(into), name(label) {}
    void Notify() override
    {
        ++calls;
        if (log)
            log->push_back(name);
    }
    // Not owned. Two counters given the same log show the order of their events; null means
    // counting only.
    std::vector<std::string>* log;
    const char* name;
    int calls = 0;
};

struct FakeButton : GuiTest::CTestWidget, IButton
{
    // The manager is told about the default button by pointer, so a button has to sign off before
    // it is gone. In the Enter test the window object, with its manager, outlives the button.
    ~FakeButton() override { CDefaultButtonManager::ButtonGone(this); }
    void SetDefault(bool isDefault) override { looksDefault = isDefault; }
    void Click() override { ++clicks; }
    bool looksDefault = false;
    int clicks = 0;
};

// Takes every key and records the key downs.
struct GreedyKeys : IKeyboardTarget
{
    void OnKeyDown(const IKeyEvent& event) override { downs.push_back(event.GetKeyCode()); }
    void OnKeyUp(const IKeyEvent&) override {}
    void OnHotKey(const IHotKeyEvent&) override {}
    // Claiming each key keeps it in the window; a key nobody claims goes on to the owner.
    bool AcceptsKey(const IKeyEvent&) override { return true; }
    void OnFocus(const IEvent&) override {}
    void OnLostFocus(const IEvent&) override {}
    std::vector<Keys::EVirtualKey> downs;
};

class CTestWindow : public CGenericWindow
{
public:
    using CGenericWindow::CGenericWindow;
    IKeyboardTarget* GetKeyboardTarget() override { return keys ? keys : CGenericWindow::GetKeyboardTarget(); }
    // Not owned; while null, the base class's own target answers.
    IKeyboardTarget* keys = nullptr;
};

// A click on the widget runs the test's action.
struct ClickAction : IMouseTarget
{
    std::function<void()> action;
    void OnLeftButtonDown(const IMouseEvent&) override {}
    void OnLeftButtonUp(const IMouseEvent&) override {}
    void OnLeftButtonClick(const IMouseEvent&) override { action(); }
    void OnLeftButtonDoubleClick(const IMouseEvent&) override {}
    void OnRightButtonDown(const IMouseEvent&) override {}
    void OnRightButtonUp(const IMouseEvent&) override {}
    void OnRightButtonClick(const IMouseEvent&) override {}
    void OnRightButtonDoubleClick(const IMouseEvent&) override {}
    void OnMouseEnter(const IMouseEvent&) override {}
    void OnMouseMove(const IMouseEvent&) override {}
    void OnMouseHover(const IMouseEvent&) override {}
    void OnMouseLeave(const IEvent&) override {}
    bool OnMouseDrag(const IMouseEvent&) override { return false; }
    void OnMouseWheel(const IMouseWheelEvent&) override {}
};

// Runs the step from inside the next modal loop that dispatches messages.
class CLater
{
public:
    // The recorder has a single message hook and the lambda holds this object's address, so only
    // one CLater can be in use at a time and it must stay where it was built.
    explicit CLater(std::function<void()> step) : m_step(std::move(step))
    {
        m_window = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 1, 1);
        Recorder::Get().onMessage = [this](Win::HWND window, Win::UINT message) {
            if (window == m_window && message == Win::WM_APP && m_step) {
                // The step leaves the member before it runs, so it cannot start again if it pumps
                // messages itself. The member is cleared by hand because a moved-from
                // std::function is in an unspecified state.
                auto run = std::move(m_step);
                m_step = nullptr;
                run();
            }
        };
        // Posted, not sent: the message waits in the queue until a loop takes it out, which is
        // after RunModal has begun.
        Win::PostMessageW(m_window, Win::WM_APP, 0, 0);
    }
    ~CLater()
    {
        // Unhooked first, so that no message sent while the window is destroyed reaches an object
        // that is going away.
        Recorder::Get().onMessage = nullptr;
        Win::DestroyWindow(m_window);
    }

private:
    std::function<void()> m_step;
    Win::HWND m_window;
};

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Recorder::Get().Reset();
        Inject::UseInjectedClock(7000000);
    }
    void TearDown() override
    {
        // What the test left in the queue runs out here, while the injected clock is still in
        // place.
        Inject::Pump();
        Inject::RestoreClock();
        Recorder::Get().Reset();
    }
    // The no-close bit belongs to the window class, not the window, so the class is looked up by
    // name. A failed look-up also answers false; only true proves anything about the bit.
    static bool ClassHasNoClose(Win::HWND window)
    {
        char name[128] = {};
        Win::GetClassNameA(window, name, sizeof name);
        Win::WNDCLASSEXA record;
        record.cbSize = sizeof record;
        return Win::GetClassInfoExA(GetLibraryInstance(), name, &record) && (record.style & Win::CS_NOCLOSE);
    }
};

} // namespace

TEST_F(WindowTest, GenericWindowFlagsGiveItsStylesAndClass)
{
    const struct
    {
        unsigned flags;
        Win::DWORD present;
        Win::DWORD absent;
        Win::DWORD exStyle;
        bool noClose;
    } cases[] = {
        {0x00, Win::WS_POPUP | Win::WS_BORDER, Win::WS_DLGFRAME | Win::WS_SYSMENU | Win::WS_THICKFRAME, 0, true},
        {0x31, Win::WS_CAPTION | Win::WS_SYSMENU | Win::WS_BORDER, Win::WS_POPUP | Win::WS_MINIMIZEBOX, 0, false},
        {0x23, Win::WS_CAPTION | Win::WS_MINIMIZEBOX | Win::WS_SYSMENU, Win::WS_MAXIMIZEBOX, 0, false},
        {0x08 | 0x40 | 0x80, Win::WS_POPUP | Win::WS_THICKFRAME, Win::WS_BORDER, Win::WS_EX_TOOLWINDOW, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CTestWindow window(c.flags);
        window.SetSize(Core::C2DSize(200, 100));
        ASSERT_TRUE(window.Create(nullptr));
        const auto style = static_cast<Win::DWORD>(Win::GetWindowLongW(window.GetWindowHandle(), Win::GWL_STYLE));
        const auto exStyle = static_cast<Win::DWORD>(Win::GetWindowLongW(window.GetWindowHandle(), Win::GWL_EXSTYLE));
        // The whole mask is compared because WS_CAPTION is two bits, WS_BORDER | WS_DLGFRAME; a
        // test for non-zero would pass on the border alone.
        EXPECT_EQ(style & c.present, c.present);
        EXPECT_EQ(style & c.absent, 0u);
        EXPECT_EQ(exStyle & Win::WS_EX_TOOLWINDOW, c.exStyle);
        EXPECT_EQ(ClassHasNoClose(window.GetWindowHandle()), c.noClose);
        EXPECT_TRUE(style & Win::WS_CLIPCHILDREN);
    }
}

TEST_F(WindowTest, CreationRefusesANullWindowParentAndSkipsAMessageOnlyOne)
{
    const Win::HWND marked = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 10, 10);
    SetNullWindow(marked, true);
    CTestWindow refused;
    WindowCounter created;
    refused.GetCreatedEvent().AddListener(created);
    // A parent marked as a null window stops the creation before the created event, so there is
    // neither a handle nor a notification.
    EXPECT_FALSE(refused.Create(marked));
    EXPECT_FALSE(refused.IsCreated());
    EXPECT_EQ(created.calls, 0);

    // Message-only windows are known by their class.
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = &Win::DefWindowProcA;
    record.lpszClassName = "Message";
    Win::RegisterClassExA(&record);
    const Win::HWND messageOnly =
        Win::CreateWindowExA(0, "Message", "", 0, 0, 0, 0, 0, Win::HWND_MESSAGE, nullptr, nullptr, nullptr);
    CTestWindow unowned;
    // Disabled before there is a window: the state is kept and applied to the window when it is
    // made.
    unowned.Enable(false);
    // A message-only parent does not stop the creation; the window is just made without an owner.
    ASSERT_TRUE(unowned.Create(messageOnly));
    EXPECT_EQ(unowned.GetParent(), nullptr);
    EXPECT_FALSE(Win::IsWindowEnabled(unowned.GetWindowHandle()));

    // A plain owner is kept, and a second creation replaces the first window.
    CTestWindow owned;
    ASSERT_TRUE(owned.Create(nullptr));
    const Win::HWND first = owned.GetWindowHandle();
    const Win::HWND owner = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 10, 10);
    ASSERT_TRUE(owned.Create(owner));
    EXPECT_FALSE(Win::IsWindow(first));
    EXPECT_EQ(owned.GetParent(), owner);
    // Destroyed before its owner, because destroying an owner takes the windows it owns with it.
    // Likewise the class can be unregistered only after its last window is gone.
    owned.Destroy();
    Win::DestroyWindow(owner);
    Win::DestroyWindow(messageOnly);
    Win::UnregisterClassA("Message", nullptr);
    Win::DestroyWindow(marked);
}

TEST_F(WindowTest, StateBeforeCreationAndOpacity)
{
    CTestWindow window;
    WindowCounter opacity;
    window.GetOpacityChangedEvent().AddListener(opacity);
    window.SetSize(Core::C2DSize(300, 200));
    window.SetPosition(Core::C2DPoint(10, 20));
    window.SetTitle("Settings");
    Core::C2DSize size;
    Core::C2DPoint position;
    // The stored size does not show until the window exists, while the stored position does at
    // once.
    EXPECT_EQ(window.GetSize(size), Core::C2DSize(0, 0));
    EXPECT_EQ(window.GetPosition(position), Core::C2DPoint(10, 20));
    EXPECT_EQ(window.GetScaleFactor(), 1.0);
    EXPECT_FALSE(window.IsShown());
    // 1.5 is cut to 1.0, which is already the opacity, so nobody is notified. Of the two settings
    // to 0.5 below only the first is a change.
    window.SetOpacity(1.5f);
    EXPECT_EQ(window.GetOpacity(), 1.0f);
    EXPECT_EQ(opacity.calls, 0);
    window.SetOpacity(0.5f);
    window.SetOpacity(0.5f);
    EXPECT_EQ(opacity.calls, 1);

    // Created with what was stored.
    ASSERT_TRUE(window.Create(nullptr));
    EXPECT_EQ(window.GetPosition(position), Core::C2DPoint(10, 20));
    EXPECT_EQ(window.GetSize(size), Core::C2DSize(300, 200));
    EXPECT_STREQ(window.GetTitle(), "Settings");
    EXPECT_TRUE(window.IsTransparent());
    EXPECT_TRUE(window.IsShown());
    window.Destroy();
    EXPECT_FALSE(window.IsCreated());
}

TEST_F(WindowTest, EnableNotifiesOnceAndFollowsForeignWmEnable)
{
    CTestWindow window;
    ASSERT_TRUE(window.Create(nullptr));
    WindowCounter changes;
    window.GetEnableChangedEvent().AddListener(changes);
    window.Enable(false);
    window.Enable(false);
    EXPECT_EQ(changes.calls, 1);
    EXPECT_TRUE(Win::IsWindowEnabled(window.GetWindowHandle())); // queued on the invoker
    Inject::Pump();
    EXPECT_FALSE(Win::IsWindowEnabled(window.GetWindowHandle()));
    // The native change comes back as WM_ENABLE; it matches the state already held and must not
    // notify again.
    EXPECT_EQ(changes.calls, 1);
    // Another window's modal loop enabling it: the field follows and notifies.
    Win::EnableWindow(window.GetWindowHandle(), Win::TRUE);
    EXPECT_TRUE(window.IsEnabled());
    EXPECT_EQ(changes.calls, 2);
    window.Destroy();
}

TEST_F(WindowTest, EnterClicksTheDefaultButtonInsteadOfReachingTheWindow)
{
    CTestWindow window;
    GreedyKeys keys;
    window.keys = &keys;
    ASSERT_TRUE(window.Create(nullptr));
    Win::SetActiveWindow(window.GetWindowHandle());
    Win::SetFocus(window.GetWindowHandle());
    // Counts Enter alone, because one typed key can add a character entry to the list as well.
    const auto enters = [&] { return std::count(keys.downs.begin(), keys.downs.end(), Keys::kEnter); };
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(enters(), 1);

    FakeButton button;
    window.GetDefaultButtonManager().SetDefaultButton(&button);
    EXPECT_TRUE(button.looksDefault);
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(enters(), 1);
    window.Destroy();
}

TEST_F(WindowTest, EscapeClosesOnlyWhenAskedAndTheClosedEventComesFirst)
{
    CTestWindow window;
    ASSERT_TRUE(window.Create(nullptr));
    std::vector<std::string> log;
    // Both counters write to one log, which pins the order as well as the number of events.
    WindowCounter closed(&log, "closed"), destroyed(&log, "destroyed");
    window.GetClosedEvent().AddListener(closed);
    window.GetDestroyedEvent().AddListener(destroyed);
    Win::SetActiveWindow(window.GetWindowHandle());
    Win::SetFocus(window.GetWindowHandle());
    Inject::TypeKey(Win::VK_ESCAPE);
    EXPECT_TRUE(window.IsCreated());
    window.SetCloseOnEscape(true);
    Inject::TypeKey(Win::VK_ESCAPE);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(log, (std::vector<std::string>{"closed", "destroyed"}));

    // A destruction by the program is no close of the user.
    log.clear();
    // The same object can be created again after a close and keeps its listeners, here with only
    // the destroyed event.
    ASSERT_TRUE(window.Create(nullptr));
    window.Destroy();
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
}

TEST_F(WindowTest, HideOnCloseHidesEndsTheModalLoopAndGivesTheOwnerBack)
{
    const Win::HWND owner = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 100, 100);
    CTestWindow window;
    window.SetHideOnClose(true);
    ASSERT_TRUE(window.Create(owner));
    WindowCounter closed;
    window.GetClosedEvent().AddListener(closed);
    {
        // Set up before RunModal, which does not return until the loop ends. The owner's state is
        // checked inside, as it is disabled only while the loop runs.
        CLater closeBox([&] {
            EXPECT_FALSE(Win::IsWindowEnabled(owner));
            Win::SendMessageW(window.GetWindowHandle(), Win::WM_SYSCOMMAND, Win::SC_CLOSE, 0);
        });
        // Hiding has to end the loop just as closing would, or this call would not come back.
        window.RunModal(true);
    }
    Inject::Pump();
    EXPECT_TRUE(window.IsCreated());
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(window.IsVisible());
    EXPECT_TRUE(Win::IsWindowEnabled(owner));
    // The window was hidden, not closed, so there is no closed event; it still exists and can be
    // shown again below.
    EXPECT_EQ(closed.calls, 0);
    window.SetVisible(true);
    Inject::Pump();
    EXPECT_TRUE(window.IsShown());
    window.Destroy();
    Win::DestroyWindow(owner);
}

TEST_F(WindowTest, ModalLoopEndsFromAClickHandlerAndRestoresTheOwnerAsItWas)
{
    // An owner that was disabled before the loop must still be disabled after it, so enabling it
    // in every case would be wrong.
    for (const bool ownerWasEnabled : {true, false}) {
        SCOPED_TRACE(ownerWasEnabled);
        const Win::HWND owner = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 100, 100);
        Win::EnableWindow(owner, ownerWasEnabled ? Win::TRUE : Win::FALSE);
        CTestWindow window;
        window.SetPosition(Core::C2DPoint(200, 200));
        window.SetSize(Core::C2DSize(200, 150));
        ASSERT_TRUE(window.Create(owner));
        CTestWidget button;
        ClickAction click;
        click.action = [&] { window.EndModal(); };
        button.mouse = &click;
        button.SetSize(Core::C2DSize(50, 20));
        ASSERT_TRUE(button.CreateInWindow(&window));
        // A point inside the 50 by 20 button, turned into screen coordinates because that is what
        // an injected click takes.
        Core::C2DPoint at(10, 10);
        ClientToScreenLogical(button.GetWindowHandle(), at);
        CLater press([&] { Inject::Click(at.x, at.y); });
        window.RunModal(true);
        EXPECT_FALSE(window.IsModal());
        EXPECT_EQ(Win::IsWindowEnabled(owner) != Win::FALSE, ownerWasEnabled);
        button.Destroy();
        window.Destroy();
        Win::DestroyWindow(owner);
    }
    CTestWindow uncreated;
    uncreated.RunModal(true); // returns at once
    EXPECT_FALSE(uncreated.IsModal());
}

TEST_F(WindowTest, AWindowDeletedInsideItsModalLoopEndsTheLoop)
{
    auto* window = new CTestWindow;
    ASSERT_TRUE(window->Create(nullptr));
    // The loop still runs on this object when the step deletes it, so RunModal must end without
    // touching a member again. Getting past that call is the whole check.
    CLater deletion([&] { delete window; });
    window->RunModal(false);
    SUCCEED();
}

TEST_F(WindowTest, TheClientAreaFollowsTheContentWidget)
{
    // The flags give the window a caption and a border, so its outer size and its client size
    // differ. The checks read the client size, which GetSystemPosition gives in spite of its name.
    CTestWindow window(0x31);
    ASSERT_TRUE(window.Create(nullptr));
    CTestWidget content;
    content.SetSize(Core::C2DSize(400, 300));
    ASSERT_TRUE(content.CreateInWindow(&window));
    EXPECT_EQ(window.GetContentWidget(), &content);
    Core::C2DSize client;
    EXPECT_EQ(window.GetSystemPosition(client), Core::C2DSize(400, 300));
    content.SetSize(Core::C2DSize(500, 300));
    EXPECT_EQ(window.GetSystemPosition(client), Core::C2DSize(500, 300));
    // The content follows a resize of the window too.
    SetLogicalClientSize(window.GetWindowHandle(), Core::C2DSize(450, 320));
    Core::C2DSize size;
    EXPECT_EQ(content.GetSize(size), Core::C2DSize(450, 320));
    // Detached, the widget no longer steers the window: its new size of 200 by 100 leaves the
    // client area at 450 by 320.
    window.SetContentWidget(nullptr, false);
    content.SetSize(Core::C2DSize(200, 100));
    EXPECT_EQ(window.GetSystemPosition(client), Core::C2DSize(450, 320));
    content.Destroy();
    window.Destroy();
}

TEST_F(WindowTest, ADpiChangeKeepsTheLogicalClientSize)
{
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 96);
    CTestWindow window(0x31);
    window.SetSize(Core::C2DSize(300, 200));
    ASSERT_TRUE(window.Create(nullptr));
    Core::C2DSize client;
    window.GetSystemPosition(client);
    Win::Detail::SetMonitorDpi(144);
    Inject::Pump();
    EXPECT_EQ(GetWindowDpi(window.GetWindowHandle()), 144u);
    Win::RECT rect;
    Win::GetClientRect(window.GetWindowHandle(), &rect);
    // 144 / 96 = 1.5: a logical client width of 300 would be 450 device pixels. The logical size
    // read afterwards is the old one.
    EXPECT_EQ(rect.right, RoundHalfAway(client.width * 1.5));
    EXPECT_EQ(rect.bottom, RoundHalfAway(client.height * 1.5));
    Core::C2DSize after;
    EXPECT_EQ(window.GetSystemPosition(after), client);
    window.Destroy();
}

TEST_F(WindowTest, TabMovesTheFocusThroughEnabledTabStopsWithWrap)
{
    CTestWindow window;
    window.SetSize(Core::C2DSize(300, 200));
    ASSERT_TRUE(window.Create(nullptr));
    const Win::HWND parent = window.GetWindowHandle();
    const Win::DWORD child = Win::WS_CHILD | Win::WS_VISIBLE;
    const Win::HWND a = MakePlainWindow(child | Win::WS_TABSTOP, parent, 0, 0, 10, 10);
    const Win::HWND b = MakePlainWindow(child | Win::WS_TABSTOP | Win::WS_DISABLED, parent, 20, 0, 10, 10);
    const Win::HWND c = MakePlainWindow(child, parent, 40, 0, 10, 10);
    const Win::HWND d = MakePlainWindow(child | Win::WS_TABSTOP, parent, 60, 0, 10, 10);
    Win::SetActiveWindow(parent);
    // Puts the focus on one child, hands the key straight to the window and returns who has the
    // focus then. Shift is pressed and released as a raw key, since the message itself says
    // nothing of it; left down, it would turn later walks round.
    const auto tab = [&](Win::HWND from, bool shift) {
        Win::SetFocus(from);
        CWin32NativeEvent key(parent, Win::WM_KEYDOWN, Win::VK_TAB, 0);
        if (shift)
            Win::Detail::RawKeyEvent(Win::VK_LSHIFT, 0x2A, true, false, nullptr);
        window.HandleNativeEvent(key);
        if (shift)
            Win::Detail::RawKeyEvent(Win::VK_LSHIFT, 0x2A, false, false, nullptr);
        return Win::GetFocus();
    };
    // The walk forwards goes up the z-order and wraps from the top to the bottom.
    std::vector<Win::HWND> order;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below, so order[0] is the top.
    for (Win::HWND w = Win::GetWindow(parent, Win::GW_CHILD); w; w = Win::GetWindow(w, Win::GW_HWNDNEXT))
        order.push_back(w);
    ASSERT_EQ(order.size(), 4u);
    // One place up is one index less. Adding the size before the subtraction keeps the unsigned
    // index from going below zero: with 4 windows, index 0 gives (0 + 4 - 1) % 4 = 3, the bottom.
    const auto up = [&](Win::HWND from) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == from)
                return order[(i + order.size() - 1) % order.size()];
        return Win::HWND{};
    };
    for (Win::HWND from : {a, d}) {
        Win::HWND expected = up(from);
        while (expected == b || expected == c)
            expected = up(expected);
        EXPECT_EQ(tab(from, false), expected);
        // Shift+Tab walks back to where it came from.
        EXPECT_EQ(tab(expected, true), from);
    }
    // With no other usable stop the first candidate takes the focus anyway.
    Win::EnableWindow(a, Win::FALSE);
    Win::EnableWindow(d, Win::FALSE);
    EXPECT_EQ(tab(a, false), up(a));
    window.Destroy();
}

TEST_F(WindowTest, KeysNobodyWantsGoToTheOwnerOrTheWindowProcedure)
{
    const Win::HWND owner = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 100, 100);
    CTestWindow owned;
    ASSERT_TRUE(owned.Create(owner));
    Win::SetActiveWindow(owned.GetWindowHandle());
    Win::SetFocus(owned.GetWindowHandle());
    Recorder::Get().received.clear();
    Inject::TypeKey('A');
    EXPECT_EQ(Recorder::Get().Count(owner, Win::WM_KEYDOWN), 1);
    EXPECT_EQ(Recorder::Get().Count(owner, Win::WM_KEYUP), 1);

    // A window that wants all keys gets the key itself.
    GreedyKeys keys;
    owned.keys = &keys;
    Recorder::Get().received.clear();
    Inject::TypeKey('B');
    EXPECT_EQ(Recorder::Get().Count(owner, Win::WM_KEYDOWN), 0);
    EXPECT_EQ(keys.downs, (std::vector<Keys::EVirtualKey>{VirtualKeyToKeyCode('B'), Keys::kCharacter}));
    CWin32NativeEvent dialogCode(owned.GetWindowHandle(), Win::WM_GETDLGCODE, 0, 0);
    owned.HandleNativeEvent(dialogCode);
    EXPECT_EQ(dialogCode.GetResult(), static_cast<Win::LRESULT>(Win::DLGC_WANTALLKEYS));
    owned.Destroy();
    Win::DestroyWindow(owner);
}

TEST_F(WindowTest, ACustomMessageBoxClosedWithItsCloseBoxAnswersMinusOne)
{
    const Win::HWND owner = MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 100, 100);
    CCustomMessageBox box;
    box.owner = owner;
    box.text = "Replace the preset?";
    box.caption = "Presets";
    box.buttons[0] = "Replace";
    box.buttons[1] = "Keep Both";
    box.buttonsCount = 2;
    box.defaultButton = 1;
    Win::HWND shown = nullptr;
    CLater closeBox([&] {
        // Inside the box's own loop the box is the active window. Its handle is kept for the
        // checks after Show has returned.
        shown = Win::GetActiveWindow();
        Win::SendMessageW(shown, Win::WM_SYSCOMMAND, Win::SC_CLOSE, 0);
    });
    EXPECT_EQ(box.Show(), -1);
    EXPECT_NE(shown, owner);
    EXPECT_NE(shown, nullptr);
    EXPECT_FALSE(Win::IsWindow(shown));
    Win::DestroyWindow(owner);
}

TEST_F(WindowTest, TimersStartWithTheWindowAndInvocationsRunThroughItsMessages)
{
    CTestWindow window;
    int deaths = 0;
    GuiTest::CountedCommand tick(deaths);
    // Asked for before there is a window; the timer starts once the window is created.
    window.GetTimerProvider().StartTimer(50, &tick);
    ASSERT_TRUE(window.Create(nullptr));
    // 60 ms is past one interval of 50 but short of two, so one tick is due.
    Inject::AdvanceClock(60);
    Inject::Pump();
    EXPECT_EQ(tick.runs, 1);
    // An identifier without a command does nothing.
    Win::SendMessageW(window.GetWindowHandle(), Win::WM_TIMER, 12345, 0);
    EXPECT_EQ(tick.runs, 1);
    window.GetTimerProvider().StopTimer(&tick, false);

    GuiTest::CountedCommand later(deaths);
    EXPECT_TRUE(window.GetThreadInvoker().InvokeAsync(&later, false));
    EXPECT_EQ(later.runs, 0);
    Inject::Pump();
    EXPECT_EQ(later.runs, 1);
    window.Destroy();
    // Both commands live on the stack, so nothing else may delete them; a count of 0 shows that
    // neither the provider, the invoker nor the window did.
    EXPECT_EQ(deaths, 0);
}

TEST_F(WindowTest, TheDpiScaledSizeKeepsTheLogicalClientSize)
{
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 96);
    CTestWindow window(0x31);
    window.SetSize(Core::C2DSize(300, 200));
    ASSERT_TRUE(window.Create(nullptr));
    Core::C2DSize client;
    window.GetSystemPosition(client);
    Win::SIZE scaled{0, 0};
    // Asks for the outer size at 192 DPI while the window stays at 96; the answer 1 says the size
    // was filled in.
    const Win::LRESULT answer = Win::SendMessageW(window.GetWindowHandle(), Win::WM_GETDPISCALEDSIZE, 192,
                                                  reinterpret_cast<Win::LPARAM>(&scaled));
    EXPECT_EQ(answer, 1);
    // 192 / 96 = 2, so the client area doubles and the frame for 192 DPI goes round it. That moves
    // left and top below zero, hence the differences instead of right and bottom.
    Win::RECT frame{0, 0, client.width * 2, client.height * 2};
    AdjustWindowRectForDpi(window.GetWindowHandle(), frame, 192);
    EXPECT_EQ(scaled.cx, frame.right - frame.left);
    EXPECT_EQ(scaled.cy, frame.bottom - frame.top);
    window.Destroy();
}

TEST_F(WindowTest, ACreateHandlerThatRefusesLeavesTheWindowUncreated)
{
    struct Refuse : CWidgetEventsTarget
    {
        explicit Refuse(IWidgetEventsTarget* next) : CWidgetEventsTarget(next) {}
        bool OnCreate(const IWindowCreateEvent&) override { return !refuse; }
        bool refuse = true;
    };
    class CRefusingWindow : public CTestWindow
    {
    public:
        // The call names CTestWindow because the plain virtual one would already reach the
        // override below and return the address of target, which would then have itself as its
        // next target.
        CRefusingWindow() : target(CTestWindow::GetWidgetEventsTarget()) {}
        IWidgetEventsTarget* GetWidgetEventsTarget() override { return &target; }
        Refuse target;
    } window;
    WindowCounter created;
    window.GetCreatedEvent().AddListener(created);
    EXPECT_FALSE(window.Create(nullptr));
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(created.calls, 0);
    // The refusal leaves the object usable: the same window can be created on the next try.
    window.target.refuse = false;
    EXPECT_TRUE(window.Create(nullptr));
    EXPECT_EQ(created.calls, 1);
    window.Destroy();
}
