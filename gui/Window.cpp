/*
 * Connects window objects to native windows. Setters store their value and touch the system only
 * while m_window is set, so a window can be configured first and ClassWindowProcedure applies the
 * stored values on WM_CREATE. Attach then puts WindowProcedure in front of the class procedure,
 * and each message it hands to the object passes PreProcessMessage, the virtual ProcessMessage and
 * PostProcessMessage. WM_NCDESTROY detaches again, after which the same object can create another
 * window. Native calls send messages back into the object before they return, which is why fields
 * are stored before such calls and m_window is tested again after them.
 */
#include "gui/Window.h"

#include "core/Win32WindowClassManager.h"
#include "gui/NativeWidget.h"
#include "gui/PlatformShims.h"
#include "gui/WidgetAdapter.h"
#include "gui/Win32Helpers.h"
#include "platform/kernel/Module.h"
#include "platform/win/Focus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Icon.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::GUI {

// ---- CWindowRoot ----

CWindowRoot::CWindowRoot() : m_resizeCommand(this, &CWindowRoot::FitClientToContent)
{
}

// The derived parts are gone by now, so a listener of the destruction event reaches only what
// CWindowRoot itself implements, and through CWindowBase the handle is already null.
CWindowRoot::~CWindowRoot()
{
    m_defaultButtons.RemoveAllButtons();
    m_destructionEvent.Notify();
    m_window = nullptr;
}

void CWindowRoot::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (m_window)
        Win::EnableWindow(m_window, enable ? Win::TRUE : Win::FALSE);
    m_enableChangedEvent.Notify();
}

// Measures the live window and refreshes m_size on the way, which is why that field is mutable.
// Without a window the answer is a default size, not the stored m_size that creation will use.
Core::C2DSize& CWindowRoot::GetSize(Core::C2DSize& out) const
{
    if (!m_window) {
        out = Core::C2DSize();
        return out;
    }
    m_size = GetLogicalOuterSize(m_window);
    out = m_size;
    return out;
}

void CWindowRoot::SetSize(const Core::C2DSize& size)
{
    m_size = size;
    if (!m_window)
        return;
    Core::C2DSize current;
    if (GetSize(current) != size) {
        SetLogicalOuterSize(m_window, size);
        // GetSize above has overwritten m_size with the measured size, and a WM_SIZE on the way
        // does the same, so the requested size is stored again.
        m_size = size;
    }
}

// Asks for the owner, not a parent in the child window sense. The result is null without a window,
// so code that needs the owner must run before m_window is cleared.
Win::HWND CWindowRoot::GetParent() const
{
    return m_window ? Win::GetWindow(m_window, Win::GW_OWNER) : nullptr;
}

void CWindowRoot::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_window)
        Win::ShowWindow(m_window, visible ? Win::SW_SHOW : Win::SW_HIDE);
    m_visibilityChangedEvent.Notify();
}

// Asks the system, whereas IsVisible returns the requested state, which may be set before the
// window exists or before a queued ShowWindow has run.
bool CWindowRoot::IsShown() const
{
    return m_window && Win::IsWindowVisible(m_window) == 1;
}

void CWindowRoot::SetPosition(const Core::C2DPoint& position)
{
    m_position = position;
    Core::C2DPoint current;
    GetPosition(current);
    if (m_window && current != position)
        SetWindowScreenPosition(m_window, position);
    // GetPosition writes the live position into m_position, so the request has to be stored a
    // second time. Without a window it returns the value just stored and nothing is moved.
    m_position = position;
}

// With a window m_position is not touched here: the WM_MOVE that follows refreshes it through
// GetPosition.
void CWindowRoot::Move(const Core::C2DPoint& offset)
{
    if (m_window)
        MoveWindowBy(m_window, offset);
    else
        m_position = Core::C2DPoint(m_position.x + offset.x, m_position.y + offset.y);
}

Core::C2DPoint& CWindowRoot::GetPosition(Core::C2DPoint& out) const
{
    if (m_window)
        m_position = GetLogicalScreenPosition(m_window);
    out = m_position;
    return out;
}

void CWindowRoot::BringToFront()
{
    if (m_window)
        BringWindowToFront(m_window);
}

bool CWindowRoot::IsTransparent() const
{
    return m_window && (Win::GetWindowLongW(m_window, Win::GWL_EXSTYLE) & Win::WS_EX_LAYERED) != 0;
}

void CWindowRoot::SetFocus(bool focus)
{
    SetNativeFocus(m_window, focus);
}

bool CWindowRoot::HasFocus() const
{
    return HasNativeFocus(m_window);
}

void CWindowRoot::SetOpacity(float opacity)
{
    // Comparing the clamped value means that a request which clamps to the current opacity changes
    // nothing and raises no event.
    const float clamped = ClampOpacityToUnit(opacity);
    if (clamped == m_opacity)
        return;
    m_opacity = clamped;
    if (m_window)
        SetWindowOpacity(m_window, clamped);
    m_opacityChangedEvent.Notify();
}

// DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so on success m_window is
// already null afterwards. The object itself stays and may create a window again.
void CWindowRoot::Destroy()
{
    if (m_window && Win::IsWindow(m_window))
        Win::DestroyWindow(m_window);
}

// Despite the name, the answer is the logical size of the client area, while GetSize measures the
// outer size.
Core::C2DSize& CWindowRoot::GetSystemPosition(Core::C2DSize& out) const
{
    out = m_window ? GetLogicalClientSize(m_window) : Core::C2DSize();
    return out;
}

Core::C2DRectangle& CWindowRoot::GetSystemRectangle(Core::C2DRectangle& out) const
{
    out = m_window ? GetClientRectangleInWindow(m_window) : Core::C2DRectangle();
    return out;
}

double CWindowRoot::GetScaleFactor() const
{
    return m_window ? GetWindowScaleFactor(m_window) : 1.0;
}

void CWindowRoot::SendNativeEvent(INativeEvent& event)
{
    if (m_window)
        SendNativeEventToWindow(m_window, event);
}

void CWindowRoot::SetTopMost()
{
    if (m_window)
        MakeWindowTopMost(m_window);
}

void CWindowRoot::SetTitle(const char* title)
{
    m_title = title ? title : "";
    if (m_window)
        SetWindowTextUtf8(m_window, m_title.GetCString());
}

// The returned pointer belongs to m_title, so it should not be kept across another GetTitle or
// SetTitle call.
const char* CWindowRoot::GetTitle()
{
    if (m_window)
        m_title = GetWindowTextUtf8(m_window).c_str();
    return m_title.GetCString();
}

// ---- CWindowBase ----

namespace {

// The logical client size that belongs to an outer size, the frame measured at 96 DPI.
Core::C2DSize ClientSizeForOuterSize(Win::HWND window, const Core::C2DSize& outer)
{
    const Core::C2DRectangle client = GetClientRectangleForOuterSize(window, outer);
    return Core::C2DSize(client.width, client.height);
}

} // namespace

CWindowBase::CWindowBase() : m_timers(this), m_alive(std::make_shared<bool>(true))
{
}

// Clears the shared flag first, so that a RunModal loop further up the stack stops reading
// members. The owner is enabled again while m_window still leads to it.
CWindowBase::~CWindowBase()
{
    *m_alive = false;
    m_modal = false;
    if (m_ownerDisabled) {
        m_ownerDisabled = false;
        if (const Win::HWND owner = GetParent())
            Win::EnableWindow(owner, Win::TRUE);
    }
    // Detach clears m_window, so the handle is kept here for DestroyWindow.
    const Win::HWND window = m_window;
    // Queued calls go with the window object: nothing derived from it is left to run them on.
    m_threadInvoker.Release();
    // Detach binds the invoker to null, which runs whatever is queued, so Release must have
    // emptied the queue before. Detaching ahead of DestroyWindow sends the last messages to the
    // previous procedure instead of this half-destroyed object; the closed and destroyed events
    // are therefore not raised from here.
    Detach();
    if (window && Win::IsWindow(window))
        Win::DestroyWindow(window);
    m_window = nullptr;
    StopFollowingContent();
    m_content.Reset();
    m_threadInvoker.Release();
}

Win::LRESULT CWindowBase::WindowProcedure(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    auto* object = static_cast<CWindowBase*>(GetWindowObjectOfWindow(window));
    // During Attach and after Detach the property and m_window can disagree. Messages that arrive
    // then get default handling instead of reaching an object that is not fully bound.
    if (!object || object->GetWindowHandle() != window)
        return Win::DefWindowProcW(window, message, wParam, lParam);
    if (DispatchAccelerator(message, wParam, lParam))
        return 0;
    CWin32NativeEvent event(window, message, wParam, lParam);
    object->HandleNativeEvent(event);
    return event.GetResult();
}

void CWindowBase::HandleNativeEvent(CWin32NativeEvent& event)
{
    Core::CEventProvider* pending = nullptr;
    if (PreProcessMessage(event, pending))
        ProcessMessage(event);
    // Runs even when stage 1 stopped the message, so listeners of native events also see an Enter,
    // Escape or WM_CLOSE that never reached ProcessMessage.
    PostProcessMessage(event, pending);
}

