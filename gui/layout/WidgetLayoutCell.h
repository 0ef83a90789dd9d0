// The group cell bound to a native widget: laying it out moves, resizes, shows and hides the widget, its
// children are placed relative to the widget's top-left corner, it measures itself from the widget where
// no size was declared, and while automatic layout is on it follows resizes that the widget reports.
#pragma once

#include "gui/Widget.h"
#include "gui/layout/GroupLayoutCell.h"

#include <memory>

namespace Tessik::GUI {

class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    // The declared size is the widget's current size; the size does not follow the content.
    CWidgetLayoutCell(IWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
    // The widget is not deleted.
    ~CWidgetLayoutCell() override;

    void UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition) override;
    void Measure() override;
    void UpdateVisibility() override;
    // Listens to the widget's resizes exactly while automatic layout is on.
    void SetAutoLayout(bool enable, bool applyPending) override;
    // A dimension given here is no longer taken from the widget.
    void SetDeclaredSize(const Core::C2DSize& size) override;
    void SetDeclaredWidth(int width) override;
    void SetDeclaredHeight(int height) override;

    // The visibility wanted for the widget itself; it shows only while the cell is shown too.
    virtual void SetWidgetVisible(bool visible);
    virtual bool IsWidgetVisible() const { return m_widgetVisible; }

    // The widget may be resized from outside: the cell then takes its size as a fixed size.
    void SetFollowWidgetResize(bool follow) { m_followWidgetResize = follow; }
    void SetMoveWidget(bool move) { m_moveWidget = move; }
    // Kept for the skin interpreter; the cell does not read it.
    void SetSkinContext(void* context) { m_skinContext = context; }
    void* GetSkinContext() const { return m_skinContext; }

private:
    void OnWidgetResized();
    Core::C2DSize WidgetSize() const;
    void ResizeWidget(const Core::C2DSize& size);

    bool m_followWidgetResize = false;
    bool m_moveWidget = true;
    std::unique_ptr<Core::TCommand<CWidgetLayoutCell>> m_sizeListener;
    IWidget* m_widget;
    void* m_skinContext = nullptr;
    bool m_declaredWidthSet = false;
    bool m_declaredHeightSet = false;
    bool m_widgetVisible;
    bool m_resizing = false;
};

} // namespace Tessik::GUI
