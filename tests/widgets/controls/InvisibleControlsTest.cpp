// The invisible controls against their image twins: the same gestures give the same writes, runs and
// gestures, while the invisible one paints nothing and takes the mouse everywhere inside it. Then what
// only the invisible slider does: a range that follows its size.
#include "ButtonsFixture.h"

#include "widgets/TestImages.h"
#include "widgets/controls/InvisibleControls.h"

#include <functional>
#include <type_traits>

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using namespace DataModel::GUIWidgets;
using DataModel::Objects::CAction;
using DataModel::Objects::CCaptureParam;

namespace {

// Place and size of the widget under test; the image twins get images of exactly this size, so
// both twins cover the same pixels.
constexpr int kInvisibleX = 20;
constexpr int kInvisibleY = 20;
constexpr int kInvisibleW = 40;
constexpr int kInvisibleH = 24;

// Everything a twin can act on. `action` keeps the address of `runs`, so `runs` has to be declared
// before it.
struct Model
{
    CCaptureParam param;
    WidgetTest::Runs runs;
    CAction action{&runs, false};
};

// One row per kind of control. `name` is more than a label: Drive compares it with "knob" to
// choose the parameter's set-up.
struct Twin
{
    const char* name;
    // Builds either twin on the given model; Drive owns the result and deletes it.
    std::function<GUI::CLightWidget*(Model&, System::ITimerProvider&, bool invisible)> make;
    const char* gesture; // p press, r release, m drag 30 pixels right, w one wheel notch, M menu dismissed
};

// Gives the widget one solid image for each state from 0 to 4 and hands it back, so that a maker
// can build and return it in one expression.
template <class W>
W* Images(W* widget)
{
    // Decided at compile time, so the other widget classes need no SetImagesCount.
    if constexpr (std::is_same_v<W, CGUIImageParamButton>)
        widget->SetImagesCount(1);
    for (int s = 0; s <= 4; ++s)
        widget->SetImage(s, WidgetTest::SolidImage(kInvisibleW, kInvisibleH, WidgetTest::FrameColour(2, s)), nullptr);
    return widget;
}

// The order matters: EachBehavesAsItsImageTwin pairs these rows with its expected texts by index.
const Twin kTwins[] = {
    {"button",
     [](Model& m, System::ITimerProvider&, bool invisible) -> GUI::CLightWidget* {
         if (invisible)
             return new CGUIInvisibleParamButton(&m.param);
         return Images(new CGUIImageParamButton(&m.param));
     },
     "prprprpr"},
    {"toggle switch",
     [](Model& m, System::ITimerProvider&, bool invisible) -> GUI::CLightWidget* {
         if (invisible)
             return new CGUIInvisibleParamToggleSwitch(&m.param);
         return Images(new CGUIImageParamToggleSwitch(&m.param));
     },
     "prpr"},
    {"action button",
     [](Model& m, System::ITimerProvider&, bool invisible) -> GUI::CLightWidget* {
         if (invisible)
             return new CGUIInvisibleActionButton(&m.action, nullptr);
         return Images(new CGUIImageActionButton(&m.action, nullptr));
     },
     "prpr"},
    {"knob",
     [](Model& m, System::ITimerProvider& timers, bool invisible) -> GUI::CLightWidget* {
         if (invisible)
             return new CGUIInvisibleParamKnob(&m.param, &timers);
         auto* knob = new CGUIImageParamKnob(&m.param, &timers);
         for (int s = 0; s <= 4; ++s)
             knob->SetImage(s, WidgetTest::KnobStrip(2, kInvisibleH, s), nullptr);
         // The strip has just two frames, and a notch would jump between the ends if the positions
         // followed the images. -1 makes the steps continuous, as the invisible knob's are.
         knob->GetBinding().SetPositionsCount(-1);
         knob->SetHorizontal(true);
         return knob;
     },
     "pmrw"},
    {"menu button",
     [](Model& m, System::ITimerProvider& timers, bool invisible) -> GUI::CLightWidget* {
         if (invisible)
             return new CGUIInvisibleParamDropDownList(&m.param, &timers);
         return Images(new CGUIImageParamDropDownList(&m.param, &timers));
     },
     "pMw"},
};

class InvisibleControlsTest : public WidgetTest::ControlsFixture
{
protected:
    // (12, 12) lies well inside the 40 x 24 widget.
    static void Over() { MoveTo(kInvisibleX + 12, kInvisibleY + 12); }
    // What the model saw: values, runs and gestures.
    std::string Drive(const Twin& twin, bool invisible)
    {
        // A fresh model for each run, so no value or count carries over. It is declared before the
        // widget and the logs, which refer to it, and outlives them.
        Model model;
        WidgetTest::SetUpParam(model.param, 1, 0, 3, 0, 2);
        if (std::string(twin.name) == "knob")
            WidgetTest::SetUpParam(model.param, 2, 0, 1, 0.25, 0.5);
        GUI::CLightWidget* widget = twin.make(model, Timers(), invisible);
        widget->SetSize(Core::C2DSize(kInvisibleW, kInvisibleH));
        Add(widget, kInvisibleX, kInvisibleY);
        if (invisible) {
            // Nothing painted, and every point inside is the widget's.
            EXPECT_EQ(Pixel(kInvisibleX + 1, kInvisibleY + 1), WidgetTest::Rgb(Core::CColor(236, 236, 240)));
            EXPECT_TRUE(widget->GetGraphics()->IsTransparent());
            EXPECT_TRUE(widget->GetGraphics()->HitTest(Core::C2DPoint(kInvisibleW - 1, kInvisibleH - 1)));
        }
        // The logs attach after the set-up, so the starting value does not appear in the result.
        WidgetTest::CaptureLog captures(model.param);
        WidgetTest::ValueLog values(model.param);
        for (char step : std::string(twin.gesture)) {
            switch (step) {
            case 'p':
                Over();
                Press();
                break;
            case 'r':
                Inject::ReleaseButton();
                break;
            case 'm':
                // Ends at x = 12 + 30 = 42, beyond the 40-pixel width: the drag has to go on
                // outside the widget while the button is held.
                MoveTo(kInvisibleX + 12 + 30, kInvisibleY + 12);
                break;
            case 'w':
                Over();
                Inject::TurnWheel(1);
                // The wheel's capture ends on the first tick after a whole period without notches.
                // One tick may still see this notch, so the clock is moved past two.
                Inject::AdvanceClock(210);
                Inject::Pump();
                Inject::AdvanceClock(210);
                Inject::Pump();
                break;
            case 'M': {
                // The script is started before the button is released, so its Escape is already
                // waiting when the menu has to be dismissed.
                ShellTest::CScript script;
                script.steps = {ShellTest::Key(Win::VK_ESCAPE)};
                script.Start();
                Inject::ReleaseButton();
                break;
            }
            default:
                ADD_FAILURE() << step;
            }
        }
        // Takes the mouse off the widget before it goes, so the next twin does not start with the
        // mouse over it.
        MoveTo(200, 100);
        root->RemoveChild(widget);
        delete widget;
        // Joins writes, run count and gestures. An action button writes no parameter, so two
        // clicks give " runs 2 " with both ends blank.
        return values.text + " runs " + std::to_string(model.runs.count) + " " + captures.text;
    }
};

} // namespace

