// The scratch pad driven like a user drives it: relative drags of X and Y with Shift re-anchoring, keys
// stepping and paging, wheel bursts on Z framed by one timed capture, resets, the fine-edit dialog, and
// gestures that must end when the release goes elsewhere or the pad goes away.
#include "ButtonsFixture.h"

#include "widgets/FakeEditBox.h"
#include "widgets/controls/ScratchPad.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CParamScratchPad;
using DataModel::Objects::CCaptureParam;

namespace {

constexpr int kPadX = 20;
constexpr int kPadY = 10;
constexpr int kPadW = 100;
constexpr int kPadH = 80;

void Describe(CCaptureParam& param, int type, double max, double value, double defaultValue)
{
    param.GetWritableInfo().SetType(type);
    param.GetWritableInfo().SetMin(0);
    param.GetWritableInfo().SetMax(max);
    param.GetWritableInfo().SetDefault(defaultValue);
    param.SetValue(value);
}

class ScratchPadTest : public WidgetTest::ControlsFixture
{
protected:
    // X and Y continuous from 0 to 1, Z an integer from 0 to 10.
    CParamScratchPad* MakePad(bool withZ = true)
    {
        Describe(x, 2, 1, 0.5, 0.1);
        Describe(y, 2, 1, 0.5, 0.2);
        Describe(z, 1, 10, 4, 7);
        DataModel::Objects::TICaptureParam* zParam = nullptr;
        if (withZ)
            zParam = &z;
        pad = new CParamScratchPad(&x, &y, zParam, &Timers());
        pad->SetSize(Core::C2DSize(kPadW, kPadH));
        pad->GetFineEditOpener().SetEditBoxMaker([] { return new WidgetTest::FakeEditBox; });
        return Add(pad, kPadX, kPadY);
    }
    // From the pad's centre.
    static void OverPad(int dx = 0, int dy = 0) { MoveTo(kPadX + kPadW / 2 + dx, kPadY + kPadH / 2 + dy); }
    // The thread's loop, pumping every 10 ms.
    void RunFor(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            Inject::AdvanceClock(10);
            Inject::Pump();
        }
    }

    CCaptureParam x;
    CCaptureParam y;
    CCaptureParam z;
    CParamScratchPad* pad = nullptr;
};

} // namespace

TEST_F(ScratchPadTest, DragsMoveXAndYByTheirTravelOverThePixelRanges)
{
    MakePad();
    x.SetValue(0);
    WidgetTest::CaptureLog xCaptures(x);
    WidgetTest::CaptureLog yCaptures(y);
    OverPad();
    Press();
    EXPECT_TRUE(pad->GetState().IsPushed());
    OverPad(20, 0);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.5);
    // 40 pixels span the whole range; upwards raises Y; outside the pad it goes on and clamps.
    OverPad(40, -8);
    EXPECT_DOUBLE_EQ(x.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.7);
    OverPad(-70, 60);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.0);
    EXPECT_EQ(z.GetValue(), 4);
    Inject::ReleaseButton();
    EXPECT_FALSE(pad->GetState().IsPushed());
    EXPECT_EQ(xCaptures.text, "be");
    EXPECT_EQ(yCaptures.text, "be");

    // Shift from the press with a fine factor of 10: 40 pixels move a tenth; a range of 0 freezes the axis.
    x.SetValue(0);
    pad->SetYPixelRange(0);
    OverPad();
    Inject::PressKey(Win::VK_SHIFT);
    Press();
    OverPad(40, -40);
    EXPECT_NEAR(x.GetValue(), 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.0);
    Inject::ReleaseButton();
    Inject::ReleaseKey(Win::VK_SHIFT);
}

TEST_F(ScratchPadTest, ShiftMidDragReanchorsWithoutAJump)
{
    MakePad();
    WidgetTest::CaptureLog captures(x);
    OverPad();
    Press();
    OverPad(8, -4);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.7);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.6);
    Inject::PressKey(Win::VK_SHIFT);
    OverPad(8, -4); // the same place: no jump on the first fine event
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.7);
    OverPad(28, -24);
    EXPECT_NEAR(x.GetValue(), 0.75, 1e-12);
    EXPECT_NEAR(y.GetValue(), 0.65, 1e-12);
    // Back to coarse steps from where the point is now, and the drag's capture is still open.
    Inject::ReleaseKey(Win::VK_SHIFT);
    EXPECT_TRUE(x.IsCaptured());
    OverPad(32, -24);
    EXPECT_NEAR(x.GetValue(), 0.85, 1e-12);
    Inject::ReleaseButton();
    EXPECT_EQ(captures.text, "be");
}

