// The generic editor: a skin shown as a hosted plug-in's editor, connected to the plug-in once, at the
// size of its skin, and made by the plug-in action for plug-ins without an editor of their own.
#include "HostedSkin.h"

#include "WindowPicture.h"
#include "graphics/GuiPainting.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Window.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "pluginhost/GenericPluginEditor.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "serialization/NamedAttributes.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "tests/gui/GuiTestSupport.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/viewers/SkinTextElements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include <unistd.h>

namespace {

using namespace Tessik;
using Audio::PluginHost::CGenericPluginEditor;

// Checks the generic editor twice: driven directly with a plug-in, and made on demand by the
// plug-in action. Both tests share a fixture that writes a small skin to a temporary folder,
// installs the painters and element families the skin needs, and opens a plain parent window. The
// skin repeats one row per hosted parameter, so parameters must be added to a plug-in before an
// editor is connected to it. Window and folder go away again with the fixture.
class GenericPluginEditorTest : public ::testing::Test
{
protected:
    GenericPluginEditorTest()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_folder = std::filesystem::temp_directory_path() / ("generic_editor_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        skinPath = (m_folder / "generic.xml").string();
        // The hosted plug-in's name, then one row per parameter: its name and its value with the unit.
        std::ofstream(skinPath) << "<SKIN width='260' height='120' background_color='#306090' show_messages='false'>"
                                   "<COLUMN spacing='4'><TEXT value='$PLUGIN_NAME$' text_color='#ffffff'/>"
                                   "<REPEAT count='$PLUGIN_INPUT_PARAMS_COUNT$'><ROW spacing='6'>"
                                   "<PARAM_TEXT param_id='dsp.input$index$' content='{name}' width='80' "
                                   "text_color='#ffffff'/>"
                                   "<PARAM_TEXT param_id='dsp.input$index$' content='{value} {unit}' width='80' "
                                   "text_color='#ffffff'/></ROW></REPEAT></COLUMN></SKIN>";
        // The painters and the text elements, as the editor installs them.
        static std::once_flag once;
        // The fixture is constructed anew for each test, while the default vocabulary is shared by
        // the whole process, so the families are added to it only once.
        std::call_once(once, [] {
            Graphics::InstallGuiPainting();
            AppEngine::AddViewerElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
            AppEngine::AddControlElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
        });
        // Larger than the 260 by 120 skin, so a size taken from the parent would not pass for the
        // skin's own size.
        parent = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 400, 300);
    }
    ~GenericPluginEditorTest() override
    {
        Win::DestroyWindow(parent);
        std::filesystem::remove_all(m_folder);
    }

    std::string skinPath;
    Win::HWND parent = nullptr;

private:
    std::filesystem::path m_folder;
};

