/*
 * Runs a widget with a window of its own: creates the window, paints it, and turns its messages
 * into calls on mouse, keyboard and event targets. A message goes through the lifecycle, paint,
 * keyboard and mouse handlers in turn until one claims it, and the base class does the default
 * work. Painting puts the widget together with what shows through from its parent and siblings,
 * either straight into the window or through a bitmap. Invalidation and resizing collect regions
 * that are out of date, and painting reduces them. Button flags shared by the press, release and
 * move handlers decide capture, clicks and drags.
 */
#include "gui/NativeWidget.h"

#include "core/Win32WindowClassManager.h"
#include "gui/Cursor.h"
#include "gui/GraphicsPainter.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Focus.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace Tessik::GUI {

namespace {

// Used with zero coordinates: SWP_NOSIZE, SWP_NOMOVE and SWP_NOZORDER make Windows ignore them, so
// the call leaves the window's placement alone.
constexpr Win::UINT kPostCreateFlags = Win::SWP_NOSIZE | Win::SWP_NOMOVE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE |
                                       Win::SWP_NOCOPYBITS | Win::SWP_NOOWNERZORDER | Win::SWP_DEFERERASE |
                                       Win::SWP_ASYNCWINDOWPOS;

// The names live in function statics built once, so the returned pointers stay valid after the
// call. Two names are needed because double clicks are a class style, shared by all windows of a
// class.
const char* ChildClassName(bool doubleClicks)
{
    static const Core::CCharString plain =
        MakeModuleClassName(GetLibraryInstance(), "::_Tessik_GUI_ChildWindowClass64_");
    static const Core::CCharString clicks =
        MakeModuleClassName(GetLibraryInstance(), "::_Tessik_GUI_DoubleClickChildWindowClass64_");
    return doubleClicks ? clicks.GetCString() : plain.GetCString();
}

} // namespace

CWidget::CWidget() : m_defaultMouseTarget(this), m_defaultKeyboardTarget(this)
{
    const CWidgetCursor arrow(0);
    SetCursor(&arrow);
}

CWidget::~CWidget()
{
    FreeBuffers();
}

namespace {

std::atomic<IGraphicsPainter*> g_graphicsPainter{nullptr};

} // namespace

// Returns the painter set before, so a caller can put it back. Null takes the painter away, and
// SendPrintMessage then draws no graphics.
IGraphicsPainter* SetGraphicsPainter(IGraphicsPainter* painter)
{
    return g_graphicsPainter.exchange(painter);
}

IGraphicsPainter* GetGraphicsPainter()
{
    return g_graphicsPainter.load();
}

// Takes ownership of the region and deletes the one kept until now. The new handle must differ
// from the kept one, or the field would hold a deleted region. Null just empties the field.
void CWidget::ReplaceRegion(Win::HRGN& kept, Win::HRGN region)
{
    if (kept)
        Win::DeleteObject(kept);
    kept = region;
}

// Leaves each handle null, so it can run again and painting can start over. The next UpdateBuffers
// then builds a new bitmap and marks it wholly stale.
void CWidget::FreeBuffers()
{
    if (m_bitmap)
        Win::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bitmapSize = Core::C2DSize();
    ReplacePending(nullptr);
    ReplaceRegion(m_stale, nullptr);
    ReplaceRegion(m_lastRedrawn, nullptr);
    for (Win::HRGN& region : m_paintRegions)
        ReplaceRegion(region, nullptr);
}

// Moves a region out of its slot to the caller, who owns it until Paint puts it back. Because the
// slot is emptied, a paint of the same widget started inside this one creates its own region
// instead of overwriting one in use. A reused region is reset to the rectangle and keeps nothing
// of its old shape.
Win::HRGN CWidget::TakePaintRegion(EPaintRegion which, const Win::RECT& rect)
{
    const Win::HRGN region = m_paintRegions[which];
    m_paintRegions[which] = nullptr;
    if (!region)
        return Win::CreateRectRgnIndirect(&rect);
    Win::SetRectRgn(region, rect.left, rect.top, rect.right, rect.bottom);
    return region;
}

void CWidget::ReplacePending(Win::HRGN region)
{
    ReplaceRegion(m_pending, region);
}

// Mode 0 paints straight into the window and keeps no buffer, 2 uses a DIB section, and other
// values use a bitmap compatible with the window. The bitmap is made at the next paint, not here.
void CWidget::SetBufferMode(int mode)
{
    m_bufferMode = mode;
    if (mode == 0)
        FreeBuffers();
}

