// The JIT compiler against the interpreter: the same scripts give the same results, exceptions and texts with
// the machine code on and off, runs stay within their budget, and no code page is writable and executable.
#include "ScriptFixture.h"

#include "scripting/ASAppScriptEngine.h"
#include "scripting/ASJITCompiler.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "skin/parser/SkinParser.h"

#include <angelscript.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace Tessik::AngelScriptEngine::Test {
namespace {

using namespace AngelScript;

// Each case is a function of one module; the table is run as "'' + name()".
const char* const kModule = R"(
int g_count = 0;
int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
int intLoop() { int s = 0; for (int i = 0; i < 1000; i++) s += i * 3 % 7 - (i >> 2) + (i ^ 5); return s; }
string floatLoop() { float f = 0; for (int i = 0; i < 100; i++) f += 0.1f * i - f / 3.0f; return formatFloat(f, '', 0, 9); }
string doubleLoop() { double d = 1; for (int i = 1; i < 200; ++i) d = d * 1.01 + 1.0 / i - d / (i + 2); return formatFloat(d, '', 0, 17); }
int64 int64Loop() { int64 v = 1; for (int i = 0; i < 70; i++) v = v * 3 + (v >> 7) - (v / 5) % 11; return v; }
uint uintLoop() { uint u = 7; for (uint i = 0; i < 50; i++) u = u * 2654435761 + (u >> 13) / (i + 1) + u % (i + 3); return u; }
int nested() {
    int s = 0;
    for (int i = 0; i < 20; i++) {
        if (i == 15) break;
        for (int j = 0; j < 20; j++) { if (j > i) break; if ((i + j) % 3 == 0) continue; s += i * j; }
        int k = 0; while (true) { k++; if (k * k > i) break; } s += k;
        do { s--; } while (s % 4 != 0);
    }
    return s;
}
string compareInts(int a, int b) {
    return '' + (a < b) + (a <= b) + (a > b) + (a >= b) + (a == b) + (a != b);
}
string compareAll() {
    string r;
    int[] ints = {-3, 0, 5, 5};
    for (uint i = 0; i + 1 < ints.length(); i++) r += compareInts(ints[i], ints[i + 1]);
    uint ua = 1, ub = 0xffffffff; r += '' + (ua < ub) + (ua >= ub) + (ub > 3);
    int64 la = -1, lb = 1; r += '' + (la < lb) + (la > lb) + (la == -1);
    uint64 qa = 1, qb = 0xffffffffffffffff; r += '' + (qa < qb) + (qa > qb);
    float fa = 1.5f, fb = -2; r += '' + (fa < fb) + (fa >= fb) + (fa == 1.5f) + (fa != fb) + (fa > 1.0f);
    double da = 0, db = -0.0, nan = da / 1.0; nan = 0; r += '' + (da == db) + (da < db) + (da > db);
    float z = 0; float fn = 0; fn = fn / 1.0f; r += '' + (fn <= z);
    return r;
}
string nans() {
    double zero = 0; double inf = 1e308 * 10; double n = inf - inf;
    float fz = 0; float finf = float(inf); float fnan = finf - finf;
    return '' + (n < 1) + (n > 1) + (n == n) + (n != n) + (fnan < 1) + (fnan >= 1) + (fnan == fnan) + int(n) + ',' + int(fnan);
}
string conversions() {
    float f = -7.75f; double d = 1e10; int i = -5; uint u = 0xfffffff0; int64 l = -9000000000; uint64 q = 0xfffffffffffffff1;
    int8 b = int8(300); int16 w = int16(-70000); uint8 ub = uint8(511); uint16 uw = uint16(70000);
    return '' + int(f) + ',' + uint(f) + ',' + int(d) + ',' + float(i) + ',' + float(u) + ',' + double(u) + ',' +
        formatFloat(float(l), '', 0, 9) + ',' + double(l) + ',' + formatFloat(float(q), '', 0, 9) + ',' + formatFloat(double(q), '', 0, 17) + ',' + int64(f) + ',' + int64(d) + ',' +
        uint64(d) + ',' + int(l) + ',' + int64(i) + ',' + int64(u) + ',' + b + ',' + w + ',' + ub + ',' + uw + ',' +
        double(f) + ',' + float(d) + ',' + (-f) + ',' + (-d) + ',' + (~i) + ',' + (-l) + ',' + (~l) + ',' + (1 << 33) +
        ',' + (i >>> 1) + ',' + (i >> 1) + ',' + (l >>> 70) + ',' + (l << 3) + ',' + (l >> 2);
}
int divideByZero(int n) { int s = 100; for (int i = n; i >= 0; i--) s += 100 / i; return s; }
int modByZero(int n) { int s = 100; for (int i = n; i >= 0; i--) s += 100 % i; return s; }
int overflow() { int m = -2147483647 - 1; int d = -1; return m / d; }
int64 overflow64() { int64 m = -9223372036854775807 - 1; int64 d = -1; return m % d; }
uint udivZero() { uint a = 5, b = 0; return a / b; }
uint64 udiv64Zero() { uint64 a = 5, b = 0; return a % b; }
float floatDivZero() { float a = 1, b = 0; return a / b; }
double doubleDivZero() { double a = 1, b = -0.0; return a / b; }
int earlyReturn(int limit) { for (int i = 0; i < 1000; i++) { if (i * i > limit) return i; } return -1; }
int recursion() { return fib(20); }
string mixed() {
    double acc = 0;
    for (int i = 0; i < 300; i++) { acc += sqrt(double(i)) * 0.5 + abs(i - 150) - earlyReturn(i) + fib(i % 7); g_count++; }
    return formatFloat(acc + g_count, '', 0, 17);
}
string strings() { string s; for (int i = 0; i < 30; i++) { s += i; if (i % 5 == 0) s += ','; } return s + s.length(); }
int switches() {
    int s = 0;
    for (int i = 0; i < 40; i++) { switch (i % 6) { case 0: s += 1; break; case 1: s *= 2; break; case 3: s -= 7; break; default: s ^= i; } }
    return s;
}
string logic() {
    string r;
    for (int i = 0; i < 8; i++) { bool a = (i & 1) != 0, b = (i & 2) != 0, c = (i & 4) != 0; r += '' + ((a && b) || !c) + (a ^^ c) + (!(b || c)); }
    return r;
}
int8 g_i8 = 0; int16 g_i16 = 0; int64 g_i64 = 0; float g_f = 0; double g_d = 0;
void bump(int &inout x, double &inout d, int8 &inout b) { x++; x *= 3; d--; d *= 1.5; b--; }
string throughReferences() {
    array<int8> a8(4); array<int16> a16(4); array<int> a32(4); array<int64> a64(4); array<float> af(4); array<double> ad(4);
    int x = 1; double d = 2; int8 b = 3;
    for (int i = 0; i < 300; i++) {
        uint k = i % 4;
        a8[k]++; a16[k]--; a32[k] += i; a64[k] -= i * 3; af[k]++; ad[k]--; af[k] *= 1.5f; ad[k] = ad[k] * 0.5 + a32[k];
        g_i8++; g_i16--; g_i64 += k; g_f++; g_d--; g_count++; --g_i8; ++g_f;
        a8[k] = int8(a8[k] + a16[k]); a16[k] = int16(a16[k] * 3 + a8[k]);
        if (i % 50 == 0) bump(x, d, b);
    }
    return '' + a8[1] + ',' + a16[2] + ',' + a32[3] + ',' + a64[0] + ',' + formatFloat(af[1], '', 0, 9) + ',' +
        formatFloat(ad[2], '', 0, 17) + ',' + g_i8 + ',' + g_i16 + ',' + g_i64 + ',' + g_f + ',' + g_d + ',' + x +
        ',' + d + ',' + b;
}
int caught() { int s = 0; for (int i = 3; i >= -1; i--) { try { s += 12 / i; } catch { s += 1000; } } return s; }
)";

