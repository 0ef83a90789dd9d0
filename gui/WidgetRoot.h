// The root of every native widget (a widget with a window of its own): its state in logical pixels,
// so that it can be configured before its window exists, and every event provider the message
// handling fires. Once the window exists, the setters also act on it.
#pragma once

#include "core/EventProvider.h"
#include "gui/KeyEventsManager.h"
#include "gui/Widget.h"

#include <memory>

namespace Tessik::GUI {

// The getters of size, position, visibility and enabling answer from the fields, not from the
// window. When the window changes on its own, the message handling of a derived class therefore
// has to update these fields and fire the matching providers.
class CWidgetRoot : public virtual IWidget, public virtual IWindowProc
{
public:
    CWidgetRoot();
    ~CWidgetRoot() override;
    // The window handle, the cursor and the listeners belong to one object; a copy would be a
    // second widget on the same window.
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;

    // IConstEnable, IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableEvent; }
    void Enable(bool enable) override;

    // IConst2DSize, I2DSize
    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    // SetSize does not notify this provider itself, so a size set before the window exists raises
    // no event.
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChangedEvent; }
    void SetSize(const Core::C2DSize& size) override;

    // IObject
    Win::HWND GetParent() const override;
    void SetVisible(bool visible) override;
    // The requested state. With an ancestor hidden it can be true while IsShown, which asks the
    // window, gives false.
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityEvent; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DPoint& offset) override;
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;
    void BringToFront() override;
    bool IsTransparent() const override { return false; }
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusChangedEvent() override { return m_focusEvent; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityEvent; }
    Core::TIArgEventProvider<const IEvent&>& GetUserInputEvent() override { return m_nativeEventEvent; }

    // IWidgetBase
    void SetAcceptFocus(bool accept) override { m_acceptFocus = accept; }
    // A flag only: SetFocus does not look at it before it gives the window the focus.
    bool AcceptsFocus() const override { return m_acceptFocus; }
    void SetAutoFocus(bool autoFocus) override { m_autoFocus = autoFocus; }
    bool HasAutoFocus() const override { return m_autoFocus; }
    bool IsMouseOver() const override { return m_mouseOver; }
    bool HitTest(const Core::C2DPoint& point) const override;
    // The field names differ from the getters here: this one gives m_hoverEvent and
    // GetMouseScreenPositionEvent gives m_moveEvent, so code that fires a provider has to check
    // which getter exposes it.
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMousePositionEvent() override { return m_hoverEvent; }
    Core::IEventProvider& GetMouseOverEvent() override { return m_mouseOverEvent; }
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseScreenPositionEvent() override { return m_moveEvent; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDownEvent() override { return m_buttonEvent; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvent() override { return m_doubleClickEvent; }
    Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() override { return m_wheelEvent; }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool IsMouseSensitive() const override { return m_mouseSensitive; }
    KeyEventProvider& AddKeyPressedListener(IKeyEventFilter* filter) override;
    KeyEventProvider& AddKeyReleasedListener(IKeyEventFilter* filter) override;
    void InvalidateAll() override;
    void SetCursor(const CWidgetCursor* cursor) override;
    // The pointer belongs to the widget and is valid until the next SetCursor; null means that no
    // cursor is set.
    const CWidgetCursor* GetCursor() const override { return m_cursor.get(); }
    // The widget of the direct parent window, one level up; null for a top-level window.
    IWidget* GetRootWidget() override;
    Core::C2DPoint& GetAbsolutePosition(Core::C2DPoint& out) const override;
    Core::IEventProvider& GetAuxiliaryEvent() override { return m_auxiliaryEvent; }

    // ISystemObjectDestroy, ISystemObject
    void Destroy() override;
    Core::IEventProvider& GetCreatedEvent() override { return m_createdEvent; }
    Core::IEventProvider& GetDestroyedEvent() override { return m_destroyedEvent; }
    bool IsCreated() const override { return m_window != nullptr; }
    Core::C2DSize& GetSystemPosition(Core::C2DSize& out) const override;
    Core::C2DRectangle& GetSystemRectangle(Core::C2DRectangle& out) const override;
    double GetScaleFactor() const override;
    void SendNativeEvent(INativeEvent& event) override;

    // IWidget
    Win::HWND GetWindowHandle() const override { return m_window; }
    void SetParent(IWidget* parent) override;
    Containers::IConstValueIterator<IWidget*>* CreateChildrenIterator(bool wrapForeign) override;
    void PlaceAbove(IWidget* other) override;
    void SendToBack() override;
    void PlaceBelow(IWidget* other) override;
    // Only a point: the window's position on the screen in logical pixels, or (0, 0) without a
    // window.
    Core::C2DPoint& GetBounds(Core::C2DPoint& out) const override;
    Core::IEventProvider& GetTopLevelChangedEvent() override { return m_topLevelChangedEvent; }

    virtual Core::IEventProvider& GetNativeSizeEvent() { return m_nativeSizeEvent; }
    virtual Core::IEventProvider& GetDestructionEvent() { return m_destructionEvent; }

    // The logical parent: a windowless widget the window was created inside.
    IWidgetBase* GetLogicalParent() const { return m_logicalParent; }
    // Only records the pointer: a window already placed is not moved by this call. The widget
    // itself must not be passed, as GetAbsolutePosition would then recurse without end.
    void SetLogicalParent(IWidgetBase* parent) { m_logicalParent = parent; }
    // The position relative to the logical parent of an absolute one.
    Core::C2DPoint& ToParentRelativePosition(Core::C2DPoint& out, const Core::C2DPoint& position) const;

protected:
    // Stores an opacity clamped to [0, 1] (not a number: 1); true when it changed.
    static float ClampOpacity(float opacity);
    void StoreOpacity(float opacity);

    // Null while there is no window. This class never creates one: a derived class sets the
    // handle.
    Win::HWND m_window = nullptr;
    std::unique_ptr<CWidgetCursor> m_cursor;
    Core::CEventProvider m_mouseOverEvent;
    bool m_mouseOver = false;
    Core::CEventProvider m_createdEvent;
    Core::CEventProvider m_destroyedEvent;
    Core::CEventProvider m_destructionEvent;
    Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_nativeSizeEvent;
    Core::CEventProvider m_focusEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> m_hoverEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> m_moveEvent;
    Core::TArgEventProvider<const IMouseEvent&> m_buttonEvent;
    Core::TArgEventProvider<const IMouseEvent&> m_doubleClickEvent;
    Core::TArgEventProvider<const IMouseWheelEvent&> m_wheelEvent;
    Core::TArgEventProvider<const IEvent&> m_nativeEventEvent;
    Core::CEventProvider m_opacityEvent;
    Core::CEventProvider m_enableEvent;
    Core::CEventProvider m_visibilityEvent;
    Core::CEventProvider m_auxiliaryEvent;
    Core::CEventProvider m_topLevelChangedEvent;
    // Presses and releases have separate managers, so a filter added to one is unknown to the
    // other.
    CKeyEventsManager m_keyPressedManager;
    CKeyEventsManager m_keyReleasedManager;
    bool m_enabled = true;
    Core::C2DSize m_size;
    // Kept apart from m_size, which WM_SIZE overwrites with a measured value during a resize;
    // SetSize restores m_size from here.
    Core::C2DSize m_requestedSize;
    // Starts true, so SetVisible(true) on a new widget returns early without an event. Before the
    // window exists, SetVisible(false) only records the state and notifies.
    bool m_visible = true;
    // Relative to the logical parent, so a child window's own position differs from it by that
    // parent's absolute position.
    Core::C2DPoint m_position;
    // As it starts at 1, SetOpacity(1.5) on a new widget clamps to 1, finds no change and notifies
    // nobody.
    float m_opacity = 1.0f;
    bool m_mouseSensitive = true;
    bool m_autoFocus = false;
    bool m_acceptFocus = true;
    // Not owned. It must outlive this widget or be reset first, since SetPosition and
    // GetAbsolutePosition call into it.
    IWidgetBase* m_logicalParent = nullptr;
};

} // namespace Tessik::GUI
