// Real input through XTest: clicks reach the window under the pointer (HTTRANSPARENT passes them on),
// capture holds across a drag, the wheel, keys with the layout's text ("é" included), and X focus
// into the layer's focus.
#include "X11TestSupport.h"

#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Mouse.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace X11Test;

namespace {

short X(LPARAM lParam)
{
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
}

short Y(LPARAM lParam)
{
    return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
}

class InputTest : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (!m_display)
            return;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
        // Clicks take the focus; capture follows the left button.
        Hook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, bool*) -> LRESULT {
            if (message == WM_LBUTTONDOWN) {
                SetFocus(hwnd);
                SetCapture(hwnd);
            } else if (message == WM_LBUTTONUP) {
                ReleaseCapture();
            }
            return 0;
        };
        m_host = MakeHost(100, 100, 300, 200);
        m_wrapper = Wrap(m_host);
        m_root = Make(m_wrapper, 0, 0, 300, 200, kRed, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
        // Above the target in z-order, but transparent to the mouse.
        m_glass = Make(m_root, 80, 60, 60, 40, 0);
        m_target = Make(m_root, 50, 50, 60, 40, kGreen);
        ASSERT_TRUE(PixelBecomes(m_host, 55, 55, kGreen));
    }

    void MovePointer(int x, int y)
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XSync(m_display, False);
    }

    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    void Key(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    void Tap(KeySym keysym)
    {
        Key(keysym, true);
        Key(keysym, false);
    }

    bool Received(HWND hwnd, UINT message, int count = 1)
    {
        return PumpUntil([&] { return Count(hwnd, message) >= count; });
    }

    const Logged* Last(HWND hwnd, UINT message)
    {
        for (auto it = Log().rbegin(); it != Log().rend(); ++it)
            if (it->hwnd == hwnd && it->message == message)
                return &*it;
        return nullptr;
    }

    void ClickTarget()
    {
        MovePointer(100 + 90, 100 + 70);
        Button(1, true);
        Button(1, false);
        ASSERT_TRUE(Received(m_target, WM_LBUTTONUP));
    }

    ::Window m_host = 0;
    HWND m_wrapper = nullptr, m_root = nullptr, m_glass = nullptr, m_target = nullptr;
};

TEST_F(InputTest, AClickPassesTransparentWindowsAndCaptureHoldsAcrossADrag)
{
    // Inside both the transparent window and the target below it.
    MovePointer(100 + 90, 100 + 70);
    Button(1, true);
    ASSERT_TRUE(Received(m_target, WM_LBUTTONDOWN));
    const Logged* down = Last(m_target, WM_LBUTTONDOWN);
    EXPECT_EQ(X(down->lParam), 40);
    EXPECT_EQ(Y(down->lParam), 20);
    EXPECT_EQ(Count(m_glass, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(GetCapture(), m_target);

    // Over the root, then outside our window altogether: the target still hears the pointer.
    MovePointer(100 + 250, 100 + 150);
    ASSERT_TRUE(PumpUntil([&] {
        const Logged* move = Last(m_target, WM_MOUSEMOVE);
        return move && X(move->lParam) == 200 && Y(move->lParam) == 100;
    }));
    MovePointer(700, 600);
    ASSERT_TRUE(PumpUntil([&] {
        const Logged* move = Last(m_target, WM_MOUSEMOVE);
        return move && X(move->lParam) == 700 - 150 && Y(move->lParam) == 600 - 150;
    }));
    EXPECT_EQ(Count(m_root, WM_MOUSEMOVE), 0);
    Button(1, false);
    ASSERT_TRUE(Received(m_target, WM_LBUTTONUP));
    EXPECT_EQ(GetCapture(), nullptr);

    // Without capture the root has the pointer again; the wheel turns one notch at a time.
    MovePointer(100 + 250, 100 + 150);
    ASSERT_TRUE(Received(m_root, WM_MOUSEMOVE));
    Button(4, true);
    Button(4, false);
    Button(5, true);
    Button(5, false);
    // The window under the pointer hears it, not the focus window, as on the X11 desktop.
    ASSERT_TRUE(Received(m_root, WM_MOUSEWHEEL, 2));
    EXPECT_EQ(Count(m_target, WM_MOUSEWHEEL), 0);
    std::vector<short> deltas;
    for (const Logged& entry : Log())
        if (entry.hwnd == m_root && entry.message == WM_MOUSEWHEEL)
            deltas.push_back(GET_WHEEL_DELTA_WPARAM(entry.wParam));
    EXPECT_EQ(deltas, (std::vector<short>{WHEEL_DELTA, -WHEEL_DELTA}));
}

TEST_F(InputTest, KeysReachTheFocusWithTheLayoutsText)
{
    ClickTarget();
    ASSERT_EQ(GetFocus(), m_target);
    Log().clear();

    Tap(XK_Tab);
    ASSERT_TRUE(Received(m_target, WM_KEYUP));
    EXPECT_EQ(Last(m_target, WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_TAB));
    ASSERT_NE(Last(m_target, WM_CHAR), nullptr);
    EXPECT_EQ(Last(m_target, WM_CHAR)->wParam, static_cast<WPARAM>('\t'));

    Log().clear();
    Key(XK_Shift_L, true);
    Tap(XK_a);
    Key(XK_Shift_L, false);
    ASSERT_TRUE(Received(m_target, WM_KEYUP, 2));
    EXPECT_EQ(Last(m_target, WM_CHAR)->wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);

    // "é" on a key of its own, as a French layout has it.
    int minimum = 0, maximum = 0;
    XDisplayKeycodes(m_display, &minimum, &maximum);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minimum), maximum - minimum + 1, &perCode);
    int spare = 0;
    for (int code = maximum; code >= minimum && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minimum) * perCode + i] == NoSymbol;
        if (empty)
            spare = code;
    }
    XFree(map);
    ASSERT_NE(spare, 0);
    KeySym eacute[2] = {XK_eacute, XK_Eacute};
    XChangeKeyboardMapping(m_display, spare, 2, eacute, 1);
    XSync(m_display, False);
    Log().clear();
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(spare), True, CurrentTime);
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(spare), False, CurrentTime);
    XSync(m_display, False);
    const bool typed = Received(m_target, WM_CHAR);
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(m_display, spare, 2, none, 1);
    XSync(m_display, False);
    ASSERT_TRUE(typed);
    EXPECT_EQ(Last(m_target, WM_CHAR)->wParam, static_cast<WPARAM>(0x00E9));
}

TEST_F(InputTest, XFocusLeavingAndComingBackMovesTheLayersFocus)
{
    ClickTarget();
    ASSERT_EQ(GetFocus(), m_target);
    Log().clear();
    // The host takes the keyboard for its own window, then gives it back.
    XSetInputFocus(m_display, m_host, RevertToParent, CurrentTime);
    XSync(m_display, False);
    ASSERT_TRUE(Received(m_target, WM_KILLFOCUS));
    EXPECT_EQ(GetFocus(), nullptr);
    XSetInputFocus(m_display, static_cast<::Window>(X11::XWindowOf(m_root)), RevertToParent, CurrentTime);
    XSync(m_display, False);
    const bool back = Received(m_target, WM_SETFOCUS);
    ASSERT_TRUE(back);
    EXPECT_EQ(GetFocus(), m_target);
}

} // namespace
