// Drags over the headless window layer, scripted through the drag's feedback calls: the start threshold,
// a refused start, leave and enter between targets, Escape, a drop that renders its data, the drop site
// registration, and the light-widget host's composite source and target.
#include "LightWidgetTestSupport.h"

#include "gui/DragDropHelper.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/RawInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
namespace Inject = Tessik::Win::Injector;

namespace DndWindow {

constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr const char* kType = "DndWindow/text";

using Steps = std::vector<std::function<void()>>;

// Coordinates are the popup's: MoveTo(210, 20) moves the mouse to screen (310, 120), which is (10,
// 20) in the site widget. The lambda copies x and y because it runs after this function has
// returned.
std::function<void()> MoveTo(int x, int y)
{
    return [=] { Win::Detail::RawMouseMove(Win::POINT{kLeft + x, kTop + y}); };
}
// No step sends the matching release, so the key is still down when the drag is over and TearDown
// lets it up.
std::function<void()> Escape()
{
    return [] { Win::Detail::RawKeyEvent(Win::VK_ESCAPE, 1, true, false, nullptr); };
}
// The cursor is read when the step runs, not when the script is built, so the button comes up
// wherever the previous step left the mouse.
std::function<void()> LetGo()
{
    return [] {
        Win::POINT at;
        Win::GetCursorPos(&at);
        Win::Detail::RawMouseButton(at, Win::Detail::MouseButton::Left, false);
    };
}

// A source whose feedback calls play the drag's input, one step each.
class CScriptedSource : public CDragDropSourceBase
{
public:
    // The provider writes to the same log as the source, which shows where rendering falls among
    // the target's calls.
    explicit CScriptedSource(std::vector<std::string>& log) : m_log(log), m_provider(log)
    {
        AddDataProvider(&m_provider);
    }
    int BeginDrag(const Core::C2DPoint& point, const IMouseEvent& event) override
    {
        // Logged ahead of the base call, so a drag that the base refuses still leaves its begin
        // line.
        m_log.push_back("begin " + std::to_string(point.x) + "," + std::to_string(point.y));
        return CDragDropSourceBase::BeginDrag(point, event);
    }
    // The step runs before the base is asked, so its input is already sent when the answer is
    // formed. Once the steps are used up only the base answers, so a script has to finish with
    // Escape or LetGo for the drag to end.
    bool GiveDragFeedback(int operation) override
    {
        if (m_next < steps.size())
            steps[m_next++]();
        return CDragDropSourceBase::GiveDragFeedback(operation);
    }
    void EndDrag(int operation) override
    {
        m_log.push_back("end " + std::to_string(operation));
        CDragDropSourceBase::EndDrag(operation);
    }
    void Play(Steps script)
    {
        steps = std::move(script);
        m_next = 0;
    }