// Calls into the module above, run in this order on one engine, so globals such as g_count carry
// over from case to case. Some fail on purpose: divideByZero(3) adds 33, 50 and 100 before it
// divides by 0. Others leave a loop early: earlyReturn(5000) gives 71, since 70 * 70 is 4900 and
// 71 * 71 is 5041, and earlyReturn(-1) gives 0 in the first round.
const char* const kCases[] = {
    "intLoop()",       "floatLoop()",
    "doubleLoop()",    "int64Loop()",
    "uintLoop()",      "nested()",
    "compareAll()",    "nans()",
    "conversions()",   "divideByZero(3)",
    "modByZero(2)",    "overflow()",
    "overflow64()",    "udivZero()",
    "udiv64Zero()",    "floatDivZero()",
    "doubleDivZero()", "earlyReturn(5000)",
    "earlyReturn(-1)", "recursion()",
    "mixed()",         "strings()",
    "switches()",      "logic()",
    "caught()",        "throughReferences()",
};

// A table run's answers: each case's text, or the texts it logged when it failed.
std::vector<std::string> RunTable(CASEngine& engine, CRecordingLog& log)
{
    std::vector<std::string> answers;
    // If the module does not build, the failure is recorded and the list stays empty. Callers
    // check the size or emptiness before they rely on the answers.
    if (!engine.LoadScriptText("jit", SwapQuotes(kModule).c_str(), &log, 0) || !engine.BuildModule(&log)) {
        ADD_FAILURE() << log.Joined();
        return answers;
    }
    for (const char* c : kCases) {
        // Cleared for each case, because a failing case takes the whole log as its answer.
        log.entries.clear();
        char* result = nullptr;
        const std::string text = std::string("return '' + ") + c + ";";
        if (engine.EvaluateToString(SwapQuotes(text).c_str(), result, &log)) {
            answers.push_back(std::string(c) + " = " + result);
            delete[] result;
        } else {
            // The logged text becomes part of the answer, so comparing two runs also compares
            // exception messages and their positions, not just results.
            answers.push_back(std::string(c) + " failed: " + log.Joined());
        }
    }
    return answers;
}