TEST_F(ScratchPadTest, KeysStepByPositionsOrPixelsAndPageUpClamps)
{
    MakePad();
    pad->SetFocus(true);
    const struct
    {
        const char* name;
        int positions; // of X and Y; -1 continuous
        unsigned key;
        int presses;
        bool shift;
        double x;
        double y;
    } cases[] = {
        {"five positions: a quarter per arrow", 5, Win::VK_RIGHT, 1, false, 0.75, 0.5},
        {"left", 5, Win::VK_LEFT, 2, false, 0.0, 0.5},
        {"up", 5, Win::VK_UP, 1, false, 0.5, 0.75},
        {"page up: five quarters, clamped", 5, Win::VK_PRIOR, 1, false, 0.5, 1.0},
        {"page down", 5, Win::VK_NEXT, 1, false, 0.5, 0.0},
        {"continuous: one pixel of the range", -1, Win::VK_DOWN, 2, false, 0.5, 0.45},
        {"continuous with Shift: a tenth of it", -1, Win::VK_RIGHT, 1, true, 0.5025, 0.5},
        {"one position has no neighbour: no step off it", 1, Win::VK_RIGHT, 1, false, 0.0, 0.5},
    };
    for (const auto& c : cases) {
        pad->GetXBinding().SetPositionsCount(c.positions);
        pad->GetYBinding().SetPositionsCount(c.positions);
        x.SetValue(0.5);
        y.SetValue(0.5);
        if (c.shift)
            Inject::PressKey(Win::VK_SHIFT);
        for (int i = 0; i < c.presses; ++i)
            Inject::TypeKey(c.key);
        if (c.shift)
            Inject::ReleaseKey(Win::VK_SHIFT);
        EXPECT_NEAR(x.GetValue(), c.x, 1e-12) << c.name;
        EXPECT_NEAR(y.GetValue(), c.y, 1e-12) << c.name;
        EXPECT_EQ(z.GetValue(), 4) << c.name;
    }
}

TEST_F(ScratchPadTest, PlusMinusStepZAlongItsValueAndDResetsAll)
{
    MakePad();
    pad->SetFocus(true);
    WidgetTest::CaptureLog typed(z);
    Inject::TypeText("+");
    EXPECT_EQ(z.GetValue(), 5);
    // A character has no release of its own: its gesture ends with it.
    EXPECT_EQ(typed.text, "be");
    pad->GetZBinding().SetReverse(true);
    Inject::TypeText("+");
    EXPECT_EQ(z.GetValue(), 6);
    Inject::TypeText("-");
    EXPECT_EQ(z.GetValue(), 5);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);

    WidgetTest::CaptureLog xCaptures(x);
    WidgetTest::CaptureLog zCaptures(z);
    Inject::TypeText("D");
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.2);
    EXPECT_EQ(z.GetValue(), 7);
    EXPECT_EQ(xCaptures.text, "be");
    EXPECT_EQ(zCaptures.text, "be");

    // Switched off, the keys go to the widget's own target, which takes none.
    pad->GetKeyboardControl().Enable(false);
    Inject::TypeText("+");
    Inject::TypeKey(Win::VK_RIGHT);
    EXPECT_EQ(z.GetValue(), 7);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.1);
}

TEST_F(ScratchPadTest, KeyGesturesEndAtTheReleaseOrTheFocusLossAndLeaveADragOpen)
{
    MakePad();
    pad->SetFocus(true);
    WidgetTest::CaptureLog xCaptures(x);
    WidgetTest::CaptureLog yCaptures(y);
    Inject::PressKey(Win::VK_RIGHT);
    Inject::PressKey(Win::VK_RIGHT);
    Inject::PressKey(Win::VK_UP);
    EXPECT_EQ(xCaptures.text, "b");
    Inject::ReleaseKey(Win::VK_UP);
    EXPECT_EQ(xCaptures.text, "be");
    EXPECT_EQ(yCaptures.text, "be");

    // The focus goes elsewhere with the key still down: its gesture ends there.
    Inject::PressKey(Win::VK_LEFT);
    EXPECT_EQ(xCaptures.text, "beb");
    pad->SetFocus(false);
    Inject::Pump();
    EXPECT_EQ(xCaptures.text, "bebe");
    Inject::ReleaseKey(Win::VK_LEFT);

    // An arrow typed during a drag steps X but leaves the drag's capture to the drag.
    pad->SetFocus(true);
    xCaptures.text.clear();
    OverPad();
    Press();
    Inject::TypeKey(Win::VK_RIGHT);
    EXPECT_TRUE(x.IsCaptured());
    Inject::ReleaseButton();
    EXPECT_EQ(xCaptures.text, "be");
}

TEST_F(ScratchPadTest, AWheelBurstOnZFormsOneCaptureEndingOnTheClock)
{
    MakePad();
    WidgetTest::CaptureLog captures(z);
    OverPad();
    Inject::TurnWheel(1); // 0 ms
    RunFor(70);
    Inject::TurnWheel(1);
    RunFor(80);
    Inject::TurnWheel(1); // 150 ms
    EXPECT_EQ(z.GetValue(), 7);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
    RunFor(190);
    EXPECT_EQ(captures.text, "b");
    RunFor(210); // 400 ms after the last notch
    EXPECT_EQ(captures.text, "be");

    // Reversed, a notch away from the user lowers Z; without a delay each notch is its own gesture.
    pad->GetMouseControl().SetReverseMouseWheel(true);
    pad->GetMouseControl().SetWheelEndCaptureDelay(0);
    Inject::TurnWheel(1);
    EXPECT_EQ(z.GetValue(), 6);
    EXPECT_EQ(captures.text, "bebe");

    // A continuous Z: a notch is 1 / the z range of the whole range.
    Describe(z, 2, 1, 0.5, 0);
    pad->GetZBinding().SetPositionsCount(-1);
    pad->SetZPixelRange(20);
    Inject::TurnWheel(-2);
    EXPECT_DOUBLE_EQ(z.GetValue(), 0.6);
}