    // Replace the steps through Play, which also rewinds m_next; a plain assignment would leave
    // the index where the old script stopped.
    Steps steps;

private:
    // Each request for the data is logged, so rendering twice would show as a second render line.
    struct CProvider : IClipboardDataProvider
    {
        explicit CProvider(std::vector<std::string>& l) : log(l) {}
        TypeNamesIterator* BuildProvidedTypesIterator() override { return new CTypeNamesIterator({kType}); }
        bool GetData(System::IClipboard& target, const char* type) override
        {
            log.push_back("render");
            // Five bytes, without the terminating zero; the target takes the length from the
            // buffer's size.
            return target.SetData("moved", 5, type);
        }
        std::vector<std::string>& log;
    };
    std::vector<std::string>& m_log;
    CProvider m_provider;
    std::size_t m_next = 0;
};

// A target over the columns [from, to) of its widget; logs with positions and reads the data at a drop.
class CColumnTarget : public IDragDropTarget
{
public:
    CColumnTarget(std::vector<std::string>& log, std::string name, int from, int to)
        : m_log(log), m_name(std::move(name)), m_from(from), m_to(to)
    {
    }
    // Half-open, so with A over [0, 100) and B over [100, 200) the column x = 100 belongs to B
    // alone. The y coordinate plays no part.
    bool AcceptsDropAt(const Core::C2DPoint& point) override { return m_from <= point.x && point.x < m_to; }
    TypeNamesIterator* BuildSupportedTypesIterator() override { return new CTypeNamesIterator({kType}); }
    int DragEnter(const System::IClipboard&, const IMouseEvent& e, int allowed) override
    {
        return Log("enter", e, allowed);
    }
    int DragOver(const System::IClipboard&, const IMouseEvent& e, int allowed) override
    {
        return Log("over", e, allowed);
    }
    void DragLeave() override { m_log.push_back(m_name + " leave"); }
    int PrepareDrop(const System::IClipboard&, const IMouseEvent& e, int allowed) override
    {
        return Log("query", e, allowed);
    }
    // The data is read before the call is logged, so the render line comes ahead of the drop line.
    // The unique_ptr frees the buffer, and a null buffer leaves received as it was.
    int Drop(const System::IClipboard& data, const IMouseEvent& e, int allowed) override
    {
        std::unique_ptr<Core::IConstBuffer> bytes(data.GetData(kType));
        if (bytes)
            received.assign(static_cast<const char*>(bytes->GetData()), bytes->GetSize());
        return Log("drop", e, allowed);
    }
    std::string received;

private:
    // Shared by the four calls that carry an event, so enter, over, query and drop all log the
    // same way and choose their operation by the same rule.
    int Log(const char* what, const IMouseEvent& e, int allowed)
    {
        Core::C2DPoint p;
        e.GetPosition(p);
        m_log.push_back(m_name + " " + what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return ChooseDragDropOperation(e, allowed);
    }
    std::vector<std::string>& m_log;
    std::string m_name;
    int m_from, m_to;
};

class CDragWidget : public GuiTest::CTestWidget
{
public:
    CWin32DragDropHelper& Helper() { return GetDragDropHelper(); }
};

class CDragHost : public GuiTest::CTestHost
{
public:
    using CTestHost::CTestHost;
    CWin32DragDropHelper& Helper() { return GetDragDropHelper(); }
};

// Origin widget at (0, 0) 100 x 100, site widget at (200, 0) 200 x 100, in a popup at (100, 100).
class DragDropWindowTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, but TearDown still runs. The
    // closing Pump handles the messages left from creating and sizing before a test sends input.
    void SetUp() override
    {
        // A bare WS_POPUP has no frame, so its client origin is the screen point (kLeft, kTop).
        // MoveTo and PressAt rely on that when they only add the two.
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, kLeft, kTop, 500, 300);
        ASSERT_TRUE(origin.CreateIn(m_top));
        ASSERT_TRUE(site.CreateIn(m_top));
        origin.SetPosition(Core::C2DPoint(0, 0));
        origin.SetSize(Core::C2DSize(100, 100));
        site.SetPosition(Core::C2DPoint(200, 0));
        site.SetSize(Core::C2DSize(200, 100));
        Inject::Pump();
    }
    // A script that ends in Escape leaves both the button and the key down, and that state must
    // not reach the next test. The child widgets are destroyed before their parent window.
    void TearDown() override
    {
        if (Win::GetKeyState(Win::VK_LBUTTON) < 0)
            Inject::ReleaseButton();
        if (Win::GetKeyState(Win::VK_ESCAPE) < 0)
            Inject::ReleaseKey(Win::VK_ESCAPE);
        origin.Destroy();
        site.Destroy();
        Win::DestroyWindow(m_top);
        Inject::Pump();
    }
    void PressAt(int x, int y)
    {
        Inject::MoveMouse(kLeft + x, kTop + y);
        Inject::PressButton();
    }

