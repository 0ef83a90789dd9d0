// The judgment of the pace at which a host hands blocks over: a render is blocks that come well faster
// than real time over a second of audio while the worker holds earlier work; a burst is none.
#include "dsp/BlockPace.h"

#include <gtest/gtest.h>

#include <cstdint>

using Tessik::Audio::DSP::CBlockPace;

namespace {

constexpr double kRate = 44100;
constexpr int kBlock = 512;
constexpr std::int64_t kBlockNanoseconds = static_cast<std::int64_t>(kBlock * 1e9 / kRate);

} // namespace

TEST(BlockPace, OnlyBlocksWellFasterThanRealTimeOverASecondAreARender)
{
    const struct
    {
        const char* name;
        // Blocks handed over at once, and how long the host then waits, in blocks' time.
        int burst;
        double wait;
        bool workHeld;
        bool render;
    } paces[] = {
        {"one block at a time", 1, 1, true, false},
        {"bursts of 16 blocks, 0.19 s", 16, 16, true, false},
        {"bursts of 32 blocks, 0.37 s", 32, 32, true, false},
        {"1.5 times real time", 1, 1 / 1.5, true, false},
        {"3 times real time", 1, 1 / 3.0, true, true},
        {"as fast as they come", 1, 0, true, true},
        {"as fast, a worker that keeps up", 1, 0, false, false},
    };
    for (const auto& row : paces) {
        SCOPED_TRACE(row.name);
        CBlockPace pace;
        pace.Configure(kRate);
        double now = 0;
        long first = -1;
        for (long b = 0; b < 4 * 86; ++b) {
            if (pace.Arrive(static_cast<std::int64_t>(now), kBlock, row.workHeld) && first < 0)
                first = b;
            if ((b + 1) % row.burst == 0)
                now += row.wait * row.burst * kBlockNanoseconds;
        }
        EXPECT_EQ(pace.IsRender(), row.render);
        if (row.render) {
            // Judged once a second of audio has arrived, not before.
            EXPECT_GE(first * kBlock, kRate);
            EXPECT_LT(first * kBlock, kRate + kBlock);
        } else {
            EXPECT_EQ(first, -1);
        }
    }
}

TEST(BlockPace, ARenderEndsWhenASecondOfBlocksComesAtRealTimePace)
{
    CBlockPace pace;
    pace.Configure(kRate);
    std::int64_t now = 0;
    for (int b = 0; b < 2 * 86; ++b)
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
