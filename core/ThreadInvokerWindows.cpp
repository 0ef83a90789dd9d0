#include "core/ThreadInvokerWindows.h"

#include "core/Module.h"
#include "core/Win32WindowClassManager.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace Tessik::GUI {

namespace {

Win::LRESULT InvokerWindowProc(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_NCCREATE || message == Win::WM_CREATE) {
        const auto* create = reinterpret_cast<const Win::CREATESTRUCTA*>(lParam);
        Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, reinterpret_cast<Win::LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_INVOKE) {
        if (auto* invoker =
                reinterpret_cast<CWin32ThreadInvokerBase*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA)))
            invoker->OnInvokeMessage(wParam, lParam);
    }
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

Win::HINSTANCE LibraryInstance()
{
    static const System::CModule module(static_cast<const void*>(nullptr));
    return module.GetHandle();
}

const char* ClassName(const char* suffix, Core::CCharString& storage)
{
    if (storage.IsEmpty())
        storage = MakeModuleClassName(LibraryInstance(), suffix);
    return storage.GetCString();
}

void RegisterInvokerClass(const char* name)
{
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = InvokerWindowProc;
    record.hInstance = LibraryInstance();
    record.lpszClassName = name;
    CWin32WindowClassManager::GetInstance().RegisterClass(&record);
}

// A window of another thread cannot be destroyed here: cut it off from the invoker and let its own
// thread close it.
void ReleaseWindow(Win::HWND window)
{
    if (!window || !Win::IsWindow(window))
        return;
    Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, 0);
    if (Win::GetWindowThreadProcessId(window, nullptr) == Win::GetCurrentThreadId())
        Win::DestroyWindow(window);
    else
        Win::PostMessageW(window, Win::WM_CLOSE, 0, 0);
}

} // namespace

const char* GetMainThreadInvokerClassName()
{
    static Core::CCharString name;
    static const char* text = ClassName("::_Tessik_GUI_MainThreadInvokerWindow_", name);
    return text;
}

const char* GetThreadInvokerClassName()
{
    static Core::CCharString name;
    static const char* text = ClassName("::_Tessik_GUI_ThreadInvokerWindow64_", name);
    return text;
}

CMainThreadInvoker::CMainThreadInvoker() : CWin32ThreadInvokerBase(nullptr)
{
}

CMainThreadInvoker::~CMainThreadInvoker()
{
    const Win::HWND window = GetWindow();
    AttachWindow(nullptr);
    ReleaseWindow(window);
}

void CMainThreadInvoker::BindToCurrentThread()
{
    const Win::HWND old = GetWindow();
    if (old && Win::IsWindow(old) && IsInvokerThread())
        return;
    if (old) {
        AttachWindow(nullptr);
        ReleaseWindow(old);
    }
    const char* name = GetMainThreadInvokerClassName();
    RegisterInvokerClass(name);
    const Win::HWND window = Win::CreateWindowExA(0, name, nullptr, 0, 0, 0, 0, 0, Win::HWND_MESSAGE, nullptr,
                                                  LibraryInstance(), static_cast<CWin32ThreadInvokerBase*>(this));
    // What still waited for the old window runs here, then new commands reach the new window.
    DetachWindow();
    AttachWindow(window);
}

CWin32ThreadInvoker::CWin32ThreadInvoker(Win::HWND parent) : CWin32ThreadInvokerBase(nullptr)
{
    SetParentWindow(parent);
}

CWin32ThreadInvoker::~CWin32ThreadInvoker()
{
    SetParentWindow(nullptr);
}

void CWin32ThreadInvoker::SetParentWindow(Win::HWND parent)
{
    if (!parent) {
        // Cut off first: nothing new reaches the window while it goes. What is pending stays for the owner
        // to run or discard.
        AttachWindow(nullptr);
        ReleaseWindow(m_hiddenWindow);
        m_hiddenWindow = nullptr;
        return;
    }
    if (m_hiddenWindow && Win::IsWindow(m_hiddenWindow))
        return;
    const char* name = GetThreadInvokerClassName();
    RegisterInvokerClass(name);
    // Owned by the parent, not its child: it runs on the parent's thread and goes with it, while the
    // parent's children (tab order, the keyboard focus a foreign window hands its first child, the widget
    // walk) stay those of the window's users.
    m_hiddenWindow = Win::CreateWindowExA(0, name, nullptr, Win::WS_DISABLED, 0, 0, 0, 0, parent, nullptr,
                                          LibraryInstance(), static_cast<CWin32ThreadInvokerBase*>(this));
    AttachWindow(m_hiddenWindow);
}

} // namespace Tessik::GUI
