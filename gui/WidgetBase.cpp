/*
 * Turns the messages of a subclassed window into widget state and events. NativeWidgetWindowProc
 * finds the widget through a window property and passes the message through three stages:
 * DispatchMouseAndKeys updates stored state and may answer it, HandleNativeEvent runs default
 * processing if it did not, and NotifyNativeEvent tells the listeners. Attach installs the
 * procedure and the property; Detach and the destructor undo both. Invalidation carries on into
 * child widgets and into transparent widgets lying above. Timers started without a window are kept
 * and armed once it is created.
 */
#include "gui/WidgetBase.h"
#include "gui/Window.h"

#include "gui/Cursor.h"
#include "gui/DpiAwareness.h"
#include "gui/PlatformShims.h"
#include "gui/WidgetAdapter.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace Tessik::GUI {

namespace {

// The window's rectangle in the coordinates of its parent's window rectangle.
Core::C2DRectangle RectangleInParent(Win::HWND window, Win::HWND parent)
{
    // Screen rectangles, frames included. A window from (110, 220) to (160, 250) in a parent at
    // (100, 200) gives {10, 20, 50, 30}.
    Win::RECT own{0, 0, 0, 0};
    Win::RECT outer{0, 0, 0, 0};
    Win::GetWindowRect(window, &own);
    Win::GetWindowRect(parent, &outer);
    return {own.left - outer.left, own.top - outer.top, own.right - own.left, own.bottom - own.top};
}

// Where the rectangle covers the widget's area (both in the parent's coordinates), in the widget's own.
void InvalidateOverlap(IWidget& widget, const Core::C2DRectangle& area, const Core::C2DRectangle& rectangle,
                       bool includeOpaqueChildren)
{
    Core::C2DRectangle overlap = Core::C2DRectangle::Intersection(area, rectangle);
    if (overlap.width <= 0 || overlap.height <= 0)
        return;
    // With area {10, 20, 50, 30} and rectangle {40, 0, 100, 30} the overlap is {40, 20, 20, 10},
    // which becomes {30, 0, 20, 10} here.
    overlap.x -= area.x;
    overlap.y -= area.y;
    widget.InvalidateRectangle(overlap, includeOpaqueChildren);
}

} // namespace

// The command's address serves as the timer id, so a window has at most one timer per command.
// Without a window the period is only recorded, and ArmAll sets the timer later. A null command is
// refused; a negative period becomes 0.
template <class W>
bool TGUIWin32TimerProvider<W>::StartTimer(int periodMs, Core::ICommand* command)
{
    if (!command)
        return false;
    const auto period = static_cast<std::uint32_t>(periodMs < 0 ? 0 : periodMs);
    if (Win::HWND window = m_widget->GetWindowHandle())
        Win::SetTimer(window, reinterpret_cast<Win::UINT_PTR>(command), period, nullptr);
    m_periods.emplace(command, period);
    return true;
}

template <class W>
void TGUIWin32TimerProvider<W>::StopTimer(Core::ICommand* command, bool destroyCommand)
{
    if (Win::HWND window = m_widget->GetWindowHandle())
        Win::KillTimer(window, reinterpret_cast<Win::UINT_PTR>(command));
    // Removed before the command is deleted, so that a WM_TIMER still in the queue finds no entry
    // in OnTimer.
    m_periods.erase(command);
    if (destroyCommand)
        delete command;
}

template <class W>
void TGUIWin32TimerProvider<W>::OnTimer(Win::WPARAM identifier)
{
    // KillTimer leaves WM_TIMER messages that are already queued, and a subclassed control may run
    // timers of its own, so the identifier is used as a command only after it is found in the map.
    auto found = m_periods.find(reinterpret_cast<Core::ICommand*>(identifier));
    if (found != m_periods.end())
        found->first->Execute();
}

