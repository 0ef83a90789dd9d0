/*
 * Checks how a group cell measures and places its children as a row, a column or a stack, with and
 * without wrapping. Two table-driven tests send their cases through Build, which returns a
 * configured group filled with probe cells; one then calls Measure and compares the content size,
 * the other calls Layout and compares the resulting rectangles. The later tests assemble groups by
 * hand, because what they check depends on the order of calls: live updates, hiding, insertion,
 * removal and destruction. They read results back from the probes, which keep the position they
 * were last handed.
 */
#include "gui/layout/LayoutTestCells.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;
using namespace Tessik::Layout;
using namespace Tessik::Layout::Testing;
using Core::C2DRectangle;
using Core::C2DSize;
namespace Align = Core::Align;

namespace {

// The case tables fill this by position, so the field order matters. A row that needs visible or
// scale has to write {} for options first.
struct CChild
{
    int width;
    int height;
    CLayoutOptions options = CLayoutOptions();
    bool visible = true;
    double scale = 1.0;
};

// Also filled by position, with trailing fields left to their defaults. A new field belongs at the
// end; put elsewhere, it would shift the values of the existing rows.
struct CGroupSetup
{
    ELayoutType type = kHorizontal;
    // A dimension of -1 follows the content; any other is the declared size.
    C2DSize declared{-1, -1};
    int hMargin = 0;
    int vMargin = 0;
    int spacing = 0;
    // Shares leftover room among the gaps. With 33 units and three children of 10, the 3 left over
    // make 1.5 per gap; the first gap rounds to 2 and the second gets the remaining 1.
    double spacingFlex = 0.0;
    bool reflow = false;
    bool flip = false;
    // A dimension of -1 sets no limit. With a width that follows the content, this is the bound at
    // which a reflowing row breaks.
    C2DSize maximum{-1, -1};
    Core::C2DPoint internalAlignment{Align::kLeft, Align::kTop};
};

// The children are plain pointers into the group, usable only while it lives. Moving this struct
// moves the unique_ptr and not the group itself, so the pointers survive the return from Build.
struct CBuilt
{
    std::unique_ptr<CGroupLayoutCell> group;
    std::vector<CProbeCell*> children;
};

// Configures the group completely before adding children, and neither measures nor lays it out.
// The caller picks the pass to test.
CBuilt Build(const CGroupSetup& setup, const std::vector<CChild>& children)
{
    CBuilt built;
    // The -1 marker must not reach the constructor as a size, so it becomes 0 here. The automatic
    // flags set below carry its meaning.
    built.group =
        std::make_unique<CGroupLayoutCell>(std::max(setup.declared.width, 0), std::max(setup.declared.height, 0),
                                           setup.hMargin, setup.vMargin, setup.spacing, setup.type);
    CGroupLayoutCell& g = *built.group;
    g.SetAutoWidth(setup.declared.width < 0);
    g.SetAutoHeight(setup.declared.height < 0);
    g.SetSpacingFlex(setup.spacingFlex);
    g.SetReflow(setup.reflow);
    g.SetFlip(setup.flip);
    g.SetMaximumSize(setup.maximum);
    g.SetInternalAlignment(setup.internalAlignment);
    for (const CChild& c : children) {
        CProbeCell* probe = AddProbe(g, c.width, c.height, c.options);
        // Visibility and scale are set after the child has joined, which is early enough because
        // no pass has run yet.
        probe->SetVisible(c.visible);
        probe->SetScale(c.scale);
        built.children.push_back(probe);
    }
    return built;
}

struct CContentCase
{
    const char* name;
    CGroupSetup setup;
    std::vector<CChild> children;
    // The expected size includes the margins and the scaled children. Margins of 2, spacing of 4
    // and widths 10 and 20 give 2 + 10 + 4 + 20 + 2 = 38.
    C2DSize content;
};

// Runs only Measure, so these are sizes wanted by the content, before any room is handed out. A
// child with a relative width therefore adds 0 to the width, though its height of 10 still counts.
TEST(GroupLayoutCell, ContentSizes)
{
    // An explicit position moves the flow along: with margins of 5, a child at x 30 ends at 40,
    // the next ends at 50, and the margin makes 55. In a stack, the same kind of child can decide
    // the width: 50 + 5 + 2 = 57 beats 2 + 40 + 2 = 44. A reflowing row may exceed its maximum:
    // inside 90 units, 40 + 10 + 40 just fits, the break keeps another 10, and the margins bring
    // it to 110. An empty group counts margins by type: along the flow for a row or column, both
    // when reflowing, none for a stack.
    const std::vector<CContentCase> cases = {
        {"empty row", {kHorizontal, {-1, -1}, 3, 4}, {}, {6, 0}},
        {"empty column", {kVertical, {-1, -1}, 3, 4}, {}, {0, 8}},
        {"empty stack", {kStack, {-1, -1}, 3, 4}, {}, {0, 0}},
        {"empty reflow row", {kHorizontal, {-1, -1}, 3, 4, 0, 0.0, true}, {}, {6, 8}},
        {"row with margins and spacing", {kHorizontal, {-1, -1}, 2, 3, 4}, {{10, 5}, {20, 7}}, {38, 13}},
        {"column", {kVertical, {-1, -1}, 2, 3, 4}, {{10, 5}, {20, 7}}, {24, 22}},
        {"invisible child adds neither size nor spacing",
         {kHorizontal, {-1, -1}, 0, 0, 5},
         {{10, 5}, {50, 50, {}, false}, {10, 5}},
         {25, 5}},
        {"explicit positions count from the outer edge",
         {kHorizontal, {-1, -1}, 5, 2},
         {{10, 10}, {10, 10, COptions().HPosition(30).VPosition(4).options}, {10, 10}},
         {55, 16}},
        {"stack takes the largest child",
         {kStack, {-1, -1}, 2, 1},
         {{10, 30}, {40, 5}, {5, 5, COptions().HPosition(50).options}},
         {57, 32}},
        {"scale 1.5 counts 3 as 5", {kHorizontal}, {{3, 3, {}, true, 1.5}}, {5, 5}},
        {"relative width counts the minimum only",
         {kHorizontal},
         {{30, 10, COptions().RelativeWidth(0.5f).options}},
         {0, 10}},
        // Reflow: rows break when the next child would pass the inner width.
        // A row closed by a break keeps the spacing after its last child; the last row drops it.
        {"reflow 3x40 spacing 10 in 100",
         {kHorizontal, {-1, -1}, 0, 0, 10, 0.0, true, false, {100, -1}},
         {{40, 20}, {40, 20}, {40, 20}},
         {100, 40}},
        {"reflow 3x40 in 100 less margins 5",
         {kHorizontal, {-1, -1}, 5, 0, 0, 0.0, true, false, {100, -1}},
         {{40, 20}, {40, 20}, {40, 20}},
         {90, 40}},
        {"reflow 3x40 spacing 10 in 100 less margins 5",
         {kHorizontal, {-1, -1}, 5, 0, 10, 0.0, true, false, {100, -1}},
         {{40, 20}, {40, 20}, {40, 20}},
         {110, 40}},
        {"reflow last row drops its trailing spacing",
         {kHorizontal, {-1, -1}, 0, 0, 10, 0.0, true, false, {100, -1}},
         {{50, 20}, {95, 20}},
         {95, 40}},
        {"reflow rows apart by the vertical margin",
         {kHorizontal, {-1, -1}, 0, 5, 0, 0.0, true, false, {100, -1}},
         {{60, 20}, {60, 30}},
         {60, 65}},
        {"reflow child wider than the row",
         {kHorizontal, {-1, -1}, 0, 0, 0, 0.0, true, false, {100, -1}},
         {{150, 10}},
         {150, 10}},
        {"reflow column",
         {kVertical, {-1, -1}, 0, 0, 10, 0.0, true, false, {-1, 100}},
         {{20, 40}, {20, 40}, {20, 40}},
         {40, 100}},
    };
    for (const CContentCase& c : cases) {
        // Adds the case name to failures inside this iteration; without it, they would all point
        // at the same assertion.
        SCOPED_TRACE(c.name);
        CBuilt built = Build(c.setup, c.children);
        built.group->Measure();
        EXPECT_EQ(c.content, built.group->GetContentSize());
    }
}

// Positions start inside the margins, so an explicit x of 30 with a margin of 5 is expected at 25.
// Sizes are in the child's own units: at scale 1.5, a group width of 5 is 5 / 1.5, which becomes
// 3.
struct CPlacementCase
{
    const char* name;
    CGroupSetup setup;
    std::vector<CChild> children;
    // The outer size of the group, margins included and in the group's units, unlike the
    // rectangles below.
    C2DSize size;
    // The children's relative positions and sizes, in list order.
    std::vector<C2DRectangle> placed;
};

// Runs the full Layout pass, which also sizes the group, so flex, relative sizes and alignment
// take effect here.
TEST(GroupLayoutCell, Placements)
{
    // Flex shares the difference between the room and the content, in either direction. For flex
    // 1:3, 60 - 20 leaves 40, split into 10 and 30; 40 - 80 lacks 40, so the children lose 10 and
    // 30. In a stack, the ratio to the largest flex counts: half the flex takes 20 to 20 + (100 -
    // 20) / 2 = 60, centered at x 20. Cross alignment works on the inner height: 30 less two
    // margins of 2 leaves 26, so a child of 10 sits at 0, 8 or 16, and an unknown alignment value
    // acts like top.
    const std::vector<CPlacementCase> cases = {
        {"spacing flex 1.5 carries: gaps 2 then 1",
         {kHorizontal, {33, -1}, 0, 0, 0, 1.0},
         {{10, 5}, {10, 5}, {10, 5}},
         {33, 5},
         {{0, 0, 10, 5}, {12, 0, 10, 5}, {23, 0, 10, 5}}},
        {"flex 1:3 grows by 10 and 30",
         {kHorizontal, {60, -1}},
         {{10, 10, COptions().Flex(1).options}, {10, 10, COptions().Flex(3).options}},
         {60, 10},
         {{0, 0, 20, 10}, {20, 0, 40, 10}}},
        {"flex 1:3 shrinks by 10 and 30",
         {kHorizontal, {40, -1}},
         {{30, 10, COptions().Flex(1).options}, {50, 10, COptions().Flex(3).options}},
         {40, 10},
         {{0, 0, 20, 10}, {20, 0, 20, 10}}},
        {"flex in a column",
         {kVertical, {-1, 50}, 0, 0, 0},
         {{10, 10}, {10, 10, COptions().Flex(1).options}},
         {10, 50},
         {{0, 0, 10, 10}, {0, 10, 10, 40}}},
        {"stack: the largest flex fills, half of it grows halfway",
         {kStack, {100, 50}},
         {{10, 10, COptions().Flex(2).options}, {20, 10, COptions().Flex(1).options}},
         {100, 50},
         {{0, 0, 100, 50}, {20, 10, 60, 30}}},
        {"relative width 0.5 of 101 is 50",
         {kHorizontal, {101, -1}},
         {{10, 10, COptions().RelativeWidth(0.5f).options}},
         {101, 10},
         {{0, 0, 50, 10}}},
        {"relative height of the inner height",
         {kHorizontal, {-1, 50}, 0, 5},
         {{10, 10, COptions().RelativeHeight(0.5f).VAlign(Align::kTop).options}},
         {10, 50},
         {{0, 0, 10, 20}}},
        {"scale 1.5: a width of 5 in the group is 3 in the child",
         {kHorizontal, {5, -1}},
         {{1, 2, COptions().RelativeWidth(1.0f).options, true, 1.5}},
         {5, 3},
         {{0, 0, 3, 2}}},
        {"flip places the last child first",
         {kHorizontal, {-1, -1}, 0, 0, 0, 0.0, false, true},
         {{10, 10}, {20, 10}},
         {30, 10},
         {{20, 0, 10, 10}, {0, 0, 20, 10}}},
        {"explicit x from the outer edge; the next child continues after it",
         {kHorizontal, {-1, -1}, 5},
         {{10, 10}, {10, 10, COptions().HPosition(30).options}, {10, 10}},
         {55, 10},
         {{0, 0, 10, 10}, {25, 0, 10, 10}, {35, 0, 10, 10}}},
        {"cross alignment top, center, bottom",
         {kHorizontal, {-1, 30}, 0, 2},
         {{10, 10, COptions().VAlign(Align::kTop).options},
          {10, 10},
          {10, 10, COptions().VAlign(Align::kBottom).options},
          {10, 10, COptions().VAlign(static_cast<Align::EVAlign>(7)).options}},
         {40, 30},
         {{0, 0, 10, 10}, {10, 8, 10, 10}, {20, 16, 10, 10}, {30, 0, 10, 10}}},
        {"internal alignment right",
         {kHorizontal, {50, -1}, 0, 0, 5, 0.0, false, false, {-1, -1}, {Align::kRight, Align::kTop}},
         {{10, 10}, {10, 10}},
         {50, 10},
         {{25, 0, 10, 10}, {40, 0, 10, 10}}},
        {"internal alignment center halves with truncation",
         {kHorizontal, {25, -1}, 0, 0, 0, 0.0, false, false, {-1, -1}, {Align::kHCenter, Align::kTop}},
         {{10, 10}},
         {25, 10},
         {{7, 0, 10, 10}}},
        {"invisible child collapses and takes no room",
         {kHorizontal, {-1, -1}, 0, 0, 5},
         {{10, 10}, {10, 10, {}, false}, {10, 10}},
         {25, 10},
         {{0, 0, 10, 10}, {0, 0, 0, 0}, {15, 0, 10, 10}}},
        {"reflow 3x40 in 100: two rows",
         {kHorizontal, {100, -1}, 0, 0, 10, 0.0, true},
         {{40, 20}, {40, 20}, {40, 20}},
         {100, 40},
         {{0, 0, 40, 20}, {50, 0, 40, 20}, {0, 20, 40, 20}}},
        {"reflow: a flexible child fills the rest of its own row only",
         {kHorizontal, {100, -1}, 0, 5, 10, 0.0, true},
         {{40, 20}, {40, 20, COptions().Flex(1).options}, {40, 20}},
         {100, 55},
         {{0, 0, 40, 20}, {50, 0, 50, 20}, {0, 25, 40, 20}}},
        {"reflow column",
         {kVertical, {-1, 100}, 0, 0, 10, 0.0, true},
         {{20, 40}, {20, 40}, {20, 40}},
         {40, 100},
         {{0, 0, 20, 40}, {0, 50, 20, 40}, {20, 0, 20, 40}}},
    };
    for (const CPlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBuilt built = Build(c.setup, c.children);
        built.group->Layout({0.0, 0.0});
        EXPECT_EQ(c.size, SizeOf(*built.group));
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(c.placed.size(), built.children.size());
        for (std::size_t i = 0; i < c.placed.size(); ++i)
            EXPECT_EQ(c.placed[i], built.children[i]->Rect()) << "child " << i;
    }
}

// The margin is multiplied by the group's scale, but the offset is added as it stands: x is 100 +
// 5 * 2 + 10 = 120 and y is 50 + 3 * 2 = 56. The relative position stays (0, 0), since it leaves
// the margins out.
TEST(GroupLayoutCell, AbsolutePositionsScaleWithTheGroupAndMoveByItsOffset)
{
    CGroupLayoutCell root(0, 0, 5, 3, 0, kHorizontal);
    root.SetScale(2.0);
    root.SetOffset({10, 0});
    CProbeCell* child = AddProbe(root, 10, 10);
    root.Layout({100.0, 50.0});
    EXPECT_EQ(Core::C2DPoint(0, 0), child->GetRelativePosition());
    EXPECT_EQ(Core::C2DVector(100.0 + 5 * 2 + 10, 50.0 + 3 * 2), child->lastPosition);
}

TEST(GroupLayoutCell, HiddenGroupCollapsesItsChildren)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, kHorizontal);
    auto inner = std::make_unique<CGroupLayoutCell>(0, 0, 4, 4, 0, kHorizontal);
    // Taken before release() empties the unique_ptr and hands the group to root.
    CGroupLayoutCell* group = inner.get();
    root.AddCell(inner.release(), CLayoutOptions(), true);
    CProbeCell* first = AddProbe(root, 10, 10);
    CProbeCell* a = AddProbe(*group, 10, 10);
    CProbeCell* b = AddProbe(*group, 10, 10);
    // An origin other than (0, 0) makes the later check meaningful: the children's absolute
    // positions are nonzero until the group is hidden.
    root.Layout({20.0, 20.0});
    EXPECT_EQ(Core::C2DPoint(10, 0), b->GetRelativePosition());

    // From here on, changes take effect without another Layout call. Before hiding, the group is 4
    // + 20 + 4 = 28 wide and first sits at x 28; afterwards it has to move to 0.
    root.SetAutoLayout(true, false);
    group->SetVisible(false);
    EXPECT_FALSE(a->IsShown());
    // They are handed (0, 0); hidden themselves, they keep what they stored before.
    for (CProbeCell* child : {a, b})
        EXPECT_EQ(Core::C2DVector(0.0, 0.0), child->lastPosition);
    EXPECT_EQ(Core::C2DPoint(10, 0), b->GetRelativePosition());
    // The hidden group takes no room.
    EXPECT_EQ(Core::C2DPoint(0, 0), first->GetRelativePosition());
}

