// Internal to the window layer: the process-wide window and class tables and the per-thread queues.
// Window procedures are always called with no layer lock held. Lock order: the state lock, then a queue's.
#pragma once

#include "platform/win/Types.h"

#include <cairo.h>
#include <pixman.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessik::Win::Detail {

struct ThreadQueue;

struct SentMessage
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    ULONGLONG due = 0;
    TIMERPROC procedure = nullptr;
};

struct ThreadQueue
{
    explicit ThreadQueue(DWORD threadId);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    void Wake();
    // Waits until woken or the time-out (ms, -1 without limit) ends, then clears the wake state.
    void WaitForWake(int timeoutMs);

    const DWORD threadId;
    int wakeFd = -1;
    std::mutex mutex;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x7FF0;
    bool quit = false;
    int quitCode = 0;
    // Counts posts; a wait returns for posts newer than what the last peek saw.
    std::uint64_t postSerial = 0;
    std::uint64_t seenSerial = 0;
    bool alive = true;
};

// A pixman region that cleans up after itself.
struct Region32
{
    pixman_region32_t region;
    Region32() { pixman_region32_init(&region); }
    Region32(int x, int y, int width, int height)
    {
        pixman_region32_init_rect(&region, x, y, static_cast<unsigned>(width > 0 ? width : 0),
                                  static_cast<unsigned>(height > 0 ? height : 0));
    }
    Region32(const Region32& other)
    {
        pixman_region32_init(&region);
        pixman_region32_copy(&region, &other.region);
    }
    Region32& operator=(const Region32& other)
    {
        pixman_region32_copy(&region, &other.region);
        return *this;
    }
    ~Region32() { pixman_region32_fini(&region); }
    pixman_region32_t* get() { return &region; }
    const pixman_region32_t* get() const { return &region; }
    bool Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region)); }
    void Clear() { pixman_region32_clear(&region); }
};

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

struct ScrollState
{
    int minimum = 0;
    int maximum = 0;
    UINT page = 0;
    int position = 0;
    int trackPosition = 0;
};

struct WindowClass
{
    std::string name;
    std::string key; // lower-case name
    WNDCLASSEXA record;
    ATOM atom = 0;
    int windows = 0;
};

struct Window
{
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HWND parent = nullptr; // null: top-level; HWND_MESSAGE: message-only
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, topmost first
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    std::map<std::string, HANDLE> properties;
    std::shared_ptr<ThreadQueue> queue;
    bool destroying = false;
    HWND lastActivePopup = nullptr; // of an owner: the owned window that was active last
    COLORREF layeredKey = 0;
    BYTE layeredAlpha = 255;
    DWORD layeredFlags = 0;
    ScrollState scroll[3];       // SB_HORZ, SB_VERT, SB_CTL
    HANDLE font = nullptr;       // WM_SETFONT's font
    HANDLE dpiContext = nullptr; // the creating thread's awareness context
    UINT dpi = 96;               // of a per-monitor window
    bool needsPaint = false;     // an update region (or an internal paint) waits for WM_PAINT
    bool redrawOff = false;      // WM_SETREDRAW FALSE
    Region32 update;             // client coordinates
    bool erasePending = false;
    bool internalPaint = false;
    // Of a top-level window: the back buffer the tree paints into, and what changed on it since the
    // back end last looked (surface coordinates).
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> backBuffer;
    Region32 damage;
};

struct Atom
{
    ATOM atom = 0;
    int references = 0;
    std::string name;
};

struct LayerState
{
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<HWND> topLevel; // z-order, topmost first
    std::vector<HWND> messageOnly;
    std::map<DWORD, HWND> activeWindows;  // by thread
    std::map<DWORD, HWND> focusWindows;   // by thread
    std::map<DWORD, HWND> captureWindows; // by thread
    std::uintptr_t nextHandle = 0x10010;
    ATOM nextClassAtom = 0xC000;
    std::map<std::string, Atom> atoms; // by upper-case name
    ATOM nextAtom = 0xC000;
};

// Never destroyed: static destructors of other layers may still unregister classes at exit.
LayerState& State();

// The calling thread's queue, created on first use; null once the thread's queue has been torn down.
std::shared_ptr<ThreadQueue> CurrentQueue();

// State lock held.
Window* FindLocked(HWND hwnd);

// Handles one message sent from another thread; false when none was waiting.
bool HandleOneSent(const std::shared_ptr<ThreadQueue>& queue);

// Removes the timers and posted messages of a window (state lock held).
void PurgeWindowLocked(Window& window);

// Queues a message as input is queued: with its own time and pointer position, at the end or (the
// characters TranslateMessage makes) at the front. Keyboard input read from the display (messageWithoutFocus set)
// waits in the calling thread's queue for the window that has the focus when it is taken.
bool PostInputMessage(const MSG& msg, bool atFront);

// Geometry changed: the areas a child left and took in its parent need painting, a resized
// top-level window gets a new back buffer. Rectangles in the parent's client coordinates (a
// top-level window's: its own). Takes the state lock.
void WindowAreaChanged(HWND window, const RECT& before, const RECT& after, bool sized);

// DefWindowProc's painting messages: WM_PAINT, WM_ERASEBKGND, WM_PRINT, WM_PRINTCLIENT, WM_SETREDRAW.
LRESULT DefPaintProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The first window of the queue's thread (top-level windows in z-order, parents before children) that
// waits for WM_PAINT and that the filter selects; takes the state lock.
HWND FindWindowToPaint(const ThreadQueue& queue, HWND filter, const std::vector<HWND>& allowed);

// Makes a top-level window of the calling thread active; state is WA_ACTIVE or WA_CLICKACTIVE.
HWND ActivateWindow(HWND window, WPARAM state);

// The top-level window of a window (itself for a top-level one), state lock held.
HWND RootLocked(HWND window);
// Origin of the client area in screen coordinates, state lock held.
POINT ScreenOriginLocked(const Window& window);

std::string UpperAscii(const char* text);
std::string LowerAscii(const char* text);

} // namespace Tessik::Win::Detail
