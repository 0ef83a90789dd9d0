/*
 * Keeps a widget's state in fields and passes changes on to its native window when there is one.
 * Enable, SetVisible and StoreOpacity return early on an equal value, so their events report real
 * changes only. Positions are relative to the logical parent: GetAbsolutePosition adds the
 * parent's absolute position, and SetPosition uses the same sum to place a child window. Focus,
 * hit testing and screen position are not stored but asked of the window through helpers.
 */
#include "gui/WidgetRoot.h"

#include "gui/Cursor.h"
#include "gui/WidgetAdapter.h"
#include "gui/WidgetBase.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Focus.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <cmath>

namespace Tessik::GUI {

CWidgetRoot::CWidgetRoot() = default;

CWidgetRoot::~CWidgetRoot()
{
    m_window = nullptr;
}

void CWidgetRoot::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    // Stored before EnableWindow, which sends WM_ENABLE before it returns, so that code run by
    // that message already reads the new state.
    m_enabled = enable;
    if (m_window)
        Win::EnableWindow(m_window, enable ? Win::TRUE : Win::FALSE);
    m_enableEvent.Notify();
}

Core::C2DSize& CWidgetRoot::GetSize(Core::C2DSize& out) const
{
    out = m_size;
    return out;
}

void CWidgetRoot::SetSize(const Core::C2DSize& size)
{
    // Copied first because the resize may change m_size, which the argument could refer to. A
    // nested SetSize replaces the copy, so the latest request wins.
    m_requestedSize = size;
    if (m_window) {
        // WM_SIZE stores the measured size; the requested one wins so it reads back exactly.
        SetLogicalClientSize(m_window, size);
        m_size = m_requestedSize;
    } else {
        m_size = size;
    }
}

// Gives the top-level ancestor, not the direct parent.
Win::HWND CWidgetRoot::GetParent() const
{
    return m_window ? GetTopLevelAncestor(m_window) : nullptr;
}

void CWidgetRoot::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_window)
        Win::ShowWindow(m_window, visible ? Win::SW_SHOW : Win::SW_HIDE);
    m_visibilityEvent.Notify();
}

bool CWidgetRoot::IsShown() const
{
    return m_window && Win::IsWindowVisible(m_window) == Win::TRUE;
}

void CWidgetRoot::SetPosition(const Core::C2DPoint& position)
{
    // A child window knows nothing of windowless parents, so their offset is added for it: with
    // the logical parent at (100, 50), position (10, 20) puts the window at (110, 70), while
    // m_position keeps (10, 20).
    Core::C2DPoint target = position;
    if (m_logicalParent) {
        Core::C2DPoint parent;
        target += m_logicalParent->GetAbsolutePosition(parent);
    }
    if (m_window && IsChildWindow(m_window) && GetChildPositionInParent(m_window) != target)
        SetChildWindowPosition(m_window, target);
    // Stored last, so that the value asked for replaces whatever a WM_MOVE has stored during the
    // move.
    m_position = position;
}

void CWidgetRoot::Move(const Core::C2DPoint& offset)
{
    // The window's WM_MOVE stores the new position already: adding the offset afterwards would count it
    // twice, so the target is computed first and stored last.
    Core::C2DPoint target = m_position;
    target += offset;
    if (m_window && IsChildWindow(m_window))
        MoveChildWindowBy(m_window, offset);
    m_position = target;
}

Core::C2DPoint& CWidgetRoot::GetPosition(Core::C2DPoint& out) const
{
    out = m_position;
    return out;
}

void CWidgetRoot::BringToFront()
{
    if (m_window)
        BringWindowToFront(m_window);
}

void CWidgetRoot::SetFocus(bool focus)
{
    SetNativeFocus(m_window, focus);
}

bool CWidgetRoot::HasFocus() const
{
    return HasNativeFocus(m_window);
}

float CWidgetRoot::ClampOpacity(float opacity)
{
    return ClampOpacityToUnit(opacity);
}

void CWidgetRoot::StoreOpacity(float opacity)
{
    // Callers clamp first: a NaN would never equal the stored value and would repaint and notify
    // on every call.
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    InvalidateAll();
    m_opacityEvent.Notify();
}

void CWidgetRoot::SetOpacity(float opacity)
{
    StoreOpacity(ClampOpacity(opacity));
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& point) const
{
    return m_window && HitTestWindowPoint(m_window, point);
}

