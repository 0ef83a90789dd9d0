// The timer work on its own, over the core's shared objects and two commands of the test's: the idle path
// waits for a state load to end, then ends a block of 50 ms of audio per tick, and preset requests go to
// the presets' command from the requests timer.
#include "plugin/ProbeFilter.h"

#include "plugin/PluginCoreObjects.h"
#include "plugin/PluginTimerWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
using TessikExt::VSTPlugin::Testing::CProbeFilter;

struct CTimerWorkCounter : public Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// Milliseconds moved on by hand.
class CTimerWorkClock : public System::IPerformanceCounter
{
public:
    std::int64_t GetCount() const override { return now; }
    int GetFrequency(std::int64_t* frequency) const override
    {
        *frequency = 1000;
        return 1;
    }
    std::int64_t now = 0;
};

// The objects a core shares with its parts, built as the core builds them, without a core.
struct CTimerWorkObjects
{
    static CAudioPluginFactoryInfo Record(CProbeFilter* probe)
    {
        CAudioPluginFactoryInfo record;
        record.filter = probe;
        return record;
    }

    CTimerWorkObjects() : record(Record(new CProbeFilter())), filter(record.filter) {}

    CAudioPluginFactoryInfo record;
    std::unique_ptr<Audio::DSP::IFilter> filter;
    CBlockState block{false};
    Audio::DSP::CFilterBypassManager bypassManager;
    CPluginDescription description{record, nullptr, "VST", filter};
    CMIDIMapping midiMapping{description.GetInputParamsInfo(), filter->GetOutputParamsInfo()};
    CMIDIDefaults midiDefaults{midiMapping.GetController(), nullptr};
    COutputPublisher outputs{*filter};
    CInputHandOver handOver{*filter};
    CAudioSettings audio;
    Serialization::CIncrementalHistoryManager history{nullptr};
    CPluginReports reports;
    CPluginCoreObjects objects{filter,  block,    bypassManager, description, midiMapping, midiDefaults,
                               outputs, handOver, audio,         history,     reports};
};

TEST(PluginTimerWorkTest, TheIdlePathWaitsForAStateLoadThenEndsFiftyMillisecondsOfAudioPerTick)
{
    CTimerWorkObjects core;
    std::atomic<bool> stateLoading{true};
    CTimerWorkCounter reInit;
    CTimerWorkCounter presetRequests;
    CTimerWorkCounter outputsUpdated;
    CPluginTimerWork work(core.objects, stateLoading, reInit, presetRequests);
    CTimerWorkClock clock;
    work.SetIdleClock(&clock);
    work.SetOutputsUpdatedCommand(&outputsUpdated);
    // Prepared at 48 kHz with ten publications a second: one every 4800 samples, the first at once.
    core.audio.sampleRate.SetValue(48000.0);
    core.block.outputDataSync.SetRefreshRate(10.0);
    core.block.outputDataSync.SetSampleRate(48000.0);
    core.block.initialised = true;
    core.block.blockClock.Mark();

    clock.now = std::int64_t(CPluginTimerWork::kIdleTicksBeforeTakeOver) * CPluginTimerWork::kIdleTickMs;
    work.OnIdleTimer();
    EXPECT_TRUE(core.block.processing.Get());
    EXPECT_EQ(outputsUpdated.count, 0);

    stateLoading = false;
    work.OnIdleTimer();
    EXPECT_FALSE(core.block.processing.Get());
    EXPECT_EQ(outputsUpdated.count, 1);
    // 2400 samples a tick: every second tick is due.
    work.OnIdleTimer();
    EXPECT_EQ(outputsUpdated.count, 1);
    work.OnIdleTimer();
    EXPECT_EQ(outputsUpdated.count, 2);
    EXPECT_EQ(reInit.count, 0);
    EXPECT_EQ(presetRequests.count, 0);
    work.SetIdleClock(nullptr);

    // The requests timer applies them; the editor's idle leaves them to it unless the options say otherwise.
    work.OnRequestsTimer();
    EXPECT_EQ(presetRequests.count, 1);
    work.GetGUIIdleCommand().Execute();
    EXPECT_EQ(presetRequests.count, 1);
}

} // namespace
