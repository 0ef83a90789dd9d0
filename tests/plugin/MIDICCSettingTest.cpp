/*
 * Checks the record that ties a parameter to a MIDI control change: its XML form in three
 * versions, the refusal of bad channels, its notifications, copies and the change generation. Many
 * tests go through a helper that parses a piece of XML and lets a record read it, while a listener
 * counts the notifications. Several expectations rest on the values of a new record, such as
 * automation being on for an input record and off for a plain one. Listeners are told of a change
 * only if a value differs from the one held, and one read tells them once.
 */
#include "plugin/MIDICCSetting.h"

#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace Tessik;
using Serialization::CXmlDataObject;
using Tessik::Audio::Plugin::CInputMIDICCSetting;
using Tessik::Audio::Plugin::CMIDICCSetting;

namespace {

struct CCCSettingCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

bool Read(CMIDICCSetting& setting, const char* xml)
{
    // A parse failure is recorded as a test failure, while the returned bool is the record's own
    // verdict on the values it found.
    CXmlDataObject document("s", 0);
    EXPECT_TRUE(document.Parse(xml));
    return setting.DeSerialize(document);
}

} // namespace

TEST(MIDICCSetting, StoredFormRoundTripsAndNotifiesOnce)
{
    CMIDICCSetting a;
    a.SetChannel(3);
    a.SetNumber(74);
    a.SetCurve(12);
    a.SetType(1);
    a.SetMin(-1.5);
    a.SetMax(2.5);
    CXmlDataObject document("s", 0);
    ASSERT_TRUE(a.Serialize(document));
    char* text = nullptr;
    ASSERT_TRUE(document.ToString(text));
    // Curves and types are stored by name: curve 12 as Exp3 and type 1 as NoteOnOff. The two
    // switches were not set and come out as 0.
    EXPECT_NE(
        nullptr,
        std::strstr(
            text,
            "<s channel=\"3\" version=\"3\" number=\"74\" midiEnabled=\"0\" automationEnabled=\"0\" curve=\"Exp3\" "
            "min=\"-1.5\" max=\"2.5\" type=\"NoteOnOff\"/>"));

    CMIDICCSetting b;
    CCCSettingCounter changed;
    b.GetChangedEvent().AddListener(changed);
    // Channel, number, curve, type, min and max all change in this read, yet the listener must
    // hear of it once.
    ASSERT_TRUE(Read(b, text));
    EXPECT_EQ(1, changed.count);
    EXPECT_EQ(74, b.GetNumber());
    EXPECT_EQ(12, b.GetCurve());
    EXPECT_EQ(1, b.GetType());
    ASSERT_TRUE(Read(b, text));
    EXPECT_EQ(1, changed.count) << "equal values notify nothing";
    delete[] text;
}

TEST(MIDICCSetting, OlderFormsAndUnknownNames)
{
    CInputMIDICCSetting input;
    // Both values are moved away from what the read should give, so the checks cannot pass on
    // leftovers: automation has to go from false to true and type from 2 to 0.
    input.SetAutomationEnabled(false);
    input.SetType(2);
    // Version 2 has one "enabled" in place of the two later switches. It sets the MIDI switch, and
    // automation falls back to the record's default. The values that are present apply even though
    // the read returns false.
    EXPECT_FALSE(Read(input, "<s version=\"2\" channel=\"1\" number=\"5\" enabled=\"1\" min=\"0\" max=\"1\" "
                             "type=\"CC\"/>"));
    EXPECT_TRUE(input.IsMIDIEnabled());
    EXPECT_TRUE(input.IsAutomationEnabled()) << "the input default";
    EXPECT_EQ(0, input.GetType());
    EXPECT_EQ(CMIDICCSetting::kLinearCurve, input.GetCurve()) << "no curve: linear, and the read fails";

    CMIDICCSetting old;
    // Type 2 differs from the stored "CC", which stands for 0, so a 2 that remains shows that
    // version 1 does not read the attribute.
    old.SetType(2);
    Read(old,
         "<s version=\"1\" channel=\"1\" number=\"5\" enabled=\"0\" curve=\"Log\" min=\"0\" max=\"1\" type=\"CC\"/>");
    EXPECT_EQ(2, old.GetType()) << "version 1 keeps the type";
    EXPECT_EQ(5, old.GetCurve());
}

TEST(MIDICCSetting, ChannelsOutsideTheSixteenAreRefused)
{
    CMIDICCSetting s;
    // One channel just above the range, one just below and one far out. A new record has channel
    // 0, which must remain after the setter and again after the failed read.
    for (int bad : {17, -1, 1000}) {
        s.SetChannel(bad);
        EXPECT_EQ(0, s.GetChannel()) << bad;
        EXPECT_FALSE(Read(s, ("<s version=\"3\" channel=\"" + std::to_string(bad) +
                              "\" number=\"1\" midiEnabled=\"1\""
                              " automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>")
                                 .c_str()));
        EXPECT_EQ(0, s.GetChannel()) << bad;
    }
    s.SetChannel(16);
    EXPECT_EQ(16, s.GetChannel());
}

