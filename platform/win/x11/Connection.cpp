// The calling thread's X connection: opened with the first window that must be seen, closed with the
// last; our own error handlers; the hooks the window layer calls; DPI and screens from the server.
#include "platform/win/x11/Connection.h"

#include "platform/win/Display.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Modal.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "platform/win/x11/Gl.h"
#include "platform/win/x11/X11.h"

#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace Tessik::Win::X11 {

namespace Detail {

namespace {

using ConnectionOwners = std::map<Connection*, std::unique_ptr<Connection>>;

// Every open connection of the process, so that unloading the library closes them.
struct Registry
{
    std::mutex mutex;
    ConnectionOwners open;
    // Closed by another thread: kept until the owner forgets them.
    ConnectionOwners retired;
    ~Registry()
    {
        retired.clear();
        // The library goes away with editors open: the server drops our windows with the connection.
        for (const auto& entry : open) {
            Connection* connection = entry.first;
            ReleaseSharedBackBuffers(*connection, false);
            if (connection->display && !connection->dead)
                XCloseDisplay(connection->display);
        }
    }
};

// The connection's owner, out of the registry's list.
std::unique_ptr<Connection> Take(ConnectionOwners& connections, Connection* connection)
{
    auto it = connections.find(connection);
    if (it == connections.end())
        return nullptr;
    std::unique_ptr<Connection> owner = std::move(it->second);
    connections.erase(it);
    return owner;
}

Registry& Connections()
{
    static Registry registry;
    return registry;
}

thread_local Connection* t_connection = nullptr;
std::atomic<bool> g_allowSharedMemory{true};
// Errors for our connections, counted where they arrive (our own thread: we never share a Display), with the
// request number of the last one and those not logged yet.
thread_local unsigned long t_errors = 0;
thread_local unsigned long t_lastErrorSerial = 0;
thread_local std::vector<XErrorEvent> t_unlogged;
thread_local int (*t_previousHandler)(Display*, XErrorEvent*) = nullptr;
// The MIT-SHM minor request number of a shared put.
constexpr int kShmPutImage = 3;

int OurErrorHandler(Display* display, XErrorEvent* error)
{
    if (t_connection && display == t_connection->display) {
        NoteError(*error);
        LogNotedErrors(display);
        return 0;
    }
    return t_previousHandler ? t_previousHandler(display, error) : 0;
}

// Xlib's default would end the process: a host must survive the server going away.
void IoErrorExit(Display*, void* context)
{
    auto* connection = static_cast<Connection*>(context);
    if (!connection->dead)
        Log("the X connection was lost");
    connection->dead = true;
}

void ScreensFromServer(Connection& connection)
{
    Display* display = connection.display;
    const int width = DisplayWidth(display, connection.screen);
    const int height = DisplayHeight(display, connection.screen);
    RECT all{0, 0, width, height};
    RECT primary = all;
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        int count = 0;
        if (XRRMonitorInfo* monitors = XRRGetMonitors(display, connection.root, True, &count)) {
            for (int i = 0; i < count; ++i)
                if (monitors[i].primary || i == 0)
                    primary = RECT{monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width,
                                   monitors[i].y + monitors[i].height};
            XRRFreeMonitors(monitors);
        }
    }
    SetScreenRects(all, primary);
}

// Xft.dpi from the resource database, 96 when absent or unreadable.
UINT DpiFromResources(Display* display)
{
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return dpi;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database)
        return dpi;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const double parsed = std::strtod(value.addr, nullptr);
        if (parsed >= 24 && parsed <= 960)
            dpi = static_cast<UINT>(std::lround(parsed));
    }
    XrmDestroyDatabase(database);
    return dpi;
}

} // namespace

void NoteError(const XErrorEvent& error)
{
    if (t_connection && t_connection->shmOpcode != 0 && error.request_code == t_connection->shmOpcode &&
        error.minor_code == kShmPutImage)
        t_connection->shmPutFailed = true;
    ++t_errors;
    t_lastErrorSerial = error.serial;
    // Bounded: a server answering every request with an error does not grow the list.
    if (t_unlogged.size() < 64)
        t_unlogged.push_back(error);
}

