// TEXT loaded from skins: a fixed text or the named string, with the element's font and colours; LOAD_FONT.
#include "../SkinElementsFixture.h"

#include "core/WideStringBuffer.h"
#include "graphics/LightWidgets.h"
#include "platform/win/FontResources.h"
#include "widgets/viewers/SkinTextElements.h"
#include "widgets/viewers/StringViewer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// LOAD_FONT: a missing attribute or file is an error unless the element says "ignore_missing" exactly "true";
// a file loaded twice is registered once and stays usable.
TEST_F(SkinTextElementsTest, LoadFontRegistersTheFileOrSaysWhyNot)
{
    const std::string folder = ::testing::TempDir() + "skin-fonts/";
    std::filesystem::create_directories(folder);
    const std::string font = folder + "skin.ttf";
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", font,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string missing = folder + "missing.ttf";
    struct Case
    {
        std::string element;
        bool loads;
        std::string error;
    };
    const Case cases[] = {
        {"<LOAD_FONT/>", false, "Cannot load font. \"file\" attribute missing."},
        {"<LOAD_FONT file='" + missing + "'/>", false, "Could not load font " + missing},
        {"<LOAD_FONT file='" + missing + "' ignore_missing='1'/>", false, "Could not load font " + missing},
        {"<LOAD_FONT file='" + missing + "' ignore_missing='true'/>", true, ""},
        {"<LOAD_FONT file='" + font + "'/><LOAD_FONT file='" + font + "'/>", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        log.lines.clear();
        Unload();
        MakeFactory(vocabulary);
        EXPECT_EQ(LoadString("<SKIN>" + c.element + "</SKIN>"), c.loads);
        const std::vector<std::string> errors = log.Texts(Core::IMessageLog::Error);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), c.error), c.error.empty() ? 0 : 1);
    }
    // The skin keeps each file it registered, for its data to unregister when it is cleared.
    EXPECT_EQ(widget.skinUI.fontFiles, (std::vector<std::string>{font, font}));
    // The registration is the process's: a second file-removal finds nothing left.
    System::CWideStringBuffer wide;
    EXPECT_TRUE(Win::RemoveFontResourceExW(wide.ToWide(font.c_str()), Win::FR_PRIVATE, nullptr));
    EXPECT_FALSE(Win::RemoveFontResourceExW(wide.ToWide(font.c_str()), Win::FR_PRIVATE, nullptr));
    std::filesystem::remove_all(folder);
}

} // namespace
