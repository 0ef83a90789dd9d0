/*
 * Checks how a table turns rows, columns and per-cell options into positions and sizes. Most cases
 * are plain data that one loop builds into a table, lays out and compares; the remaining tests
 * cover absolute placement, editing of rows and cells, and a column without usable flex. Cells go
 * into the table's current row, so a row must be added before its cells, and the order of adding
 * decides both the column and the index in the expected results.
 */
#include "gui/layout/TableLayoutCell.h"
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

// Describes one probe: its natural size, its options and whether it takes part in the layout.
struct CCellSpec
{
    int width;
    int height;
    CLayoutOptions options = CLayoutOptions();
    bool visible = true;
};

// The cells are listed from left to right and are added in that order, directly after their row.
struct CRowSpec
{
    CTableLayoutCell::CRowOptions options;
    std::vector<CCellSpec> cells;
};

// The spacings and margins default to 0, so a case spells out only the values up to the last one
// it needs.
struct CTableSetup
{
    // A dimension of -1 follows the content.
    C2DSize declared{-1, -1};
    int hMargin = 0;
    int vMargin = 0;
    int columnSpacing = 0;
    int rowSpacing = 0;
};

// Input and expected result of one case. The placed list has an entry for an invisible cell as
// well, because it is matched by index with all the cells that were added.
struct CTableCase
{
    const char* name;
    CTableSetup setup;
    std::vector<CRowSpec> rows;
    C2DSize size;
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;
    // Relative positions (from the top of the cell's row) and sizes of the cells, row by row.
    std::vector<C2DRectangle> placed;
};

// The defaults switch every rule off: -1 stands for no fixed and no relative height, and flex 0
// takes no share of the spare height, so such a row is as high as its content.
CTableLayoutCell::CRowOptions Row(int height = -1, double relativeHeight = -1.0, double flex = 0.0)
{
    CTableLayoutCell::CRowOptions options;
    options.height = height;
    options.relativeHeight = relativeHeight;
    options.flex = flex;
    return options;
}

// Options centre a cell by default. Pinning it to the corner keeps centring offsets out of the
// expected positions.
const CLayoutOptions kTopLeft = COptions().HAlign(Align::kLeft).VAlign(Align::kTop).options;

