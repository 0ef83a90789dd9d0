// Top-level windows on the screen: title, owner, type and opacity as X properties; the window
// manager's close request and moves back into messages; an override-redirect popup over the editor
// that grabs the pointer and is driven by the keyboard in a modal loop.
#include "X11TestSupport.h"

#include "platform/win/Cursor.h"
#include "platform/win/Dpi.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>

using namespace X11Test;

namespace {

// Drives windows through the layer's Win32-style calls and judges the outcome from m_display, a
// separate X connection that plays the host, the window manager or the user. Requests sent on that
// connection reach the layer only when its messages are pumped, so tests call XSync first and then
// wait in a bounded PumpUntil. The helpers here read X properties back, build small menus and give
// an embedded editor the keyboard by a faked click. Tests that fake input skip when the server
// lacks the extension. Locals captured by Hook() may be left behind at the end of a test, because
// TearDown clears the hook before it destroys windows.
class TopLevelTest : public X11Fixture
{
protected:
    std::string StringProperty(::Window window, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so up to 4096 bytes are read. AnyPropertyType
        // accepts both STRING and UTF8_STRING; an absent property leaves no data and becomes an
        // empty string.
        XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data);
        std::string value = data ? std::string(reinterpret_cast<char*>(data), count) : std::string();
        if (data)
            XFree(data);
        return value;
    }

    // The first 32-bit item of a property; -1 when it is absent.
    long LongProperty(::Window window, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        // Xlib hands over format 32 items as an array of C long, whatever the size of long, hence
        // the cast to long rather than to a 32-bit type.
        long value = data && count ? *reinterpret_cast<long*>(data) : -1;
        if (data)
            XFree(data);
        return value;
    }

    ::Window XOf(HWND hwnd) { return static_cast<::Window>(X11::XWindowOf(hwnd)); }

    bool HasXTest()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }

    // A popup menu of the items, numbered from 1.
    static HMENU MenuOf(std::initializer_list<const char*> names)
    {
        // The caller owns the menu and must call DestroyMenu.
        HMENU menu = CreatePopupMenu();
        UINT position = 0;
        for (const char* name : names) {
            MENUITEMINFOA item;
            item.fMask = MIIM_ID | MIIM_STRING;
            // Ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
            // chosen. "One", "Two", "Three" get positions 0, 1, 2 and ids 1, 2, 3.
            item.wID = position + 1;
            item.dwTypeData = const_cast<char*>(name);
            InsertMenuItemA(menu, position++, TRUE, &item);
        }
        return menu;
    }

    // The editor's red root in the host's window at (100, 100), with the keyboard after a click.
    void EmbedWithTheKeyboard(::Window host, HWND* root)
    {
        // The method returns void because the ASSERT macros need it; a failure here ends only this
        // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        HWND wrapper = Wrap(host);
        *root = Make(wrapper, 0, 0, 300, 200, kRed);
        ASSERT_TRUE(PixelBecomes(host, 10, 10, kRed));
        // Screen point (110, 110) is (10, 10) in a host placed at (100, 100), the pixel just seen
        // to be red. A host placed elsewhere could miss the click.
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), 110, 110, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
        // Faked keys go to whichever X window has the focus, so callers may send them only after
        // the click has made the wrapper active.
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == wrapper; }));
    }
};

