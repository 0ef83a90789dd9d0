/*
 * Checks the cell that ties a native widget to the layout, in both directions. A layout pass
 * writes position, size and visibility to a fake widget; a resize of that widget raises its event,
 * to which the cell responds by adopting the size, limiting it or keeping its declared one. The
 * tree of root, spacer, widget cell and child is rebuilt for each test. Tests of outside resizes
 * switch automatic layout on first, so that the root follows without an explicit pass.
 */
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/NativeWidget.h"
#include "gui/layout/LayoutTestCells.h"

#include <gtest/gtest.h>

using namespace Tessik;
using namespace Tessik::Layout;
using namespace Tessik::Layout::Testing;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::CWidgetLayoutCell;

namespace {

// A native widget without a window that reports its resizes as a window's size message would, with a
// frame of its own on the right and at the bottom.
class CFakeWidget : public GUI::CWidget
{
public:
    explicit CFakeWidget(C2DSize initial) : size(initial) {}

    bool Create(GUI::IWidget*) override { return false; }
    C2DSize& GetSize(C2DSize& out) const override
    {
        out = size;
        return out;
    }
    Core::IEventProvider& GetSizeChangedEvent() override { return resized; }
    void SetSize(const C2DSize& requested) override
    {
        // A repeated size raises no event. This ends the exchange when the cell writes a size back
        // while it is handling a resize.
        if (requested == size)
            return;
        // Stored before the notification, since listeners read the new size from the widget.
        size = requested;
        resized.Notify();
    }
    void SetPosition(const C2DPoint& requested) override { position = requested; }
    void SetVisible(bool requested) override { visible = requested; }
    bool IsVisible() const override { return visible; }
    Core::C2DRectangle& GetSystemRectangle(Core::C2DRectangle& out) const override
    {
        // The usable area is the outer size less the frame: 13 by 10 with a frame of 3 by 2 leaves
        // 10 by 8.
        out = {0, 0, size.width - frame.width, size.height - frame.height};
        return out;
    }

    C2DSize size;
    // A value no layout in these tests produces, so it shows whether a position was ever written.
    C2DPoint position{-1, -1};
    bool visible = true;
    C2DSize frame{0, 0};
    Core::CEventProvider resized;
};

// A row holding one widget cell (placed after a 5-wide spacer), the widget cell holding one child.
struct CTree
{
    explicit CTree(C2DSize widgetSize = {50, 20}) : widget(widgetSize)
    {
        AddProbe(root, 5, 5);
        auto owned = std::make_unique<CWidgetLayoutCell>(widget, 3, 2, 0, kHorizontal);
        cell = owned.get();
        root.AddCell(owned.release(), COptions().VAlign(Core::Align::kTop).options, true);
        child = AddProbe(*cell, 4, 4, COptions().VAlign(Core::Align::kTop).options);
    }

