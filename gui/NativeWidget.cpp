#include "gui/NativeWidget.h"

#include "core/Win32WindowClassManager.h"
#include "gui/Cursor.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::GUI {

namespace {

constexpr Win::UINT kPostCreateFlags = Win::SWP_NOSIZE | Win::SWP_NOMOVE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE |
                                       Win::SWP_NOCOPYBITS | Win::SWP_NOOWNERZORDER | Win::SWP_DEFERERASE |
                                       Win::SWP_ASYNCWINDOWPOS;

const char* ChildClassName(bool doubleClicks)
{
    static const Core::CCharString plain = MakeModuleClassName(GetLibraryInstance(), "::_Tessik_GUI_ChildWindowClass64_");
    static const Core::CCharString clicks =
        MakeModuleClassName(GetLibraryInstance(), "::_Tessik_GUI_DoubleClickChildWindowClass64_");
    return doubleClicks ? clicks.GetCString() : plain.GetCString();
}

} // namespace

CWidget::CWidget() : m_defaultMouseTarget(this), m_defaultKeyboardTarget(this)
{
    const CCursor arrow(0);
    SetCursor(&arrow);
}

CWidget::~CWidget() = default;

bool CWidget::CreateInWidget(IWidgetBase* logicalParent)
{
    IWidget* host = logicalParent ? logicalParent->GetRootWidget() : nullptr;
    if (!host)
        return false;
    SetLogicalParent(logicalParent);
    return Create(host);
}

bool CWidget::CreateChildWindow(IWidget* parent, bool clipChildren, bool doubleClicks, Win::UINT classStyle)
{
    return CreateChildWindow(parent ? parent->GetWindowHandle() : nullptr, clipChildren, doubleClicks, classStyle);
}

bool CWidget::CreateChildWindow(Win::HWND parent, bool clipChildren, bool doubleClicks, Win::UINT classStyle)
{
    if (m_window)
        Destroy();
    const char* name = ChildClassName(doubleClicks);
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.style = classStyle | (doubleClicks ? Win::CS_DBLCLKS : 0u);
    record.lpfnWndProc = &ChildWindowClassProc;
    record.hInstance = GetLibraryInstance();
    record.lpszClassName = name;
    // An existing class is no error.
    CWin32WindowClassManager::GetInstance().RegisterClass(&record);
    Win::DWORD style = Win::WS_CHILD | Win::WS_CLIPSIBLINGS;
    if (IsVisible())
        style |= Win::WS_VISIBLE;
    if (clipChildren)
        style |= Win::WS_CLIPCHILDREN;
    if (!IsEnabled())
        style |= Win::WS_DISABLED;
    Core::C2DPoint absolute;
    GetAbsolutePosition(absolute);
    const Core::C2DPoint position = ToDevicePixels(parent, absolute);
    const Core::C2DSize size = ToDevicePixels(parent, m_size);
    const Win::HWND window =
        Win::CreateWindowExA(0, name, nullptr, style, position.x, position.y, size.width, size.height, parent, nullptr,
                             GetLibraryInstance(), static_cast<void*>(static_cast<CWidget*>(this)));
    if (!window)
        return false;
    ReadBackPlacement();
    return true;
}

