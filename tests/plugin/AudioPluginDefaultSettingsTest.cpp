/*
 * Checks the default settings of a plug-in: controller assignments per parameter, refresh rate,
 * program change channel, MIDI output switch and skin file. Parameter descriptions go in first,
 * because the number of assignments and their ranges come from them; a settings collection is then
 * filled from the object or handed back to it. With file paths the settings are saved to and
 * loaded from a preference file in a temporary folder, and without them they live in memory only.
 * The last test covers the process-wide configuration, which keeps the descriptions it was given
 * first.
 */
#include "plugin/AudioPluginDefaultSettings.h"

#include "UserFolders.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace Tessik;
using namespace Tessik::Audio::Plugin;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// Owns n descriptions, each ranging from -max to max with default 0.0. The tests pass it as a
// temporary that dies at the end of the call, so the receiver has to take over what it needs
// before returning.
struct CParams : Containers::IConstVector<IConstParamInfo>
{
    std::vector<std::unique_ptr<CParamInfo>> items;
    explicit CParams(int n, double max = 1.0)
    {
        for (int i = 0; i < n; ++i)
            items.push_back(std::make_unique<CParamInfo>(2, -max, max, 0.0));
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    // The index is not checked; it must lie between 0 and GetCount() - 1.
    const IConstParamInfo& Get(int i) const override { return *items[static_cast<std::size_t>(i)]; }
};

// Sized up front by the caller, since the getters fill the elements that are there. An element
// beyond the described parameters keeps its value.
struct CSettings : CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>
{
    explicit CSettings(int n) { Resize(n); }
};

// Use one counter per event, as a notification does not tell where it came from.
struct CSettingsCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// A plug-in library in a temporary folder, with its data folder.
struct DefaultSettings : ::testing::Test
{
    // Must stay above paths, whose initialiser already asks it for the temporary folder.
    UserFolders home;
    CAudioPluginFilePaths paths{home.Tree().Path("vst/VarnoluxStereo.so").c_str(), "Ostrel Audio",
                                "Ostrel's Varnolux Pro 2", "Stereo"};
    std::string Pref() const { return paths.GetGlobalSettingsFilePath(); }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before a test calls Load().
    void WritePref(const std::string& text) const { std::ofstream(Pref()) << text; }
    std::string ReadPref() const
    {
        // If the file cannot be opened, the result is an empty string, and the searches in it then
        // fail.
        std::ifstream in(Pref());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

} // namespace

TEST(DefaultSettingsAssignments, InputsAndOutputsGetTheirDefaultControllers)
{
    CAudioPluginDefaultSettings settings(nullptr);
    // The maximum of 2.0 gives the inputs a range of -2 to 2, which has to turn up in their
    // settings below.
    settings.SetParameterDescriptions(CParams(3, 2.0), CParams(2));
    CSettings in(3), out(2);
    settings.GetInputCCSettings(in);
    settings.GetOutputCCSettings(out);
    // With so few inputs the channel is 0 for all of them, and the controller number is the
    // parameter index.
    for (int j = 0; j < 3; ++j) {
        const IMIDICCSetting& s = in.Get(j);
        EXPECT_EQ(0, s.GetChannel());
        EXPECT_EQ(j, s.GetNumber());
        EXPECT_FALSE(s.IsMIDIEnabled());
        EXPECT_TRUE(s.IsAutomationEnabled());
        EXPECT_EQ(-2.0, s.GetMin());
        EXPECT_EQ(2.0, s.GetMax());
    }
    // Outputs start at controller 1 on channel 1, so output j gets number j + 1.
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(1, out.Get(j).GetChannel());
        EXPECT_EQ(j + 1, out.Get(j).GetNumber());
        EXPECT_FALSE(out.Get(j).IsAutomationEnabled());
    }

