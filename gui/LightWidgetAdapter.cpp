/*
 * Hosts a tree of light widgets in one native child window and routes the window's input into the
 * tree. A mouse event goes to the widget holding the capture or else to the one found by a search
 * from the root, with its position shifted into that widget's coordinates, while keys go to the
 * focused widget. Focus and capture live in the input manager and hover in the mouse target, as
 * raw pointers into the tree, so a subtree that leaves must first be dropped through ForgetWidget
 * or ClearTree. Size and enabled state are mirrored both ways between window and root.
 */
#include "gui/LightWidgetAdapter.h"

#include "gui/Placement.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Focus.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <memory>

namespace Tessik::GUI {

namespace {

// The plain event a hover widget is left with during a move: the move's message, no position.
class CLeaveOnMoveEvent : public virtual IEvent
{
public:
    // Only the pointer is copied, so this event must not be kept longer than the move it was made
    // from.
    explicit CLeaveOnMoveEvent(const IEvent& move) : m_native(move.GetNativeEvent()) {}
    INativeEvent* GetNativeEvent() const override { return m_native; }

private:
    INativeEvent* m_native;
};

// Both searches below share this test. A label that is mouse-sensitive but takes no focus matches
// with focus false and is passed over with focus true, so one point can give two different
// widgets.
ILightWidget* FindLightWidgetUnder(ILightWidget& widget, const Core::C2DPoint& point, bool focus)
{
    return FindLightWidgetWhere(widget, point, [focus](ILightWidget& candidate, const Core::C2DPoint& at) {
        return candidate.IsEnabled() && candidate.IsMouseSensitive() && (!focus || candidate.AcceptsFocus()) &&
               candidate.HitTest(at);
    });
}

// Whether the subtree holds a widget that can take the mouse.
bool HasSensitiveLightWidget(ILightWidget& widget)
{
    // A hidden widget rules out its whole subtree, while a disabled or insensitive one fails only
    // for itself and its children are still searched.
    if (!widget.IsShown())
        return false;
    if (widget.IsEnabled() && widget.IsMouseSensitive())
        return true;
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(widget.CreateChildrenIterator());
    if (!children)
        return false;
    for (children->GoToFirst(); !children->IsEnd(); children->GoToNext())
        if (HasSensitiveLightWidget(*children->GetValue()))
            return true;
    return false;
}

// The widget itself or one of its descendants.
bool IsWithin(const ILightWidget* candidate, const ILightWidget* widget)
{
    // Climbs the parent links from the candidate. A null candidate gives false, so callers can
    // pass an unset focus, capture or hover pointer directly.
    for (const ILightWidget* w = candidate; w; w = w->GetParentWidget())
        if (w == widget)
            return true;
    return false;
}

} // namespace

ILightWidget* FindMouseLightWidgetAt(ILightWidget& widget, const Core::C2DPoint& point)
{
    return FindLightWidgetUnder(widget, point, false);
}

ILightWidget* FindFocusLightWidgetAt(ILightWidget& widget, const Core::C2DPoint& point)
{
    return FindLightWidgetUnder(widget, point, true);
}

// The root must not be null. At the start it is the root that sets the window's size and enabled
// state; later changes flow in both directions through the two commands and OnSize and OnEnable.
CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, bool owned)
    : CWidgetEventsTarget(CWidget::GetEventsTarget()), m_root(root, owned),
      m_sizeCommand(this, &CLightWidgetAdapter::OnRootSizeChanged),
      m_enableCommand(this, &CLightWidgetAdapter::OnRootEnableChanged)
{
    SetBufferMode(2);
    root->SetHost(this, &m_inputManager);
    root->GetEnableChangedEvent().AddListener(m_enableCommand);
    root->GetSizeObject().GetSizeChangedEvent().AddListener(m_sizeCommand);
    Core::C2DSize size;
    SetSize(root->GetSizeObject().GetSize(size));
    Enable(root->IsEnabled());
}

