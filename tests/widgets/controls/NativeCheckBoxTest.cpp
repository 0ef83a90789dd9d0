// The check box over the layer's button: checked above one half of the parameter's positions, one
// gesture per click (mouse or Space) writing position 1 or 0, and the push-like look.
#include "NativeControlsTestSupport.h"

#include "platform/win/Controls.h"
#include "widgets/controls/NativeCheckBox.h"

using namespace ControlsTest;
using Tessik::DataModel::GUIWidgets::CGUISysParamCheckBox;

namespace {

// Each test makes its own parameter and box; Place puts the box on the fixture's host, which must
// already exist because the box becomes its child.
class NativeCheckBoxTest : public HostFixture
{
protected:
    void Place(CGUISysParamCheckBox& box)
    {
        box.SetPosition(Core::C2DPoint(10, 10));
        box.SetSize(Core::C2DSize(100, 20));
        box.SetText("Enabled");
        // A failed ASSERT here returns from Place only, so the calling test still runs on.
        ASSERT_TRUE(box.Create(&m_host));
    }
};

} // namespace

TEST_F(NativeCheckBoxTest, ShowsCheckedAboveOneHalf)
{
    const struct
    {
        int type;
        double value;
        bool checked;
    } cases[] = {
        {0, 1.0, true}, {0, 0.0, false}, {2, 0.5, false}, {2, 0.51, true}, {1, 3.0, true}, {1, 2.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        // Integers get the range 0 to 4, so 2.0 sits exactly on one half (unchecked) and 3.0 is
        // position 0.75 (checked).
        auto param = MakeParam(c.type, 0.0, c.type == 1 ? 4.0 : 1.0, c.value);
        CGUISysParamCheckBox box(param.get());
        Place(box);
        EXPECT_EQ(box.IsChecked(), c.checked);
        // And it follows the value.
        param->SetValue(c.checked ? 0.0 : param->GetInfo().GetMax());
        // The value just went to the opposite end of the range, so the state must flip without a
        // click.
        EXPECT_EQ(box.IsChecked(), !c.checked);
    }
    Core::C2DSize size;
    EXPECT_EQ(CGUISysParamCheckBox().GetSize(size), Core::C2DSize(13, 13));
}

TEST_F(NativeCheckBoxTest, EachClickIsOneGestureWritingOneOrZero)
{
    // 3.0 in 0 to 10 is position 0.3, hence unchecked; position 1 then reads back as 10.0, not
    // 1.0.
    auto param = MakeParam(2, 0.0, 10.0, 3.0);
    CaptureCounter gestures(*param);
    CGUISysParamCheckBox box(param.get());
    Place(box);
    EXPECT_FALSE(box.IsChecked());
    // Host coordinates: the box spans x 10 to 110 and y 10 to 30, so this point hits it.
    ClickAt(15, 20);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(param->GetValue(), 10.0);
    EXPECT_EQ(gestures.begin.count, 1);
    EXPECT_EQ(gestures.end.count, 1);
    ClickAt(15, 20);
    EXPECT_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(gestures.end.count, 2);
    // Space toggles through the control's own handling.
    Inject::TypeKey(Win::VK_SPACE);
    EXPECT_EQ(param->GetValue(), 10.0);
    EXPECT_EQ(gestures.begin.count, 3);
    EXPECT_EQ(gestures.end.count, 3);
    EXPECT_FALSE(param->IsCaptured());
    Save("native-check-box.png");
}

TEST_F(NativeCheckBoxTest, PushLikeChangesTheStyleOfAnExistingControl)
{
    auto param = MakeParam(0, 0.0, 1.0, 1.0);
    CGUISysParamCheckBox box(param.get());
    Place(box);
    // Asks for the handle on every call, so it also reads the window created after Destroy.
    const auto style = [&] { return Win::GetWindowLongW(box.GetWindowHandle(), Win::GWL_STYLE); };
    EXPECT_EQ(style() & Win::BS_PUSHLIKE, 0);
    // Button types are numbers sharing the low bits, not separate flags, so the mask must come
    // before the comparison.
    EXPECT_EQ(style() & Win::BS_TYPEMASK, static_cast<Win::LONG>(Win::BS_AUTOCHECKBOX));
    box.SetPushLike(true);
    EXPECT_EQ(style() & Win::BS_PUSHLIKE, static_cast<Win::LONG>(Win::BS_PUSHLIKE));
    Save("native-check-box-push-like.png");
    // Kept for the next control.
    box.Destroy();
    ASSERT_TRUE(box.Create(&m_host));
    EXPECT_EQ(style() & Win::BS_PUSHLIKE, static_cast<Win::LONG>(Win::BS_PUSHLIKE));
    EXPECT_TRUE(box.IsChecked());
}
