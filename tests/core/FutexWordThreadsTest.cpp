#include "core/FutexWord.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

using namespace Tessik::System;
using TessikTest::CSignal;

namespace {

// The words' sleeps have no time-out; if a wake is lost, this bound releases the sleepers (by moving the
// words past every value they wait for) so that the test fails instead of hanging.
class CFutexWatchdog
{
public:
    explicit CFutexWatchdog(std::vector<CFutexWord*> words)
        : m_thread([this, words] {
              if (m_done.WaitFor())
                  return;
              m_expired = true;
              for (CFutexWord* word : words) {
                  word->Value().store(INT_MAX);
                  word->WakeAll();
              }
          })
    {
    }
    ~CFutexWatchdog() { Finish(); }
    // Returns whether everything finished before the bound.
    bool Finish()
    {
        if (m_thread.joinable()) {
            m_done.Set();
            m_thread.join();
        }
        return !m_expired;
    }

private:
    CSignal m_done;
    std::atomic<bool> m_expired{false};
    std::thread m_thread;
};

void SleepUntilAtLeast(CFutexWord& word, int value)
{
    for (int seen = word.Value().load(); seen < value; seen = word.Value().load())
        word.WaitWhile(seen);
}

} // namespace

TEST(FutexWordThreads, APingPongOfManyRoundsLosesNoWake)
{
    constexpr int kRounds = 20000;
    CFutexWord ping, pong;
    CFutexWatchdog watchdog({&ping, &pong});
    std::thread echo([&] {
        for (int i = 1; i <= kRounds && ping.Value().load() != INT_MAX; ++i) {
            SleepUntilAtLeast(ping, i);
            pong.Value().store(i);
            pong.WakeOne();
        }
    });
    for (int i = 1; i <= kRounds; ++i) {
        ping.Value().store(i);
        ping.WakeOne();
        SleepUntilAtLeast(pong, i);
    }
    EXPECT_TRUE(watchdog.Finish());
    echo.join();
    EXPECT_GE(pong.Value().load(), kRounds);
}

TEST(FutexWordThreads, WakeOneHandsEachChangeToASleeperAndWakeAllReleasesThemAll)
{
    constexpr int kSleepers = 4;
    constexpr int kTokens = 4000;
    CFutexWord tokens, arrived, gate;
    CFutexWatchdog watchdog({&tokens, &arrived, &gate});
    std::atomic<int> taken{0};
    std::vector<std::thread> sleepers;
    for (int s = 0; s < kSleepers; ++s)
        sleepers.emplace_back([&] {
            // Takes tokens as a pool's threads take wakes; a token past the work ones sends it on.
            for (;;) {
                int count = tokens.Value().load();
                if (count == INT_MAX)
                    break;
                if (count == 0)
                    tokens.WaitWhile(0);
                else if (tokens.Value().compare_exchange_weak(count, count - 1) && ++taken > kTokens)
                    break;
            }
            arrived.Value().fetch_add(1);
            arrived.WakeOne();
            SleepUntilAtLeast(gate, 1);
        });
    // One wake per token: a lost one leaves a token untaken and a sleeper that never arrives.
    for (int i = 0; i < kTokens + kSleepers; ++i) {
        tokens.Value().fetch_add(1);
        tokens.WakeOne();
    }
    SleepUntilAtLeast(arrived, kSleepers);
    gate.Value().store(1);
    gate.WakeAll();
    for (auto& sleeper : sleepers)
        sleeper.join();
    EXPECT_TRUE(watchdog.Finish());
    EXPECT_EQ(taken.load(), kTokens + kSleepers);
}