    // Past 128 controllers the assignments spill over to the next channel: input 128 becomes
    // channel 2, number 0, and input 129 channel 2, number 1. The first input is now on channel 1
    // instead of 0.
    settings.SetParameterDescriptions(CParams(130), CParams(128));
    CSettings many(130), outs(128);
    settings.GetInputCCSettings(many);
    settings.GetOutputCCSettings(outs);
    EXPECT_EQ(1, many.Get(0).GetChannel());
    EXPECT_EQ(0, many.Get(0).GetNumber());
    EXPECT_EQ(2, many.Get(128).GetChannel());
    EXPECT_EQ(0, many.Get(128).GetNumber());
    EXPECT_EQ(2, many.Get(129).GetChannel());
    EXPECT_EQ(1, many.Get(129).GetNumber());
    // Outputs are shifted by one, so index 127 already means controller 128, which wraps to number
    // 0 on channel 2.
    EXPECT_EQ(2, outs.Get(127).GetChannel());
    EXPECT_EQ(0, outs.Get(127).GetNumber());
}

TEST_F(DefaultSettings, RoundTripThroughGlobalPref)
{
    CAudioPluginDefaultSettings settings(&paths);
    settings.SetParameterDescriptions(CParams(2), CParams(1));
    // The skins folder path is joined without a separator, so it has to end in one.
    const std::string insideSkin = std::string(paths.GetSkinsFolder()) + "dark.xml";
    settings.SetSkinFile(insideSkin.c_str());
    settings.SetOutputRefreshRate(30.0);
    settings.SetProgramChangeChannel(5);
    settings.SetMidiOutForInputParamsEnabled(true);
    CSettings in(2);
    // The setter takes a whole collection, so the current one is fetched first and only item 1 is
    // altered.
    settings.GetInputCCSettings(in);
    in.Get(1).SetChannel(7);
    in.Get(1).SetMIDIEnabled(true);
    settings.SetInputCCSettings(in);
    ASSERT_TRUE(settings.Save());

    const std::string text = ReadPref();
    // A skin inside the data folder is written relative to that folder; loading has to turn it
    // back into the full path.
    EXPECT_NE(std::string::npos, text.find("<GlobalSettings version=\"4\" skinFile=\"Skins/dark.xml\""));
    for (const char* key : {"inputCCSettings", "outputCCSettings", "itemCount=\"2\"", "item1", "outputRefreshRate",
                            "programChangeChannel=\"5\"", "midiOutForInputParamsEnabled=\"1\""})
        EXPECT_NE(std::string::npos, text.find(key)) << key;

    // A fresh object, so the values checked below can only come from the file or the defaults.
    CAudioPluginDefaultSettings loaded(&paths);
    loaded.SetParameterDescriptions(CParams(2), CParams(1));
    ASSERT_TRUE(loaded.Load());
    // GetSkinFile() allocates the string and the caller frees it with delete[].
    char* skin = nullptr;
    loaded.GetSkinFile(skin);
    EXPECT_EQ(insideSkin, skin);
    delete[] skin;
    EXPECT_EQ(30.0, loaded.GetOutputRefreshRate());
    EXPECT_EQ(5, loaded.GetProgramChangeChannel());
    EXPECT_TRUE(loaded.IsMidiOutForInputParamsEnabled());
    CSettings back(2);
    loaded.GetInputCCSettings(back);
    EXPECT_EQ(7, back.Get(1).GetChannel());
    EXPECT_TRUE(back.Get(1).IsMIDIEnabled());

    // A skin outside the data folder stays absolute.
    settings.SetSkinFile("/elsewhere/skin.xml");
    ASSERT_TRUE(settings.Save());
    EXPECT_NE(std::string::npos, ReadPref().find("skinFile=\"/elsewhere/skin.xml\""));
}

TEST_F(DefaultSettings, OlderVersionsAndBadValuesFallBackToDefaults)
{
    // One preference file text with the values expected after loading it; channel1 is the channel
    // of input 1, whose default is 0.
    struct Case
    {
        const char* text;
        double rate;
        int programChannel;
        int channel1;
    };
    // A value counts only if the file version carries it and it is in range: version 3 yields the
    // rate 10 but no program channel, version 4 yields both. For the channel of an input 16 is
    // accepted, while 17 and -3 leave the default 0. An itemCount of 9 with two inputs does no
    // harm to the other values.
    const Case cases[] = {
        // Version 2: the refresh rate is not read and the program change channel is off.
        {"<GlobalSettings version=\"2\" outputRefreshRate=\"10\" programChangeChannel=\"3\"/>", 50.0, -1, 0},
        {"<GlobalSettings version=\"3\" outputRefreshRate=\"10\" programChangeChannel=\"3\"/>", 10.0, -1, 0},
        {"<GlobalSettings version=\"4\" outputRefreshRate=\"10\" programChangeChannel=\"3\"/>", 10.0, 3, 0},
        // Out of range: defaults.
        {"<GlobalSettings version=\"4\" outputRefreshRate=\"0\" programChangeChannel=\"99\"/>", 50.0, -1, 0},
        {"<GlobalSettings version=\"4\" outputRefreshRate=\"-5\"/>", 50.0, -1, 0},
        {"<GlobalSettings version=\"4\" outputRefreshRate=\"nan\"/>", 50.0, -1, 0},
        {"<GlobalSettings version=\"4\"><inputCCSettings itemCount=\"9\"><item1 channel=\"17\" version=\"3\"/>"
         "</inputCCSettings></GlobalSettings>",
         50.0, -1, 0},
        {"<GlobalSettings version=\"4\"><inputCCSettings><item1 channel=\"-3\" version=\"3\"/>"
         "</inputCCSettings></GlobalSettings>",
         50.0, -1, 0},
        {"<GlobalSettings version=\"4\"><inputCCSettings><item1 channel=\"16\" version=\"3\"/>"
         "</inputCCSettings></GlobalSettings>",
         50.0, -1, 16},
        {"not xml", 50.0, -1, 0},
    };
    for (const Case& c : cases) {
        WritePref(c.text);
        // Built anew for each row, so nothing loaded by the row before can hide a missing default.
        CAudioPluginDefaultSettings settings(&paths);
        settings.SetParameterDescriptions(CParams(2), CParams(1));
        // The result is not looked at: each row is about the values left afterwards, even when the
        // text cannot be parsed.
        settings.Load();
        EXPECT_EQ(c.rate, settings.GetOutputRefreshRate()) << c.text;
        EXPECT_EQ(c.programChannel, settings.GetProgramChangeChannel()) << c.text;
        CSettings in(2);
        settings.GetInputCCSettings(in);
        EXPECT_EQ(c.channel1, in.Get(1).GetChannel()) << c.text;
        EXPECT_EQ(1, in.Get(1).GetNumber()) << c.text << ": missing values keep their defaults";
    }
    // A FIFO in its place is refused without waiting for a writer.
    ASSERT_EQ(std::remove(Pref().c_str()), 0);
    // mkfifo fails if the path exists, hence the removal before it. Nobody ever writes to this
    // FIFO, so a plain blocking open in Load() would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Pref().c_str(), 0600), 0);
    CAudioPluginDefaultSettings settings(&paths);
    settings.SetParameterDescriptions(CParams(2), CParams(1));
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(50.0, settings.GetOutputRefreshRate());
}

TEST(DefaultSettingsEvents, RaisedOnlyOnChange)
{
    CAudioPluginDefaultSettings settings(nullptr);
    CSettingsCounter rate, midiOut, inputs;
    settings.GetOutputRefreshRateChangedEvent().AddListener(rate);
    settings.GetMidiOutForInputParamsChangedEvent().AddListener(midiOut);
    settings.GetInputCCSettingsChangedEvent().AddListener(inputs);
    // 50.0 is the default already, so only the step to 25.0 counts. The same goes for false and
    // true below.
    settings.SetOutputRefreshRate(50.0);
    settings.SetOutputRefreshRate(25.0);
    settings.SetMidiOutForInputParamsEnabled(false);
    settings.SetMidiOutForInputParamsEnabled(true);
    // Even an empty collection, with no parameters described, raises the event once.
    settings.SetInputCCSettings(CSettings(0));
    EXPECT_EQ(1, rate.count);
    EXPECT_EQ(1, midiOut.count);
    EXPECT_EQ(1, inputs.count);
    EXPECT_FALSE(settings.Load()) << "no paths, no file";
    EXPECT_FALSE(settings.Save());
}

TEST(StaticSettings, InitialisedOnceForTheProcess)
{
    // A type local to this test gives the template an instance of its own, so no other code can
    // have initialised it before.
    struct CPaths : CAudioPluginFilePathsBase
    {};
    auto& config = TAudioPluginConfig<CPaths>::GetInstance();
    config.InitializeOnce(CParams(2), CParams(0));
    // Ignored, because the first call has fixed the number of inputs at 2.
    config.InitializeOnce(CParams(5), CParams(0));
    CSettings in(5);
    // A marker at an index only the second call described. Had that call counted, the getter would
    // have replaced 42 with the default number 4.
    in.Get(4).SetNumber(42);
    config.GetDefaultSettings().GetInputCCSettings(in);
    EXPECT_EQ(1, in.Get(1).GetNumber());
    EXPECT_EQ(42, in.Get(4).GetNumber()) << "only the first instance's descriptions count";
    EXPECT_EQ(&config, &TAudioPluginConfig<CPaths>::GetInstance());
}
