// Popup menus declared in skins: where menus and items may stand, the ".Popup" action and the link-time
// lookups of the items' actions and tick parameters.
#include "../SkinElementsFixture.h"

#include "widgets/controls/SkinControlElements.h"

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

class SkinMenuElementsTest : public CSkinElementsFixture
{
protected:
    SkinMenuElementsTest()
    {
        AppEngine::AddControlElementFamilies(vocabulary);
        MakeFactory(vocabulary);
    }
};

TEST_F(SkinMenuElementsTest, MenusLinkTheirItemsAndPublishTheirPopup)
{
    ASSERT_TRUE(Load(
        "<MODEL><ACTION id='a' type='Sequence' action_ids='a' name='Reset all'/><PARAM id='on' type='boolean'/></MODEL>"
        "<USE ids='m.Popup;m.item_selected'/>"
        "<POPUP_MENU id='m' name='Show Menu'><MENU_ITEM action_id='a'/><MENU_SEPARATOR/>"
        "<MENU_ITEM name='More' checked_param_id='on'><MENU_ITEM name='One' checked_param_id='on'/>"
        "</MENU_ITEM></POPUP_MENU>"));
    auto* popup = AppEngine::GetAction(Model().GetExposedObjects(), "m.Popup", false);
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetInfo().GetName(), "Show Menu");
    EXPECT_TRUE(Exists("m.item_selected"));
    // Without a window to show over, the popup shows nothing and returns.
    popup->Execute();
    // Toggling the tick parameter after the link is harmless.
    AppEngine::GetParam(Model().GetExposedObjects(), "on", false)->SetValue(1);
}

TEST_F(SkinMenuElementsTest, MisplacedMenusAndMissingObjectsAreReported)
{
    const struct
    {
        const char* skin;
        std::vector<std::string> errors;
    } cases[] = {
        {"<POPUP_MENU><POPUP_MENU/></POPUP_MENU>", {"Cannot instantiate a popup menu within another"}},
        {"<MENU_ITEM name='x'/>", {"Cannot instantiate a menu item outside of a menu"}},
        {"<MENU_SEPARATOR/>", {"Cannot instantiate a menu item outside of a menu"}},
        {"<MODEL><STRING id='s'/></MODEL><POPUP_MENU><MENU_ITEM action_id='nope'/>"
         "<MENU_ITEM name='t' checked_param_id='s'/></POPUP_MENU>",
         {"nope: Unknown identifier (object does not exist).",
          "s: Unknown read only parameter identifier (wrong object type)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        Unload();
        log.lines.clear();
        MakeFactory(vocabulary);
        EXPECT_FALSE(LoadString(std::string("<SKIN>") + c.skin + "</SKIN>"));
        std::vector<std::string> errors = log.Texts(Core::IMessageLog::Error);
        errors.resize(std::min(errors.size(), c.errors.size()));
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace
