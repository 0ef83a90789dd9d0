// The application script engine: the script model of a dictionary, commands, declared classes, lookup by
// identifier and disconnection, over stand-in proxies.
#include "AppScriptFixture.h"

#include "scripting/ASCommand.h"

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using namespace AngelScript;

// The part before the dot becomes a global object and the part after it a member. "filter" and
// "eq" both hold freq and q of the same type, so they share one generated class, while the
// undotted "gain" stays a plain Ts::Param.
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
    // With the fixture's start values, gain becomes 2 * 2 = 4 and filter.freq becomes 50 + 3 = 53.
    Run("gain.value = filter.q.value * 2; filter.freq.value = eq.freq.value + eq.q.value;");
    EXPECT_EQ(gain.value, 4);
    EXPECT_EQ(freq.value, 53);
}

TEST_F(AppScriptEngineTest, ClassSignaturesListTheItemTypeThenTheMembers)
{
    // An empty item type leaves out the leading "[]" entry, so a plain group lists its members
    // alone.
    EXPECT_EQ(CASAppScriptEngine::FormatClassSignature("Group", {{"Ts::Param", "freq"}, {"Ts::Param", "q"}}, ""),
              "Group{Ts::Param freq;Ts::Param q;}");
    EXPECT_EQ(CASAppScriptEngine::FormatClassSignature("Collection", {{"Ts::Param", "n"}}, "Ts::_ObjectClass2"),
              "Collection{Ts::_ObjectClass2[];Ts::Param n;}");
}

TEST_F(AppScriptEngineTest, DefaultIsReachedAsDefaultValueAndLookupFollowsTheTree)
{
    Add("filter.freq", &freq);
    Add("filter.default", &deflt);
    // Read tells its failures apart: -1 when the lookup finds nothing, -2 when it finds something
    // other than a Ts::Param.
    ASSERT_TRUE(Load("double Read(const string &in id) { ref@ r = getObjectById(id); if (r is null) return -1;"
                     " Ts::Param@ p = cast<Ts::Param>(r); return p is null ? -2.0 : p.value; }"))
        << log.Joined();
    // "default" is stored as "defaultValue", so the lookup by its own identifier finds nothing; an index
    // matches no member.
    EXPECT_EQ(Run("filter.defaultValue.value = filter.defaultValue.value + 1; print('' + Read('filter.freq'));"
                  "print('' + Read('filter.default')); print('' + Read('list[0].name')); print('' + Read('nothing'));"),
              "100\n-1\n-1\n-1\n");
    // The write through the renamed member reaches the native object: 7 + 1 = 8.
    EXPECT_EQ(deflt.value, 8);
}

// Declaring a class name for an identifier reserves the name; the first object built under it
// fixes its members. Later objects must match them exactly, or they fall back to a generated class
// with a warning.
TEST_F(AppScriptEngineTest, ADeclaredClassKeepsItsFirstSignature)
{
    EXPECT_TRUE(engine.DeclareObjectClass("filter", "Filter"));
    // An identifier keeps its first class name, so a second declaration for it is refused.
    EXPECT_FALSE(engine.DeclareObjectClass("filter", "Other"));
    EXPECT_TRUE(engine.DeclareObjectClass("eq", "Filter"));
    EXPECT_TRUE(engine.DeclareObjectClass("lp", "Filter"));
    // Declared in map order: eq first.
    Add("eq.freq", &freq);
    Add("eq.q", &q);
    // "filter" has freq but no q, so it differs from the Filter that "eq" has already defined.
    // "lp" comes later with both members and still gets the declared class.
    Add("filter.freq", &eqFreq);
    Add("lp.freq", &eqQ);
    Add("lp.q", &gain);
    ASSERT_TRUE(Load("void Tune(Filter@ f) { f.freq.value = 1; }")) << log.Joined();
    EXPECT_EQ(GlobalType("eq"), "Filter");
    EXPECT_EQ(GlobalType("lp"), "Filter");
    EXPECT_EQ(GlobalType("filter").rfind("Ts::_ObjectClass", 0), 0u);
    int warnings = 0;
    for (const auto& e : log.entries) {
        if (e.type == Core::IMessageLog::Warning) {
            ++warnings;
            // The message puts the rejected signature first and the established one second, both
            // under the neutral name "Object" so that only the members differ.
            EXPECT_EQ(e.text, "filter is incompatible with previous definition of Filter:\n"
                              "Object{Ts::Param freq;}\nvs\nObject{Ts::Param freq;Ts::Param q;}");
        }
    }
    EXPECT_EQ(warnings, 1);
    // Tune takes a Filter handle, so this call compiles only if "lp" really has the declared
    // class. Its freq is eqQ, which goes from 3 to 1.
    Run("Tune(lp);");
    EXPECT_EQ(eqQ.value, 1);
}

