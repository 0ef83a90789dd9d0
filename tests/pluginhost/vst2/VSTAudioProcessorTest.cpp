/*
 * Runs the adapter's audio processor against a fake effect that records what it is sent, so
 * speaker setup, block splitting, event limits, bypass and events coming back from the plug-in can
 * be checked without a real module. A test configures the fake first, wraps it in an adapter, then
 * mostly calls Init and Process and compares the fake's records with the output streams. Traffic
 * from the plug-in to the host goes through VSTHostCallback with the same effect's address. The
 * fake is declared before the adapter, so it outlives it.
 */
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include "core/Collections.h"
#include "dsp/AudioStream.h"
#include "dsp/MIDIEvent.h"
#include "tests/pluginhost/vst2/FakeEffect.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Tessik::Tests {
namespace {

using Audio::DSP::CAudioStream;
using Audio::DSP::IAudioStream;
using Audio::VSTHost::CVSTPluginAdapter;
using Audio::VSTHost::VSTHostCallback;

// Get hands out references into the vector, so a reader must be done with them before the next
// Add.
class CEvents : public virtual Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>
{
public:
    // The time is a sample position counted from the start of the block, not of the piece a long
    // block is cut into.
    void Add(double time)
    {
        Audio::MIDI::CMIDIEvent event;
        event.GetMutableData()[0] = 0x90;
        event.SetTime(time);
        events.push_back(event);
    }
    int GetCount() const override { return static_cast<int>(events.size()); }
    const Audio::MIDI::IConstMIDIEvent& Get(int index) const override
    {
        return events[static_cast<std::size_t>(index)];
    }
    std::vector<Audio::MIDI::CMIDIEvent> events;
};

class CTarget : public virtual Audio::MIDI::IMIDITarget
{
public:
    bool SendEvent(const Audio::MIDI::IConstMIDIEvent& event) override
    {
        sizes.push_back(event.GetSize());
        return true;
    }
    // Goes through SendEvent so that single and batched delivery fill the same list in order.
    bool SendEvents(const Audio::MIDI::IConstMIDIEvents& events) override
    {
        for (int i = 0; i < events.GetCount(); ++i)
            SendEvent(events.Get(i));
        return true;
    }
    std::vector<int> sizes;
};

// A maxBlock of 0 stands for no maximum. Counts of -1 ask for no particular channels, and the
// tests that use them run with the fake's own channel counts.
Audio::DSP::CFilterInitSetup InitSetup(int maxBlock, int inputs = -1, int outputs = -1)
{
    Audio::DSP::CFilterInitSetup setup;
    setup.maxBlockSize = maxBlock;
    setup.inputChannels = inputs;
    setup.outputChannels = outputs;
    return setup;
}

TEST(VSTAudioProcessor, InitAnnouncesSpeakersAndNarrowsTheConfiguration)
{
    struct Case
    {
        int pluginChannels;
        int hostChannels;
        // What the effect answers to the speaker arrangement, where 0 is a refusal.
        VST2::VstIntPtr answer;
        int expectedType;
        // The host's count if the effect accepts, otherwise the plug-in's own.
        int expectedInputs;
    };
    // The second and last rows differ in the answer alone: both announce mono to a stereo plug-in,
    // but acceptance narrows it to 1 input while refusal leaves it at 2.
    const Case cases[] = {
        {2, 2, 1, VST2::kSpeakerArrStereo, 2},      {2, 1, 1, VST2::kSpeakerArrMono, 1},
        {3, 3, 1, VST2::kSpeakerArrUserDefined, 3}, {12, 12, 1, VST2::kSpeakerArrUserDefined, 12},
        {2, 0, 1, VST2::kSpeakerArrEmpty, 0},       {2, 1, 0, VST2::kSpeakerArrMono, 2},
    };
    for (const Case& c : cases) {
        CFakeEffect fake(0, 0, c.pluginChannels, c.pluginChannels);
        fake.speakerAnswer = c.answer;
        CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
        auto* processor = adapter.GetAudioProcessor();
        processor->Init(48000.0, InitSetup(256, c.hostChannels, c.hostChannels));
        EXPECT_EQ(fake.arrangementIn, c.expectedType) << c.pluginChannels << "/" << c.hostChannels;
        EXPECT_EQ(processor->GetCurrentIOConfiguration()->GetInputs().GetCount(), c.expectedInputs);
        // The plug-in may ask for the rate and block size itself, and must then get what Init was
        // given.
        EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 48000);
        EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 256);
    }
}

TEST(VSTAudioProcessor, TailAnswers)
{
    // An answer of 0 or below gives -1, 1 is VST 2's way to say there is no tail and becomes 0,
    // and larger values pass through as samples.
    const std::pair<VST2::VstIntPtr, int> cases[] = {{0, -1}, {1, 0}, {500, 500}, {-5, -1}};
    for (const auto& [answer, tail] : cases) {
        CFakeEffect fake(0, 0);
        fake.tail = answer;
        CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
        EXPECT_EQ(adapter.GetAudioProcessor()->GetTailSize(), tail) << answer;
    }
}

