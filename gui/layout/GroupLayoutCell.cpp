/*
 * Measures and places the children of a row, column or stack in two phases. ComputeContentSize
 * combines the visible children's sizes into m_contentSize; UpdateLayout then applies relative
 * sizes, hands out flex, measures again where that changed something, and gives each child its
 * place through the child's own UpdateLayout. m_effectiveSpacing carries the flexed gap between
 * those steps and falls back to m_spacing on a full measure. Changes to the child list or to a
 * layout setting end in RequestLayout, while setting an equal value does nothing. Wrapped lines
 * are placed by laying out temporary groups and copying their results to the real children.
 */
#include "gui/layout/GroupLayoutCell.h"

#include "gui/layout/LayoutArithmetic.h"

#include <algorithm>
#include <memory>

namespace Tessik::Layout {

// A row and a column run the same algorithm with the axes exchanged: "main" is the axis along which the
// children follow each other, "cross" the other one.
struct CGroupLayoutCell::CAxis
{
    // The margins are copied, so an instance serves one measuring or placing pass and does not
    // follow later margin changes.
    CAxis(const CGroupLayoutCell& group, bool isVertical)
        : vertical(isVertical), mainMargin(isVertical ? group.GetVMargin() : group.GetHMargin()),
          crossMargin(isVertical ? group.GetHMargin() : group.GetVMargin())
    {
    }

    bool vertical;
    int mainMargin;
    int crossMargin;

    int Main(const Core::C2DSize& size) const { return vertical ? size.height : size.width; }
    int Cross(const Core::C2DSize& size) const { return vertical ? size.width : size.height; }
    // Returns a reference so that DistributeLineFlex can add to the main side in place.
    int& Main(Core::C2DSize& size) const { return vertical ? size.height : size.width; }
    Core::C2DSize Size(int main, int cross) const
    {
        return vertical ? Core::C2DSize(cross, main) : Core::C2DSize(main, cross);
    }
    Core::C2DPoint Point(int main, int cross) const
    {
        return vertical ? Core::C2DPoint(cross, main) : Core::C2DPoint(main, cross);
    }