template <class W>
void TGUIWin32TimerProvider<W>::ArmAll()
{
    if (Win::HWND window = m_widget->GetWindowHandle())
        for (const auto& [command, period] : m_periods)
            Win::SetTimer(window, reinterpret_cast<Win::UINT_PTR>(command), period, nullptr);
}

template class TGUIWin32TimerProvider<CWidgetBase>;

namespace {

std::atomic<RecursiveDrawerMaker> g_recursiveDrawerMaker{nullptr};

} // namespace

void SetRecursiveDrawerMaker(RecursiveDrawerMaker maker)
{
    g_recursiveDrawerMaker.store(maker);
}

// Made on the first request and kept. While no maker is set the answer is null and the next call
// tries again; a maker set later does not replace an existing drawer.
Graphics::I2DDrawer* CWidgetBase::GetRecursiveDrawer()
{
    if (!m_recursiveDrawer)
        if (RecursiveDrawerMaker maker = g_recursiveDrawerMaker.load())
            m_recursiveDrawer.reset(maker(*this));
    return m_recursiveDrawer.get();
}

CWidgetBase::CWidgetBase() : m_timers(this), m_updateCommand(this, &CWidgetBase::Update), m_eventsHandler(this)
{
}

CWidgetBase::~CWidgetBase()
{
    // First, while the window still exists: the root's destructor would run after it is gone.
    m_destructionEvent.Notify();
    // Copied because m_window is cleared before DestroyWindow. With the procedure restored and the
    // property gone, the messages DestroyWindow sends go to the original procedure and not to this
    // half-destroyed object, so the WM_DESTROY branch of NotifyNativeEvent does not run on this
    // path.
    const Win::HWND window = m_window;
    if (window) {
        RestoreProcedure();
        SetWidgetProperty(window, nullptr);
    }
    m_window = nullptr;
    m_threadInvoker.Release();
    if (window && Win::IsWindow(window))
        Win::DestroyWindow(window);
}

void CWidgetBase::Attach(Win::HWND window)
{
    const auto previous = reinterpret_cast<Win::WNDPROC>(
        Win::SetWindowLongPtrW(window, Win::GWLP_WNDPROC, reinterpret_cast<Win::LONG_PTR>(&NativeWidgetWindowProc)));
    SetWidgetProperty(window, this);
    // On a window that already has this procedure, saving it would make WindowProc call back into
    // NativeWidgetWindowProc without end.
    if (previous != &NativeWidgetWindowProc)
        m_savedProcedure = previous;
    // Until both the property and this handle are set, NativeWidgetWindowProc leaves messages to
    // DefWindowProcW. IsPerMonitorTracked below reads the handle, so it must be set by then.
    m_window = window;
    m_lastTopLevel = GetParent();
    m_parentWindow = Win::GetParent(window);
    m_threadInvoker.Bind(window);
    m_size = GetLogicalWindowSize(window);
    Core::C2DPoint position = GetChildPositionInParent(window);
    ToParentRelativePosition(m_position, position);
    m_dpi = IsPerMonitorTracked() ? GetDpiFunctions()->getDpiForWindow(window) : 0;
}

// Needs m_window, so callers clear the handle and the saved procedure afterwards. DefWindowProcW
// stands in when none was saved.
void CWidgetBase::RestoreProcedure()
{
    Win::SetWindowLongPtrW(m_window, Win::GWLP_WNDPROC,
                           reinterpret_cast<Win::LONG_PTR>(m_savedProcedure ? m_savedProcedure : &Win::DefWindowProcW));
}

void CWidgetBase::Detach()
{
    if (!m_window)
        return;
    RestoreProcedure();
    SetWidgetProperty(m_window, nullptr);
    m_window = nullptr;
    m_savedProcedure = nullptr;
    m_threadInvoker.Bind(nullptr);
}

