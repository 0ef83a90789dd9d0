// The pad elements loaded from short skins: their axis bindings, the warning of a pad bound to nothing, the
// switched-off axes of a joystick, the scaled and unscaled sizes, the pixel-range objects, and a scratch pad
// dragged by the injected mouse.
#include "../SkinElementsFixture.h"

#include "widgets/controls/InvisibleParamPad.h"
#include "widgets/controls/ParamJoystick.h"
#include "widgets/controls/ScratchPad.h"
#include "widgets/controls/SkinPadElements.h"

#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::Testing;
using namespace Tessik::DataModel::GUIWidgets;

namespace {

// The block is a complete MODEL element, so it has to stand ahead of the pads that name its ids.
// Both px and py run from 0 to 1 and start at 0, so a drag's share of the pixel range reads
// directly as the parameter's value.
const char* const kParams = "<MODEL><PARAM id='px' min='0' max='1' default='0'/><PARAM id='py' min='0' max='1' "
                            "default='0'/><PARAM id='pz' min='0' max='10' default='5'/></MODEL>";

class SkinPadElementsTest : public CSkinElementsFixture
{
protected:
    SkinPadElementsTest()
    {
        AppEngine::AddPadElementFamilies(vocabulary);
        MakeFactory(vocabulary);
    }
    bool LoadPads(const std::string& content) { return Load(kParams + content); }
    // The index counts built widgets in skin order. A USE element takes no index, so in the sizes
    // test the pad that follows one is child 0.
    template <class Widget>
    Widget& Built(size_t index)
    {
        auto* built = dynamic_cast<Widget*>(&Child(index));
        EXPECT_NE(built, nullptr) << index;
        return *built;
    }
    DataModel::Objects::TICaptureParam* Param(const char* id)
    {
        return AppEngine::GetParam(Model().GetExposedObjects(), id, false);
    }
    std::vector<std::string> Warnings() const { return log.Texts(Core::IMessageLog::Warning); }
};

TEST_F(SkinPadElementsTest, PadsBindTheirAxesAndWarnWhenBoundToNothing)
{
    ASSERT_TRUE(LoadPads("<XYZ_PARAM_SCRATCH_PAD/>"
                         "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='px'/>"
                         "<XYZ_PARAM_CLICK_PAD x_param_id='px' y_param_id='py' z_param_id='pz' y_enabled='false' "
                         "reset_modifier_key='ctrl' mouse_wheel_end_capture_delay_ms='50' y_reverse='true'/>"
                         "<XYZ_PARAM_SCRATCH_PAD y_param_id='py'/>"));
    // The whole list is compared, so exactly one warning may appear: a single bound axis, as on
    // the joystick and the last pad, is enough to prevent it.
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{"XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"});

    auto& joystick = Built<CGUIImageParamJoystick>(1);
    EXPECT_EQ(joystick.GetXBinding().GetParam(), Param("px"));
    EXPECT_TRUE(joystick.GetXBinding().IsEnabled());
    // Unlike the scratch pad below, a joystick switches off each axis that has no parameter; here
    // only x has one.
    EXPECT_FALSE(joystick.GetYBinding().IsEnabled());
    EXPECT_FALSE(joystick.GetZBinding().IsEnabled());
    EXPECT_FALSE(joystick.GetMouseControl().IsZEnabled());
    // The skin sets neither attribute for this joystick, so Alt and 200 ms are the defaults. The
    // click pad overrides both.
    EXPECT_EQ(joystick.GetMouseControl().GetResetModifierKey(), GUI::kKeyAlt);
    EXPECT_EQ(joystick.GetMouseControl().GetWheelEndCaptureDelay(), 200);

