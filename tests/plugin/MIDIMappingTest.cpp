/*
 * Checks the mapping between MIDI messages and plug-in parameters in both directions. An incoming
 * control change is compared with the assignments and may move parameters and start captures on
 * them, add a preset step or prepare the bank for a program change. Outwards, the mapping is asked
 * for messages and gives one where a value differs from the last one known for that channel. The
 * fixture owns the descriptions, host parameters and output values and binds them to the mapping
 * before each test. Steps and program requests are cleared when taken, and captures end through a
 * countdown that the tests advance by hand.
 */
#include "plugin/MIDIMapping.h"

#include "datamodel/CaptureParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::TICaptureParam;

namespace {

// Owns n descriptions with a range of 0 to 1 and a default of 0. They are held by pointer, so
// references from Get stay good if the vector grows. The index is not checked and must be in
// range.
struct CInfos : Containers::IConstVector<IConstParamInfo>
{
    std::vector<std::unique_ptr<CParamInfo>> items;
    explicit CInfos(int n)
    {
        for (int i = 0; i < n; ++i)
            items.push_back(std::make_unique<CParamInfo>(2, 0.0, 1.0, 0.0));
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    const IConstParamInfo& Get(int i) const override { return *items[static_cast<std::size_t>(i)]; }
};

struct CMappingParams : Containers::IVector<TICaptureParam>
{
    std::vector<std::unique_ptr<CCaptureParam>> items;
    // Makes one parameter for each description and copies the description into it, so that an
    // index means the same in both lists.
    explicit CMappingParams(const CInfos& infos)
    {
        for (const auto& info : infos.items) {
            items.push_back(std::make_unique<CCaptureParam>());
            items.back()->GetWritableInfo().CopyFrom(*info);
        }
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    const TICaptureParam& Get(int i) const override { return *items[static_cast<std::size_t>(i)]; }
    TICaptureParam& Get(int i) override { return *items[static_cast<std::size_t>(i)]; }
};

struct COutputValues : Containers::IConstValueVector<double>
{
    // Public, so that a test changes an output simply by writing to the vector.
    std::vector<double> values;
    int GetCount() const override { return static_cast<int>(values.size()); }
    double GetValue(int i) const override { return values[static_cast<std::size_t>(i)]; }
};

// Channels count from 1 here but from 0 in the status byte: 0xB0 on channel 16 gives 0xB0 | 15 =
// 0xBF. The channel must be 1 to 16, as 0 would set all the bits. Without data2 the size is 2,
// which also serves to build control changes that are cut short.
CMIDIEvent Event(int status, int channel, int data1, int data2 = -1)
{
    CMIDIEvent event;
    unsigned char* bytes = event.GetMutableData();
    bytes[0] = static_cast<unsigned char>(status | (channel - 1));
    bytes[1] = static_cast<unsigned char>(data1);
    bytes[2] = static_cast<unsigned char>(data2 < 0 ? 0 : data2);
    event.SetSize(data2 < 0 ? 2 : 3);
    return event;
}

CMIDIEvent CC(int channel, int controller, int value)
{
    return Event(0xB0, channel, controller, value);
}
// A program change has a single data byte, hence no data2 and a size of 2.
CMIDIEvent PC(int channel, int program)
{
    return Event(0xC0, channel, program);
}

// Host inputs "Bypass", A and B, two outputs, every range 0 to 1 with a linear position mapper.
struct MIDIMapping : ::testing::Test
{
    // The order of these members counts: params is built from inputs and mapping from both lists.
    // mapping comes last, so it is destroyed before the objects it is bound to.
    CInfos inputs{3};
    CInfos outputs{2};
    CMappingParams params{inputs};
    COutputValues outputValues;
    CMIDIMapping mapping{inputs, outputs};

    MIDIMapping()
    {
        // There has to be one value for each of the two outputs before the mapping asks for them.
        outputValues.values = {0.0, 0.0};
        mapping.BindHostParams(&params);
        mapping.BindOutputValues(&outputValues);
    }

