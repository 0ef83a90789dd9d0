// The text widget takes no mouse; the text control edits like a knob, shows each state in its colour, and
// draws no background when asked for a transparent one.
#include "ControlsFixture.h"

#include "datamodel/CaptureParam.h"
#include "widgets/controls/ParamText.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUIParamTextWidget;
using DataModel::Objects::CCaptureParam;
namespace State = DataModel::GUIWidgets::PushableWidget;

namespace {

class ParamTextTest : public WidgetTest::ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        param.GetWritableInfo().SetMax(1);
        param.SetValue(0.2);
    }
    CCaptureParam param;
};

const Core::CColor kNormal(10, 20, 30);
const Core::CColor kPushed(200, 30, 30);
const Core::CColor kHover(30, 160, 30);

} // namespace

TEST_F(ParamTextTest, TheTextWidgetTakesNoMouse)
{
    auto* text = Add(new CGUIParamTextWidget(&param, true), 10, 10);
    text->GetViewer().SetFormat("{value}");
    EXPECT_STREQ(text->GetViewer().GetValue(), "0.2");
    EXPECT_FALSE(text->IsMouseSensitive());
    Core::C2DSize size;
    text->GetSize(size);
    EXPECT_GT(size.width, 0);
    // The point lies two pixels inside the widget placed at (10, 10), and the size check above
    // rules out an empty area as the reason for the missing hover.
    MoveTo(12, 12);
    EXPECT_FALSE(text->IsMouseOver());
}

TEST_F(ParamTextTest, TheControlDragsAndShowsItsStateColours)
{
    auto* control = Add(new CGUIParamTextControl(&param, &Timers(), true, false), 20, 20);
    control->SetSize(Core::C2DSize(80, 24));
    control->GetViewer().SetFormat("{value}");
    control->GetTextGraphics().GetTextDrawer().SetTextColor(kNormal);
    control->SetStateTextColor(State::kNormal, kNormal);
    control->SetStateTextColor(State::kPushed, kPushed);
    control->SetStateTextColor(State::kMouseOver, kHover);
    control->SetStateTextColor(State::kFocused, kNormal);
    // With 100 pixels for the whole range, the drag below from y 30 to y -20 travels 50 pixels up:
    // 0.2 + 50 / 100 = 0.7.
    control->SetPixelRange(100);
    Core::CColor colour;
    EXPECT_EQ(control->GetTextGraphics().GetTextDrawer().GetTextColor(colour), kNormal);
    // Continuous: nothing set the positions count.
    EXPECT_EQ(control->GetBinding().GetPositionsCount(), -1);

    MoveTo(40, 30);
    EXPECT_EQ(control->GetTextGraphics().GetTextDrawer().GetTextColor(colour), kHover);
    Press();
    EXPECT_EQ(control->GetTextGraphics().GetTextDrawer().GetTextColor(colour), kPushed);
    MoveTo(40, -20);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.7);
    EXPECT_STREQ(control->GetViewer().GetValue(), "0.7");
    Save("param-text-control-pushed.png");
    // The pointer leaves the 80 by 24 area while the button is still down. A release inside it
    // would leave the hover colour instead.
    MoveTo(200, 100);
    Inject::ReleaseButton();
    // Released away from it: the focus colour, here the normal one.
    EXPECT_EQ(control->GetTextGraphics().GetTextDrawer().GetTextColor(colour), kNormal);

    // A transparent control leaves the background as it was, save for its glyphs.
    int plain = 0;
    // Row 21 is just under the control's top edge and clear of the glyphs, so its 80 columns must
    // still have the background colour.
    for (int x = 20; x < 100; ++x)
        plain += Pixel(x, 21) == 0xECECF0u;
    EXPECT_EQ(plain, 80);
    int ink = 0;
    // Counts the pixels in the control's 24 rows that differ from the background, which proves
    // that the text was drawn at all.
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 100; ++x)
            ink += Pixel(x, y) != 0xECECF0u;
    EXPECT_GT(ink, 10);
}

TEST_F(ParamTextTest, AnEqualStateColourChangesNothing)
{
    auto* control = Add(new CGUIParamTextControl(&param, &Timers(), false, true), 20, 20);
    control->SetStateTextColor(State::kNormal, kNormal);
    struct Counter : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        void Notify(const Core::C2DRectangle&) override { ++count; }
        int count = 0;
    } redraws;
    control->GetTextGraphics().GetRedrawEvent().AddListener(redraws);
    control->SetStateTextColor(State::kNormal, kNormal);
    EXPECT_EQ(redraws.count, 0);
    // The control is in its normal state, so a new normal colour is visible at once and costs
    // exactly one redraw.
    control->SetStateTextColor(State::kNormal, kPushed);
    EXPECT_EQ(redraws.count, 1);
    // The control outlives this local listener, so the listener has to be taken off before it goes
    // out of scope.
    control->GetTextGraphics().GetRedrawEvent().RemoveListener(&redraws);
}