// How a table engine runs its scripts: without a JIT compiler, with the one the engine sets up
// itself, or with a separate compiler that is put in its place.
enum class Mode
{
    Interpreted,
    Product,
    EveryEntry
};

// An engine in one of the three modes, ready to load scripts. The mode has to be settled in the
// constructor, before a module is built, because functions are handed to the compiler that is set
// when they are built.
struct CTableEngine
{
    explicit CTableEngine(Mode mode)
    {
        EXPECT_TRUE(engine.Create(&log, true, mode != Mode::Interpreted)) << log.Joined();
        // Every entry with a known instruction after it: the most machine code the compiler can make.
        if (mode == Mode::EveryEntry)
            engine.GetEngine()->SetJITCompiler(&everyEntry);
    }
    // Destroyed by hand while all members still exist: releasing the functions gives their machine
    // code back to the compiler, which must still be there.
    ~CTableEngine() { engine.Destroy(); }
    // Declared before the engine and so destroyed after it, since the engine holds a plain pointer
    // to this compiler.
    CASJITCompiler everyEntry{0};
    CRecordingLog log;
    CASEngine engine;
};

TEST(ASJITCompiler, ScriptsGiveTheSameResultsExceptionsAndTextsWithTheJITOnAndOff)
{
    // The interpreter's answers are the reference for both JIT modes.
    CTableEngine interpreted(Mode::Interpreted);
    const std::vector<std::string> expected = RunTable(interpreted.engine, interpreted.log);
    ASSERT_EQ(expected.size(), std::size(kCases));
    // Compile errors start with "Error: ", script exceptions with "Exception: ". A case that does
    // not compile would give the same answer in all modes and prove nothing, so it is ruled out
    // here.
    for (const std::string& answer : expected)
        EXPECT_EQ(answer.find("Error: "), std::string::npos) << answer;
    // The table covers the failures it means to.
    for (const char* failing : {"divideByZero(3) failed: Exception: Divide by zero in jit(",
                                "overflow() failed: Exception: Overflow in integer division",
                                "floatDivZero() failed: Exception: Divide by zero"}) {
        bool found = false;
        // rfind from position 0 tests for a prefix: the answer has to begin with the case and its
        // message, while the rest, such as the row, is left open.
        for (const std::string& answer : expected)
            found |= answer.rfind(failing, 0) == 0;
        EXPECT_TRUE(found) << failing;
    }
    for (Mode mode : {Mode::Product, Mode::EveryEntry}) {
        SCOPED_TRACE(mode == Mode::Product ? "product" : "every entry");
        CTableEngine jit(mode);
        EXPECT_EQ(RunTable(jit.engine, jit.log), expected);
        // In product mode the engine owns the compiler; in the other mode the one from the table
        // engine was put in its place, so that is the one to ask.
        CASJITCompiler* compiler = mode == Mode::Product ? jit.engine.GetJITCompiler() : &jit.everyEntry;
        // Equal answers would mean little if everything had been interpreted after all, so a fair
        // number of functions must really have been compiled.
        EXPECT_GT(compiler->CompiledCount(), 10u);
    }
}

