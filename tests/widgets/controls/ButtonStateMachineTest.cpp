// The action button, the parameter button and the toggle switch driven through one table of press,
// leave, enter, release, double-click and Return gestures: what runs, what is written and which gestures
// the model sees. Then looping, resets and the pictures of the pushed states.
#include "ButtonsFixture.h"

#include "widgets/TestImages.h"
#include "widgets/controls/ActionButton.h"
#include "widgets/controls/ParamButtons.h"

#include <type_traits>

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using namespace DataModel::GUIWidgets;
using DataModel::Objects::CAction;
using DataModel::Objects::CCaptureParam;
namespace State = PushableWidget;

namespace {

constexpr int kButtonX = 20;
constexpr int kButtonY = 20;
constexpr int kButtonW = 40;
constexpr int kButtonH = 24;

class ButtonStateMachineTest : public WidgetTest::ControlsFixture
{
protected:
    template <class W>
    W* WithImages(W* widget)
    {
        // One frame: the strip's images are the whole button.
        if constexpr (std::is_same_v<W, CGUIImageParamButton>)
            widget->SetImagesCount(1);
        for (int s = State::kDisabled; s <= State::kPushed; ++s)
            widget->SetImage(s, WidgetTest::SolidImage(kButtonW, kButtonH, WidgetTest::FrameColour(0, s)), nullptr);
        return Add(widget, kButtonX, kButtonY);
    }
    static void Over() { MoveTo(kButtonX + kButtonW / 2, kButtonY + kButtonH / 2); }
    static void Away() { MoveTo(200, 100); }
    // p press over the widget, r release, o move out, i move back in, d the second press of a double click,
    // K Return down, k Return up.
    void Play(const std::string& steps)
    {
        for (char step : steps) {
            switch (step) {
            case 'p':
                Over();
                Press();
                break;
            case 'd':
                Inject::AdvanceClock(50);
                Inject::PressButton();
                break;
            case 'r':
                Inject::ReleaseButton();
                break;
            case 'o':
                Away();
                break;
            case 'i':
                Over();
                break;
            case 'K':
                Inject::PressKey(Win::VK_RETURN);
                break;
            case 'k':
                Inject::ReleaseKey(Win::VK_RETURN);
                break;
            default:
                ADD_FAILURE() << step;
            }
        }
        Away();
    }
};

const struct
{
    const char* steps;
    int runs;             // of the action button's action
    const char* stepped;  // values the parameter button writes on an integer parameter 0 to 3 from 0
    const char* held;     // values the toggle switch writes on the same parameter
    const char* captures; // the same for the three
} kGestures[] = {
    {"pr", 1, "1", "3,0", "be"},
    {"por", 0, "", "3,0", "be"},
    {"poir", 1, "1", "3,0,3,0", "bebe"},
    {"poiori", 0, "", "3,0,3,0", "bebe"},
    // The double-click message is a press and a release of its own; the button-up after it finds nothing.
    {"prdr", 2, "1,2", "3,0,3,0", "bebe"},
    {"Kk", 1, "1", "3,0", "be"},
    {"KKKk", 1, "1", "3,0", "be"},
    // A button pushed by Return and entered by the mouse is let go without a step.
    {"Kik", 0, "", "3,0", "be"},
};

} // namespace

TEST_F(ButtonStateMachineTest, OneTableOfGesturesForTheThreeButtons)
{
    for (const auto& c : kGestures) {
        SCOPED_TRACE(c.steps);
        {
            WidgetTest::Runs runs;
            CAction action(&runs, false);
            auto* button = WithImages(new CGUIImageActionButton(&action, nullptr));
            button->SetFocus(true);
            WidgetTest::CaptureLog captures(button->GetLeftBinding());
            Play(c.steps);
            EXPECT_EQ(runs.count, c.runs) << "action button";
            EXPECT_EQ(captures.text, c.captures) << "action button";
            EXPECT_NE(button->GetState().GetValue(), State::kPushed);
            root->RemoveChild(button);
            delete button;
        }
        for (int kind = 0; kind < 2; ++kind) {
            CCaptureParam param;
            WidgetTest::SetUpParam(param, 1, 0, 3, 0, 2);
            GUI::CLightWidget* widget = nullptr;
            if (kind == 0)
                widget = WithImages(new CGUIImageParamButton(&param));
            else
                widget = WithImages(new CGUIImageParamToggleSwitch(&param));
            widget->SetFocus(true);
            WidgetTest::CaptureLog captures(param);
            WidgetTest::ValueLog values(param);
            Play(c.steps);
            EXPECT_EQ(values.text, kind == 0 ? c.stepped : c.held) << (kind == 0 ? "button" : "switch");
            EXPECT_EQ(captures.text, c.captures) << (kind == 0 ? "button" : "switch");
            root->RemoveChild(widget);
            delete widget;
        }
    }
}

