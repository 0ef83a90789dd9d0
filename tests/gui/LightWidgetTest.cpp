// The light widget base: the child tree (order, ownership, bringing to front, detaching what a dying or
// cleared parent does not own), opacity, invalidation clipped at every parent, shown state and the
// widget state.
#include "LightWidgetTestSupport.h"

#include "gui/Win32Events.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CTestLightWidget;

namespace {

// Lists the children from the bottom to the top of the stacking order, so the last entry is the
// one in front. The iterator is created for the caller, hence the unique_ptr. The result is a copy
// of the pointers and does not follow later changes of the tree.
std::vector<ILightWidget*> ChildrenOf(ILightWidget& widget)
{
    std::vector<ILightWidget*> children;
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget*>> it(widget.CreateChildrenIterator());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        children.push_back(it->GetValue());
    return children;
}

// Keeps each area in the order of arrival, so a test can check how many notifications came as well
// as their rectangles. An empty list means the event never fired.
struct AreaRecorder : Core::TIArgNotify<const Core::C2DRectangle&>
{
    std::vector<Core::C2DRectangle> areas;
    void Notify(const Core::C2DRectangle& area) override { areas.push_back(area); }
};

// Counts its own deletion.
class CCountedWidget : public CTestLightWidget
{
public:
    // The counter belongs to the test and must outlive the widget, as the destructor writes
    // through this reference.
    CCountedWidget(GuiTest::Log& log, int& deaths) : CTestLightWidget(log, "x", {0, 0, 10, 10}), m_deaths(deaths) {}
    ~CCountedWidget() override { ++m_deaths; }

private:
    int& m_deaths;
};

} // namespace

TEST(LightWidgetTest, ChildOrderOwnershipAndBringToFront)
{
    GuiTest::Log log;
    // The children are locals as well, and those declared later die first. They are therefore
    // added with the owned flag off and detached before the test ends.
    CTestLightWidget parent(log, "p", {0, 0, 100, 100});
    CTestLightWidget a(log, "a", {0, 0, 10, 10});
    CTestLightWidget b(log, "b", {0, 0, 10, 10});
    CTestLightWidget c(log, "c", {0, 0, 10, 10});
    CTestLightWidget stranger(log, "s", {0, 0, 10, 10});
    parent.AddChild(&a, false, nullptr);
    parent.AddChild(&b, false, &stranger); // not a child: on top
    parent.AddChild(&c, false, &a);        // directly above a
    EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
    EXPECT_EQ(c.GetParentWidget(), &parent);

    // Again: only the owned flag changes, no reordering and no repaint.
    AreaRecorder repaints;
    parent.GetInvalidatedAreaEvent().AddListener(repaints);
    // From here until RemoveChild the parent counts a stack object as its own. Clearing or
    // destroying the parent in between would delete it. The sibling b is ignored, because a is
    // already a child.
    parent.AddChild(&a, true, &b);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
    EXPECT_TRUE(repaints.areas.empty());

    // False for a widget that is no child at all. The same answer comes for b below, which is a
    // child but not owned, so the result tells only whether ownership passes to the caller.
    EXPECT_FALSE(parent.RemoveChild(&stranger));
    b.BringToFront(); // already on top
    EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&a, &c, &b}));
    a.BringToFront(); // ownership travels with it
    EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&c, &b, &a}));
    EXPECT_TRUE(parent.RemoveChild(&a)); // it was owned: the caller owns it now, alive
    EXPECT_EQ(a.GetParentWidget(), nullptr);
    EXPECT_FALSE(parent.RemoveChild(&b));
    parent.GetInvalidatedAreaEvent().RemoveListener(&repaints);
    // Detaches c, the one child left, while every object is still alive.
    parent.RemoveAllChildren();
}

