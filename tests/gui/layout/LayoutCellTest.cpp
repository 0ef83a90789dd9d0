/*
 * Exercises the layout arithmetic, the basic cell and the layout options with small hand-computed
 * cases. The rounding and carry helpers come first, then size limits, scale and visibility through
 * nested cells. The middle tests share one live row and use the placement counter of its last
 * child to tell whether a pass ran, so a count that stays put means a change was held back or
 * ignored. The final test covers change notification in the options object and its independence
 * from a copy.
 */
#include "gui/layout/LayoutTestCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Tessik;
using namespace Tessik::Layout;
using namespace Tessik::Layout::Testing;
using Core::C2DPoint;
using Core::C2DSize;

namespace {

// Counts an event's notifications and what the cell looked like at each.
class CCounter : public Core::INotify
{
public:
    explicit CCounter(const ILayoutCell& cell) : m_cell(cell) {}
    void Notify() override
    {
        // The count and the size belong together: seen is overwritten at each notification, so it
        // holds the cell's size at the latest one.
        ++count;
        seen = SizeOf(m_cell);
    }
    int count = 0;
    C2DSize seen;

private:
    // Held by reference, so the cell must still exist whenever a notification arrives.
    const ILayoutCell& m_cell;
};

TEST(LayoutArithmetic, RoundsHalfAwayTruncatesAndCarries)
{
    EXPECT_EQ(3, RoundHalfAway(2.5));
    // Halves move away from zero on both sides. Adding 0.5 and rounding down would give -2 here.
    EXPECT_EQ(-3, RoundHalfAway(-2.5));
    EXPECT_EQ(2, RoundHalfAway(2.49));
    EXPECT_EQ(-1, TruncateTowardZero(-1.7));
    // Values beyond the range of int stop at its nearest end instead of wrapping, and NaN becomes
    // 0.
    EXPECT_EQ(std::numeric_limits<int>::max(), RoundHalfAway(1e12));
    EXPECT_EQ(std::numeric_limits<int>::min(), TruncateTowardZero(-1e12));
    EXPECT_EQ(0, RoundHalfAway(std::nan("")));

    // The carry keeps the running total right, not each single gap: with 1.5 the exact ends are
    // 1.5, 3, 4.5 and 6, which round to 2, 3, 5 and 6, so the gaps are 2, 1, 2 and 1. The negative
    // spacing mirrors this.
    const std::vector<std::pair<double, std::vector<int>>> spacings = {{1.5, {2, 1, 2, 1}}, {-1.5, {-2, -1, -2, -1}}};
    for (const auto& [spacing, gaps] : spacings) {
        CSpacingCarry carry(spacing);
        for (int gap : gaps)
            EXPECT_EQ(gap, carry.Next()) << spacing;
    }
    // Two equal weights at 10.5 pixels each must fill 21 pixels: the first gets 11, and the half
    // pixel it took is missing from the second.
    CFlexCarry flex(10.5);
    EXPECT_EQ(11, flex.Next(1.0));
    EXPECT_EQ(10, flex.Next(1.0));
}

TEST(LayoutCell, NewCellAndLimits)
{
    CProbeCell cell(0, 0);
    EXPECT_TRUE(cell.IsVisible());
    EXPECT_TRUE(cell.IsShown());
    EXPECT_EQ(1.0, cell.GetScale());
    EXPECT_EQ(1.0, cell.GetAbsoluteScale());
    EXPECT_EQ(C2DSize(0, 0), cell.CurrentSize());
    EXPECT_EQ(C2DSize(-1, -1), cell.GetMaximumSize());
    EXPECT_EQ(C2DSize(-1, -1), cell.GetMinimumSize());

    struct CCase
    {
        C2DSize minimum, maximum, requested, result;
    };
    // In the second row the width 30 is cut to 20 and the height 5 is raised to 10. The third
    // shows that -1 is no numeric bound: as a real minimum it would lift -7 to -1.
    const std::vector<CCase> cases = {
        {{50, 50}, {20, 20}, {30, 30}, {50, 50}}, // the minimum wins over the maximum
        {{-1, 10}, {20, -1}, {30, 5}, {20, 10}},  // -1 leaves an axis free
        {{-1, -1}, {-1, -1}, {-7, 3}, {-7, 3}},
    };
    for (const CCase& c : cases) {
        CProbeCell limited(0, 0);
        limited.SetMinimumSize(c.minimum);
        limited.SetMaximumSize(c.maximum);
        limited.SetSize(c.requested);
        EXPECT_EQ(c.result, limited.CurrentSize());
    }

    // A fixed size, even the current one, keeps later layout-driven sizes off that axis.
    CProbeCell fixed(0, 0);
    fixed.SetFixedWidth(0);
    fixed.SetSize({30, 40});
    EXPECT_EQ(C2DSize(0, 40), fixed.CurrentSize());
    fixed.SetMaximumSize({25, 25});
    // The maximum holds for fixed sizes too, so 30 becomes 25. Both axes are fixed from here on,
    // which is why the later request for 1 by 1 has no effect.
    fixed.SetFixedSize({30, 30});
    EXPECT_EQ(C2DSize(25, 25), fixed.CurrentSize());
    fixed.SetSize({1, 1});
    EXPECT_EQ(C2DSize(25, 25), fixed.CurrentSize());
}

TEST(LayoutCell, ShownOnlyWhenEveryAncestorIsVisible)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, kVertical);
    auto middle = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, kVertical);
    CProbeCell* leaf = AddProbe(*middle, 1, 1);
    // The root takes over the middle cell, so the raw leaf pointer stays usable as long as the
    // root lives.
    root.AddCell(middle.release(), CLayoutOptions(), true);
    root.SetScale(2.0);
    leaf->SetScale(1.5);
    // The absolute scale is the product along the chain: 2.0 * 1.0 * 1.5.
    EXPECT_EQ(3.0, leaf->GetAbsoluteScale());
    EXPECT_TRUE(leaf->IsShown());
    root.SetVisible(false);
    // Hiding an ancestor leaves the leaf's own flag alone; only the derived shown state changes.
    EXPECT_TRUE(leaf->IsVisible());
    EXPECT_FALSE(leaf->IsShown());
}

