// The plug-in editor window without a display: its title, the client size that follows the editor through
// size and DPI changes, the keys it passes on to the widget that owns it, and the idle timer that ends with
// the window.
#include "pluginhost/PluginEditorWindow.h"

#include "core/EventProvider.h"
#include "gui/NativeWidget.h"
#include "gui/PlatformShims.h"
#include "platform/win/Dpi.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace Tessik;
using Audio::PluginHost::CPluginEditorWindow;

// Exercises the editor window through a fake editor and a recording owner widget, with clock and
// keys injected. Sizes flow from the editor to the window: the fake's event announces a change,
// the window asks for the size, and the tests read the result back from the native handle. Keys
// flow the other way, from the focused window to the owner's native event handler. The fixture
// installs the injected clock before the first window exists and restores it last, so timers and
// key input stay under the test's control throughout.
class CFakeEditor : public Audio::Plugin::IPluginEditor
{
public:
    bool Open(Win::HWND parent) override
    {
        // Captured inside the call, because the window may switch the thread's context for the
        // duration of Open only; reading it afterwards would show the restored one.
        openContext = Win::GetThreadDpiAwarenessContext();
        open = parent != nullptr;
        return open;
    }
    void Close() override { open = false; }
    bool SetScaleFactor(double) override { return false; }
    void Idle() override { ++idles; }
    void GetSize(Core::C2DSize& out) const override
    {
        // The size is copied out before the hook runs, so the caller gets the value from the start
        // of the call even if the hook re-enters the window and this method is called again.
        out = size;
        if (onGetSize)
            onGetSize();
    }
    Core::IEventProvider* GetSizeChangedEvent() override { return &sizeChanged; }

    // Stores the size before notifying: a listener answers the event by calling GetSize, and with
    // the order reversed it would fit itself to the old size.
    void Resize(const Core::C2DSize& next)
    {
        size = next;
        sizeChanged.Notify();
    }

    Core::C2DSize size{200, 100};
    Core::CEventProvider sizeChanged;
    // Runs in the middle of whatever made the window ask for the size, which lets a test deliver a
    // message at that point. Empty unless a test sets it.
    std::function<void()> onGetSize;
    Win::DPI_AWARENESS_CONTEXT openContext = nullptr;
    bool open = false;
    int idles = 0;
};

// The skin widget that owns the editor window: records the key messages it is sent and may send each
// key-down back to the editor window, as a widget that hands keys on again would.
class CKeyOwner : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget*) override { return false; }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
    // Records the key before bouncing it. SendMessageW is synchronous, so a key that comes back is
    // handled inside this call and is appended after the first one.
    void HandleNativeEvent(GUI::CWin32NativeEvent& event) override
    {
        const Win::UINT message = event.GetMessage();
        if (message == Win::WM_KEYDOWN || message == Win::WM_KEYUP)
            received.push_back(message);
        // There is no limit here: a key-down that returns is bounced again. Only the editor
        // window's own limit ends the exchange.
        if (message == Win::WM_KEYDOWN && bounceTo != nullptr)
            Win::SendMessageW(bounceTo, message, event.GetWParam(), event.GetLParam());
        CWidget::HandleNativeEvent(event);
    }

    std::vector<Win::UINT> received;
    Win::HWND bounceTo = nullptr;
};

class PluginEditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any window is created, so a timer started later in the test counts injected
        // time and moves only with AdvanceClock.
        Win::Injector::UseInjectedClock(3000000);
        m_top = Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                     nullptr, nullptr);
    }
    void TearDown() override
    {
        Win::DestroyWindow(m_top);
        // Drains what the destruction left in the queue while the injected clock is still in
        // place.
        Win::Injector::Pump();
        Win::Injector::RestoreClock();
    }

    static Core::C2DSize ClientOf(const CPluginEditorWindow& window)
    {
        Core::C2DSize client;
        GUI::GetWindowSize(client, window.GetWindowHandle());
        return client;
    }
    // Uses the outer rectangle in screen coordinates, the same terms in which WM_DPICHANGED gives
    // its suggested rectangle, so the two can be compared directly.
    static Core::C2DPoint CornerOf(const CPluginEditorWindow& window)
    {
        Win::RECT rect{};
        Win::GetWindowRect(window.GetWindowHandle(), &rect);
        return Core::C2DPoint(rect.left, rect.top);
    }

    // Parent for the editor windows and owner widgets of the tests. It lives from SetUp to
    // TearDown and so outlasts the windows the test bodies declare.
    Win::HWND m_top = nullptr;
};

