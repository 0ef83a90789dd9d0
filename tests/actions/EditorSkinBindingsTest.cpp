// The editor's skin, with the vocabulary the plug-in installs at start-up: a meter on a read-only parameter of the
// skin loads and follows it, and an edit in a text field is a gesture of the whole skin that marks the preset
// modified.
#include "tests/plugin-ui/SkinGUIFixture.h"

#include "actions/GUIActions.h"
#include "graphics/GuiPainting.h"
#include "platform/win/Input.h"
#include "plugin-ui/PluginUIStartup.h"
#include "skin/model/SkinModelFactory.h"

namespace {

namespace AppEngine = Tessik::AppEngine;

// The fixture's plain skin is not needed here.
[[maybe_unused]] std::string (*const kPlainSkin)(int, int) = &Skin;

class EditorSkinBindingsTest : public AudioPluginSkinGUITest
{
protected:
    // The families the plug-in's start-up gives the default vocabulary (with the GUI action types, as the
    // deliverable adds them), without the X11 back end that the start-up also installs.
    EditorSkinBindingsTest()
    {
        static const bool installed = [] {
            Tessik::Graphics::InstallGuiPainting();
            Plugin::AddSkinElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
            AppEngine::GUIActions::AddGUIActionTypes(AppEngine::CSkinUIVocabulary::GetDefault());
            return true;
        }();
        (void)installed;
    }
    AppEngine::ISkinModel& Model() { return gui->GetSkinWidget()->GetSkinData().GetModel(); }
    double Value(const char* id)
    {
        auto* param = AppEngine::GetConstParam(Model().GetExposedObjects(), id, false);
        EXPECT_NE(param, nullptr) << id;
        return param != nullptr ? param->GetValue() : -1;
    }
};

TEST_F(EditorSkinBindingsTest, AMeterOnTheLoadedStateLoadsAndFollowsIt)
{
    Write("Skins/default.xml", "<SKIN width='100' height='50' show_messages='true'><COLUMN>"
                               "<IMAGE_PARAM_METER id='m' param_id='window.loaded' width='10' height='10'/>"
                               "<PARAM_TEXT param_id='m.value'/></COLUMN></SKIN>");
    Connect();
    ASSERT_TRUE(gui->Open(parent));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ(Value("m.value"), 1);
    gui->Close();
    EXPECT_EQ(Value("m.value"), 0);
    ASSERT_TRUE(gui->Open(parent));
    EXPECT_EQ(Value("m.value"), 1);
}

TEST_F(EditorSkinBindingsTest, ATextFieldEditCapturesTheSkinAndMarksThePresetModified)
{
    Write("Skins/default.xml", "<SKIN width='100' height='50' show_messages='true'>"
                               "<MODEL><STRING id='s' default='untitled'/><PERSISTENT_OBJECTS object_ids='s'/></MODEL>"
                               "<COLUMN>"
                               "<TEXT_FIELD string_id='s' width='80' height='20'/></COLUMN></SKIN>");
    Connect();
    // The second host window is the one on top, where the pointer lands.
    ASSERT_TRUE(gui->Open(other));
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    AppEngine::CGUISkinWidget& skin = *gui->GetSkinWidget();
    auto* string = AppEngine::GetString(Model().GetExposedObjects(), "s", false);
    ASSERT_NE(string, nullptr);
    // A change that no gesture makes leaves the preset as it was.
    string->SetValue("typed");
    Pump();
    EXPECT_FALSE(gui->GetModifiedTracking().IsModified());
    EXPECT_GT(skin.GetChangeCount(), 0);

    CCounter began, ended;
    skin.GetSkinData().GetBeginCaptureEvent().AddListener(&began);
    skin.GetSkinData().GetEndCaptureEvent().AddListener(&ended);
    // A click on the field (in the middle of the skin) opens its editor: the gesture lasts until the text is
    // entered.
    Win::Injector::Click(50, 25);
    EXPECT_TRUE(skin.GetSkinData().IsCaptured());
    EXPECT_EQ(skin.GetChangeCount(), 0) << "reset when the gesture began";
    Win::Injector::TypeText("mine");
    Win::Injector::TypeKey(Win::VK_RETURN);
    Pump();
    EXPECT_STREQ(string->GetValue(), "mine");
    EXPECT_GE(began.count, 1);
    EXPECT_EQ(ended.count, began.count);
    EXPECT_FALSE(skin.GetSkinData().IsCaptured());
    EXPECT_TRUE(gui->GetModifiedTracking().IsModified());
    skin.GetSkinData().GetBeginCaptureEvent().RemoveListener(&began);
    skin.GetSkinData().GetEndCaptureEvent().RemoveListener(&ended);
}

} // namespace
