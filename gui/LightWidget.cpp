/*
 * Keeps a tree of windowless widgets in step with the native widget that hosts it. Changes to a
 * node climb from parent to parent as clipped rectangles until the root hands them to the host,
 * while changes of visibility and position travel down to the descendants as notifications. Input
 * comes in through a mouse and a keyboard target, which update the widget's state, call the user's
 * own target and raise events. Drawing goes to one painter shared by all trees, which can use the
 * change serials to tell whether what it cached still holds. Concrete widgets must call
 * ConnectGraphics once their content graphics exists and DisconnectGraphics before it is gone.
 */
#include "gui/LightWidget.h"

#include "gui/DragDrop.h"

#include "gui/Placement.h"
#include "gui/Win32Helpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Tessik::GUI {

namespace {

std::atomic<ILightWidgetPainter*> g_lightWidgetPainter{nullptr};
std::atomic<std::uint64_t> g_changeSerials{0};

// The atomic increment alone makes the serials distinct, and no other data is published through
// the counter, so relaxed ordering is enough. The first call gives 1.
std::uint64_t NextChangeSerial()
{
    return g_changeSerials.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A snapshot of the children, so that a tree changed while it is walked never leaves the walk dangling.
class CLightChildrenIterator : public virtual Containers::I2WaysIterator<ILightWidget*>
{
public:
    explicit CLightChildrenIterator(std::vector<ILightWidget*> children) : m_children(std::move(children)) {}
    // The index may rest on either side of the list. GoToLast on an empty list gives -1 and
    // GoToFirst gives 0 with a count of 0, and both read as the end.
    bool IsEnd() const override { return m_index < 0 || m_index >= Count(); }
    void GoToEnd() override { m_index = Count(); }
    void GoToFirst() override { m_index = 0; }
    void GoToNext() override
    {
        if (!IsEnd())
            ++m_index;
    }
    void GoToLast() override { m_index = Count() - 1; }
    void GoToPrevious() override
    {
        // Once the walk is at the end it cannot step back, so a backward walk has to start with
        // GoToLast, not GoToEnd.
        if (!IsEnd())
            --m_index;
    }
    ILightWidget* GetValue() const override { return m_children[static_cast<std::size_t>(m_index)]; }

private:
    int Count() const { return static_cast<int>(m_children.size()); }

    std::vector<ILightWidget*> m_children;
    int m_index = 0;
};

} // namespace

ILightWidgetPainter* SetLightWidgetPainter(ILightWidgetPainter* painter)
{
    return g_lightWidgetPainter.exchange(painter);
}

ILightWidgetPainter* GetLightWidgetPainter()
{
    return g_lightWidgetPainter.load();
}

CLightWidget::CLightWidget()
    : m_cursor(std::make_unique<CWidgetCursor>(0)), m_invalidateCommand(this, &IWidgetBase::Invalidate),
      m_sizeCommand(this, &CLightWidget::OnGraphicsSizeChanged), m_changeSerial(NextChangeSerial()),
      m_ownChangeSerial(m_changeSerial)
{
    m_state.SetValue(kWidgetStateNormal);
}

// GetWidgetGraphics belongs to a derived part that is already destroyed here. RemoveAllChildren
// works with the children's sizes and positions and does not ask for this widget's own size, so it
// can still run.
CLightWidget::~CLightWidget()
{
    RemoveAllChildren();
}

void CLightWidget::ConnectGraphics()
{
    Graphics::I2DGraphics* content = GetContentGraphics();
    content->GetRedrawEvent().AddListener(m_invalidateCommand);
    content->GetSizeChangedEvent().AddListener(m_sizeCommand);
    // The size event comes when the content graphics already has its new size, so the old one has
    // to be remembered here for OnGraphicsSizeChanged to repaint the area the widget used to
    // cover.
    content->GetSize(m_lastSize);
}

// Has to run in the destructor of the class that supplies the content graphics: GetContentGraphics
// ends in a pure virtual call that the base destructor can no longer make.
void CLightWidget::DisconnectGraphics()
{
    Graphics::I2DGraphics* content = GetContentGraphics();
    content->GetRedrawEvent().RemoveListener(&m_invalidateCommand);
    content->GetSizeChangedEvent().RemoveListener(&m_sizeCommand);
}

void CLightWidget::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    // The state is refreshed before the event, so that listeners already find the widget disabled
    // or enabled in GetWidgetState.
    UpdateWidgetState();
    m_enableChanged.Notify();
    if (IInputManager* manager = GetHost())
        manager->ApplyAutoFocus();
}