// Code pages are filled while writable and run read-only; none is both, as long as functions are compiled.
TEST(ASJITCompiler, NoPageIsWritableAndExecutable)
{
    CTableEngine jit(Mode::EveryEntry);
    // Running the table fills the code pages. The engine stays alive while the mappings are read,
    // so the pages are still there to be found.
    ASSERT_FALSE(RunTable(jit.engine, jit.log).empty());
    ASSERT_GT(jit.everyEntry.CompiledCount(), 0u);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int mappings = 0;
    std::size_t codeFound = 0;
    const std::vector<const void*> code = jit.everyEntry.CodeAddresses();
    // A line starts with the address range and the permissions. With "1000-3000 r-xp", begin is
    // 0x1000 and end 0x3000; the end is exclusive, so address 0x3000 belongs to the next mapping.
    while (std::getline(maps, line)) {
        ++mappings;
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        const std::uintptr_t begin = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        for (const void* address : code) {
            const auto at = reinterpret_cast<std::uintptr_t>(address);
            if (at >= begin && at < end) {
                ++codeFound;
                // The first three letters are read, write and execute; the fourth, private or
                // shared, does not matter here.
                EXPECT_EQ(permissions.substr(0, 3), "r-x") << line;
            }
        }
        // Debian's script library asks for an executable stack (its program header), which every thread's
        // stack then gets, the compile's among them; nothing else may be writable and executable.
        const bool compileStack = end - begin == CASEngine::kCompileStackBytes;
        if (line.find("[stack]") == std::string::npos && !compileStack) {
            EXPECT_FALSE(permissions.find('w') != std::string::npos && permissions.find('x') != std::string::npos)
                << line;
        }
    }
    // Mappings do not overlap, so each code address is counted at most once. Equality means that
    // all of them were found and had their permissions checked.
    EXPECT_EQ(codeFound, code.size());
    // Shows that the listing could be read; an empty one would pass the loop without checking
    // anything.
    EXPECT_GT(mappings, 0);
    // Released with the engine's functions.
    jit.engine.Destroy();
    EXPECT_EQ(jit.everyEntry.CompiledCount(), 0u);
}

// Endless loops in machine code still end at the run budget, with or without arithmetic in them.
TEST(ASJITCompiler, EndlessLoopsAreStoppedByTheRunBudget)
{
    CTableEngine jit(Mode::Product);
    jit.engine.SetRunBudget(std::chrono::milliseconds(200));
    for (const char* text :
         {"while (true) {}", "int i = 0; while (true) { i = i * 3 + 1; i ^= i >> 3; i -= 5; i += 2; }",
          "double d = 0; for (;;) { d = d * 0.5 + 1.0; d -= 0.25; d *= 1.5; d += 2.0; }"}) {
        SCOPED_TRACE(text);
        jit.log.entries.clear();
        std::unique_ptr<IASScript> script(jit.engine.CompileFunction(text, &jit.log, nullptr, 0));
        ASSERT_NE(script, nullptr) << jit.log.Joined();
        // The bare "while (true) {}" is the text that starts with w. It offers nothing to compile
        // and spins in the interpreter, while the two loops with arithmetic become one compiled
        // function each. The count does not add up over the rounds, because each script is
        // released at the end of its round.
        EXPECT_EQ(jit.engine.GetJITCompiler()->CompiledCount(), text[0] == 'w' ? 0u : 1u);
        // Run must come back with false; if machine code missed the budget check, this call would
        // not return.
        EXPECT_FALSE(script->Run(&jit.log));
        EXPECT_NE(jit.log.Joined().find("Script aborted"), std::string::npos) << jit.log.Joined();
    }
}

