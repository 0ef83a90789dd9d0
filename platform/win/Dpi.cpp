// Awareness contexts, DPI per window and monitor, DPI-change messages and the run-time function table.
#include "platform/win/Dpi.h"

#include "platform/win/Error.h"
#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace Tessik::Win {

using namespace Detail;

namespace {

// The DPI of the single monitor, replaced in SetMonitorDpi. System-aware windows and
// GetDpiForSystem read it live, so they see a new value at once, without a message.
std::atomic<UINT> g_monitorDpi{USER_DEFAULT_SCREEN_DPI};
std::atomic<std::intptr_t> g_processContext{-1}; // unaware until the process says otherwise
// Turned on by the first accepted SetProcessDpiAwarenessContext and never cleared, which makes the
// process setting a one-time choice.
std::atomic<bool> g_processContextSet{false};
thread_local std::intptr_t t_threadContext = 0; // 0: the process default

// The only monitor of the display-less layer.
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x10001));

// Contexts are small negative numbers cast to a handle, from -1 down to -5. Null and ordinary
// pointers fail here, so a stored thread context can never be 0, the value that stands for "no
// override".
bool ValidContext(DPI_AWARENESS_CONTEXT context)
{
    const auto value = reinterpret_cast<std::intptr_t>(context);
    return value <= -1 && value >= -5;
}

// The thread's own override wins; without one the process context is read at each call, so a later
// process setting still reaches such threads.
DPI_AWARENESS_CONTEXT ThreadContext()
{
    const std::intptr_t value = t_threadContext ? t_threadContext : g_processContext.load();
    return reinterpret_cast<DPI_AWARENESS_CONTEXT>(value);
}

// The caller holds the state mutex. The window's own dpi field counts only for per-monitor
// awareness: after a change from 96 to 144, a per-monitor window answers 144 and an unaware one
// still 96.
UINT DpiOfLocked(const Window& window)
{
    switch (GetAwarenessFromDpiAwarenessContext(static_cast<DPI_AWARENESS_CONTEXT>(window.dpiContext))) {
    case DPI_AWARENESS_PER_MONITOR_AWARE:
        return window.dpi;
    case DPI_AWARENESS_SYSTEM_AWARE:
        return g_monitorDpi.load();
    default:
        return USER_DEFAULT_SCREEN_DPI;
    }
}

// Scales from the 96 DPI base, rounding halves away from zero so that negative values mirror
// positive ones: 17 at 144 DPI is (2448 + 48) / 96 = 26, and -17 gives -26. The product is formed
// in 64 bits so that it cannot overflow an int.
int Scale(int value, UINT dpi)
{
    const long long scaled = static_cast<long long>(value) * dpi;
    const long long half = USER_DEFAULT_SCREEN_DPI / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / USER_DEFAULT_SCREEN_DPI
                                        : -((-scaled + half) / USER_DEFAULT_SCREEN_DPI));
}

// Appends each child before its own descendants, siblings in GW_HWNDNEXT order; hwnd itself is not
// included.
void CollectDepthFirst(HWND hwnd, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        out.push_back(child);
        CollectDepthFirst(child, out);
    }
}

} // namespace

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    if (IsWindow(hwnd) || flags != MONITOR_DEFAULTTONULL)
        return kMonitor;
    return nullptr;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    if (flags != MONITOR_DEFAULTTONULL)
        return kMonitor;
    RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // The right and bottom edges are exclusive: with a screen from 0 to 1920, x = 1919 is inside
    // and x = 1920 is not.
    const bool inside =
        point.x >= screen.left && point.x < screen.right && point.y >= screen.top && point.y < screen.bottom;
    return inside ? kMonitor : nullptr;
}

DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context)
{
    if (!ValidContext(context)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Read before the override is replaced. A thread that had none gets the process default back,
    // which leaves null to mean failure.
    const DPI_AWARENESS_CONTEXT previous = ThreadContext();
    t_threadContext = reinterpret_cast<std::intptr_t>(context);
    return previous;
}

DPI_AWARENESS_CONTEXT GetThreadDpiAwarenessContext()
{
    return ThreadContext();
}

// Null for an unknown window, without setting a last error. SetMonitorDpi relies on this: null
// maps to DPI_AWARENESS_INVALID, so a window destroyed in the meantime is skipped.
DPI_AWARENESS_CONTEXT GetWindowDpiAwarenessContext(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    return window ? static_cast<DPI_AWARENESS_CONTEXT>(window->dpiContext) : nullptr;
}

DPI_AWARENESS GetAwarenessFromDpiAwarenessContext(DPI_AWARENESS_CONTEXT context)
{
    switch (reinterpret_cast<std::intptr_t>(context)) {
    case -1:
    case -5:
        return DPI_AWARENESS_UNAWARE;
    case -2:
        return DPI_AWARENESS_SYSTEM_AWARE;
    case -3:
    case -4:
        return DPI_AWARENESS_PER_MONITOR_AWARE;
    default:
        return DPI_AWARENESS_INVALID;
    }
}

BOOL AreDpiAwarenessContextsEqual(DPI_AWARENESS_CONTEXT a, DPI_AWARENESS_CONTEXT b)
{
    // Compares the contexts themselves, not their awareness: -3 and -4 are both per-monitor yet
    // unequal. Two identical invalid values are not equal either.
    return ValidContext(a) && a == b ? TRUE : FALSE;
}

BOOL SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT context)
{
    if (!ValidContext(context)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The exchange lets just one of several racing callers through. It comes after the validity
    // check, so a rejected context does not use up the one permitted setting.
    if (g_processContextSet.exchange(true)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_processContext.store(reinterpret_cast<std::intptr_t>(context));
    return TRUE;
}

HRESULT SetProcessDpiAwareness(PROCESS_DPI_AWARENESS awareness)
{
    DPI_AWARENESS_CONTEXT context;
    switch (awareness) {
    case PROCESS_DPI_UNAWARE:
        context = DPI_AWARENESS_CONTEXT_UNAWARE;
        break;
    case PROCESS_SYSTEM_DPI_AWARE:
        context = DPI_AWARENESS_CONTEXT_SYSTEM_AWARE;
        break;
    case PROCESS_PER_MONITOR_DPI_AWARE:
        context = DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
        break;
    default:
        return E_INVALIDARG;
    }
    // Shares the one-time setting with SetProcessDpiAwarenessContext: whichever is called first
    // wins. The awareness was checked above, so a refusal here can only mean that the setting was
    // already made.
    return SetProcessDpiAwarenessContext(context) ? S_OK : E_ACCESSDENIED;
}

HRESULT GetProcessDpiAwareness(HANDLE, PROCESS_DPI_AWARENESS* awareness)
{
    if (!awareness)
        return E_INVALIDARG;
    const auto level =
        GetAwarenessFromDpiAwarenessContext(reinterpret_cast<DPI_AWARENESS_CONTEXT>(g_processContext.load()));
    *awareness = static_cast<PROCESS_DPI_AWARENESS>(level < 0 ? 0 : level);
    return S_OK;
}

UINT GetDpiForWindow(HWND hwnd)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return DpiOfLocked(*window);
}

UINT GetDpiForSystem()
{
    // An unaware thread is told 96: the system scales for it.
    if (GetAwarenessFromDpiAwarenessContext(ThreadContext()) == DPI_AWARENESS_UNAWARE)
        return USER_DEFAULT_SCREEN_DPI;
    return g_monitorDpi.load();
}

HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE, UINT* dpiX, UINT* dpiY)
{
    if (monitor != kMonitor || !dpiX || !dpiY)
        return E_INVALIDARG;
    *dpiX = *dpiY = g_monitorDpi.load();
    return S_OK;
}

// Only metrics that are sizes are scaled, from their 96 DPI value; for any other index dpi is
// ignored and the plain metric returned.
int GetSystemMetricsForDpi(int index, UINT dpi)
{
    bool isSize = false;
    const int value = UnscaledSizeMetric(index, &isSize);
    return isSize ? Scale(value, dpi) : GetSystemMetrics(index);
}

// The rectangle stays as it is for every style and DPI; only a null pointer fails.
BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD, BOOL, DWORD, UINT)
{
    return rect ? TRUE : FALSE;
}

BOOL EnableNonClientDpiScaling(HWND hwnd)
{
    return IsWindow(hwnd);
}