    // One log for the source and the targets, so a single comparison checks the order between them
    // as well as the calls themselves.
    std::vector<std::string> log;
    CDragWidget origin, site;
    Win::HWND m_top = nullptr;
};

} // namespace DndWindow

using namespace DndWindow;

TEST_F(DragDropWindowTest, ADragStartsPastHalfTheThresholdAndARefusalStartsNothing)
{
    CScriptedSource source(log);
    origin.AddDragSource(&source);
    source.SetAllowedOperations(0);
    PressAt(10, 10);
    // Half the layer's 4-pixel drag rectangle is 2.
    Inject::MoveMouse(kLeft + 12, kTop + 10);
    // Distance counts from the press at (10, 10): 2 across in the move above, 2 up here, and
    // neither is past 2.
    Inject::MoveMouse(kLeft + 10, kTop + 8);
    EXPECT_TRUE(log.empty());
    // Three pixels from the press is past 2. The begin line carries the press point (10, 10), not
    // the mouse's present (13, 10).
    Inject::MoveMouse(kLeft + 13, kTop + 10);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 10,10"}));
    Inject::MoveMouse(kLeft + 20, kTop + 10); // refused once for this press
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(source.IsDragging());
    Inject::ReleaseButton();

    // A press outside any source starts nothing either.
    log.clear();
    source.SetAllowedOperations(kDragDropCopy);
    // Copy is allowed by now, so being disabled is what stops this source.
    source.Enable(false);
    PressAt(10, 10);
    Inject::MoveMouse(kLeft + 30, kTop + 10);
    EXPECT_TRUE(log.empty());
    Inject::ReleaseButton();
    // The source is a local that dies before TearDown destroys origin, so it has to be taken off
    // the widget here.
    origin.RemoveDragSource(&source);
}

TEST_F(DragDropWindowTest, TargetsSwitchWithLeaveAndEnterAndEscapeEndsWithNone)
{
    CScriptedSource source(log);
    CColumnTarget a(log, "A", 0, 100), b(log, "B", 100, 200);
    origin.AddDragSource(&source);
    site.AddDropTarget(&a);
    site.AddDropTarget(&b);
    ASSERT_TRUE(site.Helper().IsRegistered());
    // With site at x = 200, the moves to 210 and 220 fall on A's columns 10 and 20, and 310 falls
    // on B's column 110.
    source.Play({MoveTo(210, 20), MoveTo(220, 20), MoveTo(310, 30), Escape()});
    PressAt(10, 10);
    // The whole drag, script included, runs before this call returns, so the log can be compared
    // straight away.
    Inject::MoveMouse(kLeft + 20, kTop + 10);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 10,10", "A enter 10,20", "A over 20,20", "A leave",
                                             "B enter 110,30", "B leave", "end 0"}));
    EXPECT_FALSE(source.IsDragging());
    // The button is still down at this point; the drag must give up the mouse capture on Escape
    // without waiting for the release.
    EXPECT_EQ(Win::GetCapture(), nullptr);

    // The last target removed revokes the drop site; a new one registers it again.
    site.RemoveDropTarget(&a);
    EXPECT_TRUE(site.Helper().IsRegistered());
    site.RemoveDropTarget(&b);
    EXPECT_FALSE(site.Helper().IsRegistered());
    EXPECT_FALSE(site.RemoveDropTarget(&b));
    site.AddDropTarget(&b);
    EXPECT_TRUE(site.Helper().IsRegistered());
    site.RemoveDropTarget(&b);
    origin.RemoveDragSource(&source);
}

TEST_F(DragDropWindowTest, ADropAsksTheTargetThenDropsAndTheDataIsRenderedOnce)
{
    CScriptedSource source(log);
    CColumnTarget a(log, "A", 0, 100);
    origin.AddDragSource(&source);
    site.AddDropTarget(&a);
    source.Play({MoveTo(230, 40), LetGo()});
    PressAt(10, 10);
    // Straight down by 10, so vertical travel alone is enough to start a drag.
    Inject::MoveMouse(kLeft + 10, kTop + 20);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 10,10", "A enter 30,40", "A query 30,40", "render", "A drop 30,40",
                                             "end 2"}));
    EXPECT_EQ(a.received, "moved");
    site.RemoveDropTarget(&a);
    origin.RemoveDragSource(&source);
}

