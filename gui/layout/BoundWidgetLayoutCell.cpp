/*
 * Ties a group cell to a widget so that size and visibility pass between them. Measure takes the
 * widget's size into the declared size, and UpdateLayout pushes the resulting position and size
 * back to the widget. While automatic layout is on, OnWidgetResized handles the widget's size
 * events, and m_resizing tells it which of them the cell caused itself. m_ownSize remembers the
 * widget's size from before the cell stretched it, so that a minimum does not grow with the
 * content. Widget sizes are converted with the absolute scale in both directions.
 */
#include "gui/layout/BoundWidgetLayoutCell.h"

#include "gui/LightWidget.h"
#include "gui/Widget.h"

#include <algorithm>

namespace Tessik::GUI {

// Halves round away from zero: 15x7 at scale 1.5 is 22.5x10.5 and becomes 23x11.
Core::C2DSize ScaledBy(const Core::C2DSize& size, double scale)
{
    return {Layout::RoundHalfAway(size.width * scale), Layout::RoundHalfAway(size.height * scale)};
}

Core::C2DSize UnscaledBy(const Core::C2DSize& size, double scale)
{
    return scale <= 0.0 ? Core::C2DSize() : ScaledBy(size, 1.0 / scale);
}

Core::C2DSize BoundWidgetSize(const IWidget& widget)
{
    Core::C2DSize size;
    return widget.GetSize(size);
}

Core::C2DSize BoundWidgetSize(const ILightWidget& widget)
{
    return SizeOfLight(widget);
}

template <class TWidget>
TBoundWidgetLayoutCell<TWidget>::TBoundWidgetLayoutCell(TWidget& widget, int hMargin, int vMargin, int spacing,
                                                        Layout::ELayoutType type)
    : CGroupLayoutCell(BoundWidgetSize(widget), hMargin, vMargin, spacing, type), m_widget(&widget),
      m_widgetVisible(widget.IsVisible())
{
    // A virtual call made in a constructor goes no further than this class, so an override in a
    // derived cell does not run here.
    SetAutoSize(false);
}

// While a listener is registered the widget must still be alive here, because the listener is
// removed through it.
template <class TWidget>
TBoundWidgetLayoutCell<TWidget>::~TBoundWidgetLayoutCell()
{
    if (m_sizeListener)
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener.get());
}

template <class TWidget>
Core::C2DSize TBoundWidgetLayoutCell<TWidget>::WidgetSize() const
{
    return BoundWidgetSize(*m_widget);
}

template <class TWidget>
Core::C2DSize TBoundWidgetLayoutCell<TWidget>::ScaledCellSize() const
{
    const Core::C2DSize& size = Size();
    return ScaledBy({std::max(size.width, 0), std::max(size.height, 0)}, GetAbsoluteScale());
}

// All resizing of the widget by the cell goes through here, so that m_resizing is set while the
// widget raises its event.
template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::ResizeWidget(const Core::C2DSize& size)
{
    // The size event this raises is the cell's own doing, not a resize from outside.
    m_resizing = true;
    // Compared before SetSize, after which the difference would be gone. Setting the same size
    // again does not count as a size of the cell's making.
    if (size != WidgetSize())
        m_widgetSizedByCell = true;
    m_widget->SetSize(size);
    m_resizing = false;
}

template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::UpdateLayout(const Core::C2DVector& position,
                                                   const Core::C2DPoint& relativePosition)
{
    const bool shown = IsShown();
    m_widget->SetVisible(shown && m_widgetVisible);
    if (!shown) {
        CGroupLayoutCell::UpdateLayout({0.0, 0.0}, {0, 0});
        return;
    }
    SetRelativePosition(relativePosition, true);
    const double scale = GetScale();
    // Leaves out the cell's own scale, as GetChildOrigin does when it adds the offset. Handing the
    // group the negated offset therefore cancels that addition: with offset 10 and ratio 2 the
    // widget moves by 20, while the children start from -20 + 20 = 0 plus margins.
    const double ratio = scale == 0.0 ? 1.0 : GetAbsoluteScale() / scale;
    const Core::C2DPoint& offset = GetOffset();
    if (MovesWidget())
        m_widget->SetPosition({Layout::RoundHalfAway(position.x + offset.x * ratio),
                               Layout::RoundHalfAway(position.y + offset.y * ratio)});
    ResizeWidget(ScaledCellSize());
    // The children are placed from the widget's own corner: the offset moves the widget, not them.
    CGroupLayoutCell::UpdateLayout({-offset.x * ratio, -offset.y * ratio}, GetRelativePosition());
    // The group was given the children's origin instead of this cell's position, so the real
    // position is stored after that call.
    StorePosition(position);
}

template <class TWidget>
Core::C2DSize TBoundWidgetLayoutCell<TWidget>::WithOwnSize(Core::C2DSize size) const
{
    if (FloorsWidth())
        size.width = m_ownSize.width;
    if (FloorsHeight())
        size.height = m_ownSize.height;
    return size;
}

