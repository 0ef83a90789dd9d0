// The built-in plug-in value: copies share one plug-in that the last of them deletes, taking the plug-in
// away keeps its state for the next one, the saved record carries the state as text after the audio
// set-up, and a preset read under the skin's controller lock tells the plug-in so.
#include "FakeHostedPlugin.h"
#include "Streams.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tessik;
using Audio::PluginHost::CBuiltInPluginPropertyValue;
using DataModel::Objects::IDynamicPropertyValue;
using Tests::CFakeHistory;
using Tests::CFakeHostedPlugin;
using Tests::LoadXml;
using Tests::SaveXml;

// Remembers the "host_controller_locked" attribute its state reader saw.
class CLockAwarePlugin : public CFakeHostedPlugin
{
public:
    using CFakeHostedPlugin::CFakeHostedPlugin;
    // Looks at the attributes before the base class reads the state. A stream without attributes
    // counts as unlocked, and the flag is set anew on each read, so one plug-in can serve several
    // cases.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
        sawLock = attributes != nullptr && attributes->IsValueEqual("host_controller_locked", "true");
        return CFakeHostedPlugin::DeSerialize(stream);
    }
    bool sawLock = false;
};

// Returns a raw pointer that the tests hand on to a property value, which then owns it. The level
// stands in for the plug-in's state: a distinct number shows whose state arrived.
CFakeHostedPlugin* NewPlugin(const std::shared_ptr<CFakeHistory>& history, int level)
{
    auto* plugin = new CFakeHostedPlugin(history);
    plugin->level = level;
    return plugin;
}

// The inner scope ends the copy's life before the final checks. The history is held outside it, so
// it can still be read once the plug-in is gone.
TEST(BuiltInPluginPropertyValueTest, CopiesShareThePluginAndTheLastOneDeletesIt)
{
    const auto history = std::make_shared<CFakeHistory>();
    auto* plugin = NewPlugin(history, 0);
    {
        auto value = std::make_unique<CBuiltInPluginPropertyValue>();
        value->SetBuiltInPlugin(plugin, "self");
        const std::unique_ptr<IDynamicPropertyValue> copy(value->Clone());
        EXPECT_TRUE(copy->Equals(*value));
        // The original goes first. The plug-in must survive this, since the copy still refers to
        // it.
        value.reset();
        EXPECT_FALSE(history->destroyed);
        EXPECT_EQ(dynamic_cast<CBuiltInPluginPropertyValue&>(*copy).GetPlugin(), plugin);
        // The value also answers for its plug-in: asking it for the plug-in interface yields the
        // plug-in itself, while its own interface is found on the next line.
        EXPECT_EQ(copy->GetInterface(Audio::Plugin::IAudioPlugin::InterfaceId), plugin);
        EXPECT_NE(copy->GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId), nullptr);
    }
    EXPECT_TRUE(history->destroyed);
    EXPECT_FALSE(history->destroyedWhileProcessing);
}

// No plug-in is needed here, since the id and the settings alone decide the outcome.
TEST(BuiltInPluginPropertyValueTest, EqualityNeedsTheSameIdAndAudioSetup)
{
    CBuiltInPluginPropertyValue value;
    value.SetBuiltInPlugin(nullptr, "self");
    CBuiltInPluginPropertyValue otherId;
    otherId.SetBuiltInPlugin(nullptr, "other");
    EXPECT_FALSE(value.Equals(otherId));
    const std::unique_ptr<IDynamicPropertyValue> copy(value.Clone());
    // The fresh copy must be equal first, so that the inequality below can come only from the new
    // map.
    EXPECT_TRUE(copy->Equals(value));
    Audio::DSP::CProcessorIOMap map;
    map.SetInputsCount(1);
    dynamic_cast<CBuiltInPluginPropertyValue&>(*copy).SetIOMap(map);
    EXPECT_FALSE(copy->Equals(value));
    // A copy that changes one setting is a change for the property that stores it.
    for (int setting = 0; setting < 3; ++setting) {
        // A new clone for each setting keeps the changes apart; with one shared copy, the first
        // difference would hide a setting that Equals ignores.
        const std::unique_ptr<IDynamicPropertyValue> edited(value.Clone());
        auto& builtIn = dynamic_cast<CBuiltInPluginPropertyValue&>(*edited);
        if (setting == 0)
            builtIn.SetOversampling(1.0, 2);
        else if (setting == 1)
            builtIn.SetInfiniteTail(true);
        else
            builtIn.SetLatency(32);
        EXPECT_FALSE(edited->Equals(value)) << setting;
    }
}

