// What the tests of the plug-in's editor under X11 share: a host thread, the editor opened on one and idled at a
// host's rate, the screen's top-level windows and pop-ups, and input sent as the server takes it in.
#pragma once

#include "tools/VST2Host.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Tessik::Tests::EditorX11 {

// A thread of the host's: runs the calls it is handed, one after the other, in the order they were handed over.
class CHostThread
{
public:
    CHostThread() : m_thread([this] { Serve(); }) {}
    // After the calls still queued.
    ~CHostThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    CHostThread(const CHostThread&) = delete;
    CHostThread& operator=(const CHostThread&) = delete;

    // Queued behind the calls not yet run.
    void Post(std::function<void()> call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }
    // Until every call handed over has run; false when they did not within a generous bound.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(120), [this] { return m_calls.empty() && !m_running; });
    }
    bool Run(std::function<void()> call)
    {
        Post(std::move(call));
        return Wait();
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_calls.empty(); });
            if (m_calls.empty())
                return;
            const std::function<void()> call = std::move(m_calls.front());
            m_calls.pop_front();
            m_running = true;
            lock.unlock();
            call();
            lock.lock();
            m_running = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_calls;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

// The editor on a host thread of its own that idles it at a host's rate, so that the test's thread can drive
// the screen while a menu or a box of the editor runs its modal loop inside an idle call.
class CIdlingEditor
{
public:
    CIdlingEditor(Tools::CVST2Host& host, void* parent) : m_host(host)
    {
        m_thread.Run([&] { m_opened = host.Dispatch(VST2::effEditOpen, 0, 0, parent) == 1; });
        if (m_opened)
            m_thread.Post([this] {
                while (!m_stop.load()) {
                    m_host.Dispatch(VST2::effEditIdle);
                    {
                        const std::lock_guard<std::mutex> lock(m_idleMutex);
                        ++m_idleCalls;
                    }
                    m_idleChanged.notify_all();
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                }
            });
    }
    ~CIdlingEditor()
    {
        m_stop = true;
        m_thread.Wait();
        m_thread.Run([&] { m_host.Dispatch(VST2::effEditClose); });
    }
    CIdlingEditor(const CIdlingEditor&) = delete;
    CIdlingEditor& operator=(const CIdlingEditor&) = delete;
    bool Opened() const { return m_opened; }
    int IdleCalls()
    {
        const std::lock_guard<std::mutex> lock(m_idleMutex);
        return m_idleCalls;
    }
    // Until the editor has returned from that many more idle calls, each of which takes in the X events that came
    // before it; false after a bound only a hung editor reaches. A menu's modal loop holds the idle call it runs in.
    bool WaitForIdleCalls(int calls)
    {
        std::unique_lock<std::mutex> lock(m_idleMutex);
        const int until = m_idleCalls + calls;
        return m_idleChanged.wait_for(lock, std::chrono::seconds(60), [&] { return m_idleCalls >= until; });
    }

private:
    Tools::CVST2Host& m_host;
    std::mutex m_idleMutex;
    std::condition_variable m_idleChanged;
    int m_idleCalls = 0;
    CHostThread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_opened = false;
};

// For its scope the server holds every other client's requests, so that no window the editor destroys (a menu
// closing) vanishes between a listing of windows and the reads of each: that would be a BadWindow error of ours.
class CServerHeld
{
public:
    explicit CServerHeld(Display* display) : m_display(display) { XGrabServer(display); }
    ~CServerHeld()
    {
        XUngrabServer(m_display);
        XFlush(m_display);
    }
    CServerHeld(const CServerHeld&) = delete;
    CServerHeld& operator=(const CServerHeld&) = delete;

private:
    Display* m_display;
};

// The X errors of the test's own requests, counted for the scope in place of Xlib's default handler, which ends
// the process under the feet of the host thread. The handler is the process's: set it before the editor opens
// and let it go after the editor closed (the plug-in's X layer puts its own around its calls, then restores).
class CCountedXErrors
{
public:
    CCountedXErrors() : m_previous(XSetErrorHandler(&Counted)) { s_count = 0; }
    ~CCountedXErrors() { XSetErrorHandler(m_previous); }
    CCountedXErrors(const CCountedXErrors&) = delete;
    CCountedXErrors& operator=(const CCountedXErrors&) = delete;
    int Count() const { return s_count.load(); }

private:
    static int Counted(Display*, XErrorEvent*)
    {
        ++s_count;
        return 0;
    }
    static inline std::atomic<int> s_count{0};
    XErrorHandler m_previous;
};

// Visits the screen's viewable top-level windows, with the server held so that none goes between the listing and
// its reading (a menu closing meanwhile would be a BadWindow), until visit returns false.
inline void VisitViewableTopLevels(Display* display, const std::function<bool(Window, const XWindowAttributes&)>& visit)
{
    XSync(display, False);
    const CServerHeld held(display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            !visit(children[i], attributes))
            break;
    }
    if (children != nullptr)
        XFree(children);
}

// The screen's mapped top-level windows that a window manager would frame, or with popUps those it leaves alone
// (menus and tooltips).
inline int TopLevels(Display* display, bool popUps)
{
    int found = 0;
    VisitViewableTopLevels(display, [&](Window, const XWindowAttributes& attributes) {
        found += (attributes.override_redirect != 0) == popUps ? 1 : 0;
        return true;
    });
    return found;
}

inline int FramedTopLevels(Display* display)
{
    return TopLevels(display, false);
}

inline int PopUps(Display* display)
{
    return TopLevels(display, true);
}

// The viewable top-level window of that title (with prefix, whose title starts so), or 0.
inline Window TopLevelNamed(Display* display, const std::string& name, bool prefix = false)
{
    Window found = 0;
    VisitViewableTopLevels(display, [&](Window window, const XWindowAttributes&) {
        char* title = nullptr;
        if (XFetchName(display, window, &title) && title != nullptr &&
            (prefix ? std::string(title).rfind(name, 0) == 0 : std::string(title) == name))
            found = window;
        if (title != nullptr)
            XFree(title);
        return found == 0;
    });
    return found;
}

// Waits a host's idle period, at most the times given, for the condition.
inline bool Eventually(const std::function<bool()>& condition, int tries = 125)
{
    for (int i = 0; i < tries; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return condition();
}

// A click of the first button there, and keys pressed and released one after the other, as the server takes them
// in; the editor reads them at its next idle call. Under Xvfb our client sets the X focus only once it has read a
// click, so a key that needs the focus a click or a hover gives waits until the editor has taken that in. Strokes
// of one key sent back to back mostly share the server's millisecond, which the layer reads as the key held down
// and repeating.
inline void Click(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// Notches of the wheel there: button 4 turns it up, 5 down.
inline void Wheel(Display* display, int x, int y, unsigned button, int notches = 1)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    for (int i = 0; i < notches; ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
}

inline void Key(Display* display, KeySym symbol, int times = 1)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    for (int i = 0; i < times; ++i) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
}

// The editor's window inside the host's is on screen, and the editor idles: input reaches it from now on.
inline bool Shown(Display* display, Window parent, CIdlingEditor& editor)
{
    const bool mapped = Eventually([&] {
        XSync(display, False);
        const CServerHeld held(display);
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, parent, &root, &up, &children, &count);
        bool viewable = false;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            viewable |= XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
        }
        if (children != nullptr)
            XFree(children);
        return viewable;
    });
    return mapped && editor.WaitForIdleCalls(2);
}

} // namespace Tessik::Tests::EditorX11
