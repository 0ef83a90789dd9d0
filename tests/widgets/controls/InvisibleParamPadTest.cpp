// The invisible click pad: a press puts X and Y at the point under the mouse inside the drag's gesture,
// the drag goes on from there over ranges equal to the pad's size, and the reset press writes no point.
#include "ButtonsFixture.h"

#include "widgets/controls/InvisibleParamPad.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CGUIInvisibleParamPad;
using DataModel::Objects::CCaptureParam;

namespace {

constexpr int kInvisiblePadX = 20;
constexpr int kInvisiblePadY = 10;

class InvisibleParamPadTest : public WidgetTest::ControlsFixture
{
protected:
    CGUIInvisibleParamPad* MakePad(bool withX = true)
    {
        for (CCaptureParam* p : {&x, &y, &z}) {
            p->GetWritableInfo().SetType(2);
            p->GetWritableInfo().SetMin(0);
            p->GetWritableInfo().SetMax(1);
            p->GetWritableInfo().SetDefault(0.5);
            p->SetValue(0.4);
        }
        DataModel::Objects::TICaptureParam* xParam = nullptr;
        if (withX)
            xParam = &x;
        pad = new CGUIInvisibleParamPad(xParam, &y, &z, &Timers());
        pad->SetSize(Core::C2DSize(200, 100));
        return Add(pad, kInvisiblePadX, kInvisiblePadY);
    }
    static void Over(int px, int py) { MoveTo(kInvisiblePadX + px, kInvisiblePadY + py); }

    CCaptureParam x, y, z;
    CGUIInvisibleParamPad* pad = nullptr;
};

} // namespace

TEST_F(InvisibleParamPadTest, APressPutsThePointUnderTheMouse)
{
    MakePad();
    // The host gives a widget's first row and column to what lies below it, so the top-left corner
    // reachable by a press is (1, 1).
    const struct
    {
        int px, py;
        double x, y;
    } cases[] = {{50, 25, 0.25, 0.75}, {1, 1, 0.005, 0.99}, {199, 99, 0.995, 0.01}};
    for (const auto& c : cases) {
        Over(c.px, c.py);
        Press();
        EXPECT_NEAR(x.GetValue(), c.x, 1e-12) << c.px << "," << c.py;
        EXPECT_NEAR(y.GetValue(), c.y, 1e-12) << c.px << "," << c.py;
        Inject::ReleaseButton();
    }
    EXPECT_DOUBLE_EQ(z.GetValue(), 0.4);
}

TEST_F(InvisibleParamPadTest, TheDragGoesOnFromThePressInOneGesture)
{
    MakePad();
    WidgetTest::CaptureLog xCaptures(x);
    WidgetTest::CaptureLog yCaptures(y);
    WidgetTest::ValueLog xValues(x);
    Over(50, 25);
    Press();
    Over(150, 75);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.25);
    Inject::ReleaseButton();
    EXPECT_EQ(xCaptures.text, "be");
    EXPECT_EQ(yCaptures.text, "be");
    EXPECT_EQ(xValues.text, "0.25,0.75");

    // Shift from the start: a tenth of the travel.
    Over(50, 25);
    Inject::PressKey(Win::VK_SHIFT);
    Press();
    Over(150, 75);
    EXPECT_NEAR(x.GetValue(), 0.30, 1e-12);
    EXPECT_NEAR(y.GetValue(), 0.70, 1e-12);
    Inject::ReleaseButton();
    Inject::ReleaseKey(Win::VK_SHIFT);

    // Twice the size: 100 pixels are a quarter of the range.
    pad->SetSize(Core::C2DSize(400, 200));
    Over(10, 50);
    Press();
    Over(110, 50);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.025 + 0.25);
    Inject::ReleaseButton();
}

TEST_F(InvisibleParamPadTest, TheResetPressWritesNoPointAndOnlyTheWheelMovesZ)
{
    MakePad();
    WidgetTest::ValueLog xValues(x);
    Over(30, 30);
    Inject::PressKey(Win::VK_MENU);
    Press();
    Inject::ReleaseButton();
    Inject::ReleaseKey(Win::VK_MENU);
    EXPECT_EQ(xValues.text, "0.5");
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(z.GetValue(), 0.5);
    EXPECT_FALSE(x.IsCaptured());

    Inject::TurnWheel(1);
    EXPECT_DOUBLE_EQ(z.GetValue(), 0.525);
    EXPECT_EQ(xValues.text, "0.5");
}

TEST_F(InvisibleParamPadTest, AnAxisWithoutParameterIsLeftAlone)
{
    MakePad(false);
    Over(50, 25);
    Press();
    Over(100, 0);
    Inject::ReleaseButton();
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.4);
    EXPECT_DOUBLE_EQ(y.GetValue(), 1.0);
}
