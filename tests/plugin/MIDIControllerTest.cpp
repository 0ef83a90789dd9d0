/*
 * Checks the parts that MIDI control is built from: the functions that take a raw message apart or
 * change it in place, the last received control change, the triggers for preset steps, and the
 * controller that holds settings and triggers. Messages are built byte by byte and compared field
 * by field. The received message has two events: one fires at each arrival, the other when the
 * content differs or the change is forced. Triggers are written to XML and read back, and a bad
 * channel or an unknown type makes the read fail without replacing the value held.
 */
#include "plugin/MIDIController.h"
#include "plugin/MIDIMessage.h"

#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
using namespace Tessik::Audio::MIDI;
using Serialization::CXmlDataObject;

namespace {

struct CControllerCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// Sets the size to the number of bytes given, so that short and empty messages can be made too.
// Nothing checks the bounds of the buffer; the tests pass three bytes at most.
CMIDIEvent Message(std::initializer_list<int> bytes)
{
    CMIDIEvent event;
    int i = 0;
    for (int b : bytes)
        event.GetMutableData()[i++] = static_cast<unsigned char>(b);
    event.SetSize(i);
    return event;
}

} // namespace

TEST(MIDIMessage, FieldsOfEachKind)
{
    struct Case
    {
        CMIDIEvent message;
        int kind, channel, data1, data2, wide;
    };
    // wide is data1 + (data2 - 64) * 128, a 14-bit value centred on 0: bytes 0 and 64 give 0, and
    // two bytes of 127 give 127 + 63 * 128 = 8191. Without a second data byte it is 0. A missing
    // byte reads as -1, and a data byte of 0xFF is cut to 127. The channel is the low nibble plus
    // 1 even for 0xF8, which gives 9, but an empty message has channel 0.
    const Case cases[] = {
        {Message({0x80, 60, 0}), kNoteOff, 1, 60, 0, 60 - 8192},
        {Message({0x9F, 60, 100}), kNoteOn, 16, 60, 100, 60 + (100 - 64) * 128},
        {Message({0xA2, 1, 2}), kPolyPressure, 3, 1, 2, 1 + (2 - 64) * 128},
        {Message({0xB4, 7, 127}), kControlChange, 5, 7, 127, 7 + 63 * 128},
        {Message({0xC0, 5}), kProgramChange, 1, 5, -1, 0},
        {Message({0xD1, 0xFF}), kChannelPressure, 2, 127, -1, 0},
        {Message({0xE0, 0, 64}), kPitchBend, 1, 0, 64, 0},
        {Message({0xE0, 0x7F, 0x7F}), kPitchBend, 1, 127, 127, 8191},
        {Message({0xF8}), kOtherMessage, 9, -1, -1, 0},
        {Message({0x40, 1, 2}), kOtherMessage, 1, 1, 2, 1 - 62 * 128},
        {Message({}), kOtherMessage, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << int(c.message.GetData()[0]) << " size " << c.message.GetSize());
        EXPECT_EQ(c.kind, GetMessageKind(c.message));
        EXPECT_EQ(c.channel, GetMessageChannel(c.message));
        EXPECT_EQ(c.data1, GetMessageData1(c.message));
        EXPECT_EQ(c.data2, GetMessageData2(c.message));
        EXPECT_EQ(c.wide, GetMessage14BitValue(c.message));
    }
}

