// The skin widget: a load that logs an error fails and leaves nothing, a skin loaded before its window opens
// once the window exists, the window opacity reaches the host window, the skin state round-trips, and a
// right click (or Control with a left click) runs the skin's action or else the owner's fallback.
#include "datamodel/Action.h"
#include "gui/Events.h"
#include "platform/kernel/FileSystem.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "serialization/IncrementalReadDataStream.h"
#include "serialization/MemDataObject.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/skin/bindings/SkinBindingsFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include <fstream>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

using Testing::CRecordingBoxes;

// Counts notifications. Listeners are registered by address and a test declares its counter after
// the widget, so the counter is destroyed first. That is why the tests call RemoveListener before
// they end.
struct CCount : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// Each test gets a fresh fixture, and widgets are locals of the test body. They are therefore
// already destroyed when the fixture's destructor takes away the host window and the recording
// provider.
class SkinWidgetTest : public ::testing::Test
{
protected:
    SkinWidgetTest() { m_previous = Core::SetMessageBoxProvider(&boxes); }
    // The provider is process-wide and points at the boxes member, so the previous one has to be
    // back before that member is destroyed. A file that can't be deleted fails the test without
    // stopping the rest of the cleanup.
    ~SkinWidgetTest() override
    {
        Core::SetMessageBoxProvider(m_previous);
        for (const std::string& path : m_files)
            if (!Platform::DeleteFile(path.c_str()))
                ADD_FAILURE() << "could not delete " << path;
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
    }

    // Each call makes a new file, so two documents in one test have different paths. The path is
    // recorded before the document is written, which gets the file deleted even if the test stops
    // early. The stream is a temporary that closes at the end of its statement, so the text is on
    // disk before a caller loads it.
    std::string Write(const std::string& document)
    {
        std::string path;
        if (!Platform::CreateTempFile("skin-widget-", path))
            ADD_FAILURE() << "no temporary file";
        m_files.push_back(path);
        std::ofstream(path) << document;
        return path;
    }

    // The skin widget inside a plain window of the host's.
    bool CreateIn(CGUISkinWidget& skin)
    {
        // The host window is made on the first call and reused by later ones. The destructor
        // destroys it, not the widget.
        if (m_top == nullptr)
            m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 300, 200);
        skin.SetSize(Core::C2DSize(200, 100));
        return skin.CreateIn(m_top);
    }

    // Reads a parameter by its id in the exposed objects. An absent one gives -1, which no test
    // here sets, so a missing parameter can't pass for a restored value.
    static double Value(CGUISkinWidget& skin, const char* id)
    {
        auto* param = GetParam(skin.GetSkinData().GetModel().GetExposedObjects(), id, false);
        return param != nullptr ? param->GetValue() : -1;
    }
    // Unlike Value, this needs the parameter to exist: the lookup result is used without a null
    // check, so call it only after a load that exposes the id.
    static void SetValue(CGUISkinWidget& skin, const char* id, double value)
    {
        GetParam(skin.GetSkinData().GetModel().GetExposedObjects(), id, false)->SetValue(value);
    }

    CRecordingBoxes boxes;
    Win::HWND m_top = nullptr;

private:
    Core::IMessageBoxProvider* m_previous = nullptr;
    std::vector<std::string> m_files;
};

// Both parameters are listed as persistent, so both go into the saved state. The values the tests
// set, 1 to 9, stay within the maximum of 10.
constexpr const char* kStateSkin = "<SKIN><MODEL><PARAM id='a' max='10'/><PARAM id='b' max='10'/>"
                                   "<PERSISTENT_PARAMS param_ids='a;b'/></MODEL></SKIN>";

