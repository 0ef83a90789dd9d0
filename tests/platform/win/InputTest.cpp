// Input through the layer's raw entry (the injector): hit testing, capture, double clicks, the wheel,
// mouse tracking, characters, hot keys and accelerators, focus, the Tab order and the modal loop.
#include "platform/win/Input.h"
#include "platform/win/Dpi.h"
#include "platform/win/Focus.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Modal.h"
#include "platform/win/Mouse.h"
#include "platform/win/Scroll.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Tessik::Win;
namespace Inject = Tessik::Win::Injector;
using Detail::MouseButton;

namespace {

// One message as InputProc received it, kept in order of arrival.
struct Seen
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by InputProc for all test windows together, so it also shows the order between windows.
// Tests clear it before the step they want to look at.
std::vector<Seen> g_seen;

// What a test window does beyond recording.
struct Behaviour
{
    // HTCLIENT here means no override: DefWindowProcW answers the hit test.
    LRESULT hitTest = HTCLIENT;
    bool captureOnPress = false;
    bool releaseOnRelease = false;
    // TME_ flags to request on the next mouse move; InputProc zeroes them afterwards, so one
    // setting makes one request.
    DWORD track = 0;
    // Runs after the message is recorded and before DefWindowProcW, and cannot change the result.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;
};
// Entries outlive their windows until the map is cleared, so a callback may destroy its own window
// without destroying itself. InputProc holds a reference into the map while callbacks run: adding
// entries then is fine with std::map, erasing the current one is not.
std::map<HWND, Behaviour> g_behaviour;

// Traces can hold nothing but these messages. Hit tests, paints and the WM_USER messages of the
// tests are left out, so a new expectation on another message needs it added here.
bool Recorded(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_CAPTURECHANGED ||
           message == WM_MOUSELEAVE || message == WM_MOUSEHOVER || message == WM_ENABLE || message == WM_COMMAND ||
           message == WM_HOTKEY || message == WM_DPICHANGED || message == WM_DPICHANGED_AFTERPARENT ||
           message == WM_GETDPISCALEDSIZE || message == WM_MOUSEACTIVATE;
}

LRESULT InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recording comes before any reaction, so messages that the reaction sends appear after the
    // one that caused them.
    if (Recorded(message))
        g_seen.push_back({hwnd, message, wParam, lParam});
    auto it = g_behaviour.find(hwnd);
    if (it != g_behaviour.end()) {
        Behaviour& behaviour = it->second;
        if (message == WM_NCHITTEST && behaviour.hitTest != HTCLIENT)
            return behaviour.hitTest;
        if (message == WM_LBUTTONDOWN && behaviour.captureOnPress)
            SetCapture(hwnd);
        if (message == WM_LBUTTONUP && behaviour.releaseOnRelease)
            ReleaseCapture();
        if (message == WM_MOUSEMOVE && behaviour.track) {
            TRACKMOUSEEVENT request;
            request.dwFlags = behaviour.track;
            request.hwndTrack = hwnd;
            request.dwHoverTime = HOVER_DEFAULT;
            TrackMouseEvent(&request);
            behaviour.track = 0;
        }
        if (behaviour.onMessage)
            behaviour.onMessage(hwnd, message, wParam, lParam);
    }
    // Default handling still runs after a behaviour has acted; among other things it hands the
    // wheel on to the parent. The callback may have destroyed hwnd by this point.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.clear();
        g_behaviour.clear();
        // Time moves when a test advances it, so hover and double-click limits can be tested to
        // the unit without sleeping.
        Inject::UseInjectedClock(1000000);
        // Two classes with the same procedure, differing in CS_DBLCLKS alone.
        for (UINT style : {0u, static_cast<UINT>(CS_DBLCLKS)}) {
            WNDCLASSEXA record;
            record.cbSize = sizeof record;
            record.style = style;
            record.lpfnWndProc = InputProc;
            record.lpszClassName = style ? "InputTestDoubleClicks" : "InputTestPlain";
            RegisterClassExA(&record);
        }
        // The tests count on the client area starting at screen (100, 100): a child at (10, 10)
        // covers the screen from (110, 110).
        m_top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 300, 200);
    }
    void TearDown() override
    {
        // Newest first, so children go before their parents. Windows that a test has already
        // destroyed, or that went with their parent, are skipped.
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            if (IsWindow(*it))
                DestroyWindow(*it);
        // Empties the queue while the classes and the injected clock still exist, so that nothing
        // left over reaches the next test.
        Inject::Pump();
        UnregisterClassA("InputTestPlain", nullptr);
        UnregisterClassA("InputTestDoubleClicks", nullptr);
        Inject::RestoreClock();
        g_behaviour.clear();
    }
    // Remembers the window for TearDown, so a test need not destroy what it makes here.
    HWND Make(DWORD style, HWND parent, int x, int y, int w, int h, bool doubleClicks = false)
    {
        HWND hwnd = CreateWindowExA(0, doubleClicks ? "InputTestDoubleClicks" : "InputTestPlain", "", style, x, y, w, h,
                                    parent, nullptr, nullptr, nullptr);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    // Positions are relative to m_top's client area; add 100 to both for the screen coordinates
    // that the injector takes.
    HWND Child(int x, int y, int w, int h, DWORD extra = 0, bool doubleClicks = false)
    {
        return Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | extra, m_top, x, y, w, h, doubleClicks);
    }
    // Copies the records from first to last inclusive, keeping their order, so the result survives
    // a later clearing of g_seen.
    std::vector<Seen> Of(UINT first, UINT last) const
    {
        std::vector<Seen> result;
        for (const Seen& seen : g_seen)
            if (seen.message >= first && seen.message <= last)
                result.push_back(seen);
        return result;
    }
    std::vector<std::pair<HWND, UINT>> Messages(UINT first, UINT last) const
    {
        std::vector<std::pair<HWND, UINT>> result;
        for (const Seen& seen : Of(first, last))
            result.emplace_back(seen.hwnd, seen.message);
        return result;
    }
    HWND m_top = nullptr;
    std::vector<HWND> m_windows;
};