Core::C2DSize& CLightWidget::GetSize(Core::C2DSize& out) const
{
    return GetContentGraphics()->GetSize(out);
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    GetContentGraphics()->SetSize(size);
}

Win::HWND CLightWidget::GetParent() const
{
    IWidget* root = const_cast<CLightWidget*>(this)->GetRootWidget();
    return root ? root->GetParent() : nullptr;
}

void CLightWidget::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // While still visible, so that the host repaints where the widget was.
    if (m_visible)
        InvalidateOwnArea();
    m_visible = visible;
    // After the flag is set, because InvalidateArea passes nothing upwards for a widget that is
    // not visible.
    if (visible)
        InvalidateOwnArea();
    m_visibilityChanged.Notify();
    NotifyShownChanged();
    if (IInputManager* manager = GetHost())
        manager->ApplyAutoFocus();
}

// Climbs to the root: one hidden ancestor hides the whole subtree, and a root without a host
// widget is not shown even if its own flag is set.
bool CLightWidget::IsShown() const
{
    if (!m_visible)
        return false;
    if (m_parent)
        return m_parent->IsShown();
    return m_hostWidget && m_hostWidget->IsShown();
}

// InvalidateArea shifts by the position held at the time, so the area is invalidated once before
// and once after the assignment. A child 50 wide that moves from x = 10 to x = 30 dirties 10 to 60
// and then 30 to 80 in its parent.
void CLightWidget::SetPosition(const Core::C2DPoint& position)
{
    if (position == m_position)
        return;
    if (m_visible)
        InvalidateOwnArea();
    m_position = position;
    if (m_visible)
        InvalidateOwnArea();
    m_positionChanged.Notify();
    NotifyAbsolutePositionChanged();
    if (m_visible)
        if (IInputManager* manager = GetHost())
            manager->ApplyAutoFocus();
}

void CLightWidget::Move(const Core::C2DPoint& offset)
{
    if (offset.x == 0 && offset.y == 0)
        return;
    SetPosition(Core::C2DPoint(m_position.x + offset.x, m_position.y + offset.y));
}

Core::C2DPoint& CLightWidget::GetPosition(Core::C2DPoint& out) const
{
    out = m_position;
    return out;
}

// Taking the widget out and adding it again without a sibling puts it at the end of the list,
// which is the top of the stack. RemoveChild answers whether the parent owned it, and that must go
// back into AddChild or nobody would delete the widget. In between it is detached, so the input
// manager is told to forget it.
void CLightWidget::BringToFront()
{
    ILightWidget* parent = m_parent;
    if (!parent)
        return;
    const bool owned = parent->RemoveChild(this);
    parent->AddChild(this, owned, nullptr);
}

bool CLightWidget::IsTransparent() const
{
    if (GetContentGraphics()->IsTransparent())
        return true;
    // Opaque content is not enough: the widget hides what lies below it only at full opacity and
    // with draw mode 2.
    return !(m_opacity >= 1.0 && m_drawMode == 2);
}

void CLightWidget::SetFocus(bool focus)
{
    IInputManager* manager = GetHost();
    if (!AcceptsFocus() || !manager)
        return;
    // Giving up the focus clears it only when this widget holds it, so that a late call does not
    // take it away from another widget.
    if (focus)
        manager->SetFocusedWidget(this);
    else if (manager->GetFocusedWidget() == this)
        manager->SetFocusedWidget(nullptr);
}

bool CLightWidget::HasFocus() const
{
    IInputManager* manager = GetHost();
    return manager && manager->GetFocusedWidget() == this;
}

void CLightWidget::SetOpacity(float opacity)
{
    // NaN would pass through std::clamp unchanged and then differ from any stored value, so it is
    // taken as fully opaque. Other values are limited: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    double value = std::isnan(opacity) ? 1.0 : std::clamp(static_cast<double>(opacity), 0.0, 1.0);
    if (value == m_opacity)
        return;
    m_opacity = value;
    InvalidateOwnArea();
    m_opacityChanged.Notify();
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
    if (autoFocus == m_mouseTarget.autoFocus)
        return;
    m_mouseTarget.autoFocus = autoFocus;
    // With the pointer already over the widget, the OnMouseEnter that would give the focus has
    // passed, so it is given here.
    if (autoFocus && IsMouseOver())
        SetFocus(true);
}