// A row whose first child is sized twice by each pass: by its relative width, then by its flex.
struct CLiveRow
{
    // Without margins the first child gets 0.5 * 100 = 50, then the 100 - 50 - 10 = 40 pixels left
    // over, and ends at 90.
    CGroupLayoutCell root{100, 0, 0, 0, 0, kHorizontal};
    CProbeCell* flexible;
    CProbeCell* last;

    CLiveRow()
    {
        // Keeps the root at its declared 100, so that there is space left for the flex to hand
        // out.
        root.SetAutoWidth(false);
        flexible = AddProbe(root, 10, 10, COptions().RelativeWidth(0.5f).Flex(1).options);
        last = AddProbe(root, 10, 10);
    }
};

TEST(LayoutCell, ChangesWaitForAutomaticLayoutAndNothingHappensForEqualValues)
{
    CLiveRow row;
    row.root.SetHMargin(5);
    row.root.SetVisible(false);
    row.root.SetVisible(true);
    EXPECT_EQ(0, row.last->placements);

    // Switching on with a second argument of true runs a pass at once, which picks up the margin
    // set earlier: 100 - 2 * 5 - 10 leaves 80 for the flexible child.
    row.root.SetAutoLayout(true, true);
    EXPECT_EQ(1, row.last->placements);
    EXPECT_EQ(C2DSize(80, 10), row.flexible->CurrentSize());

    row.root.SetHMargin(5);
    row.root.SetVisible(true);
    row.root.SetScale(1.0);
    row.root.SetMinimumSize({-1, -1});
    row.root.SetOffset({0, 0});
    row.root.SetSpacing(0);
    row.root.SetInternalAlignment({0, 0});
    EXPECT_EQ(1, row.last->placements);
}

TEST(LayoutCell, RequestSuspendsChangeEventsUntilTheLayoutIsDone)
{
    CLiveRow row;
    CCounter sized(*row.flexible);
    CCounter moved(*row.last);
    row.flexible->GetSizeChangedEvent().AddListener(sized);
    row.last->GetRelativePositionChangedEvent().AddListener(moved);

    row.root.SetAutoLayout(true, true);
    // The child went through 50 on its way to 90, yet there is one event, and it already sees the
    // final size.
    EXPECT_EQ(1, sized.count);
    EXPECT_EQ(C2DSize(90, 10), sized.seen);
    EXPECT_EQ(1, moved.count);
    EXPECT_EQ(90, row.last->GetRelativePosition().x);

    // Sized back and forth again within the request: nothing to report.
    row.root.RequestLayout();
    // The pass really ran again, so the unchanged event counts below come from comparing sizes
    // before and after, not from skipping the work.
    EXPECT_EQ(2, row.last->placements);
    EXPECT_EQ(1, sized.count);
    EXPECT_EQ(1, moved.count);
}