TEST_F(TopLevelTest, AnOwnedLayeredDialogShowsItsTitleOwnerTypeAndOpacity)
{
    const ::Window host = MakeHost(0, 0, 200, 100);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 200, 100, kRed);
    // Created directly rather than through Make, which passes neither a title nor an extended
    // style. Keep hands it to TearDown for destruction.
    HWND dialog = Keep(CreateWindowExA(WS_EX_LAYERED, kClass, "R\xC3\xA9glages", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                       300, 200, 160, 90, root, nullptr, nullptr, nullptr));
    ASSERT_NE(dialog, nullptr);
    // TestProc paints with this entry, so it is set before the window is shown; a missing entry
    // would paint black.
    Colours()[dialog] = kBlue;
    SetLayeredWindowAttributes(dialog, 0, 128, LWA_ALPHA);
    ShowWindow(dialog, SW_SHOW);
    // The X window's id is polled rather than assumed to exist as soon as ShowWindow returns.
    ASSERT_TRUE(PumpUntil([&] { return XOf(dialog) != 0; }));
    const ::Window xid = XOf(dialog);
    // Read from the root window, so this proves the dialog is really on the screen: (310, 210) is
    // (10, 10) inside it. Opacity is only a hint to a compositing manager, so the blue is expected
    // unblended.
    ASSERT_TRUE(PixelBecomes(DefaultRootWindow(m_display), 310, 210, kBlue));

    EXPECT_EQ(StringProperty(xid, "_NET_WM_NAME"), "R\xC3\xA9glages");
    // The owner passed was the editor's child window, yet the property must name the host's X
    // window, the one the window manager can relate the dialog to.
    EXPECT_EQ(LongProperty(xid, "WM_TRANSIENT_FOR"), static_cast<long>(host));
    EXPECT_EQ(LongProperty(xid, "_NET_WM_WINDOW_TYPE"),
              static_cast<long>(XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False)));
    // A 32-bit property reads back as a C long, sign-extended.
    EXPECT_EQ(static_cast<unsigned long>(LongProperty(xid, "_NET_WM_WINDOW_OPACITY")) & 0xFFFFFFFFul,
              128ul * 0xFFFFFFFFul / 255ul);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, xid, &attributes);
    // Without override-redirect the window manager stays in charge of the dialog, unlike the
    // popups below.
    EXPECT_FALSE(attributes.override_redirect);
    // These coordinates are relative to the X parent, so they equal the screen position as long as
    // no window manager has reparented the dialog into a frame.
    EXPECT_EQ(attributes.x, 300);
    EXPECT_EQ(attributes.y, 200);

    // Opaque again: the property goes; a new title follows.
    SetLayeredWindowAttributes(dialog, 0, 255, LWA_ALPHA);
    SetWindowTextA(dialog, "Two");
    ASSERT_TRUE(PumpUntil([&] { return LongProperty(xid, "_NET_WM_WINDOW_OPACITY") == -1; }));
    EXPECT_EQ(StringProperty(xid, "_NET_WM_NAME"), "Two");

    ShowWindow(dialog, SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] {
        XGetWindowAttributes(m_display, xid, &attributes);
        return attributes.map_state == IsUnmapped;
    }));
}

TEST_F(TopLevelTest, TheWindowManagersCloseRequestAndMovesBecomeMessages)
{
    HWND frame = Keep(Make(nullptr, 50, 60, 200, 120, kGreen, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return XOf(frame) != 0; }));
    const ::Window xid = XOf(frame);
    ASSERT_TRUE(PixelBecomes(xid, 10, 10, kGreen));

    // The ICCCM close request: a WM_PROTOCOLS client message whose first item is WM_DELETE_WINDOW.
    // With an empty event mask, XSendEvent delivers it to the client that created the window.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xid;
    close.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, xid, False, NoEventMask, &close);
    XSync(m_display, False);
    ASSERT_TRUE(PumpUntil([&] { return Count(frame, WM_CLOSE) == 1; }));
    // TestProc logs WM_CLOSE and returns 0 without calling DefWindowProcW, so the request alone
    // must not destroy the window.
    EXPECT_TRUE(IsWindow(frame));

    // Drops the size and move messages of creation, so that the counts below come from the resize
    // alone.
    Log().clear();
    // Asked for by another client, as a window manager would. The expected right and bottom edges
    // are 400 + 260 = 660 and 300 + 150 = 450.
    XMoveResizeWindow(m_display, xid, 400, 300, 260, 150);
    XSync(m_display, False);
    RECT rect{};
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowRect(frame, &rect);
        return rect.left == 400 && rect.top == 300 && rect.right == 660 && rect.bottom == 450;
    }));
    EXPECT_GE(Count(frame, WM_SIZE), 1);
    EXPECT_GE(Count(frame, WM_MOVE), 1);
    // The larger back buffer reaches the screen.
    ASSERT_TRUE(PixelBecomes(xid, 250, 140, kGreen));
}