bool CLightWidget::HasMouseCapture() const
{
    IInputManager* manager = GetHost();
    return manager && manager->HasCapture(this);
}

bool CLightWidget::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DSize size = SizeOfLight(*this);
    // The right and bottom edges are outside: a width of 100 takes x from 0 up to but not
    // including 100, so two widgets side by side do not both claim the shared edge.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    return GetContentGraphics()->HitTest(point);
}

KeyEventProvider& CLightWidget::AddKeyPressedListener(IKeyEventFilter* filter)
{
    return m_keyPressed.GetKeyEvent(filter);
}

KeyEventProvider& CLightWidget::AddKeyReleasedListener(IKeyEventFilter* filter)
{
    return m_keyReleased.GetKeyEvent(filter);
}

bool CLightWidget::AddDragSource(IDragDropSource* source)
{
    m_dragSources.push_back(source);
    // The host counts widgets with drag sources, not the sources. Only the first source added and
    // the last one removed are reported, and MoveRegistrations keeps to the same rule.
    if (m_dragSources.size() == 1)
        if (IInputManager* manager = GetHost())
            manager->RegisterDragSource(true);
    return true;
}

bool CLightWidget::RemoveDragSource(IDragDropSource* source)
{
    auto it = std::find(m_dragSources.begin(), m_dragSources.end(), source);
    if (it == m_dragSources.end())
        return false;
    m_dragSources.erase(it);
    if (m_dragSources.empty())
        if (IInputManager* manager = GetHost())
            manager->RegisterDragSource(false);
    return true;
}

namespace {

// Each type the target accepts is registered with (or taken from) the tree's host.
void RegisterTargetTypes(IInputManager* manager, IDragDropTarget* target, bool add)
{
    // A widget outside a hosted tree has no manager yet. Its targets stay in the list, and
    // MoveRegistrations registers them when the widget gets one. The types are read from the
    // target again on each call, so it must name the same ones on removal as it did when added, or
    // the registrations do not balance.
    if (!manager || !target)
        return;
    for (const std::string& type : TakeTypeNames(target->BuildSupportedTypesIterator()))
        manager->RegisterDropType(type.c_str(), add);
}

} // namespace

bool CLightWidget::AddDropTarget(IDragDropTarget* target)
{
    m_dropTargets.push_back(target);
    RegisterTargetTypes(GetHost(), target, true);
    return true;
}

bool CLightWidget::RemoveDropTarget(IDragDropTarget* target)
{
    auto it = std::find(m_dropTargets.begin(), m_dropTargets.end(), target);
    if (it == m_dropTargets.end())
        return false;
    m_dropTargets.erase(it);
    RegisterTargetTypes(GetHost(), target, false);
    return true;
}

IDragDropSource* CLightWidget::FindDragSource(const Core::C2DPoint& point)
{
    if (!HitTest(point))
        return nullptr;
    return FindDragSourceAt(m_dragSources, point);
}

IDragDropTarget* CLightWidget::FindDropTarget(const Core::C2DPoint& point)
{
    if (!HitTest(point))
        return nullptr;
    return FindDropTargetAt(m_dropTargets, point);
}

void CLightWidget::InvalidateAll()
{
    Invalidate(Core::C2DRectangle(Core::C2DPoint(), SizeOfLight(*this)));
}

void CLightWidget::SetCursor(const CWidgetCursor* cursor)
{
    // The widget keeps a clone of its own. Null leaves it without a cursor, and GetCursor then
    // answers null.
    m_cursor.reset(cursor ? cursor->Clone() : nullptr);
}

IWidget* CLightWidget::GetRootWidget()
{
    return m_parent ? m_parent->GetRootWidget() : m_hostWidget;
}

// The parent fills out first and this widget adds its own position on the way back. A child at
// (10, 20) in a root at (5, 5) gets (15, 25).
Core::C2DPoint& CLightWidget::GetAbsolutePosition(Core::C2DPoint& out) const
{
    if (m_parent)
        m_parent->GetAbsolutePosition(out);
    else
        out = Core::C2DPoint();
    out += m_position;
    return out;
}