// Top-level windows are told of a new DPI by WM_DPICHANGED, so only child windows of a per-monitor
// aware process are tracked. Where this is false m_dpi becomes 0, which turns off the comparison
// near the end of DispatchMouseAndKeys.
bool CWidgetBase::IsPerMonitorTracked() const
{
    const CDpiFunctions* table = GetDpiFunctions();
    if (!table || !IsChildWindow(m_window))
        return false;
    Win::PROCESS_DPI_AWARENESS awareness = Win::PROCESS_DPI_UNAWARE;
    return table->getProcessDpiAwareness(nullptr, &awareness) == Win::S_OK &&
           awareness == Win::PROCESS_PER_MONITOR_DPI_AWARE;
}

Win::LRESULT CWidgetBase::NativeWidgetWindowProc(Win::HWND window, Win::UINT message, Win::WPARAM wParam,
                                                 Win::LPARAM lParam)
{
    CWidgetBase* widget = GetWidgetOfWindow(window);
    if (!widget || widget->GetWindowHandle() != window)
        return Win::DefWindowProcW(window, message, wParam, lParam);
    if (DispatchAccelerator(message, wParam, lParam))
        return 0;
    CWin32NativeEvent event(window, message, wParam, lParam);
    // The widget may be gone afterwards (an adapter deletes itself with its window).
    widget->ProcessNativeEvent(event);
    return event.GetResult();
}

Win::LRESULT CWidgetBase::WindowProc(INativeEvent& event)
{
    // 0 is also the answer for an event of another window and after Detach, when no procedure is
    // called.
    Win::LRESULT result = 0;
    if (m_window && event.GetWindowHandle() == m_window) {
        result = m_savedProcedure
                     ? Win::CallWindowProcW(m_savedProcedure, m_window, event.GetMessage(), event.GetWParam(),
                                            event.GetLParam())
                     : Win::DefWindowProcW(m_window, event.GetMessage(), event.GetWParam(), event.GetLParam());
    }
    event.SetResult(result);
    return result;
}

// deferred carries the event for a state change found in the first stage. It is fired after
// default processing, so its listeners find the window already updated.
void CWidgetBase::ProcessNativeEvent(CWin32NativeEvent& event)
{
    Core::CEventProvider* deferred = nullptr;
    if (DispatchMouseAndKeys(event, deferred))
        HandleNativeEvent(event);
    NotifyNativeEvent(event, deferred);
}

void CWidgetBase::HandleNativeEvent(CWin32NativeEvent& event)
{
    WindowProc(event);
}