bool CWindowBase::PreProcessMessage(CWin32NativeEvent& event, Core::CEventProvider*& pending)
{
    pending = nullptr;
    switch (event.GetMessage()) {
    case Win::WM_DESTROY:
        // WM_DESTROY arrives before the child windows are destroyed, so the queued calls that run
        // here still find them.
        m_threadInvoker.Bind(nullptr);
        break;
    case Win::WM_MOVE: {
        Core::C2DPoint position;
        // Called for its side effect: it stores the new position in m_position. GetSize does the
        // same for m_size under WM_SIZE.
        GetPosition(position);
        break;
    }
    case Win::WM_SIZE: {
        Core::C2DSize size;
        GetSize(size);
        IWidget* content = m_content.GetObject();
        // Content that sits on this same handle already has the window's size; setting it would
        // resize the window from inside its own WM_SIZE.
        if (content && content->GetWindowHandle() != m_window)
            content->SetSize(GetLogicalClientSize(m_window));
        break;
    }
    case Win::WM_ENABLE: {
        const bool enabled = event.GetWParam() == 1;
        // Differs only when the state was changed past Enable, for example by another window's
        // modal loop. The event waits in pending until the message has been handled; a change made
        // through Enable has notified already.
        if (enabled != m_enabled) {
            m_enabled = enabled;
            pending = &m_enableChangedEvent;
        }
        break;
    }
    case Win::WM_CLOSE:
        if (m_hideOnClose) {
            // The modal state ends and the owner is enabled before the window hides, so that the
            // owner can be activated again. Returning false keeps WM_CLOSE from the default
            // procedure, which would destroy the window.
            EndModal();
            SetOwnerDisabled(false);
            SetVisible(false);
            event.SetResult(1);
            return false;
        }
        break;
    case Win::WM_NCDESTROY:
        // Must come before stage 2, where Detach clears the m_window that GetParent needs.
        SetOwnerDisabled(false);
        StopFollowingContent();
        if (m_content.GetObject() && m_content.GetObject()->GetWindowHandle() == m_window)
            m_content.Reset();
        break;
    case Win::WM_KEYDOWN: {
        CWin32KeyEvent key(&event);
        const Keys::EVirtualKey code = key.GetKeyCode();
        // Enter is consumed only when a default button exists; otherwise it goes on to the
        // keyboard target like other keys.
        if (code == Keys::kEnter && m_defaultButtons.GetDefaultButton()) {
            m_defaultButtons.GetDefaultButton()->Click();
            return false;
        }
        if (code == Keys::kEscape && m_closeOnEscape) {
            // Set before Destroy, because WM_DESTROY is handled inside that call and
            // PostProcessMessage reads the flag there to raise the closed event.
            m_closedByUser = true;
            Destroy();
            return false;
        }
        break;
    }
    case Win::WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked: 0xF063 &
        // 0xFFF0 gives 0xF060, which is SC_CLOSE. Any other system command clears the flag.
        m_closedByUser = (event.GetWParam() & 0xFFF0) == Win::SC_CLOSE;
        break;
    case Win::WM_TIMER:
        m_timers.OnTimer(event.GetWParam());
        break;
    case WM_INVOKE:
        // A derived class may return another invoker from GetThreadInvoker; the message is then
        // not taken here and goes on to stage 2.
        if (&GetThreadInvoker() == &m_threadInvoker &&
            m_threadInvoker.OnInvokeMessage(event.GetWParam(), event.GetLParam())) {
            event.SetResult(0);
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

void CWindowBase::ProcessMessage(CWin32NativeEvent& event)
{
    if (event.GetMessage() == Win::WM_NCDESTROY) {
        // Detach clears m_window and WindowProc handles nothing without it, so handle and
        // procedure are saved first and the last message is passed on directly.
        const Win::HWND window = m_window;
        const Win::WNDPROC previous = m_previousProcedure;
        Detach();
        event.SetResult(
            previous ? Win::CallWindowProcW(previous, window, event.GetMessage(), event.GetWParam(), event.GetLParam())
                     : Win::DefWindowProcW(window, event.GetMessage(), event.GetWParam(), event.GetLParam()));
        // Cleared only after Detach, which restores this procedure. A window created later must
        // not inherit the one of its predecessor.
        m_previousProcedure = nullptr;
        return;
    }
    // The previous procedure goes first, so that a result set by the DPI handlers below replaces
    // its result.
    WindowProc(event);
    if (event.GetMessage() == Win::WM_DPICHANGED)
        HandleDpiChanged(event);
    else if (event.GetMessage() == Win::WM_GETDPISCALEDSIZE)
        HandleGetDpiScaledSize(event);
}

void CWindowBase::HandleDpiChanged(CWin32NativeEvent& event)
{
    // The SetWindowPos below can raise another WM_DPICHANGED inside this one. Two levels are
    // handled; a third returns at once, which ends the recursion.
    if (m_dpiChangeDepth >= 2 || !m_window)
        return;
    ++m_dpiChangeDepth;
    // Copied before the window is moved, since the WM_SIZE this causes overwrites m_size with the
    // size measured at the new DPI.
    const Core::C2DSize outer = m_size;
    if (!IsThreadDpiAwareWithoutPerMonitorV2()) {
        if (const auto* suggested = reinterpret_cast<const Win::RECT*>(event.GetLParam()))
            Win::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                              suggested->bottom - suggested->top, Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
    }
    // Moving the window runs handlers, and one of them may have destroyed it.
    if (m_window) {
        // The client area is the part that keeps its logical size. With a frame of 16 by 39 at 96
        // DPI, an outer size of 816 by 639 gives a client of 800 by 600; adding the same frame
        // below brings m_size back to 816 by 639.
        const Core::C2DSize client = ClientSizeForOuterSize(m_window, outer);
        SetLogicalClientSize(m_window, client);
        Win::RECT rect{0, 0, client.width, client.height};
        AdjustWindowRectForDpi(m_window, rect, 96);
        m_size = Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
    }
    --m_dpiChangeDepth;
}

// Tells the system which outer size to use at the new DPI, so the client area scales exactly while
// the frame takes its own size for that DPI. On an early return the result of the previous
// procedure stands.
void CWindowBase::HandleGetDpiScaledSize(CWin32NativeEvent& event)
{
    auto* answer = reinterpret_cast<Win::SIZE*>(event.GetLParam());
    if (!IsThreadDpiAware() || !answer || !m_window)
        return;
    const auto dpi = static_cast<int>(event.GetWParam());
    const Core::C2DSize client = ClientSizeForOuterSize(m_window, m_size);
    // For a client of 800 by 600 and a new DPI of 144 this gives 1200 by 900 pixels, to which the
    // frame at 144 DPI is then added.
    Win::RECT rect{0, 0, RoundHalfAway(client.width * dpi / 96.0), RoundHalfAway(client.height * dpi / 96.0)};
    AdjustWindowRectForDpi(m_window, rect, dpi);
    answer->cx = rect.right - rect.left;
    answer->cy = rect.bottom - rect.top;
    event.SetResult(1);
}

void CWindowBase::PostProcessMessage(CWin32NativeEvent& event, Core::CEventProvider* pending)
{
    if (pending)
        pending->Notify();
    switch (event.GetMessage()) {
    case Win::WM_CREATE:
        // A refused creation (-1) made no window: nothing to arm, nothing created.
        if (event.GetResult() != -1) {
            m_timers.ArmAll();
            m_createdEvent.Notify();
        }
        break;
    case Win::WM_DESTROY:
        // Closed is raised before destroyed, and the flag is cleared afterwards so that it does
        // not carry over to the next window of this object.
        if (m_closedByUser)
            m_closedEvent.Notify();
        m_destroyedEvent.Notify();
        m_closedByUser = false;
        break;
    case Win::WM_MOVE:
        m_movedEvent.Notify();
        break;
    case Win::WM_SIZE:
        m_sizeChangedEvent.Notify();
        break;
    case Win::WM_SETFOCUS:
    case Win::WM_KILLFOCUS:
        m_focusChangedEvent.Notify();
        break;
    case Win::WM_CLOSE:
        // A handler may refuse to close and leave the window standing. The flag is dropped then,
        // or a later Destroy from code would count as a close by the user.
        if (event.GetResult() == 0)
            m_closedByUser = false;
        break;
    default:
        break;
    }
    m_nativeEventEvent.Notify(event);
}

Win::LRESULT CWindowBase::WindowProc(INativeEvent& event)
{
    Win::LRESULT result = 0;
    // An event for another window gets the result 0. CallWindowProcW is required because the value
    // from SetWindowLongPtrW may be a handle for an ANSI procedure, which cannot be called
    // directly.
    if (m_window && event.GetWindowHandle() == m_window)
        result = m_previousProcedure
                     ? Win::CallWindowProcW(m_previousProcedure, m_window, event.GetMessage(), event.GetWParam(),
                                            event.GetLParam())
                     : Win::DefWindowProcW(m_window, event.GetMessage(), event.GetWParam(), event.GetLParam());
    event.SetResult(result);
    return result;
}

void CWindowBase::Attach(Win::HWND window)
{
    IWidget* adapter = GetWidgetFromHandle(window);
    // m_window is still unset, so SetContentWidget only stores the adapter: nothing is resized and
    // no listener is added. Content chosen earlier takes precedence.
    if (!m_content.GetObject() && adapter)
        SetContentWidget(adapter, false);
    const auto previous = reinterpret_cast<Win::WNDPROC>(
        Win::SetWindowLongPtrW(window, Win::GWLP_WNDPROC, reinterpret_cast<Win::LONG_PTR>(&WindowProcedure)));
    SetWindowObjectProperty(window, static_cast<CWindowBase*>(this));
    // On a window that is already subclassed the old procedure is WindowProcedure itself; storing
    // it would make WindowProc call itself without end.
    if (previous != &WindowProcedure)
        m_previousProcedure = previous;
    m_window = window;
    m_threadInvoker.Bind(window);
}

void CWindowBase::Detach()
{
    if (m_content.GetObject()) {
        // The listener has to be removed while m_content still points to the widget.
        StopFollowingContent();
        if (m_window && m_content.GetObject()->GetWindowHandle() == m_window)
            m_content.Reset();
    }
    if (m_window) {
        Win::SetWindowLongPtrW(
            m_window, Win::GWLP_WNDPROC,
            reinterpret_cast<Win::LONG_PTR>(m_previousProcedure ? m_previousProcedure : &Win::DefWindowProcW));
        SetWindowObjectProperty(m_window, nullptr);
    }
    m_window = nullptr;
    // Calls still queued run here with m_window already null, and ApplyEnable and ApplyVisible
    // then do nothing.
    m_threadInvoker.Bind(nullptr);
}

// The flag records whether the listener was added, which keeps AddListener and RemoveListener in
// pairs however often this is called.
void CWindowBase::StopFollowingContent()
{
    if (m_followingContent && m_content.GetObject())
        m_content.GetObject()->GetSizeChangedEvent().RemoveListener(&m_resizeCommand);
    m_followingContent = false;
}

void CWindowBase::SetContentWidget(IWidget* widget, bool owned)
{
    // The old content must lose the listener before Set replaces it, as an owned widget may be
    // deleted there.
    StopFollowingContent();
    m_content.Set(widget, owned);
    if (!widget)
        return;
    if (m_window) {
        if (IWidget* adapter = GetWidgetFromHandle(m_window); adapter && adapter != widget)
            widget->SetParent(adapter);
        FitClientToContent();
    }
    // Content on the window's own handle is not followed: its size is the window's size, so each
    // change would lead back to itself.
    if (widget->GetWindowHandle() == m_window && m_window)
        return;
    if (m_window) {
        widget->GetSizeChangedEvent().AddListener(&m_resizeCommand);
        m_followingContent = true;
    }
}

// Counterpart of the WM_SIZE case in PreProcessMessage: here the content's size decides the client
// area, there the client area decides the content's size.
void CWindowBase::FitClientToContent()
{
    IWidget* content = m_content.GetObject();
    if (!content || !m_window || content->GetWindowHandle() == m_window)
        return;
    Core::C2DSize size;
    content->GetSize(size);
    SetLogicalClientSize(m_window, size);
}

void CWindowBase::SetOwner(Win::HWND owner)
{
    // For a top-level window this index sets the owner, not a parent. Without a window the call
    // has no effect and the owner is not remembered.
    if (m_window)
        Win::SetWindowLongPtrW(m_window, Win::GWLP_HWNDPARENT, reinterpret_cast<Win::LONG_PTR>(owner));
}

void CWindowBase::SetOwnerDisabled(bool disabled)
{
    if (disabled == m_ownerDisabled)
        return;
    // Records that this object disabled the owner, so that hiding on close, WM_NCDESTROY and the
    // destructor can undo it exactly once.
    m_ownerDisabled = disabled;
    if (const Win::HWND owner = GetParent())
        Win::EnableWindow(owner, disabled ? Win::FALSE : Win::TRUE);
}

void CWindowBase::RunModal(bool disableOwner)
{
    const Win::HWND owner = GetParent();
    bool ownerWasEnabled = false;
    const bool disabling = owner && disableOwner;
    if (disabling) {
        // The earlier state is restored at the end, so an owner that an outer modal window has
        // disabled stays disabled after an inner one closes.
        ownerWasEnabled = Win::IsWindowEnabled(owner) != Win::FALSE;
        Win::EnableWindow(owner, Win::FALSE);
    }
    m_modal = true;
    // The loop dispatches everything the thread receives: a host may delete this object meanwhile.
    const std::shared_ptr<bool> alive = m_alive;
    // The flag must be tested first, because m_modal and m_window are read through this object.
    const auto running = [&] { return *alive && m_modal && m_window; };
    while (running()) {
        Win::MSG message;
        bool dispatched = false;
        // Tested before every message, so that nothing more is dispatched here once a handler has
        // called EndModal or the window is gone.
        while (running() && Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE)) {
            Win::TranslateMessage(&message);
            Win::DispatchMessageW(&message);
            dispatched = true;
        }
        // Waits only after a pass that found the queue empty, and only if the loop is to go on;
        // otherwise it could sleep until some unrelated message arrives.
        if (!dispatched && running())
            Win::WaitMessage();
    }
    if (*alive)
        m_modal = false;
    // Only locals are used from here on. The owner may have been destroyed meanwhile, and it must
    // be enabled before it can take the focus.
    if (disabling && Win::IsWindow(owner)) {
        Win::EnableWindow(owner, ownerWasEnabled ? Win::TRUE : Win::FALSE);
        Win::SetFocus(owner);
    }
}

void CWindowBase::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    // Stored before the native call is queued: the WM_ENABLE it causes finds the same value in
    // PreProcessMessage, so listeners are notified only by the line below.
    m_enabled = enable;
    if (m_window)
        m_threadInvoker.InvokeAsync(Core::NewArgCommandWrapper(this, &CWindowBase::ApplyEnable, enable, false), true);
    m_enableChangedEvent.Notify();
}

void CWindowBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_window)
        m_threadInvoker.InvokeAsync(Core::NewArgCommandWrapper(this, &CWindowBase::ApplyVisible, visible, false), true);
    m_visibilityChangedEvent.Notify();
}