TEST(TableLayoutCell, Layouts)
{
    // Worked numbers: with height 200 and margins of 10, half of the inner 180 is a 90 high row,
    // and a 10 high cell is centred at (90 - 10) / 2 = 40. Two flexible rows in 41 pixels have 21
    // to share, 10.5 each, which come out as 11 and 10. Centring drops the fraction: 11 / 2 gives
    // 5. In the flex column the largest weight is 2, so the cell with weight 1 gets 1/2 of 50 = 25
    // and sits at 12. A relative width counts the space inside the margins: 0.5 * (100 - 20) = 40.
    const std::vector<CTableCase> cases = {
        {"columns as wide as their widest cell",
         {{-1, -1}, 0, 0, 5, 2},
         {{Row(), {{30, 10, kTopLeft}, {10, 5, kTopLeft}}}, {Row(), {{20, 8, kTopLeft}, {40, 6, kTopLeft}}}},
         {75, 20},
         {30, 40},
         {10, 8},
         {{0, 0, 30, 10}, {35, 0, 10, 5}, {0, 0, 20, 8}, {35, 0, 40, 6}}},
        {"a fixed row height stands whatever its cells measure",
         {{-1, -1}},
         {{Row(50), {{10, 10, kTopLeft}}}, {Row(), {{10, 70, kTopLeft}}}},
         {10, 120},
         {10},
         {50, 70},
         {{0, 0, 10, 10}, {0, 0, 10, 70}}},
        {"a relative row height is a share of the inner height",
         {{-1, 200}, 0, 10},
         {{Row(-1, 0.5), {{10, 10}}}, {Row(), {{10, 10}}}},
         {10, 200},
         {10},
         {90, 10},
         {{0, 40, 10, 10}, {0, 0, 10, 10}}},
        {"two flexible rows share 21 pixels as 11 and 10",
         {{-1, 41}},
         {{Row(-1, -1.0, 1.0), {{10, 10}}}, {Row(-1, -1.0, 1.0), {{10, 10}}}},
         {10, 41},
         {10},
         {21, 20},
         {{0, 5, 10, 10}, {0, 5, 10, 10}}},
        {"an invisible first cell lets the next one take column 0",
         {{-1, -1}, 0, 0, 5},
         {{Row(), {{50, 10, kTopLeft, false}, {10, 10, kTopLeft}}}, {Row(), {{30, 10, kTopLeft}, {20, 10, kTopLeft}}}},
         {55, 20},
         {30, 20},
         {10, 10},
         {{0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 30, 10}, {35, 0, 20, 10}}},
        {"bottom alignment measures from the top of the row",
         {{-1, -1}, 0, 0, 0, 4},
         {{Row(30), {{10, 12, COptions().VAlign(Align::kBottom).options}}},
          {Row(30), {{10, 12, COptions().VAlign(Align::kBottom).HAlign(Align::kRight).options}, {5, 5}}}},
         {15, 64},
         {10, 5},
         {30, 30},
         {{0, 18, 10, 12}, {0, 18, 10, 12}, {10, 12, 5, 5}}},
        {"the largest flex of a column takes the column and its share, half of it half",
         {{50, -1}},
         {{Row(), {{30, 10, COptions().Flex(2).options}}}, {Row(), {{10, 10, COptions().Flex(1).options}}}},
         {50, 20},
         {50},
         {10, 10},
         {{0, 0, 50, 10}, {12, 0, 25, 10}}},
        {"relative cell sizes",
         {{100, -1}, 10, 0},
         {{Row(20), {{10, 10, COptions().RelativeWidth(0.5f).RelativeHeight(0.5f).options}}}},
         {100, 20},
         {40},
         {20},
         {{0, 5, 40, 10}}},
    };
    for (const CTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor gets 0 for a dimension that follows the content; the two automatic-size
        // switches below carry the meaning of -1.
        CTableLayoutCell table(std::max(c.setup.declared.width, 0), std::max(c.setup.declared.height, 0),
                               c.setup.hMargin, c.setup.vMargin, c.setup.columnSpacing, c.setup.rowSpacing);
        table.SetAutoWidth(c.setup.declared.width < 0);
        table.SetAutoHeight(c.setup.declared.height < 0);
        std::vector<CProbeCell*> cells;
        for (const CRowSpec& row : c.rows) {
            // The new row becomes the current one, and the probes added next land in it.
            table.AddRow(row.options);
            for (const CCellSpec& cell : row.cells) {
                cells.push_back(AddProbe(table, cell.width, cell.height, cell.options));
                // The flag is set once the cell is in the table but before the layout, so the pass
                // already leaves a hidden cell out when it hands out columns.
                cells.back()->SetVisible(cell.visible);
            }
        }
        table.Layout({0.0, 0.0});
        EXPECT_EQ(c.size, SizeOf(table));
        EXPECT_EQ(c.columnWidths, table.GetColumnWidths());
        EXPECT_EQ(c.rowHeights, table.GetRowHeights());
        // Stops the test here if a case lists too few rectangles, as the loop indexes both lists
        // together.
        ASSERT_EQ(c.placed.size(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(c.placed[i], cells[i]->Rect()) << "cell " << i;
    }
}

TEST(TableLayoutCell, CellsOfLaterRowsSitBelowTheEarlierRows)
{
    CTableLayoutCell table(0, 0, 3, 2, 0, 4);
    table.AddRow(Row(-1, -1.0, 1.0));
    AddProbe(table, 10, 10);
    table.AddRow(Row());
    CProbeCell* below = AddProbe(table, 10, 10, kTopLeft);
    table.SetAutoHeight(false);
    // Of the 50 pixels, two margins of 2, one spacing of 4 and two rows of 10 use 28.
    table.SetDeclaredHeight(50);
    table.Layout({100.0, 200.0});
    // The flexible first row takes the 22 extra pixels.
    EXPECT_EQ((std::vector<int>{32, 10}), table.GetRowHeights());
    // The last position is absolute, so it adds up the table's origin, the margin, the first row
    // and the spacing, giving (103, 238). The relative position would start at the cell's own row.
    EXPECT_EQ(Core::C2DVector(100.0 + 3, 200.0 + 2 + 32 + 4), below->lastPosition);
}

TEST(TableLayoutCell, RowsCellsAndInsertionPoints)
{
    CTableLayoutCell table(0, 0, 0, 0, 2, 3);
    CProbeCell orphan(1, 1);
    // Without a current row there is nowhere to put a cell, and the call answers with null. The
    // false keeps the stack object out of the table's ownership.
    EXPECT_EQ(nullptr, table.AddCell(&orphan, CLayoutOptions(), false));
    EXPECT_EQ(nullptr, table.GetCurrentRow());

    ITableLayoutRow* first = table.AddRow(Row());
    CProbeCell* a = AddProbe(table, 10, 10);
    CProbeCell* b = AddProbe(table, 10, 10);
    CProbeCell* c = AddProbe(table, 10, 10);
    ITableLayoutRow* second = table.AddRow(Row());
    AddProbe(table, 5, 20);
    EXPECT_EQ(second, table.GetCurrentRow());
    EXPECT_EQ(3, table.GetColumnCount());
    table.Measure();
    // Three columns of 10 with two gaps of 2 make 34, and rows of 10 and 20 with a gap of 3 make
    // 33.
    EXPECT_EQ(C2DSize(34, 33), SizeOf(table));

    // Back into the first row, between a and b.
    table.SetInsertAfter(a);
    // Choosing a cell as the insertion point also makes its row current, although the second row
    // was added last.
    EXPECT_EQ(first, table.GetCurrentRow());
    CProbeCell* between = AddProbe(table, 10, 10);
    // Each added cell becomes the new insertion point, so further cells would follow it in order.
    EXPECT_EQ(between, table.GetInsertAfter());
    EXPECT_EQ(4, table.GetColumnCount());
    table.Layout({0.0, 0.0});
    // Cells after the insertion point move one column on: the new cell starts at 10 + 2 and b at 2
    // * (10 + 2).
    EXPECT_EQ(12, between->GetRelativePosition().x);
    EXPECT_EQ(24, b->GetRelativePosition().x);

    // Removing the widest row's cells narrows the column count to the next widest row.
    for (CProbeCell* cell : {a, b, c, between})
        table.RemoveCell(cell, true);
    // The emptied row stays in the table; only the single cell of the second row still counts for
    // the columns.
    EXPECT_EQ(1, table.GetColumnCount());

    // A row that is not the table's changes nothing; the table's own goes with its cells.
    CTableLayoutCell other(0, 0, 0, 0, 0, 0);
    ITableLayoutRow* foreign = other.AddRow(Row());
    table.RemoveRow(foreign);
    EXPECT_EQ(2, table.GetRowCount());
    table.SetCurrentRow(nullptr);
    EXPECT_EQ(nullptr, table.GetCurrentRow());
    first->Remove();
    EXPECT_EQ(1, table.GetRowCount());
    // No row was current before the removal; afterwards the remaining one is.
    EXPECT_EQ(second, table.GetCurrentRow());
    table.Measure();
    // One row spacing less.
    EXPECT_EQ(C2DSize(5, 20), SizeOf(table));

    CProbeCell kept(1, 1);
    // This works now because a row is current. The cell lives on the stack and is added without
    // ownership, so clearing the table must detach it and not delete it.
    table.AddCell(&kept, CLayoutOptions(), false);
    table.RemoveAllCells();
    EXPECT_EQ(0, table.GetRowCount());
    EXPECT_EQ(0, table.GetColumnCount());
    EXPECT_EQ(nullptr, kept.GetParentCell());
}

TEST(TableLayoutCell, ColumnWithoutPositiveFlexLeavesItsCellsAlone)
{
    // A column's flex is the largest of its cells' and starts at 0: a negative flex alone leaves it 0,
    // which divides nothing.
    CTableLayoutCell table(40, 0, 0, 0, 0, 0);
    table.SetAutoWidth(false);
    table.AddRow(Row());
    CProbeCell* cell = AddProbe(table, 10, 10, COptions().Flex(-1).options);
    table.Layout({0.0, 0.0});
    // The column is 40 wide, but the cell keeps its natural 10 and is not stretched.
    EXPECT_EQ(C2DSize(10, 10), cell->CurrentSize());
}

} // namespace
