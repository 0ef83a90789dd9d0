/*
 * Writes a plug-in's state to text or to an in-memory stream, reads it back, and compares the
 * values with what should have been kept, replaced or reset. The usual path is that a CInstance is
 * built on the fixture's folder settings, Edit moves its values off their defaults, and Restore
 * then feeds it a saved or hand-written chunk. The edited numbers differ from the defaults
 * (parameter 1 is 3.5 against 1.0, parameter 2 is 7.25 against 2.0), so a check can tell a kept
 * value from a reset one. Other tests cover the preset path, failed writes and MIDI settings,
 * where the context passed to Restore decides what is taken over.
 */
#include "InternalsFixture.h"

#include "core/ObjectsFactory.h"
#include "datamodel/EmptyDataObject.h"
#include "math/Functions.h"
#include "serialization/MemDataObject.h"

#include <cmath>

#include <gtest/gtest.h>
#include <tinyxml2.h>

// Explicit instantiation defines the template's members for this type, static data included,
// although no test names the factory.
template struct Tessik::Runtime::TStaticFactory<Tessik::Tests::CFakePropertyValue,
                                                Tessik::DataModel::Objects::IDynamicPropertyValue>;

namespace {

using namespace StateTesting;

class AudioPluginStateTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture and runs this before each test. Lead.preset is the one
    // preset made here, which is why the round-trip test can expect index 0 for it.
    void SetUp() override
    {
        folders.Folder("user/Sub");
        folders.Preset("user/Sub/Lead.preset");
    }
    // Every kind of value away from its default.
    static void Edit(CInstance& instance)
    {
        // Parameter 0 is the bypass, which a preset must not change. Parameter 1 is the one the
        // chunk tests overwrite; values read into it end up between 0 and 10.
        instance.SetParam(0, 1.0);
        instance.SetParam(1, 3.5);
        instance.SetParam(2, 7.25);
        auto& internals = *instance.internals;
        // The angle brackets and the ampersand are XML markup, so the text comes back equal only
        // if writing escapes them and reading undoes it.
        internals.GetHandOver().GetStrings().GetFactory(0).SetValue("hello <&> world");
        internals.GetHandOver().GetCurves().GetFactory(0).SetValue(Tessik::Math::CConstantFunction(4.0));
        internals.GetHandOver().GetCustomProperties().GetFactory(0).SetValue(CFakePropertyValue(42));
    }

    CPresetFolders folders;
};

TEST_F(AudioPluginStateTest, ProjectChunkRoundTripsEveryValueAndThePresetIdentity)
{
    CInstance source(folders.settings);
    Edit(source);
    // The two parts are joined without a separator, so User() has to end in one.
    const std::string lead = folders.User() + "Sub/Lead.preset";
    source.internals->GetPresets().SetCurrentPresetFilePath(lead.c_str());
    const std::string chunk = source.Save();
    // Stored relative to its root, so that the project survives a move of the user's folders.
    EXPECT_NE(chunk.find("currentPresetFilePath=\"Sub/Lead.preset\""), std::string::npos) << chunk;
    // Index 1 is the user folder. Together with the relative path it must rebuild the absolute
    // path that the target reports below.
    EXPECT_NE(chunk.find("currentPresetFileRoot=\"1\""), std::string::npos) << chunk;

    // A second instance starts from the defaults, so the edited values found in it can only have
    // come through the chunk.
    CInstance target(folders.settings);
    ASSERT_TRUE(target.Restore(chunk));
    EXPECT_DOUBLE_EQ(target.Param(0), 1.0);
    EXPECT_DOUBLE_EQ(target.Param(1), 3.5);
    EXPECT_DOUBLE_EQ(target.Param(2), 7.25);
    EXPECT_EQ(target.Text(), "hello <&> world");
    EXPECT_DOUBLE_EQ(target.Curve(), 4.0);
    EXPECT_EQ(target.Property(), 42);
    EXPECT_EQ(target.Path(), lead);
    EXPECT_EQ(target.Name(), "Lead");
    EXPECT_EQ(target.internals->GetPresets().GetCurrentPresetIndex(), 0);
    // The loading flag must be down again once Restore has returned.
    EXPECT_FALSE(target.internals->GetState().IsStateLoading());
}

TEST_F(AudioPluginStateTest, PresetContextLeavesIdentityProgramChangeAndBypassAlone)
{
    CInstance source(folders.settings);
    Edit(source);
    const std::string preset = source.Save("Preset");
    for (const char* key : {"progName", "currentPresetFilePath", "MIDIProgramChangeChannel", "MIDINextPresetSetting"})
        EXPECT_EQ(preset.find(key), std::string::npos) << key;

    CInstance target(folders.settings);
    target.internals->GetMIDIMapping().SetProgramChangeChannel(5);
    // This is the full project text, so leaving the bypass out is the work of the "Preset" context
    // on reading. The text does contain it, as the second restore shows by setting parameter 0 to
    // 1.0.
    const std::string project = source.Save();
    ASSERT_TRUE(target.Restore(project, "Preset"));
    EXPECT_DOUBLE_EQ(target.Param(0), 0.0) << "Bypass is locked against presets";
    EXPECT_DOUBLE_EQ(target.Param(2), 7.25);
    EXPECT_EQ(target.Name(), "Default Settings");
    EXPECT_EQ(target.Path(), "");
    EXPECT_EQ(target.internals->GetMIDIMapping().GetProgramChangeChannel(), 5);
    // A host project restores "Bypass" too.
    ASSERT_TRUE(target.Restore(project));
    EXPECT_DOUBLE_EQ(target.Param(0), 1.0);
}

