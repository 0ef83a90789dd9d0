#include "plugin/MIDICCSetting.h"

#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tessik;
using Tessik::Audio::Plugin::CInputMIDICCSetting;
using Tessik::Audio::Plugin::CMIDICCSetting;
using Serialization::CXmlDataObject;

namespace {

struct CCCSettingCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

bool Read(CMIDICCSetting& setting, const char* xml)
{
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
    EXPECT_NE(nullptr, std::strstr(text, "<s channel=\"3\" version=\"3\" number=\"74\" midiEnabled=\"0\" automationEnabled=\"0\" curve=\"Exp3\" "
                 "min=\"-1.5\" max=\"2.5\" type=\"NoteOnOff\"/>"));

    CMIDICCSetting b;
    CCCSettingCounter changed;
    b.GetChangedEvent().AddListener(changed);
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
    input.SetAutomationEnabled(false);
    input.SetType(2);
    EXPECT_FALSE(Read(input, "<s version=\"2\" channel=\"1\" number=\"5\" enabled=\"1\" min=\"0\" max=\"1\" "
                             "type=\"CC\"/>"));
    EXPECT_TRUE(input.IsMIDIEnabled());
    EXPECT_TRUE(input.IsAutomationEnabled()) << "the input default";
    EXPECT_EQ(0, input.GetType());
    EXPECT_EQ(CMIDICCSetting::kLinearCurve, input.GetCurve()) << "no curve: linear, and the read fails";

    CMIDICCSetting old;
    old.SetType(2);
    Read(old, "<s version=\"1\" channel=\"1\" number=\"5\" enabled=\"0\" curve=\"Log\" min=\"0\" max=\"1\" type=\"CC\"/>");
    EXPECT_EQ(2, old.GetType()) << "version 1 keeps the type";
    EXPECT_EQ(5, old.GetCurve());
}

TEST(MIDICCSetting, ChannelsOutsideTheSixteenAreRefused)
{
    CMIDICCSetting s;
    for (int bad : {17, -1, 1000}) {
        s.SetChannel(bad);
        EXPECT_EQ(0, s.GetChannel()) << bad;
        EXPECT_FALSE(Read(s, ("<s version=\"3\" channel=\"" + std::to_string(bad) + "\" number=\"1\" midiEnabled=\"1\""
                              " automationEnabled=\"1\" curve=\"Linear\" min=\"0\" max=\"1\" type=\"CC\"/>").c_str()));
        EXPECT_EQ(0, s.GetChannel()) << bad;
    }
    s.SetChannel(16);
    EXPECT_EQ(16, s.GetChannel());
}
