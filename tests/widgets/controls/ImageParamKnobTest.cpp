// The image knob driven like a user drives it: drags over the pixel range with Shift re-anchoring, resets
// by modifier click and right button, wheel bursts framed by one timed capture, keys, the fine-edit dialog
// they open, and the film-strip frame and state image it paints.
#include "ControlsFixture.h"

#include "datamodel/CaptureParam.h"
#include "widgets/FakeEditBox.h"
#include "widgets/TestImages.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/ParamKnob.h"

#include <vector>

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CGUIImageParamKnob;
using DataModel::Objects::CCaptureParam;
namespace State = DataModel::GUIWidgets::PushableWidget;

namespace {

constexpr int kKnobX = 20;
constexpr int kKnobY = 20;
constexpr int kSize = 40;

// Every begin and end of the parameter's gestures, as "b" and "e".
struct CaptureLog
{
    explicit CaptureLog(CCaptureParam& param)
    {
        param.GetBeginCaptureEvent().AddListener(begin);
        param.GetEndCaptureEvent().AddListener(end);
    }
    struct Mark : Core::INotify
    {
        Mark(std::string& t, char m) : text(t), mark(m) {}
        void Notify() override { text += mark; }
        std::string& text;
        char mark;
    };
    std::string text;
    Mark begin{text, 'b'};
    Mark end{text, 'e'};
};

class ImageParamKnobTest : public WidgetTest::ControlsFixture
{
protected:
    // A knob of 11 frames on a parameter from 0 to 1.
    CGUIImageParamKnob* MakeKnob(int type = 2, double min = 0, double max = 1, double value = 0.25,
                                 double defaultValue = 0.5)
    {
        param.GetWritableInfo().SetType(type);
        param.GetWritableInfo().SetMin(min);
        param.GetWritableInfo().SetMax(max);
        param.GetWritableInfo().SetDefault(defaultValue);
        param.SetValue(value);
        auto* knob = new CGUIImageParamKnob(&param, &Timers());
        knob->SetImagesCount(11);
        knob->SetImage(State::kNormal, WidgetTest::KnobStrip(11, kSize, State::kNormal), nullptr);
        knob->SetImage(State::kPushed, WidgetTest::KnobStrip(11, kSize, State::kPushed), nullptr);
        knob->SetImage(State::kMouseOver, WidgetTest::KnobStrip(11, kSize, State::kMouseOver), nullptr);
        knob->SetImage(State::kFocused, WidgetTest::KnobStrip(11, kSize, State::kFocused), nullptr);
        return Add(knob, kKnobX, kKnobY);
    }
    // Over the knob's centre, offset by dy pixels.
    static void OverKnob(int dx = 0, int dy = 0) { MoveTo(kKnobX + kSize / 2 + dx, kKnobY + kSize / 2 + dy); }
    static void DoubleClickKnob()
    {
        OverKnob();
        Press();
        Inject::ReleaseButton();
        Inject::PressButton();
        Inject::ReleaseButton();
        Inject::Pump();
    }

    CCaptureParam param;
};

} // namespace

TEST_F(ImageParamKnobTest, DragsMoveByTheirTravelOverThePixelRange)
{
    CGUIImageParamKnob* knob = MakeKnob();
    knob->GetBinding().SetPositionsCount(-1);
    CaptureLog captures(param);
    OverKnob();
    Press();
    EXPECT_EQ(knob->GetState().GetValue(), State::kPushed);
    OverKnob(0, -30);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.75);
    // Pinned at the top, and back down at once.
    OverKnob(0, -60);
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
    OverKnob(0, -36);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.25 + 36.0 / 60);
    // A vertical knob ignores sideways travel.
    OverKnob(15, -36);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.25 + 36.0 / 60);
    Inject::ReleaseButton();
    EXPECT_EQ(captures.text, "be");
    EXPECT_NE(knob->GetState().GetValue(), State::kPushed);

    // Horizontal: right increases, vertical travel is ignored.
    knob->SetHorizontal(true);
    param.SetValue(0.5);
    OverKnob();
    Press();
    OverKnob(0, -20);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    OverKnob(-12, -20);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.3);
    Inject::ReleaseButton();
}