// Every stored version changes several fields of one record and tells its listeners once.
TEST(MIDICCSetting, EachVersionReadsWithOneNotification)
{
    struct Case
    {
        const char* xml;
        bool midi;
        bool automation;
        int type;
    };
    // "Note" reads as type 2 in versions 2 and 3, while version 1 leaves the 1 that was set
    // beforehand. The single "enabled" of the older forms sets the MIDI switch; version 3 has a
    // value for each switch.
    const Case cases[] = {
        {"<s version=\"1\" channel=\"2\" number=\"7\" enabled=\"1\" curve=\"Exp\" min=\"-1\" max=\"3\" type=\"Note\"/>",
         true, true, 1},
        {"<s version=\"2\" channel=\"2\" number=\"7\" enabled=\"1\" curve=\"Exp\" min=\"-1\" max=\"3\" type=\"Note\"/>",
         true, true, 2},
        {"<s version=\"3\" channel=\"2\" number=\"7\" midiEnabled=\"1\" automationEnabled=\"0\" curve=\"Exp\" "
         "min=\"-1\" max=\"3\" type=\"Note\"/>",
         true, false, 2},
    };
    for (const Case& c : cases) {
        CInputMIDICCSetting setting;
        // Set against the input default of true, so the two older forms have to switch it back on.
        // In version 3 the stored 0 agrees with it.
        setting.SetAutomationEnabled(false);
        setting.SetType(1);
        CCCSettingCounter changed;
        // Attached after the two setters, so that the count covers the read alone.
        setting.GetChangedEvent().AddListener(changed);
        EXPECT_TRUE(Read(setting, c.xml)) << c.xml;
        EXPECT_EQ(1, changed.count) << c.xml;
        EXPECT_EQ(2, setting.GetChannel());
        EXPECT_EQ(7, setting.GetNumber());
        EXPECT_EQ(c.midi, setting.IsMIDIEnabled());
        EXPECT_EQ(c.automation, setting.IsAutomationEnabled()) << "old forms take the input default";
        EXPECT_EQ(7, setting.GetCurve());
        EXPECT_EQ(-1.0, setting.GetMin());
        EXPECT_EQ(3.0, setting.GetMax());
        EXPECT_EQ(c.type, setting.GetType()) << c.xml;
        EXPECT_TRUE(Read(setting, c.xml));
        EXPECT_EQ(1, changed.count) << "read again: " << c.xml;
    }
}

TEST(MIDICCSetting, SettersNotifyOnlyDifferences)
{
    CMIDICCSetting s;
    CCCSettingCounter changed;
    s.GetChangedEvent().AddListener(changed);
    // These three values equal those of a new record, so the count stays at 0.
    s.SetChannel(0);
    s.SetMin(0.0);
    s.SetCurve(CMIDICCSetting::kLinearCurve);
    EXPECT_EQ(0, changed.count);
    s.SetMin(0.25);
    EXPECT_EQ(1, changed.count);
    // The setter takes a curve number that has no name; this shows only when the record is
    // written.
    s.SetCurve(13);
    EXPECT_EQ(2, changed.count) << "stored as passed";

    CXmlDataObject document("s", 0);
    // A failed Serialize still leaves a document that can be turned into text, just without a
    // curve attribute.
    EXPECT_FALSE(s.Serialize(document)) << "curve 13 has no name";
    char* text = nullptr;
    ASSERT_TRUE(document.ToString(text));
    EXPECT_EQ(nullptr, std::strstr(text, "curve="));
    delete[] text;
}

TEST(MIDICCSetting, CopyFromAnotherRecordTakesItsValuesAndAutomationOffByDefault)
{
    CInputMIDICCSetting input;
    input.SetChannel(5);
    input.SetCurve(2);
    input.SetMax(9.0);
    // The cast selects the constructor that takes the interface, so the values are copied through
    // it and not from the concrete class.
    CMIDICCSetting copy(static_cast<const Audio::Plugin::IMIDICCSetting&>(input));
    EXPECT_EQ(5, copy.GetChannel());
    EXPECT_EQ(2, copy.GetCurve());
    EXPECT_EQ(9.0, copy.GetMax());
    EXPECT_TRUE(copy.IsAutomationEnabled()) << "the value itself is copied";
    // Version 2 stores no automation switch, so the read falls back to the default. That belongs
    // to the record's own class: copy is a plain record, so it is off, although its values came
    // from an input record.
    Read(copy,
         "<s version=\"2\" channel=\"5\" number=\"0\" enabled=\"0\" curve=\"Log1\" min=\"0\" max=\"9\" type=\"CC\"/>");
    EXPECT_FALSE(copy.IsAutomationEnabled()) << "the default is not";
}

// Readers that keep switches of many records read them again when the generation moved: every way a record's
// values change must move it, assignment (which notifies nothing) included.
TEST(MIDICCSetting, EveryChangeOfAValueMovesTheGeneration)
{
    // Differs from a new record in its automation switch alone.
    CMIDICCSetting source;
    source.SetAutomationEnabled(true);
    // Each entry has to alter a new record on its first run and nothing on its second. For the
    // read it is midiEnabled="1" that differs from a new record.
    const std::vector<std::pair<const char*, std::function<void(CMIDICCSetting&)>>> changes = {
        {"setter", [](CMIDICCSetting& s) { s.SetAutomationEnabled(true); }},
        {"assignment", [&](CMIDICCSetting& s) { s = source; }},
        {"read",
         [](CMIDICCSetting& s) {
             Read(s, "<s version=\"3\" channel=\"0\" number=\"0\" midiEnabled=\"1\" "
                     "automationEnabled=\"0\" curve=\"Linear\" min=\"0\" max=\"0\" type=\"CC\"/>");
         }},
    };
    for (const auto& [how, change] : changes) {
        CMIDICCSetting record;
        // The generation is static and so shared by all records. It is taken after the record is
        // built, so that only the change itself can move it.
        const std::uint32_t before = CMIDICCSetting::GetChangeGeneration();
        change(record);
        EXPECT_NE(before, CMIDICCSetting::GetChangeGeneration()) << how;
        const std::uint32_t after = CMIDICCSetting::GetChangeGeneration();
        change(record);
        EXPECT_EQ(after, CMIDICCSetting::GetChangeGeneration()) << how << " again: nothing changed";
    }
}