// The declared width of 50 and the granted width of 100 wrap differently: 50 holds one child of 40
// per row, 100 holds two. The third child at (0, 20) shows that the granted width was used.
TEST(GroupLayoutCell, ReflowWrapsAgainstTheWidthItsParentGaveIt)
{
    CGroupLayoutCell root(200, 0, 0, 0, 0, kHorizontal);
    root.SetAutoWidth(false);
    auto owned = std::make_unique<CGroupLayoutCell>(50, 0, 0, 0, 0, kHorizontal);
    CGroupLayoutCell* wrapping = owned.get();
    wrapping->SetAutoWidth(false);
    wrapping->SetReflow(true);
    root.AddCell(owned.release(), COptions().RelativeWidth(0.5f).options, true);
    CProbeCell* third = nullptr;
    for (int i = 0; i < 3; ++i)
        third = AddProbe(*wrapping, 40, 20);
    root.Layout({0.0, 0.0});
    EXPECT_EQ(100, SizeOf(*wrapping).width);
    EXPECT_EQ(Core::C2DPoint(0, 20), third->GetRelativePosition());

    // Measured again: two rows of 100, not three of 50.
    wrapping->SetSpacing(1);
    // The spacing ends where it began, so only a fresh measurement is in question. The content is
    // 80 wide, the two children of a row, and not the 100 granted; wrapping at 50 would have given
    // 40 by 60.
    wrapping->SetSpacing(0);
    wrapping->Measure();
    EXPECT_EQ(C2DSize(80, 40), wrapping->GetContentSize());
}

