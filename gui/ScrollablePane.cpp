#include "gui/ScrollablePane.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Scroll.h"
#include "platform/win/ScrollWindow.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace Tessik::GUI::Widgets {

CScrollablePane::CScrollablePane()
    : m_mouseTarget(*this, CWidget::GetMouseTarget()), m_keyboardTarget(*this, CWidget::GetKeyboardTarget()),
      m_contentSizeCommand(this, &CScrollablePane::OnContentSizeChanged)
{
}

CScrollablePane::~CScrollablePane()
{
    SetContent(nullptr, false);
}

void CScrollablePane::SetContent(IWidget* content, bool owned)
{
    if (IWidget* old = m_content.GetObject())
        old->GetSizeChangedEvent().RemoveListener(&m_contentSizeCommand);
    m_content.Set(content, owned);
    if (content) {
        content->GetSizeChangedEvent().AddListener(&m_contentSizeCommand);
        content->SetParent(this);
        content->SetPosition(Core::C2DPoint(0, 0));
    }
    OnContentSizeChanged();
}

void CScrollablePane::OnContentSizeChanged()
{
    Core::C2DSize size;
    if (IWidget* content = m_content.GetObject())
        content->GetSize(size);
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    SetScrollBars();
}

void CScrollablePane::SetScrollBars()
{
    if (!m_window)
        return;
    const Core::C2DSize client = GetLogicalClientSize(m_window);
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_RANGE | Win::SIF_PAGE;
    info.nMin = 0;
    info.nMax = m_contentSize.height;
    info.nPage = static_cast<Win::UINT>(client.height > 0 ? client.height : 0);
    Win::SetScrollInfo(m_window, Win::SB_VERT, &info, Win::TRUE);
    info.nMax = m_contentSize.width;
    info.nPage = static_cast<Win::UINT>(client.width > 0 ? client.width : 0);
    Win::SetScrollInfo(m_window, Win::SB_HORZ, &info, Win::TRUE);
}

void CScrollablePane::ShowHorizontalScrollBar(bool show)
{
    if (m_window)
        SetWindowStyleBits(m_window, Win::WS_HSCROLL, show);
}

void CScrollablePane::ShowVerticalScrollBar(bool show)
{
    if (m_window)
        SetWindowStyleBits(m_window, Win::WS_VSCROLL, show);
}

int CScrollablePane::GetPage(int bar) const
{
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_ALL;
    Win::GetScrollInfo(m_window, bar, &info);
    return static_cast<int>(info.nPage);
}

void CScrollablePane::ScrollTo(int bar, int position)
{
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_ALL;
    if (!Win::GetScrollInfo(m_window, bar, &info))
        return;
    const int old = info.nPos;
    info.fMask = Win::SIF_POS;
    info.nPos = position;
    Win::SetScrollInfo(m_window, bar, &info, Win::TRUE);
    info.fMask = Win::SIF_ALL;
    Win::GetScrollInfo(m_window, bar, &info);
    if (info.nPos == old)
        return;
    const int distance = ScaleToDevice(m_window, old - info.nPos);
    if (bar == Win::SB_HORZ)
        Win::ScrollWindow(m_window, distance, 0, nullptr, nullptr);
    else
        Win::ScrollWindow(m_window, 0, distance, nullptr, nullptr);
    Win::UpdateWindow(m_window);
}

void CScrollablePane::ScrollHorizontally(int lines)
{
    if (lines != 0 && m_window)
        ScrollTo(Win::SB_HORZ, Win::GetScrollPos(m_window, Win::SB_HORZ) + lines * m_horizontalStep);
}

void CScrollablePane::ScrollVertically(int lines)
{
    if (lines != 0 && m_window)
        ScrollTo(Win::SB_VERT, Win::GetScrollPos(m_window, Win::SB_VERT) + lines * m_verticalStep);
}

bool CScrollablePane::Create(IWidget* parent)
{
    m_creationDpi = 0;
    const bool created = CreateChildWindow(parent, true, false, 0);
    if (created)
        m_creationDpi = GetWindowDpi(m_window);
    return created;
}

bool CScrollablePane::DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred)
{
    if (event.GetMessage() == Win::WM_DPICHANGED_AFTERPARENT && m_window)
        m_creationDpi = GetWindowDpi(m_window);
    const bool handle = CWidget::DispatchMouseAndKeys(event, deferred);
    if (event.GetMessage() == Win::WM_SIZE && m_window && IsThreadDpiAware() && m_creationDpi != 0) {
        // The size in units of the DPI the pane was made at, not the monitor's current one.
        const Core::C2DSize pixels = GetDeviceWindowSize(m_window);
        const double reciprocal = 1.0 / m_creationDpi;
        m_size = Core::C2DSize(RoundHalfAway(pixels.width * 96 * reciprocal),
                               RoundHalfAway(pixels.height * 96 * reciprocal));
    }
    return handle;
}