using Trace = std::vector<std::pair<HWND, UINT>>;

TEST_F(InputTest, TheWindowThatCapturesKeepsTheMouseAndGetsTheRelease)
{
    HWND a = Child(10, 10, 50, 50);
    HWND b = Child(100, 10, 50, 50);
    g_behaviour[a].captureOnPress = true;
    g_behaviour[a].releaseOnRelease = true;
    Inject::MoveMouse(130, 130); // (20, 20) in a
    Inject::PressButton();
    EXPECT_EQ(GetCapture(), a);
    Inject::MoveMouse(230, 130); // over b
    Inject::MoveMouse(105, 105); // left of and above a: negative client coordinates
    Inject::ReleaseButton();
    EXPECT_EQ(GetCapture(), nullptr);
    const Trace expected{
        {a, WM_MOUSEMOVE}, {a, WM_LBUTTONDOWN}, {a, WM_MOUSEMOVE}, {a, WM_MOUSEMOVE}, {a, WM_LBUTTONUP}};
    EXPECT_EQ(Messages(WM_MOUSEFIRST, WM_MOUSELAST), expected);
    const std::vector<Seen> moves = Of(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 3u);
    // Coordinates stay relative to a, whose origin is at screen 110: 230 - 110 = 120, and 105 -
    // 110 = -5. The latter needs the signed macros.
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 120);
    EXPECT_EQ(GET_X_LPARAM(moves[2].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(moves[2].lParam), -5);
    EXPECT_EQ(moves[1].wParam, MK_LBUTTON);
    // Comes from the ReleaseCapture that a calls while handling its own button release.
    const Trace changed{{a, WM_CAPTURECHANGED}};
    EXPECT_EQ(Messages(WM_CAPTURECHANGED, WM_CAPTURECHANGED), changed);
    // Without capture the next move goes where the pointer is.
    g_seen.clear();
    Inject::MoveMouse(230, 130);
    EXPECT_EQ(Messages(WM_MOUSEFIRST, WM_MOUSELAST), (Trace{{b, WM_MOUSEMOVE}}));
}