TEST_F(ImageParamKnobTest, ShiftReanchorsWithoutAJumpAndKeepsTheDragCaptureOpen)
{
    CGUIImageParamKnob* knob = MakeKnob();
    knob->GetBinding().SetPositionsCount(-1);
    CaptureLog captures(param);
    OverKnob();
    Press();
    OverKnob(0, -6);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.35);
    Inject::PressKey(Win::VK_SHIFT);
    OverKnob(0, -6); // the same place: no jump on the first fine event
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.35);
    OverKnob(0, -66);
    EXPECT_NEAR(param.GetValue(), 0.45, 1e-12);
    Inject::ReleaseKey(Win::VK_SHIFT);
    EXPECT_TRUE(param.IsCaptured());
    OverKnob(0, -72);
    EXPECT_NEAR(param.GetValue(), 0.55, 1e-12);
    Inject::ReleaseButton();
    EXPECT_EQ(captures.text, "be");
}

TEST_F(ImageParamKnobTest, ResetGesturesWriteTheDefaultInTheirOwnCapture)
{
    CGUIImageParamKnob* knob = MakeKnob(2, 0, 1, 0.2, 0.5);
    CaptureLog captures(param);
    const struct
    {
        const char* name;
        int resetKey;
        unsigned modifier;
        bool resets;
    } cases[] = {
        {"Alt click", GUI::kKeyAlt, Win::VK_MENU, true},
        {"Control click with the Control reset key", GUI::kKeyControl, Win::VK_CONTROL, true},
        {"Alt click with the Control reset key drags", GUI::kKeyControl, Win::VK_MENU, false},
    };
    for (const auto& c : cases) {
        param.SetValue(0.2);
        captures.text.clear();
        knob->GetMouseControl().SetResetModifierKey(c.resetKey);
        OverKnob();
        Inject::PressKey(c.modifier);
        Press();
        EXPECT_EQ(param.GetValue(), c.resets ? 0.5 : 0.2) << c.name;
        EXPECT_EQ(knob->GetMouseControl().IsDragging(), !c.resets) << c.name;
        Inject::ReleaseButton();
        Inject::ReleaseKey(c.modifier);
        EXPECT_EQ(captures.text, "be") << c.name;
    }
    // The right button: the capture stays open until it comes up.
    param.SetValue(0.2);
    captures.text.clear();
    Press(Win::Detail::MouseButton::Right);
    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(captures.text, "b");
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(captures.text, "be");
}

TEST_F(ImageParamKnobTest, AWheelBurstFormsOneCapture)
{
    MakeKnob(1, 0, 10, 4, 0);
    CaptureLog captures(param);
    OverKnob();
    // The thread's loop, pumping every 10 ms from the first notch on.
    int now = 0;
    auto runUntil = [&](int ms) {
        for (; now < ms; now += 10) {
            Inject::AdvanceClock(10);
            Inject::Pump();
        }
    };
    Inject::TurnWheel(1); // 0 ms
    EXPECT_EQ(param.GetValue(), 5);
    runUntil(100);
    Inject::TurnWheel(1);
    runUntil(300);
    Inject::TurnWheel(-1);
    EXPECT_EQ(param.GetValue(), 5);
    runUntil(590);
    EXPECT_EQ(captures.text, "b");
    runUntil(600);
    EXPECT_EQ(captures.text, "be"); // the first tick after a whole period without notches
    runUntil(1500);
    EXPECT_EQ(captures.text, "be");
}