TEST(GroupLayoutCell, InsertionPoint)
{
    // With no margins or spacing and with widths of 1, 2, 4 and 8, the x of a child tells exactly
    // which ones precede it: b at 13 follows 8 + 1 + 4.
    CGroupLayoutCell group(0, 0, 0, 0, 0, kHorizontal);
    CProbeCell* a = AddProbe(group, 1, 1);
    CProbeCell* b = AddProbe(group, 2, 1);
    EXPECT_EQ(b, group.GetInsertAfter());
    group.SetInsertAfter(a);
    CProbeCell* c = AddProbe(group, 4, 1);
    EXPECT_EQ(c, group.GetInsertAfter());
    // A null insertion point means in front of the first child, not at the end.
    group.SetInsertAfter(nullptr);
    // The insertion point stays in front of the same child, so successive additions keep their order.
    CProbeCell* d = AddProbe(group, 8, 1);
    EXPECT_EQ(d, group.GetInsertAfter());
    group.Layout({0.0, 0.0});
    // Order d, a, c, b.
    EXPECT_EQ(0, d->GetRelativePosition().x);
    EXPECT_EQ(8, a->GetRelativePosition().x);
    EXPECT_EQ(9, c->GetRelativePosition().x);
    EXPECT_EQ(13, b->GetRelativePosition().x);

    // Removing anything, a stranger too, sends the insertion point to the end.
    CProbeCell stranger(1, 1);
    // Moves the insertion point away from the last child first; otherwise the check after the
    // removal would pass without any reset.
    group.SetInsertAfter(a);
    group.RemoveCell(&stranger, true);
    EXPECT_EQ(b, group.GetInsertAfter());
}

