// The display back end's seat and the editor's pump.
#include "platform/win/Display.h"

#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

#include <atomic>

namespace Tessik::Win {

namespace {

std::atomic<const Detail::DisplayBackEnd*> g_backEnd{nullptr};

} // namespace

void Detail::SetDisplayBackEnd(const DisplayBackEnd* backEnd)
{
    g_backEnd.store(backEnd, std::memory_order_release);
}

const Detail::DisplayBackEnd* Detail::CurrentDisplayBackEnd()
{
    return g_backEnd.load(std::memory_order_acquire);
}

void PumpMessages(DWORD budgetMs)
{
    const Detail::DisplayBackEnd* backEnd = Detail::CurrentDisplayBackEnd();
    if (backEnd && backEnd->readEvents)
        backEnd->readEvents();
    const ULONGLONG start = GetTickCount64();
    MSG msg;
    while ((budgetMs == 0 || GetTickCount64() - start < budgetMs) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit request belongs to whoever runs the thread's own loop.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (backEnd && backEnd->present)
        backEnd->present();
}

} // namespace Tessik::Win
