/*
 * Implements the two sides of drag and drop and the routing between them. A source gathers data
 * providers by type name and tracks the running drag; a target asks its handlers what they can
 * receive and settles on one operation. The free functions at the end pick the source or target
 * under a point and keep the caller's current target, turning pointer movement into enter, over,
 * leave and drop calls. Observers hear of state changes through events that fire only when a value
 * really changes.
 */
#include "gui/DragDrop.h"

#include <memory>

namespace Tessik::GUI {

// Takes ownership of the iterator and deletes it on return; the names are copied out before that.
// A null iterator gives an empty list, and null names are skipped.
std::vector<std::string> TakeTypeNames(TypeNamesIterator* iterator)
{
    std::unique_ptr<TypeNamesIterator> owned(iterator);
    std::vector<std::string> names;
    if (!owned)
        return names;
    for (owned->GoToFirst(); !owned->IsEnd(); owned->GoToNext())
        if (const char* name = owned->GetValue())
            names.emplace_back(name);
    return names;
}

int ChooseDragDropOperation(const IMouseEvent& event, int offered)
{
    // A key counts only if its operation is offered; otherwise the order move, copy, link decides.
    // With copy and link offered, no key gives copy and Alt gives link; with only move offered,
    // Control still gives move. Control is tested before Alt when both are down.
    if (event.IsKeyDown(kKeyControl) && (offered & kDragDropCopy))
        return kDragDropCopy;
    if (event.IsKeyDown(kKeyAlt) && (offered & kDragDropLink))
        return kDragDropLink;
    for (int operation : {kDragDropMove, kDragDropCopy, kDragDropLink})
        if (offered & operation)
            return operation;
    return kDragDropNone;
}

bool CDragDropSourceBase::CanDragFrom(const Core::C2DPoint&)
{
    return IsEnabled();
}

Core::C2DPoint& CDragDropSourceBase::GetDragImageOrigin(Core::C2DPoint& origin)
{
    origin = Core::C2DPoint();
    return origin;
}

bool CDragDropSourceBase::HasDataType(const char* type)
{
    if (!type)
        return false;
    auto found = m_providers.find(Core::CCharString(type));
    // A type registered with a null provider counts as not available.
    return found != m_providers.end() && found->second;
}

TypeNamesIterator* CDragDropSourceBase::BuildProvidedTypesIterator()
{
    std::vector<std::string> names;
    for (const auto& entry : m_providers)
        names.emplace_back(entry.first.GetCString());
    return new CTypeNamesIterator(std::move(names));
}

bool CDragDropSourceBase::GetData(System::IClipboard& target, const char* type)
{
    if (!type)
        return false;
    auto found = m_providers.find(Core::CCharString(type));
    return found != m_providers.end() && found->second && found->second->GetData(target, type);
}

int CDragDropSourceBase::BeginDrag(const Core::C2DPoint&, const IMouseEvent&)
{
    SetOperation(kDragDropNone);
    // A refused drag never ends, so it must not begin either.
    const int allowed = m_allowed & kDragDropAllOperations;
    if (allowed != kDragDropNone)
        SetDragging(true);
    // Returns the whole set of allowed operations, not a chosen one.
    return allowed;
}

bool CDragDropSourceBase::GiveDragFeedback(int operation)
{
    SetOperation(operation);
    return false;
}

void CDragDropSourceBase::EndDrag(int operation)
{
    SetOperation(operation);
    // The commands run while the drag still counts as active and its operation is still move, so
    // they can read both. A move that this source does not allow runs none of them.
    if (operation == kDragDropMove && (m_allowed & kDragDropMove))
        for (Core::ICommand* command : m_moveCommands)
            if (command)
                command->Execute();
    SetDragging(false);
    SetOperation(kDragDropNone);
}

bool CDragDropSourceBase::AddDataProvider(IClipboardDataProvider* provider)
{
    if (!provider)
        return false;
    bool added = false;
    // The first provider of a type keeps it, as emplace does not replace an entry. If one type is
    // taken and another is new, the new one is added and the result is true; if all are taken, it
    // is false.
    for (const std::string& name : TakeTypeNames(provider->BuildProvidedTypesIterator()))
        added |= m_providers.emplace(Core::CCharString(name.c_str()), provider).second;
    return added;
}

void CDragDropSourceBase::SetOperation(int operation)
{
    if (operation == m_operation)
        return;
    // Stored before the event fires, so listeners read the new value.
    m_operation = operation;
    m_operationEvent.Notify();
}

void CDragDropSourceBase::SetDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    m_draggingEvent.Notify();
}

bool CDragDropTargetBase::AcceptsDropAt(const Core::C2DPoint&)
{
    return IsEnabled();
}

TypeNamesIterator* CDragDropTargetBase::BuildSupportedTypesIterator()
{
    std::vector<std::string> names;
    for (const Core::CCharString& type : m_supportedTypes)
        names.emplace_back(type.GetCString());
    return new CTypeNamesIterator(std::move(names));
}