TEST(LightWidgetTest, ParentsThatDieOrClearLeaveNoLinkInChildrenTheyDoNotOwn)
{
    GuiTest::Log log;
    int deaths = 0;
    // Both are declared outside the block, so they outlive the parent and can be asked about it
    // afterwards.
    CTestLightWidget kept(log, "k", {0, 0, 10, 10});
    CTestLightWidget keptToo(log, "k2", {0, 0, 10, 10});
    {
        CTestLightWidget parent(log, "p", {0, 0, 100, 100});
        parent.AddChild(&kept, false, nullptr);
        parent.AddChild(new CCountedWidget(log, deaths), true, nullptr);
        // Deletes the counted widget, which the parent owns, and only unlinks the other one.
        parent.RemoveAllChildren();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(kept.GetParentWidget(), nullptr);
        // This child is left in place on purpose: the end of the block makes the parent's
        // destructor do the unlinking that RemoveAllChildren did for the first.
        parent.AddChild(&keptToo, false, nullptr);
    }
    EXPECT_EQ(keptToo.GetParentWidget(), nullptr);
    // Would reach the dead parent if it still pointed at it.
    keptToo.BringToFront();
    keptToo.InvalidateAll();
    // The same link made from the child's side, on a widget that has already been through one
    // parent.
    kept.SetParent(&keptToo, false, nullptr);
    EXPECT_EQ(ChildrenOf(keptToo), (std::vector<ILightWidget*>{&kept}));
    keptToo.RemoveAllChildren();
}

TEST(LightWidgetTest, OpacityIsClampedAndNotifiesOnlyOnChange)
{
    GuiTest::Log log;
    CTestLightWidget widget(log, "w", {0, 0, 10, 10});
    struct Counter : Core::INotify
    {
        int calls = 0;
        void Notify() override { ++calls; }
    } changes;
    widget.GetOpacityChangedEvent().AddListener(changes);
    // The calls column is a running total, not a count for each row. Opacity starts at 1, so 1.5
    // is clamped to the value already held and notifies nobody. The second 0.25 changes nothing
    // either, and -2 is stored as 0 and brings the total to 2.
    const struct
    {
        float set;
        float stored;
        int calls;
    } cases[] = {{1.5f, 1.0f, 0}, {0.25f, 0.25f, 1}, {0.25f, 0.25f, 1}, {-2.0f, 0.0f, 2}, {1.0f, 1.0f, 3}};
    for (const auto& c : cases) {
        widget.SetOpacity(c.set);
        // Exact comparison of floats is fine here, since 0, 0.25 and 1 have exact binary forms.
        EXPECT_EQ(widget.GetOpacity(), c.stored) << c.set;
        EXPECT_EQ(changes.calls, c.calls) << c.set;
    }
    widget.GetOpacityChangedEvent().RemoveListener(&changes);
}

TEST(LightWidgetTest, InvalidationIsClippedAtEveryParentAndStopsAtHiddenWidgets)
{
    GuiTest::Log log;
    CTestLightWidget root(log, "r", {0, 0, 100, 100});
    CTestLightWidget parent(log, "p", {20, 20, 60, 60});
    // The child starts at 50 in a parent 60 wide and high, so all but a 10 by 10 corner sticks
    // out. That corner is at (50, 50) in the parent and, with the parent at (20, 20), at (70, 70)
    // in the root.
    CTestLightWidget child(log, "c", {50, 50, 40, 40});
    root.AddChild(&parent, false, nullptr);
    parent.AddChild(&child, false, nullptr);
    AreaRecorder atRoot;
    AreaRecorder atChild;
    root.GetInvalidatedAreaEvent().AddListener(atRoot);
    child.GetInvalidatedAreaEvent().AddListener(atChild);

    child.InvalidateAll();
    ASSERT_EQ(atRoot.areas.size(), 1u);
    // Clipped to the parent (60 x 60), then moved into the root.
    EXPECT_EQ(atRoot.areas[0], Core::C2DRectangle(70, 70, 10, 10));

    atRoot.areas.clear();
    atChild.areas.clear();
    // Zero width makes the area empty. It is dropped at once, so not even the child's own event
    // fires.
    child.Invalidate(Core::C2DRectangle(0, 0, 0, 5));
    EXPECT_TRUE(atRoot.areas.empty());
    EXPECT_TRUE(atChild.areas.empty());

    // Hidden: nothing reaches the root, the widget's own event still fires (for buffered ancestors).
    parent.SetVisible(false);
    // The child's own flag is untouched by hiding its parent; IsShown also takes the ancestors
    // into account.
    EXPECT_TRUE(child.IsVisible());
    EXPECT_FALSE(child.IsShown());
    // The root counted as not shown during the first part too, and still got the child's area.
    // What stops an area on its way up is a hidden widget, not the lack of a host.
    EXPECT_FALSE(root.IsShown()); // a root without host
    atRoot.areas.clear();
    child.Invalidate(Core::C2DRectangle(0, 0, 5, 5));
    EXPECT_TRUE(atRoot.areas.empty());
    EXPECT_EQ(atChild.areas.size(), 1u);

    // Hiding repaints where the widget was.
    parent.SetVisible(true);
    atRoot.areas.clear();
    parent.SetVisible(false);
    ASSERT_EQ(atRoot.areas.size(), 1u);
    EXPECT_EQ(atRoot.areas[0], Core::C2DRectangle(20, 20, 60, 60));

    root.GetInvalidatedAreaEvent().RemoveListener(&atRoot);
    child.GetInvalidatedAreaEvent().RemoveListener(&atChild);
    parent.RemoveAllChildren();
    root.RemoveAllChildren();
}

