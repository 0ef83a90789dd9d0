/*
 * Ties a light widget to a group cell: layout results go out to the widget, and the widget's size
 * comes back as the cell's declared size. Measure reads the widget for a dimension that was not
 * declared; UpdateLayout then shows, moves and sizes the widget and places the children inside it.
 * While automatic layout is on, a listener passes widget resizes to OnWidgetResized, where
 * m_resizing separates the cell's own writes from outside ones.
 */
#include "gui/layout/LightWidgetLayoutCell.h"

#include <algorithm>

namespace Tessik::GUI {

namespace {

Core::C2DSize LightCellScaled(const Core::C2DSize& size, double scale)
{
    return {Layout::RoundHalfAway(size.width * scale), Layout::RoundHalfAway(size.height * scale)};
}

// A scale of 0 or less gives a default size instead of a division by zero. Rounding makes the way
// back inexact: 101 at scale 0.4 becomes 40, which unscales to 100.
Core::C2DSize LightCellUnscaled(const Core::C2DSize& size, double scale)
{
    return scale <= 0.0 ? Core::C2DSize() : LightCellScaled(size, 1.0 / scale);
}

} // namespace

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget& widget, int hMargin, int vMargin, int spacing,
                                               Layout::ELayoutType type)
    : CGroupLayoutCell(SizeOfLight(widget), hMargin, vMargin, spacing, type), m_widget(&widget),
      m_widgetVisible(widget.IsVisible())
{
    SetAutoSize(false);
}

// The listener exists only while it is registered; in that case the widget must still be alive
// here.
CLightWidgetLayoutCell::~CLightWidgetLayoutCell()
{
    if (m_sizeListener)
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener.get());
}

Core::C2DSize CLightWidgetLayoutCell::WidgetSize() const
{
    return SizeOfLight(*m_widget);
}

void CLightWidgetLayoutCell::ResizeWidget(const Core::C2DSize& size)
{
    // The size event this raises is the cell's own doing.
    m_resizing = true;
    m_widget->SetSize(size);
    m_resizing = false;
}

Core::C2DSize CLightWidgetLayoutCell::ScaledCellSize() const
{
    const Core::C2DSize& size = Size();
    return LightCellScaled({std::max(size.width, 0), std::max(size.height, 0)}, GetAbsoluteScale());
}

void CLightWidgetLayoutCell::UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition)
{
    const bool shown = IsShown();
    m_widget->SetVisible(shown && m_widgetVisible);
    if (!shown) {
        CGroupLayoutCell::UpdateLayout({0.0, 0.0}, {0, 0});
        return;
    }
    SetRelativePosition(relativePosition, true);
    const double scale = GetScale();
    // The offset follows the absolute scale without the cell's own part: absolute 3.0 and own 1.5
    // give 2.0, so an offset of 10 moves the widget by 20. An own scale of 0 cannot be divided by.
    const double ratio = scale == 0.0 ? 1.0 : GetAbsoluteScale() / scale;
    const Core::C2DPoint& offset = GetOffset();
    m_widget->SetPosition(
        {Layout::RoundHalfAway(position.x + offset.x * ratio), Layout::RoundHalfAway(position.y + offset.y * ratio)});
    ResizeWidget(ScaledCellSize());
    // The children are placed from the widget's own corner: the offset moves the widget, not them.
    CGroupLayoutCell::UpdateLayout({-offset.x * ratio, -offset.y * ratio}, GetRelativePosition());
    // The base call got a position inside the widget; the absolute one is stored last so that
    // Relayout starts from it.
    StorePosition(position);
}

// A widget of 300 x 50 at absolute scale 1.5 with only the width declared, as 120, gives a
// declared size of 120 x 33.
void CLightWidgetLayoutCell::Measure()
{
    const Core::C2DSize fromWidget = LightCellUnscaled(WidgetSize(), GetAbsoluteScale());
    Core::C2DSize declared = GetDeclaredSize();
    if (!m_declaredWidthSet)
        declared.width = fromWidget.width;
    if (!m_declaredHeightSet)
        declared.height = fromWidget.height;
    StoreDeclaredSize(declared);
    CGroupLayoutCell::Measure();
}

void CLightWidgetLayoutCell::UpdateVisibility()
{
    m_widget->SetVisible(IsShown() && m_widgetVisible);
    CGroupLayoutCell::UpdateVisibility();
}

// The wish is kept while the cell is hidden and applied once UpdateVisibility or UpdateLayout
// finds the cell shown.
void CLightWidgetLayoutCell::SetWidgetVisible(bool visible)
{
    m_widgetVisible = visible;
    m_widget->SetVisible(visible && IsShown());
}

void CLightWidgetLayoutCell::SetAutoLayout(bool enable, bool applyPending)
{
    if (enable && !m_sizeListener) {
        m_sizeListener =
            std::make_unique<Core::TCommand<CLightWidgetLayoutCell>>(this, &CLightWidgetLayoutCell::OnWidgetResized);
        m_widget->GetSizeChangedEvent().AddListener(m_sizeListener.get());
    } else if (!enable && m_sizeListener) {
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener.get());
        m_sizeListener.reset();
    }
    CGroupLayoutCell::SetAutoLayout(enable, applyPending);
}

void CLightWidgetLayoutCell::SetDeclaredSize(const Core::C2DSize& size)
{
    m_declaredWidthSet = true;
    m_declaredHeightSet = true;
    ApplyDeclaredSize(size);
}

void CLightWidgetLayoutCell::SetDeclaredWidth(int width)
{
    m_declaredWidthSet = true;
    ApplyDeclaredSize({width, GetDeclaredSize().height});
}

void CLightWidgetLayoutCell::SetDeclaredHeight(int height)
{
    m_declaredHeightSet = true;
    ApplyDeclaredSize({GetDeclaredSize().width, height});
}

void CLightWidgetLayoutCell::OnWidgetResized()
{
    if (m_declaredWidthSet && m_declaredHeightSet && !m_followWidgetResize)
        return;
    const Core::C2DSize fromWidget = LightCellUnscaled(WidgetSize(), GetAbsoluteScale());
    if (m_followWidgetResize) {
        if (m_resizing)
            return;
        SetFixedSize(fromWidget);
        // Held to the cell's limits: the widget takes what the cell kept.
        if (WidgetSize() != ScaledCellSize())
            ResizeWidget(ScaledCellSize());
        return;
    }
    // The cell's own resize is only recorded; going on to the write-back below would resize the
    // widget again from within its own event.
    if (m_resizing) {
        StoreDeclaredSize(fromWidget);
        return;
    }
    Core::C2DSize declared = fromWidget;
    if (m_declaredWidthSet)
        declared.width = GetDeclaredSize().width;
    if (m_declaredHeightSet)
        declared.height = GetDeclaredSize().height;
    ApplyDeclaredSize(declared);
    const Layout::ILayoutOptions* options = OptionsInParent();
    // A flexible cell gets its size as a share from the parent, so only a cell without flex, or a
    // root, is measured here.
    if (IsSizeDirty() && (options == nullptr || options->GetFlex() == 0.0f))
        Measure();
    if (WidgetSize() != ScaledCellSize())
        ResizeWidget(ScaledCellSize());
}

} // namespace Tessik::GUI