// A function of more byte code than the bound is left to the interpreter, which runs it; a small one beside it
// is compiled.
TEST(ASJITCompiler, FunctionsPastTheSizeBoundRunInterpreted)
{
    CTableEngine jit(Mode::Product);
    std::string big = "int Big() { int s = 0; int i = 1;\n";
    // About 17 words a line.
    constexpr int kLines = 16000;
    // The same arithmetic in C++ gives the expected value. Each step is computed in 64 bits and
    // then cut to 32, because the script's int wraps around while signed overflow in C++ is
    // undefined. The first rounds give s = 1, i = 2, then s = 5, i = 7, then s = 22, i = 8.
    std::int32_t s = 0;
    std::int32_t i = 1;
    for (int k = 0; k < kLines; ++k) {
        big += "s = s * 3 + i; i = i + s % 7;\n";
        s = static_cast<std::int32_t>(static_cast<std::int64_t>(s) * 3 + i);
        i = static_cast<std::int32_t>(static_cast<std::int64_t>(i) + s % 7);
    }
    big += "return s; }\nint Small(int n) { int s = 0; for (int i = 0; i < n; i++) s += i * 3 % 7; return s; }";
    ASSERT_TRUE(jit.engine.LoadScriptText("big", big.c_str(), &jit.log, 0) && jit.engine.BuildModule(&jit.log))
        << jit.log.Joined();
    asIScriptFunction* function = jit.engine.EnsureModule()->GetFunctionByName("Big");
    ASSERT_NE(function, nullptr);
    asUINT length = 0;
    function->GetByteCode(&length);
    // Makes sure the generated text really passes the bound; 16000 lines of about 17 words come to
    // some 272000. If the bound is raised beyond that, this assertion stops the test instead of
    // letting it pass for the wrong reason.
    ASSERT_GT(length, CASJITCompiler::kMaxFunctionLength);
    EXPECT_EQ(jit.engine.GetJITCompiler()->CompiledCount(), 1u) << "Small only";
    char* interpreted = nullptr;
    // Small(10) adds 0, 3, 6, 2, 5, 1, 4, 0, 3 and 6, which is 30. One call thus checks the
    // interpreted and the compiled function side by side.
    ASSERT_TRUE(jit.engine.EvaluateToString("return \"\" + Big() + \",\" + Small(10);", interpreted, &jit.log))
        << jit.log.Joined();
    EXPECT_EQ(interpreted, std::to_string(s) + ",30");
    delete[] interpreted;
}

// A function with nothing the machine code knows stays interpreted and still runs.
TEST(ASJITCompiler, FunctionsWithoutKnownStretchesAreNotCompiled)
{
    // A compiler of its own, called directly below, so its return code and count can be checked;
    // the engine is there to supply the function's byte code.
    CASJITCompiler compiler(CASJITCompiler::kSkipShortStretches);
    CTableEngine jit(Mode::Product);
    asIScriptFunction* function = nullptr;
    // With compile flags of 0 the function is not added to the module. The reference handed out
    // here belongs to the test, which releases it at the end.
    ASSERT_GE(jit.engine.EnsureModule()->CompileFunction("f", "void f() { print(\"x\"); }", 0, 0, &function), 0);
    asJITFunction output = nullptr;
    // The refusal must also leave the output null, because a function without an entry point is
    // the one the interpreter keeps.
    EXPECT_EQ(compiler.CompileFunction(function, &output), asERROR);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(compiler.CompiledCount(), 0u);
    function->Release();
}

// Whether the page of the address is mapped.
bool Mapped(const void* address)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    // mincore wants an address on a page boundary, so it is rounded down: with pages of 4096
    // bytes, 0x5123 becomes 0x5000.
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / pageSize * pageSize);
    // Success alone answers the question, since the call fails for an unmapped page. Whether the
    // page is resident does not matter, so that byte is ignored.
    return mincore(page, 1, &resident) == 0;
}