TEST_F(InputTest, HitTestingPassesTransparentAndDisabledWindowsToTheOneBelow)
{
    struct Case
    {
        LRESULT answer;
        bool disabled;
        int receiver; // 0 upper, 1 lower, 2 top-level, -1 none
    };
    const Case cases[] = {
        {HTCLIENT, false, 0}, {HTTRANSPARENT, false, 1}, {HTNOWHERE, false, -1},
        {HTERROR, false, -1}, {HTCLIENT, true, 1},
    };
    for (const Case& c : cases) {
        HWND upper = Child(10, 10, 60, 60);
        HWND lower = Child(20, 20, 60, 60);
        // Both windows cover (140, 140), so the raise fixes which of them is on top regardless of
        // creation order.
        SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        g_behaviour[upper].hitTest = c.answer;
        if (c.disabled)
            EnableWindow(upper, FALSE);
        g_seen.clear();
        Inject::Click(140, 140);
        const HWND receivers[] = {upper, lower, m_top};
        const Trace got = Messages(WM_LBUTTONDOWN, WM_LBUTTONUP);
        if (c.receiver < 0)
            EXPECT_TRUE(got.empty()) << c.answer;
        else
            EXPECT_EQ(got, (Trace{{receivers[c.receiver], WM_LBUTTONDOWN}, {receivers[c.receiver], WM_LBUTTONUP}}))
                << c.answer << " disabled " << c.disabled;
        // HTNOWHERE and HTERROR swallow the click, yet WindowFromPoint still names the upper
        // window. For a transparent or disabled one it names the lower, like the click.
        EXPECT_EQ(WindowFromPoint(POINT{140, 140}),
                  c.receiver < 0 ? (c.answer == HTTRANSPARENT ? lower : upper) : receivers[c.receiver]);
        DestroyWindow(upper);
        DestroyWindow(lower);
    }
    // No child is left at this point: inside the client area the parent itself is the answer,
    // outside it null.
    EXPECT_EQ(ChildWindowFromPoint(m_top, POINT{5, 5}), m_top);
    EXPECT_EQ(ChildWindowFromPoint(m_top, POINT{500, 5}), nullptr);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance)
{
    struct Case
    {
        bool classWants;
        ULONGLONG pause;
        int dx;
        bool expectDouble;
    };
    // The limits lie between 100 and 600 in time and between 2 and 3 pixels in distance. A class
    // without CS_DBLCLKS gets a second plain press even when both fit.
    const Case cases[] = {
        {true, 100, 0, true},  {true, 100, 2, true},   {true, 100, 3, false},
        {true, 600, 0, false}, {false, 100, 0, false},
    };
    for (const Case& c : cases) {
        HWND target = Child(10, 10, 100, 100, 0, c.classWants);
        // Long enough that this case's first click cannot pair with the last click of the case
        // before.
        Inject::AdvanceClock(10000);
        Inject::Click(150, 150);
        Inject::AdvanceClock(c.pause);
        // Drops the first click, so the trace holds the second press and its release.
        g_seen.clear();
        Inject::Click(150 + c.dx, 150);
        const Trace expected{{target, c.expectDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN}, {target, WM_LBUTTONUP}};
        EXPECT_EQ(Messages(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK), expected)
            << c.classWants << " " << c.pause << " " << c.dx;
        DestroyWindow(target);
    }
}

// The presses' own times decide, not when the thread read them: a host that calls the editor late hands it both
// clicks at once. The times wrap at 32 bits, as the X server's do; a press stamped before the last one is no double.
TEST_F(InputTest, ADoubleClickIsJudgedOnWhenThePressesHappened)
{
    struct Case
    {
        DWORD first, second;
        bool expectDouble;
    };
    // Differences are taken modulo 2^32: from 0xFFFFFF00 to 0x50 is 0x150 = 336, a double; to
    // 0x200 is 0x300 = 768, too late. From 5000 back to 4900 wraps to a huge value, so it is no
    // double either.
    const Case cases[] = {
        {5000, 5600, false},         {5000, 5300, true},  {0xFFFFFF00u, 0x50, true},
        {0xFFFFFF00u, 0x200, false}, {5000, 4900, false},
    };
    HWND target = Child(10, 10, 100, 100, 0, true);
    for (const Case& c : cases) {
        // (350, 250) is in m_top but outside target, which ends at 210, so it breaks any pairing
        // with the previous case.
        Inject::ClickHappenedAt(350, 250, c.first); // elsewhere: the next click is the first on target
        Inject::ClickHappenedAt(150, 150, c.first);
        g_seen.clear();
        Inject::ClickHappenedAt(150, 150, c.second);
        const Trace expected{{target, c.expectDouble ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN}, {target, WM_LBUTTONUP}};
        EXPECT_EQ(Messages(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK), expected) << c.first << " then " << c.second;
    }
}

