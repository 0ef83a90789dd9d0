// The cell of a light widget: placement at the absolute scale, visibility, and outside resizes written
// back where the cell keeps a declared dimension.
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/LightWidgetTestSupport.h"
#include "gui/layout/LayoutTestCells.h"

#include <gtest/gtest.h>

using namespace Tessik;
using namespace Tessik::Layout;
using namespace Tessik::Layout::Testing;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::CLightWidgetLayoutCell;

namespace {

// A row holding one light-widget cell (after a 5-wide spacer), the cell holding one child.
struct CLightTree
{
    // The raw pointer to the cell is taken before release, because the root owns the cell once it
    // is added.
    CLightTree() : widget(log, "w", {0, 0, 50, 20})
    {
        AddProbe(root, 5, 5);
        auto owned = std::make_unique<CLightWidgetLayoutCell>(widget, 3, 2, 0, kHorizontal);
        cell = owned.get();
        root.AddCell(owned.release(), COptions().VAlign(Core::Align::kTop).options, true);
        child = AddProbe(*cell, 4, 4, COptions().VAlign(Core::Align::kTop).options);
    }

    // Members are built in this order and destroyed in reverse: the log must exist before the
    // widget that receives it, and the root with its cell goes before the widget they work on.
    GuiTest::Log log;
    GuiTest::CTestLightWidget widget;
    CGroupLayoutCell root{0, 0, 0, 0, 0, kHorizontal};
    CLightWidgetLayoutCell* cell;
    CProbeCell* child;
};

TEST(LightWidgetLayoutCell, PlacesAndSizesItsWidgetAtTheAbsoluteScale)
{
    CLightTree tree;
    tree.root.SetScale(2.0);
    tree.cell->SetDeclaredSize({50, 20});
    tree.root.Layout({100.0, 0.0});
    EXPECT_EQ(C2DSize(100, 40), GUI::SizeOfLight(tree.widget));
    // The 5-wide spacer is scaled as well: 100 + 5 * 2 = 110. The child below gets only the scaled
    // margins, since it is placed from the widget's own origin.
    EXPECT_EQ(C2DPoint(110, 0), GUI::PositionOfLight(tree.widget));
    EXPECT_EQ(Core::C2DVector(3 * 2, 2 * 2), tree.child->lastPosition);
}

TEST(LightWidgetLayoutCell, HiddenCellHidesItsWidget)
{
    CLightTree tree;
    tree.root.Layout({0.0, 0.0});
    tree.cell->SetVisible(false);
    tree.root.Relayout();
    EXPECT_FALSE(tree.widget.IsVisible());
    tree.cell->SetVisible(true);
    tree.root.Relayout();
    EXPECT_TRUE(tree.widget.IsVisible());
    // Takes effect at once, without a layout pass in between.
    tree.cell->SetWidgetVisible(false);
    EXPECT_FALSE(tree.widget.IsVisible());
}

TEST(LightWidgetLayoutCell, OutsideResizeKeepsTheDeclaredWidthAndWritesItBack)
{
    CLightTree tree;
    tree.cell->SetDeclaredWidth(40);
    tree.root.SetAutoLayout(true, true);
    // The height 30 is accepted because only the width is declared. The width goes back to 40 in
    // cell and widget alike, and the root follows with 5 + 40 = 45.
    tree.widget.SetSize({70, 30});
    EXPECT_EQ(C2DSize(40, 30), SizeOf(*tree.cell));
    EXPECT_EQ(C2DSize(40, 30), GUI::SizeOfLight(tree.widget));
    EXPECT_EQ(C2DSize(45, 30), SizeOf(tree.root));
}

} // namespace
