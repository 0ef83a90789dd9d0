// Mouse input: hit testing by WM_NCHITTEST over the layer's windows, capture, mouse activation,
// WM_SETCURSOR, button messages and double clicks, the wheel, and hover / leave tracking.
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/RawInput.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace Tessik::Win {

using namespace Detail;

namespace {

// Shares the window's timer ids, so a window that sets or kills a timer with this id interferes
// with its own hover tracking.
constexpr UINT_PTR kHoverTimerId = 0xFFFFFFF0u;

// The thread's tracking request. A null hwnd means there is none; the code ends a request by
// assigning a fresh Tracking.
struct Tracking
{
    HWND hwnd = nullptr;
    DWORD flags = 0; // TME_HOVER | TME_LEAVE still wanted
    UINT hoverTime = 0;
    // Screen point where the current hover countdown began, the centre of the hover rectangle.
    POINT hoverOrigin;
};

// The previous press, kept to judge the next one. valid is false before the first press and after
// a completed double click.
struct LastClick
{
    UINT downMessage = 0;
    HWND hwnd = nullptr;
    DWORD time = 0;
    POINT point;
    bool valid = false;
};

// Held per thread, so these are used without a lock; window procedures and timer callbacks run on
// the thread that owns the window.
thread_local Tracking t_tracking;
thread_local LastClick t_lastClick;

// Shared by all threads and read without the layer's mutex, hence atomic.
std::atomic<UINT> g_doubleClickTime{500};

// A null hwnd means nothing was hit. A window with HTERROR is a disabled top-level window, which
// blocks the input instead of letting it through.
struct Hit
{
    HWND hwnd = nullptr;
    LRESULT code = HTNOWHERE;
};

// Right and bottom edges are outside, so adjoining windows never both claim a point: left 5 and
// right 15 cover x from 5 to 14.
bool RectContains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Visible windows containing the point, topmost first: the calling thread's top-level windows, or the
// children of parent that take mouse input (disabled children pass it to their parent).
std::vector<std::pair<HWND, bool>> CandidatesUnder(HWND parent, POINT screen)
{
    std::vector<std::pair<HWND, bool>> result; // window, disabled
    LayerState& state = State();
    // The lock lasts just for building this copy. Callers send WM_NCHITTEST afterwards, and a
    // window procedure may call functions that take the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::vector<HWND>* list = &state.topLevel;
    auto self = CurrentQueue();
    if (parent) {
        Window* window = FindLocked(parent);
        if (!window)
            return result;
        list = &window->children;
    }
    for (HWND hwnd : *list) {
        Window* window = FindLocked(hwnd);
        if (!window || !(window->style & WS_VISIBLE) || window->queue != self)
            continue;
        // A disabled child is left out, so the point falls to what lies beneath it or to the
        // parent. A disabled top-level window stays in the list, marked by the flag.
        if (parent && (window->style & WS_DISABLED))
            continue;
        // Compared in screen coordinates at every depth: origin (100, 50) with size 200 by 80
        // covers x 100 to 299 and y 50 to 129.
        const POINT origin = ScreenOriginLocked(*window);
        const RECT rect{origin.x, origin.y, origin.x + window->width, origin.y + window->height};
        if (RectContains(rect, screen))
            result.emplace_back(hwnd, (window->style & WS_DISABLED) != 0);
    }
    return result;
}

// Depth first: a window is asked only when none of its children gives a hit. An empty result sends
// the caller on to the next candidate, and finally to the parent's own WM_NCHITTEST.
Hit FindIn(HWND hwnd, POINT screen)
{
    for (const auto& child : CandidatesUnder(hwnd, screen))
        if (Hit hit = FindIn(child.first, screen); hit.hwnd)
            return hit;
    const LRESULT code = SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // The procedure may have destroyed its own window while answering; such a window must not
    // become a target.
    if (code == HTTRANSPARENT || !IsWindow(hwnd))
        return Hit{};
    return Hit{hwnd, code};
}

Hit HitTest(POINT screen)
{
    for (const auto& top : CandidatesUnder(nullptr, screen)) {
        // A disabled top-level window ends the search without being asked, so neither its children
        // nor windows behind it get the input.
        if (top.second)
            return Hit{top.first, HTERROR};
        if (Hit hit = FindIn(top.first, screen); hit.hwnd)
            return hit;
    }
    return Hit{};
}

// Builds the low word of a mouse wParam. GetKeyState is negative while a key is down; left button
// with Shift gives 0x0001 | 0x0004 = 0x0005.
WPARAM MouseKeyFlags()
{
    WPARAM flags = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        flags |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        flags |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0)
        flags |= MK_MBUTTON;
    if (GetKeyState(VK_XBUTTON1) < 0)
        flags |= MK_XBUTTON1;
    if (GetKeyState(VK_XBUTTON2) < 0)
        flags |= MK_XBUTTON2;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= MK_CONTROL;
    return flags;
}

// Each coordinate is packed into 16 bits. A captured pointer 5 pixels left of the client area
// gives x = -5, stored as 0xFFFB, which GET_X_LPARAM turns back into -5 through its cast to short.
LPARAM ClientPoint(HWND hwnd, POINT screen)
{
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    return MAKELPARAM(client.x, client.y);
}

// pt keeps the screen position whatever lParam holds, which may be client coordinates, screen
// coordinates or 0.
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen)
{
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    msg.pt = screen;
    PostInputMessage(msg, false);
}

