// The zoom selector: a band dragged over the area becomes the zoom and zoom position that fill the view
// with it, a click re-centres the view, resets restore the defaults, and the band shows as an outline.
#include "widgets/ControlsFixture.h"

#include "datamodel/CaptureParam.h"
#include "widgets/viewers/ZoomSelector.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using DataModel::GUIWidgets::CGUIXYZoomSelector;
using DataModel::Objects::CCaptureParam;

namespace {

constexpr int kX = 10;
constexpr int kY = 10;
constexpr int kW = 201;
constexpr int kH = 101;

void Describe(CCaptureParam& param, double min, double max, double value)
{
    param.GetWritableInfo().SetType(2);
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
    param.GetWritableInfo().SetDefault(value);
    param.SetValue(value);
}

class ZoomSelectorTest : public WidgetTest::ControlsFixture
{
protected:
    CGUIXYZoomSelector* MakeSelector(int width = kW, int height = kH)
    {
        Describe(x, 0, 1, 0.5);
        Describe(y, 0, 1, 0.5);
        Describe(xZoom, 1, 100, 1);
        Describe(yZoom, 1, 100, 1);
        Describe(xOffset, 0, 1, 0);
        Describe(yOffset, 0, 1, 0);
        selector = new CGUIXYZoomSelector(&x, &y, &xZoom, &xOffset, &yZoom, &yOffset);
        selector->GetSelectorGraphics().SetSize(Core::C2DSize(width, height));
        return Add(selector, kX, kY);
    }
    // The view the zoom parameters stand for, as the graph's bindings would show it.
    void ShowZoom(double zx, double px, double zy, double py)
    {
        xZoom.SetValue(zx);
        yZoom.SetValue(zy);
        selector->GetXBinding().SetZoom(zx);
        selector->GetXBinding().SetZoomPosition(px);
        selector->GetYBinding().SetZoom(zy);
        selector->GetYBinding().SetZoomPosition(py);
    }
    static void Over(int px, int py) { MoveTo(kX + px, kY + py); }
    void Band(int fromX, int fromY, int toX, int toY)
    {
        Over(fromX, fromY);
        Press();
        Over(toX, toY);
        Inject::ReleaseButton();
    }
    bool AnyCaptured() const
    {
        return xZoom.IsCaptured() || yZoom.IsCaptured() || xOffset.IsCaptured() || yOffset.IsCaptured();
    }

    CCaptureParam x, y, xZoom, yZoom, xOffset, yOffset;
    CGUIXYZoomSelector* selector = nullptr;
};

} // namespace

TEST_F(ZoomSelectorTest, ABandBecomesTheZoomThatFillsTheView)
{
    MakeSelector();
    Over(50, 20);
    Press();
    EXPECT_TRUE(AnyCaptured());
    Over(149, 69);
    EXPECT_EQ(selector->GetSelectorGraphics().GetSelection(), Core::C2DRectangle(50, 20, 100, 50));
    Inject::ReleaseButton();
    EXPECT_NEAR(xZoom.GetValue(), 2.01, 1e-12);
    EXPECT_NEAR(yZoom.GetValue(), 2.02, 1e-12);
    EXPECT_NEAR(xOffset.GetValue(), 0.5, 1e-12);
    EXPECT_NEAR(yOffset.GetValue(), 0.599020, 1e-6);
    EXPECT_FALSE(AnyCaptured());
    // The band is gone; the pointer's place went to X and Y all along.
    EXPECT_EQ(selector->GetSelectorGraphics().GetSelection().width, 0);
    EXPECT_DOUBLE_EQ(x.GetValue(), 149.0 / 200);
    EXPECT_DOUBLE_EQ(y.GetValue(), 0.31);

    // Dragged the other way, the same pixels give the same zoom.
    MakeSelector();
    Band(149, 69, 50, 20);
    EXPECT_NEAR(xZoom.GetValue(), 2.01, 1e-12);
    EXPECT_NEAR(yOffset.GetValue(), 0.599020, 1e-6);
}

TEST_F(ZoomSelectorTest, AClickKeepsTheZoomAndCentresTheViewOnThePoint)
{
    MakeSelector();
    ShowZoom(4, 0.5, 2, 0.25);
    Band(150, 50, 150, 50);
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 4);
    EXPECT_DOUBLE_EQ(yZoom.GetValue(), 2);
    EXPECT_NEAR(xOffset.GetValue(), 0.584167, 1e-6);
    EXPECT_NEAR(yOffset.GetValue(), 0.245, 1e-12);
}

