// Foreign windows as widgets: the adapter subclasses a window that other code created (a host's
// window, a hosted plug-in's control) and lives exactly as long as it; the iterator walks a widget's
// child windows as widgets, bottom of the z-order first.
#pragma once

#include "core/ThreadInvokerWindows.h"
#include "gui/ObjectAdapterList.h"
#include "gui/WidgetBase.h"

#include <memory>

namespace Tessik::GUI {

class CWidgetAdapter : public CWidgetBase, public virtual IObjectAdapter
{
public:
    explicit CWidgetAdapter(Win::HWND window);
    ~CWidgetAdapter() override;

    void ProcessNativeEvent(CWin32NativeEvent& event) override;
    // Gives the window back (unloading): its own procedure, no property, no invoker window.
    void Detach() override;
    System::IThreadInvoker& GetThreadInvoker() override;

private:
    std::unique_ptr<CWin32ThreadInvoker> m_invoker;
    bool m_destroyed = false;
    int m_depth = 0;
};

// The widget of any window: the framework's own, else an adapter made on first use and owned by the
// window. Null for a handle that is not a window.
IWidget* GetWidgetFromHandle(Win::HWND window);

class CWidgetIterator : public virtual Containers::IConstValueIterator<IWidget*>
{
public:
    CWidgetIterator(IWidget* parent, bool wrapForeign) : m_parent(parent), m_wrap(wrapForeign) {}
    bool IsEnd() const override { return m_current == nullptr; }
    void GoToEnd() override { m_current = nullptr; }
    void GoToFirst() override;
    void GoToNext() override;
    IWidget* GetValue() const override { return m_current; }

private:
    // From the window upwards: the first one that gives a widget.
    IWidget* From(Win::HWND window) const;

    IWidget* m_parent;
    IWidget* m_current = nullptr;
    bool m_wrap;
};

} // namespace Tessik::GUI