// The listeners are removed because they point at members of this object, and the root may live on
// when it is not owned. Members still exist while this body runs, so the root is detached before
// the input manager it was given is destroyed.
CLightWidgetAdapter::~CLightWidgetAdapter()
{
    ILightWidget* root = m_root.GetObject();
    root->GetSizeObject().GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
    root->GetEnableChangedEvent().RemoveListener(&m_enableCommand);
    root->SetParent(nullptr, true, nullptr);
}

bool CLightWidgetAdapter::Create(IWidget* parent)
{
    return CreateChildWindow(parent, true, true, 0);
}

// A point inside the window but over no enabled, mouse-sensitive widget does not count as a hit.
bool CLightWidgetAdapter::HitTestPoint(const Core::C2DPoint& point)
{
    return IsMouseSensitive() && FindMouseLightWidgetAt(*m_root.GetObject(), point) != nullptr;
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
    m_root.GetObject()->SetMouseSensitive(sensitive);
    CWidget::SetMouseSensitive(sensitive);
}

// One sensitive widget anywhere in the shown tree is enough, so this can stay true after
// SetMouseSensitive(false). When the window's own flag is off, the tree is walked on every call.
bool CLightWidgetAdapter::IsMouseSensitive() const
{
    return CWidget::IsMouseSensitive() || HasSensitiveLightWidget(*m_root.GetObject());
}

void CLightWidgetAdapter::SetCursor(const CWidgetCursor* cursor)
{
    // The native widget's constructor sets its arrow before the root is known.
    if (ILightWidget* root = m_root.GetObject())
        root->SetCursor(cursor);
}

const CWidgetCursor* CLightWidgetAdapter::GetCursor() const
{
    // The cursor is that of the hovered widget, not the root's, so it is null while nothing is
    // hovered.
    return m_mouseTarget.hover ? m_mouseTarget.hover->GetCursor() : nullptr;
}

bool CLightWidgetAdapter::DispatchMouseAndKeys(CWin32NativeEvent& event, Core::CEventProvider*& deferred)
{
    if (event.GetMessage() != Win::WM_SETCURSOR)
        return CWidget::DispatchMouseAndKeys(event, deferred);
    // The base class is not called for this message, so the output has to be cleared here.
    deferred = nullptr;
    const CWidgetCursor* cursor = GetCursor();
    if (!cursor)
        return true;
    SetCursorIfChanged(cursor->GetHandle());
    // For WM_SETCURSOR a TRUE result stops further processing, which keeps a parent window from
    // replacing the cursor just set.
    event.SetResult(Win::TRUE);
    return false;
}

void CLightWidgetAdapter::OnSize(const ISizeEvent& event)
{
    Core::C2DSize size;
    // The root's size event may come back through OnRootSizeChanged, which then asks for the size
    // the window already has.
    m_root.GetObject()->GetSizeObject().SetSize(GetSize(size));
    CWidgetEventsTarget::OnSize(event);
}

void CLightWidgetAdapter::OnEnable(const IEnableEvent& event)
{
    m_root.GetObject()->Enable(event.IsEnabled());
    CWidgetEventsTarget::OnEnable(event);
}

void CLightWidgetAdapter::OnDestroy(const IEvent& event)
{
    m_inputManager.SetFocusedWidget(nullptr);
    m_mouseTarget.hover = nullptr;
    CWidgetEventsTarget::OnDestroy(event);
}

void CLightWidgetAdapter::ClearTree()
{
    // Focus goes first, while the focused widget still exists to hear OnLostFocus. The hovered
    // widget gets no leave event.
    m_inputManager.SetFocusedWidget(nullptr);
    m_mouseTarget.hover = nullptr;
    m_root.GetObject()->RemoveAllChildren();
}

void CLightWidgetAdapter::OnRootSizeChanged()
{
    Core::C2DSize size;
    SetSize(m_root.GetObject()->GetSizeObject().GetSize(size));
}