    IMIDICCSetting& Input(int k) { return mapping.GetController().GetInputCCSettings().Get(k); }
    IMIDICCSetting& Output(int i) { return mapping.GetController().GetOutputCCSettings().Get(i); }
    // Switches MIDI on for input k and sets its channel, number and range; channel 0 stands for
    // any channel. Curve and type are not touched, so they carry over if a test assigns the same
    // input again.
    IMIDICCSetting& Assign(int k, int channel, int number, double min = 0.0, double max = 1.0)
    {
        IMIDICCSetting& s = Input(k);
        s.SetMIDIEnabled(true);
        s.SetChannel(channel);
        s.SetNumber(number);
        s.SetMin(min);
        s.SetMax(max);
        return s;
    }
    double Value(int k) const { return params.items[static_cast<std::size_t>(k)]->GetValue(); }
    // For tests that need only the result and not the decoded message.
    bool Handle(const CMIDIEvent& event)
    {
        CMIDICCMessageRecord message;
        return mapping.HandleMIDIEvent(event, message);
    }
    // The channels of every message produced for input k, with their controller and value checked.
    std::vector<int> Channels(int k, int controller, int value)
    {
        std::vector<int> channels;
        CMIDIEvent event;
        // Asks for message after message until there is none. A message handed out counts as sent,
        // so a second round without a change returns an empty list.
        for (int n = 0; mapping.GetInputMIDIMessage(k, event, n); ++n) {
            EXPECT_EQ(0xB0, event.GetData()[0] & 0xF0);
            EXPECT_EQ(controller, event.GetData()[1]);
            EXPECT_EQ(value, event.GetData()[2]);
            channels.push_back((event.GetData()[0] & 0x0F) + 1);
        }
        return channels;
    }
};

// The expected channels in rising order. Skipping 0 skips nothing and gives all sixteen.
std::vector<int> AllChannelsBut(int skipped)
{
    std::vector<int> channels;
    for (int c = 1; c <= 16; ++c)
        if (c != skipped)
            channels.push_back(c);
    return channels;
}

} // namespace

TEST_F(MIDIMapping, ControllerValuesSpanTheAssignedRange)
{
    struct Case
    {
        double min, max;
        int midi;
        double value;
    };
    // The last case has a reversed range: from 0.8 to 0.2, controller value 127 gives 0.2, and 0.2
    // has to go back to 127.
    const Case cases[] = {
        {0.0, 1.0, 127, 1.0}, {0.0, 1.0, 0, 0.0}, {0.0, 1.0, 64, 64.0 / 127.0},
        {0.2, 0.8, 127, 0.8}, {0.2, 0.8, 0, 0.2}, {0.8, 0.2, 127, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " midi " << c.midi);
        // Channel 0 accepts the message that arrives on channel 3, and the record still reports
        // the real channel.
        Assign(1, 0, 7, c.min, c.max);
        CMIDICCMessageRecord message;
        EXPECT_TRUE(mapping.HandleMIDIEvent(CC(3, 7, c.midi), message));
        EXPECT_EQ(3, message.channel);
        EXPECT_EQ(7, message.controller);
        EXPECT_EQ(c.midi, message.value);
        EXPECT_DOUBLE_EQ(c.value, Value(1));
        EXPECT_EQ(c.midi, mapping.InputValueToMIDI(1, Value(1)));
    }
    Assign(1, 0, 7, 0.2, 0.8);
    // 0.5 lies halfway between 0.2 and 0.8, and half of 127 is 63.5, which is rounded to 64.
    // Values outside the range are held at its ends, 0 and 127.
    EXPECT_EQ(64, mapping.InputValueToMIDI(1, 0.5));
    EXPECT_EQ(0, mapping.InputValueToMIDI(1, 0.0)) << "below the range";
    EXPECT_EQ(127, mapping.InputValueToMIDI(1, 1.0)) << "above the range";
    EXPECT_EQ(0, Value(2)) << "B has no assignment";
}

TEST_F(MIDIMapping, EveryControllerValueComesBackThroughEachCurve)
{
    Assign(1, 0, 7, 0.1, 0.9);
    for (int curve : {0, 4, 5, 6, 7, 8, 12}) {
        // For each curve, the way back must undo the way in closely enough that all 128 values
        // return unchanged. ASSERT stops at the first one that does not.
        Input(1).SetCurve(curve);
        for (int v = 0; v <= 127; ++v)
            ASSERT_EQ(v, mapping.InputValueToMIDI(1, mapping.MIDIToInputValue(1, v))) << "curve " << curve;
    }
    // 64/127 of a range from 0 to 1 is exactly controller value 64, so both ends are set before
    // the check.
    Output(0).SetMin(0.0);
    Output(0).SetMax(1.0);
    EXPECT_EQ(64, mapping.OutputValueToMIDI(0, 64.0 / 127.0));
}

TEST_F(MIDIMapping, OnlyMatchingAssignmentsFollowAController)
{
    struct Case
    {
        const char* name;
        bool enabled;
        int type, channel, number;
        bool follows;
    };
    // The same message, controller 7 with value 127 on channel 3, meets a different assignment in
    // each case.
    const Case cases[] = {
        {"any channel", true, 0, 0, 7, true},    {"its channel", true, 0, 3, 7, true},
        {"other channel", true, 0, 2, 7, false}, {"other number", true, 0, 0, 8, false},
        {"disabled", false, 0, 0, 7, false},     {"note type", true, 1, 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params.items[1]->SetValue(0.0);
        IMIDICCSetting& s = Assign(1, c.channel, c.number);
        s.SetMIDIEnabled(c.enabled);
        s.SetType(c.type);
        // The result is true even where no parameter follows: it tells that the event was a
        // control change, not that it had an effect.
        EXPECT_TRUE(Handle(CC(3, 7, 127)));
        EXPECT_EQ(c.follows ? 1.0 : 0.0, Value(1));
        EXPECT_EQ(c.follows, params.items[1]->IsCaptured());
        // The cases share this parameter, so a capture is ended here for the next case to start
        // without one.
        params.items[1]->EndCapture();
    }
}

TEST_F(MIDIMapping, TwoAssignmentsOnOneControllerBothFollow)
{
    Assign(1, 0, 7);
    // This range starts at 0.5, so value 0 gives 0.5 here and 0 on the other input: each
    // assignment applies its own range to the same message.
    Assign(2, 3, 7, 0.5, 1.0);
    EXPECT_TRUE(Handle(CC(3, 7, 127)));
    EXPECT_EQ(1.0, Value(1));
    EXPECT_EQ(1.0, Value(2));
    EXPECT_TRUE(Handle(CC(3, 7, 0)));
    EXPECT_EQ(0.0, Value(1));
    EXPECT_EQ(0.5, Value(2));
}

TEST_F(MIDIMapping, ShortOrUnconnectedControlChangesDriveNothing)
{
    Assign(1, 0, 7);
    CMIDICCMessageRecord message;
    // With the value byte missing, the event still counts as a control change and its value is
    // reported as -1, but it neither moves nor captures the parameter.
    EXPECT_TRUE(mapping.HandleMIDIEvent(Event(0xB0, 1, 7), message)) << "a control change, cut short";
    EXPECT_EQ(-1, message.value);
    EXPECT_EQ(0.0, Value(1));
    EXPECT_FALSE(params.items[1]->IsCaptured());
    EXPECT_FALSE(Handle(Event(0x90, 1, 7, 127))) << "not a control change";

    // Without host parameters a valid message returns false and no output message is produced. The
    // countdown is called only to show that it copes with their absence.
    mapping.BindHostParams(nullptr);
    EXPECT_FALSE(Handle(CC(1, 7, 127)));
    EXPECT_EQ(0.0, Value(1));
    mapping.GetController().SetMidiOutForInputParamsEnabled(true);
    CMIDIEvent event;
    EXPECT_FALSE(mapping.GetInputMIDIMessage(1, event, 0));
    mapping.CountDownMIDIGestures(100);

    mapping.BindHostParams(&params);
    // Inputs run from 0 to 2, so 3 is the first index past their end, and it is past the end of
    // the two outputs as well. Conversions answer 0 for such an index.
    for (int bad : {-1, 3, 1000}) {
        EXPECT_FALSE(mapping.GetInputMIDIMessage(bad, event, 0));
        EXPECT_FALSE(mapping.GetOutputMIDIMessage(bad, event));
        EXPECT_EQ(0.0, mapping.MIDIToInputValue(bad, 127));
        EXPECT_EQ(0, mapping.InputValueToMIDI(bad, 1.0));
        EXPECT_EQ(0, mapping.OutputValueToMIDI(bad, 1.0));
    }
    // There is at most one message for each of the sixteen channels, so the last valid index is
    // 15.
    EXPECT_FALSE(mapping.GetInputMIDIMessage(1, event, 16));
    EXPECT_FALSE(mapping.GetInputMIDIMessage(1, event, -1));
}

TEST_F(MIDIMapping, BankSelectAndProgramChange)
{
    struct Case
    {
        const char* name;
        int programChannel;
        std::vector<CMIDIEvent> events;
        bool request;
        int bank, program;
    };
    // With both bytes the bank is MSB * 128 + LSB: 1 * 128 + 2 = 130. One byte alone is the bank
    // as it stands, so an MSB of 2 gives 2 and not 256. A control change after the program change
    // drops the request but leaves the program number at 4. A program of -1 means that none was
    // accepted, and a program channel of -1 turns the feature off.
    const Case cases[] = {
        {"MSB and LSB", 1, {CC(1, 0, 1), CC(1, 32, 2), PC(1, 5)}, true, 130, 5},
        {"LSB alone", 1, {CC(1, 32, 3), PC(1, 0)}, true, 3, 0},
        {"MSB alone", 1, {CC(1, 0, 2), PC(1, 9)}, true, 2, 9},
        {"no bank select keeps the bank", 1, {PC(1, 4)}, true, 0, 4},
        {"cancelled by a control change", 1, {PC(1, 4), CC(1, 7, 1)}, false, 0, 4},
        {"other channel", 2, {CC(1, 0, 1), PC(1, 5)}, false, 0, -1},
        {"any channel", 0, {CC(9, 0, 1), PC(4, 5)}, true, 1, 5},
        {"off", -1, {CC(1, 0, 1), PC(1, 5)}, false, 0, -1},
        {"a short bank select", 1, {Event(0xB0, 1, 0), PC(1, 5)}, true, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new mapping, because bank and program stay in it after the request has
        // been taken.
        CMIDIMapping m(inputs, outputs);
        m.SetProgramChangeChannel(c.programChannel);
        CMIDICCMessageRecord message;
        for (const CMIDIEvent& e : c.events)
            m.HandleMIDIEvent(e, message);
        EXPECT_EQ(c.request, m.TakeProgramChangeRequest());
        EXPECT_FALSE(m.TakeProgramChangeRequest()) << "taken once";
        EXPECT_EQ(c.bank, m.GetCurrentBank());
        EXPECT_EQ(c.program, m.GetRequestedProgram());
    }
}

TEST_F(MIDIMapping, BankSelectsAreConsumedByTheProgramChange)
{
    mapping.SetProgramChangeChannel(1);
    // The first program change uses up both bank bytes, so the later LSB of 7 stands alone and
    // gives bank 7. An MSB that was kept would give 1 * 128 + 7 = 135.
    for (const CMIDIEvent& e : {CC(1, 0, 1), CC(1, 32, 2), PC(1, 5), CC(1, 32, 7), PC(1, 6)})
        Handle(e);
    EXPECT_EQ(7, mapping.GetCurrentBank()) << "the MSB of the first select is gone";
    EXPECT_EQ(6, mapping.GetRequestedProgram());
}

TEST_F(MIDIMapping, PresetTriggersAddUpSteps)
{
    IMIDIActionTriggerSetting& next = mapping.GetController().GetNextPresetTrigger();
    IMIDIActionTriggerSetting& previous = mapping.GetController().GetPreviousPresetTrigger();
    next.SetMIDIEnabled(true);
    next.SetNumber(20);
    previous.SetMIDIEnabled(true);
    previous.SetNumber(21);
    previous.SetChannel(2);
    // The next trigger has no channel set, so the messages on channels 1 and 5 both count, the one
    // with value 0 included. The previous trigger listens to channel 2 alone. Taking the sum
    // clears it, so the second call gives 0.
    for (const CMIDIEvent& e : {CC(1, 20, 127), CC(5, 20, 0), CC(2, 21, 127), CC(1, 21, 127)})
        Handle(e);
    EXPECT_EQ(1, mapping.TakeRelativeStep()) << "+1 +1 -1, the last on the wrong channel";
    EXPECT_EQ(0, mapping.TakeRelativeStep());
}

TEST_F(MIDIMapping, AnyChannelInputGoesOutOncePerChannel)
{
    Assign(1, 0, 7);
    mapping.GetController().SetMidiOutForInputParamsEnabled(true);
    // A multiple of 1/127 goes out as a whole number, here 10. The last value is kept for each
    // channel, so at first all sixteen are due.
    params.items[1]->SetValue(10.0 / 127.0);
    EXPECT_EQ(AllChannelsBut(0), Channels(1, 7, 10));
    params.items[1]->SetValue(20.0 / 127.0);
    EXPECT_EQ(AllChannelsBut(0), Channels(1, 7, 20));
    EXPECT_TRUE(Channels(1, 7, 20).empty()) << "nothing changed";

    // The incoming 30 becomes the last value of channel 5, while the other channels still hold 20.
    // Setting the parameter back to 20 therefore leaves channel 5 alone out of date.
    EXPECT_TRUE(Handle(CC(5, 7, 30)));
    params.items[1]->SetValue(20.0 / 127.0);
    EXPECT_EQ(std::vector<int>{5}, Channels(1, 7, 20)) << "only channel 5 holds another value";
    EXPECT_TRUE(Handle(CC(5, 7, 40)));
    EXPECT_EQ(AllChannelsBut(5), Channels(1, 7, 40)) << "not echoed on the channel it came from";

    // Forgets what the channels hold, so the unchanged 40 goes out again on all of them, channel 5
    // included.
    mapping.ResetLastValues();
    EXPECT_EQ(AllChannelsBut(0), Channels(1, 7, 40));
    mapping.GetController().SetMidiOutForInputParamsEnabled(false);
    // After this reset messages would be due again, so the empty list can come only from the
    // switch.
    mapping.ResetLastValues();
    EXPECT_TRUE(Channels(1, 7, 40).empty()) << "MIDI out for inputs is off";
    mapping.GetController().SetMidiOutForInputParamsEnabled(true);
    Input(1).SetMIDIEnabled(false);
    EXPECT_TRUE(Channels(1, 7, 40).empty()) << "MIDI disabled";
}

TEST_F(MIDIMapping, OneChannelInputGoesOutAtMostOnce)
{
    Assign(1, 9, 7);
    mapping.GetController().SetMidiOutForInputParamsEnabled(true);
    params.items[1]->SetValue(1.0);
    EXPECT_EQ(std::vector<int>{9}, Channels(1, 7, 127));
    EXPECT_TRUE(Channels(1, 7, 127).empty());
    // The received 0 moves the parameter and is also noted as the last value of channel 9, so
    // nothing is left to send.
    EXPECT_TRUE(Handle(CC(9, 7, 0)));
    EXPECT_TRUE(Channels(1, 7, 0).empty()) << "the received value is not echoed";
}

TEST_F(MIDIMapping, OutputsGoOutWhenTheirValueChanges)
{
    IMIDICCSetting& s = Output(1);
    s.SetMIDIEnabled(true);
    s.SetNumber(74);
    s.SetMax(1.0);
    CMIDIEvent event;
    EXPECT_TRUE(mapping.GetOutputMIDIMessage(1, event)) << "the first value always goes out";
    EXPECT_EQ(0xB0, event.GetData()[0]) << "any channel goes out on channel 1";
    EXPECT_EQ(74, event.GetData()[1]);
    EXPECT_EQ(0, event.GetData()[2]);
    EXPECT_FALSE(mapping.GetOutputMIDIMessage(1, event));
    // 0.5 * 127 = 63.5 goes out as 64, and channel 16 below gives the status byte 0xB0 | 15 =
    // 0xBF.
    outputValues.values[1] = 0.5;
    s.SetChannel(16);
    EXPECT_TRUE(mapping.GetOutputMIDIMessage(1, event));
    EXPECT_EQ(0xBF, event.GetData()[0]);
    EXPECT_EQ(64, event.GetData()[2]);
    EXPECT_FALSE(mapping.GetOutputMIDIMessage(0, event)) << "output 0 has MIDI disabled";
    // A message would be due after the reset, so the first refusal below comes from the missing
    // values and the second from number 128, which does not fit into seven bits.
    mapping.ResetLastValues();
    mapping.BindOutputValues(nullptr);
    EXPECT_FALSE(mapping.GetOutputMIDIMessage(1, event));
    mapping.BindOutputValues(&outputValues);
    s.SetNumber(128);
    EXPECT_FALSE(mapping.GetOutputMIDIMessage(1, event)) << "no controller 128";
}

TEST_F(MIDIMapping, GestureEndsAfterTheLengthWithoutMessages)
{
    // The length is the first argument plus half of the second: 256 + 24000 = 24256. It is held at
    // 1 or more, and (100, 0) gives the 100 that is counted down below.
    mapping.SetGestureLength(256, 48000);
    EXPECT_EQ(24256, mapping.GetGestureLength());
    mapping.SetGestureLength(0, 0);
    EXPECT_EQ(1, mapping.GetGestureLength()) << "a countdown of 0 would never end the gesture";
    mapping.SetGestureLength(100, 0);

    Assign(1, 0, 7);
    Handle(CC(1, 7, 64));
    ASSERT_TRUE(params.items[1]->IsCaptured());
    // This leaves 40 of the 100. The next message sets the countdown to 100 again, so another 60
    // leaves 40, 39 leaves 1, and the last 1 ends the capture.
    mapping.CountDownMIDIGestures(60);
    Handle(CC(1, 7, 65));
    mapping.CountDownMIDIGestures(60);
    EXPECT_TRUE(params.items[1]->IsCaptured()) << "the second message restarted the countdown";
    mapping.CountDownMIDIGestures(39);
    EXPECT_TRUE(params.items[1]->IsCaptured());
    mapping.CountDownMIDIGestures(1);
    EXPECT_FALSE(params.items[1]->IsCaptured());
    // Captured directly and not through a message, so no countdown belongs to this gesture.
    params.items[1]->BeginCapture();
    mapping.CountDownMIDIGestures(1000);
    EXPECT_TRUE(params.items[1]->IsCaptured()) << "a gesture not started by MIDI is left alone";
}

TEST_F(MIDIMapping, OverlappingAndRepeatedGesturesEachEnd)
{
    mapping.SetGestureLength(100, 0);
    Assign(1, 0, 7);
    Assign(2, 0, 8);
    Handle(CC(1, 7, 64));
    // The first gesture has 50 left when the second starts with 100. The next 50 ends the first
    // and leaves 50 for the second.
    mapping.CountDownMIDIGestures(50);
    Handle(CC(1, 8, 64));
    mapping.CountDownMIDIGestures(50);
    EXPECT_FALSE(params.items[1]->IsCaptured());
    EXPECT_TRUE(params.items[2]->IsCaptured()) << "the other gesture still runs";
    mapping.CountDownMIDIGestures(50);
    EXPECT_FALSE(params.items[2]->IsCaptured());
    // No gesture is running at this point, so this message has to start the countdown anew.
    Handle(CC(1, 7, 70));
    ASSERT_TRUE(params.items[1]->IsCaptured());
    mapping.CountDownMIDIGestures(100);
    EXPECT_FALSE(params.items[1]->IsCaptured()) << "a gesture after all had ended ends too";
}

TEST(MIDIMappingCopy, CopiesTheCommonRecordsUpToTheCount)
{
    CMIDIController a(3, 0), b(2, 0);
    for (int i = 0; i < 3; ++i) {
        IMIDICCSetting& s = a.GetInputCCSettings().Get(i);
        s.SetMIDIEnabled(true);
        // Channel and number differ from record to record, so a copy into the wrong index would
        // show.
        s.SetChannel(i + 1);
        s.SetNumber(10 + i);
        s.SetCurve(i);
        s.SetMin(-1.0);
        s.SetMax(2.0);
        s.SetType(1);
        s.SetAutomationEnabled(false);
    }
    // Asks for five records, but the target has only two, so the copy has to stop there.
    CMIDIMapping::CopyMIDICCSettings(a.GetInputCCSettings(), b.GetInputCCSettings(), 5);
    for (int i = 0; i < 2; ++i) {
        const IMIDICCSetting& t = b.GetInputCCSettings().Get(i);
        EXPECT_TRUE(t.IsMIDIEnabled());
        EXPECT_EQ(i + 1, t.GetChannel());
        EXPECT_EQ(10 + i, t.GetNumber());
        EXPECT_EQ(i, t.GetCurve());
        EXPECT_EQ(-1.0, t.GetMin());
        EXPECT_EQ(2.0, t.GetMax());
        EXPECT_EQ(1, t.GetType());
        EXPECT_FALSE(t.IsAutomationEnabled());
    }
    CMIDIController c(3, 0);
    // Here the count is the limit: both lists have three records, but only the first is copied.
    CMIDIMapping::CopyMIDICCSettings(a.GetInputCCSettings(), c.GetInputCCSettings(), 1);
    EXPECT_EQ(1, c.GetInputCCSettings().Get(0).GetChannel());
    EXPECT_EQ(0, c.GetInputCCSettings().Get(1).GetChannel()) << "beyond the count";
}
