// The mouse coordinates pad: the pointer's place over the pad written as positions, left and bottom 0,
// right and top 1, through the bindings' mapping; nothing outside, nothing from buttons or the wheel.
#include "widgets/ControlsFixture.h"

#include "datamodel/CaptureParam.h"
#include "tests/datamodel/Listeners.h"
#include "widgets/viewers/MouseCoordinates.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CGUIParamMouseCoordinates;
using DataModel::Objects::CCaptureParam;

namespace {

constexpr int kPadX = 30;
constexpr int kPadY = 20;

class MouseCoordinatesTest : public WidgetTest::ControlsFixture
{
protected:
    CGUIParamMouseCoordinates* MakePad(int width = 101, int height = 51)
    {
        for (CCaptureParam* p : {&x, &y}) {
            p->GetWritableInfo().SetType(2);
            p->GetWritableInfo().SetMin(0);
            p->GetWritableInfo().SetMax(1);
            p->SetValue(0.3);
        }
        auto* pad = new CGUIParamMouseCoordinates(&x, &y);
        pad->SetSize(Core::C2DSize(width, height));
        return Add(pad, kPadX, kPadY);
    }
    static void OverPad(int px, int py) { MoveTo(kPadX + px, kPadY + py); }

    CCaptureParam x;
    CCaptureParam y;
};

} // namespace

TEST_F(MouseCoordinatesTest, ThePointerWritesItsPlaceAsPositions)
{
    MakePad();
    Tests::CScopedListener begins(x.GetBeginCaptureEvent());
    const struct
    {
        int px, py;
        double x, y;
    } cases[] = {{50, 25, 0.5, 0.5}, {100, 1, 1.0, 0.98}, {1, 50, 0.01, 0.0}, {25, 10, 0.25, 0.8}};
    // The host gives a widget's first row and column to what lies below it: (1, 1) is the first point.
    for (const auto& c : cases) {
        OverPad(c.px, c.py);
        EXPECT_NEAR(x.GetValue(), c.x, 1e-12) << c.px << "," << c.py;
        EXPECT_NEAR(y.GetValue(), c.y, 1e-12) << c.px << "," << c.py;
    }
    // Out of the pad on either side: the last values stay.
    OverPad(101, 25);
    OverPad(50, -1);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.8);
    // Buttons and the wheel write nothing of their own, and no gesture ever begins.
    OverPad(50, 25);
    x.SetValue(0.9);
    Press();
    Inject::ReleaseButton();
    Press(Win::Detail::MouseButton::Right);
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    Inject::TurnWheel(2);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.9);
    EXPECT_EQ(begins.count, 0);
}

TEST_F(MouseCoordinatesTest, DiscretePositionsSnapToTheNearest)
{
    CGUIParamMouseCoordinates* pad = MakePad();
    pad->GetXBinding().SetPositionsCount(3);
    OverPad(20, 25);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.0);
    OverPad(30, 25);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
}
