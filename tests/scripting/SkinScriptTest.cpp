// A skin model read with the application script engine installed: its SCRIPT sections and script actions run.
#include "ScriptFixture.h"

#include "core/LoadScope.h"
#include "datamodel/CaptureObjectIds.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/ASEngine.h"
#include "scripting/ASPreprocessorScriptEngine.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/ParserElementHandler.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tessik::AppEngineAngelScript::Test {
namespace {

using AngelScriptEngine::Test::CRecordingLog;

TEST(SkinScript, ScriptSectionsAndScriptActionsRunInALoadedSkin)
{
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-script-" + std::to_string(::getpid()) + ".xml");
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // parsed. The action uses this_step, which only a later SCRIPT section declares, so its text
    // must be compiled with all sections in view.
    std::ofstream(path) << R"(<MODEL>
<SCRIPT script="int runs = 0; void Go(int step) { runs += step; }"/>
<ACTION id="play" type="Script" script="Go(2); Go(this_step);"/>
<SCRIPT script="int this_step = 3;"/>
</MODEL>)";
    // The log is declared outside the block because the model, parser and factory are given its
    // address and must be destroyed before it.
    CRecordingLog log;
    {
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        // The factory needs this before ParseModel, which is where the script engine for the
        // model's sections and actions is set up.
        factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
        // Without the pre-pass every name counts as used.
        ASSERT_TRUE(factory.ParseModel(path.string().c_str(), false)) << log.Joined();
        // The cast gives null for an engine of another type, so the check below also shows that
        // the model got its engine from the factory set above.
        auto* engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(engine, nullptr);
        Runtime::IDynamicObject* object = model.GetExposedObjects().GetObject("play");
        ASSERT_NE(object, nullptr);
        auto* action = Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*object);
        ASSERT_NE(action, nullptr);
        action->Execute();
        action->Execute();
        char* runs = nullptr;
        // The text comes back in an array that the caller frees with delete[]. The expression sees
        // the same global runs that the action changes.
        ASSERT_TRUE(engine->GetEngine().EvaluateToString("return \"\" + runs;", runs, &log)) << log.Joined();
        // One execution adds 2 and then this_step, which is 3. Two executions give 2 * (2 + 3) =
        // 10, so the global keeps its value between them.
        EXPECT_STREQ(runs, "10");
        delete[] runs;
    }
    std::filesystem::remove(path);
}

// A skin whose windows run its scripts on the user-interface thread: an action that never ends is aborted at
// that thread's budget, reported once, and not run again; with the JIT switch on or off alike.
TEST(SkinScript, AUserInterfaceSkinsRunawayActionIsAbortedOnceAtItsBudget)
{
    for (const char* jit : {"true", "false"}) {
        SCOPED_TRACE(jit);
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("skin-runaway-" + std::to_string(::getpid()) + ".xml");
        // The script adds to runs before it enters the endless loop, so runs counts how often the
        // action really started, even though no start reaches its end.
        std::ofstream(path) << "<MODEL script_jit_enabled='" << jit << "'>"
                            << R"(<SCRIPT script="int runs = 0;"/>
<ACTION id="spin" type="Script" script="runs++; while (true) {}"/>
</MODEL>)";
        CRecordingLog log;
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        // The test sets no budget itself: the 200 ms expected below is the limit that applies to a
        // model marked this way.
        model.SetUserInterfaceScripts(&log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
        ASSERT_TRUE(factory.ParseModel(path.string().c_str(), false)) << log.Joined();
        // The file can go before the action runs, since executing it needs only the parsed model.
        // The next round writes the same path again.
        std::filesystem::remove(path);
        Runtime::IDynamicObject* object = model.GetExposedObjects().GetObject("spin");
        ASSERT_NE(object, nullptr);
        auto* spin = Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*object);
        // Messages from the parse are dropped here, so the count of one entry below covers only
        // the executions.
        log.entries.clear();
        // The first call runs until the budget aborts it. The other four must return without
        // starting the script and without logging; otherwise runs would reach 5 or the log would
        // hold more than one entry.
        for (int tick = 0; tick < 5; ++tick)
            spin->Execute();
        auto* engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(engine, nullptr);
        char* runs = nullptr;
        // This evaluation also shows that the abort disables the action and not the engine, which
        // still runs other scripts.
        ASSERT_TRUE(engine->GetEngine().EvaluateToString("return \"\" + runs;", runs, &log)) << log.Joined();
        EXPECT_STREQ(runs, "1");
        delete[] runs;
        ASSERT_EQ(log.entries.size(), 1u) << log.Joined();
        EXPECT_NE(log.entries[0].text.find("Script aborted: it ran for longer than 200 ms"), std::string::npos)
            << log.Joined();
        EXPECT_NE(log.entries[0].text.find("its action is disabled until the skin reloads"), std::string::npos);
    }
}