TEST(VSTAudioProcessor, LongBlocksWithoutMaximumGoInPiecesWithTheirOwnEvents)
{
    CFakeEffect fake(0, 0, 2, 2);
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    auto* processor = adapter.GetAudioProcessor();
    processor->Init(44100.0, InitSetup(0));
    CStreams in(1, 3000, 0.5f);
    CStreams out(2, 3000, 0.0f);
    CEvents events;
    for (double time : {10.0, 1500.0, 2999.0})
        events.Add(time);
    Audio::DSP::CFilterProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 3000;
    block.midiInput = &events;
    processor->Process(block);
    // Without a maximum the pieces are 1024 samples long, and 3000 - 2 * 1024 leaves 952.
    EXPECT_EQ(fake.processLengths, (std::vector<int>{1024, 1024, 952}));
    ASSERT_EQ(fake.eventDeltas.size(), 3u);
    EXPECT_EQ(fake.eventDeltas[0], std::vector<int>{10});
    // Times are rebased to the piece holding the event: 1500 becomes 476 in the second piece, and
    // 2999 becomes 951, the last sample of the third.
    EXPECT_EQ(fake.eventDeltas[1], std::vector<int>{1500 - 1024});
    EXPECT_EQ(fake.eventDeltas[2], std::vector<int>{2999 - 2048});
    // One mono input feeds both plug-in inputs.
    EXPECT_FLOAT_EQ(out.Channel(0)[2999], 1.5f);
    EXPECT_FLOAT_EQ(out.Channel(1)[0], 1.5f);
}

TEST(VSTAudioProcessor, AtMost2048EventsReachThePlugin)
{
    CFakeEffect fake(0, 0, 1, 1);
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    auto* processor = adapter.GetAudioProcessor();
    processor->Init(44100.0, InitSetup(64));
    CEvents events;
    // All events share one time, so the cut comes from their number: 2048 go out in a single call
    // and the other 952 do not.
    for (int i = 0; i < 3000; ++i)
        events.Add(1.0);
    CStreams out(1, 64, 0.0f);
    Audio::DSP::CFilterProcessData block;
    block.outputs = &out;
    block.sampleCount = 64;
    block.midiInput = &events;
    processor->Process(block);
    ASSERT_EQ(fake.eventDeltas.size(), 1u);
    EXPECT_EQ(fake.eventDeltas[0].size(), 2048u);
}

TEST(VSTAudioProcessor, OwnBypassDelaysTheInputByTheLatency)
{
    CFakeEffect fake(0, 0, 1, 1);
    fake.effect.initialDelay = 3;
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    auto* processor = adapter.GetAudioProcessor();
    // A non-null event marks a bypass done by the adapter, for a plug-in that has none.
    ASSERT_NE(processor->GetBypassChangedEvent(), nullptr);
    processor->Init(44100.0, InitSetup(8));
    CStreams in(1, 8, 0.0f);
    for (int i = 0; i < 8; ++i)
        in.Channel(0)[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    CStreams out(1, 8, 0.0f);
    Audio::DSP::CFilterProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 8;
    // This unbypassed run matters: it leaves 6, 7, 8 in the delay line of 3 samples, which the
    // bypassed block puts out before its own 1 to 5.
    processor->Process(block);
    processor->SetBypass(true);
    processor->Process(block);
    EXPECT_EQ(fake.processLengths.size(), 1u);
    // The line was fed while not bypassed: its first samples are the end of the previous block.
    EXPECT_EQ(out.Channel(0), (std::vector<float>{6, 7, 8, 1, 2, 3, 4, 5}));
}

// Here the switch is passed to the effect as an opcode, and Process keeps calling the effect while
// bypassed, since it does the bypassing.
TEST(VSTAudioProcessor, PluginBypassIsThePluginsOwn)
{
    CFakeEffect fake(0, 0, 1, 1);
    fake.canBypass = true;
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    auto* processor = adapter.GetAudioProcessor();
    EXPECT_EQ(processor->GetBypassChangedEvent(), nullptr);
    processor->Init(44100.0, InitSetup(8));
    processor->SetBypass(true);
    EXPECT_EQ(fake.Count(VST2::effSetBypass), 1);
    CStreams out(1, 8, 0.0f);
    Audio::DSP::CFilterProcessData block;
    block.outputs = &out;
    block.sampleCount = 8;
    processor->Process(block);
    EXPECT_EQ(fake.processLengths.size(), 1u);
}

TEST(VSTAudioProcessor, EventsFromThePluginReachTheBlockTargetOrWaitForIt)
{
    CFakeEffect fake(0, 0, 1, 1);
    CVSTPluginAdapter adapter(&fake.effect, nullptr, "x");
    auto* processor = adapter.GetAudioProcessor();
    processor->Init(44100.0, InitSetup(8));
    VST2::VstMidiEvent midi{};
    midi.type = VST2::kVstMidiType;
    midi.midiData[0] = static_cast<char>(0xC0);
    VST2::VstMidiEvent sysex{};
    sysex.type = VST2::kVstSysExType;
    VST2::TVstEventsBlock<2> events;
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<VST2::VstEvent*>(&midi);
    events.events[1] = reinterpret_cast<VST2::VstEvent*>(&sysex);
    // Sent outside Process, so there is no target yet and the events have to be held until the
    // next block brings one.
    EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterProcessEvents, 0, 0, events.Get(), 0.0f), 1);
    EXPECT_EQ(VSTHostCallback(&fake.effect, VST2::audioMasterProcessEvents, 0, 0, nullptr, 0.0f), 0);

    CTarget target;
    CStreams out(1, 8, 0.0f);
    Audio::DSP::CFilterProcessData block;
    block.outputs = &out;
    block.sampleCount = 8;
    block.midiOutput = &target;
    processor->Process(block);
    // Two events went in and one came out: the MIDI event arrives with size 3, the system
    // exclusive one is not forwarded.
    EXPECT_EQ(target.sizes, std::vector<int>{3});
}

} // namespace
} // namespace Tessik::Tests
