#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "MathTestSupport.h"
#include "math/FunctionMTRefCountProxy.h"
#include "math/GenericPropertyValueWrapper.h"

using namespace Tessik::Math;
using TestSupport::CCountingFunction;

// Each thread takes its own copy of a published curve, evaluates it and lets it go, while the publisher
// replaces its proxy: the last release, wherever it happens, deletes each curve exactly once.
TEST(SharedFunctionsThreadsTest, CopiesLiveAndDieOnAnyThread)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    {
        auto published = std::make_unique<CFunctionMTRefCountProxy>(new CCountingFunction(1.0));
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::unique_ptr<IFunction>> copies;
            for (int t = 0; t < kThreads; ++t)
                copies.emplace_back(published->Clone());
            // The publisher swaps in the next curve before the readers are done with the old one.
            published = std::make_unique<CFunctionMTRefCountProxy>(new CCountingFunction(round + 2.0));
            std::atomic<int> wrong{0};
            std::vector<std::thread> readers;
            for (auto& copy : copies)
                readers.emplace_back([&wrong, mine = std::move(copy), round]() mutable {
                    for (int i = 0; i < 50; ++i)
                        if ((*mine)(i) != round + 1.0)
                            ++wrong;
                    std::unique_ptr<IFunction> again(mine->Clone());
                    mine.reset();
                    if ((*again)(0) != round + 1.0)
                        ++wrong;
                });
            for (auto& reader : readers)
                reader.join();
            EXPECT_EQ(wrong.load(), 0);
            EXPECT_EQ(CCountingFunction::alive, 1);
        }
    }
    EXPECT_EQ(CCountingFunction::alive, 0);
}

TEST(SharedFunctionsThreadsTest, PropertyValueClonesReleaseOnAnyThread)
{
    const CCountingFunction curve(3.0);
    {
        Tessik::DataModel::Objects::GenericPropertyValueWrapper<IFunction> value(&curve);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [clone = std::unique_ptr<Tessik::DataModel::Objects::IDynamicPropertyValue>(value.Clone())] {
                    const auto* f = static_cast<const IFunction*>(clone->GetInterface(IFunction::InterfaceId));
                    EXPECT_EQ((*f)(0), 3.0);
                });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(CCountingFunction::alive, 2);
    }
    EXPECT_EQ(CCountingFunction::alive, 1);
}