// Drops the request silently. A caller that owes the window a WM_MOUSELEAVE must read the flags
// first, since they are reset here.
void StopTracking()
{
    if (t_tracking.hwnd && (t_tracking.flags & TME_HOVER) && IsWindow(t_tracking.hwnd))
        KillTimer(t_tracking.hwnd, kHoverTimerId);
    t_tracking = Tracking{};
}

void HoverTimerProc(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    // The timer would fire again every period, so it is killed first; one request yields at most
    // one hover message.
    KillTimer(hwnd, id);
    // The request may have been cancelled or moved to another window since the timer was set.
    if (t_tracking.hwnd != hwnd || !(t_tracking.flags & TME_HOVER))
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    Post(hwnd, WM_MOUSEHOVER, MouseKeyFlags(), ClientPoint(hwnd, cursor), cursor);
    // Clears just the hover bit, so a leave asked for in the same request stays pending.
    t_tracking.flags &= ~TME_HOVER;
    if (!t_tracking.flags)
        t_tracking = Tracking{};
}

// Also restarts a running countdown: setting a timer with the same window and id replaces the old
// one.
void ArmHover(POINT cursor)
{
    t_tracking.hoverOrigin = cursor;
    SetTimer(t_tracking.hwnd, kHoverTimerId, t_tracking.hoverTime, HoverTimerProc);
}

// The pointer is over under (null: over none of the calling thread's client areas).
void UpdateTracking(HWND under, POINT screen)
{
    if (!t_tracking.hwnd)
        return;
    if (!IsWindow(t_tracking.hwnd)) {
        t_tracking = Tracking{};
        return;
    }
    if (under != t_tracking.hwnd) {
        const HWND left = t_tracking.hwnd;
        // Read before StopTracking, which clears both the window and the flags.
        const bool wantsLeave = (t_tracking.flags & TME_LEAVE) != 0;
        StopTracking();
        if (wantsLeave)
            Post(left, WM_MOUSELEAVE, 0, 0, screen);
        return;
    }
    // The rectangle is 4 pixels wide, so 2 are allowed either way. With the origin at x = 100,
    // moving to 102 keeps the countdown running; 103 starts it again from there.
    if ((t_tracking.flags & TME_HOVER) && (std::abs(screen.x - t_tracking.hoverOrigin.x) > kHoverRectangleSize / 2 ||
                                           std::abs(screen.y - t_tracking.hoverOrigin.y) > kHoverRectangleSize / 2))
        ArmHover(screen);
}

// xButton is 0 except for the two X buttons, which share their messages and are told apart by the
// high word of wParam.
struct ButtonMessages
{
    UINT down, up, doubleClick;
    WORD xButton;
};

ButtonMessages MessagesOf(MouseButton logical)
{
    switch (logical) {
    case MouseButton::Left:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0};
    case MouseButton::Right:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0};
    case MouseButton::Middle:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0};
    case MouseButton::X1:
        return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1};
    case MouseButton::X2:
        return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2};
    }
    return {};
}

int VirtualKeyOf(MouseButton button)
{
    switch (button) {
    case MouseButton::Left:
        return VK_LBUTTON;
    case MouseButton::Right:
        return VK_RBUTTON;
    case MouseButton::Middle:
        return VK_MBUTTON;
    case MouseButton::X1:
        return VK_XBUTTON1;
    case MouseButton::X2:
        return VK_XBUTTON2;
    }
    return 0;
}

