// Windowless (light) widgets: a tree of widgets without windows of their own, attached to one native
// widget, the host, which paints them, hit-tests them and routes its input to them. The base class
// keeps the tree, geometry, visibility, focus and pointer state, invalidation towards the host and the
// events skins observe; each concrete widget supplies the drawer of its content.
#pragma once

#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "datamodel/Value.h"
#include "gui/Cursor.h"
#include "gui/KeyEventsManager.h"
#include "gui/NativeTargets.h"
#include "gui/Widget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessik::Containers {

// Walks both ways: GoToFirst starts at the first value, GoToLast at the last.
template <class T>
class I2WaysIterator : public virtual IConstValueIterator<T>
{
public:
    virtual void GoToLast() = 0;
    virtual void GoToPrevious() = 0;
};

} // namespace Tessik::Containers

namespace Tessik::GUI {

class ILightWidget;

// The routing state of one tree: focus, capture, and the registrations of drag and drop.
class IInputManager
{
public:
    // Null clears the focus; answers the previous focused widget.
    virtual ILightWidget* SetFocusedWidget(ILightWidget* widget) = 0;
    virtual ILightWidget* GetFocusedWidget() const = 0;
    // Gives the focus to the auto-focus widget under the cursor.
    virtual bool ApplyAutoFocus() = 0;
    // The widget that receives every mouse event; null releases. Answers the previous one.
    virtual ILightWidget* SetCaptureWidget(ILightWidget* widget) = 0;
    virtual ILightWidget* GetCaptureWidget() const = 0;
    virtual bool HasCapture(const ILightWidget* widget) const = 0;
    virtual void RegisterDragSource(bool add) = 0;
    virtual void RegisterDropType(const char* type, bool add) = 0;
    // Drops every reference to a widget that leaves the tree; a focused one loses the focus.
    virtual void ForgetWidget(ILightWidget* widget) = 0;
    virtual ~IInputManager() = default;
};

class ILightWidget : public virtual IWidgetBase, public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
    enum EWidgetState
    {
        kWidgetStateDisabled = 0,
        kWidgetStateNormal = 1,
        kWidgetStateFocused = 2,
        kWidgetStateMouseOver = 3,
    };

    virtual IInputManager* GetHost() const = 0;
    // after: the sibling to stack above (null or not a child: on top).
    virtual void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) = 0;
    // Attaches a root; (null, null) detaches it.
    virtual void SetHost(IWidget* widget, IInputManager* manager) = 0;
    // The widget's top-left corner in screen coordinates.
    virtual Core::C2DPoint& GetHostPosition(Core::C2DPoint& out) const = 0;
    virtual Core::IEventProvider& GetShownChangedEvent() = 0;
    // Whether the widget does something with the wheel; one that does not leaves it to the window's parent.
    virtual bool TakesMouseWheel() = 0;
    virtual void NotifyShownChanged() = 0;
    virtual void NotifyAbsolutePositionChanged() = 0;
    virtual Core::IEventProvider& GetAbsolutePositionChangedEvent() = 0;
    // The light parent (IObject::GetParent gives the host's top-level window).
    virtual ILightWidget* GetParentWidget() const = 0;
    virtual void AddChild(ILightWidget* child, bool owned, ILightWidget* after) = 0;
    // Never deletes the child; true when the parent owned it (the caller owns it now).
    virtual bool RemoveChild(ILightWidget* child) = 0;
    virtual void RemoveAllChildren() = 0;
    // Bottom of the stacking order first; the caller deletes it.
    virtual Containers::I2WaysIterator<ILightWidget*>* CreateChildrenIterator() const = 0;
    virtual const Graphics::I2DGraphics* GetContentGraphics() const = 0;
    virtual Graphics::I2DGraphics* GetContentGraphics() = 0;
    // Draws the widget with its subtree.
    virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
    virtual Graphics::I2DGraphics* GetGraphics() = 0;
    virtual IKeyboardTarget* GetKeyboardTarget() = 0;
    virtual IMouseTarget* GetMouseTarget() = 0;
    virtual IDragDropSource* FindDragSource(const Core::C2DPoint& point) = 0;
    virtual IDragDropTarget* FindDropTarget(const Core::C2DPoint& point) = 0;
    virtual const Core::TIConstValue<EWidgetState>& GetWidgetState() const = 0;
    virtual void SetBuffered(bool buffered) = 0;
    virtual bool IsBuffered() const = 0;
    // Blend modes as the drawing surface numbers them; 2 is "over".
    virtual void SetDrawMode(int mode) = 0;
    virtual int GetDrawMode() const = 0;
    // The object that holds the widget's size, and the widget's enable interface.
    virtual Graphics::I2DSize& GetSizeObject() = 0;
    virtual Core::IEnable& GetEnable() = 0;
};

