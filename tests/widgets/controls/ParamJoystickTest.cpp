// The image joystick: where the handle sits for the positions, a drag that keeps the handle under the
// mouse, presses beside the handle ignored, a handle box smaller than its image, and pixel ranges that
// follow the size and the margins.
#include "ButtonsFixture.h"

#include "widgets/TestImages.h"
#include "widgets/controls/ParamJoystick.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CGUIImageParamJoystick;
using DataModel::Objects::CCaptureParam;
namespace State = DataModel::GUIWidgets::PushableWidget;

namespace {

// Drives an image joystick with simulated mouse, wheel and keys, and checks the three parameters
// bound to it, the handle's place and the painted pixels. Tests call MakeJoystick first, since the
// other helpers use the widget it stores. Positions are in the widget's own coordinates until Over
// or a Pixel call adds kStickX and kStickY. With margins of 10 and 20 on each side, the handle's
// centre has 180 by 60 pixels to travel.
constexpr int kStickX = 20;
constexpr int kStickY = 10;
constexpr int kW = 200;
constexpr int kH = 100;
constexpr int kHandle = 20;

class ParamJoystickTest : public WidgetTest::ControlsFixture
{
protected:
    CGUIImageParamJoystick* MakeJoystick(int handleImage = kHandle)
    {
        // Value 0.25 and default 0.5 differ on purpose: a reset can then be told from a parameter
        // that nothing touched.
        for (CCaptureParam* p : {&x, &y, &z}) {
            p->GetWritableInfo().SetType(2);
            p->GetWritableInfo().SetMin(0);
            p->GetWritableInfo().SetMax(1);
            p->GetWritableInfo().SetDefault(0.5);
            p->SetValue(0.25);
        }
        stick = new CGUIImageParamJoystick(&x, &y, &z, &Timers());
        auto& graphics = stick->GetJoystickGraphics();
        // Each state gets an image of its own colour, so one pixel tells which state was painted.
        for (int s = State::kNormal; s <= State::kPushed; ++s)
            graphics.SetHandleImage(s, WidgetTest::SolidImage(handleImage, handleImage, WidgetTest::FrameColour(3, s)),
                                    nullptr);
        graphics.SetHorizontalMargin(10);
        graphics.SetVerticalMargin(20);
        stick->SetSize(Core::C2DSize(kW, kH));
        return Add(stick, kStickX, kStickY);
    }
    // The handle's centre in the widget.
    Core::C2DPoint Centre() const
    {
        // GetHandlePosition gives the top left corner of the handle's box, so half of kHandle is
        // added. This holds only while the box is 20 by 20.
        const Core::C2DPoint corner = stick->GetJoystickGraphics().GetHandlePosition();
        return Core::C2DPoint(corner.x + kHandle / 2, corner.y + kHandle / 2);
    }
    static void Over(const Core::C2DPoint& p, int dx = 0, int dy = 0)
    {
        MoveTo(kStickX + p.x + dx, kStickY + p.y + dy);
    }

    CCaptureParam x, y, z;
    CGUIImageParamJoystick* stick = nullptr;
};

} // namespace

TEST_F(ParamJoystickTest, TheHandleCentreTravelsOverTheAreaInsetByTheMargins)
{
    MakeJoystick();
    // The centre is at (10 + 180x, 80 - 60y), with y growing upwards. For (0.25, 1) that is 10 +
    // 45 = 55 and 80 - 60 = 20.
    const struct
    {
        double x, y;
        Core::C2DPoint centre;
    } cases[] = {{0, 0, {10, 80}}, {1, 1, {190, 20}}, {0.5, 0.5, {100, 50}}, {0.25, 1, {55, 20}}};
    for (const auto& c : cases) {
        x.SetValue(c.x);
        y.SetValue(c.y);
        EXPECT_EQ(Centre(), c.centre) << c.x << "," << c.y;
    }
    // Pixels are read only after the pending messages ran. The last case left the handle at (55,
    // 20), so the middle, where the case before had put it, must show the background again.
    Inject::Pump();
    EXPECT_EQ(Pixel(kStickX + 55, kStickY + 20), WidgetTest::Rgb(WidgetTest::FrameColour(3, State::kNormal)));
    EXPECT_EQ(Pixel(kStickX + 100, kStickY + 50), 0xECECF0u);
    Save("joystick.png");
}