void CWindowBase::ApplyEnable(bool enable)
{
    // The window may have been destroyed between queuing and running this call.
    if (m_window)
        Win::EnableWindow(m_window, enable ? Win::TRUE : Win::FALSE);
}

void CWindowBase::ApplyVisible(bool visible)
{
    if (m_window)
        Win::ShowWindow(m_window, visible ? Win::SW_SHOW : Win::SW_HIDE);
}

// ---- CWindow ----

namespace {

// The order must match EClass, whose value is used as the index: Dialog 0, Frame 1, Generic 2,
// GenericNoClose 3.
const char* const kClassSuffixes[] = {"::_Tessik_GUI_DialogWindowClass64_", "::_Tessik_GUI_FrameWindowClass_",
                                      "::_Tessik_GUI_GenericWindowClass_", "::_Tessik_GUI_GenericWindowClass_NoClose"};

struct CWindowIcons
{
    Win::HICON large = nullptr;
    Win::HICON small = nullptr;
};

// The host program's first icon, large and small, extracted once and kept for the process.
const CWindowIcons& GetWindowIcons()
{
    static const CWindowIcons icons = [] {
        CWindowIcons extracted;
        const std::string program = Platform::ExecutableFilePath();
        Win::PrivateExtractIconsA(program.c_str(), 0, 0, 0, &extracted.large, nullptr, 1, 0);
        Win::PrivateExtractIconsA(program.c_str(), 0, 0, 0, &extracted.small, nullptr, 1, 0);
        return extracted;
    }();
    return icons;
}

} // namespace

