// The group cell bound to a light widget: laying it out always moves, resizes, shows and hides the
// widget, its children are placed relative to the widget's top-left corner, it measures itself from the
// widget where no size was declared, and while automatic layout is on it follows resizes that the widget
// reports, writing its own size back when it keeps another.
#pragma once

#include "gui/LightWidget.h"
#include "gui/layout/GroupLayoutCell.h"

#include <memory>

namespace Tessik::GUI {

class CLightWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    // The declared size is the widget's current size; the size does not follow the content.
    CLightWidgetLayoutCell(ILightWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
    // The widget is not deleted.
    ~CLightWidgetLayoutCell() override;

    void UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition) override;
    void Measure() override;
    void UpdateVisibility() override;
    void SetAutoLayout(bool enable, bool applyPending) override;
    void SetDeclaredSize(const Core::C2DSize& size) override;
    void SetDeclaredWidth(int width) override;
    void SetDeclaredHeight(int height) override;

    virtual void SetWidgetVisible(bool visible);
    virtual bool IsWidgetVisible() const { return m_widgetVisible; }
    void SetFollowWidgetResize(bool follow) { m_followWidgetResize = follow; }

private:
    void OnWidgetResized();
    Core::C2DSize WidgetSize() const;
    void ResizeWidget(const Core::C2DSize& size);
    // The cell's size, negative extents as 0, scaled to the widget.
    Core::C2DSize ScaledCellSize() const;

    bool m_followWidgetResize = false;
    std::unique_ptr<Core::TCommand<CLightWidgetLayoutCell>> m_sizeListener;
    ILightWidget* m_widget;
    bool m_declaredWidthSet = false;
    bool m_declaredHeightSet = false;
    bool m_widgetVisible;
    bool m_resizing = false;
};

} // namespace Tessik::GUI
