// Semantics of the window layer's core on one thread: message order, classes, procedures, longs,
// properties, relations, geometry, the queue and timers.
#include "platform/win/Window.h"
#include "platform/win/MessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Tessik::Win;

namespace {

// Drives the window layer on a single thread and checks what it returns and which messages it
// sends. The fixture registers a class whose procedure, RecordingProc, appends selected messages
// to g_events, and tests compare that list with an expected one, often after clearing it to leave
// out the creation messages. Answers to the creation messages come from globals, so a test sets
// them before calling Make and SetUp puts them back. Make keeps the handles it gets, which lets
// TearDown destroy leftover windows and empty the queue before the next test.
struct Event
{
    HWND hwnd;
    UINT message;
    // Lets whole event lists be compared with EXPECT_EQ. The parameters are not stored, so a
    // WM_ACTIVATE that gains activation equals one that loses it.
    bool operator==(const Event& other) const { return hwnd == other.hwnd && message == other.message; }
};

std::vector<Event> g_events;
LRESULT g_createAnswer = 0;
LRESULT g_ncCreateAnswer = TRUE;

// Messages outside this list still reach DefWindowProcA but stay out of g_events. Adding one here
// changes the exact lists that the tests expect.
bool IsRecorded(UINT message)
{
    return message == WM_NCCREATE || message == WM_CREATE || message == WM_SIZE || message == WM_MOVE ||
           message == WM_SHOWWINDOW || message == WM_DESTROY || message == WM_NCDESTROY || message == WM_ENABLE ||
           message == WM_ACTIVATE || message >= WM_USER;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recording comes before any answer, so a refused creation still leaves its messages in the
    // list.
    if (IsRecorded(message))
        g_events.push_back({hwnd, message});
    // With the normal answer TRUE the message falls through to DefWindowProcA; another value is
    // returned at once and skips the default handling.
    if (message == WM_NCCREATE && g_ncCreateAnswer != TRUE)
        return g_ncCreateAnswer;
    if (message == WM_CREATE)
        return g_createAnswer;
    // An answer computed from wParam shows that the sender's value arrived and the result came
    // back: 4 gives 5.
    if (message == WM_USER + 1)
        return static_cast<LRESULT>(wParam + 1);
    if (message == WM_USER + 9) {
        // Destroyed from inside one of its own messages.
        DestroyWindow(hwnd);
        // The handle must already be invalid while this procedure is still running for it; 7
        // reports that to the sender.
        return IsWindow(hwnd) ? 0 : 7;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Made-up module handles that only have to differ from one another: Instance(1) is 0x1000 and
// Instance(2) is 0x2000.
HINSTANCE Instance(int n)
{
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000 * n));
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        g_createAnswer = 0;
        g_ncCreateAnswer = TRUE;
        WNDCLASSEXA record;
        record.cbSize = sizeof record;
        record.lpfnWndProc = RecordingProc;
        record.hInstance = Instance(1);
        record.lpszClassName = "TestRecordingClass";
        RegisterClassExA(&record);
    }
    void TearDown() override
    {
        // Restored here, not at the end of a test body, so a failing assertion cannot leak the fake clock.
        SetTickSource(nullptr);
        // Some of these handles may be gone by now, destroyed by the test or together with their
        // parent, hence the IsWindow check.
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        // The queue belongs to the thread, not to the fixture, so a message left here would turn
        // up in the next test.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Has to follow the destruction of the windows, because a class that still has windows
        // refuses to be unregistered.
        UnregisterClassA("TestRecordingClass", Instance(1));
    }
    // Without WS_CHILD the parent argument names an owner instead. A failed creation is stored and
    // returned as nullptr, which the refusal tests rely on.
    HWND Make(DWORD style = 0, HWND parent = nullptr, int x = 0, int y = 0, int w = 10, int h = 10)
    {
        HWND hwnd =
            CreateWindowExA(0, "TestRecordingClass", "title", style, x, y, w, h, parent, nullptr, Instance(1), nullptr);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> m_windows;
};

TEST_F(WindowTest, CreationAndDestructionFollowTheWin32Order)
{
    HWND parent = Make(WS_VISIBLE);
    HWND child = Make(WS_CHILD, parent);
    HWND owned = Make(WS_POPUP, child); // owned by the root of child
    ASSERT_TRUE(parent && child && owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    // Just the parent has WS_VISIBLE, so it alone gets WM_SHOWWINDOW. The size and move messages
    // follow a successful WM_CREATE.
    const std::vector<Event> creation{
        {parent, WM_NCCREATE}, {parent, WM_CREATE}, {parent, WM_SIZE}, {parent, WM_MOVE}, {parent, WM_SHOWWINDOW},
        {child, WM_NCCREATE},  {child, WM_CREATE},  {child, WM_SIZE},  {child, WM_MOVE},  {owned, WM_NCCREATE},
        {owned, WM_CREATE},    {owned, WM_SIZE},    {owned, WM_MOVE}};
    EXPECT_EQ(g_events, creation);
    EXPECT_TRUE(IsWindowVisible(parent));
    g_events.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // The owned window goes completely before the parent hears anything. The parent's WM_DESTROY
    // then precedes the child's, but its WM_NCDESTROY waits until the child is finished.
    const std::vector<Event> destruction{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {parent, WM_DESTROY},
                                         {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(g_events, destruction);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowTest, CreateAnswersCanRefuseTheWindow)
{
    // Refusing in WM_CREATE still runs both destruction messages, and no WM_SIZE or WM_MOVE is
    // sent, which makes four events.
    g_createAnswer = -1;
    EXPECT_EQ(Make(), nullptr);
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[0].message, WM_NCCREATE);
    EXPECT_EQ(g_events[1].message, WM_CREATE);
    EXPECT_EQ(g_events[2].message, WM_DESTROY);
    EXPECT_EQ(g_events[3].message, WM_NCDESTROY);
    // Make returned nullptr, so the recorded event is the one place to find the handle that was
    // valid during creation.
    EXPECT_FALSE(IsWindow(g_events[0].hwnd));

    g_events.clear();
    g_createAnswer = 0;
    // Refusing one step earlier skips WM_CREATE and also WM_DESTROY: just WM_NCCREATE and
    // WM_NCDESTROY remain.
    g_ncCreateAnswer = FALSE;
    EXPECT_EQ(Make(), nullptr);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].message, WM_NCDESTROY);
}

TEST_F(WindowTest, ChildNeedsAParentAndAKnownClass)
{
    EXPECT_EQ(Make(WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, Instance(1), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // Classes belong to a module instance.
    EXPECT_EQ(CreateWindowExA(0, "TestRecordingClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, Instance(2), nullptr),
              nullptr);
}

TEST_F(WindowTest, ClassesRegisterOncePerNameAndModule)
{
    WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = DefWindowProcA;
    record.hInstance = Instance(1);
    // Same name as the fixture's class in another case: names are compared without regard to case,
    // so this counts as a duplicate.
    record.lpszClassName = "testrecordingCLASS";
    EXPECT_EQ(RegisterClassExA(&record), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // The key is name plus module, so the record refused for Instance(1) is accepted for
    // Instance(2).
    record.hInstance = Instance(2);
    EXPECT_NE(RegisterClassExA(&record), 0);
    EXPECT_TRUE(UnregisterClassA("TESTRECORDINGCLASS", Instance(2)));
    EXPECT_FALSE(UnregisterClassA("TESTRECORDINGCLASS", Instance(2)));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);

    // One living window is enough to keep its class registered.
    HWND hwnd = Make();
    EXPECT_FALSE(UnregisterClassA("TestRecordingClass", Instance(1)));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    char name[64];
    // The result counts the characters without the terminating zero, and the name comes back in
    // the spelling it was registered with.
    EXPECT_EQ(GetClassNameA(hwnd, name, sizeof name), 18);
    EXPECT_STREQ(name, "TestRecordingClass");
    // The size field is checked: a record that was accepted before is refused once its size is
    // zero.
    record.cbSize = 0;
    EXPECT_EQ(RegisterClassExA(&record), 0);
}

LRESULT g_subclassCalls = 0;
WNDPROC g_previous = nullptr;
// Multiplies the result of whatever message passes through, so a tenfold answer proves that both
// procedures ran: 4 becomes 5 in RecordingProc and 50 here.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        ++g_subclassCalls;
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam) * 10;
}

TEST_F(WindowTest, SubclassingReplacesAndChainsTheProcedure)
{
    HWND hwnd = Make();
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 4, 0), 5);
    // The call that installs the new procedure returns the old one. SubclassProc chains through
    // g_previous, so it has to be stored before the next message is sent.
    g_previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_previous, RecordingProc);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 4, 0), 50);
    EXPECT_EQ(g_subclassCalls, 1);
    // Putting the old procedure back also means that the messages of TearDown go straight to
    // RecordingProc.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 4, 0), 5);
}