// Only a root stores the manager and the host widget. Everything below finds them by climbing, so
// descendants need no update when a subtree moves to another tree.
IInputManager* CLightWidget::GetHost() const
{
    return m_parent ? m_parent->GetHost() : m_inputManager;
}

// Moves this widget's own registrations. Either manager may be null, which leaves only the adding
// or only the removing half.
void CLightWidget::MoveRegistrations(IInputManager* from, IInputManager* to)
{
    if (from == to)
        return;
    for (IDragDropTarget* target : m_dropTargets) {
        RegisterTargetTypes(from, target, false);
        RegisterTargetTypes(to, target, true);
    }
    if (m_dragSources.empty())
        return;
    if (from)
        from->RegisterDragSource(false);
    if (to)
        to->RegisterDragSource(true);
}

// Both callers read previousRoot before they change any link. The factor is passed on only when
// the widget arrives under a different root that already has a window, and it then runs through
// the whole subtree.
void CLightWidget::PassScaleFactor(IWidget* previousRoot)
{
    IWidget* root = GetRootWidget();
    if (root != previousRoot && root && root->GetWindowHandle())
        m_recursiveGraphics.SetScaleFactor(root->GetScaleFactor());
}

// An attachment may start here or in AddChild, and each calls the other. The early return for an
// unchanged parent and the parent's m_childrenGuard end that exchange after one round. Calling
// this with the current parent therefore changes neither stacking nor ownership; ownership can be
// changed through AddChild.
void CLightWidget::SetParent(ILightWidget* parent, bool owned, ILightWidget* after)
{
    // A null parent equals the m_parent of any root, so a root that is attached to a host is let
    // through in order to be detached from it.
    if (parent == m_parent && !(parent == nullptr && m_hostWidget))
        return;
    // Root and manager are found through m_parent, so both have to be read before the links
    // change.
    IWidget* previousRoot = GetRootWidget();
    IInputManager* previousManager = GetHost();
    if (previousManager)
        previousManager->ForgetWidget(this);
    if (ILightWidget* old = m_parent) {
        // Cleared first: the old parent's RemoveChild calls back with no parent, which then does nothing.
        m_parent = nullptr;
        old->RemoveChild(this);
    }
    m_parent = parent;
    if (parent)
        parent->AddChild(this, owned, after);
    // Cleared for a new child because its links now come from the parent, and for a null parent
    // because this is what detaches a root.
    m_hostWidget = nullptr;
    m_inputManager = nullptr;
    IInputManager* manager = GetHost();
    // The registration moves: the old manager would otherwise count a source it no longer has.
    MoveRegistrations(previousManager, manager);
    if (manager)
        manager->ApplyAutoFocus();
    PassScaleFactor(previousRoot);
}

void CLightWidget::SetHost(IWidget* widget, IInputManager* manager)
{
    IWidget* previousRoot = GetRootWidget();
    IInputManager* previousManager = GetHost();
    if (previousManager)
        previousManager->ForgetWidget(this);
    if (ILightWidget* old = m_parent) {
        m_parent = nullptr;
        old->RemoveChild(this);
    }
    // Set only after RemoveChild above. That call comes back as SetParent with a null parent, and
    // with a host already in place it would get past the early return and detach the widget again.
    m_hostWidget = widget;
    m_inputManager = manager;
    MoveRegistrations(previousManager, manager);
    PassScaleFactor(previousRoot);
}

Core::C2DPoint& CLightWidget::GetHostPosition(Core::C2DPoint& out) const
{
    IWidget* root = const_cast<CLightWidget*>(this)->GetRootWidget();
    // Without a host there is no window to convert from, so the answer is the origin.
    if (!root) {
        out = Core::C2DPoint();
        return out;
    }
    GetAbsolutePosition(out);
    ClientToScreenLogical(root->GetWindowHandle(), out);
    return out;
}

// Descendants are notified even when their own result is unchanged, for example when they are
// hidden themselves, so a listener should ask IsShown and not assume a change.
void CLightWidget::NotifyShownChanged()
{
    m_shownChanged.Notify();
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(CreateChildrenIterator());
    for (children->GoToFirst(); !children->IsEnd(); children->GoToNext())
        children->GetValue()->NotifyShownChanged();
}