// Dimensions without an explicit declaration are refreshed from the widget on each call, even when
// the cell is not dirty. They are only stored, since applying them would request a layout in the
// middle of measuring.
template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::Measure()
{
    const Core::C2DSize widgetSize = WidgetSize();
    const Core::C2DSize fromWidget = UnscaledBy(widgetSize, GetAbsoluteScale());
    // Once the cell has stretched the widget, its current size no longer says what it wanted. With
    // an own width of 200 as minimum, content of 260 widens the cell to 260; when the content
    // shrinks to 150 the cell returns to 200, not 260.
    if (!m_widgetSizedByCell)
        m_ownSize = fromWidget;
    Core::C2DSize declared = GetDeclaredSize();
    const Core::C2DSize taken = WithOwnSize(fromWidget);
    if (!m_declaredWidthSet)
        declared.width = taken.width;
    if (!m_declaredHeightSet)
        declared.height = taken.height;
    StoreDeclaredSize(declared);
    // Read before the group measures, because measuring clears the flag.
    const bool measured = IsSizeDirty();
    CGroupLayoutCell::Measure();
    AfterMeasure(measured, widgetSize);
    // Grown around the content, never below the widget's own size (its frame included).
    if (measured && (FloorsWidth() || FloorsHeight())) {
        Core::C2DSize size = Size();
        if (FloorsWidth())
            size.width = std::max(size.width, declared.width);
        if (FloorsHeight())
            size.height = std::max(size.height, declared.height);
        if (size != Size()) {
            SetSize(size);
            ClearSizeDirty();
        }
    }
}

template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::UpdateVisibility()
{
    m_widget->SetVisible(IsShown() && m_widgetVisible);
    CGroupLayoutCell::UpdateVisibility();
}

// Only the wish is stored while the cell is hidden; UpdateVisibility or UpdateLayout applies it
// once the cell is shown.
template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::SetWidgetVisible(bool visible)
{
    m_widgetVisible = visible;
    m_widget->SetVisible(visible && IsShown());
}

template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::SetAutoLayout(bool enable, bool applyPending)
{
    // The listener's existence records whether the cell is registered, so repeated calls neither
    // add it twice nor remove it twice. It is removed from the event before being destroyed, as
    // the event was given a raw pointer. Registration comes before the group's own switch, so
    // resizes during a layout started there are already heard.
    if (enable && !m_sizeListener) {
        m_sizeListener =
            std::make_unique<Core::TCommand<TBoundWidgetLayoutCell>>(this, &TBoundWidgetLayoutCell::OnWidgetResized);
        m_widget->GetSizeChangedEvent().AddListener(m_sizeListener.get());
    } else if (!enable && m_sizeListener) {
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener.get());
        m_sizeListener.reset();
    }
    CGroupLayoutCell::SetAutoLayout(enable, applyPending);
}

// The flags first: the layout this requests measures the cell, which would otherwise take the widget's
// size in place of the one just given.
template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::SetDeclaredSize(const Core::C2DSize& size)
{
    m_declaredWidthSet = true;
    m_declaredHeightSet = true;
    ApplyDeclaredSize(size);
}

// Fixes the width alone; an undeclared height goes on following the widget.
template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::SetDeclaredWidth(int width)
{
    m_declaredWidthSet = true;
    ApplyDeclaredSize({width, GetDeclaredSize().height});
}

template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::SetDeclaredHeight(int height)
{
    m_declaredHeightSet = true;
    ApplyDeclaredSize({GetDeclaredSize().width, height});
}

// With both dimensions declared the widget's size has no say, unless the cell follows its resizes.
template <class TWidget>
void TBoundWidgetLayoutCell<TWidget>::OnWidgetResized()
{
    if (m_declaredWidthSet && m_declaredHeightSet && !m_followWidgetResize)
        return;
    const Core::C2DSize fromWidget = UnscaledBy(WidgetSize(), GetAbsoluteScale());
    if (m_followWidgetResize) {
        if (m_resizing)
            return;
        SetFixedSize(fromWidget);
        // Held to the cell's limits: the widget takes what the cell kept.
        if (WidgetSize() != ScaledCellSize())
            ResizeWidget(ScaledCellSize());
        return;
    }
    // The cell's own resize only updates the stored size; applying it would request a further
    // layout in answer to the cell's own action.
    if (m_resizing) {
        StoreDeclaredSize(WithOwnSize(fromWidget));
        return;
    }
    m_widgetSizedByCell = false;
    // Declared dimensions win over the widget's: with a declared width of 300, a widget resized to
    // 250x80 at scale 1 gives 300x80.
    Core::C2DSize declared = fromWidget;
    if (m_declaredWidthSet)
        declared.width = GetDeclaredSize().width;
    if (m_declaredHeightSet)
        declared.height = GetDeclaredSize().height;
    ApplyDeclaredSize(declared);
    const Layout::ILayoutOptions* options = OptionsInParent();
    // Measured at once so that the comparison below sees the new size. A cell with a non-zero flex
    // is not measured here and stays dirty.
    if (IsSizeDirty() && (options == nullptr || options->GetFlex() == 0.0f))
        Measure();
    if (RestoresWidgetSize() && WidgetSize() != ScaledCellSize())
        ResizeWidget(ScaledCellSize());
}

// The member templates are defined in this source file, so other files can link only against the
// kinds instantiated here. A further widget kind needs its own line and a BoundWidgetSize
// overload.
template class TBoundWidgetLayoutCell<IWidget>;
template class TBoundWidgetLayoutCell<ILightWidget>;

} // namespace Tessik::GUI
