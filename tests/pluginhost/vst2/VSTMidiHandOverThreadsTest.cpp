#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "tests/pluginhost/vst2/FakeEffect.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Tessik::Tests {
namespace {

using Audio::VSTHost::CVSTPluginAdapter;
using Audio::VSTHost::VSTHostCallback;

// Counts what it receives and fails the test when an event comes while no block owns it.
class CBlockTarget : public virtual Audio::MIDI::IMIDITarget
{
public:
    bool SendEvent(const Audio::MIDI::IConstMIDIEvent& event) override
    {
        EXPECT_TRUE(live) << "an event reached a target after its block";
        if (event.GetData()[0] == 0x90)
            ++fromOtherThread;
        else
            ++fromBlock;
        return true;
    }
    bool SendEvents(const Audio::MIDI::IConstMIDIEvents& events) override
    {
        for (int i = 0; i < events.GetCount(); ++i)
            SendEvent(events.Get(i));
        return true;
    }
    bool live = false;
    int fromBlock = 0;
    int fromOtherThread = 0;
};

struct CMidiEvent
{
    explicit CMidiEvent(unsigned char status)
    {
        midi.type = VST2::kVstMidiType;
        midi.byteSize = sizeof midi;
        midi.midiData[0] = static_cast<char>(status);
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VST2::VstEvent*>(&midi);
    }
    VST2::VstMidiEvent midi{};
    VST2::TVstEventsBlock<2> events;
};

// Each block sends one event from inside processReplacing, as instruments with MIDI out do.
void ProcessAndSend(VST2::AEffect* effect, float** inputs, float** outputs, VST2::VstInt32 n)
{
    CFakeEffect::Process(effect, inputs, outputs, n);
    CMidiEvent event(0xB0);
    VSTHostCallback(effect, VST2::audioMasterProcessEvents, 0, 0, event.events.Get(), 0.0f);
}

TEST(VSTMidiHandOver, EventsFromAnotherThreadArriveOnceInALiveBlockAndTheAudioThreadKeepsItsOwn)
{
    CFakeEffect fake(0, 0, 1, 1);
    fake.effect.processReplacing = &ProcessAndSend;
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    auto* processor = adapter.GetAudioProcessor();
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = 16;
    processor->Init(44100.0, setup);

    constexpr int kBlocks = 400;
    constexpr int kSent = 3000; // more than the ring holds, so some are refused while blocks run
    std::atomic<int> accepted{0};
    std::thread sender([&] {
        CMidiEvent event(0x90);
        for (int i = 0; i < kSent; ++i)
            if (VSTHostCallback(&fake.effect, VST2::audioMasterProcessEvents, 0, 0, event.events.Get(), 0.0f) == 1)
                accepted.fetch_add(1, std::memory_order_relaxed);
    });
    CBlockTarget target;
    CStreams out(1, 16, 0.0f);
    Audio::DSP::CFilterProcessData block;
    block.outputs = &out;
    block.sampleCount = 16;
    // Every other block has no target: what the plug-in sends then waits for the next one that has.
    for (int b = 0; b < kBlocks; ++b) {
        const bool withTarget = b % 2 == 0;
        block.midiOutput = withTarget ? &target : nullptr;
        target.live = withTarget;
        processor->Process(block);
        target.live = false;
    }
    sender.join();
    block.midiOutput = &target;
    target.live = true;
    processor->Process(block);
    target.live = false;

    EXPECT_EQ(target.fromBlock, kBlocks + 1);
    EXPECT_EQ(target.fromOtherThread, accepted.load());
    EXPECT_GE(accepted.load(), Audio::VSTHost::CVSTAudioProcessor::kMaxEvents);
}

} // namespace
} // namespace Tessik::Tests