    bool HasMainPosition(const CLayoutOptions& o) const { return vertical ? o.HasVPosition() : o.HasHPosition(); }
    bool HasCrossPosition(const CLayoutOptions& o) const { return vertical ? o.HasHPosition() : o.HasVPosition(); }
    int MainPosition(const CLayoutOptions& o) const { return vertical ? o.GetVPosition() : o.GetHPosition(); }
    int CrossPosition(const CLayoutOptions& o) const { return vertical ? o.GetHPosition() : o.GetVPosition(); }
    int CrossAlign(const CLayoutOptions& o) const { return vertical ? o.GetHAlignValue() : o.GetVAlignValue(); }
};

CGroupLayoutCell::CGroupLayoutCell(int width, int height, int hMargin, int vMargin, int spacing, ELayoutType type)
    : CGroupLayoutCell(Core::C2DSize(width, height), hMargin, vMargin, spacing, type)
{
}

// m_children is declared before m_insertionPoint, so it already exists when its end is taken here.
// The effective spacing starts at the declared one, which gives placing valid gaps even before a
// full measure.
CGroupLayoutCell::CGroupLayoutCell(const Core::C2DSize& declaredSize, int hMargin, int vMargin, int spacing,
                                   ELayoutType type)
    : CBaseGroupLayoutCell(hMargin, vMargin), m_insertionPoint(m_children.end()), m_spacing(spacing),
      m_effectiveSpacing(spacing), m_layoutType(type)
{
    // Automatic layout is still off: this only stores the size.
    SetDeclaredSize(declaredSize);
}

CGroupLayoutCell::~CGroupLayoutCell()
{
    for (CLayoutElement& element : m_children)
        ReleaseElement(element, true);
}

// Entries without a cell are skipped, so visitors may use element.cell unchecked. Flip is handled
// here alone: measuring and placing both come through this method and therefore agree on the
// order.
template <class F>
void CGroupLayoutCell::ForEachChild(F&& visit)
{
    if (m_flip) {
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            if (it->cell != nullptr)
                visit(*it);
        return;
    }
    for (CLayoutElement& element : m_children)
        if (element.cell != nullptr)
            visit(element);
}

// Hidden children are left out before the visitor runs, so they add neither length nor a gap to
// the content size.
template <class F>
void CGroupLayoutCell::ForEachMeasuredChild(bool full, F&& visit)
{
    ForEachChild([&](const CLayoutElement& element) {
        if (!element.cell->IsVisible())
            return;
        Core::C2DSize size;
        GetChildLayoutSize(size, element, full);
        visit(element, size);
    });
}

void CGroupLayoutCell::RemoveAllCells()
{
    for (CLayoutElement& element : m_children) {
        // Read before ReleaseElement, because the entry cannot be relied on to name the child
        // afterwards.
        ILayoutCell* child = element.cell;
        // Goes after it was emptied.
        const std::unique_ptr<ILayoutCell> owned = std::move(element.owned);
        // Unlinked first, so that emptying the child does not lay this group out once per child.
        ReleaseElement(element, false);
        if (child == nullptr)
            continue;
        child->RemoveAllCells();
    }
    m_children.clear();
    // clear() invalidates the old insertion point, so it is reset before the single layout request
    // that covers the whole removal.
    m_insertionPoint = m_children.end();
    RequestLayout();
}

void CGroupLayoutCell::UpdateVisibility()
{
    for (CLayoutElement& element : m_children)
        if (element.cell != nullptr)
            element.cell->UpdateVisibility();
}

// The children are switched first and told not to apply pending work, so they do not each start a
// layout. Pending work is then applied once, from this group, when it already has children in the
// new state.
void CGroupLayoutCell::SetAutoLayout(bool enable, bool applyPending)
{
    for (CLayoutElement& element : m_children)
        if (element.cell != nullptr)
            element.cell->SetAutoLayout(enable, false);
    CLayoutCell::SetAutoLayout(enable, applyPending);
}

// The result is the previous state of the group itself; the children's previous states are
// dropped. UpdateLayout needs those states back and saves them separately.
bool CGroupLayoutCell::EnableNotifications(bool enable)
{
    for (CLayoutElement& element : m_children)
        if (element.cell != nullptr)
            element.cell->EnableNotifications(enable);
    return CLayoutCell::EnableNotifications(enable);
}

// The returned options are those stored in the group's own entry, so the pointer is good only
// while the child stays in the group. A null cell adds nothing and gives null.
ILayoutOptions* CGroupLayoutCell::AddCell(ILayoutCell* cell, const CLayoutOptions& options, bool owned)
{
    if (cell == nullptr)
        return nullptr;
    ILayoutOptions* stored = &InsertElement(m_children, m_insertionPoint, cell, options, owned)->options;
    // The group's own request, not the child's: a child whose size stays the same would only place
    // itself, and the group would never make room for it.
    RequestLayout();
    return stored;
}

void CGroupLayoutCell::RemoveCell(ILayoutCell* cell, bool deleteIfOwned)
{
    auto it = cell == nullptr ? m_children.end()
                              : std::find_if(m_children.begin(), m_children.end(),
                                             [cell](const CLayoutElement& e) { return e.cell == cell; });
    // Reset before the erase, since the point could refer to the very entry that goes away. This
    // happens even when the cell is not found, so any RemoveCell call sends later additions to the
    // end.
    m_insertionPoint = m_children.end();
    if (it == m_children.end())
        return;
    ReleaseElement(*it, deleteIfOwned);
    m_children.erase(it);
    RequestLayout();
}

// Null moves the point to the front, and a cell that is not in the group moves it to the end. No
// layout is requested, because the existing children do not move.
void CGroupLayoutCell::SetInsertAfter(ILayoutCell* cell)
{
    if (cell == GetInsertAfter())
        return;
    if (cell == nullptr) {
        m_insertionPoint = m_children.begin();
        return;
    }
    auto it =
        std::find_if(m_children.begin(), m_children.end(), [cell](const CLayoutElement& e) { return e.cell == cell; });
    m_insertionPoint = it == m_children.end() ? it : std::next(it);
}

// Null means that the next cell goes to the front, which is also the answer for an empty group.
ILayoutCell* CGroupLayoutCell::GetInsertAfter() const
{
    if (m_insertionPoint == m_children.begin())
        return nullptr;
    return std::prev(Elements::const_iterator(m_insertionPoint))->cell;
}

void CGroupLayoutCell::SetLayoutType(ELayoutType type)
{
    if (type == m_layoutType)
        return;
    m_layoutType = type;
    RequestLayout();
}

// m_effectiveSpacing is not touched here; it takes up the new value at the next full measure.
void CGroupLayoutCell::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    RequestLayout();
}

