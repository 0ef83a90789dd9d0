// Internal to the X11 back end: the calling thread's connection and the X windows it holds for the
// layer's windows. Only platform/win/x11/ includes this (and through it Xlib).
#pragma once

#include "platform/win/Types.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct __GLXcontextRec* GLXContext;

namespace Tessik::Win {
// A GL context handle: the context on the window it was made for.
struct HGLRC__
{
    GLXContext context = nullptr;
    HWND window = nullptr;
    Display* display = nullptr;
};
} // namespace Tessik::Win

namespace Tessik::Win::X11::Detail {

// An X window showing a layer window.
struct XWindow
{
    HWND hwnd = nullptr;
    ::Window xid = 0;
    bool foreign = false;    // the X child made inside a host's window
    ::Window hostWindow = 0; // of a foreign wrapper: the host's window
    bool gl = false;         // a GL child window with its own visual
    bool overrideRedirect = false;
    bool mapped = false; // as we asked
    bool grabbed = false;
    int x = 0, y = 0, width = 0, height = 0; // what X has (screen position for top-level windows)
    std::string title;
    int alpha = -1; // opacity last set, -1 none
    HWND transientFor = nullptr;
    ::Cursor cursor = 0;       // defined on the window
    HWND savedFocus = nullptr; // the layer focus when X focus left
    XIC ic = nullptr;          // input context for text from key presses
    // The blit image: over the back buffer (XPutImage) or a shared segment (XShm).
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmImage = false;
    // The request number of the last put from the segment, while the server may still be reading it.
    unsigned long shmLastPut = 0;
    bool shmPutPending = false;
    bool putFromBackBuffer = false; // the pending put reads the back buffer itself
    int imageWidth = 0, imageHeight = 0;
    std::vector<XRectangle> exposed;
    bool destroyedByServer = false;
    // Of a GL window: its visual's colormap and the pixel format it was given.
    Colormap colormap = 0;
    int pixelFormat = 0;
};

struct Connection;

// A top-level window's back buffer laid over a shared segment, so that the server reads the picture where it
// was painted. Owned by the back buffer's cairo surface; its connection lists it until either goes.
struct SharedBackBuffer
{
    Connection* connection = nullptr; // null once the connection closed
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
    // The surface went on another thread than the connection's: the connection frees the rest when it closes.
    bool orphaned = false;
};

struct Atoms
{
    Atom wmProtocols, wmDeleteWindow, netWmName, utf8String, netWmWindowOpacity, netWmWindowType, typeNormal,
        typeDialog, typePopupMenu, typeTooltip, typeCombo, xembedInfo, xembed, netWmPid, clipboard, targets,
        textPlainUtf8, uriList, incr, selectionProperty, timestamp, xdndAware, xdndEnter, xdndPosition, xdndStatus,
        xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList, xdndActionCopy, xdndActionMove, xdndActionLink,
        textPlain, netWmIcon, wmState;
};

struct DropState;
struct DragState;

// What we offer another program: the layer's formats and their bytes.
struct ContentSource
{
    std::vector<UINT> formats;
    std::function<std::vector<unsigned char>(UINT)> read;
};

// A large answer to another program's request, sent in pieces as it takes them.
struct IncrementalTransfer
{
    ::Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::vector<unsigned char> bytes;
    std::size_t sent = 0;
};

struct Connection
{
    Display* display = nullptr;
    DWORD thread = 0; // the thread that opened it and uses it
    // Closed by another thread that took this one's last windows: the owner forgets it on its next call.
    std::atomic<bool> closed{false};
    // Xlib's error conversions of the display before ours took them over (ErrorHooks.cpp).
    std::array<void (*)(), 256> conversionsBefore{};
    int extensionsSeen = -1;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    bool shm = false;
    int shmCompletion = 0; // the event type of a finished shared put
    int shmOpcode = 0;
    bool shmPutFailed = false; // the server refused a shared put: the next present goes through the connection
    XIM im = nullptr;
    bool dead = false; // the server went away: nothing more is sent
    Atoms atoms{};
    std::map<HWND, std::unique_ptr<XWindow>> windows;
    std::map<::Window, HWND> byXid;
    std::map<std::uintptr_t, ::Cursor> cursors; // by HCURSOR
    HCURSOR cursor = nullptr;                   // defined on the windows
    HWND topmost = nullptr;                     // last raised
    // The GL contexts made on its windows: they go with their window, whichever thread destroys it.
    std::vector<std::unique_ptr<Tessik::Win::HGLRC__>> glContexts;
    std::vector<void*> pixelFormats; // GLXFBConfig by pixel format - 1
    // The clipboard: our selection window, the time of the last user event (for owning), transfers.
    ::Window selectionWindow = 0;
    Time lastEventTime = CurrentTime;
    bool ownsClipboard = false;
    int fixesEventBase = -1;
    std::vector<IncrementalTransfer> transfers;
    // A drag from another program over one of our windows.
    std::shared_ptr<DropState> drop;
    // A drag of ours over another program's window.
    std::shared_ptr<DragState> drag;
    // Inside a read or a present: closing waits for its end.
    int busy = 0;
    std::set<SharedBackBuffer*> sharedBackBuffers;
    // Kept from blit to blit, so that a paint allocates nothing.
    std::vector<RECT> damage;
    std::vector<XRectangle> boxes;
};

// Whether connections opened from now on blit through shared memory when the server offers it (the
// default); off, images go through the connection as with a remote server. For tests of both paths.
void AllowSharedMemory(bool allow);

// The calling thread's connection, opened on demand (null without a display).
Connection* Open();
// The calling thread's connection if open (while a thread closes windows of another thread's connection,
// that one).
Connection* Current();
// Closes it when it holds no more windows.
void CloseIfUnused();

// Our X error handler around the calls in scope: logs, never exits; other clients' errors go to the
// handler that was there before. Syncs at the end, when requests are still unanswered, so that the scope's
// requests have taken effect when it ends (other clients see its focus, grabs and windows). Errors that arrive
// later still (of requests that need no answer) are taken by the connection's own error hooks, so they never
// reach the host's handler either.
class ErrorScope
{
public:
    explicit ErrorScope(Connection* connection);
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
    // Whether a request of the scope failed (syncs first); an earlier request's late error does not count.
    bool Failed();
    // The requests from first up to (not including) end need no round trip at the scope's end.
    void NeedsNoAnswer(unsigned long first, unsigned long end);

private:
    Connection* m_connection;
    int (*m_previous)(Display*, XErrorEvent*);
    unsigned long m_errorsBefore;
    unsigned long m_firstRequest;
    unsigned long m_unansweredFirst = 0, m_unansweredEnd = 0;
};

// The connection's errors, wherever they arrive: counted and kept for the log (NoteError may run inside
// Xlib, where no Xlib call is allowed), then logged at the end of our next scope.
void NoteError(const XErrorEvent& error);
void LogNotedErrors(Display* display);
// Hooks of the display's own (Xlib's per-display error conversion) that take every error of the connection
// before the process-wide handler would (ErrorHooks.cpp); again when an extension registered since.
void InterceptErrors(Connection& connection);

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Windows (Windows.cpp).
XWindow* Find(Connection& connection, HWND hwnd);
void DestroyXWindow(Connection& connection, HWND hwnd);
// Asks X for the geometry (at least 1x1) when it differs from what X has; whether it did.
bool MoveResize(Connection& connection, XWindow& window, int x, int y, int width, int height);
// Brings the X windows up to date with the layer and blits the damage, inside the caller's scope.
void Present(Connection& connection, ErrorScope& scope);
void FreeImage(Connection& connection, XWindow& window);
// The window layer's back buffer hooks: a back buffer over a shared segment for a window of the thread's
// connection (null when shared memory is not usable), and the wait before drawing into one the server may still
// be reading.
cairo_surface_t* MakeSharedBackBuffer(HWND window, int width, int height);
void BeforeDrawing(HWND window);
// The connection closes: the back buffers over its segments are detached from the server and forgotten.
void ReleaseSharedBackBuffers(Connection& connection, bool detach);

// Reads every event the connection has, including what the reading's own syncs bring (Connection.cpp).
void Drain(Connection& connection);

// Events (Events.cpp).
void ReadEvents(Connection& connection);
void HandleEvent(Connection& connection, XEvent& event);
void AppendUtf8(std::string& out, unsigned codePoint);

// The clipboard on X selections (Clipboard.cpp): set up with the connection; true for an event it took.
void SetUpClipboard(Connection& connection);
bool HandleClipboardEvent(Connection& connection, XEvent& event);
void InstallClipboard();
// Converts a selection into a target with a bounded wait that keeps handling other events; false when
// the owner refuses or does not answer in time.
bool FetchSelection(Connection& connection, Atom selection, Atom target, Time time, std::vector<unsigned char>* bytes,
                    Atom* type, int* format);
// The local paths of a text/uri-list (file URIs; comments and other schemes left out).
std::vector<std::string> PathsOfUriList(const std::string& list);
// UTF-8 to UTF-16 with a terminating zero, as bytes.
std::vector<unsigned char> Utf16WithZero(const std::string& utf8);

// Waits for an event of our selection window that done() accepts, handling every other event meanwhile;
// false at the deadline.
bool WaitFor(Connection& connection, std::chrono::steady_clock::time_point deadline,
             const std::function<bool(XEvent&)>& done);
// Drags of ours to other programs (XdndDrag.cpp): the data of the drag in progress; installing the hook.
bool DragSourceContent(Connection& connection, ContentSource* source);
void InstallDrag();

// Drops from other programs (XdndDrop.cpp): marks our windows as drop sites; true for an event it took.
void MarkDropSite(Connection& connection, ::Window window);
bool HandleDropEvent(Connection& connection, XEvent& event);
// An XDND client message from our window (data.l[0]) to another program's; flushed.
void SendXdndMessage(Connection& connection, ::Window from, ::Window to, Atom type, long l1, long l2, long l3, long l4);

// Icons (Icons.cpp): the host program's icon, read once per process from the top-level window above the host's
// window given; a layer icon on a top-level X window of ours.
void ReadHostProgramIcon(Connection& connection, ::Window host);
void SetIcon(Connection& connection, ::Window window, HICON icon);

// Cursors (Cursors.cpp).
::Cursor CursorFor(Connection& connection, HCURSOR cursor);
void FreeCursors(Connection& connection);

// GL (Gl.cpp): releases the contexts of a window that goes away; keeps GL windows where their layer
// windows are; releases a context left current.
void ReleaseGl(Connection& connection, HWND hwnd);
void SyncGlWindows(Connection& connection);
void ReleaseCurrentGl(Connection& connection);

} // namespace Tessik::Win::X11::Detail
