// The receivers a native widget routes its window's input and window events to. A target that wants
// the window procedure to answer something sets the native event's result.
#pragma once

#include "gui/Events.h"

namespace Tessik::GUI {

class IMouseTarget
{
public:
    virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonClick(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
    virtual void OnRightButtonClick(const IMouseEvent& event) = 0;
    virtual void OnRightButtonDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnMouseEnter(const IMouseEvent& event) = 0;
    virtual void OnMouseMove(const IMouseEvent& event) = 0;
    virtual void OnMouseHover(const IMouseEvent& event) = 0;
    virtual void OnMouseLeave(const IEvent& event) = 0;
    // True when the target handled the drag itself; false lets the host start drag and drop.
    virtual bool OnMouseDrag(const IMouseEvent& event) = 0;
    virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
    virtual ~IMouseTarget() = default;
};

class IKeyboardTarget
{
public:
    virtual void OnKeyDown(const IKeyEvent& event) = 0;
    virtual void OnKeyUp(const IKeyEvent& event) = 0;
    virtual void OnHotKey(const IHotKeyEvent& event) = 0;
    // Asked before a key is delivered: true when the target wants it.
    virtual bool AcceptsKey(const IKeyEvent& event) = 0;
    virtual void OnFocus(const IEvent& event) = 0;
    virtual void OnLostFocus(const IEvent& event) = 0;
    virtual ~IKeyboardTarget() = default;
};

class IWidgetBaseEventsTarget
{
public:
    virtual void OnSize(const ISizeEvent& event) = 0;
    virtual void OnMove(const IPositionEvent& event) = 0;
    virtual void OnEnable(const IEnableEvent& event) = 0;
    // Any other window event the widget hands on (its native event).
    virtual void OnOtherEvent(const IEvent& event) = 0;
    virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
    // False aborts the creation of the window (the create message answers -1).
    virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
    virtual void OnDestroy(const IEvent& event) = 0;
    // The top-level window that contains the widget changed.
    virtual void OnTopLevelChanged(const IEvent& event) = 0;
};

} // namespace Tessik::GUI