void CWidget::InvalidateRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren)
{
    CWidgetBase::InvalidateRectangle(rectangle, includeOpaqueChildren);
    // An empty rectangle adds nothing, and without a buffer the system's own update region is
    // enough.
    if (rectangle.width <= 0 || rectangle.height <= 0 || m_bufferMode == 0)
        return;
    // Several invalidations come in every idle call: the rectangle joins the pending region in place.
    const Win::RECT area{rectangle.x, rectangle.y, rectangle.x + rectangle.width, rectangle.y + rectangle.height};
    // For x 10 and width 30 the area runs from 10 to 40, the right edge excluded. What is added
    // stays pending until a paint has drawn it.
    if (!m_pending)
        m_pending = Win::CreateRectRgnIndirect(&area);
    else
        Win::Detail::UniteRgnWithRect(m_pending, area);
}

// Makes the bitmap match the client size: one of another size goes, one that fits is kept with its
// contents. A client area without width or height gets no bitmap.
void CWidget::UpdateBuffers(const Core::C2DSize& clientSize)
{
    if (m_bitmap && m_bitmapSize != clientSize) {
        Win::DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    if (m_bitmap || clientSize.width <= 0 || clientSize.height <= 0)
        return;
    const Win::HDC screen = Win::GetDC(m_window);
    if (m_bufferMode == 2) {
        Win::BITMAPINFO info;
        info.bmiHeader.biWidth = clientSize.width;
        info.bmiHeader.biHeight = clientSize.height;
        // At the screen's own depth the buffer is the drawing surface itself: nothing to convert after painting.
        info.bmiHeader.biBitCount = Win::GetDeviceCaps(screen, Win::BITSPIXEL) == 32 ? 32 : 24;
        void* bits = nullptr;
        m_bitmap = Win::CreateDIBSection(screen, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0);
    } else {
        m_bitmap = Win::CreateCompatibleBitmap(screen, clientSize.width, clientSize.height);
    }
    Win::ReleaseDC(m_window, screen);
    m_bitmapSize = clientSize;
    // Nothing of the new buffer shows what the window does yet.
    ReplaceRegion(m_stale, Win::CreateRectRgn(0, 0, clientSize.width, clientSize.height));
    // The direct area in Paint is an overlap with this region, so forgetting it sends the first
    // paint of a new bitmap through the bitmap.
    ReplaceRegion(m_lastRedrawn, nullptr);
}

// Draws the widget's graphics into the context, or leaves the work to the base class when there is
// none. The scale is worked out again at each call from the window and the logical size, so it
// follows a window whose device size has changed.
void CWidget::SendPrintMessage(Win::HDC dc)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (!graphics) {
        CWidgetBase::SendPrintMessage(dc);
        return;
    }
    if (!ApplyGraphicsOpacity())
        graphics->SetOpacity(1.0);
    Core::C2DSize size;
    graphics->GetSize(size);
    IGraphicsPainter* painter = GetGraphicsPainter();
    if (!painter || !dc || size.width <= 0 || size.height <= 0)
        return;
    painter->Paint(*graphics, dc, GetEffectiveScaleFactorX(m_window, m_size.width),
                   GetEffectiveScaleFactorY(m_window, m_size.height));
}

// Draws this widget alone and expects the context's origin at its window corner. The clip keeps
// the drawing from running over the window's edge when it is part of another widget's paint, and
// restoring the context undoes the clip for the caller.
void CWidget::DrawWidget(Win::HDC dc)
{
    if (!IsVisible())
        return;
    const int saved = Win::SaveDC(dc);
    const Core::C2DSize device = GetDeviceWindowSize(m_window);
    Win::IntersectClipRect(dc, 0, 0, device.width, device.height);
    SendPrintMessage(dc);
    Win::RestoreDC(dc, saved);
}

// Draws a widget and then its visible children, depth first, so that children land on top. A
// widget that is no CWidget draws nothing here, but its children are still visited. The context's
// origin must be at the widget's corner on entry.
void CWidget::PaintTree(IWidget& widget, Win::HDC dc)
{
    if (auto* native = dynamic_cast<CWidget*>(&widget))
        native->DrawWidget(dc);
    const Win::HWND window = widget.GetWindowHandle();
    std::unique_ptr<Containers::IConstValueIterator<IWidget*>> children(widget.CreateChildrenIterator(false));
    for (children->GoToFirst(); !children->IsEnd(); children->GoToNext()) {
        IWidget* child = children->GetValue();
        if (!child->IsVisible())
            continue;
        Win::RECT own{0, 0, 0, 0};
        Win::RECT outer{0, 0, 0, 0};
        Win::GetWindowRect(child->GetWindowHandle(), &own);
        Win::GetWindowRect(window, &outer);
        const int saved = Win::SaveDC(dc);
        const int x = own.left - outer.left;
        const int y = own.top - outer.top;
        // The clip is set while the coordinates are still the parent's, and only then does the
        // origin move. A child 50 wide at screen x 120, in a parent at 100, is clipped to 20..70
        // and then starts at 20. An empty clip means that nothing of the child or its descendants
        // would show, so they are skipped.
        if (Win::IntersectClipRect(dc, x, y, x + own.right - own.left, y + own.bottom - own.top) != Win::NULLREGION) {
            Win::OffsetViewportOrgEx(dc, x, y, nullptr);
            PaintTree(*child, dc);
        }
        Win::RestoreDC(dc, saved);
    }
}

