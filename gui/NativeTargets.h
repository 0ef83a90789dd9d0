// The default input and window-event targets of a native widget: each gives the event's message back
// to the widget's own window procedure, so a wrapped system control keeps its behaviour, and the
// keyboard target decides from the control's dialog code whether it wants a key. Beside them the
// forwarding holders owners plug their own targets into, and the process-wide accelerator registry.
#pragma once

#include "core/Command.h"
#include "gui/InputTargets.h"
#include "gui/Widget.h"
#include "platform/win/Keyboard.h"

#include <vector>

namespace Tessik::GUI {

class CNativeKeyboardTarget : public virtual IKeyboardTarget
{
public:
    explicit CNativeKeyboardTarget(IWindowProc* windowProc) : m_windowProc(windowProc) {}
    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    bool AcceptsKey(const IKeyEvent& event) override;
    void OnFocus(const IEvent& event) override;
    void OnLostFocus(const IEvent& event) override;

private:
    void Pass(const IEvent& event);
    IWindowProc* m_windowProc;
};

// Whether a control with the dialog code wants the key of the kind.
bool DialogCodeAcceptsKey(Win::LRESULT dialogCode, Keys::EVirtualKey key);

class CNativeMouseTarget : public virtual IMouseTarget
{
public:
    explicit CNativeMouseTarget(IWindowProc* windowProc) : m_windowProc(windowProc) {}
    void OnLeftButtonDown(const IMouseEvent& event) override { Pass(event); }
    void OnLeftButtonUp(const IMouseEvent& event) override { Pass(event); }
    // Clicks and the entry are the framework's own: no message to pass on.
    void OnLeftButtonClick(const IMouseEvent&) override {}
    void OnLeftButtonDoubleClick(const IMouseEvent& event) override { Pass(event); }
    void OnRightButtonDown(const IMouseEvent& event) override { Pass(event); }
    void OnRightButtonUp(const IMouseEvent& event) override { Pass(event); }
    void OnRightButtonClick(const IMouseEvent&) override {}
    void OnRightButtonDoubleClick(const IMouseEvent& event) override { Pass(event); }
    void OnMouseEnter(const IMouseEvent&) override {}
    void OnMouseMove(const IMouseEvent& event) override { Pass(event); }
    void OnMouseHover(const IMouseEvent& event) override { Pass(event); }
    void OnMouseLeave(const IEvent& event) override { Pass(event); }
    bool OnMouseDrag(const IMouseEvent&) override { return false; }
    void OnMouseWheel(const IMouseWheelEvent& event) override { Pass(event); }

private:
    void Pass(const IEvent& event);
    IWindowProc* m_windowProc;
};

class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget
{
public:
    explicit CNativeWidgetEventsHandler(IWindowProc* windowProc) : m_windowProc(windowProc) {}
    void OnSize(const ISizeEvent& event) override { Pass(event); }
    void OnMove(const IPositionEvent& event) override { Pass(event); }
    void OnEnable(const IEnableEvent& event) override { Pass(event); }
    void OnOtherEvent(const IEvent& event) override { Pass(event); }
    bool OnCreate(const IWindowCreateEvent&) override { return true; }
    void OnDestroy(const IEvent& event) override { Pass(event); }
    void OnTopLevelChanged(const IEvent&) override {}

private:
    void Pass(const IEvent& event);
    IWindowProc* m_windowProc;
};

// Forwards every handler to another events target (never null).
class CWidgetEventsTarget : public virtual IWidgetEventsTarget
{
public:
    explicit CWidgetEventsTarget(IWidgetEventsTarget* next) : m_next(next) {}
    void OnSize(const ISizeEvent& event) override { m_next->OnSize(event); }
    void OnMove(const IPositionEvent& event) override { m_next->OnMove(event); }
    void OnEnable(const IEnableEvent& event) override { m_next->OnEnable(event); }
    void OnOtherEvent(const IEvent& event) override { m_next->OnOtherEvent(event); }
    bool OnCreate(const IWindowCreateEvent& event) override { return m_next->OnCreate(event); }
    void OnDestroy(const IEvent& event) override { m_next->OnDestroy(event); }
    void OnTopLevelChanged(const IEvent& event) override { m_next->OnTopLevelChanged(event); }

private:
    IWidgetEventsTarget* m_next;
};

// Holders whose delegate (not owned, may be null) an owner sets.
class CMouseTarget : public virtual IMouseTarget
{
public:
    explicit CMouseTarget(IMouseTarget* delegate = nullptr) : m_delegate(delegate) {}
    void SetDelegate(IMouseTarget* delegate) { m_delegate = delegate; }
    IMouseTarget* GetDelegate() const { return m_delegate; }
    void OnLeftButtonDown(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnLeftButtonDown(event);
    }
    void OnLeftButtonUp(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnLeftButtonUp(event);
    }
    void OnLeftButtonClick(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnLeftButtonClick(event);
    }
    void OnLeftButtonDoubleClick(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnLeftButtonDoubleClick(event);
    }
    void OnRightButtonDown(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnRightButtonDown(event);
    }
    void OnRightButtonUp(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnRightButtonUp(event);
    }
    void OnRightButtonClick(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnRightButtonClick(event);
    }
    void OnRightButtonDoubleClick(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnRightButtonDoubleClick(event);
    }
    void OnMouseEnter(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnMouseEnter(event);
    }
    void OnMouseMove(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnMouseMove(event);
    }
    void OnMouseHover(const IMouseEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnMouseHover(event);
    }
    void OnMouseLeave(const IEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnMouseLeave(event);
    }
    bool OnMouseDrag(const IMouseEvent& event) override { return m_delegate && m_delegate->OnMouseDrag(event); }
    void OnMouseWheel(const IMouseWheelEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnMouseWheel(event);
    }

private:
    IMouseTarget* m_delegate;
};

class CKeyboardTarget : public virtual IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IKeyboardTarget* delegate = nullptr) : m_delegate(delegate) {}
    void SetDelegate(IKeyboardTarget* delegate) { m_delegate = delegate; }
    IKeyboardTarget* GetDelegate() const { return m_delegate; }
    void OnKeyDown(const IKeyEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnKeyDown(event);
    }
    void OnKeyUp(const IKeyEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnKeyUp(event);
    }
    void OnHotKey(const IHotKeyEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnHotKey(event);
    }
    bool AcceptsKey(const IKeyEvent& event) override { return m_delegate && m_delegate->AcceptsKey(event); }
    void OnFocus(const IEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnFocus(event);
    }
    void OnLostFocus(const IEvent& event) override
    {
        if (m_delegate)
            m_delegate->OnLostFocus(event);
    }