TEST_F(AudioPluginStateTest, AnOlderVersionResetsTheListsItDidNotCarry)
{
    CInstance instance(folders.settings);
    Edit(instance);
    // The chunk gives p1 alone out of three parameters. Parameter 2 therefore falls from 7.25 to
    // its default 2.0, and the string becomes the default text, neither "ignored" nor the edited
    // one.
    ASSERT_TRUE(instance.Restore(R"(<Preset version="2"><inputParams count="3" p1="3"/>)"
                                 R"(<inputStrings count="1" s0="ignored"/></Preset>)"));
    EXPECT_DOUBLE_EQ(instance.Param(1), 3.0);
    EXPECT_DOUBLE_EQ(instance.Param(2), 2.0) << "a missing value of a full state is the default";
    EXPECT_EQ(instance.Text(), "default text");
    // The chunk has no curves or custom properties at all, and these must fall back to 0.0 and -1
    // instead of staying at the edited 4.0 and 42.
    EXPECT_DOUBLE_EQ(instance.Curve(), 0.0);
    EXPECT_EQ(instance.Property(), -1);
}

TEST_F(AudioPluginStateTest, AnIncrementalStateKeepsWhatItLeavesOut)
{
    CInstance instance(folders.settings);
    Edit(instance);
    // tinyxml2 elements belong to their document, so it is declared before the stream that reads
    // them and outlives it.
    tinyxml2::XMLDocument document;
    document.Parse(R"(<Preset><inputParams p1="6"/><inputCustomProperties/></Preset>)");
    Tessik::Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", "Undo");
    Tessik::Serialization::CXmlBaseDataObject stream(document.RootElement(), 0, &attributes, true);
    ASSERT_TRUE(instance.internals->DeSerialize(stream));
    // Here p1 goes from 3.5 to 6, while the absent p2 stays at 7.25, where the version 2 chunk
    // above reset it. The empty custom property element does not clear the 42 either.
    EXPECT_DOUBLE_EQ(instance.Param(1), 6.0);
    EXPECT_DOUBLE_EQ(instance.Param(2), 7.25);
    EXPECT_EQ(instance.Text(), "hello <&> world");
    EXPECT_EQ(instance.Property(), 42);
}

// Chunks from a host are untrusted: each is either refused with the state untouched, or read with its
// numbers brought into range.
TEST_F(AudioPluginStateTest, UntrustedChunksAreRefusedOrSanitised)
{
    // The gain is parameter 1 after the attempt. A refused chunk must leave the edited 3.5; an
    // accepted one shows the value read, limited to the range (1e308 gives 10, -5 gives 0), or the
    // default 1.0 when the chunk has no parameters, as in the last case.
    struct Case
    {
        const char* chunk;
        bool accepted;
        double gain;
    };
    const Case cases[] = {
        {R"(<Other><inputParams count="3" p1="9"/></Other>)", false, 3.5},
        {R"(<Preset version="4"><inputParams count="3" p1="9)", false, 3.5},
        {"", false, 3.5},
        {R"(<Preset><inputParams count="3" p1="1e308"/></Preset>)", true, 10.0},
        {R"(<Preset><inputParams count="3" p1="-5"/></Preset>)", true, 0.0},
        {R"(<Preset version="99999"><inputParams count="2147483647" p1="4"/>)"
         R"(<MIDIInputSettings settingCount="2147483647"/></Preset>)",
         true, 4.0},
        {R"(<Preset><inputCurves count="-1"><obj0 isNull="true"/></inputCurves></Preset>)", true, 1.0},
    };
    for (const Case& c : cases) {
        // A new edited instance for each chunk keeps one case from hiding or causing the result of
        // the next.
        CInstance instance(folders.settings);
        Edit(instance);
        EXPECT_EQ(instance.Restore(c.chunk), c.accepted) << c.chunk;
        EXPECT_DOUBLE_EQ(instance.Param(1), c.gain) << c.chunk;
        if (!c.accepted) {
            EXPECT_EQ(instance.Text(), "hello <&> world") << c.chunk;
        }
        // The filter is never left without a curve.
        EXPECT_GE(instance.Curve(), 0.0) << c.chunk;
    }
}

