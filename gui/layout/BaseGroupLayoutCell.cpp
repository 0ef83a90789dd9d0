/*
 * Keeps the size settings of a group cell and does the unit conversion and child bookkeeping that
 * concrete groups build on. The setters store a changed value and then call RequestLayout, while
 * an unchanged value returns early and triggers nothing. Measure later turns those settings and
 * the content size into the cell's own size. Child sizes are multiplied by the child's scale when
 * read and divided by it when set. Option changes of inserted elements arrive through one shared
 * command, so each InsertElement needs a matching ReleaseElement.
 */
#include "gui/layout/BaseGroupLayoutCell.h"

namespace Tessik::Layout {

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin)
    : m_relayoutCommand(this, &CBaseGroupLayoutCell::RequestLayout), m_hMargin(hMargin), m_vMargin(vMargin)
{
}

// ComputeContentSize has to leave its result in m_contentSize, which is read right after it. Each
// dimension is chosen separately: with content 120x40, a declared size of 200x30 and only the
// width automatic, the cell becomes 120x30.
void CBaseGroupLayoutCell::Measure()
{
    if (!IsSizeDirty())
        return;
    ComputeContentSize(true);
    SetSize({m_autoWidth ? m_contentSize.width : m_declaredSize.width,
             m_autoHeight ? m_contentSize.height : m_declaredSize.height});
    // Cleared after SetSize, so the cell ends up clean even if setting the size marked it dirty.
    ClearSizeDirty();
}

void CBaseGroupLayoutCell::SetAutoWidth(bool enable)
{
    if (enable == m_autoWidth)
        return;
    m_autoWidth = enable;
    RequestLayout();
}

void CBaseGroupLayoutCell::SetAutoHeight(bool enable)
{
    if (enable == m_autoHeight)
        return;
    m_autoHeight = enable;
    RequestLayout();
}

void CBaseGroupLayoutCell::SetAutoSize(bool enable)
{
    // Returns only when both flags already match; otherwise both are written and a single layout
    // request covers them.
    if (enable == m_autoWidth && enable == m_autoHeight)
        return;
    m_autoWidth = enable;
    m_autoHeight = enable;
    RequestLayout();
}

void CBaseGroupLayoutCell::ApplyDeclaredSize(const Core::C2DSize& size)
{
    if (size == m_declaredSize)
        return;
    m_declaredSize = size;
    RequestLayout();
}

void CBaseGroupLayoutCell::SetDeclaredSize(const Core::C2DSize& size)
{
    ApplyDeclaredSize(size);
}

void CBaseGroupLayoutCell::SetDeclaredWidth(int width)
{
    ApplyDeclaredSize({width, m_declaredSize.height});
}

void CBaseGroupLayoutCell::SetDeclaredHeight(int height)
{
    ApplyDeclaredSize({m_declaredSize.width, height});
}

// The one-axis setters come through here with the other axis unchanged, so an override of this
// method sees their changes too.
void CBaseGroupLayoutCell::SetInternalAlignment(const Core::C2DPoint& alignment)
{
    if (alignment.x == m_internalHAlign && alignment.y == m_internalVAlign)
        return;
    m_internalHAlign = alignment.x;
    m_internalVAlign = alignment.y;
    RequestLayout();
}

void CBaseGroupLayoutCell::SetInternalHAlign(Core::Align::EHAlign align)
{
    SetInternalAlignment({align, m_internalVAlign});
}

Core::Align::EHAlign CBaseGroupLayoutCell::GetInternalHAlign() const
{
    return static_cast<Core::Align::EHAlign>(m_internalHAlign);
}

void CBaseGroupLayoutCell::SetInternalVAlign(Core::Align::EVAlign align)
{
    SetInternalAlignment({m_internalHAlign, align});
}

Core::Align::EVAlign CBaseGroupLayoutCell::GetInternalVAlign() const
{
    return static_cast<Core::Align::EVAlign>(m_internalVAlign);
}

void CBaseGroupLayoutCell::SetHMargin(int margin)
{
    if (margin == m_hMargin)
        return;
    m_hMargin = margin;
    RequestLayout();
}

void CBaseGroupLayoutCell::SetVMargin(int margin)
{
    if (margin == m_vMargin)
        return;
    m_vMargin = margin;
    RequestLayout();
}

// With full, the child is measured before its size is read, since a dirty child would still report
// its old size. A negative relative value leaves that dimension as measured. For example, a 50x20
// child at scale 2 with only its width relative and a minimum width of 30 counts as 60x40. The
// element's cell must not be null.
void CBaseGroupLayoutCell::GetChildLayoutSize(Core::C2DSize& out, const CLayoutElement& element, bool full) const
{
    ILayoutCell* child = element.cell;
    if (full)
        child->Measure();
    child->GetSize(out);
    if (full) {
        const Core::C2DSize minimum = child->GetMinimumSize();
        if (element.options.GetRelativeWidthValue() >= 0.0)
            out.width = minimum.width > 0 ? minimum.width : 0;
        if (element.options.GetRelativeHeightValue() >= 0.0)
            out.height = minimum.height > 0 ? minimum.height : 0;
    }
    const double scale = child->GetScale();
    out = {RoundHalfAway(out.width * scale), RoundHalfAway(out.height * scale)};
}