// Builds up what is seen in this widget's area from back to front: the parent with its own
// background, then the siblings that come before this widget in the parent's child order, then the
// widget itself. The recursion climbs until it meets a widget that is not transparent or whose
// parent is no CWidget; there only DrawWidget is left to do.
void CWidget::PaintWithBackground(Win::HDC dc)
{
    const Win::HWND parentWindow = IsChildWindow(m_window) ? Win::GetParent(m_window) : nullptr;
    auto* parent = dynamic_cast<CWidget*>(GetWidgetOfWindow(parentWindow));
    if (IsTransparent() && parent) {
        const int saved = Win::SaveDC(dc);
        Win::RECT own{0, 0, 0, 0};
        Win::RECT outer{0, 0, 0, 0};
        Win::GetWindowRect(m_window, &own);
        Win::GetWindowRect(parentWindow, &outer);
        // With this window at 120, 80 on the screen and the parent at 100, 50, the origin moves by
        // -20, -30. The parent's point 20, 30 then falls on this widget's corner.
        const int x = own.left - outer.left;
        const int y = own.top - outer.top;
        // In the parent's coordinates, clipped to this widget's area (the clip stays where it was).
        Win::OffsetViewportOrgEx(dc, -x, -y, nullptr);
        parent->PaintWithBackground(dc);
        std::unique_ptr<Containers::IConstValueIterator<IWidget*>> siblings(parent->CreateChildrenIterator(false));
        // The walk stops at this widget, because the siblings after it are not part of its
        // background.
        for (siblings->GoToFirst(); !siblings->IsEnd() && siblings->GetValue() != this; siblings->GoToNext()) {
            IWidget* sibling = siblings->GetValue();
            if (!sibling->IsVisible())
                continue;
            Win::RECT area{0, 0, 0, 0};
            Win::GetWindowRect(sibling->GetWindowHandle(), &area);
            const int sx = area.left - outer.left;
            const int sy = area.top - outer.top;
            const int inner = Win::SaveDC(dc);
            if (Win::IntersectClipRect(dc, sx, sy, sx + area.right - area.left, sy + area.bottom - area.top) !=
                Win::NULLREGION) {
                Win::OffsetViewportOrgEx(dc, sx, sy, nullptr);
                PaintTree(*sibling, dc);
            }
            Win::RestoreDC(dc, inner);
        }
        Win::RestoreDC(dc, saved);
    }
    DrawWidget(dc);
}

// The window is made in the root widget, however deep the logical parent sits. Fails when there is
// no logical parent or when it has no root.
bool CWidget::CreateInWidget(IWidgetBase* logicalParent)
{
    IWidget* host = logicalParent ? logicalParent->GetRootWidget() : nullptr;
    if (!host)
        return false;
    SetLogicalParent(logicalParent);
    return Create(host);
}

// A null parent widget becomes a null handle, and Windows refuses a WS_CHILD window without a
// parent.
bool CWidget::CreateChildWindow(IWidget* parent, bool clipChildren, bool doubleClicks, Win::UINT classStyle)
{
    return CreateChildWindow(parent ? parent->GetWindowHandle() : nullptr, clipChildren, doubleClicks, classStyle);
}

// A widget has one window at a time, so an earlier one is destroyed first. The window finds its
// widget through the creation parameter: ChildWindowClassProc attaches it during WM_CREATE, before
// CreateWindowExA returns. When OnCreate refuses, WM_CREATE answers -1, Windows gives the window
// up and the result here is false.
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
    // The widget's current visibility and enabled state go into the styles, so the window starts
    // in that state.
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
    // The pointer type has to match the cast in ChildWindowClassProc: a void pointer made from
    // another base of the object could hold a different address.
    const Win::HWND window =
        Win::CreateWindowExA(0, name, nullptr, style, position.x, position.y, size.width, size.height, parent, nullptr,
                             GetLibraryInstance(), static_cast<void*>(static_cast<CWidget*>(this)));
    if (!window)
        return false;
    ReadBackPlacement();
    return true;
}

// Wraps a control of a system class. Its window procedure knows nothing of the widget, so no
// creation parameter is passed and the widget attaches only once CreateWindowExA has returned.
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
    // The requested placement is held across Attach and put back, so ReadBackPlacement starts from
    // it whatever Attach stores.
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

// Stored values are logical while the window has device pixels, so a placement that does not fall
// on whole pixels can be replaced by what the window really got.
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

