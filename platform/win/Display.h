// Where a display back end plugs into the window layer. Without one installed the layer is headless, as
// every test outside the back end's own runs it; the X11 back end (platform/win/x11/) installs itself here.
#pragma once

#include "platform/win/Types.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Tessik::Win {

// The pump the editor runs at the end of every entry point: reads what the display sent, dispatches the
// calling thread's messages (painting included) and presents what changed. Never waits. With a budget (in
// milliseconds of the layer's clock), no further message is taken once it is spent: what is left waits for
// the next call, so a paint slower than the timers that invalidate can never hold the host's thread.
void PumpMessages(DWORD budgetMs = 0);

namespace Detail {

// Called on the thread that owns the window.
struct DisplayBackEnd
{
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
    // A top-level window's back buffer (ARGB32, width by height) in memory the display reads from where it
    // is painted, so that presenting copies nothing; null leaves it to the layer. Called with the layer's
    // state locked: it must not call back into the layer.
    cairo_surface_t* (*makeBackBuffer)(HWND window, int width, int height) = nullptr;
    // Drawing into a top-level window's back buffer is about to begin: returns once the display no longer
    // reads from it.
    void (*beforeDrawing)(HWND window) = nullptr;
    // Called on the thread that took the windows over from formerThread (AdoptWindowTree), while that thread
    // stays out of the layer or has ended: their screen windows go, through the display connection that made
    // them.
    void (*windowsAdopted)(DWORD formerThread, bool formerEnded, const std::vector<HWND>& windows) = nullptr;
};
// The back end stays installed for the process (null removes it); the structure must outlive that.
void SetDisplayBackEnd(const DisplayBackEnd* backEnd);
const DisplayBackEnd* CurrentDisplayBackEnd();

} // namespace Detail

} // namespace Tessik::Win
