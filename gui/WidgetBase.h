// A native widget bound to a window: it subclasses the window, finds itself again through a window
// property, and runs every message through pre-processing (state, reflection, timers, DPI), handling
// (replaceable; the previous window procedure by default) and notification of its events. It also
// holds the widget's timers, thread invoker and drag-and-drop lists, and invalidates transparent
// windows over it.
#pragma once

#include "core/Command.h"
#include "core/TimerProvider.h"
#include "gui/DragDropHelper.h"
#include "gui/NativeTargets.h"
#include "gui/WidgetRoot.h"
#include "gui/Win32Events.h"
#include "gui/Win32WindowThreadInvoker.h"
#include "platform/win/Gdi.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Tessik::GUI {

// Timers of a widget's window, identified by their command. Timers started before the window exists
// are armed when it is created.
template <class W>
class TGUIWin32TimerProvider : public virtual System::ITimerProvider
{
public:
    explicit TGUIWin32TimerProvider(W* widget) : m_widget(widget) { m_periods.max_load_factor(1.0f); }
    TGUIWin32TimerProvider(const TGUIWin32TimerProvider&) = delete;
    TGUIWin32TimerProvider& operator=(const TGUIWin32TimerProvider&) = delete;

    bool StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroyCommand) override;
    // WM_TIMER: runs the command of the identifier; an unknown one does nothing.
    void OnTimer(Win::WPARAM identifier);
    // WM_CREATE: every recorded timer is started on the window.
    void ArmAll();
    std::size_t GetCount() const { return m_periods.size(); }

private:
    W* m_widget;
    std::unordered_map<Core::ICommand*, std::uint32_t> m_periods;
};

class CWidgetBase : public CWidgetRoot
{
public:
    static constexpr Win::UINT kReflectionBase = 0xBC00;

    CWidgetBase();
    ~CWidgetBase() override;

    // Binds the widget to a window created elsewhere (subclassing it) and reads its state back.
    void Attach(Win::HWND window);
    // Gives the window its previous procedure back and forgets it.
    void Detach();
    void AttachToWindow(Win::HWND window) { Attach(window); }
    void DetachFromWindow() { Detach(); }

    // IWindowProc: the saved window procedure (DefWindowProcW when none).
    Win::LRESULT WindowProc(INativeEvent& event) override;

    bool HasMouseCapture() const override;
    bool AddDragSource(IDragDropSource* source) override { return m_dragDrop.AddDragSource(source); }
    bool RemoveDragSource(IDragDropSource* source) override { return m_dragDrop.RemoveDragSource(source); }
    bool AddDropTarget(IDragDropTarget* target) override { return m_dragDrop.AddDropTarget(target); }
    bool RemoveDropTarget(IDragDropTarget* target) override { return m_dragDrop.RemoveDropTarget(target); }
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    void InvalidateRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren) override;
    bool IsTabStop() const override;
    void SetTabStop(bool tabStop) override;
    void SetPaintOnErase(bool) override {}
    void SetBufferMode(int) override {}
    void SetAsyncUpdate(bool async) override { m_asyncUpdate = async; }
    bool IsAsyncUpdate() const { return m_asyncUpdate; }
    // Made on first use by the maker the graphics layer installs; null without one.
    Graphics::I2DDrawer* GetRecursiveDrawer() override;
    System::ITimerProvider& GetTimerProvider() override { return m_timers; }
    System::IThreadInvoker& GetThreadInvoker() override { return m_threadInvoker; }
    void Enable(bool enable) override;
    void SetVisible(bool visible) override;
    void SetOpacity(float opacity) override;

    virtual void SendPrintMessage(Win::HDC dc);
    virtual bool ApplyGraphicsOpacity() { return false; }
    // The three stages of a message.
    virtual void ProcessNativeEvent(CWin32NativeEvent& event);
    virtual void HandleNativeEvent(CWin32NativeEvent& event);
    virtual IWidgetEventsTarget* GetEventsTarget() { return &m_eventsHandler; }
    // Pre-processing; false: the handling stage is skipped. May set an event to notify after handling.
    virtual bool DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred);

    // The subclassing procedure of every widget window.
    static Win::LRESULT NativeWidgetWindowProc(Win::HWND window, Win::UINT message, Win::WPARAM wParam,
                                               Win::LPARAM lParam);
    // Sends the message to every descendant, depth first (and to the window itself when asked).
    static void BroadcastToDescendants(Win::HWND window, Win::UINT message, bool includeSelf);

    bool IsUpdatePosted() const { return m_updatePosted; }
    // Logical rectangle, scaled outward to device pixels; transparent windows over it repaint too.
    void InvalidateLogicalRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren);

protected:
    CWin32DragDropHelper& GetDragDropHelper() { return m_dragDrop; }
    void NotifyNativeEvent(CWin32NativeEvent& event, Core::CEventProvider* deferred);
    // Timers and drag and drop, once the widget has its window.
    void OnWindowCreated();
    void InvalidateWindowRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren);
    // Re-applies size and position after a DPI change; at most two levels deep.
    int m_reentrancy = 0;
    Win::UINT m_dpi = 0;

private:
    void Update();
    void RestoreProcedure();
    static void InvalidateTransparentSiblings(Win::HWND window, const Core::C2DRectangle& rectangle);
    bool IsPerMonitorTracked() const;

    CWin32DragDropHelper m_dragDrop;
    Win::WNDPROC m_savedProcedure = nullptr;
    TGUIWin32TimerProvider<CWidgetBase> m_timers;
    CWin32WindowThreadInvoker m_threadInvoker;
    Win::DWORD m_hoverTime = 0xFFFFFFFF;
    bool m_updatePosted = false;
    bool m_asyncUpdate = false;
    Core::TCommand<CWidgetBase> m_updateCommand;
    CNativeWidgetEventsHandler m_eventsHandler;
    Win::HWND m_lastTopLevel = nullptr;
    Win::HWND m_parentWindow = nullptr;
    std::unique_ptr<Graphics::I2DDrawer> m_recursiveDrawer;
};

// The drawer of a widget with its child windows belongs to the graphics layer above, which installs its
// maker (null removes it); the widget owns what it makes.
using RecursiveDrawerMaker = Graphics::I2DDrawer* (*)(CWidgetBase& widget);
void SetRecursiveDrawerMaker(RecursiveDrawerMaker maker);

} // namespace Tessik::GUI