private:
    IKeyboardTarget* m_delegate;
};

// Control+key accelerators of framework windows. Identifiers are 16200 plus the index an entry got;
// a removed entry leaves its place empty, so identifiers are never reused.
class CAcceleratorRegistry
{
public:
    static constexpr Win::WORD kFirstIdentifier = 16200;

    CAcceleratorRegistry() = default;
    ~CAcceleratorRegistry();
    CAcceleratorRegistry(const CAcceleratorRegistry&) = delete;
    CAcceleratorRegistry& operator=(const CAcceleratorRegistry&) = delete;

    // The command is not owned. 0 when no identifier is left.
    Win::WORD AddAccelerator(char character, Core::ICommand* command);
    void RemoveAccelerator(Win::WORD identifier);
    // True when it ran a command.
    bool DispatchCommand(Win::WORD identifier);
    Win::HACCEL GetTable() const { return m_table; }

    // The process's registry (not owned; null: none, the plug-in's case); returns the previous one.
    static CAcceleratorRegistry* Install(CAcceleratorRegistry* registry);
    static CAcceleratorRegistry* GetInstance();

private:
    void Rebuild();

    std::vector<Core::ICommand*> m_commands;
    std::vector<Win::ACCEL> m_entries;
    std::vector<bool> m_used;
    Win::HACCEL m_table = nullptr;
};

// The accelerator notification of WM_COMMAND and WM_SYSCOMMAND (lParam 0, HIWORD(wParam) 1) handed to
// the installed registry; true when it ran a command.
bool DispatchAccelerator(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam);

} // namespace Tessik::GUI
