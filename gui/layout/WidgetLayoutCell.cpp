#include "gui/layout/WidgetLayoutCell.h"

#include <algorithm>

namespace Tessik::GUI {

namespace {

Core::C2DSize ScaledBy(const Core::C2DSize& size, double scale)
{
    return {Layout::RoundHalfAway(size.width * scale), Layout::RoundHalfAway(size.height * scale)};
}

Core::C2DSize UnscaledBy(const Core::C2DSize& size, double scale)
{
    if (scale <= 0.0)
        return {0, 0};
    return ScaledBy(size, 1.0 / scale);
}

Core::C2DSize WidgetSizeOf(const IWidget& widget)
{
    Core::C2DSize size;
    return widget.GetSize(size);
}

} // namespace

CWidgetLayoutCell::CWidgetLayoutCell(IWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type)
    : CGroupLayoutCell(WidgetSizeOf(widget), hMargin, vMargin, spacing, type), m_widget(&widget),
      m_widgetVisible(widget.IsVisible())
{
    SetAutoSize(false);
}

CWidgetLayoutCell::~CWidgetLayoutCell()
{
    if (m_sizeListener)
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener.get());
}

Core::C2DSize CWidgetLayoutCell::WidgetSize() const
{
    return WidgetSizeOf(*m_widget);
}

void CWidgetLayoutCell::ResizeWidget(const Core::C2DSize& size)
{
    // The size event this raises is the cell's own doing, not a resize from outside.
    m_resizing = true;
    m_widget->SetSize(size);
    m_resizing = false;
}

void CWidgetLayoutCell::UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition)
{
    const bool shown = IsShown();
    m_widget->SetVisible(shown && m_widgetVisible);
    if (!shown) {
        CGroupLayoutCell::UpdateLayout({0.0, 0.0}, {0, 0});
        return;
    }
    SetRelativePosition(relativePosition, true);
    const double absoluteScale = GetAbsoluteScale();
    const double scale = GetScale();
    const double ratio = scale == 0.0 ? 1.0 : absoluteScale / scale;
    const Core::C2DPoint& offset = GetOffset();
    if (m_moveWidget)
        m_widget->SetPosition({Layout::RoundHalfAway(position.x + offset.x * ratio),
                               Layout::RoundHalfAway(position.y + offset.y * ratio)});
    const Core::C2DSize& size = Size();
    ResizeWidget(ScaledBy({std::max(size.width, 0), std::max(size.height, 0)}, absoluteScale));
    // The children are placed from the widget's own corner: the offset moves the widget, not them.
    CGroupLayoutCell::UpdateLayout({-offset.x * ratio, -offset.y * ratio}, GetRelativePosition());
    StorePosition(position);
}

void CWidgetLayoutCell::Measure()
{
    const double absoluteScale = GetAbsoluteScale();
    const Core::C2DSize widgetSize = WidgetSize();
    const Core::C2DSize fromWidget = UnscaledBy(widgetSize, absoluteScale);
    Core::C2DSize declared = GetDeclaredSize();
    if (!m_declaredWidthSet)
        declared.width = fromWidget.width;
    if (!m_declaredHeightSet)
        declared.height = fromWidget.height;
    StoreDeclaredSize(declared);
    const bool measured = IsSizeDirty();
    CGroupLayoutCell::Measure();
    // Where the size follows the content, the widget's frame comes on top of it: once per measure of the
    // content, or every measure of a clean cell would add the frame again.
    if (!measured)
        return;
    const Core::C2DSize cell = ScaledBy(Size(), absoluteScale);
    Core::C2DRectangle client;
    m_widget->GetSystemRectangle(client);
    const Core::C2DSize framed(cell.width + widgetSize.width - client.x - client.width,
                               cell.height + widgetSize.height - client.y - client.height);
    const Core::C2DSize result(IsAutoWidth() ? framed.width : cell.width, IsAutoHeight() ? framed.height : cell.height);
    if (result != cell) {
        SetSize(UnscaledBy(result, absoluteScale));
        ClearSizeDirty();
    }
}

void CWidgetLayoutCell::UpdateVisibility()
{
    m_widget->SetVisible(IsShown() && m_widgetVisible);
    CGroupLayoutCell::UpdateVisibility();
}

void CWidgetLayoutCell::SetWidgetVisible(bool visible)
{
    m_widgetVisible = visible;
    m_widget->SetVisible(visible && IsShown());
}

void CWidgetLayoutCell::SetAutoLayout(bool enable, bool applyPending)
{
    if (enable && !m_sizeListener) {
        m_sizeListener = std::make_unique<Core::TCommand<CWidgetLayoutCell>>(this, &CWidgetLayoutCell::OnWidgetResized);
        m_widget->GetSizeChangedEvent().AddListener(m_sizeListener.get());
    } else if (!enable && m_sizeListener) {
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener.get());
        m_sizeListener.reset();
    }
    CGroupLayoutCell::SetAutoLayout(enable, applyPending);
}

// The flags first: the layout this requests measures the cell, which would otherwise take the widget's
// size in place of the one just given.
void CWidgetLayoutCell::SetDeclaredSize(const Core::C2DSize& size)
{
    m_declaredWidthSet = true;
    m_declaredHeightSet = true;
    ApplyDeclaredSize(size);
}

void CWidgetLayoutCell::SetDeclaredWidth(int width)
{
    m_declaredWidthSet = true;
    ApplyDeclaredSize({width, GetDeclaredSize().height});
}

void CWidgetLayoutCell::SetDeclaredHeight(int height)
{
    m_declaredHeightSet = true;
    ApplyDeclaredSize({GetDeclaredSize().width, height});
}

void CWidgetLayoutCell::OnWidgetResized()
{
    if (m_declaredWidthSet && m_declaredHeightSet && !m_followWidgetResize)
        return;
    const double absoluteScale = GetAbsoluteScale();
    const Core::C2DSize widgetSize = WidgetSize();
    const Core::C2DSize fromWidget = UnscaledBy(widgetSize, absoluteScale);
    if (m_followWidgetResize) {
        if (m_resizing)
            return;
        SetFixedSize(fromWidget);
        // Held to the cell's limits: the widget takes what the cell kept.
        const Core::C2DSize kept = ScaledBy(Size(), absoluteScale);
        if (WidgetSize() != kept)
            ResizeWidget(kept);
        return;
    }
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
    if (IsSizeDirty() && (options == nullptr || options->GetFlex() == 0.0f))
        Measure();
}

} // namespace Tessik::GUI