TEST(MIDIMessage, SettersKeepTheOtherNibbleAndTheMissingBytes)
{
    // 0x93 is a note on for channel 4. A new kind replaces the high nibble alone, so the channel
    // must stay 4 through all seven kinds.
    CMIDIEvent m = Message({0x93, 60});
    for (int kind = 0; kind < 7; ++kind) {
        SetMessageKind(m, kind);
        EXPECT_EQ(kind, GetMessageKind(m));
        EXPECT_EQ(4, GetMessageChannel(m));
    }
    // Kinds outside 0 to 6 are ignored, so the 6 that the loop set last remains.
    SetMessageKind(m, 7);
    SetMessageKind(m, -1);
    EXPECT_EQ(kChannelPressure, GetMessageKind(m));
    SetMessageChannel(m, 16);
    EXPECT_EQ(16, GetMessageChannel(m));
    SetMessageChannel(m, 0);
    EXPECT_EQ(16, GetMessageChannel(m)) << "channel 0 means no change";
    // Channel numbers wrap after 16, so 17 lands on 1, and the kind in the other nibble is kept.
    SetMessageChannel(m, 17);
    EXPECT_EQ(1, GetMessageChannel(m));
    EXPECT_EQ(kChannelPressure, GetMessageKind(m));
    // A data byte keeps its low seven bits: 200 becomes 72.
    SetMessageData1(m, 200);
    EXPECT_EQ(200 & 0x7F, GetMessageData1(m));
    SetMessageData2(m, 5);
    EXPECT_EQ(-1, GetMessageData2(m)) << "a two-byte message gets no third byte";
    EXPECT_EQ(0, m.GetData()[2]);

    // An empty message has no status byte to change, so both setters must leave the buffer at 0.
    CMIDIEvent empty = Message({});
    SetMessageChannel(empty, 3);
    SetMessageKind(empty, 2);
    EXPECT_EQ(0, empty.GetData()[0]);

    CMIDIEvent cc = Message({0x90, 1, 2});
    // A time is set first to show that MakeControlChange puts it back to 0. It also makes channel
    // 0 into channel 1, hence the status byte 0xB0.
    cc.SetTime(12.0);
    MakeControlChange(cc, 0, 74, 99);
    EXPECT_EQ(3, cc.GetSize());
    EXPECT_EQ(0.0, cc.GetTime());
    EXPECT_EQ(0xB0, cc.GetData()[0]);
    EXPECT_EQ(74, cc.GetData()[1]);
    EXPECT_EQ(99, cc.GetData()[2]);
}

TEST(MIDICCMessage, ValueChangedOnlyOnChangeReceivedAlways)
{
    CMIDICCMessage m;
    CControllerCounter changed, received;
    m.GetValueChangedEvent().AddListener(changed);
    m.GetReceivedEvent().AddListener(received);

    // The received count goes up with each call: three SetMessage, one SetValue and one
    // SetController make 5, and two CopyFrom make 7. The changed count goes up for the first
    // message, the forced one, the new controller and the first copy, which makes 4.
    m.SetMessage({3, 7, 64}, false);
    EXPECT_EQ(1, changed.count);
    m.SetMessage({3, 7, 64}, false);
    EXPECT_EQ(1, changed.count);
    EXPECT_EQ(2, received.count);
    m.SetMessage({3, 7, 64}, true);
    EXPECT_EQ(2, changed.count) << "forced";
    EXPECT_EQ(3, m.GetChannel());
    EXPECT_EQ(7, m.GetController());
    EXPECT_EQ(64, m.GetValue());

    m.SetValue(64);
    EXPECT_EQ(2, changed.count);
    m.SetController(8);
    EXPECT_EQ(3, changed.count);
    EXPECT_EQ(5, received.count);

    CMIDICCMessage other;
    other.SetMessage({1, 2, 3}, false);
    m.CopyFrom(other, false);
    EXPECT_EQ(4, changed.count);
    EXPECT_EQ(1, m.GetChannel());
    EXPECT_EQ(2, m.GetController());
    EXPECT_EQ(3, m.GetValue());
    m.CopyFrom(other, false);
    EXPECT_EQ(4, changed.count);
    EXPECT_EQ(7, received.count);
}