TEST_F(InvisibleControlsTest, EachBehavesAsItsImageTwin)
{
    // The button steps from 0 through 3 and wraps to 0. The knob drags 30 of 60 pixels, 0.25 + 0.5
    // = 0.75, and a notch adds 1/60. The dismissed menu writes nothing; its 1 comes from the
    // notch.
    const char* expected[] = {"1,2,3,0 runs 0 bebebebe", "3,0,3,0 runs 0 bebe", " runs 2 ", "0.75,0.766667 runs 0 bebe",
                              "1 runs 0 bebe"};
    int i = 0;
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.name);
        // The image twin is checked against the fixed text first, then serves as the reference for
        // the invisible one.
        const std::string image = Drive(twin, false);
        EXPECT_EQ(image, expected[i++]);
        EXPECT_EQ(Drive(twin, true), image);
    }
}

TEST_F(InvisibleControlsTest, TheSliderJumpsOverItsWholeSizeAndItsRangeFollowsIt)
{
    CCaptureParam param;
    WidgetTest::SetUpParam(param, 2, 0, 1, 0, 0.5);
    auto* slider = new CGUIInvisibleParamLinearSlider(&param, &Timers());
    slider->SetSize(Core::C2DSize(200, 20));
    Add(slider, 10, 10);
    // The press itself writes: 50 of 200 pixels is 0.25.
    MoveTo(10 + 50, 15);
    Press();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.25);
    MoveTo(10 + 150, 15);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.75);
    Inject::ReleaseButton();
    // One key step is one pixel.
    slider->SetFocus(true);
    // 1 / 200 = 0.005 on top of 0.75.
    Inject::TypeKey(Win::VK_RIGHT);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.755);

    // With 400 pixels the press at 40 gives 0.1 and the drag of 100 more adds 0.25.
    slider->SetSize(Core::C2DSize(400, 20));
    param.SetValue(0);
    MoveTo(10 + 40, 15);
    Press();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.1);
    MoveTo(10 + 140, 15);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.35);
    Inject::ReleaseButton();

    // Vertical: upwards from the bottom, three quarters down is 0.25.
    slider->GetMouseControl().SetHorizontal(false);
    slider->SetSize(Core::C2DSize(20, 100));
    // The value is 1 - y / 100: row 1 gives 0.99 and row 75 gives 0.25.
    for (const auto& [y, value] : {std::pair{1, 0.99}, std::pair{75, 0.25}}) {
        MoveTo(15, 10 + y);
        Press();
        Inject::ReleaseButton();
        EXPECT_DOUBLE_EQ(param.GetValue(), value) << y;
    }
    // The slider refers to the local `param`, so it has to go before the test returns.
    root->RemoveChild(slider);
    delete slider;
}