// Returns false when the message already has its answer and default processing must be skipped.
// State is stored here, before that processing; deferred names the event to fire later.
bool CWidgetBase::DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred)
{
    deferred = nullptr;
    const Win::UINT message = event.GetMessage();
    const Win::WPARAM wParam = event.GetWParam();
    const Win::LPARAM lParam = event.GetLParam();
    bool handle = true;
    switch (message) {
    case Win::WM_CREATE:
        m_dpi = IsPerMonitorTracked() ? GetDpiFunctions()->getDpiForWindow(m_window) : 0;
        break;
    case Win::WM_DESTROY:
        m_threadInvoker.Bind(nullptr);
        // A flag left set would keep InvalidateWindowRectangle from posting another update until
        // Update() ran.
        m_updatePosted = false;
        break;
    case Win::WM_MOVE: {
        // The words are signed: 0xFFF6 is -10, not 65526, as for a child moved past its parent's
        // left edge.
        const Core::C2DPoint device(static_cast<std::int16_t>(Win::LOWORD(static_cast<std::uintptr_t>(lParam))),
                                    static_cast<std::int16_t>(Win::HIWORD(static_cast<std::uintptr_t>(lParam))));
        ToParentRelativePosition(m_position, ToLogicalPixels(m_window, device));
        break;
    }
    case Win::WM_SIZE:
        m_size = GetLogicalWindowSize(m_window);
        deferred = &m_sizeChangedEvent;
        break;
    case Win::WM_ENABLE: {
        // Enable() stores the flag before it calls EnableWindow, so the WM_ENABLE that follows
        // finds no change and the event fires once. A change made by other code is picked up here.
        const bool enabled = wParam == 1;
        if (enabled != m_enabled) {
            m_enabled = enabled;
            deferred = &m_enableEvent;
        }
        break;
    }
    case Win::WM_SETCURSOR:
        if (m_cursor) {
            SetCursorIfChanged(m_cursor->GetHandle());
            event.SetResult(Win::TRUE);
            handle = false;
        }
        break;
    // Reflection: the control gets the message back with kReflectionBase added, which is how
    // CTabWidget sees its own notifications.
    case Win::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const Win::NMHDR*>(lParam);
        // The control's answer is the message's: default processing would replace it.
        if (header && header->hwndFrom) {
            event.SetResult(Win::SendMessageW(header->hwndFrom, kReflectionBase + message, wParam, lParam));
            handle = false;
        }
        break;
    }
    case Win::WM_COMMAND:
        // A zero lParam means a menu or an accelerator, with no control to reflect to.
        if (lParam) {
            event.SetResult(
                Win::SendMessageW(reinterpret_cast<Win::HWND>(lParam), kReflectionBase + message, wParam, lParam));
            handle = false;
        }
        break;
    case Win::WM_TIMER:
        // The message still goes on to default processing, since the subclassed control may have
        // timers of its own.
        m_timers.OnTimer(wParam);
        break;
    case Win::WM_CTLCOLOREDIT:
    case Win::WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<Win::HWND>(lParam);
        // Reflected only to a framework widget: the result has to be a brush, and a foreign
        // control may not know the reflected message.
        if (control && control != m_window && GetWidgetOfWindow(control)) {
            event.SetResult(Win::SendMessageW(control, kReflectionBase + message, wParam, lParam));
            handle = false;
        }
        break;
    }
    case Win::WM_MOUSEMOVE: {
        // A child takes the focus only while its top-level window is active, so moving the mouse
        // over a background window does not pull the focus away.
        if (m_autoFocus && AcceptsFocus() && (!IsChildWindow(m_window) || GetParent() == Win::GetActiveWindow()))
            SetFocus(true);
        // Tracking ends once the leave or hover message is sent, so each move asks again. Those
        // messages feed m_mouseOverEvent and m_hoverEvent.
        Win::TRACKMOUSEEVENT request;
        request.dwFlags = Win::TME_LEAVE | Win::TME_HOVER;
        request.hwndTrack = m_window;
        request.dwHoverTime = m_hoverTime;
        Win::TrackMouseEvent(&request);
        break;
    }
    case Win::WM_DPICHANGED:
        // Both DPI branches share this counter: at 0 and 1 a branch runs, at 2 it is skipped,
        // which bounds the nesting when one DPI message brings on another.
        if (m_reentrancy < 2) {
            Win::PROCESS_DPI_AWARENESS awareness = Win::PROCESS_DPI_UNAWARE;
            const CDpiFunctions* table = GetDpiFunctions();
            if (table && table->getProcessDpiAwareness(nullptr, &awareness) == Win::S_OK &&
                awareness == Win::PROCESS_PER_MONITOR_DPI_AWARE) {
                ++m_reentrancy;
                BroadcastToDescendants(m_window, Win::WM_DPICHANGED_AFTERPARENT, false);
                --m_reentrancy;
            }
        }
        break;
    case Win::WM_DPICHANGED_AFTERPARENT:
        if (m_dpi != 0)
            m_dpi = GetDpiFunctions()->getDpiForWindow(m_window);
        if (m_reentrancy < 2) {
            ++m_reentrancy;
            // Copies, because a WM_SIZE or WM_MOVE arriving during the calls below overwrites
            // m_size and m_position.
            const Core::C2DSize size = m_size;
            const Core::C2DPoint position = m_position;
            SetSize(size);
            SetPosition(position);
            InvalidateAll();
            --m_reentrancy;
        }
        break;
    case WM_INVOKE:
        if (m_threadInvoker.OnInvokeMessage(wParam, lParam)) {
            event.SetResult(0);
            handle = false;
        }
        break;
    default:
        break;
    }
    // A tracked child may hear nothing of a DPI change, so later messages compare: with 96 stored
    // and 144 reported, the window is sent WM_DPICHANGED_AFTERPARENT. m_dpi is set first, so
    // messages nested in that one find no difference. WM_DPICHANGED_AFTERPARENT itself is left out
    // because its branch has just refreshed m_dpi.
    if (m_window && message != Win::WM_DPICHANGED_AFTERPARENT && message != Win::WM_DESTROY && m_dpi != 0) {
        const Win::UINT current = GetDpiFunctions()->getDpiForWindow(m_window);
        if (current != m_dpi) {
            m_dpi = current;
            Win::SendMessageW(m_window, Win::WM_DPICHANGED_AFTERPARENT, 0, 0);
        }
    }
    const Win::HWND topLevel = GetParent();
    // A move to another top-level window is noticed at the next message. The handle is stored
    // before the calls, so messages they cause do not report the move again.
    if (m_window && topLevel != m_lastTopLevel) {
        m_lastTopLevel = topLevel;
        if (IWidgetEventsTarget* target = GetEventsTarget())
            target->OnTopLevelChanged(event);
        m_topLevelChangedEvent.Notify();
    }
    return handle;
}