// The procedure of the framework's child window classes. For WM_CREATE it attaches the widget and
// has it handle this same message, whose result goes back to Windows. Other messages arriving here
// get the default processing, among them those Windows sends before WM_CREATE, such as
// WM_NCCREATE.
Win::LRESULT CWidget::ChildWindowClassProc(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    // The cast alone reads nothing: lParam is a CREATESTRUCT only for WM_CREATE, so the message is
    // checked before the pointer is followed.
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

// False makes WM_NCHITTEST answer HTTRANSPARENT, so the mouse goes to what lies beneath. A
// transparent child window counts only where its graphics is hit; other mouse-sensitive widgets
// take their whole area.
bool CWidget::HitTestPoint(const Core::C2DPoint& point)
{
    if (!IsMouseSensitive())
        return false;
    if (IsTransparent() && IsChildWindow(m_window))
        return HitTestOpaque(point);
    return true;
}

// While the window holds the capture each point counts, so a drag that leaves the drawn shape
// still belongs to it. Without graphics there is no shape to ask, and the answer is yes as well.
bool CWidget::HitTestOpaque(const Core::C2DPoint& point)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (!graphics || (m_window && Win::GetCapture() == m_window))
        return true;
    return graphics->HitTest(point);
}

// Limited to child windows, as PaintWithBackground needs a parent to draw behind the widget. An
// opacity below 1, such as 0.5, is enough even when the graphics itself is opaque or absent.
bool CWidget::IsTransparent() const
{
    if (!m_window || !IsChildWindow(m_window))
        return false;
    Graphics::I2DGraphics* graphics = const_cast<CWidget*>(this)->GetGraphics();
    if (m_opacity < 1.0f)
        return true;
    return graphics && graphics->IsTransparent();
}

// Without a window no WM_SIZE will come, so the graphics gets its size here; with one,
// HandleLifecycleEvent passes it on.
void CWidget::SetSize(const Core::C2DSize& size)
{
    if (Graphics::I2DGraphics* graphics = GetGraphics(); graphics && !m_window)
        graphics->SetSize(size);
    CWidgetRoot::SetSize(size);
}

// True only when there is a graphics and it took the opacity; on false SendPrintMessage sets full
// opacity instead.
bool CWidget::ApplyGraphicsOpacity()
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    return graphics && graphics->SetOpacity(m_opacity);
}

// Windows sends no message for the mouse coming in, so the first move or press after a leave
// stands for it. The flag is set before the handlers run, so a message handled inside them does
// not enter twice; WM_MOUSELEAVE clears it.
void CWidget::SynthesiseEnter(const IMouseEvent& event)
{
    if (m_mouseOver)
        return;
    m_mouseOver = true;
    GetMouseTarget()->OnMouseEnter(event);
    m_mouseOverEvent.Notify();
}

bool CWidget::TakesFocusOnPress(const IMouseEvent&)
{
    return IsMouseSensitive() && AcceptsFocus();
}

// The control behind the default target gets the message back and does its own capturing, so the
// capture is taken here only for a target an owner has set.
void CWidget::TakeFocusAndCapture(const IMouseEvent& press)
{
    if (TakesFocusOnPress(press))
        SetFocus(true);
    if (!HasDefaultMouseTarget())
        Win::SetCapture(m_window);
}

// The capture stays until the last button is up: with left and right down, releasing the left
// keeps it. ReleaseCapture sends WM_CAPTURECHANGED before it returns, and the flag tells
// HandleMouseEvent that this loss was meant.
void CWidget::ReleaseMouseCapture()
{
    m_releasingCapture = true;
    if (!HasDefaultMouseTarget() && !m_leftDown && !m_rightDown && !m_middleDown)
        Win::ReleaseCapture();
    m_releasingCapture = false;
}

// Targets can rely on the order: the enter comes before the press, and focus and capture are
// settled before the handler runs. A null handler, as for the middle button, skips only the
// target's call.
void CWidget::PressButton(CWin32NativeEvent& event, bool& down, MouseHandler handler)
{
    down = true;
    CWin32MouseEvent press(&event);
    SynthesiseEnter(press);
    TakeFocusAndCapture(press);
    if (handler)
        (GetMouseTarget()->*handler)(press);
    GetDragDropHelper().OnButtonDown(press);
}

// The flag is cleared first because ReleaseMouseCapture reads it, and its old value is kept for
// the click. Its address tells which button this is, as only the left one is reported to the drag
// helper. The target sees the release before the click.
void CWidget::ReleaseButton(CWin32NativeEvent& event, bool& down, MouseHandler release, MouseHandler click)
{
    const bool was = down;
    down = false;
    if (&down == &m_leftDown)
        GetDragDropHelper().OnButtonUp();
    ReleaseMouseCapture();
    CWin32MouseEvent mouse(&event);
    if (release)
        (GetMouseTarget()->*release)(mouse);
    // Only a press inside this window makes a click.
    if (was && click)
        (GetMouseTarget()->*click)(mouse);
}