const char* GetWindowClassName(int kind)
{
    // Static, so the returned pointers stay valid for the rest of the process. A kind outside 0 to
    // 3 yields null.
    static const Core::CCharString names[] = {
        MakeModuleClassName(GetLibraryInstance(), kClassSuffixes[0]),
        MakeModuleClassName(GetLibraryInstance(), kClassSuffixes[1]),
        MakeModuleClassName(GetLibraryInstance(), kClassSuffixes[2]),
        MakeModuleClassName(GetLibraryInstance(), kClassSuffixes[3]),
    };
    return kind >= 0 && kind < 4 ? names[kind].GetCString() : nullptr;
}

CWindow::CWindow() : m_eventsTarget(this), m_keyboardTarget(this)
{
}

CWindow::~CWindow() = default;

// Fails without a parent or a root widget, whereas the two methods below turn a null parent into a
// window without an owner.
bool CWindow::CreateChildInWidgetBase(IWidgetBase* parent)
{
    IWidget* root = parent ? parent->GetRootWidget() : nullptr;
    return root && CreateChildInWidget(root);
}

bool CWindow::CreateChildInWindow(IWindow* parent)
{
    return Create(parent ? parent->GetWindowHandle() : nullptr);
}

bool CWindow::CreateChildInWidget(IWidget* parent)
{
    // The owner is the handle the widget reports as its parent, not the widget's own window.
    return Create(parent ? parent->GetParent() : nullptr);
}

