/*
 * Checks the property value that remembers which plug-in is used and in what state, mostly without
 * loading one. It covers creation through the object factory, the names of the state keys, copying
 * and comparing, and the length threshold used when looking for a moved module file. The central
 * case is a record whose module is missing: it must pass through reading and saving without losing
 * the plug-in's name, id or parameters. One step there uses a real module and is left out when
 * that is not installed.
 */
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "core/ObjectsFactory.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace Tessik::Tests {
namespace {

namespace VST = Audio::VSTHost;

TEST(VSTPluginPropertyValue, IsRegisteredWithItsLoader)
{
    using namespace Tessik::Runtime;
    EXPECT_TRUE(IsObjectRegistered(VST::CVSTPluginPropertyValue::ClassId,
                                   Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId));
    EXPECT_TRUE(IsObjectRegistered(VST::CVSTPluginPropertyValue::ClassId,
                                   TTypeId<DataModel::Objects::IDynamicPropertyValue>::Id));
    EXPECT_TRUE(IsObjectRegistered(VST::CVSTPluginPropertyLoader::ClassId,
                                   TTypeId<DataModel::Objects::IDynamicPropertyValueLoader>::Id));
    // The pointer is cast to the same interface whose id was requested. The two must agree,
    // because static_cast checks nothing at run time.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(CreateObject(
            VST::CVSTPluginPropertyValue::ClassId, TTypeId<DataModel::Objects::IDynamicPropertyValue>::Id)));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetTypeId(), "{37B3E375-2258-4189-8507-350088B68F4C}");
    EXPECT_NE(value->GetInterface(Audio::PluginHost::IPluginEditorScaling::InterfaceId), nullptr);
}

TEST(VSTPluginPropertyValue, StateKeysTakeTheIdUnsigned)
{
    // -1 wraps to 4294967295, that is 2^32 - 1, so a key never contains a minus sign; positive ids
    // appear as they are.
    EXPECT_EQ(VST::CVSTPluginPropertyValue::StateKey(-1), "plugin4294967295");
    EXPECT_EQ(VST::CVSTPluginPropertyValue::StateKey(1096967012), "plugin1096967012");
}

TEST(VSTPluginPropertyValue, AMissingModuleKeepsNameIdAndState)
{
    // A record as a saved project would hold it. The key plugin77 has to match pluginID 77, since
    // the state is looked up under the key made from the id.
    Serialization::CMemDataObject record;
    record.WriteString("type", "vst");
    record.WriteString("path", "/nowhere/Gone");
    record.WriteInt("pluginID", 77);
    record.WriteBool("savedState", true);
    Serialization::CMemDataObject state;
    state.WriteInt("version", 2);
    state.WriteBool("bypassed", false);
    state.WriteInt("uniqueID", 77);
    state.WriteInt("programNumber", 0);
    state.WriteString("programName", "");
    state.WriteDouble("p0", 0.25);
    record.WriteObject("plugin77", Serialization::CMemDataObjectWriter(&state));
    record.WriteString("pluginName", "Gone Delay");

    VST::CVSTPluginPropertyValue value;
    // Succeeds although nothing can be loaded: the plug-in reference stays null while the rest of
    // the record is kept.
    EXPECT_TRUE(value.DeSerialize(record));
    EXPECT_EQ(value.GetPluginRef(), nullptr);
    EXPECT_EQ(value.GetPluginID(), 77);
    Core::CCharString name;
    EXPECT_STREQ(value.GetPluginName(name).GetCString(), "Gone Delay");
    ASSERT_TRUE(value.HasSavedState());

    // Saving again must write the untouched state back, so opening and saving on a machine without
    // the plug-in loses nothing. The 0.25 of p0 is followed through to the new record.
    Serialization::CMemDataObject saved;
    value.Serialize(saved);
    bool savedState = false;
    EXPECT_TRUE(saved.ReadBool("savedState", &savedState) && savedState);
    ASSERT_TRUE(saved.HasValue("plugin77"));
    VST::CVSTStateData kept;
    ASSERT_TRUE(saved.ReadObject("plugin77", kept));
    double p0 = 0.0;
    EXPECT_TRUE(kept.GetData().ReadDouble("p0", &p0));
    EXPECT_DOUBLE_EQ(p0, 0.25);

    // A module holding another plug-in is refused and changes nothing.
    if (std::filesystem::exists("/usr/lib/vst/3BandEQ-vst.so")) {
        EXPECT_FALSE(value.Relocate("/usr/lib/vst/3BandEQ-vst.so"));
        EXPECT_EQ(value.GetPluginRef(), nullptr);
        EXPECT_TRUE(value.HasSavedState());
    }
}

TEST(VSTPluginPropertyValue, EqualityAndCopies)
{
    VST::CVSTPluginPropertyValue a;
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> b(a.Clone());
    EXPECT_TRUE(a.Equals(*b));
    // Changing the original leaves the clone alone, and the scaling option takes part in the
    // comparison.
    a.SetAutoScaleEditor(true);
    EXPECT_FALSE(a.Equals(*b));
}

TEST(VSTPluginFileChecker, ThresholdIsHalfTheNameWithoutExtension)
{
    // MyDelayPro has 10 letters and gives 5; NoExtension has 11 and is rounded down to 5. Half of
    // Ab would be 1, but 2 is expected, so very short names get a higher threshold.
    const std::pair<const char*, int> cases[] = {{"/a/MyDelayPro.so", 5}, {"/a/Ab.so", 2}, {"/a/NoExtension", 5}};
    for (const auto& [path, threshold] : cases)
        EXPECT_EQ(CVSTPluginFileChecker(path, 1).GetThreshold(), threshold) << path;
    CVSTPluginFileChecker checker("/a/MyDelayPro.so", 1);
    // Similar names are not enough: one candidate lacks the last five letters, the other has an
    // extra digit and an upper-case extension.
    EXPECT_FALSE(checker.Check("/b", "MyDel.so"));
    EXPECT_FALSE(checker.Check("/b", "MyDelayPro2.SO"));
}

} // namespace
} // namespace Tessik::Tests