int CDragDropTargetBase::Hover(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    // Collects the operations of every handler that can receive the data, then cuts them down to
    // what the source allows. With move and copy allowed and a single handler registered for copy,
    // the result is copy; with no fitting handler it is none.
    int receivable = 0;
    for (const auto& [handler, operations] : m_handlers)
        if (handler && handler->CanReceive(data))
            receivable |= operations;
    const int result = ChooseDragDropOperation(event, allowed & receivable);
    SetOperation(result);
    // Dropping starts with the first usable operation and is not ended here when a later position
    // gives none; DragLeave and Drop end it.
    if (!m_dropping && m_operation != kDragDropNone)
        SetDropping(true);
    return result;
}

int CDragDropTargetBase::DragEnter(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    return Hover(data, event, allowed);
}

int CDragDropTargetBase::DragOver(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    return Hover(data, event, allowed);
}

int CDragDropTargetBase::PrepareDrop(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    return Hover(data, event, allowed);
}

void CDragDropTargetBase::DragLeave()
{
    SetOperation(kDragDropNone);
    SetDropping(false);
}

int CDragDropTargetBase::Drop(const System::IClipboard& data, const IMouseEvent& event, int allowed)
{
    int result = ChooseDragDropOperation(event, allowed);
    SetOperation(result);
    // Listeners run before any handler has received the data, with the chosen operation already
    // set.
    m_droppedEvent.Notify();
    bool received = false;
    // Every handler that can take the data gets it, not just the first one that succeeds.
    for (const auto& entry : m_handlers)
        if (entry.first && entry.first->CanReceive(data) && entry.first->Receive(data))
            received = true;
    // When no handler took the data, the caller is told that nothing happened, so a source does
    // not treat it as a completed move.
    if (!received) {
        result = kDragDropNone;
        SetOperation(result);
    }
    SetDropping(false);
    SetOperation(kDragDropNone);
    return result;
}

bool CDragDropTargetBase::AddDropHandler(IClipboardDataReceiver* handler, int operations)
{
    // A null handler is stored too, which is why the loops over the handlers test for it.
    m_handlers.emplace_back(handler, operations);
    if (handler)
        for (const std::string& name : TakeTypeNames(handler->BuildAcceptedTypesIterator()))
            m_supportedTypes.insert(Core::CCharString(name.c_str()));
    return true;
}

void CDragDropTargetBase::SetOperation(int operation)
{
    if (operation == m_operation)
        return;
    m_operation = operation;
    m_operationEvent.Notify();
}

void CDragDropTargetBase::SetDropping(bool dropping)
{
    if (dropping == m_dropping)
        return;
    m_dropping = dropping;
    m_droppingEvent.Notify();
}

IDragDropSource* FindDragSourceAt(const std::vector<IDragDropSource*>& list, const Core::C2DPoint& point)
{
    // The first match in list order wins where sources overlap; null entries are skipped.
    for (IDragDropSource* source : list)
        if (source && source->CanDragFrom(point))
            return source;
    return nullptr;
}

IDragDropTarget* FindDropTargetAt(const std::vector<IDragDropTarget*>& list, const Core::C2DPoint& point)
{
    for (IDragDropTarget* target : list)
        if (target && target->AcceptsDropAt(point))
            return target;
    return nullptr;
}

int EnterDropTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                    const IMouseEvent& event, int allowed)
{
    // The old target is left before the new one is entered. Entering the same target again sends
    // it no leave.
    if (current && current != found)
        current->DragLeave();
    current = found;
    return current ? current->DragEnter(data, event, allowed) : kDragDropNone;
}

int OverDropTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                   const IMouseEvent& event, int allowed)
{
    // Both may be null, which gives none. Any difference, including moving off all targets, goes
    // through the enter path so that the old target is left.
    if (found == current)
        return current ? current->DragOver(data, event, allowed) : kDragDropNone;
    return EnterDropTarget(current, found, data, event, allowed);
}

void LeaveDropTarget(IDragDropTarget*& current)
{
    if (current)
        current->DragLeave();
    current = nullptr;
}

int PrepareDropOnTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                        const IMouseEvent& event, int allowed)
{
    // The target may have changed since the last movement; entering it first means it sees an
    // enter before the prepare call.
    if (found != current)
        EnterDropTarget(current, found, data, event, allowed);
    if (current) {
        const int result = current->PrepareDrop(data, event, allowed);
        if (result != kDragDropNone)
            return result;
    }
    current = nullptr;
    return kDragDropNone;
}

int DropOnTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                 const IMouseEvent& event, int allowed)
{
    if (found != current)
        EnterDropTarget(current, found, data, event, allowed);
    if (!current)
        return kDragDropNone;
    const int result = current->Drop(data, event, allowed);
    // Forgotten without DragLeave, because Drop itself finishes the hover: CDragDropTargetBase
    // resets its dropping state and operation there.
    current = nullptr;
    return result;
}

} // namespace Tessik::GUI
