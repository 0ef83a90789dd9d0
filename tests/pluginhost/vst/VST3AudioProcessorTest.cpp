// The VST 3 processor against an in-process component: probing, set-up, MIDI both ways, split calls,
// host-side values and the idle flush (timer driven by the test).
#include "pluginhost/vst/VST3AudioProcessor.h"
#include "pluginhost/vst/FakeVST3.h"
#include "pluginhost/vst/FakeVST3Component.h"

#include "core/TimerProvider.h"
#include "dsp/AudioStream.h"
#include "dsp/MIDIEvent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;
using namespace Tessik::Audio;
using namespace Tessik::Audio::VST3Host;
using Steinberg::Vst::Event;
using Tests::CFakeComponent;
using Tests::CFakeController;
using Tests::CFakeParam;

namespace {

// Drives CVST3AudioProcessor with a component, controller and timer that live in the test, so
// nothing has to be loaded or waited for. A test builds the fakes, constructs the processor,
// usually calls InitStereo and then Process on a CBlock, and looks at the component's records, the
// output samples or the MIDI received. This timer stores the command it is given and runs it on
// Tick, which makes the idle flush repeatable. The fakes are declared before the processor, so
// they are destroyed after it and its pointers to them hold to the end.
class CManualTimers : public System::ITimerProvider
{
public:
    bool StartTimer(int periodMs, Core::ICommand* started) override
    {
        period = periodMs;
        command = started;
        return true;
    }
    // Tick calls through this pointer without a check, so no ticks may follow until a timer is
    // started again.
    void StopTimer(Core::ICommand*, bool) override { command = nullptr; }
    void Tick(int times)
    {
        for (int i = 0; i < times; ++i)
            command->Execute();
    }
    int period = 0;
    Core::ICommand* command = nullptr;
};

// Keeps events in the order they were added, without sorting by time, so a test can also hand them
// over out of order.
class CMidiList : public Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    void Add(unsigned char status, unsigned char a, unsigned char b, double time)
    {
        MIDI::CMIDIEvent e;
        e.GetMutableData()[0] = status;
        e.GetMutableData()[1] = a;
        e.GetMutableData()[2] = b;
        e.SetTime(time);
        events.push_back(e);
    }
    int GetCount() const override { return int(events.size()); }
    // Refers into the vector, so a later Add may invalidate it.
    const MIDI::IConstMIDIEvent& Get(int index) const override { return events[std::size_t(index)]; }
    std::vector<MIDI::CMIDIEvent> events;
};

class CMidiSink : public MIDI::IMIDITarget
{
public:
    bool SendEvent(const MIDI::IConstMIDIEvent& e) override
    {
        // Copied, so the sender's event need not outlive the call.
        received.emplace_back(e);
        return true;
    }
    bool SendEvents(const MIDI::IConstMIDIEvents& list) override
    {
        for (int i = 0; i < list.GetCount(); ++i)
            SendEvent(list.Get(i));
        return true;
    }
    std::vector<MIDI::CMIDIEvent> received;
};

// Audio for one Process call. Channels lie one after another, channel c starting at c * samples,
// so with 4096 samples out[4095] ends channel 0. Input starts at 0.25 and output at 0, so the
// component's gain shows as 0.5. The streams point into the vectors and data points at the
// streams, so the vectors must not be resized.
struct CBlock
{
    explicit CBlock(int samples, int channels = 2)
        : in(std::size_t(samples * channels), 0.25f), out(std::size_t(samples * channels), 0.0f)
    {
        for (int c = 0; c < channels; ++c) {
            inStreams.emplace_back(in.data() + c * samples, samples);
            outStreams.emplace_back(out.data() + c * samples, samples);
        }
        // Has to follow the loop: growing the stream vectors can move their elements, and a
        // pointer taken earlier would be stale.
        inputs = std::make_unique<DSP::CAudioStreams>(channels, inStreams.data());
        outputs = std::make_unique<DSP::CAudioStreams>(channels, outStreams.data());
        data.inputs = inputs.get();
        data.outputs = outputs.get();
        data.sampleCount = samples;
    }
    std::vector<float> in;
    std::vector<float> out;
    std::vector<DSP::CAudioStream> inStreams;
    std::vector<DSP::CAudioStream> outStreams;
    std::unique_ptr<DSP::CAudioStreams> inputs;
    std::unique_ptr<DSP::CAudioStreams> outputs;
    DSP::CFilterProcessData data;
};

// Sets the block size and input count at 44100 Hz; the other set-up fields keep their defaults.
void InitStereo(CVST3AudioProcessor& processor, int maxBlock = 256, int inputs = -1)
{
    DSP::CFilterInitSetup setup;
    setup.maxBlockSize = maxBlock;
    setup.inputChannels = inputs;
    processor.Init(44100.0, setup);
}

} // namespace