TEST_F(InputTest, TheWheelGoesToTheWindowUnderThePointerInScreenCoordinates)
{
    HWND a = Child(10, 10, 50, 50);
    HWND b = Child(100, 10, 50, 50);
    // Puts the focus on the window that must not get the wheel, to show that the pointer decides.
    SetFocus(b);
    Inject::MoveMouse(130, 130); // over a, the focus on b
    g_seen.clear();
    Inject::TurnWheel(-1);
    std::vector<Seen> wheel = Of(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    // DefWindowProc hands it on to the parent.
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].hwnd, a);
    EXPECT_EQ(wheel[1].hwnd, m_top);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    // Unlike mouse moves, the wheel carries screen coordinates: 130 here, where a client
    // coordinate in a would be 20.
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 130);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 130);

    // Without any focus, and over a window that lets the mouse through to the one below.
    SetFocus(nullptr);
    g_behaviour[b].hitTest = HTTRANSPARENT;
    Inject::MoveMouse(220, 130); // over b
    g_seen.clear();
    Inject::TurnWheel(1);
    wheel = Of(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    // Below b lies m_top, which has no parent to hand the message to, hence a single record.
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0].hwnd, m_top);

    // A window holding the capture keeps the wheel wherever the pointer is.
    g_behaviour[b].hitTest = HTCLIENT;
    SetCapture(b);
    Inject::MoveMouse(130, 130);
    g_seen.clear();
    Inject::TurnWheel(1);
    wheel = Of(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    // Checks just the first receiver, as default handling may pass the message on to the parent.
    ASSERT_FALSE(wheel.empty());
    EXPECT_EQ(wheel[0].hwnd, b);
    ReleaseCapture();
}

TEST_F(InputTest, TrackedWindowsHearOfLeavingAndHovering)
{
    HWND a = Child(10, 10, 50, 50);
    HWND b = Child(100, 10, 50, 50);
    g_behaviour[a].track = TME_LEAVE | TME_HOVER;
    Inject::MoveMouse(120, 120);
    // This small move must not restart the hover time: the hover is still due a full
    // kDefaultHoverTime after the first move.
    Inject::MoveMouse(121, 121); // inside the hover rectangle
    Inject::AdvanceClock(kDefaultHoverTime - 1);
    EXPECT_TRUE(Of(WM_MOUSEHOVER, WM_MOUSEHOVER).empty());
    Inject::AdvanceClock(1);
    EXPECT_EQ(Messages(WM_MOUSEHOVER, WM_MOUSEHOVER), (Trace{{a, WM_MOUSEHOVER}}));
    // The hover has used up its half of the request; the leave half stays pending while the
    // pointer remains inside a.
    Inject::MoveMouse(125, 125);
    EXPECT_TRUE(Of(WM_MOUSELEAVE, WM_MOUSELEAVE).empty());
    Inject::MoveMouse(230, 130);
    // A second move outside must not report leaving again, since the request ended with the first
    // report.
    Inject::MoveMouse(231, 130);
    EXPECT_EQ(Messages(WM_MOUSELEAVE, WM_MOUSELEAVE), (Trace{{a, WM_MOUSELEAVE}}));
    // A request for a window the pointer is not over is answered at once.
    g_seen.clear();
    TRACKMOUSEEVENT request;
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = a;
    EXPECT_TRUE(TrackMouseEvent(&request));
    // The answer arrives through the queue, so it is recorded once the messages are pumped.
    Inject::Pump();
    EXPECT_EQ(Messages(WM_MOUSELEAVE, WM_MOUSELEAVE), (Trace{{a, WM_MOUSELEAVE}}));
    (void)b;
}

TEST_F(InputTest, TypedTextBecomesUtf16Characters)
{
    struct Case
    {
        const char* text;
        std::vector<WPARAM> units;
    };
    // The emoji is U+1F600: less 0x10000 that is 0xF600, whose upper ten bits give 0xD83D and
    // lower ten 0xDE00. It must arrive as two WM_CHAR messages in that order.
    const Case cases[] = {
        {"aZ!", {'a', 'Z', '!'}},
        {"\xC3\xA9", {0x00E9}},                 // é
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}}, // an emoji: a surrogate pair
    };
    HWND edit = Child(10, 10, 50, 50);
    SetFocus(edit);
    for (const Case& c : cases) {
        g_seen.clear();
        Inject::TypeText(c.text);
        std::vector<WPARAM> units;
        for (const Seen& seen : Of(WM_CHAR, WM_CHAR)) {
            EXPECT_EQ(seen.hwnd, edit);
            units.push_back(seen.wParam);
        }
        EXPECT_EQ(units, c.units) << c.text;
    }
    EXPECT_EQ(VkKeyScanA('a'), 'A');
    // The high byte holds the modifiers, 1 for Shift: '?' is Shift with the VK_OEM_2 key. A
    // character that no key gives returns -1.
    EXPECT_EQ(VkKeyScanA('?'), 0x100 | VK_OEM_2);
    EXPECT_EQ(VkKeyScanA(static_cast<char>(0xE9)), -1);
}