void CLightWidget::NotifyAbsolutePositionChanged()
{
    m_absolutePositionChanged.Notify();
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(CreateChildrenIterator());
    for (children->GoToFirst(); !children->IsEnd(); children->GoToNext())
        children->GetValue()->NotifyAbsolutePositionChanged();
}

int CLightWidget::FindChild(const ILightWidget* child) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].widget == child)
            return static_cast<int>(i);
    return -1;
}

void CLightWidget::AddChild(ILightWidget* child, bool owned, ILightWidget* after)
{
    // While the guard is set, a nested call returns without doing anything. This absorbs the call
    // that the child's SetParent makes back into this widget.
    if (m_childrenGuard || !child || child == this)
        return;
    m_childrenGuard = true;
    child->SetParent(this, owned, after);
    const int existing = FindChild(child);
    // For a child already in the list only the ownership can change, and after is ignored.
    // Releasing gives the child back without deleting it. An owned child is left alone, since
    // resetting the pointer to the same object would delete it.
    if (existing >= 0) {
        std::unique_ptr<ILightWidget>& kept = m_children[static_cast<std::size_t>(existing)].owned;
        if (!owned)
            static_cast<void>(kept.release());
        else if (kept == nullptr)
            kept.reset(child);
    } else {
        // The end of the list is the top of the stack. With after at index 1 the child goes in at
        // index 2, directly above it; an unknown sibling leaves it on top.
        auto position = m_children.end();
        if (after && after != child) {
            const int below = FindChild(after);
            if (below >= 0)
                position = m_children.begin() + below + 1;
        }
        m_children.insert(position, Child{child, std::unique_ptr<ILightWidget>(owned ? child : nullptr)});
        // A new list of children is a change of the widget's own: what a painter keeps by it no longer holds.
        m_changeSerial = m_ownChangeSerial = NextChangeSerial();
        child->InvalidateAll();
    }
    m_childrenGuard = false;
}

// False means either that the child was not owned or that nothing was removed, because it is not
// in the list or the guard is set.
bool CLightWidget::RemoveChild(ILightWidget* child)
{
    if (m_childrenGuard)
        return false;
    const int index = FindChild(child);
    if (index < 0)
        return false;
    m_childrenGuard = true;
    // The caller takes an owned child back.
    const bool owned = m_children[static_cast<std::size_t>(index)].owned.release() != nullptr;
    m_children.erase(m_children.begin() + index);
    m_changeSerial = m_ownChangeSerial = NextChangeSerial();
    const Core::C2DRectangle area(PositionOfLight(*child), SizeOfLight(*child));
    child->SetParent(nullptr, true, nullptr);
    // The detached child can no longer reach this widget, so the parent itself invalidates the
    // area it covered.
    Invalidate(area);
    m_childrenGuard = false;
    return owned;
}

void CLightWidget::RemoveAllChildren()
{
    const bool guarded = m_childrenGuard;
    m_childrenGuard = true;
    // The list is emptied before any child is told, so that code called back from the loop finds
    // no children here. The guard is put back to its earlier value, not cleared, to keep an
    // enclosing guarded call protected.
    std::vector<Child> children;
    children.swap(m_children);
    if (!children.empty())
        m_changeSerial = m_ownChangeSerial = NextChangeSerial();
    for (Child& child : children) {
        Invalidate(Core::C2DRectangle(PositionOfLight(*child.widget), SizeOfLight(*child.widget)));
        // Detached first: a child that lives on keeps no link to this widget, and one that dies reaches
        // neither this widget (perhaps dying itself) nor the input manager from its destructor.
        child.widget->SetParent(nullptr, true, nullptr);
        child.owned.reset();
    }
    m_childrenGuard = guarded;
}

Containers::I2WaysIterator<ILightWidget*>* CLightWidget::CreateChildrenIterator() const
{
    std::vector<ILightWidget*> children;
    children.reserve(m_children.size());
    for (const Child& child : m_children)
        children.push_back(child.widget);
    return new CLightChildrenIterator(std::move(children));
}

