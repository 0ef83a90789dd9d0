// The built-in plug-in value: copies share one plug-in that the last of them deletes, taking the plug-in
// away keeps its state for the next one, and the saved record carries the state as text.
#include "plugin/BuiltInPluginPropertyValue.h"

#include "core/ObjectsFactory.h"
#include "dsp/FilterProductInfo.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tessik;
using Audio::PluginHost::CBuiltInPluginPropertyValue;
using DataModel::Objects::IDynamicPropertyValue;

// Its whole state is one number.
class CFakePlugin : public virtual Audio::Plugin::IAudioPlugin
{
public:
    // Construction and destruction keep the live count, so a test can see when a value really
    // deletes its plug-in.
    explicit CFakePlugin(int initialLevel = 0) : level(initialLevel) { ++live; }
    ~CFakePlugin() override { --live; }
    const Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override { return &m_product; }
    Audio::Plugin::IAudioProcessor* GetAudioProcessor() override { return nullptr; }
    Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Containers::IVector<Audio::Plugin::IPreset>* GetPresets() override { return nullptr; }
    System::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    System::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    // Writing and reading use the same key; the level would be lost between two plug-ins if they
    // differed.
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("level", level); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return stream.ReadInt("level", &level); }

    int level;
    // Shared by all tests and never reset, so the exact counts hold only while every test leaves
    // no plug-in behind.
    static inline int live = 0;

private:
    // The second string is the name that the tests read back through GetPluginName.
    Audio::DSP::CFilterProductInfo m_product{"Maker", "Fake"};
};

// The text of a value's saved record.
std::string Save(const IDynamicPropertyValue& value)
{
    Serialization::CXmlDataObject document("Value", 0);
    EXPECT_TRUE(value.Serialize(document));
    char* text = nullptr;
    EXPECT_TRUE(document.ToString(text));
    // Takes over the array that ToString allocated. The returned string is copied from it before
    // this owner releases it at the end of the function.
    const std::unique_ptr<char[]> owned(text);
    return text;
}

bool Load(IDynamicPropertyValue& value, const std::string& record)
{
    // A text that does not parse ends the chain here, so the value is not touched and the result
    // is false.
    Serialization::CXmlDataObject document("Value", 0);
    return document.Parse(record.c_str()) && value.DeSerialize(document);
}

TEST(BuiltInPluginPropertyValueTest, CopiesShareThePluginAndTheLastOneDeletesIt)
{
    // The value becomes the owner in SetBuiltInPlugin, so the test keeps a bare pointer and must
    // not delete it.
    auto* plugin = new CFakePlugin();
    {
        auto value = std::make_unique<CBuiltInPluginPropertyValue>();
        value->SetBuiltInPlugin(plugin, "self");
        const std::unique_ptr<IDynamicPropertyValue> copy(value->Clone());
        EXPECT_TRUE(copy->Equals(*value));
        // The original goes first. A count of 1 afterwards shows that the copy alone keeps the
        // plug-in alive; when the copy leaves the scope, the count drops to 0.
        value.reset();
        EXPECT_EQ(CFakePlugin::live, 1);
        EXPECT_EQ(dynamic_cast<CBuiltInPluginPropertyValue&>(*copy).GetPlugin(), plugin);
        EXPECT_EQ(copy->GetInterface(Audio::Plugin::IAudioPlugin::InterfaceId), plugin);
    }
    EXPECT_EQ(CFakePlugin::live, 0);
}

TEST(BuiltInPluginPropertyValueTest, TakingThePluginAwayKeepsItsStateForTheNextOne)
{
    CBuiltInPluginPropertyValue value;
    value.SetBuiltInPlugin(new CFakePlugin(7), "self");
    // Passing null releases the plug-in but first saves its state, level 7, as pending. The name
    // also stays available without a plug-in.
    value.SetBuiltInPlugin(nullptr, "self");
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_TRUE(value.HasPendingState());
    EXPECT_STREQ(value.GetPluginName(), "Fake");
    // A reload that finds no plug-in saves the pending state unchanged.
    const std::string pending = Save(value);
    // Starts at 0, so the 7 found after it is handed over can only be the pending state, applied
    // within SetBuiltInPlugin itself.
    auto* next = new CFakePlugin(0);
    value.SetBuiltInPlugin(next, "self");
    EXPECT_EQ(next->level, 7);
    EXPECT_FALSE(value.HasPendingState());
    // The same text as before shows that a pending state and the state of a live plug-in are saved
    // alike.
    EXPECT_EQ(Save(value), pending);
}

TEST(BuiltInPluginPropertyValueTest, TheRecordCarriesTheStateOfAHostedPlugin)
{
    CBuiltInPluginPropertyValue saved;
    saved.SetBuiltInPlugin(new CFakePlugin(5), "self");
    const std::string record = Save(saved);
    EXPECT_NE(record.find("savedState=\"1\""), std::string::npos) << record;

    // Already hosted under the id in the record, so loading must put the 5 into this very object
    // and not replace it.
    auto* target = new CFakePlugin(0);
    CBuiltInPluginPropertyValue restored;
    restored.SetBuiltInPlugin(target, "self");
    EXPECT_TRUE(Load(restored, record));
    EXPECT_EQ(target->level, 5);
    EXPECT_EQ(restored.GetPlugin(), target);
}

TEST(BuiltInPluginPropertyValueTest, AnUnknownIdLeavesNoPluginAndKeepsTheState)
{
    CBuiltInPluginPropertyValue saved;
    saved.SetBuiltInPlugin(new CFakePlugin(5), "self");
    const std::string record = Save(saved);

    CBuiltInPluginPropertyValue value;
    // The record names "self" while the value hosts "other". Loading still succeeds, but it drops
    // this plug-in and takes over the id from the record.
    value.SetBuiltInPlugin(new CFakePlugin(1), "other");
    EXPECT_TRUE(Load(value, record));
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_STREQ(value.GetPluginId(), "self");
    EXPECT_TRUE(value.HasPendingState());
    auto* next = new CFakePlugin(0);
    value.SetBuiltInPlugin(next, "self");
    // The 5 comes from the record; the level 1 of the dropped plug-in must not become the pending
    // state.
    EXPECT_EQ(next->level, 5);
}

TEST(BuiltInPluginPropertyValueTest, ANewValueHasNoNameAndIsCreatedByClass)
{
    const CBuiltInPluginPropertyValue value;
    // The name is an empty string and not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(value.GetPluginName(), "");
    // A static_cast checks nothing at run time, so the type it names has to match the interface id
    // requested from CreateObject. The unique_ptr then owns the new object.
    const std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(CBuiltInPluginPropertyValue::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeId(), CBuiltInPluginPropertyValue::ClassId);
}

} // namespace
