/*
 * Keeps one content widget inside a native window and moves it by scrolling that window's
 * children. The window's own scroll information, in logical units, is the master record:
 * SetScrollBars sets its range and page from the content and client sizes, ScrollTo changes its
 * position, and LayoutScrollBars copies it to the visible bar controls. Bar messages, keys and the
 * wheel end in ScrollTo, which shifts the pixels by the distance really moved. Since that shift
 * carries the bar controls along, the bars have to be laid out again after it. Size changes of the
 * content arrive through a listener, those of the pane through WM_SIZE.
 */
#include "gui/ScrollablePane.h"

#include "gui/Win32Helpers.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Scroll.h"
#include "platform/win/ScrollWindow.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <algorithm>

namespace Tessik::GUI::Widgets {

// The targets wrap those of the base class, hence the qualified calls: the unqualified getters are
// overridden here and would hand each target its own address as the inner one.
CScrollablePane::CScrollablePane()
    : m_mouseTarget(*this, CWidget::GetMouseTarget()), m_keyboardTarget(*this, CWidget::GetKeyboardTarget()),
      m_contentSizeCommand(this, &CScrollablePane::OnContentSizeChanged)
{
}

CScrollablePane::~CScrollablePane()
{
    // Detaches the listener, which is a member of this pane, from content that may outlive it;
    // owned content is destroyed here.
    SetContent(nullptr, false);
}

void CScrollablePane::SetContent(IWidget* content, bool owned)
{
    // Must come before Set, which may destroy the old content.
    if (IWidget* old = m_content.GetObject())
        old->GetSizeChangedEvent().RemoveListener(&m_contentSizeCommand);
    m_content.Set(content, owned);
    if (content) {
        content->GetSizeChangedEvent().AddListener(&m_contentSizeCommand);
        content->SetParent(this);
        content->SetPosition(Core::C2DPoint(0, 0));
    }
    // The event reports later changes only, so the current size is fetched once by hand. Null
    // content leaves an empty size, which takes the bars away.
    OnContentSizeChanged();
}

void CScrollablePane::OnContentSizeChanged()
{
    Core::C2DSize size;
    if (IWidget* content = m_content.GetObject())
        content->GetSize(size);
    // An unchanged size needs no new ranges, and stopping here saves the bars a needless layout.
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    SetScrollBars();
}

void CScrollablePane::SetScrollBars()
{
    // Without a window the content size is still remembered; the bars are worked out at the next
    // WM_SIZE.
    if (!m_window)
        return;
    const Core::C2DSize client = GetLogicalClientSize(m_window);
    const int thickness = GetLogicalSystemMetric(Win::SM_CXVSCROLL);
    const bool verticalOn = HasWindowStyle(m_window, Win::WS_VSCROLL);
    const bool horizontalOn = HasWindowStyle(m_window, Win::WS_HSCROLL);
    // A bar only where the content overflows; the room one bar takes can make the other one needed.
    bool vertical = verticalOn && m_contentSize.height > client.height;
    // With a 200 x 100 client, bars 17 thick and content 190 x 150, the vertical bar is needed,
    // leaves 183, and so calls for the horizontal one as well.
    const bool horizontal = horizontalOn && m_contentSize.width > client.width - (vertical ? thickness : 0);
    // The opposite case: content 250 x 90 fits in height until the horizontal bar leaves just 83.
    // No third test is needed, because the horizontal bar is already on.
    if (horizontal && !vertical)
        vertical = verticalOn && m_contentSize.height > client.height - thickness;
    // The visible area becomes the page of each bar. It stops at 0, as a negative value would turn
    // into a huge page in the unsigned field.
    const int width = std::max(0, client.width - (vertical ? thickness : 0));
    const int height = std::max(0, client.height - (horizontal ? thickness : 0));

    // Read before the new range is set, because setting it can clamp the position. If 60 is pulled
    // back to 40, the difference of +20 moves the content down by 20 units.
    const int oldHorizontal = Win::GetScrollPos(m_window, Win::SB_HORZ);
    const int oldVertical = Win::GetScrollPos(m_window, Win::SB_VERT);
    Win::SCROLLINFO info;
    // No SIF_POS: the position is left alone unless the new range or page forces it back, and
    // SetScrollInfo returns the one that results.
    info.fMask = Win::SIF_RANGE | Win::SIF_PAGE;
    info.nMin = 0;
    info.nMax = m_contentSize.height;
    info.nPage = static_cast<Win::UINT>(height);
    const int newVertical = Win::SetScrollInfo(m_window, Win::SB_VERT, &info, Win::TRUE);
    info.nMax = m_contentSize.width;
    info.nPage = static_cast<Win::UINT>(width);
    const int newHorizontal = Win::SetScrollInfo(m_window, Win::SB_HORZ, &info, Win::TRUE);
    // A larger page (or a smaller content) pulls the position back: the content follows it.
    if (newHorizontal != oldHorizontal || newVertical != oldVertical)
        Win::ScrollWindow(m_window, ScaleToDevice(m_window, oldHorizontal - newHorizontal),
                          ScaleToDevice(m_window, oldVertical - newVertical), nullptr, nullptr);
    // Comes after the scroll, which may have displaced the bar controls.
    LayoutScrollBars(horizontal, vertical);
}

// The control starts hidden and without a size; LayoutScrollBars places and shows it. As a child
// of the pane's window it is destroyed along with it.
Win::HWND CScrollablePane::MakeChild(const char* className, Win::DWORD style)
{
    Win::InitCommonControls();
    return Win::CreateWindowExA(0, className, "", Win::WS_CHILD | style, 0, 0, 0, 0, m_window, nullptr, nullptr,
                                nullptr);
}

void CScrollablePane::LayoutScrollBars(bool horizontal, bool vertical)
{
    Win::RECT client{};
    Win::GetClientRect(m_window, &client);
    // Placement is in device pixels, so the logical thickness is scaled here, while SetScrollBars
    // compares in logical units.
    const int thickness = ScaleToDevice(m_window, GetLogicalSystemMetric(Win::SM_CXVSCROLL));
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // On top of the content, which the scrolling moves under them.
    const auto place = [](Win::HWND window, bool shown, int x, int y, int cx, int cy) {
        // The control is null if it was never needed or could not be created.
        if (!window)
            return;
        if (shown)
            Win::SetWindowPos(window, Win::HWND_TOP, x, y, std::max(cx, 0), std::max(cy, 0),
                              Win::SWP_NOACTIVATE | Win::SWP_SHOWWINDOW);
        else
            Win::ShowWindow(window, Win::SW_HIDE);
    };
    // SB_HORZ and SB_VERT serve as indices into m_bars too.
    for (const int bar : {Win::SB_HORZ, Win::SB_VERT}) {
        const bool shown = bar == Win::SB_HORZ ? horizontal : vertical;
        Win::HWND& control = m_bars[bar];
        // Created on first need and then kept, hidden when not wanted. After a failed creation the
        // next layout tries again.
        if (shown && !control)
            control = MakeChild("ScrollBar", bar == Win::SB_VERT ? Win::SBS_VERT : Win::SBS_HORZ);
        if (shown && control) {
            Win::SCROLLINFO info;
            // The control holds a mere copy of the window's range, page and position, renewed at
            // each layout; that is how its thumb follows keys and wheel.
            info.fMask = Win::SIF_RANGE | Win::SIF_PAGE | Win::SIF_POS;
            Win::GetScrollInfo(m_window, bar, &info);
            Win::SetScrollInfo(control, Win::SB_CTL, &info, Win::TRUE);
        }
        // Each bar stops short of the other. For a 200 x 100 client and a thickness of 17, the
        // vertical bar is at x 183 with height 83, the horizontal one at y 83 with width 183.
        if (bar == Win::SB_VERT)
            place(control, shown, width - thickness, 0, thickness, height - (horizontal ? thickness : 0));
        else
            place(control, shown, 0, height - thickness, width - (vertical ? thickness : 0), thickness);
    }
    const bool corner = horizontal && vertical;
    // Covers the square between the two bar ends, where the content would otherwise show through.
    if (corner && !m_corner)
        m_corner = MakeChild("Static", 0);
    place(m_corner, corner, width - thickness, height - thickness, thickness, thickness);
}

Win::HWND CScrollablePane::GetScrollBarWindow(int bar) const
{
    return bar == Win::SB_HORZ || bar == Win::SB_VERT ? m_bars[bar] : nullptr;
}

void CScrollablePane::ShowHorizontalScrollBar(bool show)
{
    if (!m_window)
        return;
    // The style bit is a permission: SetScrollBars reads it and shows the bar if the content also
    // overflows. The bit lives in the window, so a call before Create has no effect.
    SetWindowStyleBits(m_window, Win::WS_HSCROLL, show);
    SetScrollBars();
}

void CScrollablePane::ShowVerticalScrollBar(bool show)
{
    if (!m_window)
        return;
    SetWindowStyleBits(m_window, Win::WS_VSCROLL, show);
    SetScrollBars();
}

int CScrollablePane::GetPage(int bar) const
{
    Win::SCROLLINFO info;
    info.fMask = Win::SIF_ALL;
    Win::GetScrollInfo(m_window, bar, &info);
    return static_cast<int>(info.nPage);
}

// Needs an existing window, which the callers check or have by handling its message. The position
// may lie outside the range: it is written, read back as clamped, and the content moves by the
// real difference. From 0, a request for 500 clamped to 60 scrolls by -60, that is up.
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
    // Already at the end, or no change asked for: nothing to move or repaint.
    if (info.nPos == old)
        return;
    // Positions are logical, ScrollWindow wants pixels: 20 units at 150% are 30 pixels.
    const int distance = ScaleToDevice(m_window, old - info.nPos);
    if (bar == Win::SB_HORZ)
        Win::ScrollWindow(m_window, distance, 0, nullptr, nullptr);
    else
        Win::ScrollWindow(m_window, 0, distance, nullptr, nullptr);
    // The scroll moved every child, the bars too.
    const auto shown = [this](int which) { return m_bars[which] && Win::IsWindowVisible(m_bars[which]); };
    // Puts the bars back at the edges and gives them the new position. Which bars to place is
    // taken from what is showing, as scrolling doesn't alter the overflow.
    LayoutScrollBars(shown(Win::SB_HORZ), shown(Win::SB_VERT));
    // Paints the uncovered strip at once, so the content keeps up while the thumb is dragged.
    Win::UpdateWindow(m_window);
}