TEST_F(ScratchPadTest, APadDestroyedMidGestureEndsItsCapturesAndItsTimer)
{
    MakePad();
    WidgetTest::CaptureLog zCaptures(z);
    WidgetTest::CaptureLog xCaptures(x);
    OverPad();
    Press();
    OverPad(5, 5);
    Inject::TurnWheel(1);
    EXPECT_EQ(zCaptures.text, "b");
    EXPECT_EQ(xCaptures.text, "b");
    root->RemoveChild(pad);
    delete pad;
    EXPECT_EQ(zCaptures.text, "be");
    EXPECT_EQ(xCaptures.text, "be");
    Inject::ReleaseButton();
    RunFor(1000); // a tick into the destroyed control would be caught by the address sanitizer
    EXPECT_EQ(zCaptures.text, "be");
}

TEST_F(ScratchPadTest, ResetPressAndRightButtonResetAllThree)
{
    MakePad();
    WidgetTest::CaptureLog xCaptures(x);
    WidgetTest::CaptureLog zCaptures(z);
    pad->GetMouseControl().SetResetModifierKey(GUI::kKeyControl);
    OverPad();
    Inject::PressKey(Win::VK_CONTROL);
    Press();
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.2);
    EXPECT_EQ(z.GetValue(), 7);
    EXPECT_EQ(xCaptures.text, "be");
    EXPECT_EQ(zCaptures.text, "be");
    // No drag started.
    OverPad(20, -20);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.1);
    EXPECT_FALSE(pad->GetState().IsPushed());
    Inject::ReleaseButton();
    Inject::ReleaseKey(Win::VK_CONTROL);

    // The right button: captures open until it comes up, Z reset as well.
    x.SetValue(0.9);
    z.SetValue(1);
    xCaptures.text.clear();
    Press(Win::Detail::MouseButton::Right);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.1);
    EXPECT_EQ(z.GetValue(), 7);
    EXPECT_EQ(xCaptures.text, "b");
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(xCaptures.text, "be");
}

TEST_F(ScratchPadTest, DoubleClickAndEOpenTheFineEditDialogOfZ)
{
    MakePad();
    auto& opener = pad->GetFineEditOpener();
    int made = 0;
    opener.SetEditBoxMaker([&made] {
        ++made;
        return new WidgetTest::FakeEditBox;
    });
    OverPad();
    Press();
    Inject::ReleaseButton();
    Inject::PressButton();
    Inject::ReleaseButton();
    Inject::Pump();
    auto* dialog = opener.GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dynamic_cast<WidgetTest::FakeEditBox&>(dialog->GetEditBox()).param, &z);
    Core::C2DPoint position;
    EXPECT_EQ(dialog->GetPosition(position), Core::C2DPoint(kLeft + kPadX + kPadW / 2, kTop + kPadY + kPadH / 2));

    // 'E' replaces it, at the pad's centre.
    pad->SetFocus(true);
    Inject::TypeText("e");
    Inject::Pump();
    ASSERT_NE(opener.GetDialog(), nullptr);
    // A new dialog, whatever its address: the old one's memory may be given to it.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(opener.GetDialog()->GetPosition(position),
              Core::C2DPoint(kLeft + kPadX + kPadW / 2, kTop + kPadY + kPadH / 2));
}

TEST_F(ScratchPadTest, WithoutZNothingTypesItAndTheWheelWritesNothing)
{
    MakePad(false);
    pad->SetZEnabled(false);
    pad->SetFocus(true);
    Inject::TypeText("e");
    OverPad();
    Press();
    Inject::ReleaseButton();
    Inject::PressButton();
    Inject::ReleaseButton();
    Inject::Pump();
    EXPECT_EQ(pad->GetFineEditOpener().GetDialog(), nullptr);
    Inject::TurnWheel(1);
    Inject::TypeText("D"); // resets what is connected
    EXPECT_EQ(z.GetValue(), 4);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.1);
}

TEST_F(ScratchPadTest, PixelRangesReachBothControlsAndReadBackRounded)
{
    MakePad();
    pad->SetXPixelRange(100);
    pad->SetYPixelRange(62);
    EXPECT_EQ(pad->GetXPixelRange(), 100);
    EXPECT_EQ(pad->GetYPixelRange(), 62);
    EXPECT_EQ(pad->GetZPixelRange(), 40);
    x.SetValue(0);
    OverPad(-40, 0);
    Press();
    OverPad(10, 0);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
    Inject::ReleaseButton();
    pad->SetFocus(true);
    Inject::TypeKey(Win::VK_RIGHT);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.51);
}
