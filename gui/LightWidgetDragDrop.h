// Drag and drop inside a light-widget host: the system only knows the host's window, so the host lists one
// drag source and one drop target that stand for its whole tree. At each point they find the light widget
// whose own source or target applies and pass every call on, with positions in that widget's coordinates.
#pragma once

#include "gui/DragDrop.h"
#include "gui/LightWidget.h"

#include <functional>
#include <map>

namespace Tessik::GUI {

// The deepest shown light widget strictly inside whose rectangle the point lies (the child drawn last
// first) and that the predicate accepts, with the point in its own coordinates.
ILightWidget* FindLightWidgetWhere(ILightWidget& widget, const Core::C2DPoint& point,
                                   const std::function<bool(ILightWidget&, const Core::C2DPoint&)>& accept);

// Enabled widgets only; mouse sensitivity is not looked at.
std::pair<ILightWidget*, IDragDropSource*> FindLightDragSourceAt(ILightWidget& root, const Core::C2DPoint& point);
std::pair<ILightWidget*, IDragDropTarget*> FindLightDropTargetAt(ILightWidget& root, const Core::C2DPoint& point);

// Points in the host's client coordinates. The pair found when the last drag began answers until it ends.
class CLightWidgetAdapterDragSource : public virtual IDragDropSource
{
public:
    explicit CLightWidgetAdapterDragSource(ILightWidget& root) : m_root(root) {}

    bool CanDragFrom(const Core::C2DPoint& point) override;
    Graphics::I2DGraphics* GetDragImage() override;
    Core::C2DPoint& GetDragImageOrigin(Core::C2DPoint& origin) override;
    bool HasDataType(const char* type) override;
    TypeNamesIterator* BuildProvidedTypesIterator() override;
    bool GetData(System::IClipboard& target, const char* type) override;
    int BeginDrag(const Core::C2DPoint& point, const IMouseEvent& event) override;
    bool GiveDragFeedback(int operation) override;
    void EndDrag(int operation) override;

    // A widget leaving the tree during a drag is no longer reached.
    void Forget(ILightWidget* widget);
    ILightWidget* GetCurrentWidget() const { return m_widget; }

private:
    IDragDropSource* m_source = nullptr;
    ILightWidget* m_widget = nullptr;
    ILightWidget& m_root;
};

class CLightWidgetAdapterDropTarget : public virtual IDragDropTarget
{
public:
    explicit CLightWidgetAdapterDropTarget(ILightWidget& root) : m_root(root) {}

    bool AcceptsDropAt(const Core::C2DPoint& point) override;
    TypeNamesIterator* BuildSupportedTypesIterator() override;
    int DragEnter(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int DragOver(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    void DragLeave() override;
    int PrepareDrop(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;
    int Drop(const System::IClipboard& data, const IMouseEvent& event, int allowed) override;

    // Counted per type: a type stays advertised while one registration is left.
    void AddType(const char* type);
    void RemoveType(const char* type);
    bool HasTypes() const { return !m_typeCounts.empty(); }
    // A widget leaving the tree during a drag is no longer reached.
    void Forget(ILightWidget* widget);
    ILightWidget* GetCurrentWidget() const { return m_currentWidget; }
    ILightWidget* GetCachedWidget() const { return m_cachedWidget; }

private:
    void Lookup(const Core::C2DPoint& point);
    // The cached pair becomes current and is entered.
    int EnterCached(const System::IClipboard& data, const IMouseEvent& event, int allowed);
    // The same, leaving the old target first.
    int SwitchToCached(const System::IClipboard& data, const IMouseEvent& event, int allowed);
    bool CachedIsCurrent() const { return m_cachedWidget == m_currentWidget && m_cachedTarget == m_currentTarget; }
    void Reset();

    std::map<Core::CCharString, int> m_typeCounts;
    ILightWidget& m_root;
    ILightWidget* m_currentWidget = nullptr;
    IDragDropTarget* m_currentTarget = nullptr;
    bool m_active = false;
    IDragDropTarget* m_cachedTarget = nullptr;
    ILightWidget* m_cachedWidget = nullptr;
    Core::C2DPoint m_cachedPoint;
};

} // namespace Tessik::GUI
