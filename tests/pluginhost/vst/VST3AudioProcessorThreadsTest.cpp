// The idle flush of hosted VST 3 processors runs on the message-loop thread they share.
#include "pluginhost/vst/FakeVST3.h"
#include "pluginhost/vst/FakeVST3Component.h"
#include "pluginhost/vst/VST3AudioProcessor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Tessik;
using namespace Tessik::Audio::VST3Host;

namespace {

// Keeps the command a processor starts rather than timing it: the test runs its ticks.
class CTickedTimers : public System::ITimerProvider
{
public:
    bool StartTimer(int periodMs, Core::ICommand* started) override
    {
        period = periodMs;
        command = started;
        return true;
    }
    void StopTimer(Core::ICommand* stopped, bool) override
    {
        if (stopped == command)
            command = nullptr;
    }

    int period = 0;
    Core::ICommand* command = nullptr;
};

class CThreadId : public Core::ICommand
{
public:
    void Execute() override { id = std::this_thread::get_id(); }
    std::thread::id id;
};

} // namespace

TEST(VST3AudioProcessorThreads, HostValuesReachAnIdlePluginFromTheMessageLoopThread)
{
    // The loop thread every processor shares, held for the test's ticks.
    System::TSingletonInstance<System::CMessageLoopThread, CVST3AudioProcessor, System::CCriticalSection> loop;
    System::CMessageLoopThread* shared = loop.Acquire();
    ASSERT_NE(shared, nullptr);
    CThreadId loopThread;
    ASSERT_TRUE(shared->Invoke(&loopThread, false));

    Tests::CFakeComponent component(1, 1);
    Tests::CFakeController controller(
        {Tests::CFakeParam{1, Steinberg::Vst::ParameterInfo::kCanAutomate, 0, 0.0, 10.0, 0.0}});
    CTickedTimers timers;
    CVST3AudioProcessor processor(&component, &component, &controller, &timers);
    CVST3AudioProcessor second(&component, &component, nullptr); // shares the thread
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 64;
    processor.Init(48000.0, setup);
    ASSERT_NE(timers.command, nullptr);
    EXPECT_EQ(timers.period, CVST3AudioProcessor::kTimerPeriodMs);
    // No process call comes: once the ticks add up to the idle time, the timer sends the value with a
    // zero-sample call.
    processor.GetParameters()->Get(0).SetValue(7.0);
    const auto flushed = [&] {
        std::lock_guard<std::mutex> guard(component.lock);
        for (const auto& record : component.records)
            if (record.samples == 0 && !record.points.empty())
                return true;
        return false;
    };
    const int idleTicks = CVST3AudioProcessor::kIdleFlushMs / CVST3AudioProcessor::kTimerPeriodMs;
    for (int tick = 0; tick < 4 * idleTicks && !flushed(); ++tick)
        ASSERT_TRUE(shared->Invoke(timers.command, false));
    ASSERT_TRUE(flushed());
    std::lock_guard<std::mutex> guard(component.lock);
    for (const auto& record : component.records)
        if (record.samples == 0) {
            EXPECT_EQ(record.thread, loopThread.id);
            EXPECT_DOUBLE_EQ(record.points.at(0).second, 0.7);
        }
}