void CWidgetBase::NotifyNativeEvent(CWin32NativeEvent& event, Core::CEventProvider* deferred)
{
    if (deferred)
        deferred->Notify();
    switch (event.GetMessage()) {
    case Win::WM_CREATE:
        // Before the event, so that its listeners find the timers armed and drag and drop given
        // its window.
        OnWindowCreated();
        m_createdEvent.Notify();
        break;
    case Win::WM_DESTROY:
        m_dragDrop.SetWindow(nullptr);
        m_logicalParent = nullptr;
        m_destroyedEvent.Notify();
        break;
    case Win::WM_SIZE:
        m_nativeSizeEvent.Notify();
        break;
    case Win::WM_SETFOCUS:
    case Win::WM_KILLFOCUS:
        m_focusEvent.Notify();
        break;
    // Both go to the same listeners, so a key that produces a character is dispatched twice, once
    // for each message.
    case Win::WM_KEYDOWN:
    case Win::WM_CHAR: {
        CWin32KeyEvent key(&event);
        m_keyPressedManager.Dispatch(key);
        break;
    }
    case Win::WM_KEYUP: {
        CWin32KeyEvent key(&event);
        m_keyReleasedManager.Dispatch(key);
        break;
    }
    case Win::WM_MOUSEMOVE: {
        CWin32MouseEvent mouse(&event);
        Core::C2DPoint position;
        m_moveEvent.Notify(mouse.GetPosition(position));
        break;
    }
    case Win::WM_LBUTTONDOWN:
    case Win::WM_LBUTTONUP:
    case Win::WM_RBUTTONDOWN:
    case Win::WM_RBUTTONUP:
    case Win::WM_MBUTTONDOWN:
    case Win::WM_MBUTTONUP: {
        CWin32MouseEvent mouse(&event);
        m_buttonEvent.Notify(mouse);
        break;
    }
    case Win::WM_LBUTTONDBLCLK: {
        CWin32MouseEvent mouse(&event);
        m_doubleClickEvent.Notify(mouse);
        break;
    }
    case Win::WM_MOUSEWHEEL: {
        CWin32MouseWheelEvent wheel(&event);
        m_wheelEvent.Notify(wheel);
        break;
    }
    case Win::WM_MOUSEHOVER: {
        CWin32PositionEvent hover(&event);
        Core::C2DPoint position;
        m_hoverEvent.Notify(hover.GetPosition(position));
        break;
    }
    case Win::WM_MOUSELEAVE:
        m_mouseOverEvent.Notify();
        break;
    default:
        break;
    }
    // Sent for messages answered early too, and before the Detach below, so that at WM_NCDESTROY
    // listeners still find the widget attached.
    m_nativeEventEvent.Notify(event);
    if (event.GetMessage() == Win::WM_NCDESTROY) {
        Detach();
        m_lastTopLevel = nullptr;
        m_parentWindow = nullptr;
    }
}

