/*
 * Tests the AngelScript wrapper from two sides: scripts that return a text to compare, and direct
 * calls that compile, build and run. The fixture's engine and log are shared by all steps of a
 * test, so globals made with Build keep their values from one Evaluate to the next, and the log is
 * cleared before a step whose own messages matter. Run budgets, nested runs, error positions, the
 * functions offered to scripts and commands are covered in this way. The last test leaves the
 * fixture aside and reaches an engine through the preprocessor's factory.
 */
#include "ScriptFixture.h"

#include "scripting/ASCommand.h"
#include "scripting/ASPreprocessorScriptEngine.h"
#include "skin/parser/PreprocessorScriptEngine.h"

#include <angelscript.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scriptstdstring.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Tessik::AngelScriptEngine::Test {
namespace {

using namespace AngelScript;

// All four texts have to give 3, whether eval must supply the return itself, as for "1+2", or the
// text brings its own. The value comes back in an "any" and is read out as int64.
TEST_F(ScriptTest, ExpressionsWithOrWithoutSemicolonEvaluateAlike)
{
    // A text that returns by itself is compiled unchanged.
    for (const char* text : {"1+2", "1+2;", "return any(1+2);", "int x = 1; return any(x+2);"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(
            Evaluate(
                (std::string("any@ a = eval('") + text + "'); int64 v = 0; a.retrieve(v); return '' + v;").c_str()),
            "3")
            << log.Joined();
    }
}

// Runs that would never end are aborted by the run budget or stopped by the stack cap, with an error; a
// script cannot catch the abort, and the engine runs the next script as before.
TEST_F(ScriptTest, EveryRunEndsWithinItsBudget)
{
    engine.SetRunBudget(std::chrono::milliseconds(200));
    // The second case wraps the endless loop in try and catch inside another endless loop, so a
    // catchable abort would keep it running. The last three put the loop into a nested exec or
    // eval, whose abort has to end the outer script too.
    const struct
    {
        const char* text;
        const char* logged;
    } cases[] = {
        {"while (true) {}", "Script aborted"},
        {"for (;;) { try { while (true) {} } catch {} }", "Script aborted"},
        {"exec(\"while (true) {}\"); while (true) {}", "Script aborted"},
        // The outer script would finish at once after the nested run.
        {"exec(\"while (true) {}\");", "Script aborted"},
        {"if (eval(\"while (true) {} return any(1);\") is null) {}", "Script aborted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, the message of an earlier case would satisfy the search for the current
        // one.
        log.entries.clear();
        std::unique_ptr<IASScript> script(engine.CompileFunction(c.text, &log, nullptr, 0));
        ASSERT_NE(script, nullptr) << log.Joined();
        EXPECT_FALSE(script->Run(&log));
        EXPECT_NE(log.Joined().find(c.logged), std::string::npos) << log.Joined();
    }
    // Deep has no end condition, yet loading the text succeeds: the recursion starts when
    // BuildModule initialises the global "deep", so that is the call that fails.
    ASSERT_TRUE(
        engine.LoadScriptText("deep", "int Deep(int n) { return Deep(n + 1) + 1; } int deep = Deep(0);", &log, 0));
    log.entries.clear();
    EXPECT_FALSE(engine.BuildModule(&log));
    EXPECT_NE(log.Joined().find("Failed to initialize global variable 'deep'"), std::string::npos) << log.Joined();
    EXPECT_NE(log.Joined().find("Exception: Stack overflow"), std::string::npos) << log.Joined();
    // The stack cap has to stop the recursion before the time budget does, so the log must not
    // speak of an abort.
    EXPECT_EQ(log.Joined().find("Script aborted"), std::string::npos) << log.Joined();
    EXPECT_EQ(Evaluate("return '' + (1 + 2);"), "3") << log.Joined();
}

// The "file" type scripts see is the add-on's, declaration for declaration; its open refuses a FIFO at once
// instead of waiting for a writer, and still opens a regular file.
TEST_F(ScriptTest, FileTypeIsTheAddOnsAndRefusesFIFOs)
{
    // Collects the declarations of methods and properties as a set, so the order of registration
    // does not matter. An engine without the type gives an empty set.
    auto declarations = [](asIScriptEngine* e) {
        std::set<std::string> all;
        asITypeInfo* type = e->GetTypeInfoByName("file");
        for (asUINT i = 0; type != nullptr && i < type->GetMethodCount(); ++i)
            all.insert(type->GetMethodByIndex(i)->GetDeclaration());
        for (asUINT i = 0; type != nullptr && i < type->GetPropertyCount(); ++i)
            all.insert(type->GetPropertyDeclaration(i));
        return all;
    };
    asIScriptEngine* addOn = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    // The string type comes first, because the file type's declarations use it.
    RegisterStdString(addOn);
    RegisterScriptFile(addOn);
    const std::set<std::string> expected = declarations(addOn);
    addOn->ShutDownAndRelease();
    // Guards the comparison below: two engines that both lack the type would otherwise count as
    // equal.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(declarations(engine.GetEngine()), expected);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("script-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::ofstream(folder / "plain.txt") << "line";
    for (const auto& [name, opened] : {std::pair{"fifo", "-1"}, std::pair{"plain.txt", "0"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Evaluate(("file f; return '' + f.open('" + (folder / name).string() + "', 'r');").c_str()), opened)
            << log.Joined();
    }
    // The XML reader takes a path as well and has to turn the FIFO down in the same way, answering
    // null.
    EXPECT_EQ(
        Evaluate(("return XmlParseFile('" + (folder / "fifo").string() + "') is null ? 'refused' : 'read';").c_str()),
        "refused")
        << log.Joined();
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptTest, CompileErrorsNameTheLocalSectionAndTheRowOfTheText)
{
    // The text starts on the wrapper's second line: the API's line 0 reports its first line as row 1.
    EXPECT_EQ(engine.CompileFunction("int a = 1;\nundefined_thing();", &log, nullptr, 0), nullptr);
    ASSERT_FALSE(log.entries.empty());
    const std::string& first = log.entries.back().text;
    EXPECT_EQ(log.entries.back().type, Core::IMessageLog::Error);
    EXPECT_EQ(first.rfind("Error: ", 0), 0u) << first;
    EXPECT_NE(first.find(" in _LocalScript_(2:"), std::string::npos) << log.Joined();

    // With a start line of 10 the first line of the text is reported as row 11, just as 0 gives
    // row 1.
    log.entries.clear();
    EXPECT_EQ(engine.CompileFunction("undefined_thing();", &log, "skin.xml", 10), nullptr);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_NE(log.entries.back().text.find(" in skin.xml(11:"), std::string::npos) << log.Joined();
}

TEST_F(ScriptTest, ExceptionsAreLoggedAndEvalGivesNull)
{
    // The exception ends the eval alone: the outer script goes on and sees null. The loop looks
    // through all entries, since the report need not be the last one.
    ASSERT_TRUE(Build("int Fail() { throw('boom'); return 1; }"));
    EXPECT_EQ(Evaluate("any@ a = eval('Fail()'); return a is null ? 'null' : 'value';"), "null");
    bool found = false;
    for (const auto& e : log.entries)
        found |= e.type == Core::IMessageLog::Error && e.text.rfind("Exception: boom in ", 0) == 0;
    EXPECT_TRUE(found) << log.Joined();
}

TEST_F(ScriptTest, NestedExecAndEvalResumeTheOuterScript)
{
    ASSERT_TRUE(Build("int g = 0;"));
    // Traced: g is 1, exec makes it 11, and eval gives 22. The compiled text then runs three
    // times, twice by exec and once by eval, so g ends at 311. It yields no value, hence the null.
    EXPECT_EQ(Evaluate("g = 1; exec('g += 10;'); any@ a = eval('g * 2'); int64 v; a.retrieve(v);"
                       "bytecode@ b = compile('g += 100;'); exec(b); exec(b);"
                       "any@ n = eval(b); return '' + g + ',' + v + ',' + (n is null ? 'null' : 'x');"),
              "311,22,null")
        << log.Joined();
    // g still holds 311 from the Evaluate before, so the compiled expression gives 312.
    EXPECT_EQ(Evaluate("bytecode@ e = compileEval('g + 1'); any@ a = eval(e); int64 v; a.retrieve(v); return '' + v;"),
              "312");
}

TEST_F(ScriptTest, RandStaysWithinItsBounds)
{
    // The script returns early with "out" on the first value outside 0 to 1; both ends are
    // allowed. With equal bounds, 5 is the sole possible result.
    EXPECT_EQ(Evaluate("for (int i = 0; i < 1000; ++i) { double r = rand(); if (r < 0 || r > 1) return 'out'; }"
                       "return '' + rand(5, 5);"),
              "5");
}

TEST_F(ScriptTest, SystemRunsTheScriptsCommandLineThroughTheShell)
{
    // The text holds both output streams, "a" from standard output and "b" from standard error,
    // and the return value is the shell's exit code.
    EXPECT_EQ(Evaluate("string text; int r = system('echo a; echo b >&2; exit 3', text); return r + ':' + text;"),
              "3:a\nb\n")
        << log.Joined();
    // An empty command line still overwrites the output text, so "old" must be gone.
    EXPECT_EQ(Evaluate("string text = 'old'; int r = system('', text); return r + ':' + text;"), "0:");
    EXPECT_EQ(Evaluate("return '' + system('exit 7');"), "7");
    // The text reaches the shell unchanged: quotes are the script's own.
    EXPECT_EQ(Evaluate(R"(string text; system('printf "%s" "a  b"', text); return text;)"), "a  b");
}

TEST_F(ScriptTest, PrintGoesToTheCurrentLog)
{
    EXPECT_EQ(Evaluate("print('hello'); return '';"), "");
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back().type, Core::IMessageLog::Information);
    EXPECT_EQ(log.entries.back().text, "hello");
}

TEST_F(ScriptTest, RequireAPIRegistersOncePerCreatedEngine)
{
    // Static, so that the lambda reaches it without a capture, and therefore reset by hand for a
    // repeated run.
    static int registrations = 0;
    registrations = 0;
    CASEngine::SetAPIRegistration("OpenGL", [](asIScriptEngine*) { ++registrations; });
    EXPECT_TRUE(engine.RequireAPI("OpenGL"));
    EXPECT_TRUE(engine.RequireAPI("OpenGL"));
    EXPECT_EQ(registrations, 1);
    EXPECT_FALSE(engine.RequireAPI("opengl"));
    EXPECT_FALSE(engine.RequireAPI(nullptr));
    // Creating the engine again starts with nothing registered, so the next request runs the
    // registration a second time. Before that, repeated requests left the count at 1, and "opengl"
    // failed because names are case-sensitive.
    ASSERT_TRUE(engine.Create(&log, true, false));
    EXPECT_TRUE(engine.RequireAPI("OpenGL"));
    EXPECT_EQ(registrations, 2);
    // The registration belongs to the class, not to this engine, so it is taken out again for the
    // tests that follow.
    CASEngine::SetAPIRegistration("OpenGL", nullptr);
}

TEST_F(ScriptTest, TypedRunsCopyOnlyTheRequestedType)
{
    std::unique_ptr<IASScript> script(engine.CompileTypedFunction("return 42;", asTYPEID_INT32, &log));
    ASSERT_NE(script, nullptr) << log.Joined();
    int value = 0;
    EXPECT_TRUE(script->RunWithResult(&value, asTYPEID_INT32, nullptr));
    EXPECT_EQ(value, 42);
    double other = 0;
    // Asking for a type other than the compiled one fails and leaves the caller's variable
    // untouched.
    EXPECT_FALSE(script->RunWithResult(&other, asTYPEID_DOUBLE, nullptr));
    EXPECT_EQ(other, 0);
}

TEST_F(ScriptTest, CommandsRunOnlyOnceTheyHaveAScript)
{
    ASSERT_TRUE(Build("int runs = 0;"));
    CASCommand command;
    // Executing a command without a script does nothing, so the final count of 2 comes from the
    // two calls after SetScript.
    command.Execute();
    EXPECT_FALSE(command.HasScript());
    command.SetScript(engine.CompileFunction("runs++;", &log, nullptr, 0), true);
    command.Execute();
    command.Execute();
    EXPECT_EQ(Evaluate("return '' + runs;"), "2");
}

// What the bounds let through: brackets in strings and comments, lists and blocks as deep as scripts nest
// them, and an assignment in a list element in parentheses, which is an ordinary compile error when it is one.
TEST_F(ScriptTest, ScriptsWithinTheBoundsCompileAsBefore)
{
    ASSERT_TRUE(Build("int g = 0;\n"
                      "string s = '((((((((((\\'{{{{{{' + '''[[[[[['''; // ))))))\n"
                      "/* {{{{{{{{{{{{ */ array<array<int>> lists = {{1, 2}, {(g = 3)}, {-1, -2}};\n"
                      "int f(int a) { if (a > 0) { for (int i = 0; i < a; i++) { g += (((i))); } } return g; }"))
        << log.Joined();
    // Traced: the list assigns 5 to x before reading it, which gives 5 and 5. Initialising "lists"
    // set g to 3, and f(3) adds 0, 1 and 2, giving 6. The string has 10 + 1 + 6 + 6 = 23
    // characters, so the text is "55623".
    EXPECT_EQ(Evaluate("int x = 2; array<int> v = {(x = 5), x}; return '' + v[0] + v[1] + f(3) + s.length();"), "55623")
        << log.Joined();
    log.entries.clear();
    EXPECT_EQ(engine.CompileFunction("array<int> v = {(1 = 2)};", &log, nullptr, 0), nullptr);
    EXPECT_NE(log.Joined().find("Error: Expression is not an l-value"), std::string::npos) << log.Joined();
}

// A command the budget ends stays off until it gets its script again (a reload), and the one report says so;
// the other commands run as before.
TEST_F(ScriptTest, ACommandTheBudgetEndsIsDisabledUntilItsScriptIsReplaced)
{
    engine.SetRunBudget(std::chrono::milliseconds(100));
    engine.SetMessageLog(&log);
    ASSERT_TRUE(Build("int runs = 0; int others = 0;"));
    CASCommand spinning;
    spinning.SetScript(engine.CompileFunction("runs++; while (true) {}", &log, nullptr, 0), true);
    CASCommand other;
    other.SetScript(engine.CompileFunction("others++;", &log, nullptr, 0), true);
    // Cleared here so that the single entry expected below is the report of the aborted run.
    log.entries.clear();
    for (int tick = 0; tick < 3; ++tick) {
        spinning.Execute();
        other.Execute();
    }
    EXPECT_TRUE(spinning.IsSpent());
    EXPECT_FALSE(other.IsSpent());
    // The increment stands before the endless loop, so runs counts how often the script was
    // started: once in three ticks, while the other command ran in all three.
    EXPECT_EQ(Evaluate("return '' + runs;"), "1");
    EXPECT_EQ(Evaluate("return '' + others;"), "3");
    ASSERT_EQ(log.entries.size(), 1u) << log.Joined();
    EXPECT_NE(log.entries[0].text.find("Script aborted: it ran for longer than 100 ms"), std::string::npos);
    EXPECT_NE(log.entries[0].text.find("; its action is disabled until the skin reloads"), std::string::npos);
    spinning.SetScript(engine.CompileFunction("runs++;", &log, nullptr, 0), true);
    spinning.Execute();
    EXPECT_EQ(Evaluate("return '' + runs;"), "2");
}

TEST(PreprocessorScriptEngine, IsInstalledAndEvaluatesToText)
{
    // The factory is looked up only after this call has installed it. The engine it creates
    // belongs to the caller, and so does the result text, freed with delete[].
    InstallPreprocessorScriptEngine();
    AppEngine::IPreprocessorScriptEngineFactory* factory = AppEngine::GetPreprocessorScriptEngineFactory();
    ASSERT_NE(factory, nullptr);
    CRecordingLog log;
    std::unique_ptr<AppEngine::IPreprocessorScriptEngine> engine(factory->Create(log));
    ASSERT_NE(engine, nullptr);
    char* result = nullptr;
    ASSERT_TRUE(engine->EvaluateToString("return \"w\" + (40 + 2);", result, log)) << log.Joined();
    EXPECT_STREQ(result, "w42");
    delete[] result;
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