// False as well for a window that is gone.
bool HasDoubleClicks(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    return window && (window->windowClass->record.style & CS_DBLCLKS);
}

// A press that is the second of a double click: same button and window, soon enough and near enough.
bool IsDoubleClick(UINT downMessage, HWND hwnd, POINT screen, DWORD time)
{
    // The old press is copied before the new one overwrites it, so a press that fails the test
    // becomes the first of a possible next pair.
    const LastClick last = t_lastClick;
    t_lastClick = LastClick{downMessage, hwnd, time, screen, true};
    // The unsigned difference survives the wrap of the tick counter: 5 - 0xFFFFFFF0 is 21 ms. The
    // metrics are full widths around the first press, so half of each is allowed to either side.
    if (!last.valid || last.downMessage != downMessage || last.hwnd != hwnd ||
        time - last.time > GetDoubleClickTime() ||
        std::abs(screen.x - last.point.x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2 ||
        std::abs(screen.y - last.point.y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2)
        return false;
    if (!HasDoubleClicks(hwnd))
        return false;
    // A third press starts over.
    t_lastClick.valid = false;
    return true;
}

// Routes one mouse message; buttonDown / xButton describe a button message, time when it happened.
void Route(UINT message, POINT screen, bool buttonDown, WORD xButton, UINT doubleClick, DWORD time)
{
    const Hit hit = HitTest(screen);
    // Tracking follows the window really under the pointer, even while another holds the capture.
    // A point outside a client area counts as having left.
    UpdateTracking(hit.code == HTCLIENT ? hit.hwnd : nullptr, screen);
    // A capturing window gets the message directly: no activation, no WM_SETCURSOR and no test of
    // the hit code.
    HWND target = GetCapture();
    LRESULT code = HTCLIENT;
    if (!target) {
        target = hit.hwnd;
        code = hit.code;
        if (!target)
            return;
        bool eat = false;
        if (buttonDown && code != HTERROR) {
            const HWND root = GetAncestor(target, GA_ROOT);
            // Asked only while another window is active, so further clicks in the active window
            // skip this exchange.
            if (root && root != GetActiveWindow()) {
                const LRESULT answer = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                                    MAKELPARAM(static_cast<int>(code), static_cast<int>(message)));
                if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
                    ActivateWindow(root, WA_CLICKACTIVE);
                eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
            }
        }
        // The activation messages run window procedures, which may have destroyed the target.
        if (!IsWindow(target))
            return;
        // Low word is the hit code, high word the mouse message: a left press in the client area
        // gives 0x02010001.
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<int>(code), static_cast<int>(message)));
        // No frames: only the client area takes mouse messages.
        if (eat || code != HTCLIENT || !IsWindow(target))
            return;
    }
    // Tested last, so a press that was eaten or fell outside the client area is not remembered as
    // a first click.
    if (buttonDown && IsDoubleClick(message, target, screen, time))
        message = doubleClick;
    WPARAM wParam = MouseKeyFlags();
    // The button goes into the high word above the flags: XBUTTON1 with just that button down
    // gives 0x00010020.
    if (xButton)
        wParam = MAKEWPARAM(static_cast<int>(wParam), xButton);
    Post(target, message, wParam, ClientPoint(target, screen), screen);
}

} // namespace

