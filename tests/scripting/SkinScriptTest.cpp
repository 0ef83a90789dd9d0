// A skin model read with the application script engine installed: its SCRIPT sections and script actions run.
#include "ScriptFixture.h"

#include "scripting/ASAppScriptEngine.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using AngelScriptEngine::Test::CRecordingLog;

TEST(SkinScript, ScriptSectionsAndScriptActionsRunInALoadedSkin)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-script-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(path) << R"(<MODEL>
<SCRIPT script="int runs = 0; void Go(int step) { runs += step; }"/>
<ACTION id="play" type="Script" script="Go(2); Go(this_step);"/>
<SCRIPT script="int this_step = 3;"/>
</MODEL>)";
    CRecordingLog log;
    {
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
        // Without the pre-pass every name counts as used.
        ASSERT_TRUE(factory.ParseModel(path.string().c_str(), false)) << log.Joined();
        auto* engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(engine, nullptr);
        Runtime::IDynamicObject* object = model.GetObjects().GetObject("play");
        ASSERT_NE(object, nullptr);
        auto* action = Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*object);
        ASSERT_NE(action, nullptr);
        action->Execute();
        action->Execute();
        char* runs = nullptr;
        ASSERT_TRUE(engine->GetEngine().EvaluateToString("return \"\" + runs;", runs, &log)) << log.Joined();
        EXPECT_STREQ(runs, "10");
        delete[] runs;
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
