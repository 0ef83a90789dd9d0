// The film-strip meter and the linear meter: frames chosen from the viewer's position, the bar's strips
// table over orientation, margins, ratio and reversal, the thumb's place, the repaint areas of a value
// change, and the disabled images.
#include "ButtonsFixture.h"

#include "widgets/TestImages.h"
#include "widgets/controls/LinearMeter.h"

using namespace Tessik;
using namespace DataModel::GUIWidgets;
using DataModel::Objects::CCaptureParam;

namespace {

// The meter's corner in the window; the pixel checks add it to widget coordinates.
constexpr int kX = 10;
constexpr int kY = 5;
// The first pair colours the images of index 1, drawn while the meter is enabled; the "Off" pair
// colours those of index 0, drawn while it is disabled.
const Core::CColor kTrack(40, 40, 160);
const Core::CColor kSelected(230, 160, 20);
const Core::CColor kTrackOff(90, 90, 90);
const Core::CColor kSelectedOff(150, 150, 150);

// Column k has red k, so a pixel tells which column of the image was drawn.
Graphics::ISharedImageResource* ColumnsImage(int width, int height)
{
    // The column number is cast to a byte, so columns are distinct only up to a width of 256; the
    // test uses 140.
    auto* bitmap = new Graphics::CDIBBitmap(Core::C2DSize(width, height));
    // The surface lives only within this `if`, so drawing has ended before the bitmap is passed to
    // the resource.
    if (std::unique_ptr<Graphics::IDrawSurface> pen{bitmap->CreateDrawSurface()})
        for (int x = 0; x < width; ++x) {
            Graphics::SelectSourceColor(*pen, Core::CColor(static_cast<unsigned char>(x), 0, 0));
            Graphics::FillRectangle(*pen, Core::C2DRectangle(x, 0, 1, height));
        }
    return new Graphics::CSharedBitmapResource(bitmap, 1.0, false, nullptr, "columns");
}

class MetersTest : public WidgetTest::ControlsFixture
{
protected:
    // Builds a bar of solid images on `param`, which is set back to 0 in a range of 0 to 1.
    // `length` runs along the axis and `across` is the thickness; both are swapped into width and
    // height for a vertical bar.
    CGUIImageParamLinearMeter* MakeBar(bool horizontal, int before, int after, int length = 100, int across = 10)
    {
        WidgetTest::SetUpParam(param, 2, 0, 1, 0, 0);
        auto* meter = new CGUIImageParamLinearMeter(&param);
        CMultiBitmapLinearDrawer& track = meter->GetMeterGraphics().GetTrack();
        track.SetHorizontal(horizontal);
        track.SetMarginBefore(before);
        track.SetMarginAfter(after);
        const int w = horizontal ? length : across;
        const int h = horizontal ? across : length;
        track.GetTrackImages().SetImage(1, WidgetTest::SolidImage(w, h, kTrack), nullptr);
        track.GetSelectedImages().SetImage(1, WidgetTest::SolidImage(w, h, kSelected), nullptr);
        track.GetTrackImages().SetImage(0, WidgetTest::SolidImage(w, h, kTrackOff), nullptr);
        track.GetSelectedImages().SetImage(0, WidgetTest::SolidImage(w, h, kSelectedOff), nullptr);
        // Comes after the images, since the meter takes its size from them.
        meter->FitToImages();
        return Add(meter, kX, kY);
    }
    // The selected stretch along the axis as "from-to" (the end exclusive), "none" when nothing is.
    std::string SelectedSpan(bool horizontal, int length, const Core::CColor& selected = kSelected)
    {
        // Reads one line of pixels, 5 in from the side, so the bar must be more than 5 thick.
        // Pixels 0 to 44 in the selected colour give "0-45"; a second stretch after a gap gives
        // "broken" instead of a misleading span.
        int first = -1;
        int last = -1;
        for (int i = 0; i < length; ++i) {
            const std::uint32_t pixel = horizontal ? Pixel(kX + i, kY + 5) : Pixel(kX + 5, kY + i);
            if (pixel == WidgetTest::Rgb(selected)) {
                if (first == -1)
                    first = i;
                if (last != -1 && last != i - 1)
                    return "broken";
                last = i;
            }
        }
        return first == -1 ? "none" : std::to_string(first) + "-" + std::to_string(last + 1);
    }

    CCaptureParam param;
};

} // namespace

