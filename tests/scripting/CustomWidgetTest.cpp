// Custom widget elements: a registered factory's widgets are sized, bound in the pre-pass and at link time,
// and take injected mouse and keyboard input before the widget's own handling; the one here runs script
// text on its events, which sets cursors through "Ts::GUI".
#include "../skin/ui/BoxesFixture.h"

#include "gui/Events.h"
#include "gui/PlatformShims.h"
#include "platform/win/Input.h"
#include "scripting/ASEngine.h"
#include "scripting/CustomWidget.h"
#include "scripting/ScriptCanvas.h"

#include <string>
#include <vector>

namespace Tessik::Testing {
namespace {

using namespace AppEngine;

// Settings and call history shared by the test and its widgets. Widgets come and go with each
// load, so both live here: the test changes a setting and the current widget sees it at its next
// call.
struct CCustomRecord
{
    std::vector<std::string> calls;
    bool handleMouse = false;
    bool acceptKeys = true;
    int defaultWidth = 120;
    // A negative default means the widget has no size of its own in that direction.
    int defaultHeight = -1;
    bool graphics = true;
    // Run on a left button press, when set.
    AngelScriptEngine::CASEngine* engine = nullptr;
    std::string onPress;
};

// One object plays the widget and all its optional parts, so the getters hand out the object
// itself. Calls of interest are appended to the record as short words, which lets a test check
// their order.
class CFakeCustomWidget : public ICustomWidget,
                          public ICustomWidgetGraphics,
                          public ICustomWidgetKeyboardTarget,
                          public ICustomWidgetMouseTarget
{
public:
    explicit CFakeCustomWidget(CCustomRecord& record) : m_record(record) {}

    // Gives back the log it replaces, so a caller can install one for a while and restore the
    // previous.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override
    {
        Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }
    // Looks up the host's published name and the "level" parameter, then records what it found. At
    // link time that reads "bind published found log", in the pre-pass "bind none". The return
    // value follows "level" alone.
    bool Bind(IAppGuiConnect* connect) override
    {
        const bool published = connect->GetObject("tessikUI.current_widget") != nullptr;
        const bool found = connect->GetObject("level") != nullptr;
        m_record.calls.push_back(std::string("bind ") + (published ? "published " : "") + (found ? "found" : "none") +
                                 (m_log != nullptr ? " log" : ""));
        return found;
    }
    void Unbind() override { m_record.calls.push_back("unbind"); }
    // Returning null makes the widget one without graphics, which the size test needs.
    ICustomWidgetGraphics* GetGraphics() override { return m_record.graphics ? this : nullptr; }
    ICustomWidgetKeyboardTarget* GetKeyboardTarget() override { return this; }
    ICustomWidgetMouseTarget* GetMouseTarget() override { return this; }

    int GetDefaultWidth() override { return m_record.defaultWidth; }
    int GetDefaultHeight() override { return m_record.defaultHeight; }
    void SetWidth(int width) override { m_record.calls.push_back("width " + std::to_string(width)); }
    void SetHeight(int height) override { m_record.calls.push_back("height " + std::to_string(height)); }
    void Draw(Win::HDC, double, double) override { m_record.calls.push_back("draw"); }
    bool IsTransparent() override { return true; }
    bool HitTest(int, int) override { return true; }

    bool AcceptsKey(const GUI::IKeyEvent&) override { return m_record.acceptKeys; }
    bool OnKeyDown(const GUI::IKeyEvent& e) override
    {
        m_record.calls.push_back(e.GetKeyCode() == GUI::Keys::kArrowUp ? "key up" : "key");
        return true;
    }
    bool OnKeyUp(const GUI::IKeyEvent&) override { return true; }
    void OnFocus(const GUI::IEvent&) override {}
    void OnLostFocus(const GUI::IEvent&) override {}

    // The press is recorded before the script runs, so it counts even if the script fails. The
    // return value decides whether the wrapper's own mouse events still fire.
    bool OnLeftButtonDown(const GUI::IMouseEvent&) override
    {
        m_record.calls.push_back("press");
        if (m_record.engine != nullptr && !m_record.onPress.empty()) {
            char* result = nullptr;
            if (m_record.engine->EvaluateToString(m_record.onPress.c_str(), result, nullptr))
                delete[] result;
        }
        return m_record.handleMouse;
    }
    bool OnLeftButtonUp(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnLeftButtonClick(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnLeftButtonDoubleClick(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnRightButtonDown(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnRightButtonUp(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnRightButtonClick(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnRightButtonDoubleClick(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnMouseEnter(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnMouseMove(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnMouseHover(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnMouseLeave(const GUI::IEvent&) override { return m_record.handleMouse; }
    bool OnMouseDrag(const GUI::IMouseEvent&) override { return m_record.handleMouse; }
    bool OnMouseWheel(const GUI::IMouseWheelEvent&) override { return m_record.handleMouse; }

private:
    CCustomRecord& m_record;
    Core::IMessageLog* m_log = nullptr;
};

class CFakeCustomFactory : public ICustomWidgetFactory
{
public:
    explicit CFakeCustomFactory(CCustomRecord& record) : m_record(record) {}
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) const override
    {
        // A null widget is how a factory refuses an element; the attribute lets a test ask for
        // that.
        return attributes.IsValueEqual("fail", "true") ? nullptr : new CFakeCustomWidget(m_record);
    }

private:
    CCustomRecord& m_record;
};

class CustomWidgetTest : public CBoxesFixture
{
protected:
    // The DIAL element has to be in the vocabulary before the factory is made from it.
    CustomWidgetTest()
    {
        AddCustomWidgetFactory(vocabulary, "DIAL", new CFakeCustomFactory(record), true);
        MakeFactory(vocabulary);
    }
    // The record belongs to this class and is destroyed before the base class is, so the skin must
    // be unloaded here and not left to the base. The current cursor is shared by the process and
    // is reset for later tests.
    ~CustomWidgetTest() override
    {
        // The widgets record into the record until they go.
        Unload();
        TearDownWindow();
        GUI::SetCurrentCursor(GUI::GetStandardCursor(0));
    }
    // PARAM elements take no place among the children, so the DIAL is child 0 even when a PARAM
    // comes before it.
    CCustomWidgetWrapper& Wrapper()
    {
        auto* wrapper = dynamic_cast<CCustomWidgetWrapper*>(&Child(0));
        EXPECT_NE(wrapper, nullptr);
        return *wrapper;
    }

    CCustomRecord record;
};

// A widget is bound twice during a load: once in the pre-pass, where failing is normal, and once
// at link time, when the parameters exist.
TEST_F(CustomWidgetTest, BindsInThePrePassAndAtLinkTimeWithItsHostPublished)
{
    ASSERT_TRUE(Load("<PARAM id='level'/><DIAL/>"));
    // The pre-pass binds without a log and finds nothing; at link time the host is published.
    ASSERT_GE(record.calls.size(), 3u);
    EXPECT_EQ(record.calls[0], "bind none");
    // Unbind follows even though this Bind returned false, so a widget must cope with that.
    EXPECT_EQ(record.calls[1], "unbind");
    // Searched for and not indexed, because sizing calls may come in between.
    EXPECT_NE(std::find(record.calls.begin(), record.calls.end(), "bind published found log"), record.calls.end());
    // The host's name is published only around the binding and is gone once the load has finished.
    EXPECT_FALSE(Exists("tessikUI.current_widget"));
    record.calls.clear();
    Unload();
    // Comparing the whole list proves that unloading unbinds exactly once and calls nothing else
    // that is recorded.
    EXPECT_EQ(record.calls, std::vector<std::string>{"unbind"});
}

TEST_F(CustomWidgetTest, SizeFromTheWidgetOrTheAttributes)
{
    struct Case
    {
        const char* element;
        int defaultWidth, defaultHeight;
        bool graphics;
        int width, height;
    };
    // In the first case the width comes from the widget, and its height of -1 ends up as 0. In the
    // second a width of -1 means not given, so the default 30 is used, while the attribute's 7
    // wins over the default 5. In the third the default of 120 is ignored because there are no
    // graphics to ask.
    const Case cases[] = {
        {"<DIAL/>", 120, -1, true, 120, 0},
        {"<DIAL width='-1' height='7'/>", 30, 5, true, 30, 7},
        {"<DIAL/>", 120, -1, false, 0, 0},
    };
    for (const Case& test : cases) {
        record.defaultWidth = test.defaultWidth;
        record.defaultHeight = test.defaultHeight;
        record.graphics = test.graphics;
        ASSERT_TRUE(Load(std::string("<PARAM id='level'/>") + test.element)) << test.element;
        const Core::C2DSize size = GUI::SizeOfLight(Wrapper());
        std::string calls;
        for (const auto& c : record.calls)
            calls += c + "|";
        EXPECT_EQ(size.width, test.width) << test.element << calls;
        EXPECT_EQ(size.height, test.height) << test.element;
        // The wrapper offers graphics of its own even when the custom widget has none, and then
        // counts as transparent.
        EXPECT_EQ(Wrapper().GetGraphics() != nullptr && Wrapper().GetContentGraphics()->IsTransparent(), true);
        Unload();
        // A fresh factory is made for the next load, including the failing one after the loop.
        MakeFactory(vocabulary);
    }
    // A factory that returns null makes the whole skin fail to load.
    EXPECT_FALSE(LoadString("<SKIN><DIAL fail='true'/></SKIN>"));
}

// A press goes to the custom target first. If it returns false the wrapper's own mouse event
// follows; if it returns true the event stops there. The script on the press runs in both cases.
TEST_F(CustomWidgetTest, InjectedInputGoesToTheCustomTargetsFirstAndItsScriptSetsTheCursor)
{
    AngelScriptEngine::CASEngine engine;
    ASSERT_TRUE(engine.Create(nullptr, true, false));
    // The user interface APIs have to be installed before one of them can be required by name.
    AppEngineAngelScript::InstallScriptUserInterfaceAPIs();
    ASSERT_TRUE(engine.RequireAPI("Ts::GUI"));
    record.engine = &engine;
    // The script ends with an empty string because EvaluateToString expects a string result.
    record.onPress = "Ts::Mouse::SetCursor(Ts::Mouse::LoadCursor(\"system::cross\")); return \"\";";
    ASSERT_TRUE(Load("<PARAM id='level'/><DIAL width='40' height='30'/>"));
    Show();
    struct Downs : Core::TIArgNotify<const GUI::IMouseEvent&>
    {
        void Notify(const GUI::IMouseEvent&) override { ++count; }
        int count = 0;
    } downs;
    Wrapper().GetMouseDownEvent().AddListener(downs);

    // Needed for the SetFocus call further down, which only works on a widget that accepts focus.
    Wrapper().SetAcceptFocus(true);
    Wrapper().SetAutoFocus(true);
    Inject::UseInjectedClock(1000);
    // The stacked cell centres the widget. Not handled: the widget's own mouse events fire too.
    Inject::Click(kLeft + 60, kTop + 40);
    EXPECT_GT(downs.count, 0);
    // The script's "system::cross" is standard cursor 2, which proves that the press handler ran.
    EXPECT_EQ(GUI::GetCurrentCursor(), GUI::GetStandardCursor(2));
    record.handleMouse = true;
    const int before = downs.count;
    // Time moves on and the pointer shifts a little, so the second click arrives as a new press
    // and not as a double click.
    Inject::AdvanceClock(2000);
    Inject::Click(kLeft + 62, kTop + 40);
    EXPECT_EQ(downs.count, before);
    // Both presses reached the custom target, though only the first went on to the listener.
    EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "press"), 2);

    Wrapper().SetFocus(true);
    EXPECT_TRUE(Wrapper().HasFocus());
    Inject::TypeKey(Win::VK_UP);
    EXPECT_NE(std::find(record.calls.begin(), record.calls.end(), "key up"), record.calls.end());
    // A custom key test that refuses keeps the key from the widget.
    record.acceptKeys = false;
    // Cleared so that the "key up" recorded above cannot be mistaken for a new one.
    record.calls.clear();
    Inject::TypeKey(Win::VK_UP);
    EXPECT_EQ(std::find(record.calls.begin(), record.calls.end(), "key up"), record.calls.end());
    Inject::RestoreClock();
    // The listener is a local object, while the widget lives until the fixture unloads the skin,
    // so it has to be removed here.
    Wrapper().GetMouseDownEvent().RemoveListener(&downs);
}

} // namespace
} // namespace Tessik::Testing
