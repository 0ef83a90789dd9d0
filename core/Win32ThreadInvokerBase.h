// Runs commands on a window's own thread: a command handed over from any thread travels in the private
// message WM_APP + 1 to the window, whose procedure runs it. Sent for Invoke, posted for InvokeAsync.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/Ownership.h"
#include "core/ThreadInvoker.h"
#include "platform/win/Types.h"

#include <set>

namespace Tessik::GUI {

constexpr Win::UINT WM_INVOKE = 0x8001; // WM_APP + 1
// The tag every invocation and message carries, so that a foreign WM_APP + 1 does nothing.
constexpr std::uint32_t kInvocationTag = 0x54494E56;

class CWin32ThreadInvokerBase : public virtual System::IThreadInvoker
{
public:
    explicit CWin32ThreadInvokerBase(Win::HWND window = nullptr);
    ~CWin32ThreadInvokerBase() override;
    CWin32ThreadInvokerBase(const CWin32ThreadInvokerBase&) = delete;
    CWin32ThreadInvokerBase& operator=(const CWin32ThreadInvokerBase&) = delete;

    // True only when the command ran: a message that was not delivered, or a command dropped before
    // it could run, is no success. An owned command is destroyed exactly once in every case.
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override;
    bool IsInvokerThread() const override;

    void AttachWindow(Win::HWND window);
    // Unbinds the window, then runs every pending command on the calling thread.
    void DetachWindow();
    // Drops every pending command without running it.
    void DiscardPending();
    // The window procedure's handler of WM_INVOKE; false when the tag or pointer is wrong.
    bool OnInvokeMessage(Win::WPARAM wParam, Win::LPARAM lParam);

    Win::HWND GetWindow() const;

private:
    struct CPendingInvocation;

    bool Submit(Core::ICommand* command, bool destroyAfter, bool synchronous);
    // Takes a pending record and runs or drops its command (run lock held).
    void Finish(CPendingInvocation* invocation, bool run);

    Win::HWND m_window;
    std::set<CPendingInvocation*> m_pending;
    mutable System::CCriticalSection m_setLock;
    System::CCriticalSection m_runLock;
};

} // namespace Tessik::GUI