// State 7 travels from the first plug-in into the value, stays there through a failed reload, and
// ends up in the next plug-in.
TEST(BuiltInPluginPropertyValueTest, TakingThePluginAwayKeepsItsStateForTheNextOne)
{
    const auto history = std::make_shared<CFakeHistory>();
    CBuiltInPluginPropertyValue value;
    value.SetBuiltInPlugin(NewPlugin(history, 7), "self");
    // Passing null under the same id releases the plug-in, but its state and its name must be
    // taken from it before it goes.
    value.SetBuiltInPlugin(nullptr, "self");
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_TRUE(value.HasPendingState());
    EXPECT_STREQ(value.GetPluginName(), "Fake");
    // A reload that finds no plug-in (no factory serves the id) saves the pending state unchanged.
    const std::string pending = SaveXml(value);
    EXPECT_FALSE(value.Reload());
    EXPECT_EQ(SaveXml(value), pending);
    auto* next = NewPlugin(history, 0);
    // The same id lets the pending state through: the level of 0 is overwritten with 7, and the
    // value then holds nothing pending.
    value.SetBuiltInPlugin(next, "self");
    EXPECT_EQ(next->level, 7);
    EXPECT_FALSE(value.HasPendingState());
    // With the state back in a live plug-in, the record must still match the one written without a
    // plug-in, so saving in either condition loses nothing.
    EXPECT_EQ(SaveXml(value), pending);
}

// Saves one value and loads the record into another that already holds a plug-in.
TEST(BuiltInPluginPropertyValueTest, TheRecordCarriesTheAudioSetupAndTheStateOfAHostedPlugin)
{
    const auto history = std::make_shared<CFakeHistory>();
    CBuiltInPluginPropertyValue saved;
    saved.SetBuiltInPlugin(NewPlugin(history, 5), "self");
    saved.SetLatency(64);
    const std::string record = SaveXml(saved);
    EXPECT_NE(record.find("savedState=\"1\""), std::string::npos) << record;
    EXPECT_NE(record.find("ioMap"), std::string::npos) << record;

    // The target starts at level 0, so the 5 found later can only have come from the record.
    auto* target = NewPlugin(history, 0);
    CBuiltInPluginPropertyValue restored;
    restored.SetBuiltInPlugin(target, "self");
    EXPECT_TRUE(LoadXml(restored, record));
    // The same id: the plug-in is kept and only its state is read.
    EXPECT_EQ(restored.GetPlugin(), target);
    EXPECT_EQ(target->level, 5);
    EXPECT_EQ(restored.GetLatency(), 64);
}

// The record names an id that nothing here can create a plug-in for. Loading still succeeds: the
// value takes over the id, lets go of the plug-in it had and keeps the state pending.
TEST(BuiltInPluginPropertyValueTest, AnUnknownIdLeavesNoPluginAndKeepsTheState)
{
    const auto history = std::make_shared<CFakeHistory>();
    CBuiltInPluginPropertyValue saved;
    saved.SetBuiltInPlugin(NewPlugin(history, 5), "self");
    const std::string record = SaveXml(saved);

    CBuiltInPluginPropertyValue value;
    // Level 1 under another id must not end up in the pending state. The 5 read at the end shows
    // that the record's state won.
    value.SetBuiltInPlugin(NewPlugin(history, 1), "other");
    EXPECT_TRUE(LoadXml(value, record));
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_STREQ(value.GetPluginId(), "self");
    EXPECT_TRUE(value.HasPendingState());
    auto* next = NewPlugin(history, 0);
    value.SetBuiltInPlugin(next, "self");
    EXPECT_EQ(next->level, 5);
}

// Covers both orders: a plug-in set before the host is known waits for Init, and one set
// afterwards is initialised at once.
TEST(BuiltInPluginPropertyValueTest, APluginSetOnceTheHostIsKnownIsInitialised)
{
    const auto history = std::make_shared<CFakeHistory>();
    CBuiltInPluginPropertyValue value;
    value.SetBuiltInPlugin(NewPlugin(history, 0), "self");
    EXPECT_EQ(history->inits, 0);
    Audio::PluginHost::AudioInitInfo host;
    host.sampleRate = 48000;
    host.maxBlockSize = 256;
    host.inputChannels = host.outputChannels = 2;
    value.Init(host);
    EXPECT_EQ(history->inits, 1);
    auto* next = NewPlugin(history, 0);
    value.SetBuiltInPlugin(next, "self");
    // Both plug-ins write to the same history, so 2 means one initialisation each. The value must
    // have kept the host's data to do the second by itself.
    EXPECT_EQ(history->inits, 2);
    EXPECT_EQ(history->sampleRate, 48000);
}

