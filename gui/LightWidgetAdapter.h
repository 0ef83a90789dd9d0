// The native widget that hosts one tree of light widgets: it keeps its window and the root in step
// (size, enabled state), paints the tree through the root's graphics, is transparent to the mouse where
// no light widget takes it, and routes its mouse and keyboard input to the light widget concerned,
// keeping the tree's focus, capture and hover.
#pragma once

#include "core/Command.h"
#include "core/Ownership.h"
#include "gui/LightWidget.h"
#include "gui/LightWidgetDragDrop.h"
#include "gui/NativeWidget.h"

namespace Tessik::GUI {

namespace Private {

// An event with no message behind it, for the focus notifications the host makes up.
class CDummyEvent : public virtual IEvent, public virtual INativeEvent
{
public:
    INativeEvent* GetNativeEvent() const override { return const_cast<CDummyEvent*>(this); }
    Win::UINT GetMessage() const override { return 0; }
    Win::WPARAM GetWParam() const override { return 0; }
    Win::LPARAM GetLParam() const override { return 0; }
    Win::HWND GetWindowHandle() const override { return nullptr; }
    Win::LRESULT GetResult() const override { return 0; }
    void SetResult(Win::LRESULT) override {}
};

} // namespace Private

// The deepest light widget under the point (in the widget's coordinates) that is shown, enabled and mouse
// sensitive (and, for focus, accepts focus); the child drawn last is tried first, and a point on a child's
// border line is outside it.
ILightWidget* FindMouseLightWidgetAt(ILightWidget& widget, const Core::C2DPoint& point);
ILightWidget* FindFocusLightWidgetAt(ILightWidget& widget, const Core::C2DPoint& point);

class CLightWidgetAdapter : public CWidget, public CWidgetEventsTarget
{
public:
    // The root is required.
    CLightWidgetAdapter(ILightWidget* root, bool owned);
    ~CLightWidgetAdapter() override;

    IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool Create(IWidget* parent) override;
    Graphics::I2DGraphics* GetGraphics() override { return m_root.GetObject()->GetGraphics(); }
    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }
    bool HitTestPoint(const Core::C2DPoint& point) override;
    void OnCaptureLost() override { m_inputManager.SetCaptureWidget(nullptr); }
    virtual ILightWidget* GetLightWidget() { return m_root.GetObject(); }

    void SetMouseSensitive(bool sensitive) override;
    bool IsMouseSensitive() const override;
    void SetCursor(const CWidgetCursor* cursor) override;
    // The cursor of the light widget under the mouse; null over none.
    const CWidgetCursor* GetCursor() const override;

    void OnSize(const ISizeEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnDestroy(const IEvent& event) override;

    // Drops focus and hover and removes every child of the root.
    void ClearTree();

    ILightWidget* GetHoverWidget() const { return m_mouseTarget.hover; }
    IInputManager& GetInputManager() { return m_inputManager; }

protected:
    bool DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred) override;
    bool TakesFocusOnPress(const IMouseEvent& press) override;

private:
    class CInputManager : public virtual IInputManager
    {
    public:
        explicit CInputManager(CLightWidgetAdapter& host) : m_host(host) {}
        ILightWidget* SetFocusedWidget(ILightWidget* widget) override;
        ILightWidget* GetFocusedWidget() const override { return m_focused; }
        bool ApplyAutoFocus() override;
        ILightWidget* SetCaptureWidget(ILightWidget* widget) override;
        ILightWidget* GetCaptureWidget() const override { return m_capture; }
        bool HasCapture(const ILightWidget* widget) const override { return widget && widget == m_capture; }
        // The host lists the tree's composite source while a widget has a drag source, and its composite
        // target while a type is registered; the host is told the target's types again at each change.
        void RegisterDragSource(bool add) override;
        void RegisterDropType(const char* type, bool add) override;
        void ForgetWidget(ILightWidget* widget) override;

