/*
 * Keeps one cell's size, limits, visibility and scale, and decides how far a change must travel.
 * Changes set dirty marks; with automatic layout on, RequestLayout measures the cell and either
 * asks the parent to lay out again or updates the cell in place. With it off, the marks wait for
 * ApplyPending, which SetAutoLayout and EndLayoutChange call. Notifications are held back during a
 * request and sent afterwards for net changes.
 */
#include "gui/layout/LayoutCell.h"

#include <algorithm>
#include <limits>

namespace Tessik::Layout {

namespace {

// A negative bound means no bound. The minimum is applied last and so wins a conflict: 50 with
// maximum 30 and minimum 40 gives 40.
int Limit(int value, int maximum, int minimum)
{
    if (maximum >= 0)
        value = std::min(value, maximum);
    if (minimum >= 0)
        value = std::max(value, minimum);
    return value;
}

} // namespace

CLayoutCell::CLayoutCell()
{
    // A new cell starts dirty, so the first ApplyPending lays it out.
    m_sizeDirty.SetDirty();
}

Core::C2DSize& CLayoutCell::GetSize(Core::C2DSize& out) const
{
    out = m_size;
    return out;
}

Core::C2DSize CLayoutCell::Limited(const Core::C2DSize& size) const
{
    return {Limit(size.width, m_maximumSize.width, m_minimumSize.width),
            Limit(size.height, m_maximumSize.height, m_minimumSize.height)};
}

// A fixed side keeps its current value. No layout is requested here, so a parent can resize
// children in the middle of its own pass without starting another.
void CLayoutCell::SetSize(const Core::C2DSize& size)
{
    Core::C2DSize limited =
        Limited({m_fixedWidth ? m_size.width : size.width, m_fixedHeight ? m_size.height : size.height});
    if (limited == m_size)
        return;
    m_size = limited;
    m_sizeDirty.SetDirty();
    m_sizeChanged.Notify();
}

void CLayoutCell::Relayout()
{
    Layout(m_position);
}

void CLayoutCell::Layout(const Core::C2DVector& position)
{
    Measure();
    UpdateLayout(position, Core::C2DPoint(0, 0));
}

ILayoutCell* CLayoutCell::GetParentCell() const
{
    return m_parent;
}

void CLayoutCell::SetParentCell(IGroupLayoutCell* parent, ILayoutOptions* optionsInParent)
{
    m_parent = parent;
    m_optionsInParent = optionsInParent;
}

void CLayoutCell::DetachFromParent()
{
    if (m_parent == nullptr)
        return;
    m_optionsInParent = nullptr;
    m_parent->RemoveCell(this, false);
    m_parent = nullptr;
}

void CLayoutCell::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Makes RequestLayout climb even when the cell has just been hidden; a hidden cell's other
    // changes stay local.
    m_visibilityChanged = true;
    RequestLayout();
}

bool CLayoutCell::IsShown() const
{
    return m_visible && (m_parent == nullptr || m_parent->IsShown());
}

void CLayoutCell::SetScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_scaleChanged = true;
    RequestLayout();
}

double CLayoutCell::GetAbsoluteScale() const
{
    return m_parent == nullptr ? m_scale : m_scale * m_parent->GetAbsoluteScale();
}

// A size request comes first because it ends in placing as well.
void CLayoutCell::ApplyPending()
{
    if (m_sizeDirty.IsDirty())
        RequestLayout();
    else if (m_placementDirty.IsDirty())
        OnOffsetChanged();
}

void CLayoutCell::SetAutoLayout(bool enable, bool applyPending)
{
    m_autoLayout = enable;
    if (enable && applyPending)
        ApplyPending();
}

// The dirty mark is set even with automatic layout off, so that the request is not lost.
void CLayoutCell::RequestLayout()
{
    m_sizeDirty.SetDirty();
    if (!m_autoLayout)
        return;
    const bool wereEnabled = EnableNotifications(false);
    const Core::C2DSize before = m_size;
    Measure();
    // Where the parent sizes this cell (a relative size without flex), the parent's value stands.
    if (m_optionsInParent != nullptr && m_optionsInParent->GetFlex() == 0.0f) {
        const bool relativeWidth = m_optionsInParent->GetRelativeWidth() >= 0.0f;
        const bool relativeHeight = m_optionsInParent->GetRelativeHeight() >= 0.0f;
        // With a relative width, a cell at 100 that measures 80 goes back to 100, so its width
        // alone does not make the parent lay out again.
        Core::C2DSize kept = m_size;
        if (relativeWidth)
            kept.width = before.width;
        if (relativeHeight)
            kept.height = before.height;
        SetSize(kept);
        // With both sides set by the parent, a new scale needs no new layout there.
        if (relativeWidth && relativeHeight)
            m_scaleChanged = false;
    }
    // When the request climbs, the parent's pass places this cell; otherwise it is updated where
    // it stands.
    const bool climb = m_forcedRequest || m_visibilityChanged || (m_visible && (m_size != before || m_scaleChanged));
    if (m_parent != nullptr && climb)
        m_parent->RequestLayout();
    else
        UpdateLayout(m_position, m_relativePosition);
    m_visibilityChanged = false;
    m_scaleChanged = false;
    m_forcedRequest = false;
    if (wereEnabled)
        EnableNotifications(true);
}

