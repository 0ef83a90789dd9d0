// The thread invoker of a native widget: runs commands on the thread of the widget's window, through
// the window's own procedure. Unbinding drops the queued calls.
#pragma once

#include "core/Win32ThreadInvokerBase.h"

namespace Tessik::GUI {

class CWin32WindowThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    CWin32WindowThreadInvoker() = default;
    // Null unbinds and deletes the queued calls without running them.
    void Bind(Win::HWND window);
};

} // namespace Tessik::GUI