TEST_F(MetersTest, TheBarsStripsFollowRatioMarginsAndReversal)
{
    // At half, the selected part is the start margin plus half the usable length, 10 + 35 = 45, or
    // 100 - 45 = 55 from the top when vertical. At 0 even the margin is unselected, and at 1 the
    // end margin is selected too.
    const struct
    {
        bool horizontal;
        double ratio;
        bool reversed;
        const char* selected;
    } cases[] = {
        // 100 pixels, margins 10 before and 20 after: 70 usable, half of it 35.
        {true, 0.0, false, "none"},
        {true, 0.5, false, "0-45"},
        {true, 1.0, false, "0-100"},
        {true, 0.5, true, "45-100"},
        {true, 0.0, true, "0-100"},
        {true, 1.0, true, "none"},
        // Vertical: the start margin at the bottom, the selected part growing upwards.
        {false, 0.0, false, "none"},
        {false, 0.5, false, "55-100"},
        {false, 1.0, false, "0-100"},
        {false, 0.5, true, "0-55"},
        {false, 0.0, true, "0-100"},
        {false, 1.0, true, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.horizontal ? "horizontal " : "vertical ") << c.ratio
                                        << (c.reversed ? " reversed" : ""));
        CGUIImageParamLinearMeter* meter = MakeBar(c.horizontal, 10, 20);
        // MakeBar leaves a new viewer each time, so the reversal is set per case and before the
        // value that is to be shown through it.
        meter->GetViewer().SetReverse(c.reversed);
        // A reversed viewer shows 1 - x.
        param.SetValue(c.reversed ? 1 - c.ratio : c.ratio);
        EXPECT_FLOAT_EQ(meter->GetMeterGraphics().GetTrack().GetRatio(), static_cast<float>(c.ratio));
        EXPECT_EQ(SelectedSpan(c.horizontal, 100), c.selected);
        if (c.horizontal && c.ratio == 0.5 && !c.reversed)
            Save("linear-meter-horizontal-half.png");
        if (!c.horizontal && c.ratio == 0.5 && !c.reversed)
            Save("linear-meter-vertical-half.png");
        // The next case puts its bar at the same place, so this one has to go first.
        root->RemoveChild(meter);
        delete meter;
    }
}

TEST_F(MetersTest, AWiderSelectedImageKeepsItsRightEndAtTheMovingEdge)
{
    CGUIImageParamLinearMeter* meter = MakeBar(true, 10, 0);
    CMultiBitmapLinearDrawer& track = meter->GetMeterGraphics().GetTrack();
    track.GetSelectedImages().SetImage(1, ColumnsImage(140, 10), nullptr);
    // Holds the meter at 100 pixels, so the 140-pixel selected image is 40 wider than the bar it
    // fills.
    meter->SetSize(Core::C2DSize(100, 10));
    param.SetValue(0.5);
    // The strip starts after the margin, at the image's column 10 + 40.
    EXPECT_EQ(Pixel(kX + 10, kY + 5), 50u << 16);
    // The same shift of 40 all along the strip: pixel 30 shows column 70. Red is the top byte of
    // the pixel, hence the 16-bit shift.
    EXPECT_EQ(Pixel(kX + 30, kY + 5), 70u << 16);
    // The margin is not shifted.
    EXPECT_EQ(Pixel(kX + 3, kY + 5), 3u << 16);
}

TEST_F(MetersTest, TheThumbSitsOnTheFirstUsablePixelAtZero)
{
    // A track of 50 x 8 with 2 pixels of margin before and 3 after; the 11 x 14 thumb is larger
    // than the track is thick, so it sticks out on all sides.
    CGUIImageParamLinearMeter* meter = MakeBar(true, 2, 3, 50, 8);
    auto& graphics = meter->GetMeterGraphics();
    graphics.GetThumb().SetImage(1, WidgetTest::SolidImage(11, 14, Core::CColor(250, 250, 250)), nullptr);
    // Fitted again because the thumb enlarges the natural size: 3 + 50 + 2 = 55 wide and 14 high.
    meter->FitToImages();
    // Centre 5, margin 2: the track moves 3 right; centred across: 3 down.
    EXPECT_EQ(graphics.GetTrackOffset(), Core::C2DPoint(3, 3));
    // At value 0 the thumb's centre is at 5, which is track pixel 2 after the offset of 3: the
    // first one past the margin.
    EXPECT_EQ(graphics.GetThumbPosition(), Core::C2DPoint(0, 0));
    // Overhangs: 3 at the start, 11 - 1 - 5 - 3 = 2 at the end.
    EXPECT_EQ(graphics.GetNaturalSize(), Core::C2DSize(55, 14));
    // The thumb then covers x from 44 to 54, ending on the last of the 55 columns.
    param.SetValue(1);
    // The last usable pixel, 50 - 3 - 1 = 46 in track pixels, 49 in the widget.
    EXPECT_EQ(graphics.GetThumbPosition().x + 5, 49);
    Save("linear-meter-thumb.png");
    // Row 1 lies above the track, which starts at row 3, so only the thumb can have painted this
    // pixel. The next one is left of the thumb and within the track.
    EXPECT_EQ(Pixel(kX + 49, kY + 1), 0xFAFAFAu);
    EXPECT_EQ(Pixel(kX + 10, kY + 5), WidgetTest::Rgb(kSelected));
}

