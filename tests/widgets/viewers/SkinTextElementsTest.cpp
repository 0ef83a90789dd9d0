// TEXT loaded from skins: a fixed text or the named string, with the element's font and colours.
#include "../SkinElementsFixture.h"

#include "graphics/LightWidgets.h"
#include "widgets/viewers/SkinTextElements.h"
#include "widgets/viewers/StringViewer.h"

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

class SkinTextElementsTest : public CSkinElementsFixture
{
protected:
    SkinTextElementsTest()
    {
        AppEngine::AddViewerElementFamilies(vocabulary);
        MakeFactory(vocabulary);
    }
};

TEST_F(SkinTextElementsTest, TextShowsTheStringOverItsValue)
{
    ASSERT_TRUE(Load("<MODEL><STRING id='s' default='from the model'/></MODEL>"
                     "<COLUMN font_size='20' text_color='#336699'>"
                     "<TEXT value='fixed' font_weight='bold'/><TEXT value='ignored' string_id='s'/></COLUMN>"));
    auto* fixed = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(&Child(0));
    ASSERT_NE(fixed, nullptr);
    EXPECT_STREQ(fixed->text.GetValue(), "fixed");
    EXPECT_EQ(fixed->textDrawer.GetFont().GetFont().GetWeight(), 700);
    EXPECT_EQ(fixed->textDrawer.GetFont().GetFont().GetSize(), 20);
    Core::CColor color;
    EXPECT_EQ(fixed->textDrawer.GetTextColor(color), Core::CColor(0x33, 0x66, 0x99));

    auto* viewer = dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(&Child(1));
    ASSERT_NE(viewer, nullptr);
    EXPECT_STREQ(viewer->GetBinding().GetValue(), "from the model");
    EXPECT_EQ(viewer->GetTextDrawer().GetFont().GetFont().GetWeight(), 400);
    // The text's own size, not the root's.
    EXPECT_GT(GUI::SizeOfLight(*viewer).width, 60);
    EXPECT_LT(GUI::SizeOfLight(*viewer).width, 300);
}

} // namespace
