/*
 * Checks the load meter against a clock the test moves by hand, so expected loads are exact
 * arithmetic and no real time passes. Block brackets a simulated piece of work with Start and
 * EndBlock, and the meter relates the elapsed ticks to the duration of the block. One case skips
 * the clock and feeds Account a load directly.
 */
#include "plugin/CpuMeter.h"

#include <gtest/gtest.h>

using Tessik::Audio::Plugin::CCpuMeter;

namespace {

// A counter at 1 MHz that the test advances by hand.
struct CManualCounter : Tessik::System::IPerformanceCounter
{
    std::int64_t now = 1000;
    std::int64_t GetCount() const override { return now; }
    int GetFrequency(std::int64_t* frequency) const override
    {
        *frequency = 1000000;
        return 1;
    }
};

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// One block that took the given share of its duration.
void Block(CCpuMeter& meter, CManualCounter& counter, double share)
{
    meter.Start();
    // The cast truncates, so 0.5 is added to round: a share of 1.0 is 512 / 44100 s = 11609.98
    // ticks, which becomes 11610.
    counter.now += static_cast<std::int64_t>(share * kBlock / kRate * 1e6 + 0.5);
    meter.EndBlock(kBlock, kRate);
}

} // namespace

TEST(CpuMeter, FullBlockRaisesTheMaximumAtOnceAndHoldsItTwoSeconds)
{
    CManualCounter counter;
    CCpuMeter meter(true, &counter);
    meter.SetGuiConnected(true);
    for (int i = 0; i < 10; ++i)
        Block(meter, counter, 0.0);
    Block(meter, counter, 1.0);
    const double a = 0.98234;
    EXPECT_NEAR(1.0 - a, meter.GetLoad(), 1e-4);
    EXPECT_NEAR(1.0, meter.GetMaxLoad(), 1e-4);

    // 172 blocks of hold (2 s at 86.13 blocks per second), then the maximum follows the load.
    for (int i = 0; i < 172; ++i)
        Block(meter, counter, 0.0);
    EXPECT_NEAR(1.0, meter.GetMaxLoad(), 1e-4);
    // Block 173 ends the hold. The exact zero is this block's own share, since the smoothed load
    // would still be near 0.0008.
    Block(meter, counter, 0.0);
    EXPECT_EQ(0.0, meter.GetMaxLoad());
}

TEST(CpuMeter, SmoothingConstantFollowsTheBlockRate)
{
    CCpuMeter meter(true);
    const double blocksPerSecond = 1.0 / (kBlock / kRate);
    EXPECT_DOUBLE_EQ(86.1328125, blocksPerSecond);
    meter.Account(1.0, blocksPerSecond);
    EXPECT_NEAR(1.0 - 0.98234, meter.GetLoad(), 5e-6);
}

TEST(CpuMeter, FreezesWithoutEditorAndStaysZeroWhenOff)
{
    CManualCounter counter;
    CCpuMeter off(false, &counter);
    off.SetGuiConnected(true);
    Block(off, counter, 1.0);
    EXPECT_EQ(0.0, off.GetLoad());
    EXPECT_EQ(0.0, off.GetMaxLoad());

    CCpuMeter meter(true, &counter);
    meter.SetGuiConnected(true);
    Block(meter, counter, 0.5);
    const double load = meter.GetLoad();
    meter.SetGuiConnected(false);
    Block(meter, counter, 1.0);
    EXPECT_EQ(load, meter.GetLoad());
    meter.SetGuiConnected(true);
    // A block of no samples or a rate of zero gives no duration to divide by, so neither call may
    // change the load.
    meter.Start();
    counter.now += 100;
    meter.EndBlock(0, kRate);
    meter.EndBlock(kBlock, 0.0);
    EXPECT_EQ(load, meter.GetLoad());
}