TEST_F(MetersTest, AValueChangeRedrawsOnlyTheStripBetweenTheBoundaries)
{
    // Records each area the meter's graphics ask to redraw, in order.
    struct Areas : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        void Notify(const Core::C2DRectangle& area) override { seen.push_back(area); }
        std::vector<Core::C2DRectangle> seen;
    } areas;
    CGUIImageParamLinearMeter* meter = MakeBar(true, 0, 0, 200);
    // Set before the listener is attached, so that only the step from 0.2 to 0.3 is recorded: 0.2
    // x 200 = 40 and 0.3 x 200 = 60.
    param.SetValue(0.2);
    meter->GetMeterGraphics().GetRedrawEvent().AddListener(areas);
    param.SetValue(0.3);
    // An assertion that stops the test, because element 2 is read next.
    ASSERT_EQ(areas.seen.size(), 3u);
    // The thumb's old and new rectangles (empty here), then the 20 pixels between 40 and 60.
    EXPECT_EQ(areas.seen[2], Core::C2DRectangle(40, 0, 20, 10));
    // Down again: the same strip.
    param.SetValue(0.2);
    EXPECT_EQ(areas.seen.back(), Core::C2DRectangle(40, 0, 20, 10));
    // `areas` is local to the test body while the meter is still in the window, so it must not
    // stay registered.
    meter->GetMeterGraphics().GetRedrawEvent().RemoveListener(&areas);
}

TEST_F(MetersTest, DisabledMetersDrawTheirSecondImages)
{
    CGUIImageParamLinearMeter* bar = MakeBar(true, 0, 0);
    param.SetValue(0.5);
    // No margins here, so half of 100 pixels is exactly 50.
    EXPECT_EQ(SelectedSpan(true, 100), "0-50");
    EXPECT_FALSE(bar->IsMouseSensitive());
    bar->Enable(false);
    // The value is untouched by disabling: the same span is expected, only in the other colour.
    // Pixel 70 lies past it and shows the track.
    EXPECT_EQ(SelectedSpan(true, 100, kSelectedOff), "0-50");
    EXPECT_EQ(Pixel(kX + 70, kY + 5), WidgetTest::Rgb(kTrackOff));
    bar->Enable(true);
    EXPECT_EQ(Pixel(kX + 70, kY + 5), WidgetTest::Rgb(kTrack));
    // Without an orientation the meter is vertical.
    CCaptureParam other;
    // Never added to the window; only its default is read. It is declared after its parameter and
    // so destroyed before it.
    CGUIImageParamLinearMeter plain(&other);
    EXPECT_FALSE(plain.GetMeterGraphics().GetTrack().IsHorizontal());
}

TEST_F(MetersTest, TheFilmStripMeterRoundsToItsFrames)
{
    // Eleven frames make ten steps: 0.04 is 0.4 of a step and rounds to frame 0, 0.05 is half a
    // step and rounds up to 1. Values outside 0 to 1 end at the first or last frame, and reversal
    // swaps the ends.
    const struct
    {
        double value;
        bool reversed;
        int frame;
    } cases[] = {{0.5, false, 5}, {0.04, false, 0}, {0.05, false, 1}, {1.7, false, 10},
                 {-3, false, 0},  {0.0, true, 10},  {1.0, true, 0}};
    WidgetTest::SetUpParam(param, 2, 0, 1, 0, 0);
    auto* meter = new CGUIImageParamMeter(&param);
    meter->SetImagesCount(11);
    // Index 1 holds the enabled strip and index 0 the disabled one, both with the 11 frames set
    // above.
    meter->GetMeterGraphics().SetImage(1, WidgetTest::KnobStrip(11, 30, 1), nullptr);
    meter->GetMeterGraphics().SetImage(0, WidgetTest::KnobStrip(11, 30, 0), nullptr);
    Add(meter, kX, kY);
    EXPECT_FALSE(meter->IsMouseSensitive());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        meter->GetViewer().SetReverse(c.reversed);
        param.SetValue(c.value);
        EXPECT_EQ(meter->GetMeterGraphics().GetFilmStrip().GetFrameIndex(), c.frame);
        // Checks the painted frame as well as the index, so a strip drawn from the wrong offset is
        // noticed.
        EXPECT_EQ(Pixel(kX + 1, kY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(c.frame, 1)));
    }
    // The last cases left the viewer reversed.
    meter->GetViewer().SetReverse(false);
    param.SetValue(0.5);
    meter->Enable(false);
    EXPECT_EQ(meter->GetInactiveState().GetValue(), InactiveWidget::kInactive);
    // Still frame 5, now taken from the disabled strip.
    EXPECT_EQ(Pixel(kX + 1, kY + 1), WidgetTest::Rgb(WidgetTest::FrameColour(5, 0)));
    Save("image-meter-disabled.png");
}
