// Drag and drop between widgets: a drag source offers data under type names and follows the drag it
// started; a drop target accepts some types, tells which operation a drop would perform and takes the
// data. The data travels through a clipboard view. The base classes build both from registered
// providers and receivers and show the drag state as values with change events.
#pragma once

#include "core/CharString.h"
#include "core/Clipboard.h"
#include "core/Command.h"
#include "core/Enable.h"
#include "core/Geometry.h"
#include "gui/Events.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::Graphics {
class I2DGraphics;
}

namespace Tessik::GUI {

// The operations; a mask of allowed operations combines them. The values are the system's drop effects.
using DragDropOperation = int;
constexpr DragDropOperation kDragDropNone = 0;
constexpr DragDropOperation kDragDropCopy = 1;
constexpr DragDropOperation kDragDropMove = 2;
constexpr DragDropOperation kDragDropLink = 4;
constexpr int kDragDropAllOperations = kDragDropCopy | kDragDropMove | kDragDropLink;

using TypeNamesIterator = Containers::IConstValueIterator<const char*>;

class IClipboardDataProvider
{
public:
    // A new iterator over the types it can provide (the caller deletes it), or null.
    virtual TypeNamesIterator* BuildProvidedTypesIterator() = 0;
    // Writes the data of that type into the target.
    virtual bool GetData(System::IClipboard& target, const char* type) = 0;
    virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver
{
public:
    virtual TypeNamesIterator* BuildAcceptedTypesIterator() = 0;
    // The source holds something it can use.
    virtual bool CanReceive(const System::IClipboard& source) = 0;
    virtual bool Receive(const System::IClipboard& source) = 0;
    virtual ~IClipboardDataReceiver() = default;
};

class IDragDropSource : public virtual IClipboardDataProvider
{
public:
    // In the widget's coordinates.
    virtual bool CanDragFrom(const Core::C2DPoint& point) = 0;
    virtual Graphics::I2DGraphics* GetDragImage() = 0;
    // The image's top-left in the widget; the cursor's spot in the image is the cursor minus this.
    virtual Core::C2DPoint& GetDragImageOrigin(Core::C2DPoint& origin) = 0;
    virtual bool HasDataType(const char* type) = 0;
    // The allowed operations; 0 refuses the drag.
    virtual int BeginDrag(const Core::C2DPoint& point, const IMouseEvent& event) = 0;
    // True when the source has set the cursor itself.
    virtual bool GiveDragFeedback(int operation) = 0;
    // 0 when cancelled or not dropped.
    virtual void EndDrag(int operation) = 0;
};

class IDragDropTarget
{
public:
    virtual bool AcceptsDropAt(const Core::C2DPoint& point) = 0;
    virtual TypeNamesIterator* BuildSupportedTypesIterator() = 0;
    // Each answers the operation a drop would perform (0 none).
    virtual int DragEnter(const System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual int DragOver(const System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual void DragLeave() = 0;
    // Called right before Drop.
    virtual int PrepareDrop(const System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    // The operation performed.
    virtual int Drop(const System::IClipboard& data, const IMouseEvent& event, int allowed) = 0;
    virtual ~IDragDropTarget() = default;
};

using CTypeNamesIterator = System::CNamesIterator;

// Every name of an iterator (deleted here); empty for null.
std::vector<std::string> TakeTypeNames(TypeNamesIterator* iterator);

// From the modifier keys of the event: Control copies, Alt links, then move, copy, link as offered.
int ChooseDragDropOperation(const IMouseEvent& event, int offered);

class CDragDropSourceBase : public Core::CEnable, public virtual IDragDropSource
{
public:
    CDragDropSourceBase() = default;
    CDragDropSourceBase(const CDragDropSourceBase&) = delete;
    CDragDropSourceBase& operator=(const CDragDropSourceBase&) = delete;

    // The point is not looked at.
    bool CanDragFrom(const Core::C2DPoint& point) override;
    Graphics::I2DGraphics* GetDragImage() override { return m_dragImage; }
    Core::C2DPoint& GetDragImageOrigin(Core::C2DPoint& origin) override;
    bool HasDataType(const char* type) override;
    TypeNamesIterator* BuildProvidedTypesIterator() override;
    bool GetData(System::IClipboard& target, const char* type) override;
    // The allowed operations; with none allowed the source is not left dragging.
    int BeginDrag(const Core::C2DPoint& point, const IMouseEvent& event) override;
    bool GiveDragFeedback(int operation) override;
    // A move, when moving is allowed, runs the move commands in order.
    void EndDrag(int operation) override;

    // The first provider registered for a type answers for it; false when it added no type.
    bool AddDataProvider(IClipboardDataProvider* provider);
    void AddMoveCommand(Core::ICommand* command) { m_moveCommands.push_back(command); }
    void SetAllowedOperations(int mask) { m_allowed = mask; }
    void SetDragImage(Graphics::I2DGraphics* image) { m_dragImage = image; }

    int GetOperation() const { return m_operation; }
    bool IsDragging() const { return m_dragging; }
    Core::IEventProvider& GetOperationChangedEvent() { return m_operationEvent; }
    Core::IEventProvider& GetDraggingChangedEvent() { return m_draggingEvent; }

private:
    void SetOperation(int operation);
    void SetDragging(bool dragging);

    std::map<Core::CCharString, IClipboardDataProvider*> m_providers;
    std::vector<Core::ICommand*> m_moveCommands;
    int m_operation = kDragDropNone;
    bool m_dragging = false;
    Core::CEventProvider m_draggingEvent;
    Core::CEventProvider m_operationEvent;
    Graphics::I2DGraphics* m_dragImage = nullptr;
    int m_allowed = kDragDropCopy | kDragDropMove;
};

class CDragDropTargetBase : public Core::CEnable, public virtual IDragDropTarget
{
public:
    CDragDropTargetBase() = default;
    CDragDropTargetBase(const CDragDropTargetBase&) = delete;
    CDragDropTargetBase& operator=(const CDragDropTargetBase&) = delete;

    bool AcceptsDropAt(const Core::C2DPoint& point) override;
    TypeNamesIterator* BuildSupportedTypesIterator() override;
    // The allowed operations narrowed to what some handler can receive now.
    int DragEnter(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int DragOver(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    void DragLeave() override;
    int PrepareDrop(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    // Every handler is offered the data; 0 when none took it.
    int Drop(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;

    bool AddDropHandler(IClipboardDataReceiver* handler, int operations);

    int GetOperation() const { return m_operation; }
    bool IsDropping() const { return m_dropping; }
    Core::IEventProvider& GetOperationChangedEvent() { return m_operationEvent; }
    Core::IEventProvider& GetDroppingChangedEvent() { return m_droppingEvent; }
    Core::IEventProvider& GetDroppedEvent() { return m_droppedEvent; }

private:
    int Hover(const System::IClipboard& data, const IMouseEvent& event, int allowed);
    void SetOperation(int operation);
    void SetDropping(bool dropping);

    std::vector<std::pair<IClipboardDataReceiver*, int>> m_handlers;
    std::set<Core::CCharString> m_supportedTypes;
    int m_operation = kDragDropNone;
    bool m_dropping = false;
    Core::CEventProvider m_droppingEvent;
    Core::CEventProvider m_operationEvent;
    Core::CEventProvider m_droppedEvent;
};

// The widget's lists: adding appends (the same item may appear twice); removing takes out the first
// equal entry and answers whether there was one.
template <class T>
bool AddDragDropItem(std::vector<T*>& list, T* item)
{
    list.push_back(item);
    return true;
}
template <class T>
bool RemoveDragDropItem(std::vector<T*>& list, T* item)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == item) {
            list.erase(it);
            return true;
        }
    return false;
}

IDragDropSource* FindDragSourceAt(const std::vector<IDragDropSource*>& list, const Core::C2DPoint& point);
IDragDropTarget* FindDropTargetAt(const std::vector<IDragDropTarget*>& list, const Core::C2DPoint& point);

// Keep one current target across a drag: each call gets the target found under the pointer and answers
// the operation to report. A change of target leaves the old one and enters the new one.
int EnterDropTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                    const IMouseEvent& event, int allowed);
int OverDropTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                   const IMouseEvent& event, int allowed);
void LeaveDropTarget(IDragDropTarget*& current);
// A target that answers 0 stops being current (without a leave).
int PrepareDropOnTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                        const IMouseEvent& event, int allowed);
int DropOnTarget(IDragDropTarget*& current, IDragDropTarget* found, const System::IClipboard& data,
                 const IMouseEvent& event, int allowed);

} // namespace Tessik::GUI