void CScrollablePane::HandleNativeEvent(CWin32NativeEvent& event)
{
    const Win::UINT message = event.GetMessage();
    if (message == Win::WM_HSCROLL || message == Win::WM_VSCROLL) {
        const int bar = message == Win::WM_HSCROLL ? Win::SB_HORZ : Win::SB_VERT;
        const int step = bar == Win::SB_HORZ ? m_horizontalStep : m_verticalStep;
        Win::SCROLLINFO info;
        info.fMask = Win::SIF_ALL;
        Win::GetScrollInfo(m_window, bar, &info);
        int position = info.nPos;
        const int page = static_cast<int>(info.nPage);
        switch (Win::LOWORD(static_cast<std::uintptr_t>(event.GetWParam()))) {
        case Win::SB_LINEUP: position -= step; break;
        case Win::SB_LINEDOWN: position += step; break;
        case Win::SB_PAGEUP: position -= page; break;
        case Win::SB_PAGEDOWN: position += page; break;
        case Win::SB_THUMBTRACK: position = info.nTrackPos; break;
        case Win::SB_TOP:
            if (bar == Win::SB_VERT)
                position = info.nMin;
            break;
        case Win::SB_BOTTOM:
            if (bar == Win::SB_VERT)
                position = info.nMax;
            break;
        default: break;
        }
        ScrollTo(bar, position);
        event.SetResult(0);
        return;
    }
    if (message == Win::WM_ERASEBKGND && m_window) {
        // The pane's background: the window colour.
        Win::RECT client{};
        Win::GetClientRect(m_window, &client);
        Win::FillRect(reinterpret_cast<Win::HDC>(event.GetWParam()), &client, Win::GetSysColorBrush(Win::COLOR_WINDOW));
        event.SetResult(1);
        return;
    }
    CWidget::HandleNativeEvent(event);
    if (message == Win::WM_SIZE) {
        SetScrollBars();
        event.SetResult(0);
    } else if (message == Win::WM_DPICHANGED_AFTERPARENT && m_window) {
        Win::UpdateWindow(m_window);
    }
}

void CScrollablePane::CPaneMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (m_pane.m_window && HasWindowStyle(m_pane.m_window, Win::WS_VSCROLL))
        m_pane.ScrollVertically(-event.GetWheelDelta());
    else
        CMouseTarget::OnMouseWheel(event);
}

bool CScrollablePane::CPaneKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    const Win::HWND window = m_pane.m_window;
    switch (event.GetKeyCode()) {
    case Keys::kArrowUp:
    case Keys::kArrowDown:
    case Keys::kPageUp:
    case Keys::kPageDown:
        if (window && HasWindowStyle(window, Win::WS_VSCROLL))
            return true;
        break;
    case Keys::kArrowLeft:
    case Keys::kArrowRight:
        if (window && HasWindowStyle(window, Win::WS_HSCROLL))
            return true;
        break;
    default:
        break;
    }
    return CKeyboardTarget::AcceptsKey(event);
}

void CScrollablePane::CPaneKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    const int repeat = event.GetRepeatCount();
    const Win::HWND window = m_pane.m_window;
    const bool vertical = window && HasWindowStyle(window, Win::WS_VSCROLL);
    const bool horizontal = window && HasWindowStyle(window, Win::WS_HSCROLL);
    switch (event.GetKeyCode()) {
    case Keys::kArrowUp:
        if (vertical)
            return m_pane.ScrollVertically(-repeat);
        break;
    case Keys::kArrowDown:
        if (vertical)
            return m_pane.ScrollVertically(repeat);
        break;
    case Keys::kArrowLeft:
        if (horizontal)
            return m_pane.ScrollHorizontally(-repeat);
        break;
    case Keys::kArrowRight:
        if (horizontal)
            return m_pane.ScrollHorizontally(repeat);
        break;
    case Keys::kPageUp:
        if (vertical)
            return m_pane.ScrollVertically(-m_pane.GetPage(Win::SB_VERT));
        break;
    case Keys::kPageDown:
        if (vertical)
            return m_pane.ScrollVertically(m_pane.GetPage(Win::SB_VERT));
        break;
    default:
        break;
    }
    CKeyboardTarget::OnKeyDown(event);
}

} // namespace Tessik::GUI::Widgets
