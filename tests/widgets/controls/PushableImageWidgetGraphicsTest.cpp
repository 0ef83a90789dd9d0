// Button graphics show the image of the widget's state, sized to the largest state image, and redraw only
// when the state's image slot changes.
#include "widgets/controls/PushableImageWidgetGraphics.h"
#include "tests/graphics/SurfaceFixture.h"
#include "widgets/TestImages.h"

#include <gtest/gtest.h>

using namespace Tessik;
using DataModel::GUIWidgets::CPushableImageWidgetGraphics;
using DataModel::GUIWidgets::CPushableWidgetState;
namespace State = DataModel::GUIWidgets::PushableWidget;

TEST(PushableImageWidgetGraphicsTest, ShowsTheImageOfTheState)
{
    GUI::LightWidgets::CGraphicsLightWidget widget(new Graphics::C2DEmptyGraphics(true, true), true);
    CPushableWidgetState state(widget);
    CPushableImageWidgetGraphics graphics(state);
    // The two images differ in both directions, so the expected size takes its width from one and
    // its height from the other: 12 by 10.
    graphics.SetImage(State::kNormal, WidgetTest::SolidImage(12, 8, Core::CColor(0, 0, 255)), nullptr);
    graphics.SetImage(State::kPushed, WidgetTest::SolidImage(10, 10, Core::CColor(255, 0, 0)), nullptr);
    graphics.UpdateSize();
    Core::C2DSize size;
    EXPECT_EQ(graphics.GetSize(size), Core::C2DSize(12, 10));
    struct Counter : Core::TIArgNotify<const Core::C2DRectangle&>
    {
        void Notify(const Core::C2DRectangle&) override { ++count; }
        int count = 0;
    } redraws;
    graphics.GetRedrawEvent().AddListener(redraws);

    // The redraw counts add up over the steps. A disabled widget shows its empty slot even while
    // pushed, and enabling it again brings back the pushed image, which is the third redraw.
    const struct
    {
        bool enabled;
        bool pushed;
        unsigned red;
        unsigned blue;
        int redraws;
    } steps[] = {{true, false, 0, 255, 0}, {true, true, 255, 0, 1}, {false, true, 0, 0, 2}, {true, true, 255, 0, 3}};
    for (const auto& s : steps) {
        widget.Enable(s.enabled);
        state.SetPushed(s.pushed);
        // A new surface for each step keeps the pixels of the step before out of the check. Point
        // (1, 1) is covered by both images, whether they are drawn from the corner or centred.
        Tests::CImageSurface surface(12, 10);
        graphics.Draw(*surface.surface);
        EXPECT_EQ(surface.Red(1, 1), s.red) << s.enabled << s.pushed;
        EXPECT_EQ(surface.Blue(1, 1), s.blue) << s.enabled << s.pushed;
        EXPECT_EQ(redraws.count, s.redraws) << s.enabled << s.pushed;
    }
    // The disabled slot is empty: no hit there either.
    widget.Enable(false);
    EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(1, 1)));
    // The listener is declared after the graphics and is destroyed first, so it must be removed
    // here.
    graphics.GetRedrawEvent().RemoveListener(&redraws);
}