TEST_F(InputTest, KeyStateSystemKeysHotKeysAndAccelerators)
{
    HWND edit = Child(10, 10, 50, 50);
    SetFocus(edit);
    Inject::TypeKey(VK_CAPITAL);
    // The lowest bit is the toggle and the highest bit, which makes the value negative, means the
    // key is down.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1); // up, toggled
    Inject::PressKey(VK_LSHIFT);
    // Pressing the left Shift also has to show under the general VK_SHIFT, in GetKeyState and in
    // the keyboard array.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_LSHIFT), 0);
    BYTE keys[256];
    GetKeyboardState(keys);
    EXPECT_EQ(keys[VK_SHIFT] & 0x80, 0x80);
    Inject::ReleaseKey(VK_LSHIFT);
    // Switches Caps Lock off again so that the keys typed below are not affected by it.
    Inject::TypeKey(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);

    g_seen.clear();
    Inject::TypeKey('F', Inject::kAlt);
    // Alt itself produces the outer pair and F the inner messages. With Alt held the key gives
    // WM_SYSCHAR in place of WM_CHAR.
    const Trace system{
        {edit, WM_SYSKEYDOWN}, {edit, WM_SYSKEYDOWN}, {edit, WM_SYSCHAR}, {edit, WM_SYSKEYUP}, {edit, WM_SYSKEYUP}};
    EXPECT_EQ(Messages(WM_KEYFIRST, WM_KEYLAST), system);
    // Record 1 is the press of F; bit 29 of lParam says that Alt was down.
    EXPECT_TRUE(Of(WM_SYSKEYDOWN, WM_SYSKEYDOWN)[1].lParam & (1 << 29));

    ASSERT_TRUE(RegisterHotKey(edit, 7, MOD_CONTROL | MOD_SHIFT, 'K'));
    // The combination is taken, so a second registration fails even under another identifier.
    EXPECT_FALSE(RegisterHotKey(edit, 8, MOD_CONTROL | MOD_SHIFT, 'K'));
    g_seen.clear();
    Inject::TypeKey('K', Inject::kControl | Inject::kShift);
    const std::vector<Seen> hotKeys = Of(WM_HOTKEY, WM_HOTKEY);
    ASSERT_EQ(hotKeys.size(), 1u);
    EXPECT_EQ(hotKeys[0].wParam, 7u);
    // lParam carries the modifiers in its low word and the key in its high word; wParam is the
    // registered identifier.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(hotKeys[0].lParam)), MOD_CONTROL | MOD_SHIFT);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(hotKeys[0].lParam)), 'K');
    EXPECT_TRUE(UnregisterHotKey(edit, 7));

    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', 16200}, {FVIRTKEY | FCONTROL | FSHIFT, 'S', 16201}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    ASSERT_NE(table, nullptr);
    std::vector<WPARAM> commands;
    // Stands in for a message loop: the key message is rebuilt and offered to the table while the
    // modifiers are still held, and a match sends WM_COMMAND to m_top.
    g_behaviour[edit].onMessage = [&](HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_KEYDOWN) {
            MSG msg;
            msg.hwnd = edit;
            msg.message = message;
            msg.wParam = wParam;
            TranslateAcceleratorA(m_top, table, &msg);
        }
    };
    g_behaviour[m_top].onMessage = [&](HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
    };
    Inject::TypeKey('S', Inject::kControl);
    Inject::TypeKey('S', Inject::kControl | Inject::kShift);
    Inject::TypeKey('S');
    // Modifiers must match exactly: Ctrl+Shift+S gives 16201 without 16200, and a bare S gives
    // nothing. The 1 in the high word marks a command from an accelerator.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(16200, 1), MAKEWPARAM(16201, 1)}));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

// A key belongs to the window that has the focus when the key is taken from the queue: of one batch read from the
// display, the key before a click goes to the window focused then, the key after it to the window the click
// focused, also when the window that had the focus closes on losing it.
TEST_F(InputTest, KeysReadWithAFocusingClickGoToTheWindowTheClickFocused)
{
    // The windows are made anew in both rounds, because a does not survive the second.
    for (const bool closesOnLosingTheFocus : {false, true}) {
        HWND a = Child(10, 10, 50, 50);
        HWND b = Child(100, 10, 50, 50);
        SetFocus(a);
        g_behaviour[b].onMessage = [b](HWND, UINT message, WPARAM, LPARAM) {
            if (message == WM_LBUTTONDOWN)
                SetFocus(b);
        };
        if (closesOnLosingTheFocus)
            g_behaviour[a].onMessage = [a](HWND, UINT message, WPARAM, LPARAM) {
                // Destroys a in the middle of the SetFocus(b) that sent this message, so the focus
                // change has to cope with its old window vanishing.
                if (message == WM_KILLFOCUS)
                    DestroyWindow(a);
            };
        g_seen.clear();
        const POINT overB{230, 130};
        // The raw calls queue their input without dispatching it, so the whole batch is waiting
        // when Pump starts. The injector's typing helpers would not give that batch.
        Detail::RawKeyEvent('A', 'A', true, false, nullptr);
        Detail::RawKeyEvent('A', 'A', false, false, nullptr);
        Detail::RawMouseMove(overB);
        Detail::RawMouseButton(overB, MouseButton::Left, true);
        Detail::RawMouseButton(overB, MouseButton::Left, false);
        Detail::RawKeyEvent('B', 'B', true, false, nullptr);
        Detail::RawKeyEvent('B', 'B', false, false, nullptr);
        Inject::Pump();
        const Trace expected{{a, WM_KEYDOWN}, {a, WM_CHAR}, {a, WM_KEYUP},
                             {b, WM_KEYDOWN}, {b, WM_CHAR}, {b, WM_KEYUP}};
        EXPECT_EQ(Messages(WM_KEYFIRST, WM_KEYLAST), expected) << "closes: " << closesOnLosingTheFocus;
        EXPECT_EQ(GetFocus(), b);
        EXPECT_EQ(IsWindow(a) == FALSE, closesOnLosingTheFocus);
        // The callbacks go first, so the destruction below cannot trigger them and the next round
        // starts without entries for old handles.
        g_behaviour.clear();
        DestroyWindow(b);
        if (IsWindow(a))
            DestroyWindow(a);
    }
}

TEST_F(InputTest, FocusMovesWithSetFocusActivationAndClicks)
{
    HWND a = Child(10, 10, 50, 50);
    HWND b = Child(100, 10, 50, 50);
    HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 600, 100, 100, 100);
    SetActiveWindow(other);
    g_seen.clear();
    // Focusing a child of an inactive window activates the window first.
    SetFocus(a);
    EXPECT_EQ(GetActiveWindow(), m_top);
    EXPECT_EQ(GetFocus(), a);
    // Activation focuses the top-level window before the child gets the focus, so m_top gains and
    // loses it in between.
    const Trace expected{{other, WM_KILLFOCUS}, {m_top, WM_SETFOCUS}, {m_top, WM_KILLFOCUS}, {a, WM_SETFOCUS}};
    EXPECT_EQ(Messages(WM_SETFOCUS, WM_KILLFOCUS), expected);
    const std::vector<Seen> kill = Of(WM_KILLFOCUS, WM_KILLFOCUS);
    // WM_KILLFOCUS names the window that receives the focus: the last one, sent to m_top, names a.
    EXPECT_EQ(reinterpret_cast<HWND>(kill.back().wParam), a);
    EXPECT_EQ(SetFocus(b), a);
    // Disabling the focus window takes the focus away.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    // A click in an inactive window activates it by WM_MOUSEACTIVATE and focuses it.
    g_seen.clear();
    Inject::Click(650, 150);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(Messages(WM_MOUSEACTIVATE, WM_MOUSEACTIVATE), (Trace{{other, WM_MOUSEACTIVATE}}));
}

TEST_F(InputTest, TabWalksTabStopsWithWrap)
{
    HWND first = Child(0, 0, 10, 10, WS_TABSTOP);
    Child(20, 0, 10, 10); // no tab stop
    HWND disabled = Child(40, 0, 10, 10, WS_TABSTOP);
    HWND hidden = Child(60, 0, 10, 10, WS_TABSTOP);
    HWND group = Child(80, 0, 50, 50);
    // Lets the search go into the group: nested is visited between first and last although the
    // group itself is no tab stop.
    SetWindowLongA(group, GWL_EXSTYLE, static_cast<LONG>(WS_EX_CONTROLPARENT));
    HWND nested = Make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, group, 0, 0, 10, 10);
    HWND last = Child(140, 0, 10, 10, WS_TABSTOP);
    EnableWindow(disabled, FALSE);
    ShowWindow(hidden, SW_HIDE);
    const HWND forward[] = {first, nested, last, first};
    // Null starts the walk from the beginning. Each answer becomes the next starting point, and
    // the forward walk ends on first, so the backward walk opens by wrapping to last.
    HWND at = nullptr;
    for (HWND expected : forward)
        EXPECT_EQ(at = GetNextDlgTabItem(m_top, at, FALSE), expected);
    const HWND backward[] = {last, nested, first, last};
    for (HWND expected : backward)
        EXPECT_EQ(at = GetNextDlgTabItem(m_top, at, TRUE), expected);
}