inline Core::C2DSize SizeOfLight(const ILightWidget& widget)
{
    Core::C2DSize size;
    return widget.GetSize(size);
}

inline Core::C2DPoint PositionOfLight(const ILightWidget& widget)
{
    Core::C2DPoint position;
    return widget.GetPosition(position);
}

// Anything the recursive graphics keeps of an offscreen buffer; made by the painter.
class ILightWidgetBuffer
{
public:
    virtual Core::C2DSize GetSize() const = 0;
    virtual ~ILightWidgetBuffer() = default;
};

class CLightWidget;

// Drawing a light widget with its subtree needs the drawing surface of the graphics layer above, which
// installs the painter; without one the tree draws nothing.
class ILightWidgetPainter
{
public:
    virtual void Draw(CLightWidget& widget, Graphics::IDrawSurface& surface) = 0;
    virtual void ExcludeOpaqueArea(CLightWidget& widget, Graphics::IDrawSurface& surface,
                                   const Core::C2DPoint& position, const Core::C2DRectangle& clip) = 0;
    virtual ~ILightWidgetPainter() = default;
};

// Not owned; null removes it. Answers the previous painter.
ILightWidgetPainter* SetLightWidgetPainter(ILightWidgetPainter* painter);
ILightWidgetPainter* GetLightWidgetPainter();