// A skin's SCRIPT section and script action whose text would crash the script library are refused, with the
// refusal in the skin's log; each in a child process, so that one that crashes fails alone.
TEST(SkinScript, ScriptTextThatWouldCrashTheLibraryIsRefusedIntoTheSkinsLog)
{
    // In this style the child starts the test program afresh and runs this test again up to its
    // own death test, instead of going on from a plain fork. That matters where the parent may
    // already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parentheses balance, so the expression is well formed and its only trouble is a nesting
    // depth of 10000.
    const std::string deep = std::string(10000, '(') + "1" + std::string(10000, ')');
    // The same bad initialiser list appears in a global, in an action and in a function's return,
    // so the refusal must cover each way text reaches the compiler. The angle brackets are escaped
    // because the text sits in an XML attribute.
    const std::string cases[] = {
        "<SCRIPT script='array&lt;int&gt; v = {1=2};'/>",
        "<SCRIPT script='int deep = " + deep + ";'/>",
        "<SCRIPT script='int runs = 0;'/><ACTION id='play' type='Script' script='array&lt;int&gt; v = {1=2};'/>",
        "<SCRIPT script='array&lt;int&gt; f() { return {1=2}; }'/>",
        [] {
            // Each else holds the whole rest of the chain as its statement, so 12000 links that
            // read as a flat list are nested 12000 deep for a parser.
            std::string chain = "<SCRIPT script='void f() { int a = 0; if (a == 0) a = 1;";
            for (int i = 0; i < 12000; ++i)
                chain += " else if (a == 1) a = 2;";
            return chain + " }'/>";
        }(),
    };
    for (const std::string& element : cases) {
        // The trace is cut because two of the elements are tens of thousands of characters long or
        // more.
        SCOPED_TRACE(element.substr(0, 80));
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("skin-hostile-" + std::to_string(::getpid()) + ".xml");
        std::ofstream(path) << "<MODEL>" << element << "</MODEL>";
        // The child computes the path again with its own process id, so it writes and removes its
        // own file, and the parent removes the other one below. ParseModel's result is not used:
        // only the refusal in the log gives exit code 0. _Exit skips destructors and exit
        // handlers, so the code reflects the log alone, and a crash ends the child by a signal,
        // which does not match.
        EXPECT_EXIT(
            {
                CRecordingLog log;
                AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
                model.SetUserInterfaceScripts(&log);
                AppEngine::CSkinParser parser(log);
                AppEngine::CSkinModelFactory factory(&log, &parser, &model);
                factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
                factory.ParseModel(path.string().c_str(), false);
                std::filesystem::remove(path);
                std::_Exit(log.Joined().find("Error: script refused: ") != std::string::npos ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        std::filesystem::remove(path);
    }
}

TEST(SkinScript, ScriptsReachTheSkinsModelObjectsThroughProxies)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-proxies-" + std::to_string(::getpid()) + ".xml");
    // The action lists the objects it uses in requires, separated by semicolons. The id
    // filter.freq contains a dot, and the script writes it just like that. The quotes of the
    // string literal are escaped because double quotes delimit the attribute.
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
        Runtime::IDynamicObject* tune = model.GetExposedObjects().GetObject("tune");
        Runtime::IDynamicObject* freq = model.GetExposedObjects().GetObject("filter.freq");
        Runtime::IDynamicObject* title = model.GetExposedObjects().GetObject("title");
        // The three lookups are checked together before any is dereferenced; a missing object
        // would otherwise crash the test instead of failing it with the log.
        ASSERT_TRUE(tune != nullptr && freq != nullptr && title != nullptr) << log.Joined();
        Runtime::GetInterfaceOf<DataModel::Objects::IConstAction>(*tune)->Execute();
        // The values are read from the model's objects and not through a script: 100 * 2 = 200,
        // within the maximum of 1000, so the script's writes did reach the model.
        EXPECT_EQ(Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureParam>(*freq)->GetValue(), 200)
            << log.Joined();
        EXPECT_STREQ(Runtime::GetInterfaceOf<DataModel::Objects::TIConstCaptureString>(*title)->GetValue(), "ab!");
    }
    std::filesystem::remove(path);
}

// A skin's script reads and writes a parameter, a string and a curve, reacts to a change script and to a
// value_changed event it subscribes to, and runs from a script action.
TEST(SkinScript, AScriptActionWorksTheParamsStringsAndCurvesAndHearsTheirEvents)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-events-" + std::to_string(::getpid()) + ".xml");
    // The action first copies ramp into shape, so shape(2) is 3 * 2 = 6 and gain becomes 6, which
    // fires its change script. Setting label to "gain 6" calls OnLabel once; the subscription is
    // then removed, so adding "!" is not heard. The curve ramp is not exposed and is named only by
    // the action's requires.
    std::ofstream(path) << R"(<MODEL>
<EXPOSED_OBJECTS object_ids="apply;gain;label;shape"/>
<PARAM id="gain" min="0" max="10" default="1" on_value_changed_script="gainRuns += 1; gainSeen = this;"/>
<STRING id="label" default=""/>
<FORMULA_CURVE id="ramp" formula="3*x"/>
<CURVE id="shape" x_max="10" y_max="100"/>
<SCRIPT script="int gainRuns = 0; double gainSeen = 0; int heard = 0; void OnLabel() { heard += 1; }"/>
<ACTION id="apply" type="Script" requires="gain;label;ramp;shape;label.value_changed"
        script="label.value_changed += OnLabel; shape = ramp; gain = shape(2); label = &quot;gain &quot; + gain;
                label.value_changed -= OnLabel; label = label + &quot;!&quot;;"/>
</MODEL>)";
    CRecordingLog log;
    {
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
        // With the pre-pass on, the names in EXPOSED_OBJECTS and requires matter. The four objects
        // looked up below from C++ are the four that are exposed.
        ASSERT_TRUE(factory.ParseModel(path.string().c_str(), true)) << log.Joined();
        auto& objects = model.GetExposedObjects();
        auto* apply = AppEngine::LookupObject<DataModel::Objects::IConstAction>(objects, "apply", false);
        auto* gain = AppEngine::LookupObject<DataModel::Objects::TICaptureParam>(objects, "gain", false);
        auto* label = AppEngine::LookupObject<DataModel::Objects::TICaptureString>(objects, "label", false);
        auto* shape = AppEngine::LookupObject<DataModel::Objects::TIConstCaptureCurve>(objects, "shape", false);
        ASSERT_TRUE(apply != nullptr && gain != nullptr && label != nullptr && shape != nullptr) << log.Joined();
        auto* engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(engine, nullptr);
        // Returns gainRuns, gainSeen and heard as one string, so a single comparison checks all
        // three. It uses EXPECT because ASSERT needs a function that returns void, and therefore
        // handles a null text itself.
        const auto state = [&] {
            char* text = nullptr;
            EXPECT_TRUE(engine->GetEngine().EvaluateToString(
                "return \"\" + gainRuns + \" \" + gainSeen + \" \" + heard;", text, &log))
                << log.Joined();
            const std::string result = text != nullptr ? text : "";
            delete[] text;
            return result;
        };

        apply->Execute();
        EXPECT_DOUBLE_EQ(shape->GetValue()(2), 6);
        EXPECT_EQ(gain->GetValue(), 6);
        EXPECT_STREQ(label->GetValue(), "gain 6!");
        // One change of gain to 6, and one label change heard out of two.
        EXPECT_EQ(state(), "1 6 1") << log.Joined();
        // The label's second change came after the callback left. A change made outside any script runs the
        // change script but no event callback: those run nested in a running script only.
        gain->SetValue(2);
        label->SetValue("z");
        // The new gain ran the change script a second time with the value 2, while heard stays at
        // 1.
        EXPECT_EQ(state(), "2 2 1") << log.Joined();
    }
    std::filesystem::remove(path);
}