// Returns the previous state, so callers can restore it. On enabling, values are compared with
// those saved on disabling: a change that was undone meanwhile stays silent.
bool CLayoutCell::EnableNotifications(bool enable)
{
    if (enable == m_notificationsEnabled)
        return enable;
    m_notificationsEnabled = enable;
    m_sizeChanged.EnableNotification(enable);
    m_relativePositionChanged.EnableNotification(enable);
    if (!enable) {
        m_savedSize = m_size;
        m_savedRelativePosition = m_relativePosition;
    } else {
        if (m_size != m_savedSize)
            m_sizeChanged.Notify();
        if (m_relativePosition != m_savedRelativePosition)
            m_relativePositionChanged.Notify();
    }
    return !enable;
}

void CLayoutCell::BeginLayoutChange()
{
    // Just the outermost begin saves the setting; an inner one would save the value already
    // switched off.
    if (m_layoutChangeDepth++ > 0)
        return;
    m_savedAutoLayout = m_autoLayout;
    m_autoLayout = false;
}

void CLayoutCell::EndLayoutChange()
{
    // An end without its begin (a skin may run the action alone) must not unbalance later pairs.
    if (m_layoutChangeDepth == 0)
        return;
    if (--m_layoutChangeDepth > 0 || !m_savedAutoLayout)
        return;
    m_autoLayout = true;
    ApplyPending();
}

void CLayoutCell::SetRelativePosition(const Core::C2DPoint& position, bool clearPlacementDirty)
{
    if (clearPlacementDirty)
        m_placementDirty.ClearDirty();
    if (position == m_relativePosition)
        return;
    m_relativePosition = position;
    m_relativePositionChanged.Notify();
}

// Writes m_size directly, because SetSize would keep the old value of a side that is already
// fixed.
void CLayoutCell::ApplyFixedSize(const Core::C2DSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    OnSizeChanged();
}

void CLayoutCell::SetFixedSize(const Core::C2DSize& size)
{
    m_fixedWidth = true;
    m_fixedHeight = true;
    ApplyFixedSize(Limited(size));
}

void CLayoutCell::SetFixedWidth(int width)
{
    m_fixedWidth = true;
    ApplyFixedSize({Limit(width, m_maximumSize.width, m_minimumSize.width), m_size.height});
}

void CLayoutCell::SetFixedHeight(int height)
{
    m_fixedHeight = true;
    ApplyFixedSize({m_size.width, Limit(height, m_maximumSize.height, m_minimumSize.height)});
}

void CLayoutCell::SetMaximumSize(const Core::C2DSize& size)
{
    if (size == m_maximumSize)
        return;
    m_maximumSize = size;
    RequestLayout();
}

void CLayoutCell::SetMinimumSize(const Core::C2DSize& size)
{
    if (size == m_minimumSize)
        return;
    m_minimumSize = size;
    RequestLayout();
}

void CLayoutCell::SetOffset(const Core::C2DPoint& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    OnOffsetChanged();
}

void CLayoutCell::OnSizeChanged()
{
    m_sizeDirty.SetDirty();
    // m_size has already changed, so a later RequestLayout would see no difference and not climb.
    // The flag preserves that need while automatic layout is off.
    m_forcedRequest = true;
    m_sizeChanged.Notify();
    if (!m_autoLayout)
        return;
    m_forcedRequest = false;
    if (m_parent != nullptr) {
        m_parent->RequestLayout();
        return;
    }
    Measure();
    UpdateLayout(m_position, m_relativePosition);
}

// An offset moves the cell without changing its size, so nothing is measured and the parent is not
// asked.
void CLayoutCell::OnOffsetChanged()
{
    m_placementDirty.SetDirty();
    if (m_autoLayout)
        UpdateLayout(m_position, m_relativePosition);
}

} // namespace Tessik::Layout