TEST_F(InvisibleControlsTest, TheKnobIgnoresItsSizeAndTheActionButtonFollowsItsAction)
{
    CCaptureParam param;
    WidgetTest::SetUpParam(param, 2, 0, 1, 0, 0.5);
    auto* knob = new CGUIInvisibleParamKnob(&param, &Timers());
    // A range taken from the width would turn the 30-pixel drag into 30 / 300 = 0.1; the expected
    // 0.5 shows the range is still 60 pixels.
    knob->SetSize(Core::C2DSize(300, 20));
    Add(knob, 0, 0);
    MoveTo(10, 10);
    Press();
    MoveTo(40, 10);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    Inject::ReleaseButton();
    root->RemoveChild(knob);
    delete knob;

    WidgetTest::Runs runs;
    CAction action(&runs, false);
    auto* button = new CGUIInvisibleActionButton(&action, nullptr);
    button->SetSize(Core::C2DSize(kInvisibleW, kInvisibleH));
    Add(button, kInvisibleX, kInvisibleY);
    // Only the action is disabled here, never the button itself, so the button has to learn of it
    // from the action.
    action.Enable(false);
    EXPECT_FALSE(button->IsEnabled());
    Over();
    Press();
    Inject::ReleaseButton();
    EXPECT_EQ(runs.count, 0);
    action.Enable(true);
    // The mouse has not moved since Over(), so this press lands on the button again.
    Press();
    Inject::ReleaseButton();
    EXPECT_EQ(runs.count, 1);
    root->RemoveChild(button);
    delete button;
}