bool CWidget::CreateSystemWindow(Win::DWORD exStyle, const char* className, const char* title, Win::DWORD style,
                                 IWidget* parent)
{
    if (m_window)
        Destroy();
    const Win::HWND parentWindow = parent ? parent->GetWindowHandle() : nullptr;
    if (IsVisible())
        style |= Win::WS_VISIBLE;
    if (!IsEnabled())
        style |= Win::WS_DISABLED;
    Core::C2DPoint absolute;
    GetAbsolutePosition(absolute);
    const Core::C2DPoint position = ToDevicePixels(parentWindow, absolute);
    const Core::C2DSize size = ToDevicePixels(parentWindow, m_size);
    const Win::HWND window = Win::CreateWindowExA(exStyle, className, title, style, position.x, position.y, size.width,
                                                  size.height, parentWindow, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    const Core::C2DSize requested = m_size;
    const Core::C2DPoint stored = m_position;
    Attach(window);
    m_size = requested;
    m_position = stored;
    ReadBackPlacement();
    // The control's WM_CREATE came before the widget attached: what it arms there happens now.
    OnWindowCreated();
    if (IsChildWindow(window))
        Win::SetWindowPos(window, nullptr, 0, 0, 0, 0, kPostCreateFlags);
    return true;
}

void CWidget::ReadBackPlacement()
{
    if (!m_window)
        return;
    Core::C2DPoint position;
    ToParentRelativePosition(position, GetChildPositionInParent(m_window));
    if (position != m_position)
        m_position = position;
    const Core::C2DSize size = GetLogicalWindowSize(m_window);
    if (size != m_size)
        m_size = size;
}

Win::LRESULT CWidget::ChildWindowClassProc(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    const auto* create = reinterpret_cast<const Win::CREATESTRUCTA*>(lParam);
    if (message == Win::WM_CREATE && create && create->lpCreateParams) {
        auto* widget = static_cast<CWidget*>(create->lpCreateParams);
        widget->Attach(window);
        CWin32NativeEvent event(window, message, wParam, lParam);
        widget->ProcessNativeEvent(event);
        if (IsChildWindow(window))
            Win::SetWindowPos(window, nullptr, 0, 0, 0, 0, kPostCreateFlags);
        return event.GetResult();
    }
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

bool CWidget::HitTestPoint(const Core::C2DPoint& point)
{
    if (!IsMouseSensitive())
        return false;
    if (IsTransparent() && IsChildWindow(m_window))
        return HitTestOpaque(point);
    return true;
}

bool CWidget::HitTestOpaque(const Core::C2DPoint& point)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (!graphics || (m_window && Win::GetCapture() == m_window))
        return true;
    return graphics->HitTest(point);
}

bool CWidget::IsTransparent() const
{
    if (!m_window || !IsChildWindow(m_window))
        return false;
    Graphics::I2DGraphics* graphics = const_cast<CWidget*>(this)->GetGraphics();
    if (m_opacity < 1.0f)
        return true;
    return graphics && graphics->IsTransparent();
}

void CWidget::SetSize(const Core::C2DSize& size)
{
    if (Graphics::I2DGraphics* graphics = GetGraphics(); graphics && !m_window)
        graphics->SetSize(size);
    CWidgetRoot::SetSize(size);
}

bool CWidget::ApplyGraphicsOpacity()
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    return graphics && graphics->SetOpacity(m_opacity);
}

void CWidget::SynthesiseEnter(const IMouseEvent& event)
{
    if (m_mouseOver)
        return;
    m_mouseOver = true;
    GetMouseTarget()->OnMouseEnter(event);
    m_mouseOverEvent.Notify();
}

void CWidget::TakeFocusAndCapture()
{
    if (IsMouseSensitive() && AcceptsFocus())
        SetFocus(true);
    if (!HasDefaultMouseTarget())
        Win::SetCapture(m_window);
}

void CWidget::ReleaseMouseCapture()
{
    m_releasingCapture = true;
    if (!HasDefaultMouseTarget() && !m_leftDown && !m_rightDown && !m_middleDown)
        Win::ReleaseCapture();
    m_releasingCapture = false;
}

void CWidget::RouteKeyDown(CWin32NativeEvent& event)
{
    IKeyboardTarget* keyboard = GetKeyboardTarget();
    CWin32KeyEvent key(&event);
    bool handled;
    if (keyboard->AcceptsKey(key)) {
        keyboard->OnKeyDown(key);
        handled = true;
    } else {
        handled = m_keyPressedManager.IsWanted(key);
    }
    const Win::HWND parent = m_window ? Win::GetParent(m_window) : nullptr;
    // Only plain key presses travel on: never their characters, never system keys.
    if (event.GetMessage() != Win::WM_KEYDOWN || handled || !parent)
        return;
    Win::BYTE state[256] = {};
    Win::GetKeyboardState(state);
    char16_t buffer[4] = {};
    const auto lParam = static_cast<std::uintptr_t>(event.GetLParam());
    const int count = Win::ToUnicode(static_cast<Win::UINT>(event.GetWParam()), (lParam >> 16) & 0xFF, state, buffer, 4, 0);
    bool forward = true;
    if (count >= 1) {
        CWin32NativeEvent character(m_window, Win::WM_CHAR, buffer[0], event.GetLParam());
        CWin32KeyEvent characterKey(&character);
        forward = !(keyboard->AcceptsKey(characterKey) && m_keyPressedManager.IsWanted(characterKey));
    }
    if (forward)
        Win::PostMessageW(parent, Win::WM_KEYDOWN, event.GetWParam(), event.GetLParam());
}