void CLightWidget::SetBuffered(bool buffered)
{
    if (buffered == m_recursiveGraphics.buffered)
        return;
    m_recursiveGraphics.buffered = buffered;
    // Only the painter makes a buffer, so turning buffering on leaves the pointer as it is until
    // the next one is set.
    if (!buffered)
        m_recursiveGraphics.buffer.reset();
}

void CLightWidget::SetDrawMode(int mode)
{
    if (mode == m_drawMode)
        return;
    m_drawMode = mode;
    InvalidateAll();
}

void CLightWidget::InvalidateArea(const Core::C2DRectangle& rectangle, bool notify, bool fromChild)
{
    // This also ends the climb: a child's change that is clipped to nothing gives the parent
    // neither a new serial nor an event.
    if (rectangle.width <= 0 || rectangle.height <= 0)
        return;
    // Taken before the visibility test, so that a cache of a hidden widget goes stale too. A
    // change from below renews only the first serial, which lets a painter keep what it cached of
    // the widget's own drawing.
    m_changeSerial = NextChangeSerial();
    if (!fromChild)
        m_ownChangeSerial = m_changeSerial;
    if (m_visible) {
        if (m_parent) {
            // Into the parent's coordinates, then cut to its size. A change of (0, 0, 50, 20) in a
            // child at (80, 10) becomes (80, 10, 50, 20), and a parent of 100 by 100 receives (80,
            // 10, 20, 20).
            const Core::C2DRectangle moved(rectangle.x + m_position.x, rectangle.y + m_position.y, rectangle.width,
                                           rectangle.height);
            const Core::C2DRectangle clipped =
                Core::C2DRectangle::Intersection(moved, Core::C2DRectangle(Core::C2DPoint(), SizeOfLight(*m_parent)));
            // A parent of this class learns that the change is its subtree's, not its own drawing's.
            if (auto* parent = dynamic_cast<CLightWidget*>(m_parent))
                parent->InvalidateArea(clipped, true, true);
            else
                m_parent->Invalidate(clipped);
        } else if (m_hostWidget) {
            m_hostWidget->Invalidate(rectangle);
        }
    }
    if (notify) {
        m_invalidatedArea.Notify(rectangle);
        m_invalidated.Notify();
    }
}

// For changes in where or how the widget appears and not in what it draws. Without the
// notification its own recursive graphics is not marked dirty and its buffer stays valid, while a
// parent of this class is still notified and marked.
void CLightWidget::InvalidateOwnArea()
{
    InvalidateArea(Core::C2DRectangle(Core::C2DPoint(), SizeOfLight(*this)), false);
}

// Derived afresh from the enabled flag, the pointer flag and the focus, so it has to be called
// after any of them changes. The order decides: a focused widget under the pointer shows
// mouse-over and returns to focused when the pointer leaves.
void CLightWidget::UpdateWidgetState()
{
    if (!m_enabled)
        m_state.SetValue(kWidgetStateDisabled);
    else if (IsMouseOver())
        m_state.SetValue(kWidgetStateMouseOver);
    else if (HasFocus())
        m_state.SetValue(kWidgetStateFocused);
    else
        m_state.SetValue(kWidgetStateNormal);
}

void CLightWidget::OnGraphicsSizeChanged()
{
    // The old area goes first and the new size is recorded last. When the width shrinks from 100
    // to 60, only this first rectangle covers the strip from 60 to 100 that the widget leaves
    // behind.
    Invalidate(Core::C2DRectangle(Core::C2DPoint(), m_lastSize));
    InvalidateAll();
    GetSize(m_lastSize);
    m_sizeChanged.Notify();
}

// Mouse target: pointer state, focus on presses, the user target, then the widget's events.

void CLightWidget::CLightMouseTarget::Press(const IMouseEvent& event, void (IMouseTarget::*user)(const IMouseEvent&))
{
    // A press counts as the pointer being over the widget, even when no OnMouseEnter came before
    // it.
    mouseOver = true;
    m_widget.UpdateWidgetState();
    m_widget.FireUserInput(event);
    // Before the user target: it may rely on HasFocus during the press.
    m_widget.SetFocus(true);
    (m_widget.m_userMouseTarget.*user)(event);
    m_widget.m_mouseButtons.Notify(event);
}

