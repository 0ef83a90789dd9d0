// DPI: awareness contexts per thread and per window, the monitor's DPI, metrics for a DPI and the
// DPI-change messages. The framework finds these functions at run time by name through
// GetModuleHandleA / GetProcAddress, as on a system that may lack them. Without a display there is
// one monitor, whose DPI tests set.
#pragma once

#include "platform/win/HResult.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

struct DPI_AWARENESS_CONTEXT__;
using DPI_AWARENESS_CONTEXT = DPI_AWARENESS_CONTEXT__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
using FARPROC = void (*)();

inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_UNAWARE = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-1);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_SYSTEM_AWARE = reinterpret_cast<DPI_AWARENESS_CONTEXT>(-2);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(-3);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(-4);
inline const DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(-5);

enum DPI_AWARENESS
{
    DPI_AWARENESS_INVALID = -1,
    DPI_AWARENESS_UNAWARE = 0,
    DPI_AWARENESS_SYSTEM_AWARE = 1,
    DPI_AWARENESS_PER_MONITOR_AWARE = 2
};
enum PROCESS_DPI_AWARENESS
{
    PROCESS_DPI_UNAWARE = 0,
    PROCESS_SYSTEM_DPI_AWARE = 1,
    PROCESS_PER_MONITOR_DPI_AWARE = 2
};
enum MONITOR_DPI_TYPE
{
    MDT_EFFECTIVE_DPI = 0,
    MDT_ANGULAR_DPI = 1,
    MDT_RAW_DPI = 2,
    MDT_DEFAULT = MDT_EFFECTIVE_DPI
};

constexpr UINT USER_DEFAULT_SCREEN_DPI = 96;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;

HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);

// Returns the previous context of the thread, null for an invalid context. A new window takes the
// creating thread's context.
DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context);
DPI_AWARENESS_CONTEXT GetThreadDpiAwarenessContext();
DPI_AWARENESS_CONTEXT GetWindowDpiAwarenessContext(HWND window);
DPI_AWARENESS GetAwarenessFromDpiAwarenessContext(DPI_AWARENESS_CONTEXT context);
BOOL AreDpiAwarenessContextsEqual(DPI_AWARENESS_CONTEXT a, DPI_AWARENESS_CONTEXT b);
// The process default, taken by threads that never set their own context; settable once.
BOOL SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT context);
HRESULT SetProcessDpiAwareness(PROCESS_DPI_AWARENESS awareness);
HRESULT GetProcessDpiAwareness(HANDLE process, PROCESS_DPI_AWARENESS* awareness);

// Per-monitor windows have their monitor's DPI, system-aware ones the system DPI, unaware ones 96.
UINT GetDpiForWindow(HWND window);
// 96 for an unaware thread (the system scales for it), else the system DPI.
UINT GetDpiForSystem();
HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpiX, UINT* dpiY);
// Size metrics scaled from their 96-DPI values, rounded half away from zero.
int GetSystemMetricsForDpi(int index, UINT dpi);
// The layer draws no frames: the rectangle stays as it is.
BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi);
BOOL EnableNonClientDpiScaling(HWND window);

// The run-time lookup: "user32.dll" and "SHCore.dll" (any case, ".dll" optional) are always loaded.
HMODULE GetModuleHandleA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

namespace Detail {

// Tests and the display back end: the monitor's DPI changes; per-monitor windows of the calling
// thread get WM_GETDPISCALEDSIZE, WM_DPICHANGED with the suggested rectangle and (version 2) their
// children WM_DPICHANGED_BEFOREPARENT before and WM_DPICHANGED_AFTERPARENT after, depth first. With one
// monitor the system DPI is the monitor's; 96 until set.
void SetMonitorDpi(UINT dpi);

} // namespace Detail

} // namespace Tessik::Win