// In the widget's own coordinates the inside runs from 0 to size minus 1: for 20 by 10, (19, 9) is
// the last point that hits. Unlike in the host's search for a widget, the left and top lines count
// here.
TEST(LightWidgetTest, HitTestStopsAtTheSizeAndTheContentDecides)
{
    GuiTest::Log log;
    CTestLightWidget widget(log, "w", {0, 0, 20, 10});
    const struct
    {
        Core::C2DPoint point;
        bool hits;
    } cases[] = {{{0, 0}, true}, {{19, 9}, true}, {{20, 5}, false}, {{5, 10}, false}, {{-1, 0}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(widget.HitTest(c.point), c.hits) << c.point.x << "," << c.point.y;
    // The point is inside the size, but the drawer now refuses it, so both have to agree.
    widget.Graphics().hits = false;
    EXPECT_FALSE(widget.HitTest(Core::C2DPoint(0, 0)));
}

TEST(LightWidgetTest, ScaleFactorReachesEveryDrawerOfTheSubtree)
{
    GuiTest::Log log;
    CTestLightWidget root(log, "r", {0, 0, 100, 100});
    CTestLightWidget child(log, "c", {0, 0, 10, 10});
    CTestLightWidget grandchild(log, "g", {0, 0, 10, 10});
    root.AddChild(&child, false, nullptr);
    child.AddChild(&grandchild, false, nullptr);
    // Set through the widget's own graphics and not through its content drawer, which is what
    // Graphics() returns. That is the object that passes the factor down, here over two levels.
    root.GetGraphics()->SetScaleFactor(1.5);
    EXPECT_EQ(root.Graphics().scale, 1.5);
    EXPECT_EQ(grandchild.Graphics().scale, 1.5);
    child.RemoveAllChildren();
    root.RemoveAllChildren();
}

TEST(LightWidgetTest, KeysAreWantedByTheUserTargetOrAKeyFilterAndAlwaysSeenAsInput)
{
    GuiTest::Log log;
    CTestLightWidget widget(log, "w", {0, 0, 10, 10});
    struct Inputs : Core::TIArgNotify<const IEvent&>
    {
        int count = 0;
        void Notify(const IEvent&) override { ++count; }
    } inputs;
    widget.GetUserInputEvent().AddListener(inputs);
    // The key event is built on this one by pointer, so it is declared first and outlives it.
    CWin32NativeEvent native(nullptr, Win::WM_KEYDOWN, Win::VK_SPACE, 0);
    CWin32KeyEvent key(&native);
    // The user target refuses keys and no listener is registered, so the answer is false. The
    // question alone has already raised the input event once.
    EXPECT_FALSE(widget.GetKeyboardTarget()->AcceptsKey(key));
    EXPECT_EQ(inputs.count, 1);
    struct Listener : Core::TIArgNotify<const IKeyEvent&>
    {
        int keys = 0;
        void Notify(const IKeyEvent&) override { ++keys; }
    } listener;
    widget.AddKeyReleasedListener(nullptr).AddListener(listener);
    // The user target still says no. One registered listener is enough to make the widget want the
    // key.
    EXPECT_TRUE(widget.GetKeyboardTarget()->AcceptsKey(key));
    // The handler is called directly, so it does not matter that the event wraps a key-down
    // message.
    widget.GetKeyboardTarget()->OnKeyUp(key);
    EXPECT_EQ(listener.keys, 1);
    // Asking again with the same null filter has to lead to the provider that holds the listener,
    // or it would stay registered beyond its life.
    widget.AddKeyReleasedListener(nullptr).RemoveListener(&listener);
    widget.GetUserInputEvent().RemoveListener(&inputs);
}

// The registration belongs to the widget. The host counts it only while the widget is in its tree,
// so moving the child away and back takes the count from 1 to 0 and to 1 again with no further
// call to AddDragSource.
TEST(LightWidgetAdapterRegistrationTest, ADragSourceRegistrationMovesWithItsWidget)
{
    GuiTest::Log log;
    auto* root = new CTestLightWidget(log, "root", {0, 0, 50, 50});
    GuiTest::CTestHost host(root, true);
    CTestLightWidget child(log, "c", {0, 0, 10, 10});
    CTestLightWidget elsewhere(log, "e", {0, 0, 10, 10});
    int token = 0;
    // Only the address is used, as an identity to register and remove. There is no object behind
    // it, so nothing may call through this pointer.
    auto* source = reinterpret_cast<IDragDropSource*>(&token);
    root->AddChild(&child, false, nullptr);
    child.AddDragSource(source);
    EXPECT_EQ(host.GetDragSourceCount(), 1);
    child.SetParent(&elsewhere, false, nullptr);
    EXPECT_EQ(host.GetDragSourceCount(), 0);
    child.SetParent(root, false, nullptr);
    EXPECT_EQ(host.GetDragSourceCount(), 1);
    EXPECT_TRUE(child.RemoveDragSource(source));
    EXPECT_EQ(host.GetDragSourceCount(), 0);
    // The child is a local declared after the host and dies before it, so it has to be out of the
    // tree by then.
    root->RemoveAllChildren();
    elsewhere.RemoveAllChildren();
}

TEST(LightWidgetTest, WhichHandlersFireTheButtonAndDoubleClickEvents)
{
    GuiTest::Log log;
    CTestLightWidget widget(log, "w", {0, 0, 10, 10});
    struct Counter : Core::TIArgNotify<const IMouseEvent&>
    {
        int count = 0;
        void Notify(const IMouseEvent&) override { ++count; }
    } buttons, doubles;
    widget.GetMouseDownEvent().AddListener(buttons);
    widget.GetMouseDoubleClickEvent().AddListener(doubles);
    // One event serves all handlers: they are called directly, so its message does not decide
    // which of them runs.
    CWin32NativeEvent native(nullptr, Win::WM_MOUSEMOVE, 0, 0);
    CWin32MouseEvent event(&native);
    IMouseTarget& target = *widget.GetMouseTarget();
    // Judged by these rows, the event named for the mouse going down is not limited to presses. A
    // left click, a left double click and the release of the right button raise it too, while a
    // right click does not.
    const struct
    {
        // A pointer to a member of the interface still calls virtually, so the widget's own
        // handler runs.
        void (IMouseTarget::*handler)(const IMouseEvent&);
        int buttons;
        int doubles;
    } cases[] = {
        {&IMouseTarget::OnLeftButtonClick, 1, 0},       {&IMouseTarget::OnRightButtonClick, 0, 0},
        {&IMouseTarget::OnLeftButtonDoubleClick, 1, 1}, {&IMouseTarget::OnRightButtonDoubleClick, 0, 0},
        {&IMouseTarget::OnRightButtonUp, 1, 0},         {&IMouseTarget::OnMouseMove, 0, 0},
    };
    for (const auto& c : cases) {
        // The expected numbers are for one handler at a time, so both counts start again in each
        // round.
        buttons.count = 0;
        doubles.count = 0;
        (target.*c.handler)(event);
        EXPECT_EQ(buttons.count, c.buttons);
        EXPECT_EQ(doubles.count, c.doubles);
    }
    // Hover alone sets the pointer state; a drag answers what the user target answers.
    target.OnMouseHover(event);
    EXPECT_TRUE(widget.IsMouseOver());
    EXPECT_FALSE(target.OnMouseDrag(event));
    widget.targets.dragAnswer = true;
    EXPECT_TRUE(target.OnMouseDrag(event));
    widget.GetMouseDownEvent().RemoveListener(&buttons);
    widget.GetMouseDoubleClickEvent().RemoveListener(&doubles);
}
