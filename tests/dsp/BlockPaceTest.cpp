// The judgment of the pace at which a host hands blocks over: a render is blocks that come well faster
// than real time over two seconds of audio in a row while the worker holds earlier work; neither a burst nor
// a live host's catch-up after a stall is one.
#include "dsp/BlockPace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using Tessik::Audio::DSP::CBlockPace;

namespace {

constexpr double kRate = 44100;
constexpr int kBlock = 512;
constexpr std::int64_t kBlockNanoseconds = static_cast<std::int64_t>(kBlock * 1e9 / kRate);

// When block b arrives, in blocks' time.
double OneAtATime(long b)
{
    return static_cast<double>(b);
}
template <int kBurst>
double Bursts(long b)
{
    return static_cast<double>(b / kBurst * kBurst);
}
double OneAndAHalfTimes(long b)
{
    return static_cast<double>(b) / 1.5;
}
double ThreeTimes(long b)
{
    return static_cast<double>(b) / 3;
}
double AsFast(long)
{
    return 0;
}
// Two seconds of live playback, then as fast as they come.
double AfterLivePlayback(long b)
{
    constexpr long kLive = 2 * 87;
    return static_cast<double>(b < kLive ? b : kLive);
}
// Blocks due in a stall of stallTenths tenths of a second, every four seconds from offsetTenths on, arrive at
// its end at once: the host catches up, then goes on in real time.
template <int kStallTenths, int kOffsetTenths>
double Stalls(long b)
{
    const double second = kRate / kBlock;
    const double due = static_cast<double>(b);
    const double into = std::fmod(due - kOffsetTenths * second / 10, 4 * second);
    const double stall = kStallTenths * second / 10;
    return into >= 0 && into < stall ? due - into + stall : due;
}

} // namespace

TEST(BlockPace, OnlyBlocksWellFasterThanRealTimeOverTwoSecondsInARowAreARender)
{
    const struct
    {
        const char* name;
        double (*arrival)(long block);
        bool workHeld;
        bool render;
        // The audio that had arrived when it was first judged a render: at least judgedFrom seconds, less than
        // judgedBefore and a block.
        double judgedFrom;
        double judgedBefore;
    } paces[] = {
        {"one block at a time", &OneAtATime, true, false, 0, 0},
        {"bursts of 16 blocks, 0.19 s", &Bursts<16>, true, false, 0, 0},
        {"bursts of 32 blocks, 0.37 s", &Bursts<32>, true, false, 0, 0},
        {"bursts of 64 blocks, 0.74 s", &Bursts<64>, true, false, 0, 0},
        {"1.5 times real time", &OneAndAHalfTimes, true, false, 0, 0},
        {"3 times real time", &ThreeTimes, true, true, 2, 2.125},
        {"as fast as they come", &AsFast, true, true, 2, 2.125},
        // Judged by their pace alone from the start: a render's read-outs wait for the judgment, whatever the
        // worker does.
        {"as fast from the start, a worker that keeps up", &AsFast, false, true, 2, 2.125},
        // Two seconds in a row, the first of them partly live.
        {"as fast after live playback", &AfterLivePlayback, true, true, 2 + 1.5, 2 + 2.125},
        {"as fast after live playback, a worker that keeps up", &AfterLivePlayback, false, false, 0, 0},
        {"a 0.6 s stall every 4 s, caught up at once", &Stalls<6, 20>, true, false, 0, 0},
        {"a 1 s stall every 4 s, caught up at once", &Stalls<10, 20>, true, false, 0, 0},
        {"a 1.5 s stall every 4 s, the first in the first second", &Stalls<15, 3>, true, false, 0, 0},
    };
    for (const auto& row : paces) {
        SCOPED_TRACE(row.name);
        CBlockPace pace;
        pace.Configure(kRate);
        long first = -1;
        for (long b = 0; b < 12 * 86; ++b) {
            const auto now = static_cast<std::int64_t>(row.arrival(b) * kBlockNanoseconds);
            if (pace.Arrive(now, kBlock, row.workHeld) && first < 0)
                first = b;
        }
        EXPECT_EQ(pace.IsRender(), row.render);
        if (row.render) {
            EXPECT_GE(first * kBlock, row.judgedFrom * kRate);
            EXPECT_LT(first * kBlock, row.judgedBefore * kRate + kBlock);
        } else {
            EXPECT_EQ(first, -1);
        }
    }
}

TEST(BlockPace, BlocksAreUndecidedUntilJudgedOrUntilOneComesTooLateForARender)
{
    CBlockPace pace;
    pace.Configure(kRate);
    EXPECT_TRUE(pace.IsUndecided());
    // As fast as a render: undecided until the judgment, and the next block is due within half the audio.
    int b = 0;
    for (; b < 4 * 86 && pace.IsUndecided(); ++b) {
        const bool render = pace.Arrive(0, kBlock, false);
        if (pace.IsUndecided()) {
            EXPECT_FALSE(render) << b;
            EXPECT_NEAR(static_cast<double>(pace.GetUndecidedUntil()), (b + 1) * kBlock * 0.5e9 / kRate, 1.0) << b;
        }
    }
    EXPECT_TRUE(pace.IsRender());
    EXPECT_GE((b - 1) * kBlock, 2 * kRate);
    EXPECT_LT((b - 1) * kBlock, 2.125 * kRate + kBlock);
    // Live from the start: decided at the second block.
    pace.Configure(kRate);
    pace.Arrive(0, kBlock, true);
    EXPECT_TRUE(pace.IsUndecided());
    pace.Arrive(kBlockNanoseconds, kBlock, true);
    EXPECT_FALSE(pace.IsUndecided());
    EXPECT_FALSE(pace.IsRender());
}

TEST(BlockPace, ARenderEndsWhenASecondOfBlocksComesAtRealTimePace)
{
    CBlockPace pace;
    pace.Configure(kRate);
    std::int64_t now = 0;
    for (int b = 0; b < 3 * 86; ++b)
        pace.Arrive(now, kBlock, true);
    ASSERT_TRUE(pace.IsRender());
    int blocks = 0;
    while (pace.Arrive(now, kBlock, false) && blocks < 4 * 86) {
        now += kBlockNanoseconds;
        ++blocks;
    }
    EXPECT_FALSE(pace.IsRender());
    // Three quarters of the judged second at real time outweigh the render's quarter.
    EXPECT_LE(blocks * kBlock, 1.25 * kRate);
    // A new start judges again from nothing.
    pace.Configure(kRate);
    EXPECT_FALSE(pace.Arrive(now, kBlock, true));
}