TEST_F(WindowTest, LongsPropertiesAndText)
{
    HWND hwnd = Make(WS_CHILD | WS_TABSTOP, Make());
    // The setter returns the previous value, which is 0 for a window whose user data was not set
    // before.
    EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 42);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), WS_CHILD | WS_TABSTOP);
    // Layered attributes are accepted only while WS_EX_LAYERED is set; clearing the extended style
    // below makes the same call fail.
    SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED));
    EXPECT_TRUE(SetLayeredWindowAttributes(hwnd, 0, 127, LWA_ALPHA));
    BYTE alpha = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 127);
    SetWindowLongA(hwnd, GWL_EXSTYLE, 0);
    EXPECT_FALSE(SetLayeredWindowAttributes(hwnd, 0, 127, LWA_ALPHA));
    // 0 is also a valid stored value, so the last error is what tells a bad index from an empty
    // slot.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, 1234), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    int a = 0, b = 0;
    EXPECT_TRUE(SetPropA(hwnd, "Widget::Ptr", &a));
    const ATOM atom = GlobalAddAtomA("Other::Ptr");
    // A property set through an atom and one set through its name share the same key, so this one
    // is found below as "other::ptr", again without regard to case.
    EXPECT_TRUE(SetPropA(hwnd, MAKEINTATOM(atom), &b));
    EXPECT_EQ(GetPropA(hwnd, "WIDGET::PTR"), &a);
    EXPECT_EQ(GetPropA(hwnd, "other::ptr"), &b);
    EXPECT_EQ(RemovePropA(hwnd, "Widget::Ptr"), &a);
    EXPECT_EQ(GetPropA(hwnd, "Widget::Ptr"), nullptr);
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);

    EXPECT_EQ(GetWindowTextLengthA(hwnd), 5);
    EXPECT_TRUE(SetWindowTextA(hwnd, "Grüße"));
    char text[4];
    // Text is cut by bytes, not by characters. Four bytes hold G, r, the first byte of the
    // two-byte ü and the terminating zero, so the result is 3.
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 3);
    EXPECT_STREQ(text, "Gr\xC3");
}

