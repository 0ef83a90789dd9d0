// The interfaces of every native widget: the object state a layout or a skin sets (size, position,
// visibility, enabled state, opacity, focus), the widget's input events, its system window and its
// place among the windows. Geometry is logical pixels (96 per inch); a widget takes every setting
// before its window exists.
#pragma once

#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "core/Iterator.h"
#include "datamodel/2DGraphics.h"
#include "gui/Events.h"
#include "platform/win/Types.h"

namespace Tessik::System {
class ITimerProvider;
class IThreadInvoker;
} // namespace Tessik::System

namespace Tessik::GUI {

class CWidgetCursor;
class IDragDropSource;
class IDragDropTarget;
class IWidget;

using KeyEventProvider = Core::TIArgEventProvider<const IKeyEvent&>;

class IObject
{
public:
    // The top-level window that contains the object; null without a window.
    virtual Win::HWND GetParent() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // The stored flag.
    virtual bool IsVisible() const = 0;
    // Whether it really is on screen (its window and every parent visible).
    virtual bool IsShown() const = 0;
    virtual Core::IEventProvider& GetVisibilityChangedEvent() = 0;
    // Relative to the logical parent, or to the parent window when there is none.
    virtual void SetPosition(const Core::C2DPoint& position) = 0;
    virtual void Move(const Core::C2DPoint& offset) = 0;
    virtual Core::C2DPoint& GetPosition(Core::C2DPoint& out) const = 0;
    virtual void BringToFront() = 0;
    virtual bool IsTransparent() const = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() const = 0;
    virtual Core::IEventProvider& GetFocusChangedEvent() = 0;
    // Clamped to [0, 1]; not a number counts as 1.
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
    // Every input event, after it was handled.
    virtual Core::TIArgEventProvider<const IEvent&>& GetUserInputEvent() = 0;
    virtual ~IObject() = default;
};

class IWidgetBase : public virtual IObject
{
public:
    virtual void SetAcceptFocus(bool accept) = 0;
    virtual bool AcceptsFocus() const = 0;
    // Take the focus when the mouse moves over the widget.
    virtual void SetAutoFocus(bool autoFocus) = 0;
    virtual bool HasAutoFocus() const = 0;
    virtual bool IsMouseOver() const = 0;
    virtual bool HasMouseCapture() const = 0;
    // Whether the point (client coordinates) belongs to the widget for the mouse.
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMousePositionEvent() = 0;
    virtual Core::IEventProvider& GetMouseOverEvent() = 0;
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseScreenPositionEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDownEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() = 0;
    virtual void SetMouseSensitive(bool sensitive) = 0;
    virtual bool IsMouseSensitive() const = 0;
    // The event of the filter (null: every key); the same filter always gets the same event.
    virtual KeyEventProvider& AddKeyPressedListener(IKeyEventFilter* filter) = 0;
    virtual KeyEventProvider& AddKeyReleasedListener(IKeyEventFilter* filter) = 0;
    // Each answers whether the list changed.
    virtual bool AddDragSource(IDragDropSource* source) = 0;
    virtual bool RemoveDragSource(IDragDropSource* source) = 0;
    virtual bool AddDropTarget(IDragDropTarget* target) = 0;
    virtual bool RemoveDropTarget(IDragDropTarget* target) = 0;
    // Logical client coordinates.
    virtual void Invalidate(const Core::C2DRectangle& rectangle) = 0;
    virtual void InvalidateAll() = 0;
    // Keeps a copy; null shows none of its own.
    virtual void SetCursor(const CWidgetCursor* cursor) = 0;
    virtual const CWidgetCursor* GetCursor() const = 0;
    // The widget of the parent window (an adapter for a foreign one); null for a top-level window.
    virtual IWidget* GetRootWidget() = 0;
    // The position in the host window, through every logical parent.
    virtual Core::C2DPoint& GetAbsolutePosition(Core::C2DPoint& out) const = 0;
    virtual Core::IEventProvider& GetAuxiliaryEvent() = 0;
};

class ISystemObjectDestroy
{
public:
    virtual void Destroy() = 0;
    virtual ~ISystemObjectDestroy() = default;
};

class ISystemObject : public virtual ISystemObjectDestroy
{
public:
    virtual Core::IEventProvider& GetCreatedEvent() = 0;
    virtual Core::IEventProvider& GetDestroyedEvent() = 0;
    virtual bool IsCreated() const = 0;
    // The client size: the widget's size less its window's frame.
    virtual Core::C2DSize& GetSystemPosition(Core::C2DSize& out) const = 0;
    // The client area in the widget's own outer coordinates.
    virtual Core::C2DRectangle& GetSystemRectangle(Core::C2DRectangle& out) const = 0;
    virtual System::ITimerProvider& GetTimerProvider() = 0;
    virtual System::IThreadInvoker& GetThreadInvoker() = 0;
    // The window's DPI / 96; 1.0 without a window.
    virtual double GetScaleFactor() const = 0;
    // Sends the event's message to the window and stores the answer in it.
    virtual void SendNativeEvent(INativeEvent& event) = 0;
};

class IWidget : public virtual Core::IEnable,
                public virtual Graphics::I2DSize,
                public virtual IWidgetBase,
                public virtual ISystemObject
{
public:
    virtual Win::HWND GetWindowHandle() const = 0;
    // Device pixels of the window; with includeOpaqueChildren every visible child repaints its part,
    // else only the transparent ones.
    virtual void InvalidateRectangle(const Core::C2DRectangle& rectangle, bool includeOpaqueChildren) = 0;
    virtual void SetParent(IWidget* parent) = 0;
    // The child windows as widgets, bottom of the z-order first; with wrapForeign a window of other
    // code gets an adapter. The caller deletes the iterator.
    virtual Containers::IConstValueIterator<IWidget*>* CreateChildrenIterator(bool wrapForeign) = 0;
    virtual void PlaceAbove(IWidget* other) = 0;
    virtual void SendToBack() = 0;
    virtual void PlaceBelow(IWidget* other) = 0;
    virtual bool IsTabStop() const = 0;
    virtual void SetTabStop(bool tabStop) = 0;
    // The screen position of the window's top-left corner.
    virtual Core::C2DPoint& GetBounds(Core::C2DPoint& out) const = 0;
    virtual Core::IEventProvider& GetTopLevelChangedEvent() = 0;
    virtual void SetPaintOnErase(bool paintOnErase) = 0;
    // 0 direct, 1 off-screen bitmap, 2 24-bit DIB.
    virtual void SetBufferMode(int mode) = 0;
    // Invalidations also post one update of the window.
    virtual void SetAsyncUpdate(bool async) = 0;
    virtual Graphics::I2DDrawer* GetRecursiveDrawer() = 0;
};

// Default processing of a message: the window procedure the widget subclassed.
class IWindowProc
{
public:
    // Stores the answer in the event and returns it.
    virtual Win::LRESULT WindowProc(INativeEvent& event) = 0;
    virtual ~IWindowProc() = default;
};

} // namespace Tessik::GUI