// Reads one attribute of every element of a tag.
class CAttributeProbe : public AppEngine::ElementStartCommand
{
public:
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        // A missing attribute is recorded under a marker, so each element leaves exactly one entry
        // and no string is built from a null pointer.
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
    // This comes before ParseString, during which the VARIABLE's script is evaluated.
    AngelScriptEngine::InstallPreprocessorScriptEngine();
    CRecordingLog log;
    AppEngine::CSkinParser parser(log);
    // The raw pointer is kept so that the collected values can be read while the parser still
    // exists; the test does not delete the probe itself.
    auto* probe = new CAttributeProbe();
    parser.RegisterElementHandler("A", probe);
    parser.SetRootElementName("SKIN");
    // The include is given by file name only and is found through this folder. The slash is added
    // because the path from the file system library may lack one at its end.
    parser.SetCurrentFolder((folder.string() + "/").c_str());
    // The included file defines Twice, the variable s becomes Twice("ab"), which is "abab", and
    // $s$ in the later A element is replaced by that value. The variable has to stand before the
    // element that uses it.
    const std::string document = "<SKIN build_time_script_include=\"" + name +
                                 "\"><VARIABLE id=\"s\" script=\"return Twice(&quot;ab&quot;);\"/>"
                                 "<A v=\"$s$\"/></SKIN>";
    EXPECT_TRUE(parser.ParseString(document.c_str())) << log.Joined();
    // The comparison also requires that the handler ran exactly once.
    EXPECT_EQ(probe->values, std::vector<std::string>{"abab"}) << log.Joined();
    std::filesystem::remove(folder / name);
}