void CLightWidgetAdapter::OnRootEnableChanged()
{
    Enable(m_root.GetObject()->IsEnabled());
}

// Input manager.

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocusedWidget(ILightWidget* widget)
{
    ILightWidget* previous = m_focused;
    // Stored before any callback, because the focus message that SetFocus raises is forwarded by
    // CKeyboardTarget::OnFocus to whatever m_focused holds by then.
    m_focused = widget;
    Private::CDummyEvent plain;
    if (previous && previous != widget)
        previous->GetKeyboardTarget()->OnLostFocus(plain);
    // With the window unfocused and a widget given, the window takes the focus and its message
    // notifies the widget. With the window already focused, no such message comes, so the widget
    // is told directly. A null widget makes a focused window give up the focus.
    if (m_host.HasFocus() != (widget != nullptr))
        m_host.SetFocus(widget != nullptr); // the window's focus message reaches the widget
    else if (widget)
        widget->GetKeyboardTarget()->OnFocus(plain);
    return previous;
}

bool CLightWidgetAdapter::CInputManager::ApplyAutoFocus()
{
    if (!m_host.IsMouseOver())
        return false;
    // During a mouse capture the answer is true, but the focus is not moved.
    if (m_host.HasMouseCapture())
        return true;
    if (!IsInActiveWindow(m_host))
        return false;
    Core::C2DPoint point = GetCursorScreenPosition();
    // The search works in the window's client coordinates, while the cursor position is a screen
    // one.
    ScreenToClientLogical(m_host.GetWindowHandle(), point);
    ILightWidget* widget = FindFocusLightWidgetAt(*m_host.m_root.GetObject(), point);
    if (!widget || !widget->HasAutoFocus())
        return false;
    widget->SetFocus(true);
    // Asks the widget again instead of assuming that the request succeeded.
    return widget->HasFocus();
}