void CWidget::RouteKeyUp(CWin32NativeEvent& event)
{
    IKeyboardTarget* keyboard = GetKeyboardTarget();
    CWin32KeyEvent key(&event);
    bool handled;
    if (keyboard->AcceptsKey(key)) {
        keyboard->OnKeyUp(key);
        handled = true;
    } else {
        handled = m_keyReleasedManager.IsWanted(key);
    }
    const Win::HWND parent = m_window ? Win::GetParent(m_window) : nullptr;
    if (event.GetMessage() == Win::WM_KEYUP && !handled && parent)
        Win::PostMessageW(parent, Win::WM_KEYUP, event.GetWParam(), event.GetLParam());
}

void CWidget::RouteMouseMove(CWin32NativeEvent& event)
{
    CWin32MouseEvent mouse(&event);
    SynthesiseEnter(mouse);
    IMouseTarget* target = GetMouseTarget();
    target->OnMouseMove(mouse);
    // Drag and drop between windows starts here once the layer offers a drag loop; the target's answer
    // is asked all the same.
    if (m_leftDown || m_rightDown || m_middleDown)
        target->OnMouseDrag(mouse);
}

void CWidget::InvalidateAfterPlacement(bool invalidateOwnArea)
{
    if (!IsChildWindow(m_window))
        return;
    if (invalidateOwnArea)
        InvalidateLogicalRectangle(Core::C2DRectangle(Core::C2DPoint(), m_size), true);
    if (IsVisible())
        if (CWidgetBase* parent = GetWidgetOfWindow(Win::GetParent(m_window)))
            parent->InvalidateLogicalRectangle(m_lastBounds, true);
    Core::C2DPoint absolute;
    m_lastBounds = Core::C2DRectangle(GetAbsolutePosition(absolute), m_size);
}

void CWidget::Paint()
{
    Win::PAINTSTRUCT paint;
    Win::BeginPaint(m_window, &paint);
    // Drawing the graphics object needs a drawing surface over the device context, which the graphics
    // layer provides; without one only the paint cycle is kept.
    Win::EndPaint(m_window, &paint);
}