void CWidgetBase::OnWindowCreated()
{
    m_dragDrop.SetWindow(m_window);
    m_timers.ArmAll();
}

bool CWidgetBase::HasMouseCapture() const
{
    return m_window && Win::GetCapture() == m_window;
}

void CWidgetBase::Invalidate(const Core::C2DRectangle& rectangle)
{
    InvalidateLogicalRectangle(rectangle, false);
}

void CWidgetBase::InvalidateRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren)
{
    InvalidateWindowRectangle(rectangle, includeOpaqueChildren);
}

void CWidgetBase::InvalidateWindowRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren)
{
    const Win::HWND window = GetWindowHandle();
    if (!window)
        return;
    Core::C2DRectangle client = rectangle;
    // RedrawWindow wants client coordinates, while a child's rectangle counts from its outer
    // corner. With a 2-pixel border ScreenToClient turns that corner into (-2, -2), so a rectangle
    // at 0 starts at -2 and takes in the frame.
    if (IsChildWindow(window)) {
        Win::RECT outer{0, 0, 0, 0};
        Win::GetWindowRect(window, &outer);
        Win::POINT origin{outer.left, outer.top};
        Win::ScreenToClient(window, &origin);
        client.x += origin.x;
        client.y += origin.y;
    }
    const Win::RECT rect{client.x, client.y, client.x + client.width, client.y + client.height};
    Win::RedrawWindow(window, &rect, nullptr,
                      Win::RDW_INVALIDATE | Win::RDW_ERASE | Win::RDW_NOCHILDREN | Win::RDW_FRAME);
    // One posted update serves all invalidations until Update() clears the flag. The flag takes
    // the result of InvokeAsync, so after a false one the next invalidation tries again.
    if (!m_updatePosted && m_asyncUpdate)
        m_updatePosted = m_threadInvoker.InvokeAsync(&m_updateCommand, false);
    std::unique_ptr<Containers::IConstValueIterator<IWidget*>> children(CreateChildrenIterator(false));
    for (children->GoToFirst(); !children->IsEnd(); children->GoToNext()) {
        IWidget* child = children->GetValue();
        // RDW_NOCHILDREN left the children out above. A transparent child shows what is painted
        // beneath it and has to follow; an opaque one follows only on request.
        if (!(child->IsTransparent() || includeOpaqueChildren) || !child->IsVisible())
            continue;
        Core::C2DRectangle area = RectangleInParent(child->GetWindowHandle(), window);
        Core::C2DSize size;
        child->GetSize(size);
        area.width = size.width;
        area.height = size.height;
        InvalidateOverlap(*child, area, rectangle, includeOpaqueChildren);
    }
}

void CWidgetBase::InvalidateLogicalRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren)
{
    if (!m_window)
        return;
    const double x = GetEffectiveScaleFactorX(m_window, m_size.width);
    const double y = GetEffectiveScaleFactorY(m_window, m_size.height);
    Core::C2DRectangle scaled = ScaleRectangleOutward(rectangle, x, y);
    InvalidateRectangle(scaled, includeOpaqueChildren);
    if (!IsVisible())
        return;
    // Climbs through the parents, repainting transparent siblings at each level. {0, 0, 30, 30} in
    // a widget at (10, 20) becomes {10, 20, 30, 30} in its parent and, with that parent at (5, 5),
    // {15, 25, 30, 30} one level up.
    IWidget* widget = this;
    while (widget && IsChildWindow(widget->GetWindowHandle())) {
        const Win::HWND window = widget->GetWindowHandle();
        const Win::HWND parent = Win::GetParent(window);
        if (!parent)
            break;
        const Core::C2DRectangle place = RectangleInParent(window, parent);
        scaled.x += place.x;
        scaled.y += place.y;
        InvalidateTransparentSiblings(window, scaled);
        if (!GetWidgetOfWindow(parent))
            break;
        widget = widget->GetRootWidget();
    }
}

