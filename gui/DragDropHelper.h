// A native widget's part in the system's drag and drop: its drag sources and drop targets, the drop site
// registered for its window while it has a drop target, and the drags that start from its sources. The
// system's data objects are seen through a clipboard view; a drag of ours offers the source's types and
// renders each the first time a drop target asks for it.
#pragma once

#include "gui/DragDrop.h"
#include "platform/win/DragDrop.h"

#include <vector>

namespace Tessik::GUI {

// The system's drop effects to operations and back: 1, 2 and 4 map to themselves, anything else to 0.
int DropEffectToOperation(Win::DWORD effect);
Win::DWORD OperationToDropEffect(int operation);

// {format, no target device, content, index -1, global memory}.
Win::FORMATETC MakeFormatEtc(Win::CLIPFORMAT format);

// Format records and storage media in the order they were stored; the media belong to the container.
class CGenericDataObjectContainer
{
public:
    CGenericDataObjectContainer() = default;
    ~CGenericDataObjectContainer();
    CGenericDataObjectContainer(const CGenericDataObjectContainer&) = delete;
    CGenericDataObjectContainer& operator=(const CGenericDataObjectContainer&) = delete;

    // Replaces an entry of the same format, aspect and index; without ownership the medium is copied.
    Win::HRESULT Store(const Win::FORMATETC* format, Win::STGMEDIUM* medium, bool takeOwnership);
    Win::HRESULT Query(const Win::FORMATETC* format) const;
    // A copy of the stored medium.
    Win::HRESULT Fetch(const Win::FORMATETC* format, Win::STGMEDIUM* medium) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const Win::FORMATETC& GetFormat(int index) const { return m_entries[static_cast<std::size_t>(index)].format; }

private:
    struct CEntry
    {
        Win::FORMATETC format;
        Win::STGMEDIUM medium;
    };
    std::vector<CEntry> m_entries;
};

// A clipboard view of a data object, held with a reference. Empty is not supported.
class Win32DataObjectClipboard : public virtual System::IClipboard
{
public:
    explicit Win32DataObjectClipboard(Win::IDataObject* data);
    ~Win32DataObjectClipboard() override;
    Win32DataObjectClipboard(const Win32DataObjectClipboard&) = delete;
    Win32DataObjectClipboard& operator=(const Win32DataObjectClipboard&) = delete;

    bool Empty() override { return false; }
    bool SetData(const void* bytes, int size, const char* formatName) override;
    bool IsFormatAvailable(const char* formatName) const override;
    int GetSequenceNumber() const override { return -1; }
    Core::IConstBuffer* GetData(const char* formatName) const override;
    Containers::IConstValueIterator<const char*>* GetFormats() const override;

private:
    Win::IDataObject* m_data;
};

// A mouse event made from a drag's key state and a position.
class CDragDropMouseEvent : public virtual IMouseEvent
{
public:
    CDragDropMouseEvent(Win::DWORD keyState, const Core::C2DPoint& position);
    INativeEvent* GetNativeEvent() const override;
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override;
    bool IsKeyDown(int key) const override;
    bool IsButtonDown(int button) const override;
    bool IsAnyButtonDown() const override;

private:
    Win::DWORD m_keyState;
    Core::C2DPoint m_position;
};

// A data object over a drag source: what was stored first, then the source's types, each rendered once.
Win::IDataObject* CreateDragDataObject(IDragDropSource* source);

class CWin32DragDropHelper
{
public:
    CWin32DragDropHelper() = default;
    ~CWin32DragDropHelper();
    CWin32DragDropHelper(const CWin32DragDropHelper&) = delete;
    CWin32DragDropHelper& operator=(const CWin32DragDropHelper&) = delete;

    // Moves the drop site registration from the old window to the new one.
    void SetWindow(Win::HWND window);
    Win::HWND GetWindow() const { return m_window; }
    bool AddDragSource(IDragDropSource* source);
    // Removing the source of the drag in progress forgets it: the drag ends without telling it.
    bool RemoveDragSource(IDragDropSource* source);
    bool AddDropTarget(IDragDropTarget* target);
    // Removing the target under a drag forgets it: the drag goes on without it.
    bool RemoveDropTarget(IDragDropTarget* target);
    bool HasDropTargets() const { return !m_targets.empty(); }
    bool IsRegistered() const { return m_systemTarget != nullptr; }
    Win::HRESULT RegisterDropTarget();

    // A left press over a drag source makes it the drag's candidate; answers whether there was one.
    bool OnButtonDown(const IMouseEvent& event);
    void OnButtonUp() { m_currentSource = nullptr; }
    // Past the system's drag threshold, runs the drag (a modal loop); answers whether one ran.
    bool OnMouseDrag(const IMouseEvent& event);

    IDragDropSource* GetCurrentSource() const { return m_currentSource; }
    const std::vector<IDragDropTarget*>& GetDropTargets() const { return m_targets; }

    class CWin32DropTarget;

private:
    void Revoke();

    std::vector<IDragDropSource*> m_sources;
    std::vector<IDragDropTarget*> m_targets;
    Win::HWND m_window = nullptr;
    CWin32DropTarget* m_systemTarget = nullptr;
    IDragDropSource* m_currentSource = nullptr;
    Core::C2DPoint m_pressPosition;
    // The data object of our drag while it runs.
    Win::IDataObject* m_dragData = nullptr;
};

} // namespace Tessik::GUI
