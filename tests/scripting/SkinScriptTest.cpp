// A skin model read with the application script engine installed: its SCRIPT sections and script actions run.
#include "ScriptFixture.h"

#include "datamodel/CaptureObjectIds.h"
#include "scripting/ASAppScriptEngine.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/ParserElementHandler.h"
#include "skin/parser/SkinParser.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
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

TEST(SkinScript, ScriptsReachTheSkinsModelObjectsThroughProxies)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-proxies-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(path) << R"(<MODEL>
<PARAM id="filter.freq" min="0" max="1000" default="100"/>
<STRING id="title" default="ab"/>
<ACTION id="tune" type="Script" requires="filter.freq;title" script="filter.freq *= 2; title += &quot;!&quot;;"/>
</MODEL>)";
    CRecordingLog log;
    {
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
        ASSERT_TRUE(factory.ParseModel(path.string().c_str(), false)) << log.Joined();
        Runtime::IDynamicObject* tune = model.GetObjects().GetObject("tune");
        Runtime::IDynamicObject* freq = model.GetObjects().GetObject("filter.freq");
        Runtime::IDynamicObject* title = model.GetObjects().GetObject("title");
        ASSERT_TRUE(tune != nullptr && freq != nullptr && title != nullptr) << log.Joined();
        Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*tune)->Execute();
        EXPECT_EQ(Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureParam>(*freq)->GetValue(), 200)
            << log.Joined();
        EXPECT_STREQ(Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureString>(*title)->GetValue(), "ab!");
    }
    std::filesystem::remove(path);
}

// Reads one attribute of every element of a tag.
class CAttributeProbe : public AppEngine::ElementStartCommand
{
public:
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        const char* value = attributes.GetValue("v");
        values.push_back(value != nullptr ? value : "<none>");
        return true;
    }
    std::vector<std::string> values;
};

TEST(SkinScript, ThePreprocessorEvaluatesScriptVariablesWithItsBuildTimeScripts)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string name = "skin-build-" + std::to_string(::getpid()) + ".as";
    std::ofstream(folder / name) << "string Twice(const string &in s) { return s + s; }";
    CRecordingLog log;
    AppEngine::CSkinParser parser(log);
    auto* probe = new CAttributeProbe();
    parser.RegisterElementHandler("A", probe);
    parser.SetRootElementName("SKIN");
    parser.SetCurrentFolder((folder.string() + "/").c_str());
    const std::string document = "<SKIN build_time_script_include=\"" + name +
                                 "\"><VARIABLE id=\"s\" script=\"return Twice(&quot;ab&quot;);\"/>"
                                 "<A v=\"$s$\"/></SKIN>";
    EXPECT_TRUE(parser.ParseString(document.c_str())) << log.Joined();
    EXPECT_EQ(probe->values, std::vector<std::string>{"abab"}) << log.Joined();
    std::filesystem::remove(folder / name);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