TEST_F(TopLevelTest, APopupOverTheEditorGrabsThePointerAndReturnsTheKeyboardsChoice)
{
    if (!HasXTest())
        GTEST_SKIP() << "the server has no XTest";
    const ::Window host = MakeHost(100, 100, 300, 200);
    HWND root = nullptr;
    ASSERT_NO_FATAL_FAILURE(EmbedWithTheKeyboard(host, &root));

    // A menu's shape: a frameless popup owned by the editor, partly outside it.
    HWND menu = Keep(Make(root, 350, 150, 120, 80, kYellow, WS_POPUP | WS_BORDER | WS_VISIBLE));
    ASSERT_NE(menu, nullptr);
    // choice starts at -1 so that a loop ended by the timer cannot pass for a selection, not even
    // for 0.
    int selection = 0, choice = -1;
    bool running = true;
    // TestProc calls the hook first; setting *handled keeps the message from its log and from
    // DefWindowProcW. Clearing running is what ends RunModalLoop, which holds a pointer to it.
    Hook() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, bool* handled) -> LRESULT {
        if (hwnd != menu)
            return 0;
        if (message == WM_KEYDOWN && wParam == VK_DOWN) {
            ++selection;
            *handled = true;
        } else if (message == WM_KEYDOWN && wParam == VK_RETURN) {
            choice = selection;
            running = false;
            *handled = true;
        } else if (message == WM_TIMER) {
            running = false; // bounded: the keys never came
            *handled = true;
        }
        return 0;
    };
    // The hook ignores other windows, so the popup needs the layer's focus for the keys to count,
    // although the click gave the X focus to the editor.
    SetFocus(menu);
    SetTimer(menu, 1, 10000, nullptr);
    ASSERT_TRUE(PixelBecomes(DefaultRootWindow(m_display), 360, 160, kYellow));
    const ::Window xid = XOf(menu);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, xid, &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    // The server answers AlreadyGrabbed only when another client holds the pointer, so asking from
    // the test's connection reveals the layer's grab.
    EXPECT_EQ(XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              AlreadyGrabbed);

    // Sent before the loop starts, the keys wait to be read. The two Downs take selection from 0
    // to 2 and Return copies it into choice.
    for (KeySym key : {XK_Down, XK_Down, XK_Return}) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime);
    }
    XSync(m_display, False);
    RunModalLoop(menu, &running, false);
    EXPECT_EQ(choice, 2);

    ShowWindow(menu, SW_HIDE);
    PumpMessages();
    XSync(m_display, False);
    // Success means the layer let go, but the test's connection now holds the grab itself and must
    // release it.
    EXPECT_EQ(XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(m_display, CurrentTime);
    // Host point (260, 60) is screen point (360, 160), yellow while the popup was up; the editor
    // must have repainted what it covered.
    ASSERT_TRUE(PixelBecomes(host, 260, 60, kRed));
}

} // namespace

namespace {

// The desktop's DPI (Xft.dpi in the resource database) and the screen's size reach the layer when the
// connection opens; without the resource the DPI is 96.
TEST_F(TopLevelTest, TheDesktopsDpiAndScreenReachTheLayer)
{
    const ::Window root = DefaultRootWindow(m_display);
    const Atom resources = XInternAtom(m_display, "RESOURCE_MANAGER", False);
    struct Case
    {
        // The cases cover a value among other resources, no property at all, and a fraction that
        // comes out as a whole number: 120.4 gives 120.
        const char* database;
        UINT dpi;
    } const cases[] = {{"Xft.dpi:\t144\nXft.antialias:\t1\n", 144}, {nullptr, 96}, {"Xft.dpi: 120.4\n", 120}};
    for (const Case& c : cases) {
        if (c.database)
            XChangeProperty(m_display, root, resources, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.database),
                            static_cast<int>(std::strlen(c.database)));
        else
            XDeleteProperty(m_display, root, resources);
        // The property must have reached the server before Make opens the layer's connection,
        // since the DPI is taken at that moment.
        XSync(m_display, False);
        HWND frame = Make(nullptr, 0, 0, 50, 50, kGreen, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ASSERT_NE(frame, nullptr);
        UINT dpiX = 0, dpiY = 0;
        GetDpiForMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
        EXPECT_EQ(dpiX, c.dpi) << (c.database ? c.database : "none");
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), DisplayWidth(m_display, DefaultScreen(m_display)));
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), DisplayHeight(m_display, DefaultScreen(m_display)));
        DestroyWindow(frame);
        // The frame was the layer's last window, so its connection must be closed by now. Were it
        // still open, the next case would see the previous DPI.
        ASSERT_FALSE(X11::IsConnected());
    }
    // The property sits on the root window, shared by every client, and would otherwise outlast
    // this test.
    XDeleteProperty(m_display, root, resources);
    XSync(m_display, False);
}

} // namespace