// Takes the child's size as it stands, without measuring it first.
Core::C2DSize CBaseGroupLayoutCell::GetScaledChildSize(const ILayoutCell* child)
{
    if (child == nullptr)
        return {};
    Core::C2DSize size;
    child->GetSize(size);
    const double scale = child->GetScale();
    return {RoundHalfAway(size.width * scale), RoundHalfAway(size.height * scale)};
}

// The inverse of GetScaledChildSize, except for rounding: 100 units given to a child of scale 3
// become 33, which reads back as 99.
void CBaseGroupLayoutCell::SetChildSize(ILayoutCell* child, const Core::C2DSize& size)
{
    if (child == nullptr)
        return;
    const double scale = child->GetScale();
    if (scale <= 0.0) {
        child->SetSize({0, 0});
        return;
    }
    const double reciprocal = 1.0 / scale;
    child->SetSize({RoundHalfAway(size.width * reciprocal), RoundHalfAway(size.height * reciprocal)});
}

// Margins and child position are in the group's own units and take the full absolute scale. The
// offset takes that scale without the group's own factor. With origin 100, margin 5, position 10,
// offset 3 and both scales 2, x is 100 + 15 * 2 + 3 * 1 = 133. An own scale of 0 uses a ratio of 1
// to avoid the division.
Core::C2DVector CBaseGroupLayoutCell::GetChildOrigin(const Core::C2DVector& origin, const Core::C2DPoint& childPosition,
                                                     double absoluteScale) const
{
    const double ownScale = GetScale();
    const double ratio = ownScale == 0.0 ? 1.0 : absoluteScale / ownScale;
    const Core::C2DPoint& offset = GetOffset();
    return {origin.x + (m_hMargin + childPosition.x) * absoluteScale + offset.x * ratio,
            origin.y + (m_vMargin + childPosition.y) * absoluteScale + offset.y * ratio};
}

bool CBaseGroupLayoutCell::CollapseHidden(ILayoutCell* child)
{
    if (child->IsVisible())
        return false;
    child->UpdateLayout({0.0, 0.0}, {0, 0});
    return true;
}

CBaseGroupLayoutCell::Elements::iterator CBaseGroupLayoutCell::InsertElement(Elements& elements,
                                                                             Elements::iterator where,
                                                                             ILayoutCell* cell,
                                                                             const CLayoutOptions& options, bool owned)
{
    auto it = elements.emplace(where, cell, options, owned);
    // The child is given the address of the element's own copy of the options, not of the
    // caller's. This relies on std::list, whose elements keep their address when others are
    // inserted or erased.
    cell->SetParentCell(this, &it->options);
    it->options.GetChangedEvent().AddListener(m_relayoutCommand);
    return it;
}

// Leaves the element in its list with a null cell; erasing it is up to the caller. An owned child
// that is to be deleted lives until the local pointer goes out of scope, so it can still be
// unlinked below.
void CBaseGroupLayoutCell::ReleaseElement(CLayoutElement& element, bool deleteIfOwned)
{
    element.options.GetChangedEvent().RemoveListener(&m_relayoutCommand);
    ILayoutCell* child = element.cell;
    element.cell = nullptr;
    // Unless it goes here, an owned child is the caller's again.
    std::unique_ptr<ILayoutCell> owned = std::move(element.owned);
    if (!deleteIfOwned)
        static_cast<void>(owned.release());
    if (child == nullptr)
        return;
    // A child that already names another parent keeps that link.
    if (child->GetParentCell() == static_cast<ILayoutCell*>(this))
        child->SetParentCell(nullptr, nullptr);
}

void CBaseGroupLayoutCell::SuspendNotifications(const Elements& elements, std::vector<bool>& saved)
{
    for (const CLayoutElement& element : elements)
        if (element.cell != nullptr)
            saved.push_back(element.cell->EnableNotifications(false));
}

// Walks the elements in the same order as SuspendNotifications and re-enables only children that
// were enabled before: with {true, false} saved, the second stays suspended. The caller's index
// moves on by one per present child, so several lists can share one vector, and the bound check
// stops reads past its end.
void CBaseGroupLayoutCell::ResumeNotifications(const Elements& elements, const std::vector<bool>& saved,
                                               std::size_t& next)
{
    for (const CLayoutElement& element : elements)
        if (element.cell != nullptr && next < saved.size())
            if (saved[next++])
                element.cell->EnableNotifications(true);
}

} // namespace Tessik::Layout