void CGroupLayoutCell::SetSpacingFlex(double flex)
{
    if (flex == m_spacingFlex)
        return;
    m_spacingFlex = flex;
    RequestLayout();
}

void CGroupLayoutCell::SetReflow(bool reflow)
{
    if (reflow == m_reflow)
        return;
    m_reflow = reflow;
    RequestLayout();
}

void CGroupLayoutCell::SetFlip(bool flip)
{
    if (flip == m_flip)
        return;
    m_flip = flip;
    RequestLayout();
}

// A full measure starts again from the declared spacing. A partial one (full is false) keeps the
// spacing that flex has widened, which is why the calls made during UpdateLayout pass false. An
// unknown layout type leaves the content size as it was.
void CGroupLayoutCell::ComputeContentSize(bool full)
{
    if (full)
        m_effectiveSpacing = m_spacing;
    switch (m_layoutType) {
    case kHorizontal:
    case kVertical: {
        const CAxis axis(*this, m_layoutType == kVertical);
        if (m_reflow)
            ComputeReflowContentSize(full, axis);
        else
            ComputeLineContentSize(full, axis);
        break;
    }
    case kStack:
        ComputeStackContentSize(full);
        break;
    default:
        break;
    }
}

// The running length starts after the near margin and gains each child plus a gap; the last gap is
// taken back and the far margin added. With margin 5, spacing 2 and children of 10 and 20: 5 + 10
// + 2 + 20 + 2 = 39, less 2 is 37, plus 5 gives 42.
void CGroupLayoutCell::ComputeLineContentSize(bool full, const CAxis& axis)
{
    int length = axis.mainMargin;
    int thickness = 0;
    CSpacingCarry spacing(m_effectiveSpacing);
    int count = 0;
    ForEachMeasuredChild(full, [&](const CLayoutElement& element, const Core::C2DSize& size) {
        const CLayoutOptions& o = element.options;
        // An explicit position counts from the outer edge, so it replaces the running length, near
        // margin included, and the following children continue from there.
        length = (axis.HasMainPosition(o) ? axis.MainPosition(o) : length) + axis.Main(size);
        length += spacing.Next();
        // A positioned child needs just the far margin added, since its position already covers
        // the near one; an unpositioned child needs both.
        const int across = axis.HasCrossPosition(o) ? axis.CrossPosition(o) + axis.crossMargin + axis.Cross(size)
                                                    : axis.Cross(size) + 2 * axis.crossMargin;
        thickness = std::max(thickness, across);
        ++count;
    });
    if (count > 0)
        length -= spacing.Last();
    m_contentSize = axis.Size(length + axis.mainMargin, thickness);
}

// Layers overlap, so each side is the largest need of any one child rather than a sum. With a
// horizontal margin of 4, a child 30 wide needs 38, and the same child at position 10 needs 4 + 10
// + 30 = 44.
void CGroupLayoutCell::ComputeStackContentSize(bool full)
{
    const int hMargin = GetHMargin();
    const int vMargin = GetVMargin();
    Core::C2DSize content;
    ForEachMeasuredChild(full, [&](const CLayoutElement& element, const Core::C2DSize& size) {
        const CLayoutOptions& o = element.options;
        content.width = std::max(content.width,
                                 o.HasHPosition() ? hMargin + o.GetHPosition() + size.width : size.width + 2 * hMargin);
        content.height = std::max(content.height, o.HasVPosition() ? vMargin + o.GetVPosition() + size.height
                                                                   : size.height + 2 * vMargin);
    });
    m_contentSize = content;
}