KeyEventProvider& CWidgetRoot::AddKeyPressedListener(IKeyEventFilter* filter)
{
    return m_keyPressedManager.AddFilter(filter);
}

KeyEventProvider& CWidgetRoot::AddKeyReleasedListener(IKeyEventFilter* filter)
{
    return m_keyReleasedManager.AddFilter(filter);
}

void CWidgetRoot::InvalidateAll()
{
    if (m_window)
        Invalidate(Core::C2DRectangle(Core::C2DPoint(), m_size));
}

void CWidgetRoot::SetCursor(const CWidgetCursor* cursor)
{
    // The clone is made before the old cursor is freed, so even the result of GetCursor may be
    // passed back in. Null clears the cursor.
    m_cursor.reset(cursor ? cursor->Clone() : nullptr);
}

IWidget* CWidgetRoot::GetRootWidget()
{
    if (!m_window || !IsChildWindow(m_window))
        return nullptr;
    return GetWidgetFromHandle(Win::GetParent(m_window));
}

Core::C2DPoint& CWidgetRoot::GetAbsolutePosition(Core::C2DPoint& out) const
{
    out = m_position;
    if (m_logicalParent) {
        Core::C2DPoint parent;
        out += m_logicalParent->GetAbsolutePosition(parent);
    }
    return out;
}

// Undoes GetAbsolutePosition: with the parent at (100, 50), (110, 70) becomes (10, 20). Both
// arguments may be the same object.
Core::C2DPoint& CWidgetRoot::ToParentRelativePosition(Core::C2DPoint& out, const Core::C2DPoint& position) const
{
    out = position;
    if (m_logicalParent) {
        Core::C2DPoint parent;
        m_logicalParent->GetAbsolutePosition(parent);
        out = Core::C2DPoint(position.x - parent.x, position.y - parent.y);
    }
    return out;
}

void CWidgetRoot::Destroy()
{
    if (m_window)
        Win::DestroyWindow(m_window);
    // Cleared after the call because DestroyWindow sends WM_DESTROY before it returns, and
    // handlers may still need the handle. The widget must outlive those messages.
    m_window = nullptr;
}

Core::C2DSize& CWidgetRoot::GetSystemPosition(Core::C2DSize& out) const
{
    Core::C2DRectangle client;
    GetSystemRectangle(client);
    out = Core::C2DSize(client.width, client.height);
    return out;
}

Core::C2DRectangle& CWidgetRoot::GetSystemRectangle(Core::C2DRectangle& out) const
{
    out = m_window ? GetClientRectangleForOuterSize(m_window, m_size) : Core::C2DRectangle(Core::C2DPoint(), m_size);
    return out;
}

double CWidgetRoot::GetScaleFactor() const
{
    return GetScaleFactorOrOne(m_window);
}

void CWidgetRoot::SendNativeEvent(INativeEvent& event)
{
    SendNativeEventToWindow(m_window, event);
}

void CWidgetRoot::SetParent(IWidget* parent)
{
    // A null parent makes the desktop the new parent. Without a child window the call is dropped
    // and not remembered.
    if (m_window && IsChildWindow(m_window))
        Win::SetParent(m_window, parent ? parent->GetWindowHandle() : nullptr);
}

Containers::IConstValueIterator<IWidget*>* CWidgetRoot::CreateChildrenIterator(bool wrapForeign)
{
    // Allocated with new and not kept here, so the caller has to delete it.
    return new CWidgetIterator(this, wrapForeign);
}

void CWidgetRoot::PlaceAbove(IWidget* other)
{
    if (m_window && other && other->GetWindowHandle())
        PlaceWindowAbove(m_window, other->GetWindowHandle());
}

void CWidgetRoot::SendToBack()
{
    if (m_window)
        SendWindowToBack(m_window);
}

void CWidgetRoot::PlaceBelow(IWidget* other)
{
    if (m_window && other && other->GetWindowHandle())
        PlaceWindowAfter(m_window, other->GetWindowHandle());
}

Core::C2DPoint& CWidgetRoot::GetBounds(Core::C2DPoint& out) const
{
    out = m_window ? GetLogicalScreenPosition(m_window) : Core::C2DPoint();
    return out;
}

} // namespace Tessik::GUI
