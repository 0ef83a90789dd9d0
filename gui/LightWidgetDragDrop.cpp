/*
 * Routes the drags and drops of a host window to light widgets through one recursive point search,
 * which a predicate narrows to drag sources or drop targets. The source side searches in BeginDrag
 * and keeps the pair it found until EndDrag. The target side keeps two pairs: the cached one, last
 * found at a point, and the current one, last entered. DragEnter starts a drag over the tree, and
 * DragOver and PrepareDrop switch when the two pairs differ. DragLeave and Drop reset both.
 */
#include "gui/LightWidgetDragDrop.h"

#include "gui/Win32Events.h"

#include <memory>
#include <tuple>

namespace Tessik::GUI {

// Children are searched before the widget itself, so a parent is offered to the predicate only
// when no child under the point gave a match. The recursion tests a child's rectangle before
// descending; the root's own rectangle is not tested.
ILightWidget* FindLightWidgetWhere(ILightWidget& widget, const Core::C2DPoint& point,
                                   const std::function<bool(ILightWidget&, const Core::C2DPoint&)>& accept)
{
    if (!widget.IsShown())
        return nullptr;
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> children(widget.CreateChildrenIterator());
    if (children) {
        for (children->GoToLast(); !children->IsEnd(); children->GoToPrevious()) {
            ILightWidget* child = children->GetValue();
            if (!child || !child->IsShown())
                continue;
            // For a child at (10, 10) sized 20 by 20, x = 10 and x = 30 miss while 11 and 29 hit;
            // the point (11, 15) goes down as (1, 5).
            Core::C2DPoint position;
            child->GetPosition(position);
            Core::C2DSize size;
            child->GetSizeObject().GetSize(size);
            // Strictly inside: the border lines belong to what lies below.
            if (!(position.x < point.x && point.x < position.x + size.width && position.y < point.y &&
                  point.y < position.y + size.height))
                continue;
            // Without a match in this child the loop goes on, so siblings drawn beneath it still
            // get their turn.
            if (ILightWidget* found =
                    FindLightWidgetWhere(*child, Core::C2DPoint(point.x - position.x, point.y - position.y), accept))
                return found;
        }
    }
    return accept(widget, point) ? &widget : nullptr;
}

std::pair<ILightWidget*, IDragDropSource*> FindLightDragSourceAt(ILightWidget& root, const Core::C2DPoint& point)
{
    // The predicate stores the source while testing, and the search ends at the first acceptance,
    // so the stored source belongs to the returned widget. A disabled child is passed over and its
    // parent may still answer.
    IDragDropSource* source = nullptr;
    ILightWidget* widget = FindLightWidgetWhere(root, point, [&](ILightWidget& candidate, const Core::C2DPoint& at) {
        return candidate.IsEnabled() && (source = candidate.FindDragSource(at)) != nullptr;
    });
    return {widget, widget ? source : nullptr};
}

std::pair<ILightWidget*, IDragDropTarget*> FindLightDropTargetAt(ILightWidget& root, const Core::C2DPoint& point)
{
    IDragDropTarget* target = nullptr;
    ILightWidget* widget = FindLightWidgetWhere(root, point, [&](ILightWidget& candidate, const Core::C2DPoint& at) {
        return candidate.IsEnabled() && (target = candidate.FindDropTarget(at)) != nullptr;
    });
    return {widget, widget ? target : nullptr};
}

namespace {

// The event with its position in the widget's coordinates.
class CEventForWidget
{
public:
    // For a widget at the absolute position (30, 40) the offset is (-30, -40), so an event at (35,
    // 50) reaches it as (5, 10).
    CEventForWidget(const IMouseEvent& event, ILightWidget& widget) : m_translated(event)
    {
        Core::C2DPoint offset;
        widget.GetAbsolutePosition(offset);
        offset.Negate();
        m_translated.SetOffset(offset);
    }
    const IMouseEvent& Get() const { return m_translated; }

private:
    Private::CTranslatedMouseEvent m_translated;
};

Core::C2DPoint PositionOf(const IMouseEvent& event)
{
    Core::C2DPoint position;
    event.GetPosition(position);
    return position;
}

} // namespace

// Searches afresh and leaves the stored pair alone, so asking does not disturb a running drag.
bool CLightWidgetAdapterDragSource::CanDragFrom(const Core::C2DPoint& point)
{
    return FindLightDragSourceAt(m_root, point).second != nullptr;
}

Graphics::I2DGraphics* CLightWidgetAdapterDragSource::GetDragImage()
{
    return m_source ? m_source->GetDragImage() : nullptr;
}

Core::C2DPoint& CLightWidgetAdapterDragSource::GetDragImageOrigin(Core::C2DPoint& origin)
{
    origin = Core::C2DPoint();
    if (m_widget)
        m_widget->GetAbsolutePosition(origin);
    if (m_source) {
        Core::C2DPoint own;
        m_source->GetDragImageOrigin(own);
        origin += own;
    }
    return origin;
}

bool CLightWidgetAdapterDragSource::HasDataType(const char* type)
{
    return m_source && m_source->HasDataType(type);
}

TypeNamesIterator* CLightWidgetAdapterDragSource::BuildProvidedTypesIterator()
{
    return m_source ? m_source->BuildProvidedTypesIterator() : nullptr;
}

bool CLightWidgetAdapterDragSource::GetData(System::IClipboard& target, const char* type)
{
    return m_source && m_source->GetData(target, type);
}

int CLightWidgetAdapterDragSource::BeginDrag(const Core::C2DPoint& point, const IMouseEvent& event)
{
    // The pair is stored before the source is called, because the image, type and data queries
    // answer through it from then on.
    std::tie(m_widget, m_source) = FindLightDragSourceAt(m_root, point);
    if (!m_widget || !m_source)
        return kDragDropNone;
    Core::C2DPoint position;
    m_widget->GetAbsolutePosition(position);
    CEventForWidget translated(event, *m_widget);
    return m_source->BeginDrag(position, translated.Get());
}

bool CLightWidgetAdapterDragSource::GiveDragFeedback(int operation)
{
    return m_source && m_source->GiveDragFeedback(operation);
}

void CLightWidgetAdapterDragSource::EndDrag(int operation)
{
    if (m_source)
        m_source->EndDrag(operation);
    m_source = nullptr;
    m_widget = nullptr;
}

void CLightWidgetAdapterDragSource::Forget(ILightWidget* widget)
{
    // The source was found through the widget, so both go together; a later EndDrag then calls no
    // source.
    if (widget && widget == m_widget) {
        m_widget = nullptr;
        m_source = nullptr;
    }
}

void CLightWidgetAdapterDropTarget::Lookup(const Core::C2DPoint& point)
{
    // The cached pair is reused only during a drag, for the same point and when something was
    // found. A miss is searched again on each call, and so is a pair that Forget cleared.
    if (m_active && m_cachedWidget && m_cachedTarget && point == m_cachedPoint)
        return;
    m_cachedPoint = point;
    std::tie(m_cachedWidget, m_cachedTarget) = FindLightDropTargetAt(m_root, point);
}

bool CLightWidgetAdapterDropTarget::AcceptsDropAt(const Core::C2DPoint& point)
{
    Lookup(point);
    return m_cachedTarget != nullptr;
}

TypeNamesIterator* CLightWidgetAdapterDropTarget::BuildSupportedTypesIterator()
{
    std::vector<std::string> names;
    for (const auto& entry : m_typeCounts)
        names.emplace_back(entry.first.GetCString());
    return new CTypeNamesIterator(std::move(names));
}

int CLightWidgetAdapterDropTarget::DragEnter(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    m_active = true;
    m_cachedPoint = PositionOf(event);
    std::tie(m_cachedWidget, m_cachedTarget) = FindLightDropTargetAt(m_root, m_cachedPoint);
    return EnterCached(data, event, allowed);
}

int CLightWidgetAdapterDropTarget::EnterCached(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    // The pair becomes current even when it is empty. Over a place without a target both pairs are
    // then null and equal, so DragOver answers kDragDropNone without entering anything again.
    m_currentWidget = m_cachedWidget;
    m_currentTarget = m_cachedTarget;
    if (!m_currentWidget || !m_currentTarget)
        return kDragDropNone;
    CEventForWidget translated(event, *m_currentWidget);
    return m_currentTarget->DragEnter(data, translated.Get(), allowed);
}

int CLightWidgetAdapterDropTarget::SwitchToCached(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    if (m_currentTarget)
        m_currentTarget->DragLeave();
    return EnterCached(data, event, allowed);
}

int CLightWidgetAdapterDropTarget::DragOver(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    Lookup(PositionOf(event));
    // Moving from target A to target B sends DragLeave to A and DragEnter to B in this call; B
    // gets its first DragOver with the next call.
    if (!CachedIsCurrent())
        return SwitchToCached(data, event, allowed);
    if (!m_currentWidget || !m_currentTarget)
        return kDragDropNone;
    CEventForWidget translated(event, *m_currentWidget);
    return m_currentTarget->DragOver(data, translated.Get(), allowed);
}

void CLightWidgetAdapterDropTarget::DragLeave()
{
    if (m_currentTarget)
        m_currentTarget->DragLeave();
    Reset();
}

int CLightWidgetAdapterDropTarget::PrepareDrop(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    Lookup(PositionOf(event));
    int result = kDragDropNone;
    // A target must have been entered before it prepares a drop, so a changed pair is switched
    // first and PrepareDrop follows in the same call.
    if (!CachedIsCurrent())
        result = SwitchToCached(data, event, allowed);
    if (m_currentTarget && m_currentWidget) {
        CEventForWidget translated(event, *m_currentWidget);
        return m_currentTarget->PrepareDrop(data, translated.Get(), allowed);
    }
    return result;
}

int CLightWidgetAdapterDropTarget::Drop(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    Lookup(PositionOf(event));
    int result = kDragDropNone;
    // The drop goes to the pair last entered. The state is reset only after the call, and no
    // DragLeave is sent.
    if (m_currentTarget && m_currentWidget) {
        CEventForWidget translated(event, *m_currentWidget);
        result = m_currentTarget->Drop(data, translated.Get(), allowed);
    }
    Reset();
    return result;
}

void CLightWidgetAdapterDropTarget::Reset()
{
    m_cachedWidget = nullptr;
    m_cachedTarget = nullptr;
    m_active = false;
    m_currentWidget = nullptr;
    m_currentTarget = nullptr;
}

void CLightWidgetAdapterDropTarget::AddType(const char* type)
{
    // A new entry starts at 0, so the first registration makes it 1. After two adds, one
    // RemoveType leaves 1 and the type stays listed; the second erases it.
    if (type)
        ++m_typeCounts[Core::CCharString(type)];
}

void CLightWidgetAdapterDropTarget::RemoveType(const char* type)
{
    if (!type)
        return;
    auto found = m_typeCounts.find(Core::CCharString(type));
    if (found != m_typeCounts.end() && --found->second <= 0)
        m_typeCounts.erase(found);
}

void CLightWidgetAdapterDropTarget::Forget(ILightWidget* widget)
{
    if (!widget)
        return;
    // The pairs are checked separately because AcceptsDropAt can move the cached one without
    // entering it. A forgotten target gets no DragLeave, since SwitchToCached finds no current
    // target.
    if (widget == m_currentWidget) {
        m_currentWidget = nullptr;
        m_currentTarget = nullptr;
    }
    if (widget == m_cachedWidget) {
        m_cachedWidget = nullptr;
        m_cachedTarget = nullptr;
    }
}

} // namespace Tessik::GUI
