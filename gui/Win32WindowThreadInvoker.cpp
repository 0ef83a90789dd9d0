#include "gui/Win32WindowThreadInvoker.h"

namespace Tessik::GUI {

void CWin32WindowThreadInvoker::Bind(Win::HWND window)
{
    AttachWindow(window);
    if (!window)
        DiscardPending();
}

} // namespace Tessik::GUI