TEST_F(DragDropWindowTest, ATargetRemovedDuringTheDragIsNotCalledAgain)
{
    CScriptedSource source(log);
    CColumnTarget a(log, "A", 0, 100), b(log, "B", 100, 200);
    origin.AddDragSource(&source);
    site.AddDropTarget(&a);
    site.AddDropTarget(&b);
    // The second step removes A while it is the current target, then moves to column 15, inside
    // A's old range and outside B's. A stale pointer would show as another A line. The release
    // finds no target, so the drag ends with 0.
    source.Play({MoveTo(210, 20),
                 [&] {
                     site.RemoveDropTarget(&a);
                     Win::Detail::RawMouseMove(Win::POINT{kLeft + 215, kTop + 20});
                 },
                 LetGo()});
    PressAt(10, 10);
    Inject::MoveMouse(kLeft + 20, kTop + 10);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 10,10", "A enter 10,20", "end 0"}));
    site.RemoveDropTarget(&b);
    origin.RemoveDragSource(&source);
}

namespace DndWindow {

// A host of two light drop targets side by side and a light drag source.
class LightHostDragDropTest : public DragDropWindowTest
{
protected:
    // Areas are x, y, width and height in the host: left spans x from 10 to 60, right from 60 to
    // 110. The host sits at y = 150, so host point (20, 20) is popup point (20, 170).
    void SetUp() override
    {
        DragDropWindowTest::SetUp();
        root = new GuiTest::CTestLightWidget(lightLog, "root", {0, 0, 300, 100});
        host = std::make_unique<CDragHost>(root, true);
        ASSERT_TRUE(host->CreateIn(m_top));
        host->SetPosition(Core::C2DPoint(0, 150));
        host->SetSize(Core::C2DSize(300, 100));
        left = Add("left", {10, 10, 50, 50});
        right = Add("right", {60, 10, 50, 50});
        Inject::Pump();
    }
    void TearDown() override
    {
        // The host goes first, while the popup that holds its window still exists.
        host.reset();
        DragDropWindowTest::TearDown();
    }
    GuiTest::CTestLightWidget* Add(const char* name, const Core::C2DRectangle& area)
    {
        auto* widget = new GuiTest::CTestLightWidget(lightLog, name, area);
        root->AddChild(widget, true, nullptr);
        return widget;
    }
    // The helper holds one target on behalf of all the light widgets, so the front entry is the
    // composite. Null means that no light widget has a target.
    IDragDropTarget* Composite() const
    {
        const auto& targets = host->Helper().GetDropTargets();
        return targets.empty() ? nullptr : targets.front();
    }

    GuiTest::Log lightLog;
    GuiTest::CTestLightWidget* root = nullptr;
    GuiTest::CTestLightWidget* left = nullptr;
    GuiTest::CTestLightWidget* right = nullptr;
    std::unique_ptr<CDragHost> host;
};

} // namespace DndWindow

