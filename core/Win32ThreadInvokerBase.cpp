#include "core/Win32ThreadInvokerBase.h"

#include "core/Lock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <memory>
#include <vector>

namespace Tessik::GUI {

using Core::CLockGuard;

// A synchronous record stays with its sender until the send returns, so that the sender can tell
// whether it ran without reading memory that someone else may have freed.
struct CWin32ThreadInvokerBase::CPendingInvocation
{
    CPendingInvocation(Core::ICommand* command, bool owned, bool sync) : ownership(command, owned), synchronous(sync) {}
    std::uint32_t tag = kInvocationTag;
    Core::TOwnership<Core::ICommand> ownership;
    bool synchronous;
    bool ran = false;
    bool finished = false;
};

CWin32ThreadInvokerBase::CWin32ThreadInvokerBase(Win::HWND window) : m_window(window)
{
}

CWin32ThreadInvokerBase::~CWin32ThreadInvokerBase()
{
    DiscardPending();
}

bool CWin32ThreadInvokerBase::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return Submit(command, destroyAfter, true);
}

bool CWin32ThreadInvokerBase::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    return Submit(command, destroyAfter, false);
}

bool CWin32ThreadInvokerBase::Submit(Core::ICommand* command, bool destroyAfter, bool synchronous)
{
    auto invocation = std::make_unique<CPendingInvocation>(command, destroyAfter, synchronous);
    Win::HWND window = nullptr;
    {
        // The window check and the insertion go together, so no record is left behind a dead window.
        CLockGuard lock(m_setLock);
        if (m_window && Win::IsWindow(m_window)) {
            window = m_window;
            m_pending.insert(invocation.get());
        }
    }
    if (!window)
        return false;
    const auto wParam = reinterpret_cast<Win::WPARAM>(invocation.get());
    if (!synchronous) {
        // A posted record is the message's: whoever takes the message finishes it.
        if (Win::PostMessageW(window, WM_INVOKE, wParam, static_cast<Win::LPARAM>(kInvocationTag))) {
            static_cast<void>(invocation.release());
            return true;
        }
        CLockGuard lock(m_setLock);
        // Not posted, so nobody else can have taken it.
        m_pending.erase(invocation.get());
        return false;
    }
    Win::SendMessageW(window, WM_INVOKE, wParam, static_cast<Win::LPARAM>(kInvocationTag));
    bool finished;
    {
        CLockGuard lock(m_setLock);
        // Still pending means it was never delivered: withdraw it.
        finished = m_pending.erase(invocation.get()) > 0 || invocation->finished;
    }
    if (!finished) {
        // Taken by a detach or discard on another thread that is still at it: it holds the run lock.
        CLockGuard run(m_runLock);
    }
    CLockGuard lock(m_setLock);
    return invocation->ran;
}

bool CWin32ThreadInvokerBase::IsInvokerThread() const
{
    const Win::HWND window = GetWindow();
    if (!window)
        return false;
    const Win::DWORD owner = Win::GetWindowThreadProcessId(window, nullptr);
    return owner != 0 && owner == Win::GetCurrentThreadId();
}

Win::HWND CWin32ThreadInvokerBase::GetWindow() const
{
    CLockGuard lock(m_setLock);
    return m_window;
}

void CWin32ThreadInvokerBase::AttachWindow(Win::HWND window)
{
    CLockGuard lock(m_setLock);
    m_window = window;
}

void CWin32ThreadInvokerBase::Finish(CPendingInvocation* invocation, bool run)
{
    // A posted record is ours from here; a synchronous one stays with its sender.
    const std::unique_ptr<CPendingInvocation> posted(invocation->synchronous ? nullptr : invocation);
    if (run && invocation->ownership.GetObject())
        invocation->ownership.GetObject()->Execute();
    if (posted)
        return;
    invocation->ownership.Reset();
    CLockGuard lock(m_setLock);
    invocation->ran = run;
    invocation->finished = true;
}

void CWin32ThreadInvokerBase::DetachWindow()
{
    {
        CLockGuard lock(m_setLock);
        m_window = nullptr;
    }
    CLockGuard run(m_runLock);
    std::vector<CPendingInvocation*> pending;
    {
        CLockGuard lock(m_setLock);
        pending.assign(m_pending.begin(), m_pending.end());
        m_pending.clear();
    }
    // In the set's order, outside the set lock: a command may use the invoker again.
    for (CPendingInvocation* invocation : pending)
        Finish(invocation, true);
}

void CWin32ThreadInvokerBase::DiscardPending()
{
    CLockGuard run(m_runLock);
    std::vector<CPendingInvocation*> pending;
    {
        CLockGuard lock(m_setLock);
        pending.assign(m_pending.begin(), m_pending.end());
        m_pending.clear();
    }
    for (CPendingInvocation* invocation : pending)
        Finish(invocation, false);
}

bool CWin32ThreadInvokerBase::OnInvokeMessage(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (lParam != static_cast<Win::LPARAM>(kInvocationTag) || wParam == 0)
        return false;
    auto* invocation = reinterpret_cast<CPendingInvocation*>(wParam);
    CLockGuard run(m_runLock);
    bool pending;
    {
        // By pointer value only: a record that is no longer pending may be freed already.
        CLockGuard lock(m_setLock);
        pending = m_pending.erase(invocation) > 0;
    }
    if (pending && invocation->tag == kInvocationTag)
        Finish(invocation, true);
    return true;
}

} // namespace Tessik::GUI