TEST_F(WindowTest, AtomsAreSharedAndCounted)
{
    const ATOM a = GlobalAddAtomA("Shared");
    EXPECT_GE(a, 0xC000);
    // Adding the name again in another case returns the same atom and raises its count to two.
    // That is why the first delete below leaves it findable and the second removes it.
    EXPECT_EQ(GlobalAddAtomA("SHARED"), a);
    EXPECT_EQ(GlobalFindAtomA("shared"), a);
    // A name made of # and digits stands for the integer atom with that number.
    EXPECT_EQ(GlobalAddAtomA("#123"), 123);
    char name[16];
    // The atom keeps the spelling of the first add, although "SHARED" was added later.
    EXPECT_EQ(GlobalGetAtomNameA(a, name, sizeof name), 6u);
    EXPECT_STREQ(name, "Shared");
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("Shared"), a);
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("Shared"), 0);
}

TEST_F(WindowTest, RelationsAndZOrder)
{
    HWND parent = Make();
    HWND first = Make(WS_CHILD, parent);
    HWND second = Make(WS_CHILD, parent);
    HWND third = Make(WS_CHILD, parent);
    // Children in creation order from the top; new ones go to the bottom.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(parent, GW_CHILD) ? GetWindow(first, GW_HWNDLAST) : nullptr, third);
    EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);
    EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), nullptr);
    // The flags leave position and size alone, so this changes just the order, from first, second,
    // third to third, first, second.
    EXPECT_TRUE(SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(parent, GW_CHILD), third);
    // The second argument names the window to be placed behind: the order becomes first, second,
    // third again.
    EXPECT_TRUE(SetWindowPos(third, second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third);
    // Now the order is second, third, first, which makes first the last of its siblings.
    EXPECT_TRUE(SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(first, GW_HWNDFIRST), second);
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), first);

    EXPECT_EQ(GetParent(first), parent);
    EXPECT_TRUE(IsChild(parent, first));
    HWND popup = Make(WS_POPUP, first);
    // Both windows name a child as their parent and end up owned by its root, but GetParent
    // reports the owner for the popup alone.
    HWND overlapped = Make(0, first);
    EXPECT_EQ(GetParent(popup), parent); // a popup's parent is its owner
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(GetWindow(overlapped, GW_OWNER), parent);
    // GA_ROOT climbs the parents; GA_ROOTOWNER also follows owners, which leads from the popup to
    // parent.
    EXPECT_EQ(GetAncestor(first, GA_ROOT), parent);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), parent);

    HWND other = Make();
    EXPECT_EQ(SetParent(first, other), parent);
    EXPECT_EQ(GetWindow(other, GW_CHILD), first);
    // The line before made first a child of other, so putting other under first would close a
    // loop.
    EXPECT_EQ(SetParent(other, first), nullptr); // no cycles
    // Top-level windows: the newest on top, topmost ones above all.
    EXPECT_EQ(GetTopWindow(nullptr), other);
    EXPECT_TRUE(SetWindowPos(parent, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // Created after parent became topmost, yet it goes in below it: being newest counts among the
    // windows that are not topmost.
    HWND newest = Make();
    EXPECT_EQ(GetTopWindow(nullptr), parent);
    EXPECT_EQ(GetWindow(parent, GW_HWNDNEXT), newest);
}

TEST_F(WindowTest, MessageOnlyWindowsStayOutOfTheTree)
{
    HWND top = Make();
    HWND message = Make(0, HWND_MESSAGE);
    ASSERT_TRUE(message);
    EXPECT_EQ(GetParent(message), nullptr);
    EXPECT_EQ(GetWindow(message, GW_OWNER), nullptr);
    // Walks all top-level siblings, since a message-only window could otherwise hide further down
    // the order.
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        EXPECT_NE(h, message);
    EXPECT_EQ(GetTopWindow(nullptr), top);
}

TEST_F(WindowTest, GeometryStatesAndTheirMessages)
{
    HWND top = Make(0, nullptr, 100, 50, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, 10, 20, 30, 40);
    POINT point{1, 2};
    EXPECT_TRUE(ClientToScreen(child, &point));
    // The offsets of both windows add up with no frame in between: 100 + 10 + 1 = 111, and 50 + 20
    // + 2 = 72.
    EXPECT_EQ(point.x, 111);
    EXPECT_EQ(point.y, 72);
    EXPECT_TRUE(ScreenToClient(top, &point));
    EXPECT_EQ(point.x, 11);
    RECT rect;
    EXPECT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 110);
    // The rectangle is in screen coordinates: 50 for top, 20 for the child's offset and 40 for its
    // height. GetClientRect starts at zero instead.
    EXPECT_EQ(rect.bottom, 110);
    EXPECT_TRUE(GetClientRect(child, &rect));
    EXPECT_EQ(rect.right, 30);

    g_events.clear();
    // The size goes from 30 by 40 to 50 by 60, which sends WM_SIZE. Repeating it sends nothing,
    // and MoveWindow with the same size adds just WM_MOVE.
    EXPECT_TRUE(SetWindowPos(child, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_TRUE(SetWindowPos(child, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER)); // no change
    EXPECT_TRUE(MoveWindow(child, 5, 5, 50, 60, TRUE));
    const std::vector<Event> expected{{child, WM_SIZE}, {child, WM_MOVE}};
    EXPECT_EQ(g_events, expected);

    // Visibility needs the whole parent chain.
    EXPECT_FALSE(IsWindowVisible(child));
    // The result is the earlier visibility, not success: top was hidden, so FALSE is right here.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    g_events.clear();
    // The result tells whether the window was disabled before: FALSE, then TRUE twice. The second
    // call changes nothing and sends no WM_ENABLE, so two events remain.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_EQ(g_events.size(), 2u);
}

TEST_F(WindowTest, PostedMessagesInOrderAndDroppedWithTheirWindow)
{
    HWND a = Make();
    HWND b = Make();
    // The wParam values 1 to 4 number the messages, so each peek below can tell which one it got.
    EXPECT_TRUE(PostMessageA(a, WM_USER + 2, 1, 0));
    EXPECT_TRUE(PostMessageA(b, WM_USER + 2, 2, 0));
    EXPECT_TRUE(PostMessageA(a, WM_USER + 3, 3, 0));
    EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 4, 4, 0));
    MSG msg;
    // Filters by window and by range leave the others queued.
    EXPECT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // This filter matches messages posted without a window and passes over those for a and b.
    EXPECT_TRUE(PeekMessageA(&msg, HWND_THREAD_MESSAGES, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // Messages 1 and 3 are still queued, as the last peek did not remove any. Both are for a and
    // vanish with it, leaving the queue empty.
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(a, WM_USER + 2, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A living window would answer 2 here; for a destroyed one the send returns 0.
    EXPECT_EQ(SendMessageA(a, WM_USER + 1, 1, 0), 0);

    EXPECT_TRUE(PostMessageA(b, WM_USER + 2, 5, 0));
    // GetMessageA waits while the queue is empty, so a message has to be posted before it is
    // called.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    g_events.clear();
    DispatchMessageA(&msg);
    EXPECT_EQ(g_events.size(), 1u);
    // The quit request makes GetMessageA return 0 and carries the exit code in wParam.
    PostQuitMessage(3);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
    // An invalid window as filter is reported as -1. A loop that tests just for nonzero would take
    // that for a message.
    EXPECT_EQ(GetMessageA(&msg, a, 0, 0), -1);
}

// Not reset between tests, so the code depends on differences and not on the starting value.
ULONGLONG g_now = 1000;
ULONGLONG FakeClock()
{
    return g_now;
}
std::vector<UINT_PTR> g_timerProcCalls;
void TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    g_timerProcCalls.push_back(id);
}

TEST_F(WindowTest, TimersFireWhenDueWithoutMakingUpLateRuns)
{
    SetTickSource(FakeClock);
    HWND hwnd = Make();
    EXPECT_EQ(SetTimer(hwnd, 7, 0, nullptr), 7u); // clamped to the minimum period
    MSG msg;
    // One tick short of the period, so nothing may fire yet; the next tick makes the timer due.
    g_now += USER_TIMER_MINIMUM - 1;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    g_now += 1;
    // Posted messages come first.
    PostMessageA(hwnd, WM_USER + 2, 0, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Ten periods pass unseen but yield a single WM_TIMER; the second peek finds nothing.
    g_now += 10 * USER_TIMER_MINIMUM;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    // Without a window the layer picks the timer's identifier, so the returned value has to be
    // kept for KillTimer.
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 20, TimerProc);
    EXPECT_NE(threadTimer, 0u);
    g_now += 20;
    int timers = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
        ++timers;
    }
    // The window's timer and the thread's timer have both come due. Dispatching calls TimerProc
    // for the second one, while the first goes to RecordingProc, which does not record WM_TIMER.
    EXPECT_EQ(timers, 2);
    EXPECT_EQ(g_timerProcCalls, std::vector<UINT_PTR>{threadTimer});
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(KillTimer(nullptr, threadTimer));

    // The window's timer goes with it: even 100 ticks later neither a peek nor a wait sees a
    // message.
    DestroyWindow(hwnd);
    g_now += 100;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
}

TEST_F(WindowTest, ActivationTellsBothWindows)
{
    HWND a = Make();
    HWND b = Make();
    g_events.clear();
    EXPECT_EQ(SetActiveWindow(a), nullptr);
    EXPECT_EQ(SetActiveWindow(b), a);
    EXPECT_EQ(GetActiveWindow(), b);
    // The first activation has no previous window and sends one message. The second tells a that
    // it loses activation before b learns that it gains it.
    const std::vector<Event> expected{{a, WM_ACTIVATE}, {a, WM_ACTIVATE}, {b, WM_ACTIVATE}};
    EXPECT_EQ(g_events, expected);
    DestroyWindow(b);
    // Destroying the active window leaves none active; a is not activated in its place.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
}

TEST_F(WindowTest, WaitingLooksOnlyAtNewMessages)
{
    HWND hwnd = Make();
    MSG msg;
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 2, 0, 0));
    // The filter does not match, so the message stays queued, but the peek has still marked it as
    // seen.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    // The message seen by the last peek does not end a wait, so a filtered loop does not spin.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 3, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    // One handle is announced but no array is given, which has to fail and not wait.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(WindowTest, CloseDestroysByDefaultAndAWindowMayDestroyItselfInsideAMessage)
{
    HWND hwnd = Make();
    // RecordingProc has no case for this message, so the default handling alone destroys the
    // window.
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));

    hwnd = Make();
    g_events.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 9, 0, 0), 7);
    const std::vector<Event> expected{{hwnd, WM_USER + 9}, {hwnd, WM_DESTROY}, {hwnd, WM_NCDESTROY}};
    EXPECT_EQ(g_events, expected);
    // Reading from the destroyed handle gives 0.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 0);
}

} // namespace