TEST_F(LightHostDragDropTest, TheCompositeTargetSwitchesBetweenWidgetsAndCountsTypes)
{
    // The ranges are wider than the widgets, so the widgets' areas alone decide which target is
    // hit.
    CColumnTarget a(log, "A", 0, 1000), b(log, "B", 0, 1000);
    left->AddDropTarget(&a);
    right->AddDropTarget(&b);
    ASSERT_EQ(host->Helper().GetDropTargets().size(), 1u);
    IDragDropTarget* composite = Composite();
    // Both targets support kType, yet the composite must list it once.
    EXPECT_EQ(TakeTypeNames(composite->BuildSupportedTypesIterator()), std::vector<std::string>{kType});
    EXPECT_TRUE(host->Helper().IsRegistered());

    Win::IDataObject* object = nullptr;
    ASSERT_EQ(Win::Detail::CreateDataObject(&object), Win::S_OK);
    Win32DataObjectClipboard data(object);
    // The test gives up its own reference but goes on using data, which therefore has to hold one
    // itself.
    object->Release();
    auto at = [](int x, int y) { return CDragDropMouseEvent(Win::MK_LBUTTON, Core::C2DPoint(x, y)); };
    // Points are the host's: (20, 20) less left's corner (10, 10) reaches A as (10, 10). Further
    // on, (70, 20) less right's corner (60, 10) reaches B as (10, 10), and that one DragOver
    // becomes A's leave and B's enter.
    EXPECT_EQ(composite->DragEnter(data, at(20, 20), 3), kDragDropMove);
    composite->DragOver(data, at(30, 20), 3);
    composite->DragOver(data, at(70, 20), 3);
    // The drop reaches the right one only.
    composite->DragOver(data, at(80, 25), 3);
    EXPECT_EQ(composite->PrepareDrop(data, at(80, 25), 3), kDragDropMove);
    EXPECT_EQ(composite->Drop(data, at(80, 25), 2), kDragDropMove);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter 10,10", "A over 20,10", "A leave", "B enter 10,10",
                                             "B over 20,15", "B query 20,15", "B drop 20,15"}));

    // Nothing under the point: 0, and the next drag starts afresh.
    log.clear();
    // x = 200 is beyond right's edge at 110, so neither target hears of the enter or the drop.
    EXPECT_EQ(composite->DragEnter(data, at(200, 20), 3), kDragDropNone);
    EXPECT_EQ(composite->Drop(data, at(200, 20), 3), kDragDropNone);
    EXPECT_EQ(composite->DragEnter(data, at(20, 20), 3), kDragDropMove);
    composite->DragLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"A enter 10,10", "A leave"}));

    // The type stays while one widget still registers it; the last one takes the target away.
    left->RemoveDropTarget(&a);
    // The same composite object stays in place while right still has a target; only its last
    // target's removal takes it out.
    ASSERT_EQ(Composite(), composite);
    EXPECT_EQ(TakeTypeNames(composite->BuildSupportedTypesIterator()), std::vector<std::string>{kType});
    right->RemoveDropTarget(&b);
    EXPECT_EQ(Composite(), nullptr);
    EXPECT_FALSE(host->Helper().IsRegistered());
}

TEST_F(LightHostDragDropTest, ALightSourceDragsToALightTargetThroughTheSystemDrag)
{
    CScriptedSource source(log);
    CColumnTarget b(log, "B", 0, 1000);
    left->AddDragSource(&source);
    right->AddDropTarget(&b);
    // Where no light widget has a source, the host starts no drag.
    PressAt(200, 170);
    // Ten pixels is well past the threshold, so the missing source is the reason nothing starts.
    Inject::MoveMouse(kLeft + 210, kTop + 170);
    EXPECT_TRUE(log.empty());
    Inject::ReleaseButton();
    // Popup (75, 180) is host (75, 30), which B sees as (15, 20); the next move adds 5 across and
    // arrives as an over at (20, 20).
    source.Play({MoveTo(75, 180), MoveTo(80, 180), LetGo()});
    PressAt(20, 170);
    Inject::MoveMouse(kLeft + 25, kTop + 170);
    // The source hears the widget's place in the host; the target sees its own coordinates.
    EXPECT_EQ(log, (std::vector<std::string>{"begin 10,10", "B enter 15,20", "B over 20,20", "B query 20,20", "render",
                                             "B drop 20,20", "end 2"}));
    EXPECT_EQ(b.received, "moved");
    left->RemoveDragSource(&source);
    right->RemoveDropTarget(&b);
    EXPECT_TRUE(host->Helper().GetDropTargets().empty());
}