TEST(VST3AudioProcessor, ProbingTriesEveryChannelCountPerBusPosition)
{
    struct Case
    {
        // With 8 channel counts per bus, one input and one output give 8 * 8 = 64 calls, and a
        // lone output gives 8. Two of each give 8 * 8 * 8 * 8 = 4096 combinations, expected four
        // times over.
        int ins, outs, calls;
    } cases[] = {{1, 1, 64}, {2, 2, 4096 * 4}, {0, 1, 8}};
    for (const Case& c : cases) {
        CFakeComponent component(c.ins, c.outs);
        CManualTimers timers;
        CVST3AudioProcessor processor(&component, &component, nullptr, &timers);
        // The constructor does the probing, so the count is complete without Init.
        EXPECT_EQ(component.arrangementCalls, c.calls) << c.ins << "x" << c.outs;
        EXPECT_EQ(timers.period, 150);
    }
    // A bus count or channel count no plug-in can have is not believed.
    CFakeComponent absurd(1, 1);
    // Must be set before the processor is built, since that is when the buses are probed.
    absurd.absurdChannels = true;
    absurd.acceptAll = false;
    CManualTimers timers;
    CVST3AudioProcessor processor(&absurd, &absurd, nullptr, &timers);
    EXPECT_EQ(processor.GetDefaultIOConfiguration()->GetInputBuses().Get(0).GetChannelCount(), 0);
}

TEST(VST3AudioProcessor, InitActivatesBusesForTheRequestedChannelsAndStopsBeforeTearDown)
{
    CFakeComponent component(2, 1);
    CManualTimers timers;
    CVST3AudioProcessor processor(&component, &component, nullptr, &timers);
    InitStereo(processor, 256, 2);
    // The total covers both stereo input buses, 2 + 2, although the two requested channels need
    // just the first.
    EXPECT_EQ(processor.GetInputChannelTotal(), 4);
    EXPECT_TRUE(component.active);
    EXPECT_TRUE(component.processing);
    ASSERT_GE(component.activations.size(), 3u);
    EXPECT_EQ(component.activations[0], std::make_pair(0, true));
    // Second in the list is input bus 1, switched off; an output bus would show as 100 or more.
    EXPECT_EQ(component.activations[1], std::make_pair(1, false));
    // The component reports an infinite tail, which the processor passes on as -1.
    EXPECT_EQ(processor.GetTailSize(), -1);
    processor.Deactivate();
    EXPECT_FALSE(component.processing);
    EXPECT_FALSE(component.active);
}

TEST(VST3AudioProcessor, MidiInBecomesEventsOfThePieceItFallsIn)
{
    CFakeComponent component(1, 1);
    CManualTimers timers;
    CVST3AudioProcessor processor(&component, &component, nullptr, &timers);
    InitStereo(processor, 0); // no block size: calls are split into 1024 samples
    CBlock block(4096);
    CMidiList midi;
    midi.Add(0x91, 60, 127, 10);  // note on, channel 2
    midi.Add(0x91, 60, 0, 20);    // note on with velocity 0: off
    midi.Add(0x80, 62, 64, 3000); // note off in the third piece
    midi.Add(0xA0, 62, 10, 4095); // poly pressure in the last
    midi.Add(0xF8, 0, 0, 5);      // clock: dropped
    block.data.midiInput = &midi;
    // Drops anything recorded during set-up, so the four records below belong to this block.
    component.records.clear();
    processor.Process(block.data);
    ASSERT_EQ(component.records.size(), 4u);
    for (const auto& r : component.records)
        EXPECT_EQ(r.samples, 1024);
    const auto& first = component.records[0].events;
    // The clock at time 5 falls in this piece too; a count of 2 shows it was dropped.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].type, Event::kNoteOnEvent);
    // The low four bits of 0x91 are 1, and channels count from 0.
    EXPECT_EQ(first[0].noteOn.channel, 1);
    EXPECT_FLOAT_EQ(first[0].noteOn.velocity, 1.0f);
    EXPECT_EQ(first[0].sampleOffset, 10);
    EXPECT_EQ(first[1].type, Event::kNoteOffEvent);
    ASSERT_EQ(component.records[2].events.size(), 1u);
    // Offsets restart with each piece: the third begins at 2048, so time 3000 becomes 952.
    EXPECT_EQ(component.records[2].events[0].sampleOffset, 3000 - 2048);
    EXPECT_NEAR(component.records[2].events[0].noteOff.velocity, 64 / 127.0, 1e-6);
    ASSERT_EQ(component.records[3].events.size(), 1u);
    EXPECT_EQ(component.records[3].events[0].type, Event::kPolyPressureEvent);
    // The plug-in's gain of 2 reached every piece.
    EXPECT_FLOAT_EQ(block.out[4095], 0.5f);
}

