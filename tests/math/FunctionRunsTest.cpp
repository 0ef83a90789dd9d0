// A run of arguments answered in one call: every kind that answers runs itself gives what it gives one
// argument at a time, in place too, and the proxies forward the run to what they stand for.
#include "math/FunctionMTRefCountProxy.h"
#include "math/FunctionProxy.h"
#include "math/LUTFunction.h"
#include "math/StatelessFunctions.h"

#include "StreamAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace Tessik::Math;
using namespace TestSupport;

namespace {
// Every fifth sample is raised by 25, which makes the curve uneven: sample 0 is 25, sample 1 about
// 25.8 and sample 5 about 11. A run that picks a wrong neighbour is then unlikely to give the
// right value by chance.
template <typename Table>
void FillWaves(Table& table, int count)
{
    using T = typename Table::ValueType;
    std::vector<T> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(static_cast<T>(std::sin(i * 0.7) * 40 + (i % 5 == 0 ? 25 : 0)));
    table.SetValues(samples.data(), count);
}

IFunction* Spline()
{
    auto* curve = new TLUTFunction<CDoubleSplineTable>(0, nullptr, 0.0, 10.0);
    FillWaves(curve->GetTable(), 33);
    return curve;
}

IFunction* ShiftedRing()
{
    auto* ring = new TDeprecatedCircularLUTFunction<CFloatSplineTable>(11, nullptr, 0.0f, 10.0f);
    FillWaves(ring->GetTable(), 11);
    CMemoryStream stream;
    // The offset is put in through the saved values: save the ring, overwrite offsetValue, then
    // read it all back. The samples must be filled in before this, as they travel in the same
    // stream.
    ring->Serialize(stream);
    stream.WriteFloat("offsetValue", 4.0f);
    ring->DeSerialize(stream);
    return ring;
}

// Counts the runs and single calls it is asked, answering as the table it wraps.
class CCountingCurve : public TLUTFunction<CDoubleLinearTable>
{
public:
    CCountingCurve() : TLUTFunction(5, nullptr, 0.0, 10.0) { FillWaves(GetTable(), 5); }
    double operator()(double x) const override
    {
        ++singles;
        // The qualified call reaches the table's own evaluation; an unqualified one would call
        // this override again without end.
        return TLUTFunction::operator()(x);
    }
    void Evaluate(const double* x, double* y, int count) const override
    {
        ++runs;
        TLUTFunction::Evaluate(x, y, count);
    }
    // Mutable because both overrides that count are const.
    mutable int singles = 0;
    mutable int runs = 0;
};
} // namespace

TEST(FunctionRuns, ARunGivesWhatEachArgumentGives)
{
    // Holds factories rather than objects, so each kind is made when its turn comes and freed by
    // the unique_ptr in the loop.
    const struct
    {
        const char* name;
        std::function<IFunction*()> make;
    } kinds[] = {
        {"spline table", Spline},
        {"float linear table",
         [] {
             auto* curve = new TLUTFunction<CFloatLinearTable>(0, nullptr, 0.0f, 10.0f);
             FillWaves(curve->GetTable(), 17);
             return curve;
         }},
        {"empty table", [] { return new TLUTFunction<CDoubleSplineTable>(); }},
        {"shifted ring", ShiftedRing},
        {"stateless", [] { return GetNormLog2Function().Clone(); }},
        {"identity", [] { return GetIdentityFunction().Clone(); }},
        {"shared proxy", [] { return new CFunctionMTRefCountProxy(ShiftedRing()); }},
        {"empty shared proxy", [] { return new CFunctionMTRefCountProxy(); }},
        {"proxy", [] { return new CFunctionProxy(Spline(), true); }},
        {"unset proxy", [] { return new CFunctionProxy(); }},
    };
    // Inside, at, between and beyond the samples, and NaN.
    std::vector<double> x;
    // Runs from -1.01 to 11.02, past both ends of the range 0 to 10. The small added term moves
    // most arguments off the quarter steps.
    for (int i = -4; i <= 44; ++i)
        x.push_back(i * 0.25 + (i % 3) * 0.01);
    x.push_back(std::nan(""));
    const int count = static_cast<int>(x.size());
    for (const auto& kind : kinds) {
        const std::unique_ptr<IFunction> f(kind.make());
        std::vector<double> each;
        for (double v : x)
            each.push_back((*f)(v));
        std::vector<double> run(x.size());
        f->Evaluate(x.data(), run.data(), count);
        // Input and output are the same array here, so an argument must be read before its result
        // overwrites it.
        std::vector<double> inPlace = x;
        f->Evaluate(inPlace.data(), inPlace.data(), count);
        // Comparing bytes also lets a NaN match itself and tells -0 from 0, which == would not.
        for (int i = 0; i < count; ++i) {
            // Bit for bit: a drawing sampled one way or the other must not move.
            EXPECT_EQ(std::memcmp(&run[i], &each[i], sizeof(double)), 0) << kind.name << " at " << x[i];
            EXPECT_EQ(std::memcmp(&inPlace[i], &each[i], sizeof(double)), 0) << kind.name << " at " << x[i];
        }
    }
}

TEST(FunctionRuns, ProxiesForwardTheWholeRun)
{
    // Kept as a raw pointer to read the counters; the object must stay alive through the proxies
    // that share it.
    auto* counted = new CCountingCurve;
    CFunctionMTRefCountProxy shared(counted);
    const CFunctionMTRefCountProxy copy(shared);
    // Passes false because the copy lives on the stack and must not be deleted by the proxy.
    CFunctionProxy proxy(&copy, false);
    const double x[] = {0, 2.5, 5, 7.5, 10};
    double y[5];
    proxy.Evaluate(x, y, 5);
    // The run passes through the plain proxy and the shared copy to the table. One run and no
    // single calls show that neither splits it into five.
    EXPECT_EQ(counted->runs, 1);
    EXPECT_EQ(counted->singles, 0);
    // The qualified call gives the expected value without going through the counting override.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(y[i], counted->TLUTFunction::operator()(x[i]));
}