// Gives the length, margins included, at which ComputeReflowContentSize wraps. An automatic or
// fixed side uses its maximum, where a negative value means there is none and the current size is
// used. Otherwise the current size counts only if a relative size in the parent decided it;
// failing that, the declared size does.
int CGroupLayoutCell::GetAvailableLength(const CAxis& axis) const
{
    const bool autoSized = axis.vertical ? IsAutoHeight() : IsAutoWidth();
    const bool fixed = axis.vertical ? IsHeightFixed() : IsWidthFixed();
    if (autoSized || fixed) {
        const int maximum = axis.Main(GetMaximumSize());
        return maximum >= 0 ? maximum : axis.Main(Size());
    }
    const ILayoutOptions* options = OptionsInParent();
    const bool decidedByParent =
        options != nullptr && (axis.vertical ? options->GetRelativeHeight() : options->GetRelativeWidth()) >= 0.0f;
    return decidedByParent ? axis.Main(Size()) : axis.Main(GetDeclaredSize());
}

// Fills lines greedily. With limit 100, spacing 5 and three children of 40, the length runs 45,
// then 90; 90 + 40 exceeds 100, so the third child opens a second line. The longest line is then
// 90, its trailing gap included. If both lines are 20 thick and the cross margin is 3, the
// thickness is 20 + 3 + 20, plus 6 for the outer margins, 49.
void CGroupLayoutCell::ComputeReflowContentSize(bool full, const CAxis& axis)
{
    const int limit = GetAvailableLength(axis) - 2 * axis.mainMargin;
    int longest = 0;
    int lines = 0;
    int linesThickness = 0;
    int length = 0;
    int thickness = 0;
    int count = 0;
    CSpacingCarry spacing(m_effectiveSpacing);
    // A line closed by a break keeps the spacing after its last child; only the final line drops it.
    auto closeLine = [&](bool final) {
        longest = std::max(longest, final ? length - spacing.Last() : length);
        // The cross margin also serves as the gap between lines, so the first line adds none.
        // PlaceReflow uses the same gap as the spacing of its outer group.
        linesThickness += (lines > 0 ? axis.crossMargin : 0) + thickness;
        ++lines;
    };
    ForEachMeasuredChild(full, [&](const CLayoutElement& element, const Core::C2DSize& size) {
        const CLayoutOptions& o = element.options;
        const int along = axis.Main(size);
        // The first child of a line is accepted whatever its length, so a child longer than the
        // limit gets a line to itself instead of causing endless breaks. The spacing carry is not
        // restarted at a break, just as in PlaceReflow.
        if (count == 0 || length + along > limit) {
            if (count > 0)
                closeLine(false);
            thickness = 0;
            count = 0;
            length = 0;
        }
        length = (axis.HasMainPosition(o) ? axis.MainPosition(o) : length) + along;
        length += spacing.Next();
        thickness =
            std::max(thickness, axis.HasCrossPosition(o) ? axis.CrossPosition(o) + axis.crossMargin + axis.Cross(size)
                                                         : axis.Cross(size));
        ++count;
    });
    if (count > 0)
        closeLine(true);
    m_contentSize = axis.Size(longest + 2 * axis.mainMargin, linesThickness + 2 * axis.crossMargin);
}