TEST_F(PluginEditorWindowTest, NothingIsShownWithoutAnEditorAndANamelessPlugInIsTitledPlugIn)
{
    CFakeEditor editor;
    CKeyOwner owner;
    CPluginEditorWindow window(&owner);
    window.SetTitlePrefix("Slot 2: ");
    EXPECT_FALSE(window.DisplayEditor(nullptr, nullptr, nullptr, false));
    // An owner without its native window yet shows nothing either.
    EXPECT_FALSE(window.DisplayEditor(&editor, nullptr, &owner, false));
    EXPECT_FALSE(window.IsCreated());
    EXPECT_FALSE(editor.open);

    // Gives the owner its native window; the call that was refused above for the same owner can
    // now succeed.
    ASSERT_TRUE(owner.CreateIn(m_top));
    const Win::DPI_AWARENESS_CONTEXT before = Win::GetThreadDpiAwarenessContext();
    ASSERT_TRUE(window.DisplayEditor(&editor, nullptr, &owner, true));
    EXPECT_TRUE(editor.open);
    EXPECT_STREQ(window.GetTitle(), "Slot 2: Plug-In");
    // The prefix can change while the window is open: the title is rebuilt from the new prefix and
    // the same plug-in name.
    window.SetTitlePrefix("Slot 3: ");
    EXPECT_STREQ(window.GetTitle(), "Slot 3: Plug-In");
    // Auto-scaled: the editor opens on an unaware thread, and the thread gets its own context back.
    EXPECT_TRUE(Win::AreDpiAwarenessContextsEqual(editor.openContext, Win::DPI_AWARENESS_CONTEXT_UNAWARE));
    EXPECT_TRUE(Win::AreDpiAwarenessContextsEqual(Win::GetThreadDpiAwarenessContext(), before));
    // Only a top-level window can own another. The owner widget is a child of m_top, so the
    // ownership ends up at m_top and not at the widget's own window.
    EXPECT_EQ(Win::GetWindow(window.GetWindowHandle(), Win::GW_OWNER), m_top);
    window.Destroy();
    EXPECT_FALSE(editor.open);
}

