/*
 * Checks how one underlying timer serves many periods. Commands append their letter to a shared
 * trace, and calling the serializer's Execute stands in for one tick of the base period, so the
 * trace shows which commands ran and in what order. The recording provider shows which timer the
 * serializer has registered and with what period.
 */
#include "core/TimerSerializer.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CRecordingTimerProvider;

namespace {

class CSerializerFixture : public ::testing::Test
{
protected:
    // The vector owns the command. The returned pointer stays valid when the vector grows, since
    // only the unique_ptrs move.
    CFunctionCommand* Counter(const std::string& name)
    {
        m_commands.push_back(std::make_unique<CFunctionCommand>([this, name] { m_trace += name; }));
        return m_commands.back().get();
    }
    // Ticks the underlying timer count times and returns what ran.
    std::string Tick(int count)
    {
        // Cleared first, so the result covers these ticks alone while the serializer's counts
        // carry over from earlier calls.
        m_trace.clear();
        for (int i = 0; i < count; ++i)
            m_serializer.Execute();
        return m_trace;
    }

    CRecordingTimerProvider m_provider;
    CTimerSerializer m_serializer{&m_provider, true};
    // Destroyed before the serializer, being declared after it, so each test stops its timers
    // while their commands still exist.
    std::vector<std::unique_ptr<CFunctionCommand>> m_commands;
    std::string m_trace;
};

} // namespace

TEST_F(CSerializerFixture, TheBaseIsTheGreatestCommonDivisorOfThePeriods)
{
    auto* slow = Counter("S");
    auto* fast = Counter("F");
    m_serializer.StartTimer(100, slow);
    m_serializer.StartTimer(50, fast);
    EXPECT_EQ(m_serializer.GetBasePeriod(), 50);
    ASSERT_EQ(m_provider.timers.size(), 1u);
    EXPECT_EQ(m_provider.timers[0].first, 50);
    // At a base of 50, F is due on every tick and S on every second one. S comes first when both
    // are due because it was started first.
    EXPECT_EQ(Tick(4), "F"
                       "SF"
                       "F"
                       "SF");

    auto* odd = Counter("O");
    m_serializer.StartTimer(30, odd);
    // The greatest common divisor of 100, 50 and 30 is 10; without the 30 it returns to 50.
    EXPECT_EQ(m_serializer.GetBasePeriod(), 10);
    EXPECT_EQ(m_provider.timers[0].first, 10);
    m_serializer.StopTimer(odd, false);
    EXPECT_EQ(m_serializer.GetBasePeriod(), 50);
    EXPECT_EQ(m_provider.timers[0].first, 50);

    m_serializer.StopTimer(slow, false);
    m_serializer.StopTimer(fast, false);
    // -1 stands for no timers, and the provider's timer is removed as well.
    EXPECT_EQ(m_serializer.GetBasePeriod(), -1);
    EXPECT_TRUE(m_provider.timers.empty());
}

TEST_F(CSerializerFixture, PeriodsAreRoundedUpToTensOfMilliseconds)
{
    const struct
    {
        int requested, base;
    } cases[] = {{5, 10}, {10, 10}, {11, 20}, {55, 60}, {0, 10}, {-30, 10}};
    for (const auto& c : cases) {
        // A fresh serializer per case, so the base is the rounded period of its single timer.
        CRecordingTimerProvider provider;
        CTimerSerializer serializer(&provider, true);
        CFunctionCommand command([] {});
        serializer.StartTimer(c.requested, &command);
        EXPECT_EQ(serializer.GetBasePeriod(), c.base) << c.requested;
        serializer.StopTimer(&command, false);
    }
}

TEST_F(CSerializerFixture, CommandsMayStopTimersDuringATick)
{
    CFunctionCommand* second = Counter("2");
    CFunctionCommand* self = nullptr;
    // Captures by reference because self is assigned only after the command has been created.
    m_commands.push_back(std::make_unique<CFunctionCommand>([&] {
        m_trace += "1";
        m_serializer.StopTimer(second, false);
        m_serializer.StopTimer(self, false);
    }));
    self = m_commands.back().get();
    m_serializer.StartTimer(10, self);
    m_serializer.StartTimer(10, second);
    auto* third = Counter("3");
    m_serializer.StartTimer(10, third);
    // The stopped timer is not run later in the tick; the one that stopped itself is gone.
    EXPECT_EQ(Tick(1), "13");
    // The two stops made inside the first tick last, and the third timer keeps its place.
    EXPECT_EQ(Tick(1), "3");
    m_serializer.StopTimer(third, false);
}

TEST_F(CSerializerFixture, TheSameCommandTwiceMakesTwoTimers)
{
    auto* command = Counter("C");
    m_serializer.StartTimer(10, command);
    m_serializer.StartTimer(20, command);
    // The base is 10: the first tick runs the 10 ms entry, the second runs both entries, giving
    // three runs.
    EXPECT_EQ(Tick(2), "CCC");
    m_serializer.StopTimer(command, false); // the first entry; the base becomes 20
    EXPECT_EQ(m_serializer.GetBasePeriod(), 20);
    // Each tick now stands for 20 ms, so the remaining entry runs on both.
    EXPECT_EQ(Tick(2), "CC");
    m_serializer.StopTimer(command, false);
    EXPECT_EQ(m_serializer.GetBasePeriod(), -1);
}

TEST_F(CSerializerFixture, EnablingDisablingAndMovingTheUnderlyingTimer)
{
    struct CListener : Tessik::Core::INotify
    {
        int count = 0;
        void Notify() override { ++count; }
    } listener;
    // A second serializer on the fixture's provider. The fixture's own has no timers here, so
    // whatever the provider records comes from this one.
    CTimerSerializer serializer(&m_provider, false);
    serializer.GetEnableChangedEvent().AddListener(&listener);
    serializer.Enable(true);
    EXPECT_TRUE(m_provider.timers.empty()); // enabled without timers: nothing to tick
    auto* command = Counter("C");
    serializer.StartTimer(40, command);
    ASSERT_EQ(m_provider.timers.size(), 1u);
    // The provider gets the serializer itself as the command, not the user's command.
    EXPECT_EQ(m_provider.timers[0].second, &serializer);

    CRecordingTimerProvider other;
    // Moving stops the timer at the old provider and starts it at the new one with the same base
    // period.
    serializer.SetTimerProvider(&other);
    EXPECT_TRUE(m_provider.timers.empty());
    ASSERT_EQ(other.timers.size(), 1u);
    EXPECT_EQ(other.timers[0].first, 40);

    serializer.Enable(false);
    EXPECT_TRUE(other.timers.empty());
    EXPECT_FALSE(serializer.IsEnabled());
    serializer.StopTimer(command, false);
    serializer.GetEnableChangedEvent().RemoveListener(&listener);
    EXPECT_GE(listener.count, 2);
}

TEST_F(CSerializerFixture, ResetCountersRestartsEveryCount)
{
    auto* command = Counter("C");
    m_serializer.StartTimer(10, command);
    auto* slow = Counter("S");
    m_serializer.StartTimer(30, slow);
    EXPECT_EQ(Tick(2), "CC");
    m_serializer.ResetCounters();
    // Without the reset S would be due on the first of these ticks, its third overall. Now it
    // waits three ticks again.
    EXPECT_EQ(Tick(2), "CC");
    EXPECT_EQ(Tick(1), "CS");
    // Gives up the unique_ptr's ownership, or the command would be deleted twice. The front entry
    // is C, the first one created.
    m_commands.front().release(); // StopTimer deletes it
    m_serializer.StopTimer(command, true);
    m_serializer.StopTimer(slow, false);
}
