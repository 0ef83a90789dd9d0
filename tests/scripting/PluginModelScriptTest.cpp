// A model file loaded as the plug-in loads its cached models, with the model hook the deliverables install:
// its scripts and script actions run; with the plug-in's empty hook the file does not load.
#include "ScriptFixture.h"

#include "datamodel/CaptureObjectIds.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "scripting/ASAppScriptEngine.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/model/SkinModelFile.h"
#include "skin/parser/SkinModel.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using AngelScriptEngine::Test::CRecordingLog;

TEST(PluginModelScript, TheDeliverablesModelHookGivesTheLoadedModelItsScripts)
{
    // The process id keeps test runs at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("plugin-model-" + std::to_string(::getpid()) + ".model");
    // The stream is a temporary, so the file is closed, and its text written out, at the end of
    // this statement, before anything loads it.
    std::ofstream(path) << R"(<MODEL>
<EXPOSED_OBJECTS object_ids="gain;twice"/>
<PARAM id="gain" min="0" max="10" default="1"/>
<SCRIPT script="void Twice() { gain = gain * 2; }"/>
<ACTION id="twice" type="Script" requires="gain" script="Twice();"/>
</MODEL>)";
    {
        CRecordingLog log;
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        // The hook passed here is the one difference from the second load below.
        ASSERT_TRUE(AppEngine::LoadSkinModelFile(path.string().c_str(), model, log, &InstallAppScriptEngine))
            << log.Joined();
        auto* gain =
            AppEngine::LookupObject<DataModel::Objects::TICaptureParam>(model.GetExposedObjects(), "gain", false);
        auto* twice =
            AppEngine::LookupObject<DataModel::Objects::IConstAction>(model.GetExposedObjects(), "twice", false);
        // Both lookups may give null, so this stops the test before either pointer is used.
        ASSERT_TRUE(gain != nullptr && twice != nullptr) << log.Joined();
        twice->Execute();
        twice->Execute();
        // The default of 1 is doubled by each run of the action: 1, 2, 4. This shows that the
        // script reads and writes the real parameter.
        EXPECT_EQ(gain->GetValue(), 4) << log.Joined();
    }
    // A fresh model and log, so that the message searched for can only come from this load.
    CRecordingLog log;
    AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
    EXPECT_FALSE(AppEngine::LoadSkinModelFile(path.string().c_str(), model, log, &Audio::Plugin::NoModelHook));
    EXPECT_NE(log.Joined().find("SCRIPT: current engine does not supports scripts."), std::string::npos)
        << log.Joined();
    std::filesystem::remove(path);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