TEST_F(PluginEditorWindowTest, TheClientSizeFollowsTheEditorThroughSizeChangesMovesAndDpiChanges)
{
    CFakeEditor editor;
    CPluginEditorWindow window;
    ASSERT_TRUE(window.AttachEditor(&editor, nullptr, m_top, false));
    EXPECT_EQ(ClientOf(window), Core::C2DSize(200, 100));
    // The notification alone is enough: the window has refitted itself by the time Resize returns,
    // without any message being pumped.
    editor.Resize(Core::C2DSize(320, 160));
    EXPECT_EQ(ClientOf(window), Core::C2DSize(320, 160));

    // A move refits to an editor that changed without saying so.
    editor.size = Core::C2DSize(250, 120);
    // SWP_NOSIZE makes the two zero sizes meaningless, so the new client size can only come from
    // the window asking the editor again during the move.
    Win::SetWindowPos(window.GetWindowHandle(), nullptr, 15, 25, 0, 0,
                      Win::SWP_NOSIZE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    EXPECT_EQ(ClientOf(window), Core::C2DSize(250, 120));

    // The suggested corner is taken, its size is not; a DPI change arriving meanwhile is ignored.
    Win::RECT suggested{40, 30, 40 + 999, 30 + 777};
    Win::RECT nested{500, 400, 600, 450};
    int nestedSends = 0;
    // Sends a second DPI change while the first is being handled. The counter goes up before the
    // message is sent, so a GetSize call made by the nested handling sees 1 and does not send
    // again, which keeps the hook from recursing.
    editor.onGetSize = [&] {
        if (nestedSends++ == 0)
            Win::SendMessageW(window.GetWindowHandle(), Win::WM_DPICHANGED, 0, reinterpret_cast<Win::LPARAM>(&nested));
    };
    Win::SendMessageW(window.GetWindowHandle(), Win::WM_DPICHANGED, 0, reinterpret_cast<Win::LPARAM>(&suggested));
    // Removed at once, so that later size queries, such as those of a move or the closing, no
    // longer run the hook.
    editor.onGetSize = nullptr;
    // Proves that the nested message was really sent; otherwise the corner check would pass
    // without testing anything. The exact number of size queries is left open.
    EXPECT_GE(nestedSends, 1);
    // The corner is that of the outer message. Had the nested one been obeyed, it would be 500,
    // 400.
    EXPECT_EQ(CornerOf(window), Core::C2DPoint(40, 30));
    EXPECT_EQ(ClientOf(window), Core::C2DSize(250, 120));
    window.Destroy();
}

TEST_F(PluginEditorWindowTest, AMonitorDpiChangeKeepsAPerMonitorWindowAtTheEditorsSize)
{
    CFakeEditor editor;
    CPluginEditorWindow window;
    // A window takes its DPI awareness from the thread that creates it, so the context has to be
    // set before AttachEditor.
    const Win::DPI_AWARENESS_CONTEXT previous =
        Win::SetThreadDpiAwarenessContext(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    ASSERT_TRUE(window.AttachEditor(&editor, nullptr, nullptr, false));
    Win::SetWindowPos(window.GetWindowHandle(), nullptr, 60, 70, 0, 0,
                      Win::SWP_NOSIZE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    // Going from 96 to 144 is a factor of 1.5, so a window that scaled itself would measure 300 by
    // 150 instead of the editor's 200 by 100.
    Win::Detail::SetMonitorDpi(144);
    // Size and corner are read while the monitor is still at 144 and checked only after the
    // monitor DPI and the thread context are back, so a failed expectation cannot leave either
    // changed for later tests.
    const Core::C2DSize client = ClientOf(window);
    const Core::C2DPoint corner = CornerOf(window);
    Win::Detail::SetMonitorDpi(96);
    Win::SetThreadDpiAwarenessContext(previous);
    EXPECT_EQ(client, Core::C2DSize(200, 100));
    EXPECT_EQ(corner, Core::C2DPoint(60, 70));
    window.Destroy();
}

TEST_F(PluginEditorWindowTest, AKeyReachesTheOwnerOnceAndComesBackAtMostOnceMore)
{
    CFakeEditor editor;
    CKeyOwner owner;
    ASSERT_TRUE(owner.CreateIn(m_top));
    CPluginEditorWindow window(&owner);
    ASSERT_TRUE(window.DisplayEditor(&editor, nullptr, &owner, false));
    // Injected keys go to the focused window, so the editor window has to be active and focused
    // before the first key.
    Win::SetActiveWindow(window.GetWindowHandle());
    Win::SetFocus(window.GetWindowHandle());

    Win::Injector::TypeKey(Win::VK_F5);
    EXPECT_EQ(owner.received, (std::vector<Win::UINT>{Win::WM_KEYDOWN, Win::WM_KEYUP}));

    // The owner sends the key back: forwarded once more, then kept.
    owner.received.clear();
    // The first key-down is forwarded and recorded, then bounced; the window forwards it a second
    // time and it is recorded and bounced again, and now the window keeps it. That makes two
    // key-downs, and the key-up, which the owner does not bounce, adds one more.
    owner.bounceTo = window.GetWindowHandle();
    Win::Injector::PressKey(Win::VK_LEFT);
    owner.bounceTo = nullptr;
    Win::Injector::ReleaseKey(Win::VK_LEFT);
    EXPECT_EQ(owner.received, (std::vector<Win::UINT>{Win::WM_KEYDOWN, Win::WM_KEYDOWN, Win::WM_KEYUP}));
    window.Destroy();

    // Without an owner the window takes no key for itself.
    CPluginEditorWindow alone;
    // Built by hand, since a window that was never created cannot receive a key. The answer
    // depends on the owner given to the constructor: the other window still accepts the key after
    // Destroy.
    GUI::CWin32NativeEvent native(m_top, Win::WM_KEYDOWN, Win::VK_F5, 0);
    GUI::CWin32KeyEvent key(&native);
    EXPECT_FALSE(alone.GetKeyboardTarget()->AcceptsKey(key));
    EXPECT_TRUE(window.GetKeyboardTarget()->AcceptsKey(key));
}

TEST_F(PluginEditorWindowTest, TheEditorIdlesEvery50MsUntilTheUserClosesTheWindow)
{
    CFakeEditor editor;
    CPluginEditorWindow window;
    ASSERT_TRUE(window.AttachEditor(&editor, nullptr, m_top, false));
    // Pumps after each 50 ms step, because Windows merges overdue WM_TIMER messages of one timer;
    // a single jump of 150 ms could yield one idle instead of three.
    for (int tick = 0; tick < 3; ++tick) {
        Win::Injector::AdvanceClock(50);
        Win::Injector::Pump();
    }
    EXPECT_EQ(editor.idles, 3);

    // WM_CLOSE is what the title bar's close button leads to, so this takes the user's way out and
    // not the Destroy call of the other tests.
    Win::SendMessageW(window.GetWindowHandle(), Win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_FALSE(editor.open);
    // Enough time for ten more ticks. The count staying at 3 shows that the timer went with the
    // window.
    Win::Injector::AdvanceClock(500);
    Win::Injector::Pump();
    EXPECT_EQ(editor.idles, 3);
}

} // namespace
