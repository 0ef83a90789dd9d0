// What reaches the script compiler: the scripts skin writers write compile and run, and hostile text, on a
// caller's thread of any stack, ends within its budget with a refusal that says what and where.
#include "ScriptFixture.h"

#include "scripting/ScriptTextBounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Tessik::AngelScriptEngine::Test {
namespace {

// Builds the long texts of the tests below. The count must not be negative, since it is converted
// to an unsigned size for the reservation; 0 gives an empty string.
std::string Times(const std::string& part, int count)
{
    std::string all;
    all.reserve(part.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        all += part;
    return all;
}

// Each builds a module whose "int Main()" returns the expected value.
TEST_F(ScriptTest, ScriptsSkinWritersWriteCompileAndRun)
{
    // These must stay clear of the bounds that the hostile cases run into. The results are chosen
    // to depend on the whole text. The bracket case adds 10 characters of s, 12 of h and 1 for the
    // character 123, so a bracket taken from a string or comment would break it. The list case
    // adds 2, 3 and 5 + 1 to make 11.
    const struct
    {
        const char* name;
        std::string text;
        const char* result;
    } cases[] = {
        {"a block in a block", "int Main() { { int t = 1; { int u = t + 1; t = u; } return t; } }", "2"},
        {"a typed list in a dictionary's list",
         "int Main() { dictionary d = {{'a', array<int> = {1, 2}}}; array<int>@ v = cast<array<int>>(d['a']); "
         "return v[1]; }",
         "2"},
        {"typed and nested lists",
         "int Main() { array<array<int>> a = {array<int> = {1}, {2, 3}}; return a[1][1] + a.length(); }", "5"},
        {"1,500 statements of one function",
         "int Main() { int a = 1500; " + Times("if (a > 0) { a = a - 1; } ", 1500) + "return a; }", "0"},
        {"600 if/else pairs",
         "int Main() { int a = 0; " + Times("if (a > 1000) { a = 0; } else { a = a + 1; } ", 600) + "return a; }",
         "600"},
        {"400 functions returning array<int>@",
         [] {
             std::string text;
             for (int i = 0; i < 400; ++i)
                 text += "array<int>@ F" + std::to_string(i) + "() { return {" + std::to_string(i) + "}; }\n";
             // Just the last of the 400 functions is called, but the module has to compile them
             // all.
             return text + "int Main() { return F399()[0]; }";
         }(),
         "399"},
        {"600 else if with blocks",
         "int Main() { int a = 599; int b = 0; if (a == 0) { b = 1; }" +
             [] {
                 // Starts at 1 because the plain if before it handles 0. With a at 599 the last
                 // branch is the one that is taken, so the value proves that the chain was
                 // compiled to its end.
                 std::string text;
                 for (int i = 1; i < 600; ++i)
                     text += " else if (a == " + std::to_string(i) + ") { b = " + std::to_string(i) + "; }";
                 return text;
             }() +
             " return b; }",
         "599"},
        {"300 else if without braces",
         "int Main() { int a = 299; int b = 0; if (a == 0) b = 1;" +
             [] {
                 // Without braces a branch counts as a statement nested in the one before it, so
                 // this chain is about 300 deep.
                 std::string text;
                 for (int i = 1; i < 300; ++i)
                     text += " else if (a == " + std::to_string(i) + ") b = " + std::to_string(i) + ";";
                 return text;
             }() +
             " return b; }",
         "299"},
        {"an expression of 400 terms", "int Main() { int a = 1; return a" + Times(" + a", 399) + "; }", "400"},
        {"a list after return, a ternary's list and a named argument's list",
         "array<int> L() { return {1, 2}; } int N(array<int> v, int k = 0) { return v[0] + k; }\n"
         "int Main() { bool t = true; array<int> x = t ? array<int> = {3} : {4}; return L()[1] + x[0] + "
         "N(k: 1, v: {5}); }",
         "11"},
        {"brackets in strings, heredocs, characters and comments",
         "int Main() { string s = '(((((((((('; string h = \'\'\'{{{{[[[[ = }\'\'\'; int c = \"{\"; "
         "/* ((((((( */ // {{{{{{{\n return s.length() + h.length() + (c == 123 ? 1 : 0); }",
         "23"},
        {"member chains and calls", "class C { C@ n; int v = 4; } int Main() { C c; @c.n = C(); return c.n.v; }", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that a failure prints the messages of its own script.
        log.entries.clear();
        // Each case defines its own Main, so it gets a freshly created engine.
        ASSERT_TRUE(engine.Create(&log, true, true)) << log.Joined();
        EXPECT_TRUE(Build(c.text.c_str())) << log.Joined().substr(0, 2000);
        EXPECT_EQ(Evaluate("return '' + Main();"), c.result) << log.Joined().substr(0, 2000);
    }
}

// Numbers where a text starts and ends (the model fuzzer's find: a number at the first byte read before it), read
// from a buffer of their own length so that a read past either end is seen.
TEST(ScriptTextBounds, TextsThatStartOrEndWithANumberAreRead)
{
    // A number at the first byte has nothing before it to look at, and one at the last byte
    // nothing after it. The exponent forms matter because their '+' belongs to the number and is
    // not an operator.
    for (const std::string text : {"8; else if (a == 9) b = 1;", "1.5e+3", ".5", "0x1e+2"}) {
        SCOPED_TRACE(text);
        // A heap buffer of exactly the text's length without a terminator: a std::string would
        // hide a read past the end behind its closing zero.
        const std::unique_ptr<char[]> exact(new char[text.size()]);
        std::copy(text.begin(), text.end(), exact.get());
        int row = 0;
        int column = 0;
        // An empty message means that the text is accepted; row and column are outputs that matter
        // for a refusal.
        EXPECT_EQ(CheckScriptText(std::string_view(exact.get(), text.size()), row, column), "");
    }
}

// Runs body on a thread of the given stack, as a host's thread calls the plug-in; false when it has not ended
// within the wait.
bool RunOnStack(std::size_t stack, std::function<void()> body, int waitSeconds)
{
    // Uses pthreads directly because std::thread offers no way to choose the stack size.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack);
    pthread_t thread;
    // Moved to the heap, since after a time-out this function returns while the thread is still
    // running and may not refer to its locals.
    auto* call = new std::function<void()>(std::move(body));
    if (pthread_create(
            &thread, &attributes,
            [](void* data) -> void* {
                // The new thread takes over the callable and destroys it when the body is done.
                std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(data));
                (*f)();
                return nullptr;
            },
            call) != 0)
        return false;
    pthread_attr_destroy(&attributes);
    timespec until{};
    // The join below expects an absolute time on the real-time clock, so the wait is added to the
    // present time.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += waitSeconds;
    // A time-out leaves the thread running and not joined. What the body captured by reference
    // must then stay alive, which the caller ensures by ending the process at once.
    return pthread_timedjoin_np(thread, nullptr, &until) == 0;
}

// The ways by which a text reaches the compiler. The bounds have to hold on all of them, so the
// cases are spread over these doors, and the switch in the test below maps each one to its calls.
enum class EDoor
{
    // LoadScriptText and BuildModule.
    Section,
    // CompileFunction.
    Local,
    // A running script's exec of the text, built at run time.
    Exec,
    // LoadScriptFile of the first of the files written.
    Files,
};

// One text with the door it goes through and the answer expected. Most cases need just the first
// four values; the constructor supplies no files and a budget of 300 ms for the rest.
struct CHostileCase
{
    CHostileCase(const char* name_, EDoor door_, std::string text_, const char* says_,
                 std::vector<std::string> files_ = {}, int budgetMs_ = 300)
        : name(name_), door(door_), text(std::move(text_)), says(says_), files(std::move(files_)), budgetMs(budgetMs_)
    {
    }
    const char* name;
    EDoor door;
    // Written with single and double quotes exchanged to keep the C++ literals readable;
    // SwapQuotes turns them round before use. Files cases leave it empty.
    std::string text;
    // What the log says; "" when the text compiles (then only as a section).
    const char* says;
    // Written next to one another as "0.as", "1.as", ...: Files only.
    std::vector<std::string> files;
    // Set as both of the engine's run budgets. A case that is slow but legitimate asks for more,
    // as the one with every bound at once does.
    int budgetMs;
};

// For a count of 3, file 0 includes "1.as", file 1 includes "2.as" and file 2 holds just a
// declaration, so the chain ends properly and its depth is the one thing wrong with it.
std::vector<std::string> IncludeChain(int count)
{
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
        files.push_back(i + 1 < count ? "#include \"" + std::to_string(i + 1) + ".as\"\nint f" + std::to_string(i) + ";"
                                      : "int last;");
    return files;
}

// Statements for a function body. Each branch is the else part of the one before it, so the
// nesting grows with the count even though no bracket is opened: 450 branches stay under the bound
// of 2000, 12,000 do not.
std::string BraceLessElseIf(int branches)
{
    return "int a = 0; if (a == 0) a = 1;" + Times(" else if (a == 1) a = 2;", branches);
}

// Each in a child process, on a caller's thread of 256 KiB, with the test budgets: it ends with its message.
TEST(ScriptTextBounds, HostileTextEndsWithinItsBudgetWithARefusal)
{
    // Forked without a new start: the child needs nothing of the parent's other threads (none run now).
    GTEST_FLAG_SET(death_test_style, "fast");
    // Eight levels is the deepest template type the text check lets through, so this passes the
    // check and costs time in the compile instead.
    const std::string templates = Times("array<", 8) + "int" + Times(">", 8);
    // Made to be slow but not too long: a line has at most 67 bytes, so 4,000 of them come to
    // about 268,000, well below the limit of 1,048,576. The time budget is what has to stop it.
    const std::string manyTemplates = [&] {
        std::string text = "void f() {\n";
        for (int i = 0; i < 4000; ++i)
            text += templates + " a" + std::to_string(i) + ";\n";
        return text + "}";
    }();
    // The message expected tells which bound caught the text, so a case cannot pass through some
    // other error. The "size" case repeats 11 bytes 200,000 times, about 2.2 million. The two
    // included files hold 11,000 lines of 63 bytes, 693,000 each: either one fits alone, and just
    // their sum is too long. The string with a line end in it must move the reported position to
    // row 2.
    const std::vector<CHostileCase> cases = {
        {"12,000 else if without braces", EDoor::Section, "void f() { " + BraceLessElseIf(12000) + " }",
         "statements nested deeper than 2000"},
        {"450 else if without braces (fits the compile's own stack)", EDoor::Section,
         "void f() { " + BraceLessElseIf(450) + " }", ""},
        {"if nested 999 deep without braces", EDoor::Section,
         "void f() { int a = 1; " + Times("if (a > 0) ", 999) + "a = 2; }", ""},
        // Statements, brackets and operators each near their bound, in one function: the compile's own stack
        // holds them all (it needs between 2 and 3 MiB), and its time is the product's budget.
        {"every bound at once",
         EDoor::Section,
         "int g(int x) { return x; } void f() { int a = 1; " + Times("if (a > 0) ", 1995) + "a = " + Times("g(", 60) +
             "a" + Times(" + a", 900) + Times(")", 60) + "; }",
         "",
         {},
         3000},
        {"if nested 3,000 deep without braces", EDoor::Local, "int a = 1; " + Times("if (a > 0) ", 3000) + "a = 2;",
         "statements nested deeper"},
        {"a string across a line end before 20,000 parentheses", EDoor::Section,
         "string s = 'a\n'; int x = " + Times("(", 20000) + "1" + Times(")", 20000) + ";",
         "nested deeper than 64 levels in hostile(2:"},
        {"parentheses", EDoor::Local, "int x = " + Times("(", 10000) + "1" + Times(")", 10000) + ";",
         "nested deeper than 64"},
        {"if blocks", EDoor::Local, "int x = 0; " + Times("if (x == 0) {", 10000) + Times("}", 10000),
         "nested deeper than 64"},
        {"calls", EDoor::Local, "int x = " + Times("abs(", 3000) + "1" + Times(")", 3000) + ";",
         "nested deeper than 64"},
        {"else if chain with blocks", EDoor::Local, "int x = 0; if (x == 0) {}" + Times(" else if (x == 1) {}", 10000),
         "statements nested deeper"},
        {"operator chain", EDoor::Local, "int x = 1" + Times(" + 1", 50000) + ";", "operators"},
        {"unary chain", EDoor::Local, "int x = " + Times("-", 50000) + "1;", "operators"},
        {"assignment chain", EDoor::Local, "int x; x" + Times(" = x", 5000) + ";", "operators"},
        {"size", EDoor::Local, "int x = 0;" + Times("\nx = x + 1;", 200000), "longer than 1048576 bytes"},
        {"24 levels of template types", EDoor::Section,
         "void f() { " + Times("array<", 24) + "int" + Times(">", 24) + " a; }",
         "template types nested deeper than 8 levels in hostile(1:"},
        {"2,000 indexes", EDoor::Local, "array<int> c = {1}; int x = c" + Times("[0]", 2000) + ";",
         "more than 64 member accesses"},
        {"2,000 calls of calls", EDoor::Local, "int x = g" + Times("(0)", 2000) + ";", "more than 64 member"},
        {"an assignment in a list after return", EDoor::Section, "array<int> f() { return {1=2}; }",
         "initialisation list must be in parentheses in hostile(1:"},
        {"in a named argument's list", EDoor::Section, "void g(array<int> a) {} void f() { g(a: {1=2}); }",
         "initialisation list"},
        {"in a ternary's list", EDoor::Section,
         "void f() { bool t = true; array<int> v = t ? array<int> = {1} : {2=3}; }", "initialisation list"},
        {"in a lambda's returned list", EDoor::Section,
         "funcdef array<int> L(); void f() { L@ l = function() { return {1=2}; }; }", "initialisation list"},
        {"in a nested dictionary list", EDoor::Section, "dictionary f() { return {{'a', 1}, {'b', 2=3}}; }",
         "initialisation list"},
        {"named element", EDoor::Local, "array<int> v = {1=2};", "initialisation list"},
        {"nested named element", EDoor::Local, "array<array<int>> v = {{1}, {1=2}};", "initialisation list"},
        {"compound assignment", EDoor::Local, "array<int> v = {1+=2};", "initialisation list"},
        {"assigned list", EDoor::Local, "array<int> v; v = {1 = 2 + 3};", "initialisation list"},
        {"a member assigned in a list", EDoor::Local, "array<int> v; array<int> w = {v.length = 2};",
         "initialisation list"},
        {"exec of 12,000 else if built at run time", EDoor::Exec,
         "string t = 'int a = 0; if (a == 0) a = 1;'; for (int i = 0; i < 12000; i++) t += ' else if (a == 1) a = "
         "2;'; return exec(t) ? 'ran' : 'refused';",
         "statements nested deeper"},
        {"exec of a compile past the run's budget", EDoor::Exec,
         "string t = 'void f() {'; for (int i = 0; i < 4000; i++) t += '" + templates +
             " a' + i + ';'; t += '}'; return exec(t) ? 'ran' : 'refused';",
         "its compile took longer than"},
        {"a compile past its budget", EDoor::Section, manyTemplates,
         "its compile took longer than 300 ms in hostile; the script engine is not used again"},
        {"3,000 files each including the next", EDoor::Files, "", "includes nested deeper than 32 files",
         IncludeChain(3000)},
        {"two included files of 0.6 MB",
         EDoor::Files,
         "",
         "sections together are longer than 1048576 bytes",
         {"#include \"1.as\"\n#include \"2.as\"\n", "void f1() {\n" + Times(templates + " a;\n", 11000) + "}",
          "void f2() {\n" + Times(templates + " b;\n", 11000) + "}"}},
    };
    for (const CHostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Carries the process id, so that test processes running side by side do not share files.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("hostile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The stream is a temporary, closed at the end of the statement; the files are therefore
        // complete before the child is forked. Cases without files write nothing.
        for (std::size_t i = 0; i < c.files.size(); ++i)
            std::ofstream(folder / (std::to_string(i) + ".as")) << c.files[i];
        // The block runs in the child, and the parent sees its exit code: 0 for the expected
        // answer, 1 for a wrong one, 2 for a time-out. A stack overflow or an abandoned compile
        // thus ends that child and leaves the other cases to run.
        EXPECT_EXIT(
            {
                CASEngine::SetRunBudgets(
                    {std::chrono::milliseconds(c.budgetMs), std::chrono::milliseconds(c.budgetMs)});
                CRecordingLog log;
                CASEngine engine;
                bool compiled = false;
                const bool ended = RunOnStack(
                    256u << 10,
                    [&] {
                        // Leaves compiled false with no refusal in the log, which fails the check
                        // below whatever the case expects.
                        if (!engine.Create(&log, true, true))
                            return;
                        const std::string text = SwapQuotes(c.text);
                        switch (c.door) {
                        case EDoor::Section:
                            // The text may be refused while loading or while building; either
                            // counts as refused.
                            compiled =
                                engine.LoadScriptText("hostile", text.c_str(), &log, 0) && engine.BuildModule(&log);
                            break;
                        case EDoor::Local:
                            // What matters is whether a function came back, so it is released at
                            // once.
                            compiled = std::unique_ptr<IASScript>(
                                           engine.CompileFunction(text.c_str(), &log, "hostile", 0)) != nullptr;
                            break;
                        case EDoor::Exec: {
                            char* result = nullptr;
                            // The outer script runs to its end even when exec refuses the inner
                            // text, so success of the call alone says nothing. Its answer 'ran' or
                            // 'refused' decides.
                            compiled =
                                engine.EvaluateToString(text.c_str(), result, &log) && std::string(result) == "ran";
                            // The result belongs to the caller; it may still be null here, which
                            // delete[] accepts.
                            delete[] result;
                            break;
                        }
                        case EDoor::Files:
                            // Just the first file is loaded by name; the others come in through
                            // its includes.
                            compiled =
                                engine.LoadScriptFile((folder / "0.as").c_str(), &log) && engine.BuildModule(&log);
                            break;
                        }
                    },
                    20);
                if (!ended) {
                    // The thread may still be using the engine and the log, so the child leaves
                    // through _Exit, which runs no destructors and no exit handlers.
                    std::fprintf(stderr, "time-out\n");
                    std::_Exit(2);
                }
                const std::string said = log.Joined();
                const bool right = *c.says == 0
                                       ? compiled
                                       : !compiled && said.find("Error: script refused: ") != std::string::npos &&
                                             said.find(c.says) != std::string::npos;
                if (!right)
                    std::fprintf(stderr, "%s\n", said.substr(0, 1000).c_str());
                std::_Exit(right ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        // The child has ended by now, so nothing reads the folder any more.
        std::filesystem::remove_all(folder);
    }
}

// The wrapper of an abandoned compile refuses what comes after, goes while the compile still runs, and the
// process then ends normally, its exit handlers run.
TEST(ScriptTextBounds, AnAbandonedCompileOutlivesItsWrapperAndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The same kind of text as the slow case above, 4,000 declarations of a type eight templates
    // deep, which takes the compile past a budget of 100 ms.
    const std::string slow = [] {
        std::string text = "void f() {\n";
        for (int i = 0; i < 4000; ++i)
            text += Times("array<", 8) + "int" + Times(">", 8) + " a" + std::to_string(i) + ";\n";
        return text + "}";
    }();
    // The steps depend on their order. The build must first run out of time, then the wrapper must
    // refuse a trivial script, leave the result null and give out no engine. Only then is the
    // wrapper destroyed, with the compile possibly still at work. The child ends with std::exit
    // and not _Exit, because the exit handlers and static destructors are part of what must get
    // through.
    EXPECT_EXIT(
        {
            CASEngine::SetRunBudgets({std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
            CRecordingLog log;
            auto engine = std::make_unique<CASEngine>();
            bool right = engine->Create(&log, true, true) && engine->LoadScriptText("slow", slow.c_str(), &log, 0) &&
                         !engine->BuildModule(&log) &&
                         log.Joined().find("its compile took longer than 100 ms in slow") != std::string::npos;
            char* result = nullptr;
            right = right && !engine->EvaluateToString("return '1';", result, &log) && result == nullptr &&
                    engine->GetEngine() == nullptr;
            engine.reset();
            std::exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