namespace {

struct Export
{
    const char* module;
    const char* name;
    FARPROC address;
};

// Erases the signature so that one table can hold every function; a caller must cast the address
// back to the exact type before calling it.
template <typename F>
FARPROC Address(F* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Searched by GetProcAddress with exact, case-sensitive names. A module named here must also
// appear in kModules, or no handle leads to its entries.
const Export kExports[] = {
    {"user32", "SetProcessDpiAwarenessContext", Address(&SetProcessDpiAwarenessContext)},
    {"user32", "SetThreadDpiAwarenessContext", Address(&SetThreadDpiAwarenessContext)},
    {"user32", "GetDpiForWindow", Address(&GetDpiForWindow)},
    {"user32", "GetWindowDpiAwarenessContext", Address(&GetWindowDpiAwarenessContext)},
    {"user32", "GetThreadDpiAwarenessContext", Address(&GetThreadDpiAwarenessContext)},
    {"user32", "GetAwarenessFromDpiAwarenessContext", Address(&GetAwarenessFromDpiAwarenessContext)},
    {"user32", "AdjustWindowRectExForDpi", Address(&AdjustWindowRectExForDpi)},
    {"user32", "AreDpiAwarenessContextsEqual", Address(&AreDpiAwarenessContextsEqual)},
    {"user32", "EnableNonClientDpiScaling", Address(&EnableNonClientDpiScaling)},
    {"user32", "GetSystemMetricsForDpi", Address(&GetSystemMetricsForDpi)},
    {"user32", "GetDpiForSystem", Address(&GetDpiForSystem)},
    {"shcore", "SetProcessDpiAwareness", Address(&SetProcessDpiAwareness)},
    {"shcore", "GetProcessDpiAwareness", Address(&GetProcessDpiAwareness)},
    {"shcore", "GetDpiForMonitor", Address(&GetDpiForMonitor)},
};

// Module handles are the addresses of these names.
const char* const kModules[] = {"user32", "shcore"};

} // namespace

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (!name)
        return nullptr;
    // Case and a ".dll" ending do not matter: "USER32.dll" and "user32" both find the first
    // module.
    std::string key = LowerAscii(name);
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0)
        key.resize(key.size() - 4);
    // The loop variable must stay a reference: the handle is the address of the array element,
    // which GetProcAddress reads back to get the name. A copy would yield the address of a dead
    // local.
    for (const char* const& module : kModules)
        if (key == module)
            return reinterpret_cast<HMODULE>(const_cast<char**>(&module));
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name || IS_INTRESOURCE(name))
        return nullptr;
    const char* moduleName = *reinterpret_cast<const char* const*>(module);
    for (const Export& entry : kExports)
        if (std::strcmp(entry.module, moduleName) == 0 && std::strcmp(entry.name, name) == 0)
            return entry.address;
    return nullptr;
}

// Stores the new DPI, then informs the calling thread's top-level windows.
void Detail::SetMonitorDpi(UINT dpi)
{
    const UINT old = g_monitorDpi.exchange(dpi);
    if (old == dpi || dpi == 0)
        return;
    std::vector<HWND> tops;
    {
        // The lock covers only the snapshot and the dpi updates. It must be released before the
        // loop below, because GetWindowDpiAwarenessContext takes the same non-recursive mutex and
        // message handlers may call back into the layer. Updating dpi first means that handlers
        // already see the new value.
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto self = CurrentQueue();
        for (HWND hwnd : state.topLevel) {
            Window* window = FindLocked(hwnd);
            if (window && window->queue == self)
                tops.push_back(hwnd);
        }
        // Every per-monitor window follows its monitor.
        for (auto& entry : state.windows)
            if (entry.second->queue == self)
                entry.second->dpi = dpi;
    }
    for (HWND hwnd : tops) {
        const auto context = GetWindowDpiAwarenessContext(hwnd);
        if (GetAwarenessFromDpiAwarenessContext(context) != DPI_AWARENESS_PER_MONITOR_AWARE)
            continue;
        const bool v2 = context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2;
        RECT rect;
        GetWindowRect(hwnd, &rect);
        // Scales from the old DPI to the new with rounding: a width of 801 going from 96 to 144
        // becomes (115344 + 48) / 96 = 1202.
        SIZE size{static_cast<LONG>((static_cast<long long>(rect.right - rect.left) * dpi + old / 2) / old),
                  static_cast<LONG>((static_cast<long long>(rect.bottom - rect.top) * dpi + old / 2) / old)};
        if (v2) {
            SIZE asked{};
            // The window's own size replaces the scaled one only when its handler returns
            // non-zero.
            if (SendMessageA(hwnd, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&asked)))
                size = asked;
        }
        std::vector<HWND> descendants;
        if (v2) {
            CollectDepthFirst(hwnd, descendants);
            for (HWND child : descendants)
                SendMessageA(child, WM_DPICHANGED_BEFOREPARENT, 0, 0);
        }
        // The top left corner stays put and only the size changes. This is a suggestion for the
        // handler; nothing here applies it.
        RECT suggested{rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
        SendMessageA(hwnd, WM_DPICHANGED, MAKEWPARAM(static_cast<int>(dpi), static_cast<int>(dpi)),
                     reinterpret_cast<LPARAM>(&suggested));
        for (HWND child : descendants)
            if (IsWindow(child))
                SendMessageA(child, WM_DPICHANGED_AFTERPARENT, 0, 0);
    }
}

} // namespace Tessik::Win