// Sizes must be settled before places: relative sizes first, because they change the content size
// from which flex takes its extra space, then flex, then placing. The group must have been
// measured before, since m_contentSize is read here.
void CGroupLayoutCell::UpdateLayout(const Core::C2DVector& position, const Core::C2DPoint& relativePosition)
{
    // A hidden group keeps its stored position but still passes the call down, so that nested
    // cells get their turn to react to not being shown.
    if (!IsShown()) {
        ForEachChild([](CLayoutElement& element) { element.cell->UpdateLayout({0.0, 0.0}, {0, 0}); });
        return;
    }
    // Stored first because PlaceChild computes each child's origin from it.
    StorePosition(position);
    SetRelativePosition(relativePosition, true);

    // A child may be resized by its relative size and again by flex. Its notifications are held
    // back until both are done, and its earlier state is restored at the end.
    std::vector<bool> saved;
    saved.reserve(m_children.size());
    SuspendNotifications(m_children, saved);

    const double absoluteScale = GetAbsoluteScale();
    if (m_layoutType == kHorizontal || m_layoutType == kVertical) {
        const CAxis axis(*this, m_layoutType == kVertical);
        // With reflow the total is not used here: the extra space differs from line to line, so
        // PlaceReflow leaves flex to the line groups.
        const double totalFlex = ApplyRelativeSizes();
        if (totalFlex != 0.0 && !m_reflow)
            DistributeLineFlex(totalFlex, axis);
        if (m_reflow)
            PlaceReflow(axis, absoluteScale);
        else
            PlaceLine(axis, absoluteScale);
    } else if (m_layoutType == kStack) {
        const double totalFlex = ApplyRelativeSizes();
        if (totalFlex != 0.0)
            DistributeStackFlex(totalFlex);
        PlaceStack(absoluteScale);
    }

    std::size_t next = 0;
    ResumeNotifications(m_children, saved, next);
}

// Relative sizes are fractions of the space inside the margins, and a negative value means none is
// set. The flex total starts with the spacing's flex; a row or column adds the children's to it, a
// stack takes the largest. Hidden children are sized too but bring no flex.
double CGroupLayoutCell::ApplyRelativeSizes()
{
    const Core::C2DSize own = Size();
    const int innerWidth = own.width - 2 * GetHMargin();
    const int innerHeight = own.height - 2 * GetVMargin();
    const bool stack = m_layoutType == kStack;
    double totalFlex = m_spacingFlex;
    bool remeasure = false;
    ForEachChild([&](CLayoutElement& element) {
        ILayoutCell* child = element.cell;
        const CLayoutOptions& o = element.options;
        const Core::C2DSize before = GetScaledChildSize(child);
        Core::C2DSize size = before;
        const bool visible = child->IsVisible();
        if (visible)
            totalFlex = stack ? std::max(totalFlex, o.GetFlexValue()) : totalFlex + o.GetFlexValue();
        if (o.GetRelativeWidthValue() >= 0.0) {
            // With an inner width of 200, a factor of 0.333 gives 66.6 and so 66; three such
            // children take 198 and do not overrun the box.
            size.width = TruncateTowardZero(innerWidth * o.GetRelativeWidthValue());
            // A relative size along the main axis, or on either side of a stack, forces a new
            // measure even if the child's size stays the same. A change of size elsewhere matters
            // only for visible children, as hidden ones are not measured.
            remeasure = remeasure || m_layoutType != kVertical;
        }
        if (o.GetRelativeHeightValue() >= 0.0) {
            size.height = TruncateTowardZero(innerHeight * o.GetRelativeHeightValue());
            remeasure = remeasure || m_layoutType != kHorizontal;
        }
        if (size != before) {
            remeasure = remeasure || visible;
            SetChildSize(child, size);
        }
    });
    if (remeasure)
        ComputeContentSize(false);
    return totalFlex;
}

// Hands out the difference between box and content, which is negative when the children must
// shrink. The caller guarantees a nonzero totalFlex. With 10 extra pixels and three children of
// flex 1, the share is 3.33 and the carry turns it into 3, 4 and 3, exactly 10.
void CGroupLayoutCell::DistributeLineFlex(double totalFlex, const CAxis& axis)
{
    const int extra = axis.Main(Size()) - axis.Main(m_contentSize);
    // Once earlier flex has filled the box, a repeated pass stops here and keeps the spacing
    // already widened.
    if (extra == 0)
        return;
    const double share = extra / totalFlex;
    CFlexCarry flex(share);
    int visible = 0;
    bool changed = false;
    ForEachChild([&](CLayoutElement& element) {
        if (!element.cell->IsVisible())
            return;
        // Counted before the flex test, because the gaps also lie beside children that have no
        // flex.
        ++visible;
        const double f = element.options.GetFlexValue();
        if (f == 0.0)
            return;
        const Core::C2DSize before = GetScaledChildSize(element.cell);
        Core::C2DSize size = before;
        axis.Main(size) += flex.Next(f);
        if (size != before) {
            SetChildSize(element.cell, size);
            changed = true;
        }
    });
    // visible - 1 is the number of gaps, and the test keeps it from being a zero divisor. With a
    // share of 10, spacing flex 1, spacing 2 and three visible children, each of the two gaps
    // becomes 10 / 2 + 2 = 7. The rounding remainder left by the children goes into the gaps as
    // well.
    if (visible - 1 > 0 && m_spacingFlex != 0.0) {
        m_effectiveSpacing = (m_spacingFlex * share + flex.Carry()) / (visible - 1) + m_spacing;
        ComputeContentSize(false);
    } else if (changed)
        ComputeContentSize(false);
}