// GW_HWNDPREV walks up the z-order, because only widgets above the window are drawn over it.
// Hidden and foreign windows are passed over. The rectangle counts from the parent's outer corner,
// as the result of RectangleInParent does.
void CWidgetBase::InvalidateTransparentSiblings(Win::HWND window, const Core::C2DRectangle& rectangle)
{
    const Win::HWND parent = Win::GetParent(window);
    for (Win::HWND sibling = Win::GetWindow(window, Win::GW_HWNDPREV); sibling;
         sibling = Win::GetWindow(sibling, Win::GW_HWNDPREV)) {
        CWidgetBase* widget = Win::IsWindowVisible(sibling) ? GetWidgetOfWindow(sibling) : nullptr;
        if (!widget)
            continue;
        if (widget->IsTransparent())
            InvalidateOverlap(*widget, RectangleInParent(sibling, parent), rectangle, false);
    }
}

// Depth first, a window before its children. SendMessageW waits for the answer, so a parent has
// handled the message by the time its children get it.
void CWidgetBase::BroadcastToDescendants(Win::HWND window, Win::UINT message, bool includeSelf)
{
    if (includeSelf)
        Win::SendMessageW(window, message, 0, 0);
    for (Win::HWND child = Win::GetWindow(window, Win::GW_CHILD); child;
         child = Win::GetWindow(child, Win::GW_HWNDNEXT))
        BroadcastToDescendants(child, message, true);
}

void CWidgetBase::Update()
{
    // Cleared before painting, so that an invalidation made while WM_PAINT runs can post a new
    // update.
    m_updatePosted = false;
    if (m_window)
        Win::UpdateWindow(m_window);
}

bool CWidgetBase::IsTabStop() const
{
    return HasWindowStyle(m_window, Win::WS_TABSTOP);
}

void CWidgetBase::SetTabStop(bool tabStop)
{
    if (m_window)
        SetWindowStyleBits(m_window, Win::WS_TABSTOP, tabStop);
}

void CWidgetBase::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (m_window) {
        Win::EnableWindow(m_window, enable ? Win::TRUE : Win::FALSE);
        InvalidateAll();
    }
    m_enableEvent.Notify();
}

void CWidgetBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Listeners are told before the window itself is shown or hidden, and also when there is no
    // window yet.
    m_visibilityEvent.Notify();
    if (!m_window)
        return;
    if (!visible) {
        // Before it disappears, so that what lies below repaints the area.
        InvalidateAll();
        Win::ShowWindow(m_window, Win::SW_HIDE);
    } else {
        Win::ShowWindow(m_window, Win::SW_SHOW);
        InvalidateAll();
    }
}

void CWidgetBase::SetOpacity(float opacity)
{
    const float clamped = ClampOpacity(opacity);
    // Only a top-level window gets layered opacity; for a child the value is just stored.
    if (m_window && !IsChildWindow(m_window))
        SetLayeredWindowOpacity(m_window, clamped);
    StoreOpacity(clamped);
}

void CWidgetBase::SendPrintMessage(Win::HDC dc)
{
    // PRF_CHECKVISIBLE draws nothing for a hidden window, and without PRF_CHILDREN the child
    // windows are left out.
    if (m_window && dc)
        Win::SendMessageW(m_window, Win::WM_PRINT, reinterpret_cast<Win::WPARAM>(dc),
                          Win::PRF_CHECKVISIBLE | Win::PRF_NONCLIENT | Win::PRF_CLIENT | Win::PRF_ERASEBKGND);
}

} // namespace Tessik::GUI

// Top-level windows keep their timers the same way.
namespace Tessik::GUI {
// The timer members call GetWindowHandle on CWindowBase, so its full definition must be included
// above.
template class TGUIWin32TimerProvider<CWindowBase>;
} // namespace Tessik::GUI
