/*
 * Checks the counter that tells when output data is due, and the mux that joins the counters of
 * two filters. The sample rate divided by the refresh rate gives a threshold in samples; Advance
 * adds block sizes towards it and ResetCounter begins the next period. The mux reaches its
 * counters through the filters, so a filter's sync can be set or removed while the mux exists.
 */
#include "TestFilter.h"

#include "dsp/OutputDataSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Tessik::Audio::DSP;
using TestDSP::CTestFilter;

TEST(OutputDataSyncTest, DueOncePerRefreshPeriod)
{
    COutputDataSync sync;
    sync.SetRefreshRate(50);
    sync.SetSampleRate(48000);
    EXPECT_EQ(sync.GetThreshold(), 960);
    EXPECT_TRUE(sync.IsDue()); // due at once after a change of sample rate

    sync.SetSampleRate(44100);
    EXPECT_EQ(sync.GetThreshold(), 882);
    sync.ResetCounter();
    // Blocks of 512: due after the second block of each pair.
    for (int pair = 0; pair < 3; ++pair) {
        // One block gives 512, below 882; two give 1024, which reaches it.
        sync.Advance(512);
        EXPECT_FALSE(sync.IsDue());
        sync.Advance(512);
        ASSERT_TRUE(sync.IsDue());
        sync.ResetCounter();
    }
    EXPECT_EQ(sync.GetRefreshRate(), 50);
}

TEST(OutputDataSyncTest, RatesWithoutAPeriodAreAlwaysDue)
{
    const double rates[] = {0, -50, std::nan(""), std::numeric_limits<double>::infinity()};
    for (double rate : rates) {
        COutputDataSync sync;
        sync.SetSampleRate(48000);
        sync.SetRefreshRate(rate);
        sync.ResetCounter();
        EXPECT_TRUE(sync.IsDue()) << rate;
        EXPECT_GE(sync.GetThreshold(), 0) << rate;
    }
    COutputDataSync tiny;
    tiny.SetRefreshRate(1e-300); // a period far beyond any counter
    tiny.SetSampleRate(48000);
    // The quotient exceeds the 32-bit range, so the threshold is held at its maximum.
    EXPECT_EQ(tiny.GetThreshold(), std::numeric_limits<std::int32_t>::max());

    COutputDataSync noSampleRate;
    noSampleRate.SetRefreshRate(50);
    EXPECT_TRUE(noSampleRate.IsDue());
}

TEST(OutputDataSyncTest, MuxCombinesTheInnerSynchronisations)
{
    CTestFilter left;
    CTestFilter right;
    COutputDataSyncMux mux(&left, &right);
    EXPECT_FALSE(mux.HasInnerSync());
    EXPECT_FALSE(mux.IsDue());
    EXPECT_EQ(mux.GetRefreshRate(), 0);
    // With no inner sync, these two calls must simply have no effect.
    mux.ResetCounter();
    mux.SetRefreshRate(10);

    COutputDataSync a;
    COutputDataSync b;
    a.SetRefreshRate(25);
    b.SetRefreshRate(50);
    a.SetSampleRate(1000); // threshold 40
    b.SetSampleRate(1000); // threshold 20
    left.sync = &a;
    right.sync = &b;
    EXPECT_TRUE(mux.HasInnerSync());
    EXPECT_EQ(mux.GetRefreshRate(), 50);
    mux.ResetCounter();
    EXPECT_FALSE(mux.IsDue());
    // Only b reaches its threshold; one due counter is enough for the mux.
    b.Advance(20);
    EXPECT_TRUE(mux.IsDue());
    mux.ResetCounter();
    EXPECT_FALSE(b.IsDue());
    mux.SetRefreshRate(100);
    EXPECT_EQ(a.GetRefreshRate(), 100);
    EXPECT_EQ(b.GetRefreshRate(), 100);

    a.SetRefreshRate(-1);
    right.sync = nullptr;
    // The remaining rate of -1 is reported as 0, not as a negative rate.
    EXPECT_EQ(mux.GetRefreshRate(), 0);
    EXPECT_TRUE(mux.HasInnerSync());
}

} // namespace