// A context the application still holds keeps the engine object past the wrapper's Destroy, whose shutdown still
// takes the functions' machine code back before the compiler goes: nothing of it stays mapped, and the context's
// release afterwards touches no compiler.
TEST(ASJITCompiler, MachineCodeIsReleasedByDestroyWhileAContextHoldsTheEngine)
{
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Create(&log, true, true)) << log.Joined();
    ASSERT_TRUE(
        engine.LoadScriptText(
            "sum", "int Sum(int n) { int s = 0; for (int i = 0; i < n; i++) s += i * 3 % 7; return s; }", &log, 0) &&
        engine.BuildModule(&log))
        << log.Joined();
    ASSERT_EQ(engine.GetJITCompiler()->CompiledCount(), 1u);
    // Created on the raw engine, past the wrapper, so the wrapper does not know of this context
    // and cannot release it in Destroy.
    asIScriptContext* held = engine.GetEngine()->CreateContext();
    ASSERT_GE(held->Prepare(engine.EnsureModule()->GetFunctionByName("Sum")), 0);
    held->SetArgDWord(0, 10);
    ASSERT_EQ(held->Execute(), asEXECUTION_FINISHED);
    // The sum for 10 is 0 + 3 + 6 + 2 + 5 + 1 + 4 + 0 + 3 + 6 = 30. The run also leaves the
    // context holding the compiled function.
    EXPECT_EQ(held->GetReturnDWord(), 30u);
    // Copied before Destroy, because the compiler that knows the addresses goes with the engine.
    const std::vector<const void*> code = engine.GetJITCompiler()->CodeAddresses();
    ASSERT_EQ(code.size(), 1u);
    // Shows that the probe recognises a mapped page, so that the opposite answer after Destroy
    // means something.
    EXPECT_TRUE(Mapped(code[0]));
    engine.Destroy();
    EXPECT_FALSE(Mapped(code[0])) << "no machine code outlives the wrapper's Destroy";
    // Released last on purpose: this drops the final hold on the engine object when the compiler
    // is already gone.
    held->Release();
}

// The skin setting reaches the skin's engine through the skin loader: its scripts run with the JIT compiler
// unless "script_jit_enabled" is off, and an endless global initialiser ends at the budget either way.
TEST(ASJITCompiler, TheSkinSettingChoosesTheJITAndTheBudgetHoldsEitherWay)
{
    // Checks that the default is in force before the test overrides it, then keeps the current
    // budgets for the way out.
    EXPECT_EQ(CASEngine::GetRunBudgets().model, CASEngine::kDefaultRunBudget);
    const CASEngine::CRunBudgets product = CASEngine::GetRunBudgets();
    CASEngine::SetRunBudgets({std::chrono::milliseconds(200), std::chrono::milliseconds(200)});
    // The budgets are shared by all engines, so they are put back by a destructor, which also runs
    // when an assertion leaves the test early.
    struct CRestore
    {
        CASEngine::CRunBudgets budgets;
        ~CRestore() { CASEngine::SetRunBudgets(budgets); }
    } restore{product};
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("skin-jit-" + std::to_string(::getpid()) + ".xml");
    // Each text is pasted into the MODEL tag. The empty one leaves the attribute out and so tests
    // the default, which is to compile.
    for (const char* setting : {"", " script_jit_enabled='false'"}) {
        SCOPED_TRACE(setting);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is parsed. Inside the attributes "<" has to be written as an entity.
        std::ofstream(path) << "<MODEL" << setting << R"(>
<SCRIPT script="int Sum(int n) { int s = 0; for (int i = 0; i &lt; n; i++) s += i * i % 7; return s; }"/>
<SCRIPT script="int Spin() { int i = 0; while (true) { i = i * 3 + 1; i ^= 5; i -= 2; } return i; }"/>
<SCRIPT script="int sum = Sum(100); int spun = Spin();"/>
</MODEL>)";
        CRecordingLog log;
        AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
        AppEngine::CSkinParser parser(log);
        AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        // Set before the model is parsed, so that the scripts in it find a factory for their
        // engine; the engine is fetched from the model afterwards.
        factory.SetScriptEngineFactory(&AppEngineAngelScript::GetDefaultAppScriptEngineFactory());
        factory.ParseModel(path.string().c_str(), false);
        auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(engine, nullptr) << log.Joined();
        // The global initialisers run here: "sum" finishes, whereas "spun" calls the endless Spin
        // and is ended by the budget, which the log has to show in both rounds.
        engine->CompileScripts(&log);
        EXPECT_EQ(engine->GetEngine().GetJITCompiler() != nullptr,
                  std::string(setting).find("false") == std::string::npos);
        EXPECT_NE(log.Joined().find("Script aborted"), std::string::npos) << log.Joined();
        char* sum = nullptr;
        // The module's functions stay callable although one initialiser was aborted. Squares
        // modulo 7 add up to 14 over seven numbers, so 0 to 97 give 14 * 14 = 196; 98 adds 0 and
        // 99 adds 1, which makes 197.
        ASSERT_TRUE(engine->GetEngine().EvaluateToString("return \"\" + Sum(100);", sum, &log)) << log.Joined();
        EXPECT_STREQ(sum, "197");
        delete[] sum;
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