// Numbers that are no numbers cannot come through XML text, but through other streams (undo steps).
TEST_F(AudioPluginStateTest, ANumberThatIsNotFiniteRestoresTheDefault)
{
    // Stands in for the saved parameter list, since a memory stream can carry doubles that the XML
    // cases cannot. It leaves out p0, and a failed write ends the chain and returns false.
    struct CStateParams : Tessik::Serialization::ISerialize
    {
        double value;
        explicit CStateParams(double v) : value(v) {}
        bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
        {
            return stream.WriteInt("count", 3) && stream.WriteDouble("p1", value) && stream.WriteDouble("p2", value);
        }
    };
    // HUGE_VAL is infinity with IEEE doubles. Infinity is not limited to the range as 1e308 is,
    // which would give 10 for parameter 1; it gives the default, 1.0 there and 2.0 for parameter
    // 2.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        CInstance instance(folders.settings);
        Edit(instance);
        Tessik::Serialization::CMemDataObject stream;
        ASSERT_TRUE(stream.WriteObject("inputParams", CStateParams(value)));
        ASSERT_TRUE(instance.internals->DeSerialize(stream));
        EXPECT_DOUBLE_EQ(instance.Param(1), 1.0) << value;
        EXPECT_DOUBLE_EQ(instance.Param(2), 2.0) << value;
    }
}

TEST_F(AudioPluginStateTest, TheStoredRootIsUsedOnlyWhenItNamesOneOfOurs)
{
    const std::string lead = folders.User() + "Sub/Lead.preset";
    // The list runs from the index that saving writes, 1, down to the lowest 32-bit integer. A
    // wrong index must neither fail the restore nor lead to another path.
    for (const char* root : {"1", "0", "-1", "7", "-2147483648"}) {
        CInstance instance(folders.settings);
        const std::string chunk =
            std::string(R"(<Preset currentPresetFilePath="Sub/Lead.preset" currentPresetFileRoot=")") + root + "\"/>";
        ASSERT_TRUE(instance.Restore(chunk));
        // The file exists below the user folder only, so every accepted root finds it there.
        EXPECT_EQ(instance.Path(), lead) << root;
    }
}

TEST_F(AudioPluginStateTest, APathFromAProjectIsShownButIsNoSaveTarget)
{
    CInstance instance(folders.settings);
    ASSERT_TRUE(instance.Restore(R"(<Preset progName="x" currentPresetFilePath="/etc/elsewhere/x.preset" )"
                                 R"(currentPresetFileRoot="-1"/>)"));
    EXPECT_EQ(instance.Path(), "/etc/elsewhere/x.preset");
    // Index -1 means the file is not in the preset list, although its path is still reported
    // exactly as stored.
    EXPECT_EQ(instance.internals->GetPresets().GetCurrentPresetIndex(), -1);
    EXPECT_FALSE(instance.internals->GetPresets().IsCurrentPresetFileSavable());
    // Below the user's folder it is; once the user picks a file, that one is too.
    ASSERT_TRUE(instance.Restore(R"(<Preset currentPresetFilePath="Sub/Lead.preset" currentPresetFileRoot="1"/>)"));
    EXPECT_TRUE(instance.internals->GetPresets().IsCurrentPresetFileSavable());
    // This file lies outside the user's folder too. It becomes savable because the path is set
    // directly and not read from a state.
    instance.internals->GetPresets().SetCurrentPresetFilePath("/tmp/chosen.preset");
    EXPECT_TRUE(instance.internals->GetPresets().IsCurrentPresetFileSavable());
}

TEST_F(AudioPluginStateTest, SerializeReportsAFailedWrite)
{
    CInstance instance(folders.settings);
    // This stream turns writes down, so Serialize has to pass the failure on and not report an
    // incomplete state as saved.
    Tessik::Serialization::CEmptyDataObject refusing(false, nullptr);
    EXPECT_FALSE(instance.internals->Serialize(refusing));
}

TEST_F(AudioPluginStateTest, MIDISettingsOfTheStateFollowTheContextAndTheHostLock)
{
    CInstance source(folders.settings);
    auto& midi = source.internals->GetMIDIMapping().GetController();
    // The restore comes before the two setters, so it cannot overwrite the 74 and the 3 that are
    // to be saved.
    ASSERT_TRUE(source.Restore(R"(<Preset MIDIInputDefault="false"/>)"));
    midi.GetInputCCSettings().Get(1).SetNumber(74);
    midi.GetInputCCSettings().Get(1).SetChannel(3);
    const std::string project = source.Save();

    CInstance locked(folders.settings);
    // The last argument is the host lock. The chunk does hold number 74, as the target below
    // proves by reading it from the same text, so the lock alone keeps it out.
    ASSERT_TRUE(locked.Restore(project, nullptr, true));
    EXPECT_NE(locked.internals->GetMIDIMapping().GetController().GetInputCCSettings().Get(1).GetNumber(), 74);

    CInstance target(folders.settings);
    // The "Preset" context takes over the controller settings, unlike the program change channel,
    // which it leaves alone.
    ASSERT_TRUE(target.Restore(project, "Preset"));
    EXPECT_EQ(target.internals->GetMIDIMapping().GetController().GetInputCCSettings().Get(1).GetNumber(), 74);
    EXPECT_EQ(target.internals->GetMIDIMapping().GetController().GetInputCCSettings().Get(1).GetChannel(), 3);
}

} // namespace