namespace {

// The layer's popup menu on the screen: an override-redirect window over the editor, driven by the keys
// the editor's X window receives, returning the choice.
TEST_F(TopLevelTest, APopupMenuOverTheEditorIsChosenWithTheKeyboard)
{
    if (!HasXTest())
        GTEST_SKIP() << "the server has no XTest";
    const ::Window host = MakeHost(100, 100, 300, 200);
    HWND root = nullptr;
    ASSERT_NO_FATAL_FAILURE(EmbedWithTheKeyboard(host, &root));

    HMENU menu = MenuOf({"One", "Two", "Three"});
    // The keys wait in the queue for the menu's own loop.
    for (KeySym key : {XK_Down, XK_Down, XK_Return}) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime);
    }
    XSync(m_display, False);
    // The first Down selects "One" and the second "Two", whose id is 2. The position is in screen
    // coordinates, inside the host.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 250, 200, 0, root, nullptr), 2);
    DestroyMenu(menu);
    // The menu's window went away with its grab.
    PumpMessages();
    EXPECT_EQ(XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(m_display, CurrentTime);
    // Only the editor's root is left; the wrapper stands for the host's window and is not counted.
    EXPECT_EQ(X11::Resources().windows, 1);
}

} // namespace

namespace {

// Cursor files are little-endian, so bytes are written low first, whatever the machine's own
// order.
void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A 32x32 cursor file of 32-bit pixels, red above blue, hot spot (5, 7).
std::string TwoColourCursorFile()
{
    // The image is built first because the directory entry ahead of it in the file records its
    // size.
    std::string image;
    Put32(image, 40);
    Put32(image, 32);
    Put32(image, 64); // the colours and the mask
    Put16(image, 1);
    Put16(image, 32);
    // Six zero fields complete the header: 16 bytes so far plus 24 make the 40 declared at its
    // start.
    for (int i = 0; i < 6; ++i)
        Put32(image, 0);
    // Rows 31 to 16 are written first, in blue, and rows 15 to 0 last, in red. The low byte comes
    // first, so 0xFFFF0000 is stored as blue 0, green 0, red 255, alpha 255.
    for (int row = 31; row >= 0; --row) // bottom-up
        for (int x = 0; x < 32; ++x)
            Put32(image, row < 16 ? 0xFFFF0000u : 0xFF0000FFu);
    // The mask has one bit per pixel, so 4 bytes for each of the 32 rows.
    image.append(32 * 4, '\0'); // nothing masked
    std::string file;
    Put16(file, 0);
    // Type 2 marks a cursor rather than an icon, which makes the two 16-bit fields after the
    // dimensions the hot spot.
    Put16(file, 2);
    Put16(file, 1);
    file += static_cast<char>(32);
    file += static_cast<char>(32);
    file += '\0';
    file += '\0';
    Put16(file, 5);
    Put16(file, 7);
    // 40 bytes of header, 4096 of colours and 128 of mask: 4264.
    Put32(file, static_cast<unsigned>(image.size()));
    // The image starts right after the 6-byte file header and this one 16-byte entry.
    Put32(file, 22);
    return file + image;
}

// The layer's own cursor image reaches the server as an Xcursor image; system cursors come by name.
TEST_F(TopLevelTest, TheLayersCursorImageIsTheScreensCursorOverOurWindow)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor) ||
        !XFixesQueryExtension(m_display, &event, &error))
        GTEST_SKIP() << "the server has no XTest or XFixes";
    const ::Window host = MakeHost(100, 100, 200, 100);
    Make(Wrap(host), 0, 0, 200, 100, kRed);
    ASSERT_TRUE(PixelBecomes(host, 10, 10, kRed));
    const std::string path = ::testing::TempDir() + "x11-two-colour.cur";
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string bytes = TwoColourCursorFile();
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    HCURSOR own = LoadCursorFromFileA(path.c_str());
    ASSERT_NE(own, nullptr);
    // The server shows a window's cursor only while the pointer is over it; (150, 150) is (50, 50)
    // inside the host.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), 150, 150, CurrentTime);
    XSync(m_display, False);
    SetCursor(own);
    XFixesCursorImage* image = nullptr;
    // Each round frees the image of the round before, so the one that matches survives the loop
    // for the checks below.
    ASSERT_TRUE(PumpUntil([&] {
        if (image)
            XFree(image);
        image = XFixesGetCursorImage(m_display);
        return image && image->width == 32 && image->xhot == 5;
    }));
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(image->yhot, 7);
    // Xfixes stores each ARGB pixel in an unsigned long, so only the low 32 bits are compared.
    // Index 0 is the top left, in the red half; 31 * 32 + 31 = 1023 is the bottom right, in the
    // blue half.
    EXPECT_EQ(image->pixels[0] & 0xFFFFFFFFul, 0xFFFF0000ul);
    EXPECT_EQ(image->pixels[31 * 32 + 31] & 0xFFFFFFFFul, 0xFF0000FFul);
    XFree(image);
    // The next wait frees whatever image points to, so a stale pointer here would be freed twice.
    image = nullptr;

    // Back to a system cursor: the theme's (or the cursor font's) shape, not ours.
    SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    ASSERT_TRUE(PumpUntil([&] {
        if (image)
            XFree(image);
        image = XFixesGetCursorImage(m_display);
        return image && !(image->width == 32 && image->xhot == 5 && image->yhot == 7);
    }));
    XFree(image);
    // The custom cursor and the cross: switching away from a cursor does not release its X
    // resource.
    EXPECT_EQ(X11::Resources().cursors, 2);
    // Deselected first, so that the cursor is not the current one when it is destroyed.
    SetCursor(nullptr);
    DestroyCursor(own);
    std::remove(path.c_str());
}

} // namespace

