/*
 * Drives the adapter against a timer provider that is ticked by hand, so no real time passes.
 * Calls to the adapter mark a run as pending, the next tick performs it, and the provider's count
 * of deleted commands shows how often the adapter replaced or removed its timer.
 */
#include "core/TimerCommandAdapter.h"

#include <gtest/gtest.h>

#include <map>

using namespace Tessik;

namespace {

// A timer provider that the test ticks by hand.
struct CManualTimers : System::ITimerProvider
{
    std::map<Core::ICommand*, int> timers;
    int destroyed = 0;
    bool StartTimer(int periodMs, Core::ICommand* command) override
    {
        timers[command] = periodMs;
        return true;
    }
    void StopTimer(Core::ICommand* command, bool destroyCommand) override
    {
        // Erased before the delete, so the map never holds a dangling key.
        timers.erase(command);
        if (destroyCommand) {
            delete command;
            ++destroyed;
        }
    }
    void Tick()
    {
        // A command must not stop itself from here: erasing the current entry would invalidate the
        // loop's iterator.
        for (auto& [command, period] : timers)
            command->Execute();
    }
    int Period() const { return timers.empty() ? -1 : timers.begin()->second; }
};

struct CCount : Core::ICommand
{
    int* runs;
    explicit CCount(int* r) : runs(r) {}
    void Execute() override { ++*runs; }
};

} // namespace

TEST(TimerCommandAdapter, CoalescesCallsIntoOneRunPerTick)
{
    CManualTimers timers;
    int runs = 0;
    {
        System::CTimerCommandAdapter adapter(&timers, new CCount(&runs), true);
        EXPECT_EQ(50, timers.Period());
        timers.Tick();
        EXPECT_EQ(0, runs) << "no call, no run";
        for (int i = 0; i < 10; ++i)
            adapter.Execute();
        timers.Tick();
        timers.Tick();
        EXPECT_EQ(1, runs);

        adapter.SetRefreshTime(200);
        EXPECT_EQ(200, timers.Period());
        EXPECT_EQ(200, adapter.GetRefreshTime());
        EXPECT_EQ(1u, timers.timers.size());
        // The new period is set by stopping the old timer, which deletes its command, and starting
        // another.
        EXPECT_EQ(1, timers.destroyed);

        adapter.Execute();
    }
    // Destroyed with a pending run: the command does not run and the timer is gone.
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(timers.timers.empty());
    EXPECT_EQ(2, timers.destroyed);
}

TEST(TimerCommandAdapter, LeavesACommandItDoesNotOwn)
{
    CManualTimers timers;
    int runs = 0;
    CCount command(&runs);
    {
        System::CTimerCommandAdapter adapter(&timers, &command, false);
        adapter.Execute();
        timers.Tick();
    }
    // Still valid after the adapter is gone: one run came from the tick, this is the second.
    command.Execute();
    EXPECT_EQ(2, runs);
}
