// Where a display back end plugs into the window layer. Without one installed the layer is headless, as
// every test outside the back end's own runs it; the X11 back end (platform/win/x11/) installs itself here.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

// The pump the editor runs at the end of every entry point: reads what the display sent, dispatches the
// calling thread's messages (painting included) and presents what changed. Never waits. With a budget (in
// milliseconds of the layer's clock), no further message is taken once it is spent: what is left waits for
// the next call, so a paint slower than the timers that invalidate can never hold the host's thread.
void PumpMessages(DWORD budgetMs = 0);

namespace Detail {

// Called on the thread that owns the window.
struct DisplayBackEnd {
    // A window exists in the tables, before WM_NCCREATE; style is the one asked for (WS_VISIBLE
    // included). False refuses it: creation fails cleanly (no display).
    bool (*windowCreating)(HWND window, DWORD style) = nullptr;
    // The window has left the layer's tables.
    void (*windowDestroyed)(HWND window) = nullptr;
    // Turns what the display sent into raw input.
    void (*readEvents)() = nullptr;
    // Brings the display up to date with the windows, their back buffers and the cursor; also runs
    // before every wait of the layer, so modal loops present what they painted.
    void (*present)() = nullptr;
};
// The back end stays installed for the process (null removes it); the structure must outlive that.
void SetDisplayBackEnd(const DisplayBackEnd* backEnd);
const DisplayBackEnd* CurrentDisplayBackEnd();

} // namespace Detail

} // namespace Tessik::Win
