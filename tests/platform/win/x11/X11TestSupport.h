// What the back end's tests share: a second X connection standing for the host (and for other
// programs), a host window, the layer's windows that paint a colour and log their messages, a bounded
// pump, and pixels read back from the server.
#pragma once

#include "platform/win/Cursor.h"
#include "platform/win/Display.h"
#include "platform/win/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Modal.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace X11Test {

using namespace Tessik::Win;

struct Logged
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::map<HWND, COLORREF>& Colours()
{
    static std::map<HWND, COLORREF> colours;
    return colours;
}

inline std::vector<Logged>& Log()
{
    static std::vector<Logged> log;
    return log;
}

// A window of the test class: fills itself with its colour, logs what it gets; answers HTTRANSPARENT
// when its colour is 0.
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool*)>& Hook()
{
    static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool*)> hook;
    return hook;
}

inline LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Hook()) {
        bool handled = false;
        const LRESULT result = Hook()(hwnd, message, wParam, lParam, &handled);
        if (handled)
            return result;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(Colours()[hwnd]);
        FillRect(paint.hdc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        if (Colours()[hwnd] == 0)
            return HTTRANSPARENT;
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
    case WM_MOVE:
    case WM_CLOSE:
    case WM_TIMER:
        Log().push_back(Logged{hwnd, message, wParam, lParam});
        if (message == WM_CLOSE)
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

constexpr char kClass[] = "X11TestWindow";
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF;

inline HWND Make(HWND parent, int x, int y, int width, int height, COLORREF colour, DWORD style = WS_CHILD | WS_VISIBLE)
{
    HWND hwnd = CreateWindowExA(0, kClass, "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
    if (hwnd) {
        Colours()[hwnd] = colour;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return hwnd;
}

inline int Count(HWND hwnd, UINT message)
{
    int count = 0;
    for (const Logged& entry : Log())
        if (entry.hwnd == hwnd && entry.message == message)
            ++count;
    return count;
}

// Another client's thread waits here for its next events; short, so that it sees its stop flag.
inline void AwaitEvents(Display* display)
{
    if (XPending(display) == 0) {
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, 20);
    }
}

// Another client's answer to a selection request: the property holds the data, or None refuses.
inline void NotifyRequestor(Display* display, const XSelectionRequestEvent& request, bool answered)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = answered ? request.property : None;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// An XDND message of another client's window.
inline void SendXdnd(Display* display, ::Window from, ::Window to, const char* type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(from);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// Held for the whole run: a server without clients resets and refuses connections meanwhile.
inline Display* Keeper()
{
    static Display* const keeper = XOpenDisplay(nullptr);
    return keeper;
}

class X11Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_display = Keeper() ? XOpenDisplay(nullptr) : nullptr;
        if (!m_display)
            GTEST_SKIP() << "no X display (the x11 tests run under Xvfb)";
        X11::Install();
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TestProc;
        windowClass.lpszClassName = kClass;
        RegisterClassExA(&windowClass);
        Log().clear();
        Colours().clear();
        Hook() = nullptr;
    }

    void TearDown() override
    {
        Hook() = nullptr;
        for (HWND hwnd : m_layerWindows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        PumpMessages();
        if (m_display) {
            for (::Window host : m_hosts)
                XDestroyWindow(m_display, host);
            XCloseDisplay(m_display);
        }
        EXPECT_FALSE(X11::IsConnected()) << "the connection outlived its windows";
    }

    // A mapped X window of the "host" at (x, y) on the screen.
    ::Window MakeHost(int x, int y, int width, int height)
    {
        XSetWindowAttributes set{};
        set.override_redirect = True;
        set.background_pixel = 0x202020;
        const ::Window host = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
        XMapRaised(m_display, host);
        XSync(m_display, False);
        m_hosts.push_back(host);
        return host;
    }

    HWND Wrap(::Window host)
    {
        HWND wrapper = X11::WrapForeignWindow(host);
        m_layerWindows.push_back(wrapper);
        return wrapper;
    }

    HWND Keep(HWND hwnd)
    {
        m_layerWindows.push_back(hwnd);
        return hwnd;
    }

    // Pumps as a host's idle does until done() holds; bounded.
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400; ++i) {
            PumpMessages();
            XSync(m_display, False);
            if (done())
                return true;
            MsgWaitForMultipleDescriptors(0, nullptr, 25);
        }
        return false;
    }

    // The screen's pixel in the window's coordinates, as a COLORREF.
    COLORREF Pixel(::Window window, int x, int y)
    {
        XSync(m_display, False);
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<COLORREF>(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
    }

    bool PixelBecomes(::Window window, int x, int y, COLORREF colour)
    {
        return PumpUntil([&] { return Pixel(window, x, y) == colour; });
    }

    Display* m_display = nullptr;
    std::vector<::Window> m_hosts;
    std::vector<HWND> m_layerWindows;
};

} // namespace X11Test
