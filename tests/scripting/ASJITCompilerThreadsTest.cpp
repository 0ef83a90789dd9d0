// Machine code of the JIT compiler run by script threads and the engine's own thread at once.
#include "ScriptFixture.h"

#include "scripting/ASJITCompiler.h"

namespace Tessik::AngelScriptEngine::Test {
namespace {

// Crunch is the load: 20000 rounds of multiply, add and shift in wrapping int arithmetic, so one
// wrong round changes the final number. Worker blocks until it is sent a value, crunches it and
// sends the answer back. Take reads that answer and gives -99 when receive returns null.
constexpr char kCrunch[] =
    "int Crunch(int seed) { int s = seed; for (int i = 0; i < 20000; i++) { s = s * 1103515245 + 12345;"
    " s ^= s >> 7; } return s; }"
    "void Worker() { any@ m = Thread::ReceiveForever(); int64 v = 0; m.retrieve(v);"
    " Thread::Send(any(int64(Crunch(int(v))))); }"
    "int64 Take(Thread@ t) { any@ m = t.receive(); int64 v = -99; if (m !is null) m.retrieve(v); return v; }";

TEST(ASJITCompilerThreads, ScriptThreadsRunTheSameMachineCodeAtOnce)
{
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Create(&log, true, true)) << log.Joined();
    ASSERT_TRUE(engine.LoadScriptText("crunch", kCrunch, &log, 0) && engine.BuildModule(&log)) << log.Joined();
    // Interpreted code would give the same numbers, so the test first makes sure that something
    // was compiled.
    ASSERT_GT(engine.GetJITCompiler()->CompiledCount(), 0u);
    char* result = nullptr;
    // The engine's thread crunches 1 and 2 itself while the workers do the same, then compares
    // each answer with its own.
    ASSERT_TRUE(engine.EvaluateToString(
        SwapQuotes(
            "Thread@ a = Thread::CreateThread(Worker); Thread@ b = Thread::CreateThread(Worker); a.run(); b.run();"
            "a.send(any(1)); b.send(any(2)); int one = Crunch(1); int two = Crunch(2);"
            "string s = '' + (Take(a) == one) + (Take(b) == two) + ',' + one + ',' + two; a.wait(); b.wait();"
            "return s;")
            .c_str(),
        result, &log))
        << log.Joined();
    // The values 32-bit arithmetic gives (">>" shifts in zeros).
    EXPECT_STREQ(result, "truetrue,2020389821,1347636513");
    delete[] result;
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