TEST(MIDIActionTriggerSetting, StoredFormRoundTripsAndNotifiesOnce)
{
    CMIDIActionTriggerSetting a;
    a.SetChannel(4);
    a.SetNumber(20);
    a.SetMIDIEnabled(true);
    a.SetType(1);
    CXmlDataObject document("t", 0);
    ASSERT_TRUE(a.Serialize(document));
    char* text = nullptr;
    ASSERT_TRUE(document.ToString(text));
    // Type 1 is stored as NoteOn here but as NoteOnOff in the MIDI CC setting, so the type names
    // of the two records must not be mixed up.
    EXPECT_NE(nullptr, std::strstr(text, "<t channel=\"4\" number=\"20\" midiEnabled=\"1\" type=\"NoteOn\"/>")) << text;

    CMIDIActionTriggerSetting b;
    CControllerCounter changed;
    b.GetChangedEvent().AddListener(changed);
    CXmlDataObject in("t", 0);
    ASSERT_TRUE(in.Parse(text));
    EXPECT_TRUE(b.DeSerialize(in));
    EXPECT_EQ(1, changed.count);
    EXPECT_EQ(4, b.GetChannel());
    EXPECT_EQ(20, b.GetNumber());
    EXPECT_TRUE(b.IsMIDIEnabled());
    EXPECT_EQ(1, b.GetType());
    // A second document from the same text, so that b reads the values it already holds.
    CXmlDataObject again("t", 0);
    ASSERT_TRUE(again.Parse(text));
    EXPECT_TRUE(b.DeSerialize(again));
    EXPECT_EQ(1, changed.count) << "equal values notify nothing";
    delete[] text;

    CXmlDataObject unknown("t", 0);
    ASSERT_TRUE(unknown.Parse("<t channel=\"4\" number=\"20\" midiEnabled=\"1\" type=\"Note\"/>"));
    EXPECT_FALSE(b.DeSerialize(unknown));
    EXPECT_EQ(1, b.GetType()) << "an unknown kind leaves the type";

    // The setter takes type 2 although it has no name to be stored under: Serialize fails, but a
    // copy still takes the number over.
    b.SetType(2);
    CXmlDataObject out("t", 0);
    EXPECT_FALSE(b.Serialize(out));

    CMIDIActionTriggerSetting copy(b);
    EXPECT_EQ(2, copy.GetType());
    EXPECT_EQ(20, copy.GetNumber());
}

// The trigger shares the MIDI CC setting's record and its checks: a channel outside 0 to 16 never gets in,
// set or read.
TEST(MIDIActionTriggerSetting, RefusesChannelsOutsideTheMIDIRange)
{
    for (const int channel : {-1, 17, 1000}) {
        CMIDIActionTriggerSetting trigger;
        // A valid 3 goes in first, so that a refused channel can be told from one that was reset
        // to 0.
        trigger.SetChannel(3);
        trigger.SetChannel(channel);
        EXPECT_EQ(3, trigger.GetChannel()) << channel;
        CXmlDataObject in("t", 0);
        const std::string text =
            "<t channel=\"" + std::to_string(channel) + "\" number=\"20\" midiEnabled=\"1\" type=\"CC\"/>";
        ASSERT_TRUE(in.Parse(text.c_str()));
        EXPECT_FALSE(trigger.DeSerialize(in)) << channel;
        EXPECT_EQ(3, trigger.GetChannel()) << channel;
        EXPECT_EQ(20, trigger.GetNumber()) << "the other values still apply";
    }
}

TEST(MIDIController, OneRecordPerParameterWithTheirAutomationDefaults)
{
    // The first argument counts the inputs, the second the outputs. The last record of each list
    // is checked, which shows that the defaults reach the end: on for inputs, off for outputs.
    CMIDIController controller(3, 2);
    EXPECT_EQ(3, controller.GetInputCCSettings().GetCount());
    EXPECT_EQ(2, controller.GetOutputCCSettings().GetCount());
    EXPECT_TRUE(controller.GetInputCCSettings().Get(2).IsAutomationEnabled());
    EXPECT_FALSE(controller.GetOutputCCSettings().Get(1).IsAutomationEnabled());
    EXPECT_FALSE(controller.GetNextPresetTrigger().IsMIDIEnabled());
    EXPECT_FALSE(controller.IsMidiOutForInputParamsEnabled());
    controller.SetMidiOutForInputParamsEnabled(true);
    EXPECT_TRUE(controller.IsMidiOutForInputParamsEnabled());
    // Channel 0 means that no message has arrived yet, as real channels run from 1 to 16.
    EXPECT_EQ(0, controller.GetLastMessage().GetChannel());
}