void LogNotedErrors(Display* display)
{
    for (const XErrorEvent& error : t_unlogged) {
        char text[128] = {};
        XGetErrorText(display, error.error_code, text, sizeof text);
        Log("X error %s (request %d.%d, resource 0x%lx)", text, error.request_code, error.minor_code, error.resourceid);
    }
    t_unlogged.clear();
}

void Drain(Connection& connection)
{
    ++connection.busy;
    // A sync of the scope (or of a wait for the server) may read further events into Xlib's queue, where no poll
    // would see them.
    do {
        ErrorScope scope(&connection);
        ReadEvents(connection);
    } while (!connection.dead && XQLength(connection.display) > 0);
    --connection.busy;
}

namespace {

void ReadyToRead(void* context)
{
    auto* connection = static_cast<Connection*>(context);
    if (connection == Current() && !connection->dead) {
        Drain(*connection);
        CloseIfUnused();
    }
}

// Whose connection Close closes.
enum class Holder
{
    own,      // the calling thread's
    living,   // another thread's, whose last windows this thread took over: it forgets it on its next call
    orphaned, // the connection of a thread that ended
};

// Closes the connection and, unless a living thread still holds it, frees it.
void Close(Connection* connection, Holder holder)
{
    std::unique_ptr<Connection> owner; // frees it on return, unless the registry keeps it retired
    {
        std::lock_guard<std::mutex> lock(Connections().mutex);
        owner = Take(Connections().open, connection);
        if (holder == Holder::living)
            Connections().retired.emplace(connection, std::move(owner));
    }
    if (holder == Holder::own)
        Tessik::Win::Detail::SetThreadWaitSource(-1, nullptr, nullptr);
    if (!connection->dead) {
        ErrorScope scope(connection);
        ReleaseSharedBackBuffers(*connection, true);
        while (!connection->windows.empty()) {
            ReleaseGl(*connection, connection->windows.begin()->first);
            DestroyXWindow(*connection, connection->windows.begin()->first);
        }
        FreeCursors(*connection);
        if (connection->im)
            XCloseIM(connection->im);
        if (connection->gc)
            XFreeGC(connection->display, connection->gc);
        // The teardown's errors come in while the display can still name them for the log.
        XSync(connection->display, False);
    }
    ReleaseSharedBackBuffers(*connection, false);
    if (holder == Holder::own)
        t_connection = nullptr;
    XCloseDisplay(connection->display);
    connection->display = nullptr;
    t_unlogged.clear();
}

// The owner's first call after another thread closed its connection.
void ForgetClosed()
{
    Connection* connection = t_connection;
    t_connection = nullptr;
    Tessik::Win::Detail::SetThreadWaitSource(-1, nullptr, nullptr);
    t_unlogged.clear();
    std::unique_ptr<Connection> owner; // frees it on return
    {
        std::lock_guard<std::mutex> lock(Connections().mutex);
        owner = Take(Connections().retired, connection);
    }
}

// Another thread's connection as the calling thread's for the scope.
class Borrowed
{
public:
    explicit Borrowed(Connection* connection) : m_own(t_connection) { t_connection = connection; }
    ~Borrowed() { t_connection = m_own; }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

private:
    Connection* m_own;
};

} // namespace