TEST_F(GenericPluginEditorTest, TheSkinOpensAtItsSizeAndScalesItself)
{
    // Declared before the editor, so the editor is destroyed first and does not outlive the
    // plug-in it is connected to.
    Tests::CParamsPlugin plugin(false);
    // Two parameters make the skin's REPEAT run twice, giving the identifiers dsp.input0 and
    // dsp.input1 that are looked up below.
    plugin.Add("Gain", 1, "dB").SetValue(0.5);
    plugin.Add("Pan", 1, "").SetValue(0.25);
    CGenericPluginEditor editor(&plugin, 1.0);
    editor.SetSkinPath(skinPath.c_str());
    EXPECT_TRUE(editor.GetSkinGUI().GetSkinChoice().IsGenericEditor());
    EXPECT_EQ(editor.GetSkinGUI().GetConnections().productInfo, plugin.GetProductInfo());
    ASSERT_TRUE(editor.GetEditor().Open(parent));
    Core::C2DSize size;
    editor.GetEditor().GetSize(size);
    EXPECT_EQ(size, Core::C2DSize(260, 120));
    // Each hosted parameter is in the skin, under the identifier the plug-in's own inputs have.
    AppEngine::ISkinModel& model = editor.GetSkinGUI().GetSkinWidget()->GetSkinData().GetModel();
    for (int i = 0; i < 2; ++i) {
        const auto* shown = AppEngine::LookupObject<DataModel::Objects::TIConstCaptureParam>(
            model.GetExposedObjects(), ("dsp.input" + std::to_string(i)).c_str(), false);
        // Fatal, because the next lines dereference the pointer; the index in the message tells
        // which parameter is absent.
        ASSERT_NE(shown, nullptr) << i;
        EXPECT_STREQ(shown->GetInfo().GetName(), plugin.Param(i).GetInfo().GetName());
        EXPECT_EQ(shown->GetValue(), plugin.Param(i).GetValue());
    }
    editor.GetEditor().Idle();
    Win::Injector::Pump();
    // The picture is saved for a person to look at; nothing compares it.
    std::cout << Tests::SaveWindowPicture(parent, "generic_editor.png") << "\n";
    EXPECT_TRUE(editor.GetEditor().SetScaleFactor(1.5));

    // The same plug-in again keeps the connection, and with it the open skin and its window (a reconnection
    // unloads both); none disconnects.
    const AppEngine::CGUISkinWidget* shown = editor.GetSkinGUI().GetSkinWidget();
    const void* window = editor.GetSkinGUI().GetWindow();
    // Both must exist before the reconnection, or the comparisons after it could pass with null on
    // each side.
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(window, nullptr);
    editor.ConnectPlugin(&plugin);
    EXPECT_EQ(editor.GetSkinGUI().GetSkinWidget(), shown);
    EXPECT_EQ(editor.GetSkinGUI().GetWindow(), window);
    EXPECT_EQ(editor.GetSkinGUI().GetConnections().productInfo, plugin.GetProductInfo());
    editor.GetEditor().Close();
    // Connecting null is how the editor is detached; afterwards no product information of the
    // plug-in may remain.
    editor.ConnectPlugin(nullptr);
    EXPECT_EQ(editor.GetSkinGUI().GetConnections().productInfo, nullptr);
}

TEST_F(GenericPluginEditorTest, ThePluginActionMakesOneForAPluginWithoutEditorUntilItGoes)
{
    Tests::CHostedSkin skin;
    DataModel::Objects::CCaptureParam rate;
    // The model stores a bare pointer to rate, and both actions are unbound before rate goes out
    // of scope.
    skin.model.AddParam("dsp.sample_rate", rate);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("plugin_property_id", "plugin");
    Audio::PluginHost::CLoadAudioPluginAction plain(attributes, nullptr, nullptr);
    plain.Bind(skin.model);
    // Neither the plug-in nor the attributes offer an editor at this point: CParamsPlugin returns
    // a null editor by default and no generic skin path is set.
    EXPECT_EQ(plain.GetHostedEditor().GetEditorView(*skin.plugin), nullptr);
    plain.Unbind();

    // The only attribute that differs between the two actions, so it alone accounts for the view
    // that appears below.
    attributes.SetValue("generic_editor_skin_path", skinPath.c_str());
    Audio::PluginHost::CLoadAudioPluginAction action(attributes, nullptr, nullptr);
    action.Bind(skin.model);
    Audio::Plugin::IPluginEditor* view = action.GetHostedEditor().GetEditorView(*skin.plugin);
    ASSERT_NE(view, nullptr);
    // A second request has to return the view already made, not build another editor.
    EXPECT_EQ(action.GetHostedEditor().GetEditorView(*skin.plugin), view);
    EXPECT_STREQ(action.GetHostedEditor().GetGenericEditor()->GetSkinGUI().GetSkinChoice().GetSkinFile(),
                 skinPath.c_str());
    // The generic editor is connected to the old plug-in, so it has to go when the property
    // changes to another one. The replacement has no editor either, yet none is made for it until
    // a view is requested.
    skin.Replace(new Tests::CParamsPlugin(false));
    EXPECT_EQ(action.GetHostedEditor().GetGenericEditor(), nullptr);
    action.Unbind();
}

} // namespace