TEST(GroupLayoutCell, LiveGroupMakesRoomForAnAddedChildAndFollowsItsOptions)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, kHorizontal);
    // A live group updates itself on changes, so the checks below need no Layout call on root.
    root.SetAutoLayout(true, false);
    AddProbe(root, 10, 10);
    // A child measured before, whose own size does not change when it joins.
    auto measured = std::make_unique<CProbeCell>(10, 10);
    measured->Layout({0.0, 0.0});
    CProbeCell* second = measured.get();
    // The returned options belong to this child's place in the group, and setting them later
    // rearranges the group.
    ILayoutOptions* options = root.AddCell(measured.release(), CLayoutOptions(), true);
    EXPECT_EQ(C2DSize(20, 10), SizeOf(root));
    EXPECT_EQ(Core::C2DPoint(10, 0), second->GetRelativePosition());

    // Half of the group's width, which now counts the first child only.
    options->SetRelativeWidth(0.5f);
    // The group shrinks from 20 to the 10 of the first child, and half of that is 5.
    EXPECT_EQ(5, second->CurrentSize().width);
    // Asking for the position it had in the flow still takes it out of the flow.
    options->SetRelativeWidth(-1.0f);
    options->SetHPosition(0);
    EXPECT_EQ(Core::C2DPoint(0, 0), second->GetRelativePosition());
}