// The member pointer is called on the user target and dispatches virtually. Unlike in Press, the
// user target runs before the input event.
void CLightWidget::CLightMouseTarget::Pass(const IMouseEvent& event, void (IMouseTarget::*user)(const IMouseEvent&),
                                           bool buttons)
{
    (m_widget.m_userMouseTarget.*user)(event);
    m_widget.FireUserInput(event);
    if (buttons)
        m_widget.m_mouseButtons.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    Press(event, &IMouseTarget::OnLeftButtonDown);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    Pass(event, &IMouseTarget::OnLeftButtonUp, true);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonClick(const IMouseEvent& event)
{
    Pass(event, &IMouseTarget::OnLeftButtonClick, true);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDoubleClick(const IMouseEvent& event)
{
    Pass(event, &IMouseTarget::OnLeftButtonDoubleClick, true);
    m_widget.m_doubleClick.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    Press(event, &IMouseTarget::OnRightButtonDown);
}

void CLightWidget::CLightMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    Pass(event, &IMouseTarget::OnRightButtonUp, true);
}

// Right clicks and right double clicks reach the user target and the input event but not
// m_mouseButtons, which does get the right button's down and up.
void CLightWidget::CLightMouseTarget::OnRightButtonClick(const IMouseEvent& event)
{
    Pass(event, &IMouseTarget::OnRightButtonClick, false);
}

void CLightWidget::CLightMouseTarget::OnRightButtonDoubleClick(const IMouseEvent& event)
{
    Pass(event, &IMouseTarget::OnRightButtonDoubleClick, false);
}

void CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    mouseOver = true;
    m_widget.UpdateWidgetState();
    m_widget.FireUserInput(event);
    m_widget.m_mouseOverChanged.Notify();
    // The focus follows the pointer only while nothing has captured the mouse at the root and its
    // window is active. It is given before the user target runs, which can then rely on it.
    if (autoFocus) {
        IWidget* root = m_widget.GetRootWidget();
        if (root && !root->HasMouseCapture() && IsInActiveWindow(*root))
            m_widget.SetFocus(true);
    }
    m_widget.m_userMouseTarget.OnMouseEnter(event);
}

void CLightWidget::CLightMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    m_widget.m_userMouseTarget.OnMouseMove(event);
    m_widget.FireUserInput(event);
    Core::C2DPoint position;
    m_widget.m_movePosition.Notify(event.GetPosition(position));
}

void CLightWidget::CLightMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    mouseOver = true;
    m_widget.UpdateWidgetState();
    m_widget.m_userMouseTarget.OnMouseHover(event);
    m_widget.FireUserInput(event);
    Core::C2DPoint position;
    m_widget.m_hoverPosition.Notify(event.GetPosition(position));
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(const IEvent& event)
{
    // Cleared first, because UpdateWidgetState reads it.
    mouseOver = false;
    m_widget.UpdateWidgetState();
    m_widget.m_userMouseTarget.OnMouseLeave(event);
    m_widget.FireUserInput(event);
    m_widget.m_mouseOverChanged.Notify();
}

bool CLightWidget::CLightMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    const bool handled = m_widget.m_userMouseTarget.OnMouseDrag(event);
    m_widget.FireUserInput(event);
    return handled;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    m_widget.m_userMouseTarget.OnMouseWheel(event);
    m_widget.FireUserInput(event);
    m_widget.m_wheel.Notify(event);
}

// Keyboard target: the user target first, then the input event and the per-filter key events.

void CLightWidget::CLightKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    m_widget.m_userKeyboardTarget.OnKeyDown(event);
    m_widget.FireUserInput(event);
    m_widget.m_keyPressed.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    m_widget.m_userKeyboardTarget.OnKeyUp(event);
    m_widget.FireUserInput(event);
    m_widget.m_keyReleased.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    m_widget.m_userKeyboardTarget.OnHotKey(event);
    m_widget.FireUserInput(event);
}

// The user target is asked first, and the key filters only while nothing has accepted yet. The
// input event is raised whatever the answer, so a key that is asked about here and then sent to
// OnKeyDown raises it twice.
bool CLightWidget::CLightKeyboardTarget::AcceptsKey(const IKeyEvent& event)
{
    bool accepted = m_widget.m_userKeyboardTarget.AcceptsKey(event);
    if (!accepted)
        accepted = m_widget.m_keyPressed.Accepts(event);
    if (!accepted)
        accepted = m_widget.m_keyReleased.Accepts(event);
    m_widget.FireUserInput(event);
    return accepted;
}