TEST_F(ParamJoystickTest, TheHandleFollowsTheMouseAndStaysWhereItIsLetGo)
{
    MakeJoystick();
    WidgetTest::CaptureLog captures(x);
    // Both values are 0.25, so the drag starts at (55, 65).
    const Core::C2DPoint start = Centre();
    Over(start);
    Press();
    EXPECT_EQ(stick->GetState().GetValue(), State::kPushed);
    // 90 of 180 pixels adds 0.5 to x, and 30 of 60 upwards adds 0.5 to y: both go from 0.25 to
    // 0.75.
    Over(start, 90, -30);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.75);
    EXPECT_EQ(Centre(), Core::C2DPoint(start.x + 90, start.y - 30));
    Inject::Pump();
    EXPECT_EQ(Pixel(kStickX + start.x + 90, kStickY + start.y - 30),
              WidgetTest::Rgb(WidgetTest::FrameColour(3, State::kPushed)));
    Save("joystick-pushed.png");

    // Shift from here on: ten times slower, without a jump.
    Inject::PressKey(Win::VK_SHIFT);
    // A move to the same point with Shift already down: the slower rate counts from here, and the
    // distance covered before must not be scaled again.
    Over(start, 90, -30);
    // 18 more pixels would be 18 / 180 = 0.1 at full rate; a tenth of that takes x from 0.75 to
    // 0.76.
    Over(start, 108, -30);
    EXPECT_NEAR(x.GetValue(), 0.76, 1e-12);
    Inject::ReleaseKey(Win::VK_SHIFT);
    Inject::ReleaseButton();
    EXPECT_NEAR(x.GetValue(), 0.76, 1e-12);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.75);
    // The log listens to x alone: one begin and one end for the whole drag, the change of rate
    // included.
    EXPECT_EQ(captures.text, "be");

    // Beside the handle a press does nothing and begins nothing.
    Over(start, 0, 0);
    // The handle's centre is now near (147, 35), so its box is well away from the old start at
    // (55, 65).
    Press();
    Over(start, -40, 20);
    Inject::ReleaseButton();
    EXPECT_NEAR(x.GetValue(), 0.76, 1e-12);
    EXPECT_EQ(captures.text, "be");
}

TEST_F(ParamJoystickTest, ABoxSmallerThanTheImageMeetsItAtTheBottomRightAndAloneTakesTheMouse)
{
    MakeJoystick(30);
    auto& graphics = stick->GetJoystickGraphics();
    // The image stays 30 wide and high while the box shrinks to 20. Centred on (100, 50), the box
    // has its corner at (90, 40).
    graphics.SetHandleSize(Core::C2DSize(20, 20));
    x.SetValue(0.5);
    y.SetValue(0.5);
    const Core::C2DPoint box = graphics.GetHandlePosition();
    EXPECT_EQ(box, Core::C2DPoint(90, 40));
    // The box is half open: offsets 0 to 19 hit, 20 misses. At (-10, -10) the image is painted, as
    // the pixels below show, yet the mouse does not hit it.
    const struct
    {
        int dx, dy;
        bool hit;
    } cases[] = {{0, 0, true}, {19, 19, true}, {20, 10, false}, {-1, 5, false}, {-10, -10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(graphics.HitTest(Core::C2DPoint(box.x + c.dx, box.y + c.dy)), c.hit) << c.dx << "," << c.dy;
    Inject::Pump();
    const std::uint32_t handle = WidgetTest::Rgb(WidgetTest::FrameColour(3, State::kNormal));
    EXPECT_EQ(Pixel(kStickX + box.x - 10, kStickY + box.y - 10), handle);
    EXPECT_EQ(Pixel(kStickX + box.x + 19, kStickY + box.y + 19), handle);
    EXPECT_EQ(Pixel(kStickX + box.x + 20, kStickY + box.y + 20), 0xECECF0u);
}

TEST_F(ParamJoystickTest, PixelRangesFollowTheSizeAndTheMargins)
{
    MakeJoystick();
    // Each range is the size less both margins: 200 - 20 = 180 and 100 - 40 = 60. After the resize
    // x has 100 - 20 = 80, and without a vertical margin y has the full 90. Mouse and keyboard
    // controls must both be updated, or the same drag and key step would disagree.
    auto& mouse = stick->GetMouseControl();
    EXPECT_EQ(mouse.GetXPixelRange(), 180);
    EXPECT_EQ(mouse.GetYPixelRange(), 60);
    stick->SetSize(Core::C2DSize(100, 90));
    EXPECT_EQ(mouse.GetXPixelRange(), 80);
    EXPECT_EQ(stick->GetKeyboardControl().GetXPixelRange(), 80);
    stick->GetJoystickGraphics().SetVerticalMargin(0);
    EXPECT_EQ(mouse.GetYPixelRange(), 90);
    EXPECT_EQ(stick->GetKeyboardControl().GetYPixelRange(), 90);
    EXPECT_EQ(mouse.GetZPixelRange(), 40);
}

TEST_F(ParamJoystickTest, WithoutZTheWheelAndItsKeysDoNothingAndDResetsXAndY)
{
    MakeJoystick();
    stick->GetZBinding().Enable(false);
    // With the dialog disabled, the "e" typed below must leave the opener without one.
    stick->SetFineEditDialogEnabled(false);
    stick->SetFocus(true);
    Over(Centre());
    Inject::TurnWheel(1);
    Inject::TypeText("+");
    Inject::TypeText("d");
    Inject::TypeText("e");
    // z still has its starting 0.25, so neither the wheel, "+" nor the reset by "d" reached it,
    // while x and y went to their default 0.5.
    EXPECT_DOUBLE_EQ(z.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.5);
    EXPECT_EQ(stick->GetFineEditOpener().GetDialog(), nullptr);
}