        int GetDragSourceCount() const { return m_dragSources; }
        int GetDropTypeCount() const { return m_dropTypes; }
        CLightWidgetAdapterDragSource* GetDragSource() const { return m_dragSource.get(); }
        CLightWidgetAdapterDropTarget* GetDropTarget() const { return m_dropTarget.get(); }

    private:
        ILightWidget* m_focused = nullptr;
        ILightWidget* m_capture = nullptr;
        CLightWidgetAdapter& m_host;
        int m_dragSources = 0;
        int m_dropTypes = 0;
        std::unique_ptr<CLightWidgetAdapterDragSource> m_dragSource;
        std::unique_ptr<CLightWidgetAdapterDropTarget> m_dropTarget;
    };

    class CMouseTarget : public virtual IMouseTarget
    {
    public:
        explicit CMouseTarget(CLightWidgetAdapter& host) : m_host(host) {}
        void OnLeftButtonDown(const IMouseEvent& event) override { Press(event, &IMouseTarget::OnLeftButtonDown); }
        void OnLeftButtonUp(const IMouseEvent& event) override
        {
            Release(event, &IMouseTarget::OnLeftButtonUp, &IMouseTarget::OnLeftButtonClick);
        }
        void OnLeftButtonClick(const IMouseEvent&) override {}
        void OnLeftButtonDoubleClick(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override { Press(event, &IMouseTarget::OnRightButtonDown); }
        void OnRightButtonUp(const IMouseEvent& event) override
        {
            Release(event, &IMouseTarget::OnRightButtonUp, &IMouseTarget::OnRightButtonClick);
        }
        void OnRightButtonClick(const IMouseEvent&) override {}
        void OnRightButtonDoubleClick(const IMouseEvent& event) override;
        void OnMouseEnter(const IMouseEvent& event) override;
        void OnMouseMove(const IMouseEvent& event) override;
        void OnMouseHover(const IMouseEvent& event) override;
        void OnMouseLeave(const IEvent& event) override;
        bool OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

        ILightWidget* hover = nullptr;

    private:
        using Handler = void (IMouseTarget::*)(const IMouseEvent&);
        void Press(const IMouseEvent& event, Handler handler);
        void Release(const IMouseEvent& event, Handler release, Handler click);
        ILightWidget* Hit(const IMouseEvent& event) const;
        ILightWidget* CaptureOrHit(const IMouseEvent& event) const;
        static void Deliver(ILightWidget& widget, const IMouseEvent& event, Handler handler);
        // The translated position inside the widget's own shape.
        static bool InsideShape(ILightWidget& widget, const IMouseEvent& event);
        void FocusUnder(const IMouseEvent& event, bool autoFocusOnly);

        CLightWidgetAdapter& m_host;
    };

    class CKeyboardTarget : public virtual IKeyboardTarget
    {
    public:
        explicit CKeyboardTarget(CInputManager& manager) : m_manager(manager) {}
        void OnKeyDown(const IKeyEvent& event) override;
        void OnKeyUp(const IKeyEvent& event) override;
        void OnHotKey(const IHotKeyEvent& event) override;
        bool AcceptsKey(const IKeyEvent& event) override;
        void OnFocus(const IEvent& event) override;
        void OnLostFocus(const IEvent& event) override;

    private:
        CInputManager& m_manager;
    };

    void OnRootSizeChanged();
    void OnRootEnableChanged();

    Core::TOwnership<ILightWidget> m_root;
    CInputManager m_inputManager{*this};
    CMouseTarget m_mouseTarget{*this};
    CKeyboardTarget m_keyboardTarget{m_inputManager};
    Core::TCommand<CLightWidgetAdapter> m_sizeCommand;
    Core::TCommand<CLightWidgetAdapter> m_enableCommand;

public:
    int GetDragSourceCount() const { return m_inputManager.GetDragSourceCount(); }
};

} // namespace Tessik::GUI