// Offers the key to the keyboard target first and to m_keyPressedManager only if the target does
// not accept it. A key that neither takes is posted to the parent window, where a widget of this
// kind routes it the same way, so it can climb several levels.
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
    // The keyboard state and the scan code, bits 16 to 23 of lParam, give the character this key
    // would make. An lParam of 0x001E0001 holds scan code 0x1E.
    Win::BYTE state[256] = {};
    Win::GetKeyboardState(state);
    char16_t buffer[4] = {};
    const auto lParam = static_cast<std::uintptr_t>(event.GetLParam());
    const int count =
        Win::ToUnicode(static_cast<Win::UINT>(event.GetWParam()), (lParam >> 16) & 0xFF, state, buffer, 4, 0);
    bool forward = true;
    // A count of 0 means no character and a negative one a dead key; both go on without a further
    // test. Otherwise the first character is tried as a WM_CHAR, and the key stays here if the
    // target accepts it and m_keyPressedManager wants it.
    if (count >= 1) {
        CWin32NativeEvent character(m_window, Win::WM_CHAR, buffer[0], event.GetLParam());
        CWin32KeyEvent characterKey(&character);
        forward = !(keyboard->AcceptsKey(characterKey) && m_keyPressedManager.IsWanted(characterKey));
    }
    // Posted, not sent, so the parent handles the key from its queue after this message is done.
    if (forward)
        Win::PostMessageW(parent, Win::WM_KEYDOWN, event.GetWParam(), event.GetLParam());
}

// Works like RouteKeyDown without the character test. WM_SYSKEYUP can be handled here but is not
// posted to the parent.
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

// The plain move is delivered first, and a drag is considered only while a button is down.
void CWidget::RouteMouseMove(CWin32NativeEvent& event)
{
    CWin32MouseEvent mouse(&event);
    SynthesiseEnter(mouse);
    IMouseTarget* target = GetMouseTarget();
    target->OnMouseMove(mouse);
    // A target that takes the drag itself keeps it from the system's drag and drop.
    if ((m_leftDown || m_rightDown || m_middleDown) && !target->OnMouseDrag(mouse) &&
        GetDragDropHelper().OnMouseDrag(mouse)) {
        // The drag's own loop took the release.
        m_leftDown = false;
        // Needs the left flag cleared before it, or the capture would be kept and a later release
        // would count as a click.
        ReleaseMouseCapture();
    }
}

// The parent has to repaint the place the widget had before, which m_lastBounds still holds, so
// the new bounds are stored last. A widget moved from x 10 to 50 makes its parent invalidate the
// area at 10. A hidden widget leaves the parent alone but still records its bounds.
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

