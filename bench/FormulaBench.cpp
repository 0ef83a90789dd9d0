// Formula parsing and the evaluation of built formula trees, against the same expression compiled.
#include "math/FormulaParser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Tessik::Math;

namespace {
// Compiled below spells this expression out by hand, so a change to one needs the same change in
// the other, or the two timings no longer compare equal work.
const char* const kCurve = "2 * pi * x + sin(x) ^ 2 - min(x, 1) / (1 + abs(x))";

double Compiled(double x)
{
    const double s = std::sin(x);
    return 2 * 3.141592653589793 * x + std::pow(s, 2) - std::fmin(x, 1) / (1 + std::fabs(x));
}

void BM_FormulaParse(benchmark::State& state)
{
    const CFormulaParser parser;
    for (auto _ : state) {
        // The tree is freed at the end of each pass, so the time covers building and deleting it.
        std::unique_ptr<IFunction> curve(parser.ParseFunction(kCurve, "x"));
        benchmark::DoNotOptimize(curve.get());
    }
}
BENCHMARK(BM_FormulaParse);

void BM_FormulaParseParametrized(benchmark::State& state)
{
    const CFormulaParser parser;
    for (auto _ : state) {
        std::unique_ptr<TIParametrizedFunction<IFunction>> curve(
            parser.ParseParametrizedFunction("gain * g(x) + offset * if(x > threshold, 1, 0)", "x"));
        benchmark::DoNotOptimize(curve.get());
    }
}
BENCHMARK(BM_FormulaParseParametrized);

void BM_FormulaEvaluate(benchmark::State& state)
{
    // The parser is a temporary that is gone after this statement, so the tree has to evaluate
    // without it.
    std::unique_ptr<IFunction> curve(CFormulaParser().ParseFunction(kCurve, "x"));
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((*curve)(x));
        // A moving argument keeps the result from being one constant. The reference takes the same
        // steps from 0, so both see x near 1.0 at pass 1000.
        x += 1e-3;
    }
}
BENCHMARK(BM_FormulaEvaluate);

void BM_FormulaEvaluate_Reference(benchmark::State& state)
{
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Compiled(x));
        x += 1e-3;
    }
}
BENCHMARK(BM_FormulaEvaluate_Reference);
} // namespace
