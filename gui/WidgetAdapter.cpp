/*
 * Subclasses a window the framework did not make and hands out child windows as widgets. An
 * adapter enters itself in CObjectAdapterList, must come from new, and deletes itself once
 * WM_NCDESTROY has been seen and the outermost message returns. GetWidgetFromHandle reuses the
 * widget already attached to a window, and CWidgetIterator gets its wrapped widgets from it.
 */
#include "gui/WidgetAdapter.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::GUI {

CWidgetAdapter::CWidgetAdapter(Win::HWND window) : m_invoker(std::make_unique<CWin32ThreadInvoker>(window))
{
    Attach(window);
    CObjectAdapterList::GetInstance().Add(this);
}

CWidgetAdapter::~CWidgetAdapter()
{
    // Skipped when ProcessNativeEvent deletes an adapter that has lost its window: it has already
    // left the list.
    if (GetWindowHandle()) {
        m_invoker.reset();
        CObjectAdapterList::GetInstance().Remove(this);
    }
}

void CWidgetAdapter::ProcessNativeEvent(CWin32NativeEvent& event)
{
    // If WM_CLOSE at depth 1 destroys the window, WM_NCDESTROY runs at depth 2 and sets the flag.
    // The count falls to 1, then to 0 as WM_CLOSE returns, and only then is the adapter deleted.
    ++m_depth;
    CWidgetBase::ProcessNativeEvent(event);
    if (event.GetMessage() == Win::WM_NCDESTROY)
        m_destroyed = true;
    // A window destroyed inside one of its own messages keeps its adapter until that message returns.
    if (--m_depth == 0 && m_destroyed) {
        CObjectAdapterList::GetInstance().Remove(this);
        delete this;
    }
}

void CWidgetAdapter::Detach()
{
    DetachFromWindow();
    if (m_invoker) {
        m_invoker->SetParentWindow(nullptr);
        m_invoker->DiscardPending();
    }
}

System::IThreadInvoker& CWidgetAdapter::GetThreadInvoker()
{
    if (m_invoker)
        return *m_invoker;
    return CWidgetBase::GetThreadInvoker();
}

IWidget* GetWidgetFromHandle(Win::HWND window)
{
    if (!window || !Win::IsWindow(window))
        return nullptr;
    if (CWidgetBase* widget = GetWidgetOfWindow(window))
        return widget;
    return new CWidgetAdapter(window);
}

IWidget* CWidgetIterator::From(Win::HWND window) const
{
    for (; window && Win::IsWindow(window); window = Win::GetWindow(window, Win::GW_HWNDPREV)) {
        if (m_wrap)
            return GetWidgetFromHandle(window);
        if (CWidgetBase* widget = GetWidgetOfWindow(window))
            return widget;
    }
    return nullptr;
}

void CWidgetIterator::GoToFirst()
{
    const Win::HWND parent = m_parent ? m_parent->GetWindowHandle() : nullptr;
    // GW_CHILD gives the topmost child; GW_HWNDLAST then jumps to the bottom one.
    const Win::HWND first = parent ? Win::GetWindow(parent, Win::GW_CHILD) : nullptr;
    m_current = first ? From(Win::GetWindow(first, Win::GW_HWNDLAST)) : nullptr;
}

void CWidgetIterator::GoToNext()
{
    if (!m_current)
        return;
    const Win::HWND window = m_current->GetWindowHandle();
    m_current = window ? From(Win::GetWindow(window, Win::GW_HWNDPREV)) : nullptr;
}

} // namespace Tessik::GUI