// With no buffer the whole update region is drawn into the window. Otherwise redraw is what is
// pending or stale, and direct is the part of it that the last paint redrew too. The rest of
// redraw goes into the bitmap, the update without direct is copied from there, and direct is drawn
// into the window. If 0..10 of an update 0..100 is pending, nothing is stale and the last paint
// redrew 0..4, then 0..4 goes direct, 4..10 is drawn into the bitmap and 4..100 is copied.
void CWidget::Paint()
{
    const Win::RECT none{0, 0, 0, 0};
    Win::HRGN taken[kPaintRegions] = {};
    const auto take = [&](EPaintRegion which, const Win::RECT& rect) {
        return taken[which] = TakePaintRegion(which, rect);
    };
    const Win::HRGN update = take(kUpdateRegion, none);
    // Has to come before BeginPaint, which validates the window and would leave this region empty.
    // It is finer than rcPaint, which is only a bounding box.
    Win::GetUpdateRgn(m_window, update, Win::FALSE);
    Win::PAINTSTRUCT paint;
    const Win::HDC dc = Win::BeginPaint(m_window, &paint);
    Win::CombineRgn(update, update, take(kPaintedRegion, paint.rcPaint), Win::RGN_AND);
    Win::RECT box{0, 0, 0, 0};
    Win::GetRgnBox(update, &box);
    const bool empty = box.right <= box.left || box.bottom <= box.top;
    if (!empty && m_bufferMode == 0) {
        const int saved = Win::SaveDC(dc);
        Win::ExtSelectClipRgn(dc, update, Win::RGN_AND);
        PaintWithBackground(dc);
        Win::RestoreDC(dc, saved);
    } else if (!empty) {
        Win::RECT client{0, 0, 0, 0};
        Win::GetClientRect(m_window, &client);
        UpdateBuffers(Core::C2DSize(client.right, client.bottom));
        // Without a bitmap the context stays null, and below that makes the whole update direct.
        const Win::HDC memory = m_bitmap ? Win::CreateCompatibleDC(dc) : nullptr;
        const Win::HGDIOBJ previous = memory ? Win::SelectObject(memory, m_bitmap) : nullptr;
        // Drawn again: what is pending, and where the buffer is older than the window; the rest of the update
        // comes from the buffer.
        const Win::HRGN redraw = take(kRedrawRegion, none);
        if (m_pending)
            Win::CombineRgn(redraw, m_pending, update, Win::RGN_AND);
        if (m_stale) {
            const Win::HRGN old = take(kOldRegion, none);
            Win::CombineRgn(old, m_stale, update, Win::RGN_AND);
            Win::CombineRgn(redraw, redraw, old, Win::RGN_OR);
        }
        // What the last paint drew again as well changes at every paint: it goes straight into the window, in
        // one pass, and the buffer catches up there only when a repaint without a change needs it.
        const Win::HRGN direct = take(kDirectRegion, none);
        if (!memory)
            Win::CombineRgn(direct, update, nullptr, Win::RGN_COPY);
        else if (m_lastRedrawn)
            Win::CombineRgn(direct, redraw, m_lastRedrawn, Win::RGN_AND);
        if (memory) {
            const Win::HRGN buffered = take(kBufferedRegion, none);
            if (Win::CombineRgn(buffered, redraw, direct, Win::RGN_DIFF) != Win::NULLREGION) {
                const int saved = Win::SaveDC(memory);
                Win::ExtSelectClipRgn(memory, buffered, Win::RGN_AND);
                PaintWithBackground(memory);
                Win::RestoreDC(memory, saved);
                // Only what was drawn into the bitmap just now leaves the stale region; parts
                // outside this update stay stale.
                if (m_stale && Win::CombineRgn(m_stale, m_stale, buffered, Win::RGN_DIFF) == Win::NULLREGION)
                    ReplaceRegion(m_stale, nullptr);
            }
            const Win::HRGN copied = take(kCopiedRegion, none);
            if (Win::CombineRgn(copied, update, direct, Win::RGN_DIFF) != Win::NULLREGION) {
                // The first call only asks for the size in bytes, and 0 skips the copy. Copying
                // rectangle by rectangle keeps the old bitmap contents out of the direct area.
                const Win::DWORD bytes = Win::GetRegionData(copied, 0, nullptr);
                std::vector<char> storage(bytes);
                auto* data = reinterpret_cast<Win::RGNDATA*>(storage.data());
                if (bytes && Win::GetRegionData(copied, bytes, data)) {
                    const auto* rects = reinterpret_cast<const Win::RECT*>(data->Buffer);
                    for (Win::DWORD i = 0; i < data->rdh.nCount; ++i)
                        Win::BitBlt(dc, rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                                    rects[i].bottom - rects[i].top, memory, rects[i].left, rects[i].top, Win::SRCCOPY);
                }
            }
            // Puts the context's first bitmap back, so m_bitmap is not selected anywhere when it
            // is later deleted or used again.
            Win::SelectObject(memory, previous);
            Win::DeleteDC(memory);
        }
        Win::RECT directBox{0, 0, 0, 0};
        if (Win::GetRgnBox(direct, &directBox) != Win::NULLREGION) {
            const int saved = Win::SaveDC(dc);
            Win::ExtSelectClipRgn(dc, direct, Win::RGN_AND);
            PaintWithBackground(dc);
            Win::RestoreDC(dc, saved);
            if (memory) {
                // In the direct area the window is now newer than the bitmap, so that area becomes
                // stale. CombineRgn needs an existing target, hence the empty region.
                if (!m_stale)
                    m_stale = Win::CreateRectRgn(0, 0, 0, 0);
                Win::CombineRgn(m_stale, m_stale, direct, Win::RGN_OR);
            }
        }
        // Pending parts outside this update have not been drawn and wait for a later paint.
        if (m_pending && Win::CombineRgn(m_pending, m_pending, redraw, Win::RGN_DIFF) == Win::NULLREGION)
            ReplacePending(nullptr);
        // What this paint drew again is kept; the region of the one before serves the next paint.
        std::swap(m_lastRedrawn, taken[kRedrawRegion]);
    }
    // Runs even when nothing was drawn, since each BeginPaint needs its EndPaint.
    Win::EndPaint(m_window, &paint);
    // A paint that ran inside this one may have filled a slot, and ReplaceRegion deletes what it
    // left. After the first buffered paint the redraw entry is null, as the swap brought back an
    // empty m_lastRedrawn, and it is passed over.
    for (int which = 0; which < kPaintRegions; ++which)
        if (taken[which])
            ReplaceRegion(m_paintRegions[which], taken[which]);
}

// Tells the events target of creation, destruction, placement and enabling. For WM_CREATE and
// WM_SIZE the graphics gets its scale or size before the target is called, so a handler already
// finds it up to date.
CWidget::EEventOutcome CWidget::HandleLifecycleEvent(CWin32NativeEvent& event)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    IWidgetEventsTarget* events = GetEventsTarget();
    switch (event.GetMessage()) {
    case Win::WM_CREATE: {
        if (graphics)
            graphics->SetScaleFactor(GetScaleFactor());
        CWin32OpenEvent open(&event);
        const bool accepted = events->OnCreate(open);
        if (accepted)
            ReplacePending(nullptr);
        event.SetResult(accepted ? 0 : -1);
        return EEventOutcome::kHandled;
    }
    case Win::WM_DESTROY:
        events->OnDestroy(event);
        ReplacePending(nullptr);
        return EEventOutcome::kHandled;
    case Win::WM_MOVE: {
        CWin32PositionEvent position(&event);
        events->OnMove(position);
        InvalidateAfterPlacement(IsVisible());
        return EEventOutcome::kHandled;
    }
    case Win::WM_SIZE: {
        if (graphics)
            graphics->SetSize(m_size);
        if (m_bufferMode != 0) {
            const Core::C2DSize device = GetDeviceWindowSize(m_window);
            // A new size can change the whole drawing, so the entire window replaces the smaller
            // areas collected so far.
            ReplacePending(Win::CreateRectRgn(0, 0, device.width, device.height));
        }
        CWin32SizeEvent size(&event);
        events->OnSize(size);
        if (IsChildWindow(m_window))
            Invalidate(Core::C2DRectangle(Core::C2DPoint(), m_size));
        // False because the widget's own area was invalidated just above; only the parent's part
        // is left.
        InvalidateAfterPlacement(false);
        return EEventOutcome::kHandled;
    }
    case Win::WM_ENABLE: {
        CWin32EnableEvent enable(&event);
        events->OnEnable(enable);
        return EEventOutcome::kHandled;
    }
    case Win::WM_DPICHANGED_AFTERPARENT:
        if (m_reentrancy > 1)
            return EEventOutcome::kHandled;
        ++m_reentrancy;
        if (graphics)
            graphics->SetScaleFactor(GetScaleFactor());
        CWidgetBase::HandleNativeEvent(event);
        --m_reentrancy;
        return EEventOutcome::kHandled;
    default:
        return EEventOutcome::kNotMine;
    }
}

CWidget::EEventOutcome CWidget::HandlePaintEvent(CWin32NativeEvent& event)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    switch (event.GetMessage()) {
    case Win::WM_PAINT:
        // A control without graphics paints itself, unless it is a child window made transparent
        // by its opacity: Paint has to put that one together with its background.
        if (!graphics && !(IsTransparent() && IsChildWindow(m_window)))
            return EEventOutcome::kDefault;
        Paint();
        return EEventOutcome::kHandled;
    case Win::WM_ERASEBKGND:
        if (!graphics)
            return EEventOutcome::kDefault;
        // The flag is down while painting, so an erase of this window that comes in meanwhile
        // answers without painting again. The result 1 tells Windows that the background is done.
        if (m_paintOnErase) {
            m_paintOnErase = false;
            PaintWithBackground(reinterpret_cast<Win::HDC>(event.GetWParam()));
            m_paintOnErase = true;
        }
        event.SetResult(1);
        return EEventOutcome::kHandled;
    case Win::WM_PRINTCLIENT: {
        if (!graphics)
            return EEventOutcome::kDefault;
        const auto dc = reinterpret_cast<Win::HDC>(event.GetWParam());
        Win::RECT clip{0, 0, 0, 0};
        // A context whose clip is empty would show nothing, so the drawing is saved.
        if (Win::GetClipBox(dc, &clip) != Win::NULLREGION)
            SendPrintMessage(dc);
        return EEventOutcome::kHandled;
    }
    case Win::WM_NCHITTEST: {
        const auto bits = static_cast<std::uintptr_t>(event.GetLParam());
        // Screen coordinates are signed: 0xFFF6 means -10, a point on a monitor left of the
        // primary one. Read as unsigned it would be 65526 and miss the window.
        Win::POINT screen{static_cast<std::int16_t>(Win::LOWORD(bits)), static_cast<std::int16_t>(Win::HIWORD(bits))};
        Win::ScreenToClient(m_window, &screen);
        if (HitTestPoint(ToLogicalPixels(m_window, Core::C2DPoint(screen.x, screen.y))))
            return EEventOutcome::kDefault;
        event.SetResult(Win::HTTRANSPARENT);
        return EEventOutcome::kHandled;
    }
    default:
        return EEventOutcome::kNotMine;
    }
}

