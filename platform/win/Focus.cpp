// Focus and capture per thread, and the Tab order over WS_TABSTOP windows.
#include "platform/win/Focus.h"

#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <vector>

namespace Tessik::Win {

using namespace Detail;

namespace {

using PerThreadTable = std::map<DWORD, HWND> LayerState::*;

// Null for a thread that has no entry. It looks up with find rather than the index operator, so a
// query never adds a null entry to the table. Takes no lock itself: the caller holds the state
// lock.
HWND PerThread(std::map<DWORD, HWND>& table)
{
    auto it = table.find(GetCurrentThreadId());
    return it == table.end() ? nullptr : it->second;
}

// Takes a pointer to member rather than a table, so the table is only touched once the state lock
// is held.
HWND Current(PerThreadTable table)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return PerThread(state.*table);
}

// Makes hwnd (null: none) the calling thread's entry; returns the previous one. State lock held.
HWND ReplaceLocked(std::map<DWORD, HWND>& table, HWND hwnd)
{
    const HWND previous = PerThread(table);
    if (hwnd)
        table[GetCurrentThreadId()] = hwnd;
    else
        table.erase(GetCurrentThreadId());
    return previous;
}

} // namespace

// Runs in stages: check hwnd under the lock, activate its top-level window, swap the table entry
// under the lock again, then send the messages. No lock is held while activating or sending,
// because handlers may call GetFocus or SetFocus, which take the same non-recursive mutex. Null is
// returned both on failure and when nothing had the focus; only failure sets the last error.
HWND SetFocus(HWND hwnd)
{
    const DWORD thread = GetCurrentThreadId();
    HWND root = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (hwnd) {
            Window* window = FindLocked(hwnd);
            // A window of another thread or a message-only window is refused before anything
            // changes, so the old focus stays in place.
            if (!window || window->queue->threadId != thread || window->parent == HWND_MESSAGE) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            root = RootLocked(hwnd);
        }
    }
    if (root && GetActiveWindow() != root) {
        ActivateWindow(root, WA_ACTIVE);
        // Activation may have moved the focus there already (DefWindowProc's WM_ACTIVATE) or destroyed it.
        if (!IsWindow(hwnd))
            return nullptr;
    }
    HWND previous = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The previous window is read here, after activation, because handlers may have changed
        // the entry meanwhile. If it is already hwnd, there is no change left to announce and no
        // messages are sent.
        previous = ReplaceLocked(state.focusWindows, hwnd);
        if (previous == hwnd)
            return previous;
    }
    // The table already names hwnd at this point, so GetFocus inside the WM_KILLFOCUS handler
    // returns the new window. Each message carries the other window of the change in wParam.
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The focus may have moved on inside WM_KILLFOCUS; then this change is over.
    if (hwnd && GetFocus() == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    return Current(&LayerState::focusWindows);
}

namespace {

// Shared by SetCapture and ReleaseCapture, with null meaning release. Like SetFocus it swaps the
// entry under the lock and sends after letting it go, but it activates nothing and tells only the
// window that loses the capture.
HWND ChangeCapture(HWND hwnd)
{
    const DWORD thread = GetCurrentThreadId();
    HWND previous = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (hwnd) {
            Window* window = FindLocked(hwnd);
            if (!window || window->queue->threadId != thread) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        previous = ReplaceLocked(state.captureWindows, hwnd);
        // Also ends a release when nothing was captured, since both handles are then null.
        if (previous == hwnd)
            return previous;
    }
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

} // namespace

HWND SetCapture(HWND hwnd)
{
    return ChangeCapture(hwnd);
}

BOOL ReleaseCapture()
{
    ChangeCapture(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    return Current(&LayerState::captureWindows);
}

namespace {

// Tab candidates in z-order, descending into WS_EX_CONTROLPARENT children (state lock held).
void CollectTabStopsLocked(const Window& parent, std::vector<HWND>& out, HWND control)
{
    // A hidden or disabled child is skipped together with everything below it, even when it is
    // control itself.
    for (HWND child : parent.children) {
        const Window* window = FindLocked(child);
        if (!window || !(window->style & WS_VISIBLE) || (window->style & WS_DISABLED))
            continue;
        if (window->exStyle & WS_EX_CONTROLPARENT) {
            // A container is listed only when it is control, as a marker of where the search
            // starts; its children follow it in the list.
            if (child == control)
                out.push_back(child);
            CollectTabStopsLocked(*window, out, control);
        } else if ((window->style & WS_TABSTOP) || child == control) {
            out.push_back(child);
        }
    }
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(dialog);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> items;
    CollectTabStopsLocked(*window, items, control);
    // The list may hold control although it is no tab stop, so candidates are tested again before
    // one is returned.
    auto isStop = [&](HWND h) {
        const Window* w = FindLocked(h);
        return w && (w->style & WS_TABSTOP) && !(w->exStyle & WS_EX_CONTROLPARENT);
    };
    const int count = static_cast<int>(items.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (items[i] == control)
            at = i;
    const int step = previous ? -1 : 1;
    // Without a starting entry, the start is chosen so that the first step lands on an end of the
    // list: with 4 items, going forward starts at 3 and reaches 0, going back starts at 0 and
    // reaches 3.
    int start = at >= 0 ? at : (previous ? 0 : count - 1);
    for (int n = 1; n <= count; ++n) {
        // The remainder of a negative number is negative in C++, hence the added count: with 3
        // items, start 0 and step -1, (-1 % 3 + 3) % 3 gives 2. The last round, n equal to count,
        // comes back to the start, so control is returned when it is the only stop.
        const HWND candidate = items[static_cast<std::size_t>(((start + step * n) % count + count) % count)];
        if (isStop(candidate))
            return candidate;
    }
    return control && FindLocked(control) ? control : nullptr;
}

} // namespace Tessik::Win
