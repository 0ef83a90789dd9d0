// The DPI functions of the platform, found at run time: a table that exists only when every function
// the GUI needs is there. Without it everything behaves as at 96 DPI with no scaling.
#pragma once

#include "platform/win/Dpi.h"

namespace Tessik::GUI {

struct CDpiFunctions
{
    using SetProcessContextFn = Win::BOOL (*)(Win::DPI_AWARENESS_CONTEXT);
    using SetThreadContextFn = Win::DPI_AWARENESS_CONTEXT (*)(Win::DPI_AWARENESS_CONTEXT);
    using GetDpiForWindowFn = Win::UINT (*)(Win::HWND);
    using GetWindowContextFn = Win::DPI_AWARENESS_CONTEXT (*)(Win::HWND);
    using GetThreadContextFn = Win::DPI_AWARENESS_CONTEXT (*)();
    using GetAwarenessFn = Win::DPI_AWARENESS (*)(Win::DPI_AWARENESS_CONTEXT);
    using AdjustWindowRectFn = Win::BOOL (*)(Win::RECT*, Win::DWORD, Win::BOOL, Win::DWORD, Win::UINT);
    using AreContextsEqualFn = Win::BOOL (*)(Win::DPI_AWARENESS_CONTEXT, Win::DPI_AWARENESS_CONTEXT);
    using EnableNonClientScalingFn = Win::BOOL (*)(Win::HWND);
    using GetSystemMetricsForDpiFn = int (*)(int, Win::UINT);
    using SetProcessAwarenessFn = Win::HRESULT (*)(Win::PROCESS_DPI_AWARENESS);
    using GetProcessAwarenessFn = Win::HRESULT (*)(Win::HANDLE, Win::PROCESS_DPI_AWARENESS*);
    using GetDpiForMonitorFn = Win::HRESULT (*)(Win::HMONITOR, Win::MONITOR_DPI_TYPE, Win::UINT*, Win::UINT*);

    // Optional: looked up, not required.
    SetProcessContextFn setProcessDpiAwarenessContext = nullptr;
    SetThreadContextFn setThreadDpiAwarenessContext = nullptr;
    GetDpiForWindowFn getDpiForWindow = nullptr;
    GetWindowContextFn getWindowDpiAwarenessContext = nullptr;
    GetThreadContextFn getThreadDpiAwarenessContext = nullptr;
    GetAwarenessFn getAwarenessFromDpiAwarenessContext = nullptr;
    AdjustWindowRectFn adjustWindowRectExForDpi = nullptr;
    AreContextsEqualFn areDpiAwarenessContextsEqual = nullptr;
    EnableNonClientScalingFn enableNonClientDpiScaling = nullptr;
    GetSystemMetricsForDpiFn getSystemMetricsForDpi = nullptr;
    SetProcessAwarenessFn setProcessDpiAwareness = nullptr;
    GetProcessAwarenessFn getProcessDpiAwareness = nullptr;
    GetDpiForMonitorFn getDpiForMonitor = nullptr;

    // Every entry but the first was found.
    bool IsComplete() const;
};

// Finds a function by module and name; null when either is missing.
using DpiFunctionLookup = Win::FARPROC (*)(const char* module, const char* name);

// Fills the table through the lookup (each row asks for its module again); false when incomplete.
bool LookUpDpiFunctions(CDpiFunctions& table, DpiFunctionLookup lookup);

// The process's table, looked up once among the modules already loaded; null when incomplete.
const CDpiFunctions* GetDpiFunctions();

} // namespace Tessik::GUI