TEST_F(ButtonStateMachineTest, TheParameterButtonWrapsOnlyWithLoopAndNeedsPositions)
{
    const struct
    {
        int type;
        double max;
        int positions;
        bool loop;
        double from;
        const char* clicks; // values after four clicks
    } cases[] = {
        {1, 3, -1, true, 0, "1,2,3,0"},
        // The last position is written again, which changes nothing.
        {1, 3, -1, false, 2, "3"},
        {0, 1, -1, true, 0, "1,0,1,0"},
        // Halfway between the second and third of four positions: the nearest is the third, then the last.
        {2, 1, 4, true, 0.5, "1,0,0.333333,0.666667"},
        // A continuous parameter has no positions to step through.
        {2, 1, -1, true, 0.5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " loop " << c.loop << " from " << c.from);
        CCaptureParam param;
        WidgetTest::SetUpParam(param, c.type, 0, c.max, c.from, 0);
        auto* button = WithImages(new CGUIImageParamButton(&param));
        button->SetLoop(c.loop);
        if (c.positions != -1)
            button->GetBinding().SetPositionsCount(c.positions);
        WidgetTest::ValueLog values(param);
        WidgetTest::CaptureLog captures(param);
        for (int i = 0; i < 4; ++i)
            Play("pr");
        EXPECT_EQ(values.text, c.clicks);
        EXPECT_EQ(captures.text, "bebebebe");
        root->RemoveChild(button);
        delete button;
    }
}

TEST_F(ButtonStateMachineTest, ResetsRightClicksAndTheDefaultKeysSwitch)
{
    CCaptureParam param;
    WidgetTest::SetUpParam(param, 1, 0, 3, 3, 1);
    auto* button = WithImages(new CGUIImageParamButton(&param));
    button->SetFocus(true);
    WidgetTest::CaptureLog captures(param);
    // A right press resets and keeps the gesture open until the right button comes up.
    Over();
    Press(Win::Detail::MouseButton::Right);
    EXPECT_EQ(param.GetValue(), 1);
    EXPECT_EQ(captures.text, "b");
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(captures.text, "be");
    param.SetValue(3);
    Inject::TypeText("d");
    EXPECT_EQ(param.GetValue(), 1);
    // Alt with the press resets and pushes nothing.
    param.SetValue(3);
    Inject::PressKey(Win::VK_MENU);
    Play("p");
    EXPECT_EQ(param.GetValue(), 1);
    EXPECT_NE(button->GetState().GetValue(), State::kPushed);
    Inject::ReleaseButton();
    Inject::ReleaseKey(Win::VK_MENU);
    EXPECT_EQ(param.GetValue(), 1);

    // Off, the keys do nothing; the mouse still works.
    button->GetUserControl().GetDefaultKeys().Enable(false);
    Inject::TypeKey(Win::VK_RETURN);
    Inject::TypeText("d");
    Inject::TypeKey(Win::VK_UP);
    EXPECT_EQ(param.GetValue(), 1);
    Play("pr");
    EXPECT_EQ(param.GetValue(), 2);

    // A right click on the toggle switch does nothing.
    CCaptureParam momentary;
    WidgetTest::SetUpParam(momentary, 2, 0, 1, 0, 0.5);
    auto* toggle = new CGUIImageParamToggleSwitch(&momentary);
    root->RemoveChild(button);
    delete button;
    WithImages(toggle);
    WidgetTest::ValueLog values(momentary);
    Over();
    Press(Win::Detail::MouseButton::Right);
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(values.text, "");
    root->RemoveChild(toggle);
    delete toggle;
}

TEST_F(ButtonStateMachineTest, TheActionButtonFollowsItsActionAndCanRunOnThePress)
{
    WidgetTest::Runs left;
    WidgetTest::Runs right;
    CAction leftAction(&left, false);
    CAction rightAction(&right, false);
    auto* button = WithImages(new CGUIImageActionButton(nullptr, nullptr));
    EXPECT_FALSE(button->IsEnabled());
    button->Connect(&leftAction, &rightAction);
    EXPECT_TRUE(button->IsEnabled());
    leftAction.Enable(false);
    EXPECT_FALSE(button->IsEnabled());
    Play("pr");
    EXPECT_EQ(left.count, 0);
    leftAction.Enable(true);
    // The right action's state plays no part.
    rightAction.Enable(false);
    EXPECT_TRUE(button->IsEnabled());
    rightAction.Enable(true);

    WidgetTest::CaptureLog leftCaptures(button->GetLeftBinding());
    WidgetTest::CaptureLog rightCaptures(button->GetRightBinding());
    Over();
    Press(Win::Detail::MouseButton::Right);
    EXPECT_EQ(button->GetState().GetValue(), State::kPushed);
    Save("image-action-button-pushed.png");
    EXPECT_EQ(Pixel(kButtonX + 1, kButtonY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(0, State::kPushed)));
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(right.count, 1);
    EXPECT_EQ(left.count, 0);
    EXPECT_EQ(leftCaptures.text, "be");
    EXPECT_EQ(rightCaptures.text, "be");

    // Executed on the press: the release runs nothing more.
    button->GetUserControl().SetExecuteOnMouseDown(true);
    Over();
    Press();
    EXPECT_EQ(left.count, 1);
    Inject::ReleaseButton();
    EXPECT_EQ(left.count, 1);
    // Return switched off: not accepted, nothing runs.
    button->SetFocus(true);
    button->GetUserControl().GetDefaultKeys().Enable(false);
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(left.count, 1);
    Away();
    EXPECT_EQ(Pixel(kButtonX + 1, kButtonY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(0, State::kFocused)));
    root->RemoveChild(button);
    delete button;
}