// Builds the style bit by bit. The default flags of CGenericWindow, 0x37, give minimize and
// maximize boxes, system menu and caption but no sizing frame. The boxes bring WS_SYSMENU along
// because they do not appear without it.
Win::DWORD CWindow::GenericWindowStyle(unsigned flags)
{
    Win::DWORD style = Win::WS_CLIPCHILDREN;
    if (flags & kEnableMinimize)
        style |= Win::WS_MINIMIZEBOX | Win::WS_SYSMENU;
    if (flags & kEnableMaximize)
        style |= Win::WS_MAXIMIZEBOX | Win::WS_SYSMENU;
    if (flags & kEnableSysMenu)
        style |= Win::WS_SYSMENU;
    if (flags & kEnableTitlebar)
        style |= Win::WS_CAPTION;
    else
        style |= Win::WS_POPUP;
    // WS_CAPTION already contains WS_BORDER, so kBorderless shows only on a window without a title
    // bar.
    if (!(flags & kBorderless))
        style |= Win::WS_BORDER;
    if (flags & kEnableResize)
        style |= Win::WS_THICKFRAME;
    return style;
}

Win::DWORD CWindow::GenericWindowExStyle(unsigned flags)
{
    return (flags & kFloating) ? Win::WS_EX_TOOLWINDOW : 0;
}

bool CWindow::CreateDialogWindow(Win::HWND parent, Win::DWORD style)
{
    // The overlapped styles are always added, so the caller's style can add bits but not take
    // these away.
    return CreateNativeWindow(parent, EClass::Dialog, style | Win::WS_CLIPCHILDREN | Win::WS_OVERLAPPEDWINDOW, 0);
}

bool CWindow::CreateFrameWindow(Win::HWND parent, Win::DWORD style, Win::DWORD exStyle)
{
    return CreateNativeWindow(parent, EClass::Frame, style | Win::WS_CLIPCHILDREN | Win::WS_OVERLAPPEDWINDOW, exStyle);
}

bool CWindow::CreateToolFrameWindow(Win::HWND parent)
{
    return CreateNativeWindow(parent, EClass::Frame, Win::WS_CLIPCHILDREN | Win::WS_OVERLAPPEDWINDOW,
                              Win::WS_EX_TOOLWINDOW);
}

bool CWindow::CreateGenericWindow(Win::HWND parent, unsigned flags)
{
    // Disabling the close box is a class style, CS_NOCLOSE, so kEnableClose selects a window class
    // instead of a style bit.
    return CreateNativeWindow(parent, (flags & kEnableClose) ? EClass::Generic : EClass::GenericNoClose,
                              GenericWindowStyle(flags), GenericWindowExStyle(flags));
}