// UpdateWidgetState asks the input manager who has the focus, so the manager must have switched
// its focused widget before it calls this or OnLostFocus.
void CLightWidget::CLightKeyboardTarget::OnFocus(const IEvent& event)
{
    m_widget.UpdateWidgetState();
    m_widget.m_userKeyboardTarget.OnFocus(event);
    m_widget.FireUserInput(event);
    m_widget.m_focusChanged.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnLostFocus(const IEvent& event)
{
    m_widget.UpdateWidgetState();
    m_widget.m_userKeyboardTarget.OnLostFocus(event);
    m_widget.FireUserInput(event);
    m_widget.m_focusChanged.Notify();
}

// Recursive graphics: the drawing itself is the installed painter's.

CLightWidget::CRecursiveGraphics::CRecursiveGraphics(CLightWidget& owner)
    : m_owner(owner), m_listener(this, &CRecursiveGraphics::OnWidgetInvalidated)
{
    // m_invalidatedArea is declared before m_recursiveGraphics in the widget, so it already exists
    // here and still exists when the destructor removes the listener. Moving either member would
    // break this.
    m_owner.m_invalidatedArea.AddListener(m_listener);
}

CLightWidget::CRecursiveGraphics::~CRecursiveGraphics()
{
    m_owner.m_invalidatedArea.RemoveListener(&m_listener);
}

void CLightWidget::CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    if (ILightWidgetPainter* painter = GetLightWidgetPainter())
        painter->Draw(m_owner, surface);
}

bool CLightWidget::CRecursiveGraphics::HitTest(const Core::C2DPoint& point) const
{
    if (m_owner.GetContentGraphics()->HitTest(point))
        return true;
    for (const Child& child : m_owner.m_children) {
        const Core::C2DPoint position = PositionOfLight(*child.widget);
        // The point is shifted into the child's coordinates: (30, 15) tested against a child at
        // (20, 10) becomes (10, 5). The child's graphics then covers its own subtree in the same
        // way.
        if (child.widget->GetGraphics()->HitTest(Core::C2DPoint(point.x - position.x, point.y - position.y)))
            return true;
    }
    return false;
}

// A buffered widget just stores the value. An unbuffered one can only hand it to its content
// graphics, which does not cover children, so it refuses when it has any. False means that the
// opacity is unchanged; no opacity event is raised here in any case.
bool CLightWidget::CRecursiveGraphics::SetOpacity(double opacity)
{
    const double value = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
    if (buffered) {
        m_owner.m_opacity = value;
        return true;
    }
    if (!m_owner.m_children.empty())
        return false;
    if (!m_owner.GetContentGraphics()->SetOpacity(value))
        return false;
    m_owner.m_opacity = value;
    return true;
}

bool CLightWidget::CRecursiveGraphics::IsTransparent() const
{
    return m_owner.GetContentGraphics()->IsTransparent();
}

void CLightWidget::CRecursiveGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                                         const Core::C2DPoint& position, const Core::C2DRectangle& clip)
{
    if (ILightWidgetPainter* painter = GetLightWidgetPainter())
        painter->ExcludeOpaqueArea(m_owner, surface, position, clip);
}

void CLightWidget::CRecursiveGraphics::SetScaleFactor(double factor)
{
    m_owner.GetContentGraphics()->SetScaleFactor(factor);
    for (const Child& child : m_owner.m_children)
        child.widget->GetGraphics()->SetScaleFactor(factor);
}

void CLightWidget::CRecursiveGraphics::OnWidgetInvalidated(const Core::C2DRectangle& rectangle)
{
    // Marked before the redraw event, so that a listener that paints at once finds the buffer out
    // of date.
    dirty = true;
    m_redraw.Notify(rectangle);
}

namespace LightWidgets {

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned) : m_graphics(graphics, owned)
{
    // m_graphics is already constructed, and within this constructor the virtual GetWidgetGraphics
    // resolves to this class, so the base can connect to it.
    ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    DisconnectGraphics();
}

} // namespace LightWidgets

} // namespace Tessik::GUI
