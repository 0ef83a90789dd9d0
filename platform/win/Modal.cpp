// The window modal loop: the calling thread's messages run until the flag drops or the window dies.
#include "platform/win/Modal.h"

#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::Win {

void RunModalLoop(HWND window, const bool* running, bool disableOwner)
{
    if (!running || !IsWindow(window))
        return;
    const HWND owner = GetWindow(window, GW_OWNER);
    bool ownerWasEnabled = false;
    const bool disabled = owner && disableOwner;
    if (disabled) {
        ownerWasEnabled = IsWindowEnabled(owner) != FALSE;
        EnableWindow(owner, FALSE);
    }
    MSG msg;
    while (*running && IsWindow(window)) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A quit request is for the outer loop: kept for it, and this loop gives way.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        WaitMessage();
    }
    if (disabled && IsWindow(owner)) {
        EnableWindow(owner, ownerWasEnabled ? TRUE : FALSE);
        SetFocus(owner);
    }
}

} // namespace Tessik::Win