// Each layer moves toward the inner size on both sides by its own fraction f / totalFlex,
// independently of the others, so no remainder is carried. A child 41 wide in an inner width of
// 100, with flex 1 of 2, gains 29.5 rounded to 30 and becomes 71. Children larger than the box
// shrink in the same way.
void CGroupLayoutCell::DistributeStackFlex(double totalFlex)
{
    const Core::C2DSize own = Size();
    const int innerWidth = own.width - 2 * GetHMargin();
    const int innerHeight = own.height - 2 * GetVMargin();
    bool changed = false;
    ForEachChild([&](CLayoutElement& element) {
        const double f = element.options.GetFlexValue();
        if (!element.cell->IsVisible() || f == 0.0)
            return;
        const Core::C2DSize before = GetScaledChildSize(element.cell);
        const Core::C2DSize size(before.width + RoundHalfAway((innerWidth - before.width) * f / totalFlex),
                                 before.height + RoundHalfAway((innerHeight - before.height) * f / totalFlex));
        if (size != before) {
            SetChildSize(element.cell, size);
            changed = true;
        }
    });
    if (changed)
        ComputeContentSize(false);
}

void CGroupLayoutCell::PlaceChild(ILayoutCell* child, const Core::C2DPoint& position, double absoluteScale)
{
    child->UpdateLayout(GetChildOrigin(StoredPosition(), position, absoluteScale), position);
}

// Coordinates are relative to the content box, so explicit positions, which count from the outer
// edge, have the margin subtracted. In a box of 100 with content of 60, the line starts at 20 when
// centred and at 40 when aligned to the far end. m_contentSize must therefore be up to date with
// any flex.
void CGroupLayoutCell::PlaceLine(const CAxis& axis, double absoluteScale)
{
    const Core::C2DSize own = Size();
    int start =
        AlignedStart(axis.vertical ? m_internalVAlign : m_internalHAlign, axis.Main(own) - axis.Main(m_contentSize));
    CSpacingCarry spacing(m_effectiveSpacing);
    ForEachChild([&](CLayoutElement& element) {
        ILayoutCell* child = element.cell;
        // Skipped before spacing.Next(), so a collapsed child leaves no gap, in keeping with the
        // measured length.
        if (CollapseHidden(child))
            return;
        const CLayoutOptions& o = element.options;
        const Core::C2DSize size = GetScaledChildSize(child);
        const int along = axis.HasMainPosition(o) ? axis.MainPosition(o) - axis.mainMargin : start;
        // With 30 free pixels and margin 5, centring gives 30 / 2 - 5 = 10 and the far edge 30 -
        // 10 = 20, both counted from the content box.
        const int across =
            axis.HasCrossPosition(o)
                ? axis.CrossPosition(o) - axis.crossMargin
                : AlignedInSlot(axis.CrossAlign(o), axis.Cross(own) - axis.Cross(size), axis.crossMargin);
        PlaceChild(child, axis.Point(along, across), absoluteScale);
        start = along + axis.Main(size) + spacing.Next();
    });
}

// Each child is placed on its own, so hidden ones need no skipping: they cannot push the others
// along.
void CGroupLayoutCell::PlaceStack(double absoluteScale)
{
    const Core::C2DSize own = Size();
    const int hMargin = GetHMargin();
    const int vMargin = GetVMargin();
    ForEachChild([&](CLayoutElement& element) {
        const CLayoutOptions& o = element.options;
        const Core::C2DSize size = GetScaledChildSize(element.cell);
        const int x = o.HasHPosition() ? o.GetHPosition() - hMargin
                                       : AlignedInSlot(o.GetHAlignValue(), own.width - size.width, hMargin);
        const int y = o.HasVPosition() ? o.GetVPosition() - vMargin
                                       : AlignedInSlot(o.GetVAlignValue(), own.height - size.height, vMargin);
        PlaceChild(element.cell, {x, y}, absoluteScale);
    });
}

