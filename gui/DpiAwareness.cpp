/*
 * Fills a table of DPI entry points by name, so that the program also starts where the system
 * lacks them. LookUpDpiFunctions asks a lookup function for each entry, which lets a caller supply
 * its own, and GetDpiFunctions uses the one that searches loaded modules. The result is all or
 * nothing: callers get the complete table or null.
 */
#include "gui/DpiAwareness.h"

namespace Tessik::GUI {

namespace {

constexpr const char* kUser32 = "user32.dll";
constexpr const char* kShCore = "SHCore.dll";

Win::FARPROC LookUpLoaded(const char* module, const char* name)
{
    // GetModuleHandleA neither loads the module nor adds a reference to it; one not loaded yet
    // counts as missing.
    const Win::HMODULE handle = Win::GetModuleHandleA(module);
    return handle ? Win::GetProcAddress(handle, name) : nullptr;
}

template <class F>
void Find(F& entry, DpiFunctionLookup lookup, const char* module, const char* name)
{
    // The cast takes its type from the table's field, so field and name must belong together; the
    // compiler cannot check it. A null result stays null.
    entry = reinterpret_cast<F>(lookup(module, name));
}

} // namespace

bool CDpiFunctions::IsComplete() const
{
    // setProcessDpiAwarenessContext is left out on purpose, so whoever calls it must test it for
    // null first.
    return setThreadDpiAwarenessContext && getDpiForWindow && getWindowDpiAwarenessContext &&
           getThreadDpiAwarenessContext && getAwarenessFromDpiAwarenessContext && adjustWindowRectExForDpi &&
           areDpiAwarenessContextsEqual && enableNonClientDpiScaling && getSystemMetricsForDpi &&
           setProcessDpiAwareness && getProcessDpiAwareness && getDpiForMonitor;
}

bool LookUpDpiFunctions(CDpiFunctions& table, DpiFunctionLookup lookup)
{
    Find(table.setProcessDpiAwarenessContext, lookup, kUser32, "SetProcessDpiAwarenessContext");
    Find(table.setThreadDpiAwarenessContext, lookup, kUser32, "SetThreadDpiAwarenessContext");
    Find(table.getDpiForWindow, lookup, kUser32, "GetDpiForWindow");
    Find(table.getWindowDpiAwarenessContext, lookup, kUser32, "GetWindowDpiAwarenessContext");
    Find(table.getThreadDpiAwarenessContext, lookup, kUser32, "GetThreadDpiAwarenessContext");
    Find(table.getAwarenessFromDpiAwarenessContext, lookup, kUser32, "GetAwarenessFromDpiAwarenessContext");
    Find(table.adjustWindowRectExForDpi, lookup, kUser32, "AdjustWindowRectExForDpi");
    Find(table.areDpiAwarenessContextsEqual, lookup, kUser32, "AreDpiAwarenessContextsEqual");
    Find(table.enableNonClientDpiScaling, lookup, kUser32, "EnableNonClientDpiScaling");
    Find(table.getSystemMetricsForDpi, lookup, kUser32, "GetSystemMetricsForDpi");
    Find(table.setProcessDpiAwareness, lookup, kShCore, "SetProcessDpiAwareness");
    Find(table.getProcessDpiAwareness, lookup, kShCore, "GetProcessDpiAwareness");
    Find(table.getDpiForMonitor, lookup, kShCore, "GetDpiForMonitor");
    return table.IsComplete();
}

const CDpiFunctions* GetDpiFunctions()
{
    static CDpiFunctions table;
    // Decided at the first call and kept, with the language guarding the initialisation between
    // threads. If SHCore.dll is not loaded at that moment, its three entries are null and the
    // answer stays null for the life of the process.
    static const CDpiFunctions* const result = LookUpDpiFunctions(table, LookUpLoaded) ? &table : nullptr;
    return result;
}

} // namespace Tessik::GUI
