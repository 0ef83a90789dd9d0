// The thread invoker of a native widget: runs commands on the thread of the widget's window, through
// the window's own procedure. Unbinding when the window goes runs the queued calls; the owner's destruction
// drops them.
#pragma once

#include "core/Win32ThreadInvokerBase.h"

namespace Tessik::GUI {

class CWin32WindowThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    CWin32WindowThreadInvoker() = default;
    // Null unbinds and runs the queued calls on this thread, while their widget is still whole.
    void Bind(Win::HWND window);
    // Unbinds and deletes the queued calls without running them: their widget is being destroyed.
    void Release();
};

} // namespace Tessik::GUI