// The plug-in is told of the lock when two things hold together: the stream's context is "Preset"
// and the connected lock parameter is on.
TEST(BuiltInPluginPropertyValueTest, APresetUnderTheControllerLockTellsThePlugin)
{
    const auto history = std::make_shared<CFakeHistory>();
    CBuiltInPluginPropertyValue saved;
    saved.SetBuiltInPlugin(NewPlugin(history, 3), "self");
    const std::string record = SaveXml(saved);

    // Declared before the value that connects to it, so it is destroyed after that value.
    DataModel::Objects::CMTSharedMetadata metadata;
    auto* lock = metadata.AddParam("host_controller_locked", DataModel::Objects::CParamInfo(2, 0, 1, 0, "lock"));
    auto* plugin = new CLockAwarePlugin(history);
    CBuiltInPluginPropertyValue value;
    value.SetBuiltInPlugin(plugin, "self");
    static_cast<Audio::PluginHost::IMetadataConnect&>(value).Connect(metadata);

    struct CCase
    {
        const char* context;
        double locked;
        bool told;
    };
    // The case that tells the plug-in comes first. The other two each drop one of the conditions,
    // and they also show that the earlier answer does not linger.
    for (const CCase& c : {CCase{"Preset", 1, true}, CCase{"Preset", 0, false}, CCase{"Init", 1, false}}) {
        lock->SetValue(c.locked);
        // The document is given a pointer to these attributes, so they are declared before it and
        // outlive the read.
        Containers::CNamedAttributes attributes;
        attributes.SetValue("ApplicativeContext", c.context);
        Serialization::CXmlDataObject document("Value", 0);
        ASSERT_TRUE(document.Parse(record.c_str()));
        document.SetAttributes(&attributes);
        EXPECT_TRUE(value.DeSerialize(document));
        EXPECT_EQ(plugin->sawLock, c.told) << c.context << " " << c.locked;
        // The lock changes only what the plug-in is told; the state is read in all three cases.
        EXPECT_EQ(plugin->level, 3);
    }
    static_cast<Audio::PluginHost::IMetadataConnect&>(value).Disconnect();
}

// The runtime creates the class by its id and returns an untyped pointer to the interface that was
// asked for.
TEST(BuiltInPluginPropertyValueTest, ANewValueHasNoNameAndIsCreatedByClassUnderBothInterfaces)
{
    const CBuiltInPluginPropertyValue value;
    EXPECT_STREQ(value.GetPluginName(), "");
    for (const char* interfaceId :
         {IDynamicPropertyValue::InterfaceId, Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId}) {
        void* created = Runtime::CreateObject(CBuiltInPluginPropertyValue::ClassId, interfaceId);
        ASSERT_NE(created, nullptr) << interfaceId;
        // The void pointer must be cast to the very interface requested. With several base classes
        // their addresses can differ, so the wrong cast would give a broken pointer. The same type
        // is then used to delete the object.
        if (Core::StrEquals(interfaceId, IDynamicPropertyValue::InterfaceId)) {
            const std::unique_ptr<IDynamicPropertyValue> owned(static_cast<IDynamicPropertyValue*>(created));
            EXPECT_STREQ(owned->GetTypeId(), CBuiltInPluginPropertyValue::ClassId);
        } else {
            const std::unique_ptr<Audio::PluginHost::IAudioPluginPropertyValue> owned(
                static_cast<Audio::PluginHost::IAudioPluginPropertyValue*>(created));
            EXPECT_STREQ(owned->GetTypeId(), CBuiltInPluginPropertyValue::ClassId);
        }
    }
}

// The factory returns the general interface, so the cast below checks that the concrete class is
// the built-in value.
TEST(BuiltInPluginPropertyValueTest, TheFactoryHandsTheCoreToANewValue)
{
    const auto history = std::make_shared<CFakeHistory>();
    auto* plugin = NewPlugin(history, 0);
    // The plug-in passes to the new value here, so the test does not delete it itself.
    const std::unique_ptr<IDynamicPropertyValue> value(
        Audio::PluginHost::BuiltInPluginValueFactory().CreateValue(plugin, "42"));
    auto* builtIn = dynamic_cast<CBuiltInPluginPropertyValue*>(value.get());
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->GetPlugin(), plugin);
    EXPECT_STREQ(builtIn->GetPluginId(), "42");
}

} // namespace