CWidget::EEventOutcome CWidget::HandleKeyboardEvent(CWin32NativeEvent& event)
{
    IKeyboardTarget* keyboard = GetKeyboardTarget();
    switch (event.GetMessage()) {
    case Win::WM_SETFOCUS:
        keyboard->OnFocus(event);
        return EEventOutcome::kHandled;
    case Win::WM_KILLFOCUS:
        keyboard->OnLostFocus(event);
        return EEventOutcome::kHandled;
    case Win::WM_GETDLGCODE:
        // The control behind the default target answers with its own dialog code, the one
        // CNativeKeyboardTarget::AcceptsKey asks for. For an owner's target all keys are claimed,
        // so that dialog navigation does not take Tab or Enter away.
        if (keyboard == &m_defaultKeyboardTarget)
            return EEventOutcome::kDefault;
        event.SetResult(Win::DLGC_WANTALLKEYS);
        return EEventOutcome::kHandled;
    case Win::WM_KEYDOWN:
    case Win::WM_CHAR:
    case Win::WM_SYSKEYDOWN:
        RouteKeyDown(event);
        return EEventOutcome::kHandled;
    case Win::WM_KEYUP:
    case Win::WM_SYSKEYUP:
        RouteKeyUp(event);
        return EEventOutcome::kHandled;
    case Win::WM_HOTKEY: {
        CWin32HotKeyEvent hotKey(&event);
        keyboard->OnHotKey(hotKey);
        return EEventOutcome::kHandled;
    }
    default:
        return EEventOutcome::kNotMine;
    }
}

CWidget::EEventOutcome CWidget::HandleMouseEvent(CWin32NativeEvent& event)
{
    IMouseTarget* mouse = GetMouseTarget();
    switch (event.GetMessage()) {
    case Win::WM_MOUSEMOVE:
        RouteMouseMove(event);
        return EEventOutcome::kHandled;
    case Win::WM_LBUTTONDOWN:
        PressButton(event, m_leftDown, &IMouseTarget::OnLeftButtonDown);
        return EEventOutcome::kHandled;
    case Win::WM_LBUTTONUP:
        ReleaseButton(event, m_leftDown, &IMouseTarget::OnLeftButtonUp, &IMouseTarget::OnLeftButtonClick);
        return EEventOutcome::kHandled;
    // Comes in place of the second press and sets no flag, so the release after it gives
    // OnLeftButtonUp but no further click. Windows sends it only to classes with CS_DBLCLKS.
    case Win::WM_LBUTTONDBLCLK: {
        CWin32MouseEvent click(&event);
        mouse->OnLeftButtonDoubleClick(click);
        return EEventOutcome::kHandled;
    }
    case Win::WM_RBUTTONDOWN:
        PressButton(event, m_rightDown, &IMouseTarget::OnRightButtonDown);
        return EEventOutcome::kHandled;
    case Win::WM_RBUTTONUP:
        ReleaseButton(event, m_rightDown, &IMouseTarget::OnRightButtonUp, &IMouseTarget::OnRightButtonClick);
        return EEventOutcome::kHandled;
    case Win::WM_RBUTTONDBLCLK: {
        CWin32MouseEvent click(&event);
        mouse->OnRightButtonDoubleClick(click);
        return EEventOutcome::kHandled;
    }
    case Win::WM_MBUTTONDOWN:
        PressButton(event, m_middleDown, nullptr);
        return EEventOutcome::kHandled;
    case Win::WM_MBUTTONUP:
        ReleaseButton(event, m_middleDown, nullptr, nullptr);
        return EEventOutcome::kHandled;
    case Win::WM_MOUSEWHEEL: {
        CWin32MouseWheelEvent wheel(&event);
        mouse->OnMouseWheel(wheel);
        return EEventOutcome::kHandled;
    }
    case Win::WM_MOUSEHOVER: {
        CWin32MouseEvent hover(&event);
        mouse->OnMouseHover(hover);
        return EEventOutcome::kHandled;
    }
    case Win::WM_MOUSELEAVE:
        m_mouseOver = false;
        mouse->OnMouseLeave(event);
        return EEventOutcome::kHandled;
    case Win::WM_CAPTURECHANGED:
        // Taken by another window, not given up at the last button release.
        if (!m_releasingCapture && reinterpret_cast<Win::HWND>(event.GetLParam()) != m_window)
            OnCaptureLost();
        return EEventOutcome::kHandled;
    default:
        return EEventOutcome::kNotMine;
    }
}

// kHandled ends the matter, kDefault ends the search but asks for the base class, and kNotMine
// tries the next handler. A message that no handler claims gets the default processing only while
// the widget has a window, whereas kDefault gets it regardless.
void CWidget::HandleNativeEvent(CWin32NativeEvent& event)
{
    EEventOutcome outcome = HandleLifecycleEvent(event);
    if (outcome == EEventOutcome::kNotMine)
        outcome = HandlePaintEvent(event);
    if (outcome == EEventOutcome::kNotMine)
        outcome = HandleKeyboardEvent(event);
    if (outcome == EEventOutcome::kNotMine)
        outcome = HandleMouseEvent(event);
    const bool defaultProcessing =
        outcome == EEventOutcome::kDefault || (outcome == EEventOutcome::kNotMine && m_window != nullptr);
    if (defaultProcessing)
        CWidgetBase::HandleNativeEvent(event);
}

} // namespace Tessik::GUI