TEST_F(ImageParamKnobTest, WheelStepsFollowThePositions)
{
    CGUIImageParamKnob* knob = MakeKnob(1, 0, 10, 4, 0);
    knob->GetMouseControl().SetWheelEndCaptureDelay(0);
    CaptureLog captures(param);
    OverKnob();
    Inject::TurnWheel(1);
    EXPECT_EQ(param.GetValue(), 5);
    EXPECT_EQ(captures.text, "be"); // no delay: each notch is its own gesture
    knob->GetMouseControl().SetReverseWheel(true);
    Inject::TurnWheel(1);
    EXPECT_EQ(param.GetValue(), 4);

    // Two images on a continuous parameter: a notch jumps between the ends.
    param.GetWritableInfo().SetType(2);
    param.GetWritableInfo().SetMax(1);
    knob->SetImagesCount(2);
    knob->GetMouseControl().SetReverseWheel(false);
    param.SetValue(0);
    Inject::TurnWheel(1);
    EXPECT_EQ(param.GetValue(), 1);

    // A single position has no neighbour: the value stays at that position's, never not-a-number.
    knob->GetBinding().SetPositionsCount(1);
    param.SetValue(0.6);
    Inject::TurnWheel(1);
    EXPECT_EQ(param.GetValue(), 0);
}

TEST_F(ImageParamKnobTest, KeysStepPagesAndReset)
{
    CGUIImageParamKnob* knob = MakeKnob(2, 0, 1, 0.5, 0.2);
    knob->GetBinding().SetPositionsCount(101);
    knob->SetFocus(true);
    CaptureLog captures(param);

    // Held for three key-downs: three steps, one capture until the key comes up.
    Inject::PressKey(Win::VK_UP);
    Inject::PressKey(Win::VK_UP);
    Inject::PressKey(Win::VK_UP);
    EXPECT_NEAR(param.GetValue(), 0.53, 1e-12);
    EXPECT_EQ(captures.text, "b");
    Inject::ReleaseKey(Win::VK_UP);
    EXPECT_EQ(captures.text, "be");

    Inject::TypeKey(Win::VK_PRIOR);
    EXPECT_NEAR(param.GetValue(), 0.58, 1e-12);
    Inject::TypeKey(Win::VK_LEFT);
    EXPECT_NEAR(param.GetValue(), 0.57, 1e-12);

    // Reversed: '+' still raises the value (typed with Shift, so by a fine step), Up lowers it.
    knob->GetBinding().SetReverse(true);
    Inject::TypeText("+");
    EXPECT_NEAR(param.GetValue(), 0.571, 1e-12);
    Inject::TypeKey(Win::VK_UP);
    EXPECT_NEAR(param.GetValue(), 0.56, 1e-12);
    Inject::TypeText("-");
    EXPECT_NEAR(param.GetValue(), 0.55, 1e-12);

    Inject::TypeText("d");
    EXPECT_EQ(param.GetValue(), 0.2);

    // A disabled keyboard control takes no key.
    knob->GetKeyboardControl().Enable(false);
    captures.text.clear();
    Inject::TypeKey(Win::VK_UP);
    EXPECT_EQ(param.GetValue(), 0.2);
    EXPECT_EQ(captures.text, "");
}

