/*
 * Attaches or detaches the widget's window; Release unbinds with AttachWindow(nullptr), not
 * DetachWindow, then discards the queue.
 */
#include "gui/Win32WindowThreadInvoker.h"

namespace Tessik::GUI {

void CWin32WindowThreadInvoker::Bind(Win::HWND window)
{
    if (window)
        AttachWindow(window);
    else
        DetachWindow();
}

void CWin32WindowThreadInvoker::Release()
{
    AttachWindow(nullptr);
    DiscardPending();
}

} // namespace Tessik::GUI