void CWidget::HandleNativeEvent(CWin32NativeEvent& event)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    IMouseTarget* mouse = GetMouseTarget();
    IKeyboardTarget* keyboard = GetKeyboardTarget();
    IWidgetEventsTarget* events = GetEventsTarget();
    bool defaultProcessing = false;
    switch (event.GetMessage()) {
    case Win::WM_CREATE: {
        if (graphics)
            graphics->SetScaleFactor(GetScaleFactor());
        CWin32OpenEvent open(&event);
        event.SetResult(events->OnCreate(open) ? 0 : -1);
        break;
    }
    case Win::WM_DESTROY:
        events->OnDestroy(event);
        break;
    case Win::WM_MOVE: {
        CWin32PositionEvent position(&event);
        events->OnMove(position);
        InvalidateAfterPlacement(IsVisible());
        break;
    }
    case Win::WM_SIZE: {
        if (graphics)
            graphics->SetSize(m_size);
        CWin32SizeEvent size(&event);
        events->OnSize(size);
        if (IsChildWindow(m_window))
            Invalidate(Core::C2DRectangle(Core::C2DPoint(), m_size));
        InvalidateAfterPlacement(false);
        break;
    }
    case Win::WM_SETFOCUS:
        keyboard->OnFocus(event);
        break;
    case Win::WM_KILLFOCUS:
        keyboard->OnLostFocus(event);
        break;
    case Win::WM_ENABLE: {
        CWin32EnableEvent enable(&event);
        events->OnEnable(enable);
        break;
    }
    case Win::WM_PAINT:
        if (graphics || (IsTransparent() && IsChildWindow(m_window)))
            Paint();
        else
            defaultProcessing = true;
        break;
    case Win::WM_ERASEBKGND:
        if (graphics)
            event.SetResult(1);
        else
            defaultProcessing = true;
        break;
    case Win::WM_NCHITTEST: {
        const auto bits = static_cast<std::uintptr_t>(event.GetLParam());
        Win::POINT screen{static_cast<std::int16_t>(Win::LOWORD(bits)), static_cast<std::int16_t>(Win::HIWORD(bits))};
        Win::ScreenToClient(m_window, &screen);
        if (HitTestPoint(ToLogicalPixels(m_window, Core::C2DPoint(screen.x, screen.y))))
            defaultProcessing = true;
        else
            event.SetResult(Win::HTTRANSPARENT);
        break;
    }
    case Win::WM_GETDLGCODE:
        if (keyboard == &m_defaultKeyboardTarget)
            defaultProcessing = true;
        else
            event.SetResult(Win::DLGC_WANTALLKEYS);
        break;
    case Win::WM_KEYDOWN:
    case Win::WM_CHAR:
    case Win::WM_SYSKEYDOWN:
        RouteKeyDown(event);
        break;
    case Win::WM_KEYUP:
    case Win::WM_SYSKEYUP:
        RouteKeyUp(event);
        break;
    case Win::WM_MOUSEMOVE:
        RouteMouseMove(event);
        break;
    case Win::WM_LBUTTONDOWN: {
        m_leftDown = true;
        CWin32MouseEvent press(&event);
        SynthesiseEnter(press);
        TakeFocusAndCapture();
        mouse->OnLeftButtonDown(press);
        break;
    }
    case Win::WM_LBUTTONUP: {
        const bool was = m_leftDown;
        m_leftDown = false;
        ReleaseMouseCapture();
        CWin32MouseEvent release(&event);
        mouse->OnLeftButtonUp(release);
        if (was)
            mouse->OnLeftButtonClick(release);
        break;
    }
    case Win::WM_LBUTTONDBLCLK: {
        CWin32MouseEvent click(&event);
        mouse->OnLeftButtonDoubleClick(click);
        break;
    }
    case Win::WM_RBUTTONDOWN: {
        m_rightDown = true;
        CWin32MouseEvent press(&event);
        SynthesiseEnter(press);
        TakeFocusAndCapture();
        mouse->OnRightButtonDown(press);
        break;
    }
    case Win::WM_RBUTTONUP: {
        const bool was = m_rightDown;
        m_rightDown = false;
        ReleaseMouseCapture();
        CWin32MouseEvent release(&event);
        mouse->OnRightButtonUp(release);
        if (was)
            mouse->OnRightButtonClick(release);
        break;
    }
    case Win::WM_RBUTTONDBLCLK: {
        CWin32MouseEvent click(&event);
        mouse->OnRightButtonDoubleClick(click);
        break;
    }
    case Win::WM_MBUTTONDOWN: {
        m_middleDown = true;
        CWin32MouseEvent press(&event);
        SynthesiseEnter(press);
        TakeFocusAndCapture();
        break;
    }
    case Win::WM_MBUTTONUP:
        m_middleDown = false;
        ReleaseMouseCapture();
        break;
    case Win::WM_MOUSEWHEEL: {
        CWin32MouseWheelEvent wheel(&event);
        mouse->OnMouseWheel(wheel);
        break;
    }
    case Win::WM_MOUSEHOVER: {
        CWin32MouseEvent hover(&event);
        mouse->OnMouseHover(hover);
        break;
    }
    case Win::WM_MOUSELEAVE:
        m_mouseOver = false;
        mouse->OnMouseLeave(event);
        break;
    case Win::WM_DPICHANGED_AFTERPARENT:
        if (m_reentrancy > 1)
            break;
        ++m_reentrancy;
        if (graphics)
            graphics->SetScaleFactor(GetScaleFactor());
        CWidgetBase::HandleNativeEvent(event);
        --m_reentrancy;
        break;
    case Win::WM_HOTKEY: {
        CWin32HotKeyEvent hotKey(&event);
        keyboard->OnHotKey(hotKey);
        break;
    }
    case Win::WM_PRINTCLIENT:
        if (graphics)
            SendPrintMessage(reinterpret_cast<Win::HDC>(event.GetWParam()));
        else
            defaultProcessing = true;
        break;
    case Win::WM_CAPTURECHANGED:
        break;
    default:
        defaultProcessing = m_window != nullptr;
        break;
    }
    if (defaultProcessing)
        CWidgetBase::HandleNativeEvent(event);
}

} // namespace Tessik::GUI