TEST(VST3AudioProcessor, MidiOutBecomesThreeByteEvents)
{
    CFakeComponent component(1, 1);
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.sampleOffset = 7;
    on.noteOn.channel = 15;
    // Above the MIDI data limit, so it is expected to come out as 127.
    on.noteOn.pitch = 200;
    on.noteOn.velocity = 1.0f;
    Event far = on;
    // One past the last channel, 15; the event is expected on channel 0, with status 0x90.
    far.noteOn.channel = 16;
    far.noteOn.velocity = 0.5f;
    Event bend{};
    bend.type = Event::kLegacyMIDICCOutEvent;
    bend.midiCCOut.controlNumber = Steinberg::Vst::kPitchBend;
    bend.midiCCOut.value = 0;
    bend.midiCCOut.value2 = 64;
    Event unknown = bend;
    // Expected to produce nothing, so four events go in and three come out.
    unknown.midiCCOut.controlNumber = 140;
    component.outputEvents = {on, far, bend, unknown};
    CManualTimers timers;
    CVST3AudioProcessor processor(&component, &component, nullptr, &timers);
    InitStereo(processor);
    CBlock block(64);
    CMidiSink sink;
    block.data.midiOutput = &sink;
    processor.Process(block.data);
    ASSERT_EQ(sink.received.size(), 3u);
    const unsigned char* a = sink.received[0].GetData();
    EXPECT_EQ(a[0], 0x9F);
    EXPECT_EQ(a[1], 127);
    EXPECT_EQ(a[2], 127);
    EXPECT_EQ(sink.received[0].GetTime(), 7);
    EXPECT_EQ(sink.received[1].GetData()[0], 0x90);
    // 0.5 * 127 = 63.5, rounded up to 64.
    EXPECT_EQ(sink.received[1].GetData()[2], 64);
    EXPECT_EQ(sink.received[2].GetData()[0], 0xE0);
    EXPECT_EQ(sink.received[2].GetData()[2], 64);
}

TEST(VST3AudioProcessor, HostValuesGoAtOffsetZeroAndFlushOnceTheAudioThreadStops)
{
    CFakeComponent component(1, 1);
    CFakeController controller({CFakeParam{1, Steinberg::Vst::ParameterInfo::kCanAutomate, 0, 0.0, 10.0, 0.0},
                                CFakeParam{2, Steinberg::Vst::ParameterInfo::kIsReadOnly, 0, 0.0, 10.0, 0.0}});
    CManualTimers timers;
    CVST3AudioProcessor processor(&component, &component, &controller, &timers);
    InitStereo(processor);
    CBlock block(64);
    processor.GetParameters()->Get(0).SetValue(5.0);
    processor.Process(block.data);
    ASSERT_EQ(component.records.back().points.size(), 1u);
    // Plain 5 in the range 0 to 10 is 0.5, and the point carries the parameter's id 1, not its
    // index 0.
    EXPECT_EQ(component.records.back().points[0], std::make_pair(Steinberg::Vst::ParamID(1), 0.5));
    processor.Process(block.data);
    EXPECT_TRUE(component.records.back().points.empty()); // sent once

    // The audio thread stops: ten quiet ticks after the last call, the timer sends by itself.
    processor.SetParameter(0, 2.0);
    const std::size_t calls = component.records.size();
    timers.Tick(10);
    EXPECT_EQ(component.records.size(), calls);
    // The eleventh quiet tick is the first that may send; the ten before it left the count
    // unchanged.
    timers.Tick(1);
    ASSERT_EQ(component.records.size(), calls + 1);
    // A flush is a process call with no samples: it carries parameter points but no audio.
    EXPECT_EQ(component.records.back().samples, 0);
    ASSERT_EQ(component.records.back().points.size(), 1u);
    EXPECT_DOUBLE_EQ(component.records.back().points[0].second, 0.2);
    timers.Tick(3);
    EXPECT_EQ(component.records.size(), calls + 1); // nothing new to send
}

TEST(VST3AudioProcessor, BypassedWithoutParameterTheInputPassesDelayedByTheLatency)
{
    CFakeComponent component(1, 1);
    // Set before the processor is built and initialised, so it is in place whenever the latency is
    // asked for.
    component.latency = 3;
    CManualTimers timers;
    CVST3AudioProcessor processor(&component, &component, nullptr, &timers);
    InitStereo(processor);
    processor.SetBypass(true);
    CBlock block(16);
    // A ramp from 1 to 16 shows which input sample reached each output: with a delay of 3, out[3]
    // is in[0] = 1 and out[15] is in[12] = 13.
    for (int i = 0; i < 16; ++i)
        block.in[std::size_t(i)] = float(i + 1);
    component.records.clear();
    processor.Process(block.data);
    // The component is not called at all; the processor itself passes the input on, and the first
    // three outputs are silence.
    EXPECT_TRUE(component.records.empty());
    EXPECT_FLOAT_EQ(block.out[2], 0.0f);
    EXPECT_FLOAT_EQ(block.out[3], 1.0f);
    EXPECT_FLOAT_EQ(block.out[15], 13.0f);
}