TEST(GroupLayoutCell, RemovedAndOrphanedChildrenForgetTheGroup)
{
    // Declared outside the inner block so that it outlives the group. It is added with false,
    // which leaves ownership here; the group must not delete it.
    CProbeCell kept(10, 10);
    {
        CGroupLayoutCell group(0, 0, 0, 0, 0, kHorizontal);
        group.AddCell(&kept, CLayoutOptions(), false);
        group.SetAutoLayout(true, false);
        group.RemoveCell(&kept, true);
        // Removed but not owned: no link to the group's (freed) copy of its options remains.
        EXPECT_EQ(nullptr, kept.GetParentCell());
        kept.SetVisible(false);
        // Visible again, so that the size of 0 checked after detaching comes from the child
        // leaving and not from its being hidden.
        kept.SetVisible(true);

        group.AddCell(&kept, CLayoutOptions(), false);
        EXPECT_EQ(&group, kept.GetParentCell());
        kept.DetachFromParent();
        EXPECT_EQ(nullptr, kept.GetParentCell());
        EXPECT_EQ(C2DSize(0, 0), SizeOf(group));
        // Joined once more so that the group's destruction, rather than a removal, has to break
        // the link.
        group.AddCell(&kept, CLayoutOptions(), false);
    }
    // The group went first.
    EXPECT_EQ(nullptr, kept.GetParentCell());
    // These calls run with the group already destroyed, so they must work on the cell alone.
    kept.SetAutoLayout(true, false);
    kept.SetScale(2.0);
}

// Only root is told to remove its cells, yet the nested group loses its own child as well. It is a
// local variable added without ownership, so it can still be inspected afterwards.
TEST(GroupLayoutCell, RemoveAllCellsEmptiesNestedGroups)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, kHorizontal);
    CGroupLayoutCell nested(0, 0, 0, 0, 0, kHorizontal);
    AddProbe(nested, 10, 10);
    root.AddCell(&nested, CLayoutOptions(), false);
    AddProbe(root, 10, 10);
    root.RemoveAllCells();
    root.Measure();
    // Measured separately because it no longer belongs to root, whose Measure cannot reach it.
    nested.Measure();
    EXPECT_EQ(C2DSize(0, 0), SizeOf(root));
    EXPECT_EQ(C2DSize(0, 0), SizeOf(nested));
    EXPECT_EQ(nullptr, nested.GetParentCell());
}

} // namespace