    auto& click = Built<CGUIInvisibleParamPad>(2);
    EXPECT_EQ(click.GetZBinding().GetParam(), Param("pz"));
    EXPECT_TRUE(click.GetMouseControl().IsZEnabled());
    // Here y does have a parameter, but y_enabled='false' still switches the axis off. The reverse
    // flag is kept independently of that.
    EXPECT_FALSE(click.GetYBinding().IsEnabled());
    EXPECT_TRUE(click.GetYBinding().IsReverse());
    EXPECT_EQ(click.GetMouseControl().GetResetModifierKey(), GUI::kKeyControl);
    EXPECT_EQ(click.GetMouseControl().GetWheelEndCaptureDelay(), 50);

    // A scratch pad leaves its absent axes enabled; only Z handling goes with a missing Z.
    auto& scratch = Built<CParamScratchPad>(3);
    EXPECT_EQ(scratch.GetYBinding().GetParam(), Param("py"));
    EXPECT_TRUE(scratch.GetXBinding().IsEnabled());
    EXPECT_FALSE(scratch.GetMouseControl().IsZEnabled());
}

TEST_F(SkinPadElementsTest, SizesFollowTheScaleWhereTheyShould)
{
    ASSERT_TRUE(LoadPads("<USE ids='s.x_pixel_range;s.z_pixel_range'/>"
                         "<XYZ_PARAM_SCRATCH_PAD id='s' x_param_id='px' x_pixel_range='100' scaling='2'/>"
                         "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='px' thumb_width='20' thumb_height='10' "
                         "h_margin='20' margin='3' scaling='2'/>"));
    auto& pad = Built<CParamScratchPad>(0);
    // The skin's 100 pixels times the scaling of 2 give 200, and the published object reports the
    // same scaled figure.
    EXPECT_EQ(pad.GetXPixelRange(), 200);
    EXPECT_DOUBLE_EQ(Value("s.x_pixel_range"), 200);
    EXPECT_DOUBLE_EQ(Value("s.z_pixel_range"), 40);
    // The USE element names only the x and z ranges, so no object is published for y.
    EXPECT_FALSE(Exists("s.y_pixel_range"));
    // A value written through the object reaches the pad as it is: 50 stays 50 and is not doubled
    // by the scaling.
    Param("s.x_pixel_range")->SetValue(50);
    EXPECT_EQ(pad.GetXPixelRange(), 50);

    CImageJoystickGraphics& thumb = Built<CGUIImageParamJoystick>(1).GetJoystickGraphics();
    // The thumb keeps its 20 x 10 size despite the scaling, while the margins double. The specific
    // h_margin wins over margin horizontally (20 to 40), and margin supplies the vertical one (3
    // to 6).
    EXPECT_EQ(thumb.GetHandleBoxSize(), Core::C2DSize(20, 10));
    EXPECT_EQ(thumb.GetHorizontalMargin(), 40);
    EXPECT_EQ(thumb.GetVerticalMargin(), 6);
}

TEST_F(SkinPadElementsTest, DraggingAScratchPadMovesItsParameters)
{
    ASSERT_TRUE(LoadPads("<XYZ_PARAM_SCRATCH_PAD x_param_id='px' y_param_id='py' x_pixel_range='40' "
                         "y_pixel_range='20' width='40' height='40'/>"));
    Show();
    // The 40 x 40 pad is centred in the 120 x 80 root.
    const int x = kLeft + 60, y = kTop + 40;
    Inject::MoveMouse(x, y);
    Inject::PressButton(Win::Detail::MouseButton::Left);
    EXPECT_TRUE(Built<CParamScratchPad>(0).GetState().IsPushed());
    Inject::MoveMouse(x + 10, y - 5);
    // The value follows the distance from the press point, not the position within the pad. Moving
    // 10 of 40 pixels right adds 0.25 to px, and moving 5 of 20 pixels up adds 0.25 to py, since
    // upward movement raises y.
    EXPECT_DOUBLE_EQ(Value("px"), 0.25);
    EXPECT_DOUBLE_EQ(Value("py"), 0.25);
    Inject::ReleaseButton(Win::Detail::MouseButton::Left);
    EXPECT_FALSE(Built<CParamScratchPad>(0).GetState().IsPushed());
}

} // namespace
