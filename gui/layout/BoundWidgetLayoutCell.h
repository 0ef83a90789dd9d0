// The group cell bound to a widget, native or light: laying it out moves, resizes, shows and hides the
// widget, its children are placed relative to the widget's top-left corner, it measures itself from the
// widget where no size was declared, and while automatic layout is on it follows resizes that the widget
// reports. The two widget kinds differ in a few steps, which the derived cells decide.
#pragma once

#include "gui/layout/GroupLayoutCell.h"

#include <memory>

namespace Tessik::GUI {

class ILightWidget;
class IWidget;

template <class TWidget>
class TBoundWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    // The declared size is the widget's current size; the size does not follow the content.
    TBoundWidgetLayoutCell(TWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
    // The widget is not deleted.
    ~TBoundWidgetLayoutCell() override;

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
    // Where the cell follows its content, the widget's own size (as its element or a resize from outside gave
    // it, not as the cell stretched it) is the least the cell takes in that dimension.
    void SetWidgetSizeIsMinimum(bool width, bool height)
    {
        m_widthAtLeastWidget = width;
        m_heightAtLeastWidget = height;
    }

protected:
    TWidget& Widget() const { return *m_widget; }
    Core::C2DSize WidgetSize() const;
    // The cell's size, negative extents as 0, scaled to the widget.
    Core::C2DSize ScaledCellSize() const;
    void ResizeWidget(const Core::C2DSize& size);

    // Whether laying out moves the widget (it always resizes it).
    virtual bool MovesWidget() const { return true; }
    // After the group measured the content; `measured` says whether it did so afresh, and `widgetSize` is
    // the widget's size before.
    virtual void AfterMeasure(bool measured, const Core::C2DSize& widgetSize)
    {
        static_cast<void>(measured);
        static_cast<void>(widgetSize);
    }
    // Whether a resize from outside that the cell does not keep is undone on the widget.
    virtual bool RestoresWidgetSize() const { return false; }

private:
    void OnWidgetResized();
    bool FloorsWidth() const { return m_widthAtLeastWidget && IsAutoWidth(); }
    bool FloorsHeight() const { return m_heightAtLeastWidget && IsAutoHeight(); }
    // The declared size with the widget's own size in the dimensions it floors.
    Core::C2DSize WithOwnSize(Core::C2DSize size) const;

    bool m_followWidgetResize = false;
    std::unique_ptr<Core::TCommand<TBoundWidgetLayoutCell>> m_sizeListener;
    TWidget* m_widget;
    bool m_declaredWidthSet = false;
    bool m_declaredHeightSet = false;
    bool m_widgetVisible;
    bool m_resizing = false;
    bool m_widthAtLeastWidget = false;
    bool m_heightAtLeastWidget = false;
    // Set once the cell gave the widget a size of its own making; a resize from outside clears it.
    bool m_widgetSizedByCell = false;
    Core::C2DSize m_ownSize;
};

// A size scaled and rounded half away from zero; unscaling by a scale of 0 or less gives no size.
Core::C2DSize ScaledBy(const Core::C2DSize& size, double scale);
Core::C2DSize UnscaledBy(const Core::C2DSize& size, double scale);

// The size of either kind of widget.
Core::C2DSize BoundWidgetSize(const IWidget& widget);
Core::C2DSize BoundWidgetSize(const ILightWidget& widget);

} // namespace Tessik::GUI
