// The image slider: a press on the track jumps to the point under the mouse and the drag goes on from
// there without a jump back, a press on the thumb only drags, and the pixel range follows the track.
#include "ButtonsFixture.h"

#include "widgets/TestImages.h"
#include "widgets/controls/ParamSlider.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using namespace DataModel::GUIWidgets;
using DataModel::Objects::CCaptureParam;

namespace {

constexpr int kSliderX = 10;
constexpr int kSliderY = 20;

class ParamSliderTest : public WidgetTest::ControlsFixture
{
protected:
    // A 100-pixel track with margins 10 before and 20 after (70 usable), a thumb 11 wide, 16 high.
    CSkinLinearParamSlider* MakeSlider(bool horizontal, double value)
    {
        WidgetTest::SetUpParam(param, 2, 0, 1, value, 0.5);
        auto* slider = new CSkinLinearParamSlider(&param, &Timers());
        slider->SetOrientation(horizontal);
        auto& graphics = slider->GetSliderGraphics();
        graphics.GetTrack().SetMarginBefore(10);
        graphics.GetTrack().SetMarginAfter(20);
        const int w = horizontal ? 100 : 10;
        const int h = horizontal ? 10 : 100;
        for (int s = 0; s < 4; ++s) {
            graphics.GetTrack().GetTrackImages().SetImage(s, WidgetTest::SolidImage(w, h, Core::CColor(40, 40, 160)),
                                                          nullptr);
            graphics.GetTrack().GetSelectedImages().SetImage(
                s, WidgetTest::SolidImage(w, h, Core::CColor(230, 160, 20)), nullptr);
            graphics.GetThumb().SetImage(
                s, WidgetTest::SolidImage(horizontal ? 11 : 16, horizontal ? 16 : 11, Core::CColor(250, 250, 250)),
                nullptr);
        }
        slider->FitToImages();
        return Add(slider, kSliderX, kSliderY);
    }
    // A point of the slider, in its own coordinates.
    static void At(int x, int y) { MoveTo(kSliderX + x, kSliderY + y); }

    CCaptureParam param;
};

} // namespace

TEST_F(ParamSliderTest, APressOnTheTrackJumpsAndTheDragContinuesFromThere)
{
    CSkinLinearParamSlider* slider = MakeSlider(true, 0.9);
    // The thumb's centre 5 past the margin: the track sits 0 right, x = 10 + 70 k is position k.
    const Core::C2DPoint offset = slider->GetSliderGraphics().GetTrackOffset();
    ASSERT_EQ(offset.x, 0);
    EXPECT_EQ(slider->GetSliderMouseTarget().GetPixelRange(), 70);
    WidgetTest::CaptureLog captures(param);
    At(10 + 21, 8);
    Press();
    EXPECT_NEAR(param.GetValue(), 0.3, 1e-12);
    Save("image-slider-jumped.png");
    // The thumb is drawn under the mouse.
    EXPECT_EQ(Pixel(kSliderX + 31, kSliderY + 8), 0xFAFAFAu);
    At(10 + 21 + 7, 30);
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-12);
    // Shift: a tenth as far for the same travel, without a jump.
    Inject::PressKey(Win::VK_SHIFT);
    At(10 + 21 + 7, 30);
    At(10 + 21 + 14, 30);
    EXPECT_NEAR(param.GetValue(), 0.41, 1e-12);
    Inject::ReleaseKey(Win::VK_SHIFT);
    Inject::ReleaseButton();
    EXPECT_EQ(captures.text, "be");

    // On the thumb: no jump, then the drag by the mouse distance over the track's length.
    param.SetValue(0.5);
    const int thumbCentre = slider->GetSliderGraphics().GetThumbPosition().x + 5;
    At(thumbCentre + 2, 8);
    Press();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    At(thumbCentre + 2 - 14, 8);
    EXPECT_NEAR(param.GetValue(), 0.3, 1e-12);
    Inject::ReleaseButton();

    // In the margins, clamped; with Alt, a reset and no jump.
    const struct
    {
        int x;
        bool alt;
        double value;
    } presses[] = {{3, false, 0.0}, {95, false, 1.0}, {20, true, 0.5}};
    for (const auto& p : presses) {
        param.SetValue(0.8);
        if (p.alt)
            Inject::PressKey(Win::VK_MENU);
        At(p.x, 8);
        Press();
        Inject::ReleaseButton();
        if (p.alt)
            Inject::ReleaseKey(Win::VK_MENU);
        EXPECT_DOUBLE_EQ(param.GetValue(), p.value) << p.x;
    }
}

TEST_F(ParamSliderTest, AVerticalSliderRunsUpwardsAndItsRangeFollowsTheTrack)
{
    CSkinLinearParamSlider* slider = MakeSlider(false, 0.0);
    const Core::C2DPoint offset = slider->GetSliderGraphics().GetTrackOffset();
    // The top of the usable track is position 1, its bottom 0.
    At(offset.x + 5, offset.y + 20);
    Press();
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
    Inject::ReleaseButton();
    At(offset.x + 5, offset.y + 20 + 35);
    Press();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    Inject::ReleaseButton();
    Save("image-slider-vertical.png");

    // A pixel range given by hand lasts until the track changes size.
    slider->SetPixelRange(500);
    EXPECT_EQ(slider->GetSliderMouseTarget().GetPixelRange(), 500);
    Core::C2DSize size;
    slider->GetSize(size);
    slider->SetSize(Core::C2DSize(size.width, size.height + 30));
    EXPECT_EQ(slider->GetSliderMouseTarget().GetPixelRange(), 100);
    // A track no longer than its margins: the jump writes 0, the wheel moves nothing.
    slider->SetSize(Core::C2DSize(size.width, size.height - 70));
    EXPECT_EQ(slider->GetSliderMouseTarget().GetPixelRange(), 0);
    param.SetValue(0.5);
    At(offset.x + 5, 3);
    Inject::TurnWheel(1);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
}