// Each child is represented by a box of its size, because adding the child itself to a line would
// take it away from this group. outer owns the lines and the lines own the boxes, so the raw
// pointers in records stay valid until the function returns.
void CGroupLayoutCell::PlaceReflow(const CAxis& axis, double absoluteScale)
{
    // The lines are ordinary groups that lay themselves out, so flex, relative sizes and alignment work
    // inside a line as they do in a single-line group of the same length.
    CGroupLayoutCell outer(Core::C2DSize(0, 0), 0, 0, 0, axis.vertical ? kHorizontal : kVertical);
    outer.SetHMargin(GetHMargin());
    outer.SetVMargin(GetVMargin());
    outer.SetSpacing(axis.crossMargin);
    outer.SetDeclaredSize(Size());
    outer.SetSize(Size());
    // Automatic sizing is off so that outer keeps this group's size instead of shrinking to its
    // lines.
    outer.SetAutoWidth(false);
    outer.SetAutoHeight(false);
    outer.SetInternalAlignment({m_internalHAlign, m_internalVAlign});
    Core::C2DSize outerSize;
    const int limit = axis.Main(outer.GetSize(outerSize)) - 2 * axis.mainMargin;

    struct CRecord
    {
        ILayoutCell* child;
        const CGroupLayoutCell* line;
        const CGroupLayoutCell* box;
    };
    std::vector<CRecord> records;
    records.reserve(m_children.size());
    CGroupLayoutCell* line = nullptr;
    int length = 0;
    CSpacingCarry spacing(m_effectiveSpacing);
    ForEachChild([&](CLayoutElement& element) {
        ILayoutCell* child = element.cell;
        if (CollapseHidden(child))
            return;
        const Core::C2DSize size = GetScaledChildSize(child);
        auto box = std::make_unique<CGroupLayoutCell>(size, 0, 0, 0, kHorizontal);
        box->SetAutoSize(false);
        const int along = axis.Main(size);
        // The same break rule as in ComputeReflowContentSize, but measured against the size the
        // group really has now.
        if (line == nullptr || length + along > limit) {
            auto next = std::make_unique<CGroupLayoutCell>(axis.Size(limit, 0), 0, 0, m_spacing, GetLayoutType());
            // Neither reflow nor flip is passed on to the line. Reflow would make it wrap again,
            // and flip would reverse an order that ForEachChild has already reversed.
            next->SetSpacingFlex(m_spacingFlex);
            if (axis.vertical)
                next->SetAutoHeight(false);
            else
                next->SetAutoWidth(false);
            next->SetInternalAlignment({m_internalHAlign, m_internalVAlign});
            line = next.get();
            outer.AddCell(next.release(), CLayoutOptions(), true);
            length = 0;
        }
        records.push_back({child, line, box.get()});
        line->AddCell(box.release(), element.options, true);
        const CLayoutOptions& o = element.options;
        length = (axis.HasMainPosition(o) ? axis.MainPosition(o) : length) + along;
        length += spacing.Next();
    });

    // Measures and places the whole temporary tree in one go; only sizes and relative positions
    // are read from it afterwards.
    outer.Relayout();
    for (const CRecord& record : records) {
        // The size, possibly changed by flex inside the line, is set before placing, because a
        // child that is a group lays out its own children by its size.
        SetChildSize(record.child, GetScaledChildSize(record.box));
        Core::C2DPoint position = record.box->GetRelativePosition();
        // A box's position is relative to its line, so the line's own is added: a box at (45, 0)
        // in a line at (0, 23) puts the child at (45, 23).
        position += record.line->GetRelativePosition();
        PlaceChild(record.child, position, absoluteScale);
    }
}

} // namespace Tessik::Layout
