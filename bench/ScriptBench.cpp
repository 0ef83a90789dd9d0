// A script handler that reads one parameter and writes another, run as a compiled script command, against the
// same handler as a plain C++ command.
#include "datamodel/CaptureParam.h"
#include "scripting/ASCommand.h"
#include "scripting/ASEngine.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace
