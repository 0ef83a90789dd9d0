// The invokers that own a hidden window of their own: the main-thread invoker of the plug-in
// internals (a message-only window on the thread that binds it) and the invoker of a native-window
// adapter (a hidden, disabled window owned by the adapted window).
#pragma once

#include "core/Win32ThreadInvokerBase.h"

namespace Tessik::GUI {

class CMainThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    // Unbound: invocations fail until BindToCurrentThread.
    CMainThreadInvoker();
    ~CMainThreadInvoker() override;

    // Moves the invoker to the calling thread: a new message-only window here, and whatever still
    // waited for the old window runs now, on this thread. Binding again on the same thread keeps the
    // window. The old window is left to its own thread to destroy.
    void BindToCurrentThread();
    bool HasWindow() const { return GetWindow() != nullptr; }
};

class CWin32ThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    explicit CWin32ThreadInvoker(Win::HWND parent);
    ~CWin32ThreadInvoker() override;

    // Creates the hidden window, owned by parent, and runs commands through it, when there is none
    // yet; null destroys it, and commands fail from then on.
    void SetParentWindow(Win::HWND parent);
    Win::HWND GetHiddenWindow() const { return m_hiddenWindow; }

private:
    Win::HWND m_hiddenWindow = nullptr;
};

// Class names of the two invoker windows in this loaded copy of the library.
const char* GetMainThreadInvokerClassName();
const char* GetThreadInvokerClassName();

} // namespace Tessik::GUI