bool CLightWidgetAdapter::TakesFocusOnPress(const IMouseEvent& press)
{
    if (!CWidget::TakesFocusOnPress(press))
        return false;
    // A press where no widget takes the focus (a label) leaves it with a control inside the window, as a click on
    // a static leaves a dialog's focus in its field.
    const Win::HWND focus = Win::GetFocus();
    // Only a focus on a descendant window gets past this test. With no focus, or with it on this
    // window or outside it, the press takes the focus.
    if (focus == nullptr || focus == GetWindowHandle() || !Win::IsChild(GetWindowHandle(), focus))
        return true;
    Core::C2DPoint point;
    return FindFocusLightWidgetAt(*m_root.GetObject(), press.GetPosition(point)) != nullptr;
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCaptureWidget(ILightWidget* widget)
{
    // Only records the widget; the window's native mouse capture is not touched and nobody is
    // notified.
    ILightWidget* previous = m_capture;
    m_capture = widget;
    return previous;
}

// A subtree leaves as a whole: focus, capture or hover anywhere in it would otherwise outlive it here.
void CLightWidgetAdapter::CInputManager::ForgetWidget(ILightWidget* widget)
{
    if (!widget)
        return;
    if (IsWithin(m_focused, widget)) {
        // Cleared before the call, so the handler already sees itself as unfocused.
        // SetFocusedWidget is not used here because it would also make the window give up its
        // focus.
        ILightWidget* focused = m_focused;
        m_focused = nullptr;
        Private::CDummyEvent plain;
        focused->GetKeyboardTarget()->OnLostFocus(plain);
    }
    if (IsWithin(m_capture, widget))
        m_capture = nullptr;
    if (IsWithin(m_host.m_mouseTarget.hover, widget))
        m_host.m_mouseTarget.hover = nullptr;
    // The widget to forget may be a descendant of the one leaving, so the source's own current
    // widget is passed.
    if (m_dragSource && IsWithin(m_dragSource->GetCurrentWidget(), widget))
        m_dragSource->Forget(m_dragSource->GetCurrentWidget());
    if (m_dropTarget) {
        if (IsWithin(m_dropTarget->GetCurrentWidget(), widget))
            m_dropTarget->Forget(m_dropTarget->GetCurrentWidget());
        if (IsWithin(m_dropTarget->GetCachedWidget(), widget))
            m_dropTarget->Forget(m_dropTarget->GetCachedWidget());
    }
}

// One drag source serves the whole tree and is counted. With two registrations the first creates
// it and the second only raises the count to 2; the first removal leaves it in place and the
// second takes it away. Surplus removals are ignored.
void CLightWidgetAdapter::CInputManager::RegisterDragSource(bool add)
{
    if (add) {
        if (m_dragSources++ == 0) {
            m_dragSource = std::make_unique<CLightWidgetAdapterDragSource>(*m_host.m_root.GetObject());
            m_host.AddDragSource(m_dragSource.get());
        }
        return;
    }
    if (m_dragSources <= 0)
        return;
    if (m_dragSources-- == 1) {
        // The host holds a raw pointer to the source, so it must let go before the source is
        // destroyed.
        m_host.RemoveDragSource(m_dragSource.get());
        m_dragSource.reset();
    }
}

void CLightWidgetAdapter::CInputManager::RegisterDropType(const char* type, bool add)
{
    if (add) {
        // Counts registrations, not distinct types: the same type added twice makes 2.
        if (m_dropTypes++ == 0 || !m_dropTarget)
            m_dropTarget = std::make_unique<CLightWidgetAdapterDropTarget>(*m_host.m_root.GetObject());
        // The target is taken off the host while its type list changes and added again afterwards,
        // so the host registers it with the new list. On the first registration this removes a
        // target the host has not been given yet.
        m_host.RemoveDropTarget(m_dropTarget.get());
        m_dropTarget->AddType(type);
        m_host.AddDropTarget(m_dropTarget.get());
        return;
    }
    if (m_dropTypes <= 0)
        return;
    --m_dropTypes;
    if (!m_dropTarget)
        return;
    m_host.RemoveDropTarget(m_dropTarget.get());
    if (m_dropTypes == 0) {
        m_dropTarget.reset();
        return;
    }
    m_dropTarget->RemoveType(type);
    m_host.AddDropTarget(m_dropTarget.get());
}

// Mouse target.

ILightWidget* CLightWidgetAdapter::CMouseTarget::Hit(const IMouseEvent& event) const
{
    Core::C2DPoint point;
    return FindMouseLightWidgetAt(*m_host.m_root.GetObject(), event.GetPosition(point));
}

ILightWidget* CLightWidgetAdapter::CMouseTarget::CaptureOrHit(const IMouseEvent& event) const
{
    ILightWidget* capture = m_host.m_inputManager.GetCaptureWidget();
    return capture ? capture : Hit(event);
}

void CLightWidgetAdapter::CMouseTarget::Deliver(ILightWidget& widget, const IMouseEvent& event, Handler handler)
{
    Private::CTranslatedMouseEvent translated(event);
    Core::C2DPoint offset;
    widget.GetAbsolutePosition(offset);
    // The negated position of the widget is the offset, so the handler sees coordinates measured
    // from the widget's own origin.
    offset.Negate();
    translated.SetOffset(offset);
    (widget.GetMouseTarget()->*handler)(translated);
}

bool CLightWidgetAdapter::CMouseTarget::InsideShape(ILightWidget& widget, const IMouseEvent& event)
{
    Core::C2DPoint point;
    event.GetPosition(point);
    Core::C2DPoint origin;
    widget.GetAbsolutePosition(origin);
    // With the event at (35, 28) and the widget at (30, 20), the shape is tested at (5, 8).
    return widget.HitTest(Core::C2DPoint(point.x - origin.x, point.y - origin.y));
}

void CLightWidgetAdapter::CMouseTarget::FocusUnder(const IMouseEvent& event, bool autoFocusOnly)
{
    Core::C2DPoint point;
    ILightWidget* widget = FindFocusLightWidgetAt(*m_host.m_root.GetObject(), event.GetPosition(point));
    if (widget && (!autoFocusOnly || widget->HasAutoFocus()))
        widget->SetFocus(true);
}

void CLightWidgetAdapter::CMouseTarget::Press(const IMouseEvent& event, Handler handler)
{
    ILightWidget* widget = Hit(event);
    // Set before delivery, so the handler already finds the capture in place. A press over no
    // widget clears an older capture.
    m_host.m_inputManager.SetCaptureWidget(widget);
    if (!widget)
        return;
    Deliver(*widget, event, handler);
    // A widget that accepts focus took it in its own handler.
    if (!widget->AcceptsFocus())
        FocusUnder(event, false);
}

void CLightWidgetAdapter::CMouseTarget::Release(const IMouseEvent& event, Handler release, Handler click)
{
    if (ILightWidget* widget = CaptureOrHit(event)) {
        Deliver(*widget, event, release);
        // Only the widget that took the press gets the click, wherever the release happens.
        if (m_host.m_inputManager.HasCapture(widget))
            Deliver(*widget, event, click);
    }
    // With two buttons held, releasing the first keeps the capture and releasing the second ends
    // it. This comes last because the click test needs the capture.
    if (!event.IsAnyButtonDown())
        m_host.m_inputManager.SetCaptureWidget(nullptr);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonDoubleClick(const IMouseEvent& event)
{
    if (ILightWidget* widget = Hit(event))
        Deliver(*widget, event, &IMouseTarget::OnLeftButtonDoubleClick);
}

void CLightWidgetAdapter::CMouseTarget::OnRightButtonDoubleClick(const IMouseEvent& event)
{
    if (ILightWidget* widget = CaptureOrHit(event))
        Deliver(*widget, event, &IMouseTarget::OnRightButtonDoubleClick);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    hover = nullptr;
    ILightWidget* widget = Hit(event);
    if (!widget)
        return;
    Deliver(*widget, event, &IMouseTarget::OnMouseEnter);
    hover = widget;
    if (widget->AcceptsFocus())
        return;
    IWidget* host = m_host.m_root.GetObject()->GetRootWidget();
    // Autofocus must not move the focus during a mouse capture or in a window that is not active.
    if (!host || host->HasMouseCapture() || !IsInActiveWindow(*host))
        return;
    FocusUnder(event, true);
}

// Turns plain moves into enter, move and leave. Going from widget A to B, A gets a leave and B an
// enter from the same event; B's first OnMouseMove comes with the next one.
void CLightWidgetAdapter::CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    ILightWidget* capture = m_host.m_inputManager.GetCaptureWidget();
    ILightWidget* widget = capture ? capture : Hit(event);
    // The captured widget is left while it keeps the capture.
    if (widget && widget == capture && widget->IsMouseOver() && !InsideShape(*widget, event)) {
        // A leave is received as a plain IEvent, so no offset is set.
        Private::CTranslatedMouseEvent translated(event);
        widget->GetMouseTarget()->OnMouseLeave(translated);
        hover = nullptr;
    }
    if (hover && hover != widget) {
        ILightWidget* left = hover;
        // Cleared before the call, so the handler does not find the widget still marked as
        // hovered.
        hover = nullptr;
        left->GetMouseTarget()->OnMouseLeave(CLeaveOnMoveEvent(event));
    }
    if (!hover) {
        // A captured widget keeps getting moves while the pointer is outside its shape, but no
        // enter until it comes back inside.
        if (widget && widget == capture && !InsideShape(*widget, event)) {
            Deliver(*widget, event, &IMouseTarget::OnMouseMove);
        } else if (widget) {
            hover = widget;
            Deliver(*widget, event, &IMouseTarget::OnMouseEnter);
        }
        return;
    }
    // Hover is set and equals widget here, since any other hover was cleared above, so widget is
    // not null.
    Deliver(*widget, event, &IMouseTarget::OnMouseMove);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    if (ILightWidget* widget = Hit(event))
        Deliver(*widget, event, &IMouseTarget::OnMouseHover);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(const IEvent& event)
{
    IWidget* host = m_host.m_root.GetObject()->GetRootWidget();
    // While the window itself holds the mouse, a press in progress survives the pointer leaving
    // it.
    if (host && !host->HasMouseCapture())
        m_host.m_inputManager.SetCaptureWidget(nullptr);
    if (ILightWidget* left = hover) {
        hover = nullptr;
        left->GetMouseTarget()->OnMouseLeave(event);
    }
}

// Drags go only to the widget that took the press, inside its shape or not. Hover tells whether
// the pointer is inside, giving one enter on coming in and one leave on going out.
bool CLightWidgetAdapter::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    ILightWidget* capture = m_host.m_inputManager.GetCaptureWidget();
    if (!capture)
        return false;
    if (!hover && InsideShape(*capture, event)) {
        hover = capture;
        Deliver(*capture, event, &IMouseTarget::OnMouseEnter);
    }
    // Does the work of Deliver by hand, because the handler's result is needed.
    Private::CTranslatedMouseEvent translated(event);
    Core::C2DPoint offset;
    capture->GetAbsolutePosition(offset);
    offset.Negate();
    translated.SetOffset(offset);
    const bool handled = capture->GetMouseTarget()->OnMouseDrag(translated);
    // The shape is tested again after the handler, which may have moved the widget.
    if (hover && capture->IsMouseOver() && !InsideShape(*capture, event)) {
        capture->GetMouseTarget()->OnMouseLeave(translated);
        hover = nullptr;
    }
    return handled;
}

void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    // The wheel goes to the widget under the mouse (or the one holding it), as on the X11 desktop: an editor
    // in a host seldom has a focused widget. Over no widget, the keyboard focus takes it.
    ILightWidget* target = m_host.m_inputManager.GetCaptureWidget();
    if (target == nullptr)
        target = hover;
    if (target == nullptr)
        target = m_host.m_inputManager.GetFocusedWidget();
    if (target != nullptr)
        target->GetMouseTarget()->OnMouseWheel(event);
    // A wheel no widget takes (over a label, or passed up from a child control) goes on to the parent window, as
    // an unhandled one does: a scrolling pane around the host scrolls.
    const INativeEvent* native = event.GetNativeEvent();
    // A target that does not take the wheel has still been sent the event above; the native
    // message then goes on as well.
    if ((target == nullptr || !target->TakesMouseWheel()) && native != nullptr)
        Win::DefWindowProcW(native->GetWindowHandle(), native->GetMessage(), native->GetWParam(), native->GetLParam());
}

// Keyboard target: the focused light widget's, when there is one.

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    if (ILightWidget* focused = m_manager.GetFocusedWidget())
        focused->GetKeyboardTarget()->OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    if (ILightWidget* focused = m_manager.GetFocusedWidget())
        focused->GetKeyboardTarget()->OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    if (ILightWidget* focused = m_manager.GetFocusedWidget())
        focused->GetKeyboardTarget()->OnHotKey(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    ILightWidget* focused = m_manager.GetFocusedWidget();
    return focused && focused->GetKeyboardTarget()->AcceptsKey(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocus(const IEvent& event)
{
    // Also completes SetFocusedWidget when the window had to take the focus first.
    if (ILightWidget* focused = m_manager.GetFocusedWidget())
        focused->GetKeyboardTarget()->OnFocus(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnLostFocus(const IEvent&)
{
    // The widget hears of the loss through SetFocusedWidget, which is why the event is unused. The
    // widget is then forgotten, so the window regaining focus does not restore it by itself.
    m_manager.SetFocusedWidget(nullptr);
    m_manager.SetCaptureWidget(nullptr);
}

} // namespace Tessik::GUI