// Ends a blocked test instead of hanging it: closes the window when the test has not finished in time.
class Watchdog
{
public:
    explicit Watchdog(HWND window)
        : m_thread([this, window] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // Waits in real time, not on the injected clock. The predicate covers both a wakeup
              // without cause and a test that finished before the wait began.
              if (!m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; }))
                  PostMessageW(window, WM_CLOSE, 0, 0);
          })
    {
    }
    ~Watchdog()
    {
        {
            // Setting the flag under the lock keeps the change from slipping in between the
            // thread's check and its going to sleep, which would lose the notification.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        // The thread uses the members above, so it has to end before they are destroyed.
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Must stay the last member: the thread starts during construction and uses the mutex,
    // condition and flag at once, so they have to exist by then.
    std::thread m_thread;
};

TEST_F(InputTest, AModalLoopStartedByAClickEndsByAClickInsideAndEnablesItsOwner)
{
    HWND button = Child(10, 10, 50, 50);
    HWND dialog = Make(WS_POPUP | WS_VISIBLE, m_top, 400, 400, 100, 100);
    bool running = false;
    bool ran = false;
    Watchdog watchdog(dialog);
    // The loop runs until this flag is false; the press inside the dialog is what clears it.
    g_behaviour[dialog].onMessage = [&](HWND, UINT message, WPARAM, LPARAM) {
        if (message == WM_LBUTTONDOWN)
            running = false;
    };
    // The second click arrives while the loop runs, as the display would deliver it.
    g_behaviour[button].onMessage = [&](HWND, UINT message, WPARAM, LPARAM) {
        if (message == WM_USER + 1)
            Inject::Click(450, 450);
        // The flag keeps a further press on the button from starting a second loop.
        if (message == WM_LBUTTONDOWN && !ran) {
            ran = true;
            running = true;
            // Must be posted before the loop starts, since RunModalLoop does not return until the
            // click has come. The loop itself then dispatches this message.
            PostMessageW(button, WM_USER + 1, 0, 0);
            RunModalLoop(dialog, &running, true);
        }
    };
    Inject::Click(130, 130);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(running);
    // Still there, so the click ended the loop and not the watchdog's WM_CLOSE.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(m_top));
    const std::vector<Seen> enables = Of(WM_ENABLE, WM_ENABLE);
    // The owner is disabled once when the loop starts and enabled once when it ends.
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(enables[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetFocus(), m_top);
    // The loop gives way to a quit request and keeps it for the outer loop.
    running = true;
    PostQuitMessage(3);
    // Returns although running is still true, because of the quit message waiting in the queue.
    RunModalLoop(dialog, &running, false);
    MSG msg;
    // Takes the quit message out as well, so TearDown's pump does not meet it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(InputTest, WaitsReturnForReadyDescriptorsAndTheQueue)
{
    Inject::Pump(); // the new window's first paint
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // A timeout of 0 just looks: the pipe is empty and the queue was drained above.
    EXPECT_EQ(MsgWaitForMultipleDescriptors(1, pipeEnds, 0), WAIT_TIMEOUT);
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    EXPECT_EQ(MsgWaitForMultipleDescriptors(1, pipeEnds, 1000), WAIT_OBJECT_0);
    PostMessageW(m_top, WM_USER, 0, 0);
    char byte;
    // Emptying the pipe leaves the posted message as the sole reason to wake. The queue is
    // reported as the index after the descriptors, here WAIT_OBJECT_0 + 1.
    ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
    EXPECT_EQ(MsgWaitForMultipleDescriptors(1, pipeEnds, 1000), WAIT_OBJECT_0 + 1);

    // A thread's wait source (the display connection) is polled by every wait and turned into messages.
    Inject::Pump();
    struct Source
    {
        int descriptor;
        HWND window;
        int calls = 0;
    } source{pipeEnds[0], m_top};
    Detail::SetThreadWaitSource(
        pipeEnds[0],
        [](void* context) {
            auto* s = static_cast<Source*>(context);
            char b;
            // Taking the byte matters: while it stays in the pipe the descriptor keeps reporting
            // ready.
            if (read(s->descriptor, &b, 1) == 1)
                PostMessageW(s->window, WM_USER + 5, 0, 0);
            s->calls++;
        },
        &source);
    ASSERT_EQ(write(pipeEnds[1], "y", 1), 1);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(source.calls, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5u);
    // Detached before the pipe is closed and source goes out of scope, as later waits, such as
    // those of other tests, would still use both.
    Detail::SetThreadWaitSource(-1, nullptr, nullptr);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST_F(InputTest, ScrollInformationIsClamped)
{
    struct Case
    {
        int minimum, maximum;
        UINT page;
        int position;
        UINT expectedPage;
        int expectedPosition;
    };
    // The page is limited to maximum - minimum + 1 and the position to maximum - page + 1: with 0
    // to 100 and page 10, position 95 becomes 91. Page 500 shrinks to 101, which leaves 0 as the
    // one position. Page 0 lets the position reach the maximum, so 30 becomes 20.
    const Case cases[] = {
        {0, 100, 10, 50, 10, 50},  {0, 100, 10, 95, 10, 91}, {0, 100, 10, -5, 10, 0},
        {0, 100, 500, 20, 101, 0}, {10, 20, 0, 30, 0, 20},
    };
    for (const Case& c : cases) {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMin = c.minimum;
        info.nMax = c.maximum;
        info.nPage = c.page;
        info.nPos = c.position;
        EXPECT_EQ(SetScrollInfo(m_top, SB_VERT, &info, TRUE), c.expectedPosition);
        SCROLLINFO read;
        read.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(m_top, SB_VERT, &read));
        EXPECT_EQ(read.nPage, c.expectedPage);
        EXPECT_EQ(read.nPos, c.expectedPosition);
    }
    // Returns the position before the change, the 20 left by the last case; 15 fits that case's
    // range of 10 to 20.
    EXPECT_EQ(SetScrollPos(m_top, SB_VERT, 15, FALSE), 20);
    EXPECT_EQ(GetScrollPos(m_top, SB_VERT), 15);
    // The bar number is not a valid one, so the call fails with nothing to fill in.
    EXPECT_FALSE(GetScrollInfo(m_top, 7, nullptr));
    ShowScrollBar(m_top, SB_BOTH, TRUE);
    EXPECT_EQ(GetWindowLongA(m_top, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
}

TEST_F(InputTest, DpiFunctionsAreFoundByNameAndFollowTheMonitor)
{
    const char* const user32[] = {"SetThreadDpiAwarenessContext",
                                  "GetDpiForWindow",
                                  "GetWindowDpiAwarenessContext",
                                  "GetThreadDpiAwarenessContext",
                                  "GetAwarenessFromDpiAwarenessContext",
                                  "AdjustWindowRectExForDpi",
                                  "AreDpiAwarenessContextsEqual",
                                  "EnableNonClientDpiScaling",
                                  "GetSystemMetricsForDpi",
                                  "SetProcessDpiAwarenessContext"};
    const char* const shcore[] = {"SetProcessDpiAwareness", "GetProcessDpiAwareness", "GetDpiForMonitor"};
    for (const char* name : user32)
        EXPECT_NE(GetProcAddress(GetModuleHandleA("user32.dll"), name), nullptr) << name;
    for (const char* name : shcore)
        EXPECT_NE(GetProcAddress(GetModuleHandleA("SHCore.dll"), name), nullptr) << name;
    // Names are looked up per module: this function belongs to SHCore.dll, so user32.dll must not
    // offer it.
    EXPECT_EQ(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForMonitor"), nullptr);
    EXPECT_EQ(GetModuleHandleA("comdlg32.dll"), nullptr);

    // A window takes the awareness its thread has when it is created, so the context is switched
    // between the Make calls and restored afterwards.
    const DPI_AWARENESS_CONTEXT previous = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND aware = Make(WS_OVERLAPPEDWINDOW, nullptr, 0, 0, 200, 100);
    HWND child = Make(WS_CHILD, aware, 0, 0, 10, 10);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    HWND unaware = Make(WS_OVERLAPPEDWINDOW, nullptr, 0, 0, 200, 100);
    SetThreadDpiAwarenessContext(previous);
    g_seen.clear();
    Detail::SetMonitorDpi(144);
    EXPECT_EQ(GetDpiForWindow(aware), 144u);
    EXPECT_EQ(GetDpiForWindow(unaware), 96u);
    // The drag distance scales with the resolution: 4 at 96 becomes 4 * 144 / 96 = 6.
    EXPECT_EQ(GetSystemMetricsForDpi(SM_CXDRAG, 144), 6);
    // The aware window is asked for its size first, then told, and its child hears afterwards. The
    // unaware window and m_top get none of these. A WM_DPICHANGED_BEFOREPARENT would not show, as
    // Recorded leaves it out.
    const Trace expected{{aware, WM_GETDPISCALEDSIZE}, {aware, WM_DPICHANGED}, {child, WM_DPICHANGED_AFTERPARENT}};
    EXPECT_EQ(Messages(WM_DPICHANGED, WM_GETDPISCALEDSIZE), expected);
    const std::vector<Seen> changed = Of(WM_DPICHANGED, WM_DPICHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(LOWORD(changed[0].wParam), 144);
    // The monitor's value is not tied to the windows of this test, so it is put back for the tests
    // that follow.
    Detail::SetMonitorDpi(96);
}

} // namespace