void CScrollablePane::ScrollHorizontally(int lines)
{
    // Positive counts go right, and in ScrollVertically down; a count of 3 with a step of 10 moves
    // 30 units.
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
    // Zero while the window is being made, so a WM_SIZE sent during creation skips the calculation
    // in DispatchMouseAndKeys and can't use the DPI of an earlier window.
    m_creationDpi = 0;
    const bool created = CreateChildWindow(parent, true, false, 0);
    if (created)
        m_creationDpi = GetWindowDpi(m_window);
    return created;
}

bool CScrollablePane::DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred)
{
    // Renewed before the base class sees the message, so that a resize caused by the DPI change is
    // already converted with the new value.
    if (event.GetMessage() == Win::WM_DPICHANGED_AFTERPARENT && m_window)
        m_creationDpi = GetWindowDpi(m_window);
    const bool handle = CWidget::DispatchMouseAndKeys(event, deferred);
    // Runs after the base dispatch, so that call can't overwrite m_size. At 144 DPI a width of 300
    // pixels gives 300 * 96 / 144 = 200. The test for zero also guards the division.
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
        // Starts from the window's record, not from the control that sent the message, so the sum
        // is based on the position ScrollTo will compare with.
        info.fMask = Win::SIF_ALL;
        Win::GetScrollInfo(m_window, bar, &info);
        int position = info.nPos;
        const int page = static_cast<int>(info.nPage);
        // The low word holds the request. The vertical names serve the horizontal bar too, since
        // SB_LINEUP and SB_LINELEFT share a value, as do the other pairs.
        switch (Win::LOWORD(static_cast<std::uintptr_t>(event.GetWParam()))) {
        case Win::SB_LINEUP:
            position -= step;
            break;
        case Win::SB_LINEDOWN:
            position += step;
            break;
        case Win::SB_PAGEUP:
            position -= page;
            break;
        case Win::SB_PAGEDOWN:
            position += page;
            break;
        case Win::SB_THUMBTRACK: {
            // A bar control keeps the track position; the message's 16 bits may not hold it.
            const Win::HWND control = reinterpret_cast<Win::HWND>(event.GetLParam());
            Win::SCROLLINFO track;
            track.fMask = Win::SIF_TRACKPOS;
            // Without a control in the message, or if it can't be asked, the window's own track
            // position is used.
            position = control && Win::GetScrollInfo(control, Win::SB_CTL, &track) ? track.nTrackPos : info.nTrackPos;
            break;
        }
        case Win::SB_TOP:
            if (bar == Win::SB_VERT)
                position = info.nMin;
            break;
        case Win::SB_BOTTOM:
            // Asks for more than can be reached; ScrollTo lets the system clamp it to the last
            // page.
            if (bar == Win::SB_VERT)
                position = info.nMax;
            break;
        // Other requests, such as the end of a drag, keep the position, and ScrollTo then returns
        // without moving.
        default:
            break;
        }
        ScrollTo(bar, position);
        event.SetResult(0);
        return;
    }
    // Gives the corner box the button-face colour; other static controls are left to the base
    // class. The brush belongs to the system and is not to be deleted.
    if (message == Win::WM_CTLCOLORSTATIC && m_corner && reinterpret_cast<Win::HWND>(event.GetLParam()) == m_corner) {
        event.SetResult(reinterpret_cast<Win::LRESULT>(Win::GetSysColorBrush(Win::COLOR_BTNFACE)));
        return;
    }
    // Does not return: the base class must see the message as well.
    if (message == Win::WM_DESTROY) {
        // The children go with the window; a window made again makes its own.
        m_bars[Win::SB_HORZ] = m_bars[Win::SB_VERT] = m_corner = nullptr;
    }
    if (message == Win::WM_ERASEBKGND && m_window) {
        // The pane's background: the window colour.
        Win::RECT client{};
        Win::GetClientRect(m_window, &client);
        Win::FillRect(reinterpret_cast<Win::HDC>(event.GetWParam()), &client, Win::GetSysColorBrush(Win::COLOR_WINDOW));
        // A nonzero result tells the system that the background has been erased.
        event.SetResult(1);
        return;
    }
    CWidget::HandleNativeEvent(event);
    // The base class handles the resize first; then the overflow is worked out anew for the new
    // client area.
    if (message == Win::WM_SIZE) {
        SetScrollBars();
        event.SetResult(0);
    } else if (message == Win::WM_DPICHANGED_AFTERPARENT && m_window) {
        Win::UpdateWindow(m_window);
    }
}

void CScrollablePane::CPaneMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    // A positive delta scrolls up, hence the minus. The test is for the style, not for overflow,
    // so a pane whose content fits still takes the wheel instead of passing it on.
    if (m_pane.m_window && HasWindowStyle(m_pane.m_window, Win::WS_VSCROLL))
        m_pane.ScrollVertically(-event.GetWheelDelta());
    else
        CMouseTarget::OnMouseWheel(event);
}

// Must agree with OnKeyDown: a key claimed here is one the pane scrolls with under the same style
// test. Up, Down and the page keys need the vertical style, Left and Right the horizontal one.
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
    // Repeats gathered in one event are scrolled in a single move, which saves a repaint for each.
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
    // Reached by other keys and by scroll keys whose bar is switched off, so they keep their usual
    // handling.
    CKeyboardTarget::OnKeyDown(event);
}

} // namespace Tessik::GUI::Widgets