bool CWindow::CreateNativeWindow(Win::HWND parent, EClass windowClass, Win::DWORD style, Win::DWORD exStyle)
{
    // Cleared before an existing window is destroyed, so that replacing it does not raise the
    // closed event.
    m_closedByUser = false;
    if (m_window)
        Destroy();
    if (parent && IsNullWindow(parent))
        return false;
    // A message-only window is dropped as owner, and creation goes on without one.
    if (parent && IsMessageOnlyWindow(parent))
        parent = nullptr;
    const int kind = static_cast<int>(windowClass);
    const char* name = GetWindowClassName(kind);
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.style = windowClass == EClass::GenericNoClose ? Win::CS_NOCLOSE : 0u;
    record.lpfnWndProc = &ClassWindowProcedure;
    record.hInstance = GetLibraryInstance();
    record.hbrBackground = Win::GetSysColorBrush(windowClass == EClass::Frame ? Win::COLOR_WINDOW : Win::COLOR_BTNFACE);
    record.lpszClassName = name;
    record.hIcon = GetWindowIcons().large;
    record.hIconSm = GetWindowIcons().small;
    // An existing class is no error.
    CWin32WindowClassManager::GetInstance().RegisterClass(&record);
    // Carries a state set before creation into the window, which is then created disabled.
    if (!m_enabled)
        style |= Win::WS_DISABLED;
    // The size as it stands: the class procedure places the window, and the frame follows the DPI later.
    const Win::HWND window =
        Win::CreateWindowExA(exStyle, name, nullptr, style, 0, 0, m_size.width, m_size.height, parent, nullptr,
                             GetLibraryInstance(), static_cast<void*>(static_cast<CWindowBase*>(this)));
    // Attach must have run on WM_CREATE and the window must still be bound; if a handler destroyed
    // it during creation, the result is false.
    return window != nullptr && m_window == window;
}

// Serves the window until Attach replaces it on WM_CREATE. From then on it is the previous
// procedure that WindowProc calls, and it passes other messages to the default procedure.
Win::LRESULT CWindow::ClassWindowProcedure(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_NCCREATE) {
        GUI::EnableNonClientDpiScaling(window);
        return Win::DefWindowProcW(window, message, wParam, lParam);
    }
    const auto* create = reinterpret_cast<const Win::CREATESTRUCTA*>(lParam);
    if (message == Win::WM_CREATE && create && create->lpCreateParams) {
        // The creation call converts to CWindowBase* before void*, and this cast must name the
        // same type: with several bases another pointer type could hold a different address.
        auto* object = static_cast<CWindowBase*>(create->lpCreateParams);
        Core::C2DPoint position;
        // Position, title and opacity are read before Attach, while the getters still return the
        // stored values. Afterwards position and title would come from the new, still unconfigured
        // window.
        object->GetPosition(position);
        SetWindowScreenPosition(window, position);
        SetWindowTextUtf8(window, object->GetTitle());
        SetWindowOpacity(window, object->GetOpacity());
        object->Attach(window);
        CWin32NativeEvent event(window, message, wParam, lParam);
        object->HandleNativeEvent(event);
        // Shown only after OnCreate has accepted the window, and only if no handler has destroyed
        // it meanwhile.
        if (event.GetResult() != -1 && object->IsVisible() && Win::IsWindow(window))
            Win::ShowWindow(window, Win::SW_SHOW);
        // The system destroys a window that answers -1. Detaching first lets those messages bypass
        // the object, so a refused creation raises no destroyed event.
        if (event.GetResult() == -1)
            object->Detach();
        return event.GetResult();
    }
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// Routes messages to the event and keyboard targets. A case that does not call BaseProcess ends
// there, and the previous procedure does not see the message. WM_CREATE must stay such a case:
// passed on, it would reach ClassWindowProcedure and attach again.
void CWindow::ProcessMessage(CWin32NativeEvent& event)
{
    switch (event.GetMessage()) {
    case Win::WM_CREATE: {
        CWin32OpenEvent open(&event);
        if (GetWidgetEventsTarget()->OnCreate(open)) {
            event.SetResult(0);
            if (IButton* button = GetDefaultButtonManager().GetDefaultButton())
                GetDefaultButtonManager().SetDefaultButton(button);
        } else {
            event.SetResult(-1);
        }
        break;
    }
    case Win::WM_DESTROY:
        // The manager keeps its buttons for a window made again (buttons let go of it when they go).
        GetWidgetEventsTarget()->OnDestroy(event);
        break;
    case Win::WM_MOVE: {
        Core::C2DPoint position;
        GetPosition(position);
        CWin32PositionEvent moved(&event);
        GetWidgetEventsTarget()->OnMove(moved);
        break;
    }
    case Win::WM_SIZE: {
        Core::C2DSize size;
        GetSize(size);
        CWin32SizeEvent sized(&event);
        GetWidgetEventsTarget()->OnSize(sized);
        break;
    }
    case Win::WM_ENABLE: {
        CWin32EnableEvent enabled(&event);
        GetWidgetEventsTarget()->OnEnable(enabled);
        break;
    }
    case Win::WM_SETFOCUS:
        GetKeyboardTarget()->OnFocus(event);
        break;
    case Win::WM_KILLFOCUS:
        GetKeyboardTarget()->OnLostFocus(event);
        break;
    case Win::WM_GETDLGCODE:
        // With a keyboard target of its own, the window asks for all keys, so that dialog handling
        // does not take Tab, Enter or the arrows away from it.
        if (GetKeyboardTarget() == &m_keyboardTarget)
            BaseProcess(event);
        else
            event.SetResult(Win::DLGC_WANTALLKEYS);
        break;
    case Win::WM_KEYDOWN:
    case Win::WM_CHAR:
        HandleKey(event);
        break;
    case Win::WM_KEYUP: {
        CWin32KeyEvent key(&event);
        // A key the target refuses is posted to the owner; only without an owner does it get
        // default handling.
        if (GetKeyboardTarget()->AcceptsKey(key))
            GetKeyboardTarget()->OnKeyUp(key);
        else if (const Win::HWND owner = GetParent())
            Win::PostMessageW(owner, event.GetMessage(), event.GetWParam(), event.GetLParam());
        else
            BaseProcess(event);
        break;
    }
    case Win::WM_HOTKEY: {
        CWin32HotKeyEvent hotKey(&event);
        GetKeyboardTarget()->OnHotKey(hotKey);
        break;
    }
    default:
        if (m_window)
            BaseProcess(event);
        break;
    }
}

