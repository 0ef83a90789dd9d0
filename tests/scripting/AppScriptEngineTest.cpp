// The application script engine: the script model of a dictionary, commands, declared classes, lookup by
// identifier and disconnection, over stand-in proxies.
#include "FakeObjectKinds.h"
#include "ScriptFixture.h"

#include "core/DynamicObjectsDictionary.h"
#include "scripting/ASAppScriptEngine.h"

#include <angelscript.h>

#include <memory>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using AngelScriptEngine::Test::CRecordingLog;
using AngelScriptEngine::Test::SwapQuotes;
using namespace AngelScript;

class AppScriptEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = SetScriptObjectKinds(&kinds);
        ASSERT_TRUE(engine.Init(nullptr));
    }
    void TearDown() override { SetScriptObjectKinds(m_previous); }

    void Add(const char* id, Runtime::IDynamicObject* object) { objects.AddObject(id, object, false); }

    // Model, then scripts: the loader's order.
    bool Load(const char* script)
    {
        EXPECT_TRUE(engine.PreCompileScriptModel(objects, &log));
        EXPECT_TRUE(engine.BuildScriptModel(objects, &log));
        if (script != nullptr && !engine.LoadScriptText("skin", SwapQuotes(script).c_str(), &log, 0))
            return false;
        return engine.CompileScripts(&log);
    }

    std::string Run(const char* text)
    {
        std::unique_ptr<Core::ICommand> command(engine.CreateScriptCommand(SwapQuotes(text).c_str(), nullptr, "run", 0));
        EXPECT_TRUE(engine.CompileScripts(&log)) << log.Joined();
        // Commands have no log of their own: what they print goes to the engine's.
        engine.GetEngine().SetMessageLog(&log);
        command->Execute();
        engine.GetEngine().SetMessageLog(nullptr);
        return log.Joined();
    }

    std::string GlobalType(const char* name)
    {
        asIScriptEngine* e = engine.GetEngine().GetEngine();
        const int index = e->GetGlobalPropertyIndexByName(name);
        int typeId = 0;
        if (index < 0 || e->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId) < 0)
            return "<none>";
        return e->GetTypeDeclaration(typeId, true);
    }

    CFakeObjectKinds kinds;
    CRecordingLog log;
    Runtime::CDynamicObjectsDictionary objects;
    CASAppScriptEngine engine;
    CValueObject gain{1}, freq{100}, q{2}, eqFreq{50}, eqQ{3}, deflt{7};

private:
    const IASScriptObjectKinds* m_previous = nullptr;
};

TEST_F(AppScriptEngineTest, DottedIdentifiersBecomeMembersOfAReusedGeneratedClass)
{
    Add("gain", &gain);
    Add("filter.freq", &freq);
    Add("filter.q", &q);
    Add("eq.freq", &eqFreq);
    Add("eq.q", &eqQ);
    ASSERT_TRUE(Load(nullptr)) << log.Joined();
    EXPECT_EQ(GlobalType("gain"), "Ts::Param");
    const std::string filterType = GlobalType("filter");
    EXPECT_EQ(filterType.rfind("Ts::_ObjectClass", 0), 0u) << filterType;
    EXPECT_EQ(GlobalType("eq"), filterType);
    Run("gain.value = filter.q.value * 2; filter.freq.value = eq.freq.value + eq.q.value;");
    EXPECT_EQ(gain.value, 4);
    EXPECT_EQ(freq.value, 53);
}

TEST_F(AppScriptEngineTest, ClassSignaturesListTheItemTypeThenTheMembers)
{
    EXPECT_EQ(CASAppScriptEngine::FormatClassSignature("Group", {{"Ts::Param", "freq"}, {"Ts::Param", "q"}}, ""),
              "Group{Ts::Param freq;Ts::Param q;}");
    EXPECT_EQ(CASAppScriptEngine::FormatClassSignature("Collection", {{"Ts::Param", "n"}}, "Ts::_ObjectClass2"),
              "Collection{Ts::_ObjectClass2[];Ts::Param n;}");
}

TEST_F(AppScriptEngineTest, DefaultIsReachedAsDefaultValueAndLookupFollowsTheTree)
{
    Add("filter.freq", &freq);
    Add("filter.default", &deflt);
    ASSERT_TRUE(Load("double Read(const string &in id) { ref@ r = getObjectById(id); if (r is null) return -1;"
                     " Ts::Param@ p = cast<Ts::Param>(r); return p is null ? -2.0 : p.value; }"))
        << log.Joined();
    // "default" is stored as "defaultValue", so the lookup by its own identifier finds nothing; an index
    // matches no member.
    EXPECT_EQ(Run("filter.defaultValue.value = filter.defaultValue.value + 1; print('' + Read('filter.freq'));"
                  "print('' + Read('filter.default')); print('' + Read('list[0].name')); print('' + Read('nothing'));"),
              "100\n-1\n-1\n-1\n");
    EXPECT_EQ(deflt.value, 8);
}