// The error is right_click_action naming an action that the document doesn't define. The model
// part is sound, so finding no "a" afterwards shows that the failed load cleared what it had
// built. The skin doesn't turn messages off, so exactly one box is expected, and it must name the
// missing id.
TEST_F(SkinWidgetTest, ASkinThatLogsAnErrorFailsIsClearedAndReported)
{
    CGUISkinWidget skin;
    const std::string path = Write("<SKIN right_click_action='missing'><MODEL><PARAM id='a'/>"
                                   "<PERSISTENT_PARAMS param_ids='a'/></MODEL></SKIN>");
    EXPECT_FALSE(skin.Load(path.c_str(), 1.0));
    EXPECT_FALSE(skin.IsLoaded(path.c_str(), 1.0));
    EXPECT_EQ(GetParam(skin.GetSkinData().GetModel().GetExposedObjects(), "a", false), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "TUIML Loading Error");
    EXPECT_NE(boxes.boxes[0].text.find("There were errors while loading"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("missing"), std::string::npos) << boxes.boxes[0].text;
}

// The SKIN element's size is in skin units like everything in it: at 150 % the size the skin asks its host for
// is half as large again.
TEST_F(SkinWidgetTest, TheSkinsSizeScalesWithTheLoadScale)
{
    const std::string path = Write("<SKIN width='200' height='100' show_messages='false'/>");
    // Only the first entry spells out its type; the list's element type is deduced from it and the
    // other braces convert to it. The widths are 200 times the scale, so 1.5 gives 300. No window
    // is created: the size has to be known from the load alone.
    for (const auto& [scale, width, height] : {std::tuple{1.0, 200, 100}, {1.5, 300, 150}, {2.0, 400, 200}}) {
        CGUISkinWidget skin;
        ASSERT_TRUE(skin.Load(path.c_str(), scale));
        Core::C2DSize size;
        skin.GetSize(size);
        EXPECT_EQ(size.width, width) << scale;
        EXPECT_EQ(size.height, height) << scale;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SkinWidgetTest, ASkinLoadedBeforeItsWindowOpensOnceTheWindowExists)
{
    CGUISkinWidget skin;
    CCount opened;
    skin.GetLoadedChangedEvent().AddListener(&opened);
    const std::string path = Write("<SKIN name='mine' show_messages='false'/>");
    ASSERT_TRUE(skin.Load(path.c_str(), 1.0));
    EXPECT_TRUE(skin.IsLoaded(path.c_str(), 1.0));
    // The scale is part of what counts as loaded: the same file at 2.0 is a different load from
    // the one at 1.0.
    EXPECT_FALSE(skin.IsLoaded(path.c_str(), 2.0));
    EXPECT_STREQ(skin.GetName(), "mine");
    // Without arguments, IsLoaded asks whether the skin is open, which needs the window. It stays
    // false here although the load succeeded, and the event has not fired yet.
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_EQ(opened.count, 0);
    ASSERT_TRUE(CreateIn(skin));
    EXPECT_TRUE(skin.IsLoaded());
    EXPECT_EQ(opened.count, 1);
    EXPECT_TRUE(boxes.boxes.empty());
    // Removed before Destroy, so nothing the closing may notify reaches the counter.
    skin.GetLoadedChangedEvent().RemoveListener(&opened);
    skin.Destroy();
}

TEST_F(SkinWidgetTest, TheWindowOpacityReachesTheHostWindow)
{
    CGUISkinWidget skin;
    // No skin is loaded: the opacity belongs to the widget and its host window, not to a document.
    ASSERT_TRUE(CreateIn(skin));
    struct Case
    {
        double opacity;
        bool layered;
        // The alpha runs linearly from 35 at opacity 0 to 255 at 1, so 0.5 gives 35 + 110 = 145
        // and even opacity 0 leaves the window faintly visible. At 1.0 the layered style is gone,
        // there is no alpha to read, and the 0 in that row is not compared.
        int alpha;
    } cases[] = {{0.0, true, 35}, {0.5, true, 145}, {1.0, false, 0}};
    for (const Case& c : cases) {
        skin.SetWindowOpacity(c.opacity);
        const Win::HWND parent = m_top;
        const bool layered = (Win::GetWindowLongA(parent, Win::GWL_EXSTYLE) & Win::WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, c.layered) << c.opacity;
        if (c.layered) {
            Win::BYTE alpha = 0;
            ASSERT_TRUE(Win::GetLayeredWindowAttributes(parent, nullptr, &alpha, nullptr));
            EXPECT_EQ(alpha, c.alpha) << c.opacity;
            EXPECT_DOUBLE_EQ(skin.GetWindowOpacity(), c.opacity);
        } else {
            EXPECT_DOUBLE_EQ(skin.GetWindowOpacity(), 1.0);
        }
    }
    skin.Destroy();
}

TEST_F(SkinWidgetTest, TheStateRoundTripsWithItsVersion)
{
    const std::string path = Write(kStateSkin);
    // Declared outside the inner block so that the state outlives the widget that wrote it. The
    // restore then can't be reading anything left in the first widget.
    Serialization::CMemDataObject saved;
    {
        CGUISkinWidget skin;
        ASSERT_TRUE(skin.Load(path.c_str(), 1.0));
        ASSERT_TRUE(CreateIn(skin));
        SetValue(skin, "a", 3);
        SetValue(skin, "b", 4);
        EXPECT_GT(skin.GetChangeCount(), 0);
        ASSERT_TRUE(skin.Serialize(saved));
        skin.Destroy();
    }
    std::int32_t version = 0;
    ASSERT_TRUE(saved.ReadInt("version", &version));
    EXPECT_EQ(version, 2);

    // This widget never gets a window: restoring the state needs only a loaded model.
    CGUISkinWidget restored;
    ASSERT_TRUE(restored.Load(path.c_str(), 1.0));
    ASSERT_TRUE(restored.DeSerialize(saved));
    EXPECT_EQ(Value(restored, "a"), 3);
    EXPECT_EQ(Value(restored, "b"), 4);
    // A restore is no change of the user's.
    EXPECT_EQ(restored.GetChangeCount(), 0);
}

TEST_F(SkinWidgetTest, ModelChangesReachTheOwnerOnlyWhileTheWindowExists)
{
    CGUISkinWidget skin;
    CCount changes;
    skin.GetModelEvent().AddListener(&changes);
    ASSERT_TRUE(skin.Load(Write(kStateSkin).c_str(), 1.0));
    SetValue(skin, "a", 1);
    EXPECT_EQ(changes.count, 0);
    ASSERT_TRUE(CreateIn(skin));
    SetValue(skin, "a", 2);
    // How many notifications one change causes is not fixed here, so the test remembers the number
    // seen and later checks that it has not moved.
    const int seen = changes.count;
    EXPECT_GT(seen, 0);
    skin.Destroy();
    // The model outlives the window, so the parameter can still be set; only the relay to the
    // owner has stopped.
    SetValue(skin, "a", 3);
    EXPECT_EQ(changes.count, seen);
    skin.GetModelEvent().RemoveListener(&changes);
}

TEST_F(SkinWidgetTest, AnIncrementalStreamKeepsTheOtherValues)
{
    // A state that knows only "a".
    Serialization::CMemDataObject partial;
    {
        CGUISkinWidget only;
        ASSERT_TRUE(only.Load(Write("<SKIN><MODEL><PARAM id='a' max='10'/><PERSISTENT_PARAMS param_ids='a'/>"
                                    "</MODEL></SKIN>")
                                  .c_str(),
                              1.0));
        ASSERT_TRUE(CreateIn(only));
        SetValue(only, "a", 6);
        ASSERT_TRUE(only.Serialize(partial));
        only.Destroy();
    }
    CGUISkinWidget skin;
    ASSERT_TRUE(skin.Load(Write(kStateSkin).c_str(), 1.0));
    ASSERT_TRUE(CreateIn(skin));
    SetValue(skin, "a", 1);
    SetValue(skin, "b", 9);
    // The saved state holds a = 6 and nothing for b, while the skin has a = 1 and b = 9. Read
    // through the incremental stream, a becomes 6 and the absent b keeps its 9 instead of being
    // reset.
    Serialization::CIncrementalReadDataStream incremental(partial);
    ASSERT_TRUE(skin.DeSerialize(incremental));
    EXPECT_EQ(Value(skin, "a"), 6);
    EXPECT_EQ(Value(skin, "b"), 9);
    skin.Destroy();
}

// A click at a fixed point with no native event behind it, so the click handling must manage with
// a null one. Which button was clicked is told by the target method the test calls; the event
// itself only says whether Control is down.
struct CClick : GUI::IMouseEvent
{
    explicit CClick(bool withControl) : control(withControl) {}
    GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    Core::C2DPoint& GetPosition(Core::C2DPoint& out) const override
    {
        out = Core::C2DPoint(4, 4);
        return out;
    }
    bool IsKeyDown(int key) const override { return control && key == GUI::kKeyControl; }
    bool IsButtonDown(int) const override { return false; }
    bool IsAnyButtonDown() const override { return false; }
    bool control;
};

struct CCountCommand : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// The rows cover three rules. The skin's action wins when both are set, the fallback runs only
// when the skin has none, and Control with a left click counts as a right click. A plain left
// click runs neither, and a right click with no action set must simply do nothing.
TEST_F(SkinWidgetTest, ARightClickRunsTheSkinActionElseTheFallback)
{
    enum Click
    {
        Right,
        Left,
        ControlLeft
    };
    struct Case
    {
        bool skinAction;
        bool fallback;
        Click click;
        int skinRuns;
        int fallbackRuns;
    } cases[] = {
        {true, true, Right, 1, 0},  {true, false, ControlLeft, 1, 0}, {true, true, Left, 0, 0},
        {false, true, Right, 0, 1}, {false, true, ControlLeft, 0, 1}, {false, false, Right, 0, 0},
    };
    for (const Case& c : cases) {
        CGUISkinWidget skin;
        CCountCommand skinCommand, fallbackCommand;
        // The action is allocated here and not deleted here: the true hands it over to the widget.
        // The command stays a local of the loop, so its count can be read after the click.
        if (c.skinAction)
            skin.SetRightClickAction(new DataModel::Objects::CAction(&skinCommand, false), true);
        if (c.fallback)
            skin.SetFallbackRightClickAction(new DataModel::Objects::CAction(&fallbackCommand, false), true);
        GUI::IMouseTarget& target = *skin.GetLightWidget()->GetMouseTarget();
        const CClick event(c.click == ControlLeft);
        if (c.click == Right)
            target.OnRightButtonClick(event);
        else
            target.OnLeftButtonClick(event);
        EXPECT_EQ(skinCommand.count, c.skinRuns) << c.skinAction << c.fallback << c.click;
        EXPECT_EQ(fallbackCommand.count, c.fallbackRuns) << c.skinAction << c.fallback << c.click;
    }
}

TEST_F(SkinWidgetTest, SettingTheSameOwnedActionAgainKeepsIt)
{
    CGUISkinWidget skin;
    CCountCommand command;
    auto* action = new DataModel::Objects::CAction(&command, false);
    skin.SetRightClickAction(action, true);
    // A setter that deleted the old action before storing the new one would now hold a dangling
    // pointer, since both are the same object. The click below runs the action to show that it is
    // still alive, and just once.
    skin.SetRightClickAction(action, true);
    ASSERT_EQ(skin.GetRightClickAction(), action);
    skin.GetLightWidget()->GetMouseTarget()->OnRightButtonClick(CClick(false));
    EXPECT_EQ(command.count, 1);
}

} // namespace

namespace {

// Serves as a context that is recognised by its address. It creates nothing.
struct CNoInits : DataModel::Objects::ICustomPropertyInitFactory
{
    DataModel::Objects::ICustomPropertyInit* CreateCustomPropertyInit() override { return nullptr; }
};

// Notes the thread of the latest run as well as the count. The fields are not synchronised, so the
// test may read them only while no other thread can run the command.
struct CCountedRun : Core::ICommand
{
    void Execute() override
    {
        ++runs;
        thread = std::this_thread::get_id();
    }
    int runs = 0;
    std::thread::id thread;
};

} // namespace

// LoadModel reads which ids a skin uses without building its objects, the owner publishes against
// that answer, and Load then completes the same file. The group's mention of host.gain is what
// makes that id count as used; nothing mentions host.other.
TEST_F(SkinWidgetTest, TheModelOnlyPassAnswersWhatTheSkinUsesAndTheLoadGoesOnFromIt)
{
    CGUISkinWidget skin;
    const std::string path = Write("<SKIN show_messages='false'><MODEL><PARAM id='a' exposed='true'/>"
                                   "<GROUP id='g' object_ids='host.gain'/></MODEL></SKIN>");
    const ISkinModelExposure* exposure = skin.LoadModel(path.c_str());
    ASSERT_NE(exposure, nullptr);
    // The path names the pre-pass that is waiting for its load. Load uses it up, and a failed
    // LoadModel leaves it empty too.
    EXPECT_STREQ(skin.GetModelPath(), path.c_str());
    EXPECT_TRUE(exposure->IsExposed("host.gain"));
    EXPECT_FALSE(exposure->IsExposed("host.other"));
    ISkinModel& model = skin.GetSkinData().GetModel();
    EXPECT_EQ(GetParam(model.GetExposedObjects(), "a", false), nullptr) << "the model only";
    // The owner publishes what the skin uses, and the load finds it.
    DataModel::Objects::CCaptureParam gain, unused;
    model.ExposeParam("host.gain", &gain, exposure, 0);
    model.ExposeParam("host.other", &unused, exposure, 0);
    ASSERT_TRUE(skin.Load(path.c_str(), 1.0));
    EXPECT_STREQ(skin.GetModelPath(), "");
    EXPECT_NE(GetParam(model.GetExposedObjects(), "a", false), nullptr);
    // The address is compared, not a value: the model must hand out the owner's own object. It was
    // published before Load, so this also shows that the load kept it.
    EXPECT_EQ(GetParam(model.GetExposedObjects(), "host.gain", false), &gain);
    // It was offered just like the gain, but the exposure doesn't list it, so the model left it
    // out.
    EXPECT_EQ(GetParam(model.GetExposedObjects(), "host.other", false), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());

    // A file that is no skin: nothing.
    const std::string broken = Write("<SKIN><MODEL>");
    EXPECT_EQ(skin.LoadModel(broken.c_str()), nullptr);
    EXPECT_STREQ(skin.GetModelPath(), "");
    // The next load of another file runs its own pre-pass.
    ASSERT_NE(skin.LoadModel(path.c_str()), nullptr);
    const std::string other = Write("<SKIN show_messages='false'><MODEL><PARAM id='b' exposed='true'/></MODEL></SKIN>");
    // The waiting pre-pass belongs to the first file. If it were used for this load, "a" would
    // turn up in place of "b".
    ASSERT_TRUE(skin.Load(other.c_str(), 1.0));
    EXPECT_NE(GetParam(skin.GetSkinData().GetModel().GetExposedObjects(), "b", false), nullptr);
    EXPECT_EQ(GetParam(skin.GetSkinData().GetModel().GetExposedObjects(), "a", false), nullptr);
}

TEST_F(SkinWidgetTest, TheContextReachesTheModelAndTheKeptState)
{
    // Both contexts are declared before the widget and so outlive it, as it holds plain pointers
    // to them.
    CNoInits first, second;
    CGUISkinWidget skin(&first);
    EXPECT_EQ(skin.GetSkinData().GetModel().GetContext(), &first);
    EXPECT_EQ(skin.GetKeptState().GetContext(), &first);
    // SetContext returns the context it replaces, and the new one has to reach the model and the
    // kept state alike.
    EXPECT_EQ(skin.SetContext(&second), &first);
    EXPECT_EQ(skin.GetSkinData().GetModel().GetContext(), &second);
    EXPECT_EQ(skin.GetKeptState().GetContext(), &second);
    // Kept across a load and a close.
    ASSERT_TRUE(skin.Load(Write(kStateSkin).c_str(), 1.0));
    ASSERT_TRUE(CreateIn(skin));
    skin.Destroy();
    EXPECT_EQ(skin.GetKeptState().GetContext(), &second);
}

TEST_F(SkinWidgetTest, RefreshPriorityZeroAfterTwoBringsTheTimersBackToTheWidgetsThread)
{
    // The clock is replaced before the widget exists, and time then moves only by AdvanceClock.
    // Each step of 61000 passes one period of the 60000 timer, but not two.
    Win::Injector::UseInjectedClock(5000000);
    CGUISkinWidget skin;
    ASSERT_TRUE(skin.Load(Write("<SKIN show_messages='false'/>").c_str(), 1.0));
    ASSERT_TRUE(CreateIn(skin));
    skin.SetRefreshPriority(2);
    CCountedRun timer;
    // A long period: the timer thread does not reach it within the test.
    System::ITimerProvider& timers = *skin.GetSkinData().GetModel().GetTimerProvider();
    ASSERT_TRUE(timers.StartTimer(60000, &timer));
    Win::Injector::AdvanceClock(61000);
    Win::Injector::Pump();
    EXPECT_EQ(timer.runs, 0) << "on the timer thread, not the widget's";
    // The timer already running has to move over with the priority; it is not started again. The
    // next step then gives one run, made during Pump on this thread.
    skin.SetRefreshPriority(0);
    Win::Injector::AdvanceClock(61000);
    Win::Injector::Pump();
    EXPECT_EQ(timer.runs, 1);
    EXPECT_EQ(timer.thread, std::this_thread::get_id());
    // The same priority again changes nothing.
    skin.SetRefreshPriority(0);
    Win::Injector::AdvanceClock(61000);
    Win::Injector::Pump();
    // One more run, so 2: a timer registered twice by the repeated call would give 3, and a
    // dropped one would stay at 1.
    EXPECT_EQ(timer.runs, 2);
    // The timer command is a local that is destroyed before the widget, so it must be stopped
    // first.
    timers.StopTimer(&timer, false);
    skin.Destroy();
    // The injected clock is shared by the whole process, so later tests would otherwise run on it.
    Win::Injector::RestoreClock();
}