void Log(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("tessik x11: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
}

ErrorScope::ErrorScope(Connection* connection)
    : m_connection(connection), m_previous(XSetErrorHandler(OurErrorHandler)), m_errorsBefore(t_errors),
      m_firstRequest(0)
{
    if (m_previous != OurErrorHandler)
        t_previousHandler = m_previous;
    if (m_connection && m_connection->display && !m_connection->dead) {
        InterceptErrors(*m_connection);
        m_firstRequest = NextRequest(m_connection->display);
    }
}

ErrorScope::~ErrorScope()
{
    // The errors of requests the server has already answered came in with the answers: only requests still
    // unanswered need the round trip (an idle call that sent nothing makes none, one that only put images neither).
    if (m_connection && m_connection->display && !m_connection->dead) {
        Display* display = m_connection->display;
        // The scope's last request that wants its answer: none when it sent nothing else.
        unsigned long last = NextRequest(display) - 1;
        if (m_unansweredEnd != 0 && last + 1 == m_unansweredEnd)
            last = m_unansweredFirst - 1;
        if (last >= m_firstRequest && LastKnownRequestProcessed(display) < last)
            XSync(display, False);
        else if (NextRequest(display) > m_firstRequest)
            XFlush(display); // Xlib's flush reads as well: only when there is something to send
        if (!t_unlogged.empty())
            LogNotedErrors(display);
    }
    if (m_previous != OurErrorHandler)
        XSetErrorHandler(m_previous);
}

void ErrorScope::NeedsNoAnswer(unsigned long first, unsigned long end)
{
    if (end > first) {
        m_unansweredFirst = first;
        m_unansweredEnd = end;
    }
}

bool ErrorScope::Failed()
{
    if (m_connection && m_connection->display && !m_connection->dead) {
        XSync(m_connection->display, False);
        LogNotedErrors(m_connection->display);
    }
    // An error Xlib makes itself (GLX does) carries the last request sent, which may precede the scope's first.
    return (t_errors != m_errorsBefore && t_lastErrorSerial + 1 >= m_firstRequest) ||
           (m_connection && m_connection->dead);
}

void AllowSharedMemory(bool allow)
{
    g_allowSharedMemory = allow;
}

Connection* Current()
{
    if (t_connection && t_connection->closed.load(std::memory_order_acquire))
        ForgetClosed();
    return t_connection;
}

Connection* Open()
{
    if (Connection* connection = Current())
        return connection->dead ? nullptr : connection;
    // Our own connection, never the host's; never XInitThreads: one thread uses it at a time (another only to take
    // down the windows it took over, while this one stays out of the layer).
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        Log("cannot open the display \"%s\"", XDisplayName(nullptr));
        return nullptr;
    }
    auto owner = std::make_unique<Connection>();
    Connection* connection = owner.get();
    connection->display = display;
    connection->thread = GetCurrentThreadId();
    t_connection = connection;
    XSetIOErrorExitHandler(display, IoErrorExit, connection);
    ErrorScope scope(connection);
    connection->screen = DefaultScreen(display);
    connection->root = RootWindow(display, connection->screen);
    connection->visual = DefaultVisual(display, connection->screen);
    connection->depth = DefaultDepth(display, connection->screen);
    connection->colormap = DefaultColormap(display, connection->screen);
    connection->gc = XCreateGC(display, connection->root, 0, nullptr);
    connection->shm = g_allowSharedMemory.load() && XShmQueryExtension(display) == True;
    if (connection->shm) {
        connection->shmCompletion = XShmGetEventBase(display) + ShmCompletion;
        int event = 0, error = 0;
        if (!XQueryExtension(display, "MIT-SHM", &connection->shmOpcode, &event, &error))
            connection->shmOpcode = 0;
    }
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_WINDOW_OPACITY",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                           "_NET_WM_WINDOW_TYPE_TOOLTIP",
                           "_NET_WM_WINDOW_TYPE_COMBO",
                           "_XEMBED_INFO",
                           "_XEMBED",
                           "_NET_WM_PID",
                           "CLIPBOARD",
                           "TARGETS",
                           "text/plain;charset=utf-8",
                           "text/uri-list",
                           "INCR",
                           "_TESSIK_SELECTION",
                           "TIMESTAMP",
                           "XdndAware",
                           "XdndEnter",
                           "XdndPosition",
                           "XdndStatus",
                           "XdndLeave",
                           "XdndDrop",
                           "XdndFinished",
                           "XdndSelection",
                           "XdndTypeList",
                           "XdndActionCopy",
                           "XdndActionMove",
                           "XdndActionLink",
                           "text/plain",
                           "_NET_WM_ICON",
                           "WM_STATE"};
    static_assert(sizeof(Atoms) / sizeof(Atom) == sizeof names / sizeof names[0]);
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(sizeof names / sizeof names[0]), False,
                 reinterpret_cast<Atom*>(&connection->atoms));
    connection->im = XOpenIM(display, nullptr, nullptr, nullptr);
    SetUpClipboard(*connection);
    const UINT dpi = DpiFromResources(display);
    Tessik::Win::Detail::SetMonitorDpi(dpi);
    Tessik::Win::Detail::SetScreenDpi(dpi);
    ScreensFromServer(*connection);
    {
        std::lock_guard<std::mutex> lock(Connections().mutex);
        Connections().open.emplace(connection, std::move(owner));
    }
    Tessik::Win::Detail::SetThreadWaitSource(ConnectionNumber(display), ReadyToRead, connection);
    return connection;
}