// The models of one load (a skin's own and its sub-skins') share one compile budget: a load of many models that
// are each slow to compile is held for one budget, and the models after it are refused without a compile.
TEST(SkinScript, TheModelsOfOneLoadShareOneCompileBudget)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string slow;
    // Each of the 4000 declarations nests four array templates, which makes the compile last
    // longer than the 100 ms budget set below.
    for (int i = 0; i < 4000; ++i)
        slow += "array&lt;array&lt;array&lt;array&lt;int&gt;&gt;&gt;&gt; a" + std::to_string(i) + "; ";
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-slow-model-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(path) << "<MODEL><ACTION id='slow' type='Script' script='" << slow << "'/></MODEL>";
    // The budgets are set by a static call, so they are changed inside the child process and leave
    // the other tests in this program with their own.
    EXPECT_EXIT(
        {
            AngelScriptEngine::CASEngine::SetRunBudgets(
                {std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
            CRecordingLog log;
            {
                const Core::CLoadScope load;
                for (int model = 0; model < 4; ++model) {
                    // Each round builds a new model with its own engine setup, so the only thing
                    // the four share besides the log is the surrounding CLoadScope. The first
                    // model uses up the budget, and the other three are refused.
                    AppEngine::CSkinModel skinModel(nullptr, nullptr, nullptr, &log);
                    skinModel.SetUserInterfaceScripts(&log);
                    AppEngine::CSkinParser parser(log);
                    AppEngine::CSkinModelFactory factory(&log, &parser, &skinModel);
                    factory.SetScriptEngineFactory(&GetDefaultAppScriptEngineFactory());
                    factory.ParseModel(path.string().c_str(), false);
                }
            }
            const std::string said = log.Joined();
            const auto count = [&](const std::string& text) {
                int n = 0;
                // The search goes on one character after the last match and stops at npos. Over
                // four models the two messages must appear 1 and 3 times, so a model that got a
                // fresh budget would change both counts.
                for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
                    ++n;
                return n;
            };
            const bool right = count("its compile took longer than") == 1 &&
                               count("the load's scripts took longer than 100 ms to compile") == 3;
            if (!right)
                std::fprintf(stderr, "%s\n", said.substr(0, 3000).c_str());
            std::_Exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(path);
}

} // namespace
} // namespace Tessik::AppEngineAngelScript::Test