namespace {

// A key pressed while the menu's loop sleeps wakes it: events that a sync of ours read into Xlib's queue
// are handled before the loop waits again.
TEST_F(TopLevelTest, AKeyPressedWhileAMenuIsOpenReachesItsLoop)
{
    if (!HasXTest())
        GTEST_SKIP() << "the server has no XTest";
    const ::Window host = MakeHost(100, 100, 300, 200);
    HWND root = nullptr;
    ASSERT_NO_FATAL_FAILURE(EmbedWithTheKeyboard(host, &root));
    HMENU menu = MenuOf({"One"});
    bool rescued = false;
    Display* display = m_display;
    Hook() = [&, display](HWND hwnd, UINT message, WPARAM wParam, LPARAM, bool* handled) -> LRESULT {
        if (message != WM_TIMER)
            return 0;
        *handled = true;
        // Timers repeat until killed, so this makes each of them fire once.
        KillTimer(hwnd, wParam);
        // Timer 1 fires from inside the menu's own loop, which proves the loop was already running
        // when the key is sent.
        if (wParam == 1) {
            // The user presses Escape while the menu is open and idle.
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
            XSync(display, False);
        } else {
            // Bounded: the key never came through.
            rescued = true;
            // Closes the menu by a posted message, so that a lost key ends in a failed check
            // rather than a hang.
            PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return 0;
    };
    SetTimer(root, 1, 100, nullptr);
    SetTimer(root, 2, 10000, nullptr);
    // Escape chooses nothing, which is reported as 0, a value no item has as its id.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 250, 200, 0, root, nullptr), 0);
    EXPECT_FALSE(rescued);
    // On success the menu closes long before the ten seconds are up, so the rescue timer is still
    // armed.
    KillTimer(root, 2);
    DestroyMenu(menu);
}

} // namespace
