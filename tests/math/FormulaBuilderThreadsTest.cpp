// Formulas may be built on any thread: parallel builds share only the prototypes they clone.
#include "math/FormulaParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Tessik::Math;

namespace {
// Each thread builds every text 50 times, two trees a time, so 1600 trees are built in all. A null
// tree counts as a mismatch, and so does a NaN result, since NaN differs from itself.
TEST(FormulaBuilderThreads, ParallelBuildsAgree)
{
    const char* const texts[] = {"2 * pi * x", "if(x > 0.5, sqrt(x), -x^2)", "min(x, 3) % 2 + round(x)",
                                 "not (x < 1) and x <= 4"};
    // Atomic because all four threads add to it; it is read only after the joins.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // One parser a thread, so no parser object is shared.
            const CFormulaParser parser;
            for (int round = 0; round < 50; ++round)
                for (const char* text : texts) {
                    std::unique_ptr<IFunction> curve(parser.ParseFunction(text, "x"));
                    std::unique_ptr<IFunction> again(parser.ParseFunction(text, "x"));
                    if (!curve || !again || (*curve)(2.5) != (*again)(2.5))
                        ++mismatches;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
} // namespace