class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    // Every child is detached (and released from the input manager); owned ones are deleted.
    ~CLightWidget() override;
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;

    // IConstEnable, IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChanged; }
    void Enable(bool enable) override;

    // IConst2DSize, I2DSize: the size of the content graphics.
    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;

    // IObject
    Win::HWND GetParent() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    bool IsShown() const override;
    Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityChanged; }
    void SetPosition(const Core::C2DPoint& position) override;
    void Move(const Core::C2DPoint& offset) override;
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;
    void BringToFront() override;
    bool IsTransparent() const override;
    void SetFocus(bool focus) override;
    bool HasFocus() const override;
    Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChanged; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return static_cast<float>(m_opacity); }
    Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetUserInputEvent() override { return m_userInput; }

    // IWidgetBase
    void SetAcceptFocus(bool accept) override { m_acceptFocus = accept; }
    bool AcceptsFocus() const override { return m_acceptFocus; }
    void SetAutoFocus(bool autoFocus) override;
    bool HasAutoFocus() const override { return m_mouseTarget.autoFocus; }
    bool IsMouseOver() const override { return m_mouseTarget.mouseOver; }
    bool HasMouseCapture() const override;
    // Widget coordinates: inside the size and accepted by the content graphics.
    bool HitTest(const Core::C2DPoint& point) const override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMousePositionEvent() override { return m_hoverPosition; }
    Core::IEventProvider& GetMouseOverEvent() override { return m_mouseOverChanged; }
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseScreenPositionEvent() override { return m_movePosition; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDownEvent() override { return m_mouseButtons; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvent() override { return m_doubleClick; }
    Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() override { return m_wheel; }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool IsMouseSensitive() const override { return m_mouseSensitive; }
    KeyEventProvider& AddKeyPressedListener(IKeyEventFilter* filter) override;
    KeyEventProvider& AddKeyReleasedListener(IKeyEventFilter* filter) override;
    bool AddDragSource(IDragDropSource* source) override;
    bool RemoveDragSource(IDragDropSource* source) override;
    bool AddDropTarget(IDragDropTarget* target) override;
    bool RemoveDropTarget(IDragDropTarget* target) override;
    void Invalidate(const Core::C2DRectangle& rectangle) override { InvalidateArea(rectangle, true); }
    void InvalidateAll() override;
    void SetCursor(const CWidgetCursor* cursor) override;
    const CWidgetCursor* GetCursor() const override { return m_cursor.get(); }
    IWidget* GetRootWidget() override;
    Core::C2DPoint& GetAbsolutePosition(Core::C2DPoint& out) const override;
    Core::IEventProvider& GetAuxiliaryEvent() override { return m_absolutePositionChanged; }

    // ILightWidget
    IInputManager* GetHost() const override;
    void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) override;
    void SetHost(IWidget* widget, IInputManager* manager) override;
    Core::C2DPoint& GetHostPosition(Core::C2DPoint& out) const override;
    Core::IEventProvider& GetShownChangedEvent() override { return m_shownChanged; }
    void NotifyShownChanged() override;
    void NotifyAbsolutePositionChanged() override;
    Core::IEventProvider& GetAbsolutePositionChangedEvent() override { return m_absolutePositionChanged; }
    ILightWidget* GetParentWidget() const override { return m_parent; }
    void AddChild(ILightWidget* child, bool owned, ILightWidget* after) override;
    bool RemoveChild(ILightWidget* child) override;
    void RemoveAllChildren() override;
    Containers::I2WaysIterator<ILightWidget*>* CreateChildrenIterator() const override;
    const Graphics::I2DGraphics* GetContentGraphics() const override
    {
        return const_cast<CLightWidget*>(this)->GetWidgetGraphics();
    }
    Graphics::I2DGraphics* GetContentGraphics() override { return GetWidgetGraphics(); }
    // The concrete widget's drawer.
    virtual Graphics::I2DGraphics* GetWidgetGraphics() = 0;
    const Graphics::I2DGraphics* GetGraphics() const override { return &m_recursiveGraphics; }
    Graphics::I2DGraphics* GetGraphics() override { return &m_recursiveGraphics; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardTarget; }
    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
    IDragDropSource* FindDragSource(const Core::C2DPoint& point) override;
    IDragDropTarget* FindDropTarget(const Core::C2DPoint& point) override;
    const Core::TIConstValue<EWidgetState>& GetWidgetState() const override { return m_state; }
    void SetBuffered(bool buffered) override;
    bool IsBuffered() const override { return m_recursiveGraphics.buffered; }
    void SetDrawMode(int mode) override;
    int GetDrawMode() const override { return m_drawMode; }
    Graphics::I2DSize& GetSizeObject() override { return *this; }
    Core::IEnable& GetEnable() override { return *this; }

    virtual Core::IEventProvider& GetInvalidatedEvent() { return m_invalidated; }
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidatedAreaEvent() { return m_invalidatedArea; }
    // Where the widget's owner plugs in its own keyboard and mouse handling (the holders' delegates).
    virtual CKeyboardTarget& GetUserKeyboardTarget() { return m_userKeyboardTarget; }
    virtual CMouseTarget& GetUserMouseTarget() { return m_userMouseTarget; }
    // A mouse handling of its own or its owner's, or a listener of the wheel.
    bool TakesMouseWheel() override
    {
        return GetMouseTarget() != &m_mouseTarget || &GetUserMouseTarget() != &m_userMouseTarget ||
               m_userMouseTarget.GetDelegate() != nullptr || m_wheel.HasListeners();
    }

    // The painter's view of the recursive graphics.
    bool HasBuffer() const { return m_recursiveGraphics.buffer != nullptr; }
    ILightWidgetBuffer* GetBuffer() { return m_recursiveGraphics.buffer.get(); }
    void SetBuffer(std::unique_ptr<ILightWidgetBuffer> buffer) { m_recursiveGraphics.buffer = std::move(buffer); }
    bool IsBufferDirty() const { return m_recursiveGraphics.dirty; }
    void SetBufferDirty(bool dirty) { m_recursiveGraphics.dirty = dirty; }
    bool HasChildren() const { return !m_children.empty(); }
    double GetExactOpacity() const { return m_opacity; }
    // Each invalidation that reaches the widget, its own or one of its subtree's, gives it a new serial,
    // unique among all widgets; the own serial changes only with the widget's own. A painter's cache of
    // what the widget drew holds while the serials it was made at do.
    std::uint64_t GetChangeSerial() const { return m_changeSerial; }
    std::uint64_t GetOwnChangeSerial() const { return m_ownChangeSerial; }
    // What the painter keeps of the bottom of the widget's drawing from paint to paint.
    ILightWidgetBuffer* GetBackdrop() { return m_recursiveGraphics.backdrop.get(); }
    void SetBackdrop(std::unique_ptr<ILightWidgetBuffer> backdrop)
    {
        m_recursiveGraphics.backdrop = std::move(backdrop);
    }

protected:
    // Concrete widgets connect once their content graphics exists and disconnect before it dies.
    void ConnectGraphics();
    void DisconnectGraphics();
    void InvalidateArea(const Core::C2DRectangle& rectangle, bool notify) { InvalidateArea(rectangle, notify, false); }
    void InvalidateOwnArea();
    void UpdateWidgetState();
    void OnGraphicsSizeChanged();

private:
    class CLightMouseTarget : public virtual IMouseTarget
    {
    public:
        explicit CLightMouseTarget(CLightWidget& widget) : m_widget(widget) {}
        void OnLeftButtonDown(const IMouseEvent& event) override;
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnLeftButtonClick(const IMouseEvent& event) override;
        void OnLeftButtonDoubleClick(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override;
        void OnRightButtonUp(const IMouseEvent& event) override;
        void OnRightButtonClick(const IMouseEvent& event) override;
        void OnRightButtonDoubleClick(const IMouseEvent& event) override;
        void OnMouseEnter(const IMouseEvent& event) override;
        void OnMouseMove(const IMouseEvent& event) override;
        void OnMouseHover(const IMouseEvent& event) override;
        void OnMouseLeave(const IEvent& event) override;
        bool OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

        bool mouseOver = false;
        bool autoFocus = false;

    private:
        void Press(const IMouseEvent& event, void (IMouseTarget::*user)(const IMouseEvent&));
        // The user target, the input event, and the buttons event when asked.
        void Pass(const IMouseEvent& event, void (IMouseTarget::*user)(const IMouseEvent&), bool buttons);
        CLightWidget& m_widget;
    };

    class CLightKeyboardTarget : public virtual IKeyboardTarget
    {
    public:
        explicit CLightKeyboardTarget(CLightWidget& widget) : m_widget(widget) {}
        void OnKeyDown(const IKeyEvent& event) override;
        void OnKeyUp(const IKeyEvent& event) override;
        void OnHotKey(const IHotKeyEvent& event) override;
        bool AcceptsKey(const IKeyEvent& event) override;
        void OnFocus(const IEvent& event) override;
        void OnLostFocus(const IEvent& event) override;

    private:
        CLightWidget& m_widget;
    };

    class CRecursiveGraphics : public virtual Graphics::I2DGraphics
    {
    public:
        explicit CRecursiveGraphics(CLightWidget& owner);
        ~CRecursiveGraphics() override;
        CRecursiveGraphics(const CRecursiveGraphics&) = delete;
        CRecursiveGraphics& operator=(const CRecursiveGraphics&) = delete;

        void Draw(Graphics::IDrawSurface& surface) override;
        bool HitTest(const Core::C2DPoint& point) const override;
        bool SetOpacity(double opacity) override;
        Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_redraw; }
        bool IsTransparent() const override;
        void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& position,
                               const Core::C2DRectangle& clip) override;
        void SetScaleFactor(double factor) override;
        Core::C2DSize& GetSize(Core::C2DSize& out) const override { return m_owner.GetSize(out); }
        Core::IEventProvider& GetSizeChangedEvent() override { return m_owner.GetSizeChangedEvent(); }
        void SetSize(const Core::C2DSize& size) override { m_owner.SetSize(size); }

        bool buffered = false;
        std::unique_ptr<ILightWidgetBuffer> buffer;
        std::unique_ptr<ILightWidgetBuffer> backdrop;
        bool dirty = true;

    private:
        void OnWidgetInvalidated(const Core::C2DRectangle& rectangle);

        CLightWidget& m_owner;
        Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
        Core::TArgCommand<CRecursiveGraphics, const Core::C2DRectangle&> m_listener;
    };

    struct Child
    {
        ILightWidget* widget;
        // Set when this widget keeps the child.
        std::unique_ptr<ILightWidget> owned;
    };

    // Hands the widget's drag-source registration to another input manager.
    void MoveRegistrations(IInputManager* from, IInputManager* to);
    void PassScaleFactor(IWidget* previousRoot);
    void FireUserInput(const IEvent& event) { m_userInput.Notify(event); }
    int FindChild(const ILightWidget* child) const;
    void InvalidateArea(const Core::C2DRectangle& rectangle, bool notify, bool fromChild);

    std::vector<Child> m_children;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseSensitive = true;
    Core::C2DPoint m_position;
    double m_opacity = 1.0;
    int m_drawMode = 2;
    Core::TValue<EWidgetState> m_state;
    std::unique_ptr<CWidgetCursor> m_cursor;
    ILightWidget* m_parent = nullptr;
    IWidget* m_hostWidget = nullptr;
    IInputManager* m_inputManager = nullptr;
    Core::CEventProvider m_visibilityChanged;
    Core::CEventProvider m_enableChanged;
    Core::CEventProvider m_positionChanged;
    Core::CEventProvider m_invalidated;
    Core::CEventProvider m_sizeChanged;
    Core::CEventProvider m_mouseOverChanged;
    Core::CEventProvider m_focusChanged;
    Core::CEventProvider m_opacityChanged;
    Core::CEventProvider m_absolutePositionChanged;
    Core::CEventProvider m_shownChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidatedArea;
    Core::TArgEventProvider<const Core::C2DPoint&> m_hoverPosition;
    Core::TArgEventProvider<const Core::C2DPoint&> m_movePosition;
    Core::TArgEventProvider<const IMouseEvent&> m_mouseButtons;
    Core::TArgEventProvider<const IMouseEvent&> m_doubleClick;
    Core::TArgEventProvider<const IMouseWheelEvent&> m_wheel;
    Core::TArgEventProvider<const IEvent&> m_userInput;
    CKeyEventsManager m_keyPressed;
    CKeyEventsManager m_keyReleased;
    CKeyboardTarget m_userKeyboardTarget;
    CMouseTarget m_userMouseTarget;
    CLightMouseTarget m_mouseTarget{*this};
    CLightKeyboardTarget m_keyboardTarget{*this};
    CRecursiveGraphics m_recursiveGraphics{*this};
    bool m_acceptFocus = true;
    Core::TArgCommand<IWidgetBase, const Core::C2DRectangle&> m_invalidateCommand;
    Core::TCommand<CLightWidget> m_sizeCommand;
    Core::C2DSize m_lastSize;
    std::vector<IDragDropSource*> m_dragSources;
    std::vector<IDragDropTarget*> m_dropTargets;
    bool m_childrenGuard = false;
    std::uint64_t m_changeSerial;
    std::uint64_t m_ownChangeSerial;
};

namespace LightWidgets {

// Shows any drawer it is given.
class CGraphicsLightWidget : public CLightWidget
{
public:
    CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned);
    ~CGraphicsLightWidget() override;
    Graphics::I2DGraphics* GetWidgetGraphics() override { return m_graphics.GetObject(); }

private:
    Core::TOwnership<Graphics::I2DGraphics> m_graphics;
};

} // namespace LightWidgets

} // namespace Tessik::GUI
