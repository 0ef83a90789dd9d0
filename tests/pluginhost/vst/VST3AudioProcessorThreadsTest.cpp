// The idle flush of hosted VST 3 processors runs on the message-loop thread they share.
#include "pluginhost/vst/VST3AudioProcessor.h"
#include "pluginhost/vst/FakeVST3.h"
#include "pluginhost/vst/FakeVST3Component.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Tessik;
using namespace Tessik::Audio::VST3Host;

TEST(VST3AudioProcessorThreads, HostValuesReachAnIdlePluginFromTheMessageLoopThread)
{
    Tests::CFakeComponent component(1, 1);
    Tests::CFakeController controller(
        {Tests::CFakeParam{1, Steinberg::Vst::ParameterInfo::kCanAutomate, 0, 0.0, 10.0, 0.0}});
    CVST3AudioProcessor processor(&component, &component, &controller);
    CVST3AudioProcessor second(&component, &component, nullptr); // shares the thread
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 64;
    processor.Init(48000.0, setup);
    // No process call comes: after about 1.5 s the timer sends the value with a zero-sample call.
    processor.GetParameters()->Get(0).SetValue(7.0);
    std::unique_lock<std::mutex> guard(component.lock);
    const bool flushed = component.changed.wait_for(guard, std::chrono::seconds(60), [&] {
        for (const auto& record : component.records)
            if (record.samples == 0 && !record.points.empty())
                return true;
        return false;
    });
    ASSERT_TRUE(flushed);
    for (const auto& record : component.records)
        if (record.samples == 0) {
            EXPECT_NE(record.thread, std::this_thread::get_id());
            EXPECT_DOUBLE_EQ(record.points.at(0).second, 0.7);
        }
}