    // Declared before the root, so it outlives the cell that the root owns and that works on it.
    CFakeWidget widget;
    CGroupLayoutCell root{0, 0, 0, 0, 0, kHorizontal};
    CWidgetLayoutCell* cell;
    CProbeCell* child;
};

TEST(WidgetLayoutCell, PlacesAndSizesItsWidgetAtTheAbsoluteScale)
{
    CTree tree;
    tree.root.SetScale(2.0);
    tree.cell->SetDeclaredSize({50, 20});
    tree.root.Layout({100.0, 0.0});
    // The cell's own size stays unscaled; only what is written to the widget is multiplied by 2.
    EXPECT_EQ(C2DSize(50, 20), SizeOf(*tree.cell));
    EXPECT_EQ(C2DSize(100, 40), tree.widget.size);
    EXPECT_EQ(C2DPoint(110, 0), tree.widget.position);
    // The children are placed in the widget's own coordinates.
    EXPECT_EQ(Core::C2DVector(3 * 2, 2 * 2), tree.child->lastPosition);
}

TEST(WidgetLayoutCell, OffsetMovesTheWidgetButNotItsChildren)
{
    CTree tree;
    tree.root.Layout({0.0, 0.0});
    ASSERT_EQ(C2DPoint(5, 0), tree.widget.position);
    const Core::C2DVector before = tree.child->lastPosition;
    tree.cell->SetOffset({10, 0});
    tree.root.Relayout();
    EXPECT_EQ(C2DPoint(15, 0), tree.widget.position);
    // The children are placed inside the widget and move along with it, so their coordinates must
    // not include the offset.
    EXPECT_EQ(before, tree.child->lastPosition);
}

TEST(WidgetLayoutCell, HiddenCellHidesItsWidgetAndKeepsItsPosition)
{
    CTree tree;
    tree.root.Layout({0.0, 0.0});
    tree.cell->SetVisible(false);
    tree.root.Relayout();
    EXPECT_FALSE(tree.widget.visible);
    // While visible, the child sits at the margins (3, 2). The pass over the hidden cell places it
    // at the origin instead.
    EXPECT_EQ(Core::C2DVector(0.0, 0.0), tree.child->lastPosition);

    tree.cell->SetVisible(true);
    // Spoils the widget's position on purpose: a layout of this cell alone, without the root, has
    // to restore it from what the cell remembers.
    tree.widget.position = {-1, -1};
    tree.cell->Relayout();
    EXPECT_TRUE(tree.widget.visible);
    EXPECT_EQ(C2DPoint(5, 0), tree.widget.position);

    tree.cell->SetWidgetVisible(false);
    EXPECT_FALSE(tree.widget.visible);
    // A widget hidden this way stays hidden through a later pass, although the cell itself is
    // visible.
    tree.root.Relayout();
    EXPECT_FALSE(tree.widget.visible);
}

TEST(WidgetLayoutCell, OutsideResizeRelaysOutUnlessBothDimensionsAreDeclared)
{
    CTree tree;
    tree.root.SetAutoLayout(true, true);
    tree.widget.SetSize({60, 30});
    EXPECT_EQ(C2DSize(60, 30), SizeOf(*tree.cell));
    EXPECT_EQ(C2DSize(65, 30), SizeOf(tree.root));

    tree.cell->SetDeclaredSize({40, 30});
    // Declaring a size under automatic layout reaches the widget at once.
    EXPECT_EQ(C2DSize(40, 30), tree.widget.size);
    tree.widget.SetSize({70, 70});
    // With both dimensions declared the outside resize changes neither the cell nor the root,
    // which stays at 5 + 40.
    EXPECT_EQ(C2DSize(40, 30), SizeOf(*tree.cell));
    EXPECT_EQ(C2DSize(45, 30), SizeOf(tree.root));
}

TEST(WidgetLayoutCell, FollowedResizeIsHeldToTheLimitsAndWrittenBack)
{
    CTree tree;
    tree.cell->SetFollowWidgetResize(true);
    tree.cell->SetMinimumSize({50, 50});
    tree.root.SetAutoLayout(true, true);
    tree.widget.SetSize({30, 30});
    // The requested 30 is below the minimum of 50, so the cell takes 50 and the widget is resized
    // to match.
    EXPECT_EQ(C2DSize(50, 50), SizeOf(*tree.cell));
    EXPECT_EQ(C2DSize(50, 50), tree.widget.size);
    EXPECT_EQ(C2DSize(55, 50), SizeOf(tree.root));
}

TEST(WidgetLayoutCell, NegativeSizeGivesTheWidgetZero)
{
    CTree tree;
    tree.cell->SetDeclaredSize({-5, 10});
    tree.root.Layout({0.0, 0.0});
    // The width -5 arrives at the widget as 0, while the valid height passes unchanged.
    EXPECT_EQ(C2DSize(0, 10), tree.widget.size);
}

TEST(WidgetLayoutCell, SizeFollowingTheContentAddsTheWidgetsFrameOnce)
{
    CTree tree({20, 20});
    tree.widget.frame = {3, 2};
    tree.cell->SetAutoSize(true);
    tree.root.Layout({0.0, 0.0});
    // The child and the margins, and the frame.
    EXPECT_EQ(C2DSize(4 + 6 + 3, 4 + 4 + 2), SizeOf(*tree.cell));
    // Measures again with the frame already part of the size. Adding it to the previous result
    // would give 16 by 12.
    tree.cell->Measure();
    tree.root.Layout({0.0, 0.0});
    EXPECT_EQ(C2DSize(13, 10), SizeOf(*tree.cell));
    EXPECT_EQ(C2DSize(13, 10), tree.widget.size);
}

} // namespace
