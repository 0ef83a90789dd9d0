// The plug-in's instance model inside the plug-in state: saved under "model", restored with it, and returned
// to its defaults by a complete state that lacks it.
#include "../plugin/InternalsFixture.h"
#include "plugin-ui/AudioPluginModel.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"

namespace {

using namespace StateTesting;
using Tessik::DataModel::Objects::TICaptureParam;

TEST(AudioPluginModelState, TheInstanceModelTravelsWithThePluginState)
{
    CPresetFolders folders;
    folders.settings.Paths().model = folders.tree.Path("model.model");
    std::ofstream(folders.settings.Paths().model)
        << R"(<MODEL id="extra"><PARAM id="depth" min="0" max="10" default="2" persistent="true"/></MODEL>)";
    CInstance instance(folders.settings, 2, &Tessik::Audio::Plugin::CAudioPluginModel::Create);
    Tessik::AppEngine::ISkinModel* model = instance.internals->GetEditorLink().GetModel().GetModel();
    ASSERT_NE(model, nullptr);
    auto* depth = Tessik::AppEngine::LookupObject<TICaptureParam>(model->GetExposedObjects(), "depth", false);
    ASSERT_NE(depth, nullptr);

    depth->SetValue(7);
    const std::string chunk = instance.Save();
    EXPECT_NE(chunk.find("<model>"), std::string::npos) << chunk;
    EXPECT_NE(chunk.find("<extra"), std::string::npos) << chunk;
    depth->SetValue(3);
    ASSERT_TRUE(instance.Restore(chunk));
    EXPECT_DOUBLE_EQ(depth->GetValue(), 7);
    EXPECT_TRUE(instance.internals->GetEditorLink().GetModel().IsEnabled());

    // A preset written without the model (an older one) gives the model its defaults.
    ASSERT_TRUE(instance.Restore(R"(<Preset version="4"/>)", "Preset"));
    EXPECT_DOUBLE_EQ(depth->GetValue(), 2);
}

} // namespace