namespace Detail {

void RawMouseMove(POINT screen)
{
    // Set before routing, so code run by the messages sent there already reads the new position
    // from GetCursorPos.
    SetCursorPos(screen.x, screen.y);
    Route(WM_MOUSEMOVE, screen, false, 0, 0, GetTickCount());
}

void RawMouseButton(POINT screen, MouseButton button, bool down, DWORD time)
{
    SetCursorPos(screen.x, screen.y);
    MouseButton logical = button;
    // Only left and right trade places. From here on the messages follow the logical button, while
    // RecordKey is given both.
    if (GetSystemMetrics(SM_SWAPBUTTON)) {
        if (button == MouseButton::Left)
            logical = MouseButton::Right;
        else if (button == MouseButton::Right)
            logical = MouseButton::Left;
    }
    // Must come before Route, which reads the key state for the wParam flags.
    RecordKey(VirtualKeyOf(logical), down, VirtualKeyOf(button));
    const ButtonMessages messages = MessagesOf(logical);
    Route(down ? messages.down : messages.up, screen, down, messages.xButton, messages.doubleClick, time);
}

void RawMouseButton(POINT screen, MouseButton button, bool down)
{
    RawMouseButton(screen, button, down, GetTickCount());
}

// Unlike Route, this neither activates, sends WM_SETCURSOR nor updates tracking.
void RawMouseWheel(POINT screen, int delta, bool horizontal)
{
    SetCursorPos(screen.x, screen.y);
    // The window under the pointer, as X11 desktops do (a host keeps the keyboard focus for itself, so the
    // focus rule would leave an embedded editor deaf to the wheel); a window holding the capture keeps it.
    HWND target = GetCapture();
    if (!target) {
        const Hit hit = HitTest(screen);
        // Over a disabled top-level window the wheel is dropped; it does not fall back to the
        // focus window.
        if (hit.code == HTERROR)
            return;
        target = hit.hwnd;
    }
    if (!target)
        target = GetFocus();
    if (!target)
        return;
    // Wheel messages carry screen coordinates, unlike the other mouse messages. The delta fills
    // the high word: -120 with Control held gives 0xFF880008.
    Post(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), delta),
         MAKELPARAM(screen.x, screen.y), screen);
}

} // namespace Detail

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request || request->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A query only reads this thread's state into the caller's structure; it comes first because
    // hwndTrack need not be set.
    if (request->dwFlags & TME_QUERY) {
        request->dwFlags = t_tracking.flags;
        request->hwndTrack = t_tracking.hwnd;
        request->dwHoverTime = t_tracking.hoverTime;
        return TRUE;
    }
    const HWND hwnd = request->hwndTrack;
    const DWORD wanted = request->dwFlags & (TME_HOVER | TME_LEAVE);
    if (request->dwFlags & TME_CANCEL) {
        // Cancelling for a window other than the tracked one does nothing, yet still reports
        // success.
        if (hwnd == t_tracking.hwnd) {
            if ((wanted & TME_HOVER) && (t_tracking.flags & TME_HOVER))
                KillTimer(hwnd, kHoverTimerId);
            t_tracking.flags &= ~wanted;
            if (!t_tracking.flags)
                t_tracking = Tracking{};
        }
        return TRUE;
    }
    DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    // An owner of 0 means no such window. Windows of other threads are refused because the request
    // lives in this thread's variables.
    if (!owner || owner != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    const Hit hit = HitTest(cursor);
    if (hit.hwnd != hwnd || hit.code != HTCLIENT) {
        // Not over the window: the leave is due at once, and there is nothing to hover.
        if (wanted & TME_LEAVE)
            Post(hwnd, WM_MOUSELEAVE, 0, 0, cursor);
        return TRUE;
    }
    // A request for another window replaces the old one, which then gets no WM_MOUSELEAVE.
    if (t_tracking.hwnd && t_tracking.hwnd != hwnd)
        StopTracking();
    t_tracking.hwnd = hwnd;
    // Requests for the same window add up: asking for leave during a hover countdown keeps both
    // and does not restart the countdown.
    t_tracking.flags |= wanted;
    if (wanted & TME_HOVER) {
        t_tracking.hoverTime = request->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : request->dwHoverTime;
        ArmHover(cursor);
    }
    return TRUE;
}

// Sends WM_NCHITTEST to the candidates, so window procedures run during this call. A disabled
// top-level window is returned as a hit.
HWND WindowFromPoint(POINT point)
{
    return HitTest(point).hwnd;
}

// Works by geometry alone and sends no message, so it can hold the lock throughout. The first
// match in the order of the child list wins.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(parent);
    if (!window || !RectContains(RECT{0, 0, window->width, window->height}, point))
        return nullptr;
    for (HWND hwnd : window->children) {
        Window* child = FindLocked(hwnd);
        if (!child || ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE)) ||
            ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED)) ||
            ((flags & CWP_SKIPTRANSPARENT) && (child->exStyle & WS_EX_TRANSPARENT)))
            continue;
        if (RectContains(RECT{child->x, child->y, child->x + child->width, child->y + child->height}, point))
            return hwnd;
    }
    return parent;
}

// CWP_ALL is 0, so hidden, disabled and transparent children count too.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

UINT GetDoubleClickTime()
{
    return g_doubleClickTime.load();
}

// Applies to all threads; 0 restores the default of 500 ms.
BOOL SetDoubleClickTime(UINT milliseconds)
{
    g_doubleClickTime.store(milliseconds ? milliseconds : 500);
    return TRUE;
}

} // namespace Tessik::Win