// Visible top-level windows of the thread that have no X window yet make the connection.
bool WantsDisplay(DWORD thread = GetCurrentThreadId())
{
    auto& state = Tessik::Win::Detail::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (HWND hwnd : state.topLevel) {
        auto* window = Tessik::Win::Detail::FindLocked(hwnd);
        if (window && window->queue->threadId == thread && (window->style & WS_VISIBLE))
            return true;
    }
    return false;
}

void CloseIfUnused()
{
    Connection* connection = Current();
    if (connection && connection->busy == 0 && connection->windows.empty() && !WantsDisplay())
        Close(connection, Holder::own);
}

} // namespace Detail

using namespace Detail;

namespace {

thread_local ::Window t_pendingForeign = 0;

constexpr char kForeignClass[] = "_Tessik_X11_ForeignWindow_";

bool WindowCreating(HWND hwnd, DWORD style)
{
    if (t_pendingForeign) {
        const ::Window host = t_pendingForeign;
        t_pendingForeign = 0;
        Connection* connection = Open();
        if (!connection)
            return false;
        ErrorScope scope(connection);
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(connection->display, host, &attributes) || scope.Failed()) {
            Log("the host's window 0x%lx does not exist", host);
            return false;
        }
        auto window = std::make_unique<XWindow>();
        window->hwnd = hwnd;
        window->foreign = true;
        window->hostWindow = host;
        window->width = std::max(attributes.width, 1);
        window->height = std::max(attributes.height, 1);
        XSetWindowAttributes set{};
        set.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                         EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
        set.colormap = connection->colormap;
        set.background_pixmap = None;
        set.border_pixel = 0;
        window->xid = XCreateWindow(connection->display, host, 0, 0, static_cast<unsigned>(window->width),
                                    static_cast<unsigned>(window->height), 0, connection->depth, InputOutput,
                                    connection->visual, CWEventMask | CWColormap | CWBackPixmap | CWBorderPixel, &set);
        MarkDropSite(*connection, window->xid);
        // Hosts that speak XEmbed find us; others see a plain child.
        const long info[2] = {0, 1};
        XChangeProperty(connection->display, window->xid, connection->atoms.xembedInfo, connection->atoms.xembedInfo,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(info), 2);
        // The host's own changes (resize, destruction) reach us.
        XSelectInput(connection->display, host, StructureNotifyMask);
        if (scope.Failed()) {
            XDestroyWindow(connection->display, window->xid);
            return false;
        }
        // After the check: a host's stale icon pixmap costs a logged error, not the embedding.
        ReadHostProgramIcon(*connection, host);
        connection->byXid[window->xid] = hwnd;
        connection->windows[hwnd] = std::move(window);
        return true;
    }
    const HWND parent = GetParent(hwnd);
    if (style & WS_CHILD)
        return true;
    if (parent == HWND_MESSAGE || !(style & WS_VISIBLE))
        return true;
    return Open() != nullptr;
}

void WindowDestroyed(HWND hwnd)
{
    Connection* connection = Current();
    if (!connection)
        return;
    ReleaseGl(*connection, hwnd);
    if (Find(*connection, hwnd)) {
        ErrorScope scope(connection);
        DestroyXWindow(*connection, hwnd);
    }
    CloseIfUnused();
}