TEST(LayoutCell, PassRestoresEachChildsOwnNotificationSetting)
{
    CLiveRow row;
    row.flexible->EnableNotifications(false);
    row.root.Layout({0.0, 0.0});
    // EnableNotifications returns the previous setting, so these two calls read what the pass left
    // behind. Switching every child back on afterwards would make the first one fail.
    EXPECT_FALSE(row.flexible->EnableNotifications(true));
    EXPECT_TRUE(row.last->EnableNotifications(true));
}

TEST(LayoutCell, LayoutChangesNestAndApplyOnceAtTheOutermostEnd)
{
    CLiveRow row;
    row.root.SetAutoLayout(true, true);
    ASSERT_EQ(1, row.last->placements);

    row.root.BeginLayoutChange();
    row.root.BeginLayoutChange();
    row.root.SetHMargin(5);
    row.root.SetSpacing(2);
    row.root.EndLayoutChange();
    EXPECT_EQ(1, row.last->placements);
    // While a change is open the cell reports automatic layout as off; the outermost end brings
    // the earlier setting back.
    EXPECT_FALSE(row.root.IsAutoLayout());
    row.root.EndLayoutChange();
    EXPECT_TRUE(row.root.IsAutoLayout());
    EXPECT_EQ(2, row.last->placements);
    // The inner width is 90, less 2 spacing and 10 for the last child, so the flexible one is 78
    // wide. 78 + 2 gives 80: relative positions do not include the margin.
    EXPECT_EQ(C2DPoint(80, 0), row.last->GetRelativePosition());

    // An end without a begin is ignored and does not unbalance the next pair.
    row.root.EndLayoutChange();
    // If the stray end had pushed the nesting depth below zero, this begin would only bring it
    // back to zero and the next setter would lay out immediately.
    row.root.BeginLayoutChange();
    row.root.SetSpacing(0);
    EXPECT_EQ(2, row.last->placements);
    row.root.EndLayoutChange();
    EXPECT_EQ(3, row.last->placements);

    // Off at the outermost begin: nothing at the end either.
    row.root.SetAutoLayout(false, false);
    row.root.BeginLayoutChange();
    row.root.SetSpacing(4);
    row.root.EndLayoutChange();
    EXPECT_EQ(3, row.last->placements);
    EXPECT_FALSE(row.root.IsAutoLayout());
}

TEST(LayoutOptions, NotifyOnlyOnChangeAndCopiesListenApart)
{
    struct CCount : Core::INotify
    {
        void Notify() override { ++count; }
        int count = 0;
    };
    CLayoutOptions options;
    EXPECT_EQ(Core::Align::kHCenter, options.GetHAlign());
    EXPECT_EQ(Core::Align::kVCenter, options.GetVAlign());
    EXPECT_EQ(-1.0f, options.GetRelativeWidth());
    EXPECT_FALSE(options.HasHPosition());
    CCount changes;
    options.GetChangedEvent().AddListener(changes);
    // These three setters repeat the default values, so none of them may notify.
    options.SetFlex(0.0f);
    options.SetHAlign(Core::Align::kHCenter);
    options.SetRelativeHeight(-1.0f);
    EXPECT_EQ(0, changes.count);
    options.SetFlex(0.1f);
    options.SetFlex(0.1f);
    EXPECT_EQ(1, changes.count);
    // The value is the float widened to double, which differs from the double literal 0.1.
    EXPECT_EQ(static_cast<double>(0.1f), options.GetFlexValue());
    // The first position given counts as a change even when it is the stored 0.
    options.SetVPosition(0);
    options.SetVPosition(0);
    EXPECT_EQ(2, changes.count);
    EXPECT_TRUE(options.HasVPosition());

    CLayoutOptions copy(options);
    EXPECT_TRUE(copy.HasVPosition());
    EXPECT_EQ(0.1f, copy.GetFlex());
    // The copy takes over the values and the has-position flag but not the listeners, so the
    // counter on the original stays at 2.
    copy.SetFlex(2.0f);
    EXPECT_EQ(2, changes.count);
}

} // namespace