TEST_F(AppScriptEngineTest, ADeclaredClassKeepsItsFirstSignature)
{
    EXPECT_TRUE(engine.DeclareObjectClass("filter", "Filter"));
    EXPECT_FALSE(engine.DeclareObjectClass("filter", "Other"));
    EXPECT_TRUE(engine.DeclareObjectClass("eq", "Filter"));
    EXPECT_TRUE(engine.DeclareObjectClass("lp", "Filter"));
    // Declared in map order: eq first.
    Add("eq.freq", &freq);
    Add("eq.q", &q);
    Add("filter.freq", &eqFreq);
    Add("lp.freq", &eqQ);
    Add("lp.q", &gain);
    ASSERT_TRUE(Load("void Tune(Filter@ f) { f.freq.value = 1; }")) << log.Joined();
    EXPECT_EQ(GlobalType("eq"), "Filter");
    EXPECT_EQ(GlobalType("lp"), "Filter");
    EXPECT_EQ(GlobalType("filter").rfind("Ts::_ObjectClass", 0), 0u);
    int warnings = 0;
    for (const auto& e : log.entries)
    {
        if (e.type == Core::IMessageLog::Warning)
        {
            ++warnings;
            EXPECT_EQ(e.text, "filter is incompatible with previous definition of Filter:\n"
                              "Object{Ts::Param freq;}\nvs\nObject{Ts::Param freq;Ts::Param q;}");
        }
    }
    EXPECT_EQ(warnings, 1);
    Run("Tune(lp);");
    EXPECT_EQ(eqQ.value, 1);
}

TEST_F(AppScriptEngineTest, CommandsReplaceThisAsAWholeWordAndRunOnceCompiled)
{
    Add("Play", &gain);
    ASSERT_TRUE(engine.PreCompileScriptModel(objects, &log));
    ASSERT_TRUE(engine.BuildScriptModel(objects, &log));
    ASSERT_TRUE(engine.LoadScriptText("skin", "double thisValue = 5;", &log, 0));
    std::unique_ptr<Core::ICommand> command(
        engine.CreateScriptCommand("this.value = thisValue + this.value;", "Play", "skin.xml", 3));
    command->Execute();
    EXPECT_EQ(gain.value, 1);
    ASSERT_TRUE(engine.CompileScripts(&log)) << log.Joined();
    command->Execute();
    EXPECT_EQ(gain.value, 6);
}

TEST_F(AppScriptEngineTest, AFailedBuildIsNotBuiltAgain)
{
    ASSERT_TRUE(engine.LoadScriptText("skin", "void Broken( {", &log, 0));
    std::unique_ptr<Core::ICommand> command(engine.CreateScriptCommand("undefined_call();", nullptr, "skin.xml", 7));
    EXPECT_FALSE(engine.CompileScripts(&log));
    const std::size_t afterBuild = log.entries.size();
    EXPECT_GT(afterBuild, 0u);
    // The second call compiles the pending command against what the failed build left.
    EXPECT_FALSE(engine.CompileScripts(&log));
    ASSERT_GT(log.entries.size(), afterBuild);
    for (std::size_t i = afterBuild; i < log.entries.size(); ++i)
        EXPECT_NE(log.entries[i].text.find("skin.xml(8:"), std::string::npos) << log.entries[i].text;
    command->Execute();
}

TEST_F(AppScriptEngineTest, DisconnectLeavesDeadObjectsAndStopsScriptThreads)
{
    Add("gain", &gain);
    ASSERT_TRUE(Load("Ts::Param@ kept; Thread@ worker;"
                     "void Work() { Thread::ReceiveForever(); }"
                     "double ReadKept() { try { return kept.value; } catch { print(getExceptionInfo()); } return -1; }"))
        << log.Joined();
    Run("@kept = gain; @worker = Thread::CreateThread(Work); worker.run();");
    std::unique_ptr<AngelScriptEngine::IASScript> read(
        engine.GetEngine().CompileTypedFunction("return ReadKept();", asTYPEID_DOUBLE, &log));
    ASSERT_NE(read, nullptr);
    engine.Disconnect();
    double value = 0;
    EXPECT_TRUE(read->RunWithResult(&value, asTYPEID_DOUBLE, &log));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(log.entries.back().text, "Dead object access");
    std::unique_ptr<AngelScriptEngine::IASScript> running(
        engine.GetEngine().CompileTypedFunction("return worker.isRunning();", asTYPEID_BOOL, &log));
    bool isRunning = true;
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->RunWithResult(&isRunning, asTYPEID_BOOL, &log));
    EXPECT_FALSE(isRunning);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