void CWindow::HandleKey(CWin32NativeEvent& event)
{
    CWin32KeyEvent key(&event);
    // Tab is taken before the target is asked, so a target cannot receive it as a key press.
    if (event.GetMessage() == Win::WM_KEYDOWN && key.GetKeyCode() == Keys::kTab) {
        NavigateTab();
        return;
    }
    IKeyboardTarget* target = GetKeyboardTarget();
    if (target->AcceptsKey(key)) {
        target->OnKeyDown(key);
        return;
    }
    const Win::HWND owner = GetParent();
    // Before a refused key press goes to the owner, its character is worked out. If the target
    // wants that character, the press is kept back, or owner and target would both react to one
    // key.
    if (owner && event.GetMessage() == Win::WM_KEYDOWN) {
        Win::BYTE state[256] = {};
        Win::GetKeyboardState(state);
        char16_t characters[4] = {0, 0, 0, 0};
        // Bits 16 to 23 of lParam hold the scan code: 0x001E0001 gives 0x1E. A count of 0 or less
        // means no finished character, and the press then goes to the owner.
        const int count =
            Win::ToUnicode(static_cast<Win::UINT>(event.GetWParam()),
                           static_cast<Win::UINT>((event.GetLParam() >> 16) & 0xFF), state, characters, 4, 0);
        // Serves only to ask AcceptsKey about the character; it is not dispatched.
        CWin32NativeEvent character(m_window, Win::WM_CHAR, characters[0], event.GetLParam());
        CWin32KeyEvent characterKey(&character);
        // The WM_CHAR that TranslateMessage makes brings the character to the target.
        if (count > 0 && target->AcceptsKey(characterKey))
            return;
        Win::PostMessageW(owner, event.GetMessage(), event.GetWParam(), event.GetLParam());
        return;
    }
    BaseProcess(event);
}

void CWindow::NavigateTab()
{
    // The high bit of the key state means pressed. A held key reads as 0xFF80 or 0xFF81 and passes
    // the mask, while a merely toggled 0x0001 gives 0.
    const bool backwards = (Win::GetKeyState(Win::VK_LSHIFT) & 0xFF80) || (Win::GetKeyState(Win::VK_RSHIFT) & 0xFF80);
    const Win::HWND focus = Win::GetFocus();
    Win::HWND first = nullptr;
    // Moves to a sibling in z-order and wraps around at the end, so the walk below forms a ring.
    const auto step = [backwards](Win::HWND window) {
        Win::HWND next = Win::GetWindow(window, backwards ? Win::GW_HWNDNEXT : Win::GW_HWNDPREV);
        return next ? next : Win::GetWindow(window, backwards ? Win::GW_HWNDFIRST : Win::GW_HWNDLAST);
    };
    // With the focus on the window itself the search starts at its first child; otherwise it
    // starts at the neighbour of the focused control.
    if (focus == m_window)
        first = Win::GetWindow(m_window, Win::GW_CHILD);
    else if (focus)
        first = step(focus);
    if (!first)
        return;
    Win::HWND candidate = first;
    // Stops at the first enabled control with WS_TABSTOP, or after one full round back at the
    // start. In the latter case the focus goes to first even though it did not qualify.
    do {
        if (Win::IsWindow(candidate) && Win::IsWindowEnabled(candidate) && HasWindowStyle(candidate, Win::WS_TABSTOP))
            break;
        candidate = step(candidate);
    } while (candidate && candidate != first);
    Win::SetFocus(candidate ? candidate : first);
}

bool CWidget::CreateInWindow(IWindow* window)
{
    bool created = false;
    if (window) {
        if (IWidget* host = GetWidgetFromHandle(window->GetWindowHandle()))
            created = CreateChild(host);
        // Runs even when no child was created, so the result tells only about the creation. The
        // window does not take ownership, which stays with the caller.
        window->SetContentWidget(this, false);
    }
    return created;
}

} // namespace Tessik::GUI