// The windows went to another thread (this one), while their former thread stays out of the layer or after it
// ended: their X windows, GL contexts and back buffers go through the former thread's connection (the one that
// holds their X windows among that thread's: an ended thread's id may be another's by now), and the connection
// with its last window.
void WindowsAdopted(DWORD formerThread, bool formerEnded, const std::vector<HWND>& windows)
{
    Connection* const own = Current();
    Connection* former = nullptr;
    {
        std::lock_guard<std::mutex> lock(Connections().mutex);
        for (const auto& entry : Connections().open) {
            Connection* connection = entry.first;
            if (connection != own && connection->thread == formerThread &&
                std::any_of(windows.begin(), windows.end(),
                            [connection](HWND hwnd) { return Find(*connection, hwnd) != nullptr; }))
                former = connection;
        }
    }
    // Windows without an X window of another connection (hidden ones) need nothing of it.
    if (!former)
        return;
    bool closed = false;
    {
        Borrowed borrowed(former);
        {
            ErrorScope scope(former);
            // Descendants first: an X window destroyed takes its X children with it.
            for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
                const HWND hwnd = *it;
                // A shared back buffer detaches from the server through the connection that attached it.
                Tessik::Win::Detail::DropBackBuffer(hwnd);
                if (former->dead) {
                    former->windows.erase(hwnd);
                } else {
                    ReleaseGl(*former, hwnd);
                    DestroyXWindow(*former, hwnd);
                }
            }
        }
        if (formerEnded && former->windows.empty()) {
            Close(former, Holder::orphaned);
            former = nullptr;
        } else if (former->busy == 0 && former->windows.empty() && !WantsDisplay(formerThread)) {
            Close(former, Holder::living);
            closed = true;
        }
    }
    if (closed)
        former->closed.store(true, std::memory_order_release);
}

void ReadAll()
{
    if (Connection* connection = Current(); connection && !connection->dead) {
        Drain(*connection);
        CloseIfUnused();
    }
}

void PresentAll()
{
    Connection* connection = Current();
    if (!connection) {
        // Cheap enough: a thread without any visible top-level window never opens one.
        if (!WantsDisplay() || !(connection = Open()))
            return;
    }
    if (connection->dead)
        return;
    ++connection->busy;
    {
        ErrorScope scope(connection);
        Present(*connection, scope);
        // Current only around drawing: never on return to the host.
        ReleaseCurrentGl(*connection);
    }
    // Events Xlib has read (the syncs above read them) wait in its queue, where a poll would not see them.
    if (!connection->dead && XQLength(connection->display) > 0)
        Drain(*connection);
    --connection->busy;
    CloseIfUnused();
}

LRESULT ForeignProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const Tessik::Win::Detail::DisplayBackEnd g_backEnd = [] {
    Tessik::Win::Detail::DisplayBackEnd backEnd;
    backEnd.windowCreating = WindowCreating;
    backEnd.windowDestroyed = WindowDestroyed;
    backEnd.readEvents = ReadAll;
    backEnd.present = PresentAll;
    backEnd.makeBackBuffer = MakeSharedBackBuffer;
    backEnd.beforeDrawing = BeforeDrawing;
    backEnd.windowsAdopted = WindowsAdopted;
    return backEnd;
}();

} // namespace

void Install()
{
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ForeignProcedure;
        windowClass.lpszClassName = kForeignClass;
        RegisterClassExA(&windowClass);
        return true;
    }();
    (void)registered;
    Tessik::Win::Detail::SetDisplayBackEnd(&g_backEnd);
    InstallClipboard();
    InstallDrag();
    Tessik::Win::Detail::SetGlBackEnd(&GlBackEndTable());
}

HWND WrapForeignWindow(unsigned long xWindow)
{
    Install();
    if (!xWindow)
        return nullptr;
    t_pendingForeign = xWindow;
    HWND hwnd = CreateWindowExA(0, kForeignClass, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1, 1, nullptr,
                                nullptr, nullptr, nullptr);
    t_pendingForeign = 0;
    if (!hwnd)
        CloseIfUnused();
    return hwnd;
}

bool IsConnected()
{
    return Current() != nullptr;
}

unsigned long XWindowOf(HWND hwnd)
{
    Connection* connection = Current();
    if (!connection)
        return 0;
    for (HWND current = hwnd; current; current = GetParent(current)) {
        if (XWindow* window = Find(*connection, current))
            return window->xid;
        if (!(GetWindowLongA(current, GWL_STYLE) & WS_CHILD))
            break;
    }
    return 0;
}

ResourceCounts Resources()
{
    ResourceCounts counts;
    Connection* connection = Current();
    if (!connection)
        return counts;
    for (const auto& entry : connection->windows) {
        if (entry.second->xid)
            ++counts.windows;
        if (entry.second->image)
            ++counts.images;
    }
    counts.images += static_cast<int>(connection->sharedBackBuffers.size());
    counts.cursors = static_cast<int>(connection->cursors.size());
    counts.contexts = static_cast<int>(connection->glContexts.size());
    return counts;
}

} // namespace Tessik::Win::X11