TEST_F(ImageParamKnobTest, TheFrameFollowsThePositionAndTheImageTheState)
{
    const struct
    {
        double value;
        int frame;
    } cases[] = {{0.5, 5}, {0.049, 0}, {0.95, 10}, {0.0, 0}, {1.0, 10}};
    CGUIImageParamKnob* knob = MakeKnob();
    knob->GetBinding().SetPositionsCount(-1);
    MoveTo(200, 100); // away from the knob
    Core::C2DSize size;
    EXPECT_EQ(knob->GetSize(size), Core::C2DSize(kSize, kSize));
    for (const auto& c : cases) {
        param.SetValue(c.value);
        EXPECT_EQ(knob->GetKnobGraphics().GetFilmStrip().GetFrameIndex(), c.frame) << c.value;
        EXPECT_EQ(Pixel(kKnobX + 1, kKnobY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(c.frame, State::kNormal)))
            << c.value;
    }
    param.SetValue(0.5);
    Save("image-knob-normal.png");

    // Under the mouse, then pushed: the image of the state, at the same frame.
    OverKnob();
    EXPECT_EQ(knob->GetState().GetValue(), State::kMouseOver);
    EXPECT_EQ(Pixel(kKnobX + 1, kKnobY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(5, State::kMouseOver)));
    Press();
    OverKnob(0, -6);
    EXPECT_EQ(Pixel(kKnobX + 1, kKnobY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(6, State::kPushed)));
    Save("image-knob-pushed.png");
    Inject::ReleaseButton();
    // Focused (the press focused it) and under the mouse: the mouse wins; without the mouse, focus shows.
    EXPECT_EQ(knob->GetState().GetValue(), State::kMouseOver);
    MoveTo(200, 100);
    EXPECT_EQ(knob->GetState().GetValue(), State::kFocused);
    knob->Enable(false);
    EXPECT_EQ(knob->GetState().GetValue(), State::kDisabled);
    // No disabled image: nothing of the knob is painted.
    EXPECT_EQ(Pixel(kKnobX + 1, kKnobY + 1), 0xECECF0u);
}

TEST_F(ImageParamKnobTest, DoubleClickAndTheEKeyOpenTheFineEditDialog)
{
    CGUIImageParamKnob* knob = MakeKnob();
    int made = 0;
    knob->GetFineEditOpener().SetEditBoxMaker([&made] {
        ++made;
        return new WidgetTest::FakeEditBox;
    });
    CaptureLog captures(param);

    DoubleClickKnob();
    auto* dialog = knob->GetFineEditOpener().GetDialog();
    ASSERT_NE(dialog, nullptr);
    Core::C2DPoint position;
    EXPECT_EQ(dialog->GetPosition(position), Core::C2DPoint(kLeft + kKnobX + kSize / 2, kTop + kKnobY + kSize / 2));
    EXPECT_TRUE(param.IsCaptured());

    // Focus elsewhere closes it; 'E' opens the next one at the knob's corner.
    Win::SetFocus(top);
    Inject::Pump();
    EXPECT_FALSE(dialog->IsCreated());
    EXPECT_FALSE(param.IsCaptured());
    knob->SetFocus(true);
    Inject::TypeText("e");
    Inject::Pump();
    // A new dialog, whatever its address: the old one's memory may be given to it.
    EXPECT_EQ(made, 2);
    dialog = knob->GetFineEditOpener().GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsCreated());
    EXPECT_EQ(dialog->GetPosition(position), Core::C2DPoint(kLeft + kKnobX, kTop + kKnobY));
    EXPECT_TRUE(param.IsCaptured());

    // The knob goes with its dialog open: the gesture ends with it.
    host.reset();
    EXPECT_FALSE(param.IsCaptured());
    int begins = 0;
    for (char c : captures.text)
        begins += c == 'b' ? 1 : -1;
    EXPECT_EQ(begins, 0) << captures.text;
}

TEST_F(ImageParamKnobTest, WithoutAMakerTheDialogEditsInTheNativeEditBox)
{
    CGUIImageParamKnob* knob = MakeKnob();
    DoubleClickKnob();
    auto* dialog = knob->GetFineEditOpener().GetDialog();
    ASSERT_NE(dialog, nullptr);
    auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamTextEditBox*>(&dialog->GetEditBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetControl().GetParam(), &param);
    EXPECT_STREQ(box->GetText(), box->GetControl().GetValue());
    EXPECT_STREQ(box->GetText(), "0.25");
    const std::string path = ShellTest::SavePicture({top, dialog->GetWindowHandle()}, "image-knob-fine-edit.png");
    EXPECT_FALSE(path.empty());
    std::printf("picture: %s\n", path.c_str());

    // The typed text replaces the selected one; Return writes it and closes the dialog.
    Inject::TypeText("0.75");
    Inject::TypeKey(Win::VK_RETURN);
    Inject::Pump();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.75);
    EXPECT_FALSE(dialog->IsCreated());
    EXPECT_FALSE(param.IsCaptured());
}