// The loading steps are spelled out here because the command has to be created between loading the
// script text and compiling it.
TEST_F(AppScriptEngineTest, CommandsReplaceThisAsAWholeWordAndRunOnceCompiled)
{
    Add("Play", &gain);
    ASSERT_TRUE(engine.PreCompileScriptModel(objects, &log));
    ASSERT_TRUE(engine.BuildScriptModel(objects, &log));
    ASSERT_TRUE(engine.LoadScriptText("skin", "double thisValue = 5;", &log, 0));
    // "this" turns into "Play", but the "this" inside thisValue must stay, or the global declared
    // above would not be found.
    std::unique_ptr<Core::ICommand> command(
        engine.CreateScriptCommand("this.value = thisValue + this.value;", "Play", "skin.xml", 3));
    // Running a command that is not compiled yet does nothing, so gain keeps its 1.
    command->Execute();
    EXPECT_EQ(gain.value, 1);
    ASSERT_TRUE(engine.CompileScripts(&log)) << log.Joined();
    command->Execute();
    // The first run that counts gives 5 + 1 = 6; had the earlier Execute run too, the result would
    // be 11.
    EXPECT_EQ(gain.value, 6);
}

// The engine keeps created commands pending until CompileScripts, while the caller owns them.
// Deleting one must therefore also take it off the pending list, or the compile would reach a
// destroyed object.
TEST_F(AppScriptEngineTest, ACommandFreedBeforeCompilationIsLeftOut)
{
    Add("Play", &gain);
    ASSERT_TRUE(engine.PreCompileScriptModel(objects, &log));
    ASSERT_TRUE(engine.BuildScriptModel(objects, &log));
    // Its owner (an element that failed to load) frees it before the skin's scripts are compiled.
    delete engine.CreateScriptCommand("this.value = 2;", "Play", "skin.xml", 3);
    // A second command, created after the deletion, shows that the rest of the pending list still
    // compiles and runs.
    std::unique_ptr<Core::ICommand> kept(engine.CreateScriptCommand("this.value = 7;", "Play", "skin.xml", 4));
    ASSERT_TRUE(engine.CompileScripts(&log)) << log.Joined();
    kept->Execute();
    EXPECT_EQ(gain.value, 7);
}

// After a failed build, a further CompileScripts must not repeat the errors of the module; it only
// turns to the commands still waiting.
TEST_F(AppScriptEngineTest, AFailedBuildIsNotBuiltAgain)
{
    ASSERT_TRUE(engine.LoadScriptText("skin", "void Broken( {", &log, 0));
    std::unique_ptr<Core::ICommand> command(engine.CreateScriptCommand("undefined_call();", nullptr, "skin.xml", 7));
    EXPECT_FALSE(engine.CompileScripts(&log));
    // The log length marks where the messages of the first call end, so those of the second can be
    // checked alone.
    const std::size_t afterBuild = log.entries.size();
    EXPECT_GT(afterBuild, 0u);
    // The second call compiles the pending command against what the failed build left.
    EXPECT_FALSE(engine.CompileScripts(&log));
    ASSERT_GT(log.entries.size(), afterBuild);
    for (std::size_t i = afterBuild; i < log.entries.size(); ++i)
        EXPECT_NE(log.entries[i].text.find("skin.xml(8:"), std::string::npos) << log.entries[i].text;
    // The command that did not compile holds no script: it runs nothing and reports nothing.
    auto* script = dynamic_cast<AngelScriptEngine::CASCommand*>(command.get());
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->HasScript());
    const std::size_t afterCompile = log.entries.size();
    // A command prints and reports to the engine's log, so without this the unchanged length below
    // would prove nothing.
    engine.GetEngine().SetMessageLog(&log);
    command->Execute();
    engine.GetEngine().SetMessageLog(nullptr);
    EXPECT_EQ(log.entries.size(), afterCompile) << log.Joined();
}

// A script can keep a handle past Disconnect. The handle stays non-null, but using the object
// behind it raises a script exception instead of reaching the native object.
TEST_F(AppScriptEngineTest, DisconnectLeavesDeadObjects)
{
    Add("gain", &gain);
    ASSERT_TRUE(
        Load("Ts::Param@ kept;"
             "double ReadKept() { try { return kept.value; } catch { print(getExceptionInfo()); } return -1; }"))
        << log.Joined();
    Run("@kept = gain;");
    // Compiled while still connected, so that only the run itself happens after the disconnection.
    std::unique_ptr<AngelScriptEngine::IASScript> read(
        engine.GetEngine().CompileTypedFunction("return ReadKept();", asTYPEID_DOUBLE, &log));
    ASSERT_NE(read, nullptr);
    engine.Disconnect();
    // Neither this 0 nor gain's own value of 1 equals -1, so the result can only come from the
    // path after the catch.
    double value = 0;
    EXPECT_TRUE(read->RunWithResult(&value, asTYPEID_DOUBLE, &log));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(log.entries.back().text, "Dead object access");
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
