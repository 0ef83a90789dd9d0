// A script handler that reads one parameter and writes another, run as a compiled script command, against the
// same handler as a plain C++ command; and scripts run with the JIT compiler against the same scripts
// interpreted.
#include "datamodel/CaptureParam.h"
#include "scripting/ASCommand.h"
#include "scripting/ASEngine.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace AngelScript;
using Tessik::DataModel::Objects::CCaptureParam;

CCaptureParam g_input;
CCaptureParam g_output;

double ReadInput()
{
    return g_input.GetValue();
}

void WriteOutput(double value)
{
    g_output.SetValue(value);
}

struct CHandler
{
    void OnChange() { g_output.SetValue(g_input.GetValue() * 0.5); }
};

void BM_ParamHandler(benchmark::State& state)
{
    Tessik::AngelScriptEngine::CASEngine engine;
    if (!engine.Create(nullptr, true, false)) {
        state.SkipWithError("no engine");
        return;
    }
    asIScriptEngine* e = engine.GetEngine();
    e->RegisterGlobalFunction("double readInput()", asFUNCTION(ReadInput), asCALL_CDECL);
    e->RegisterGlobalFunction("void writeOutput(double)", asFUNCTION(WriteOutput), asCALL_CDECL);
    Tessik::AngelScriptEngine::CASCommand command(
        engine.CompileFunction("writeOutput(readInput() * 0.5);", nullptr, nullptr, 0), true);
    double value = 0;
    for (auto _ : state) {
        g_input.SetValue(value);
        command.Execute();
        value = value < 0.5 ? value + 0.001 : 0;
    }
    benchmark::DoNotOptimize(g_output.GetValue());
}
BENCHMARK(BM_ParamHandler);

void BM_ParamHandler_Reference(benchmark::State& state)
{
    CHandler handler;
    std::unique_ptr<Tessik::Core::ICommand> command(Tessik::Core::NewCommand(&handler, &CHandler::OnChange));
    double value = 0;
    for (auto _ : state) {
        g_input.SetValue(value);
        command->Execute();
        value = value < 0.5 ? value + 0.001 : 0;
    }
    benchmark::DoNotOptimize(g_output.GetValue());
}
BENCHMARK(BM_ParamHandler_Reference);

// A numeric loop (a filter and a generator over integers and doubles), and a skin-like script that calls
// functions, reads an array and formats a text between its arithmetic.
const char* const kJITScripts = R"(
double numeric(int n) {
    // A noise generator through a one-pole smoother and a biquad, four samples a turn.
    double y = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, peak = 0; int seed = 12345;
    const double b0 = 0.2, b1 = 0.4, b2 = 0.2, a1 = -0.3, a2 = 0.1;
    for (int i = 0; i < n; i += 4) {
        seed = seed * 1103515245 + 12345; double x = ((seed >> 16) & 32767) * (1.0 / 32768.0) - 0.5;
        y = y * 0.95 + x * 0.05; double o = b0 * y + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = y; y2 = y1; y1 = o; if (o > peak) peak = o;
        seed = seed * 1103515245 + 12345; x = ((seed >> 16) & 32767) * (1.0 / 32768.0) - 0.5;
        y = y * 0.95 + x * 0.05; o = b0 * y + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = y; y2 = y1; y1 = o; if (o > peak) peak = o;
        seed = seed * 1103515245 + 12345; x = ((seed >> 16) & 32767) * (1.0 / 32768.0) - 0.5;
        y = y * 0.95 + x * 0.05; o = b0 * y + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = y; y2 = y1; y1 = o; if (o > peak) peak = o;
        seed = seed * 1103515245 + 12345; x = ((seed >> 16) & 32767) * (1.0 / 32768.0) - 0.5;
        y = y * 0.95 + x * 0.05; o = b0 * y + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = y; y2 = y1; y1 = o; if (o > peak) peak = o;
    }
    return peak + y1;
}
double mixed(int n) {
    double sum = 0; array<double> levels(16); string label;
    for (int i = 0; i < n; i++) {
        int band = i % 16;
        levels[band] = levels[band] * 0.9 + sqrt(double(i)) * 0.1;
        double db = 20 * log10(levels[band] + 1e-9);
        if (db > -60) sum += db; else sum -= 1;
        if (band == 0) label = formatFloat(sum, "", 0, 1) + " dB";
    }
    return sum + label.length();
}
)";

// Runs one of the scripts on an engine with the JIT compiler on or off.
void RunJITScript(benchmark::State& state, const char* call, bool jit)
{
    Tessik::AngelScriptEngine::CASEngine engine;
    if (!engine.Create(nullptr, true, jit) || !engine.LoadScriptText("bench", kJITScripts, nullptr, 0) ||
        !engine.BuildModule(nullptr)) {
        state.SkipWithError("no engine");
        return;
    }
    std::unique_ptr<Tessik::AngelScriptEngine::IASScript> script(engine.CompileFunction(call, nullptr, nullptr, 0));
    if (!script) {
        state.SkipWithError("no script");
        return;
    }
    for (auto _ : state)
        script->Run(nullptr);
}

void BM_ScriptJITNumericLoop(benchmark::State& state)
{
    RunJITScript(state, "numeric(10000);", true);
}
BENCHMARK(BM_ScriptJITNumericLoop);
void BM_ScriptJITNumericLoop_Reference(benchmark::State& state)
{
    RunJITScript(state, "numeric(10000);", false);
}
BENCHMARK(BM_ScriptJITNumericLoop_Reference);
void BM_ScriptJITMixed(benchmark::State& state)
{
    RunJITScript(state, "mixed(2000);", true);
}
BENCHMARK(BM_ScriptJITMixed);
void BM_ScriptJITMixed_Reference(benchmark::State& state)
{
    RunJITScript(state, "mixed(2000);", false);
}
BENCHMARK(BM_ScriptJITMixed_Reference);

// One function of straight statements compiled with the JIT compiler on, against the same compiled without it;
// the items are the statements compiled, whose rate stays flat as the function grows. A rate rather than a counter
// of its own: the csv output needs every counter in every run of the executable, and the other runs have none.
void CompileStatements(benchmark::State& state, bool jit)
{
    const auto statements = static_cast<int>(state.range(0));
    std::string text = "int x = 0;";
    for (int i = 0; i < statements; ++i)
        text += " x = x * 3 + " + std::to_string(i % 7) + ";";
    for (auto _ : state) {
        Tessik::AngelScriptEngine::CASEngine engine;
        if (!engine.Create(nullptr, true, jit)) {
            state.SkipWithError("no engine");
            return;
        }
        std::unique_ptr<Tessik::AngelScriptEngine::IASScript> script(
            engine.CompileFunction(text.c_str(), nullptr, nullptr, 0));
        if (!script) {
            state.SkipWithError("no script");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * statements);
}

void BM_ScriptJITCompileStatements(benchmark::State& state)
{
    CompileStatements(state, true);
}
BENCHMARK(BM_ScriptJITCompileStatements)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
void BM_ScriptJITCompileStatements_Reference(benchmark::State& state)
{
    CompileStatements(state, false);
}
BENCHMARK(BM_ScriptJITCompileStatements_Reference)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