TEST_F(ZoomSelectorTest, TheBandStopsAtTheEndsOfTheFullRangeAndTheZoomAtItsMaximum)
{
    MakeSelector();
    // Past the right edge: the band's far corner stops at the last pixel, 200, so the band is 100 wide.
    Band(101, 50, 230, 50);
    EXPECT_NEAR(xZoom.GetValue(), 2.01, 1e-12);
    EXPECT_NEAR(yZoom.GetValue(), 1.0, 1e-12);

    // Zoom 8 shown, a band a quarter wide asks for 32; the parameter keeps 10 and the offset follows 10.
    MakeSelector();
    xZoom.GetWritableInfo().SetMax(10);
    ShowZoom(8, 0.5, 1, 0);
    Band(75, 50, 124, 50);
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 10);
    const double cx = ((2.0 * 75 + 50) * 0.5 / 200 + 7 * 0.5) / 8;
    EXPECT_NEAR(xOffset.GetValue(), (10 * cx - 0.5) / 9, 1e-12);

    // A zoom so deep that the full range's ends lie billions of pixels away: the band still ends where
    // released, and the zoom grows by the band's share of the view.
    MakeSelector();
    xZoom.GetWritableInfo().SetMax(1e12);
    ShowZoom(1e8, 0.5, 1, 0);
    Band(75, 50, 124, 50);
    EXPECT_NEAR(xZoom.GetValue(), 1e8 * 201 / 50, 1);
}

TEST_F(ZoomSelectorTest, ResetsRestoreTheDefaultsAndShowNoBand)
{
    MakeSelector();
    selector->GetMouseControl().SetResetModifierKey(GUI::kKeyControl);
    ShowZoom(4, 0.5, 2, 0.25);
    xOffset.SetValue(0.7);
    Over(60, 60);
    Inject::PressKey(Win::VK_CONTROL);
    Press();
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 1);
    EXPECT_DOUBLE_EQ(yZoom.GetValue(), 1);
    EXPECT_DOUBLE_EQ(xOffset.GetValue(), 0);
    EXPECT_FALSE(AnyCaptured());
    Over(90, 80);
    EXPECT_EQ(selector->GetSelectorGraphics().GetSelection().width, 0);
    Inject::ReleaseButton();
    Inject::ReleaseKey(Win::VK_CONTROL);
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 1);

    // The right button: captured while down, reset on release.
    xZoom.SetValue(3);
    Press(Win::Detail::MouseButton::Right);
    EXPECT_TRUE(xZoom.IsCaptured());
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 3);
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 1);
    EXPECT_FALSE(AnyCaptured());
}

TEST_F(ZoomSelectorTest, APressEndsItsGesturesOnATinyAreaAndWithTheSelector)
{
    // Narrowed to one pixel while pressed (the host never lets a press reach so narrow a widget).
    MakeSelector(3, 50);
    Over(1, 10);
    Press();
    EXPECT_TRUE(AnyCaptured());
    selector->GetSelectorGraphics().SetSize(Core::C2DSize(1, 50));
    Over(1, 30);
    Inject::ReleaseButton();
    EXPECT_FALSE(AnyCaptured());
    EXPECT_DOUBLE_EQ(xZoom.GetValue(), 1);
    EXPECT_EQ(selector->GetSelectorGraphics().GetSelection().height, 0);

    MakeSelector();
    Over(60, 60);
    Press();
    EXPECT_TRUE(AnyCaptured());
    root->RemoveChild(selector);
    delete selector;
    EXPECT_FALSE(AnyCaptured());
    Inject::ReleaseButton();
}

TEST_F(ZoomSelectorTest, TheBandIsAOnePixelOutline)
{
    MakeSelector();
    selector->SetColor(Core::CColor(200, 30, 40));
    Over(40, 30);
    Press();
    Over(99, 69);
    Inject::Pump();
    Save("zoom-selector-band.png");
    const std::uint32_t band = 0xC81E28u;
    const std::uint32_t paper = 0xECECF0u;
    const struct
    {
        int px, py;
        std::uint32_t colour;
    } cases[] = {{40, 30, band},  {99, 69, band},  {70, 30, band},   {40, 50, band},
                 {41, 31, paper}, {70, 50, paper}, {100, 50, paper}, {70, 70, paper}};
    for (const auto& c : cases)
        EXPECT_EQ(Pixel(kX + c.px, kY + c.py), c.colour) << c.px << "," << c.py;
    Inject::ReleaseButton();
    Inject::Pump();
    EXPECT_EQ(Pixel(kX + 40, kY + 30), paper);
}
