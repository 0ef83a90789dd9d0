// What the internals give an editor and custom-property values once the host adapter connects: the editor
// connections (present or null by options and filter), the editor's connection, dirty notifications for
// saved inputs only, the connection of every new custom-property value to its metadata and the audio
// settings (values read from a state included), and the self-hosting property.
#include "CoreFixture.h"

#include "core/CStringUtils.h"
#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/ObjectsFactory.h"
#include "datamodel/LockedQueueInvoker.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/BuiltInPluginValueFactory.h"
#include "plugin/CustomPropertyConnection.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CoreTesting;
using namespace Tessik;
namespace PluginHost = Tessik::Audio::PluginHost;
using DataModel::Objects::IDynamicPropertyValue;

// A value that takes every kind of context and remembers what it got, and whether it knew its metadata
// when its content was read.
class CContextValue : public virtual IDynamicPropertyValue,
                      public virtual PluginHost::IMetadataConnect,
                      public virtual PluginHost::IPreferencesConnect,
                      public virtual PluginHost::ISampleRateOption,
                      public virtual PluginHost::IAudioInit
{
public:
    // Serves both as the type id and as the id under which GetInterface returns the class itself.
    static constexpr char ClassId[] = "{5B0C3E7A-91D2-4F06-8C3B-2A7E64D1F9A0}";

    explicit CContextValue(int value = 0) : number(value) {}
    // A copy keeps everything the original recorded, so a clone still shows which contexts were
    // handed over. The virtual bases are named because the most derived class initialises them
    // itself.
    CContextValue(const CContextValue& other)
        : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
          Serialization::ISerializable(), Serialization::ITypeSerializable(),
          IDynamicPropertyValue(), PluginHost::IMetadataConnect(), PluginHost::IPreferencesConnect(),
          PluginHost::ISampleRateOption(), PluginHost::IAudioInit(), number(other.number), metadata(other.metadata),
          sampleRate(other.sampleRate), setup(other.setup), metadataWhenRead(other.metadataWhenRead),
          preferences(other.preferences)
    {
    }

    void* GetInterface(const char* id) override
    {
        // This pointer goes out as void*, so whoever asks with this id must cast it back to
        // exactly CContextValue, as Equals does.
        if (Core::StrEquals(id, ClassId))
            return this;
        // The cast comes before the conversion to void*. Each base can sit at its own address, and
        // returning plain this would give the caller a wrong pointer.
        if (Core::StrEquals(id, PluginHost::IMetadataConnect::InterfaceId))
            return static_cast<PluginHost::IMetadataConnect*>(this);
        if (Core::StrEquals(id, PluginHost::IPreferencesConnect::InterfaceId))
            return static_cast<PluginHost::IPreferencesConnect*>(this);
        if (Core::StrEquals(id, PluginHost::ISampleRateOption::InterfaceId))
            return static_cast<PluginHost::ISampleRateOption*>(this);
        if (Core::StrEquals(id, PluginHost::IAudioInit::InterfaceId))
            return static_cast<PluginHost::IAudioInit*>(this);
        return nullptr;
    }
    const void* GetInterface(const char* id) const override
    {
        // Casting away const is acceptable because the lookup changes nothing; the result is const
        // again for the caller.
        return const_cast<CContextValue*>(this)->GetInterface(id);
    }
    // Only the number is saved. Metadata, rate and setup must be handed over anew to a value read
    // from a state.
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("n", number); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // Taken before the number is read, so it tells whether Connect came first. A connection
        // made after the read leaves it false.
        metadataWhenRead = metadata != nullptr;
        return stream.ReadInt("n", &number);
    }
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CContextValue(*this); }
    // The audio settings count, as for a hosted plug-in.
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        // Null for a value of another class, which then compares as different. Two values with
        // number 5 but rates of 48000 and 44100 are unequal too, while metadata and the
        // preferences count play no part.
        const auto* same = static_cast<const CContextValue*>(other.GetInterface(ClassId));
        return same != nullptr && same->number == number && same->sampleRate == sampleRate && same->setup == setup;
    }

    // Keeps the address only, so the metadata has to outlive any use of the pointer; the tests
    // just compare it with null.
    void Connect(const Runtime::IClonableNamedObjectsFactory& connected) override { metadata = &connected; }
    void Connect(const Runtime::INamedObjectsFactory&) override { ++preferences; }
    void Disconnect() override {}
    void SetSampleRate(double rate) override { sampleRate = rate; }
    double GetSampleRate() const override { return sampleRate; }
    void Init(const PluginHost::AudioInitInfo& info) override { setup = info; }

    int number;
    const Runtime::IClonableNamedObjectsFactory* metadata = nullptr;
    // Minus one means that no sample rate has been handed over yet.
    double sampleRate = -1.0;
    PluginHost::AudioInitInfo setup;
    bool metadataWhenRead = false;
    // How many times preferences were handed over.
    int preferences = 0;
};

} // namespace

// A specialisation has to be declared in a namespace enclosing the template, so the unnamed
// namespace is closed around it. It stands before the factory's instantiation so that the factory
// finds this id.
template <>
struct Tessik::Runtime::TTypeId<CContextValue>
{
    static constexpr const char* Id = CContextValue::ClassId;
};
// Explicit instantiation defines the factory's members, static ones included, although nothing
// below names the factory.
template class Tessik::Runtime::TStaticFactory<CContextValue, Tessik::DataModel::Objects::IDynamicPropertyValue>;

namespace {

// What the hosting layer's value does with the core it is given: copies share it, the last one deletes it.
class CSelfValue : public virtual IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{0D6C9B1E-47A2-4E5F-9C83-1B7A2F64E0D5}";

    // Takes ownership of the core. One raw pointer may go through this constructor only once;
    // further values must be copies, which share the count, or the core would be deleted twice.
    explicit CSelfValue(Audio::Plugin::IAudioPlugin* hosted) : plugin(hosted) {}
    CSelfValue(const CSelfValue& other)
        : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
          Serialization::ISerializable(), Serialization::ITypeSerializable(), IDynamicPropertyValue(),
          plugin(other.plugin)
    {
    }

    void* GetInterface(const char* id) override { return Core::StrEquals(id, ClassId) ? this : nullptr; }
    const void* GetInterface(const char* id) const override { return const_cast<CSelfValue*>(this)->GetInterface(id); }
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // The word written here is what the state test searches for to tell whether such a value
        // got into a saved state.
        return stream.WriteString("type", "Builtin");
    }
    // Reads nothing and reports success, so the value keeps the core it already has.
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CSelfValue(*this); }
    bool Equals(const IDynamicPropertyValue& other) const override
    {
        // Equal means sharing the very same core; two separate cores never compare equal, even if
        // they behave alike.
        const auto* same = static_cast<const CSelfValue*>(other.GetInterface(ClassId));
        return same != nullptr && same->plugin == plugin;
    }
    Audio::Plugin::IAudioPlugin* GetPlugin() const { return plugin.get(); }

    std::shared_ptr<Audio::Plugin::IAudioPlugin> plugin;
};

// Installed for as long as a test runs.
class CSelfValues : public virtual PluginHost::IBuiltInPluginValueFactory
{
public:
    // Installs itself and remembers the factory that was there, which the destructor puts back. It
    // has to exist before the core that should use it is built.
    CSelfValues() : m_previous(PluginHost::SetBuiltInPluginValueFactory(this)) {}
    // A copy would put the previous factory back a second time when destroyed, possibly while the
    // first object is still in use.
    CSelfValues(const CSelfValues&) = delete;
    CSelfValues& operator=(const CSelfValues&) = delete;
    ~CSelfValues() override { PluginHost::SetBuiltInPluginValueFactory(m_previous); }

    IDynamicPropertyValue* CreateValue(Audio::Plugin::IAudioPlugin* plugin, const char* id) override
    {
        // A null id is recorded as "(null)", because a std::string must not be built from a null
        // pointer.
        ids.emplace_back(id != nullptr ? id : "(null)");
        return new CSelfValue(plugin);
    }

    std::vector<std::string> ids;

private:
    PluginHost::IBuiltInPluginValueFactory* m_previous;
};

} // namespace

namespace {

// A filter whose internal state is an object of its own.
class CStatefulFilter : public CProbeFilter, public virtual Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        // Counts in a const method, hence the mutable member; a test can so tell how often the
        // state was written.
        ++writes;
        return stream.WriteInt("trained", 1);
    }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    // The filter is its own state object, so the pointer is valid for as long as the filter is.
    Serialization::ISerializable* GetDSPStateObject() override { return this; }
    mutable int writes = 0;
};

// Records its connections where the test can see them after the internals deleted it.
class CRecordingGUI : public Plugin::IPluginGUI
{
public:
    explicit CRecordingGUI(std::vector<Plugin::IPluginGUIConnections*>& calls) : m_calls(calls) {}
    // The null of a disconnection is recorded like any other call, so the list shows both ends of
    // the connection.
    void Connect(Plugin::IPluginGUIConnections* connections) override { m_calls.push_back(connections); }

private:
    // A reference to the test's own list, which must be declared before the core so that it
    // outlives this object.
    std::vector<Plugin::IPluginGUIConnections*>& m_calls;
};

// Asks the property for a value, which the caller then owns. The result is null when the property
// has no value or one of another class, so the tests check it before use.
std::unique_ptr<CContextValue> ValueOf(Plugin::CCustomPropertyInputFactories::Factory& property)
{
    std::unique_ptr<IDynamicPropertyValue> value(property.CreateValue());
    return std::unique_ptr<CContextValue>(dynamic_cast<CContextValue*>(value.release()));
}

TEST(AudioPluginConnectionsTest, TheRecordHoldsThePluginsObjectsAndNullForWhatItLacks)
{
    CCore core;
    const Plugin::CGUIConnections& c = core.internals->GetEditorLink().GetGUIConnections();
    EXPECT_STREQ(c.GetProductInfo()->GetName(), "Probe Filter");
    EXPECT_STREQ(c.GetPluginFormat(), "VST");
    EXPECT_EQ(c.GetInputParams(), core.params.get());
    EXPECT_EQ(c.GetInputStrings(), &core.internals->GetHandOver().GetStrings());
    EXPECT_EQ(c.ioConfigurations, core.filter->GetDefaultIOConfiguration());
    // The cast selects the base whose address the record holds; a base need not start at the same
    // address as the whole object.
    EXPECT_EQ(c.state, static_cast<Serialization::ISerializable*>(core.internals.get()));
    EXPECT_EQ(c.presets, static_cast<Plugin::IPresetsManager*>(&core.internals->GetPresets()));
    EXPECT_EQ(c.connectNotify, static_cast<Plugin::IConnectNotify*>(core.internals.get()));
    EXPECT_EQ(c.GetHistoryManager(), &core.internals->GetHistoryManager());
    EXPECT_EQ(c.idleCommand, &core.internals->GetTimerWork().GetGUIIdleCommand());
    // Present even without a state object, unlike customPropertyFactory, which is checked to be
    // null below.
    EXPECT_NE(c.customPropertyInitFactory, nullptr);
    EXPECT_EQ(c.model, static_cast<Plugin::IAudioPluginModel*>(&core.internals->GetEditorLink().GetModel()));
    // Off by default, no static settings, no DSP-state object.
    EXPECT_EQ(c.GetSelectedIOConfiguration(), nullptr);
    EXPECT_EQ(c.GetCpuMeter(), nullptr);
    EXPECT_EQ(c.GetFilePaths(), nullptr);
    EXPECT_EQ(c.defaultSettings, nullptr);
    EXPECT_EQ(c.customPropertyFactory, nullptr);
    EXPECT_EQ(c.GetDSPState(), nullptr);
}

TEST(AudioPluginConnectionsTest, OptionsAndTheFormatNameShapeTheRecord)
{
    CCoreSetup setup;
    setup.options.hasCpuMeter = true;
    setup.options.selectableIOConfiguration = true;
    setup.options.undoDepth = 7;
    // Kept in a local because the setup stores only the character pointer, which must stay valid
    // while the core is built.
    const std::string longName(300, 'x');
    setup.format = longName.c_str();
    CCore core(setup);
    const Plugin::CGUIConnections& c = core.internals->GetEditorLink().GetGUIConnections();
    EXPECT_NE(c.GetCpuMeter(), nullptr);
    EXPECT_EQ(c.GetSelectedIOConfiguration(), &core.internals->GetAudioSettings().selectedIOConfig);
    EXPECT_EQ(c.options.undoDepth, 7);
    // The name is cut, not refused: of 300 characters the first 256 remain.
    EXPECT_EQ(std::string(c.GetPluginFormat()), longName.substr(0, 256));
}

TEST(AudioPluginConnectionsTest, AFilterWithAStateObjectGetsADSPStateProperty)
{
    // The plain pointer is kept beside the core to read the counter later; it is valid only while
    // the filter exists.
    auto* filter = new CStatefulFilter();
    CCore core({}, filter);
    const Plugin::CGUIConnections& c = core.internals->GetEditorLink().GetGUIConnections();
    ASSERT_NE(c.customPropertyFactory, nullptr);
    std::unique_ptr<DataModel::Objects::TICaptureCustomProperty> property(c.GetDSPState());
    ASSERT_NE(property, nullptr);
    // The value itself is not looked at. What counts is that asking for it makes the filter write
    // its state, exactly once and not already when the property was created.
    property->GetValue();
    EXPECT_EQ(filter->writes, 1);
}

TEST(AudioPluginConnectionsTest, TheEditorIsConnectedToTheRecordAndDisconnectedAtShutdown)
{
    std::vector<Plugin::IPluginGUIConnections*> calls;
    CCoreSetup setup;
    setup.gui = new CRecordingGUI(calls);
    CCore core(setup);
    // One call right after construction, carrying the record's address. Shutdown adds the second,
    // a null, so the editor lets go of the record while the internals still exist.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], &core.internals->GetEditorLink().GetGUIConnections());
    core.internals->Shutdown();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], nullptr);
}

TEST(AudioPluginConnectionsTest, OnlyChangesOfSavedInputsReachTheDirtyTarget)
{
    const auto kept = NumberMetadata("persistent", 1);
    const auto notSaved = NumberMetadata("persistent", 0);
    CCounter dirty;
    CCoreSetup setup;
    setup.dirtyTarget = &dirty;
    // The setup holds addresses of the local metadata objects, so these are declared first. The
    // third string has no metadata at all.
    setup.strings = {&kept, &notSaved, nullptr};
    setup.customProperties = {nullptr};
    CCore core(setup);
    struct Case
    {
        int string;
        int expected;
    };
    // A string without metadata counts as saved: string 2 is expected to notify once, just like
    // string 0, and only string 1 with persistent 0 stays silent.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 1}}) {
        // Cleared in each round so that a notification from one string cannot be counted for the
        // next.
        dirty.count = 0;
        core.internals->GetHandOver().GetStrings().GetFactory(c.string).SetValue("changed");
        EXPECT_EQ(dirty.count, c.expected) << "string " << c.string;
    }
    dirty.count = 0;
    // A custom property without metadata follows the same rule and notifies once for one new
    // value.
    core.Property(0).SetValue(CContextValue(3));
    EXPECT_EQ(dirty.count, 1);
}

TEST(AudioPluginConnectionsTest, NewValuesAreConnectedWithTheCurrentAudioSettings)
{
    const auto metadata = NumberMetadata("self_plugin", 0);
    CCoreSetup setup;
    setup.customProperties = {&metadata};
    CCore core(setup);
    // Settings come first and the value second here, so the value must be given settings that are
    // already current.
    core.Prepare(48000.0, 256);
    core.Property(0).SetValue(CContextValue(5));
    // The value passed to SetValue was a temporary without contexts. Whatever this one knows was
    // handed over by the internals.
    const std::unique_ptr<CContextValue> value = ValueOf(core.Property(0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->number, 5);
    EXPECT_NE(value->metadata, nullptr);
    EXPECT_EQ(value->sampleRate, 48000.0);
    EXPECT_EQ(value->setup.maxBlockSize, 256);
    EXPECT_EQ(value->setup.inputChannels, 2);
    EXPECT_EQ(value->setup.outputChannels, 2);
    EXPECT_EQ(value->setup.inputBusses, 1);
}

TEST(AudioPluginConnectionsTest, PreparingAgainHandsValuesTheNewSettings)
{
    CCoreSetup setup;
    setup.customProperties = {nullptr};
    CCore core(setup);
    core.Prepare(48000.0, 256);
    // Set between the two calls to Prepare, so the value already holds 48000 and 256 when the
    // settings change and must be given new ones.
    core.Property(0).SetValue(CContextValue(5));
    core.Prepare(44100.0, 128);
    const std::unique_ptr<CContextValue> value = ValueOf(core.Property(0));
    ASSERT_NE(value, nullptr);
    // The rate reaches the value by two ways, SetSampleRate and the setup passed to Init, and both
    // must show the new one.
    EXPECT_EQ(value->sampleRate, 44100.0);
    EXPECT_EQ(value->setup.sampleRate, 44100.0);
    EXPECT_EQ(value->setup.maxBlockSize, 128);
}

TEST(AudioPluginConnectionsTest, AValueReadFromAStateIsConnectedBeforeItsContentIsRead)
{
    const auto metadata = NumberMetadata("self_plugin", 0);
    CCoreSetup setup;
    setup.customProperties = {&metadata};
    CCore core(setup);
    core.Property(0).SetValue(CContextValue(7));
    const std::string chunk = StateText(*core.internals);

    // Replaces the saved 7 by 3, so the 7 found after the restore can only come from the state.
    core.Property(0).SetValue(CContextValue(3));
    ASSERT_TRUE(RestoreText(*core.internals, chunk));
    const std::unique_ptr<CContextValue> value = ValueOf(core.Property(0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->number, 7);
    // Finding metadata afterwards would not be enough: this flag is true only if the connection
    // was made before the content was read.
    EXPECT_TRUE(value->metadataWhenRead);
}

TEST(AudioPluginConnectionsTest, ASelfPluginPropertyPresentsThePluginsOwnCore)
{
    const auto self = NumberMetadata("self_plugin", 1);
    const auto other = NumberMetadata("self_plugin", 0);
    CCoreSetup setup;
    // One property asks for the core, one declines with 0 and one has no metadata; only the first
    // may get it.
    setup.customProperties = {&self, &other, nullptr};
    {
        // Without a factory from the hosting layer, no property hosts the core.
        CCore unhosted(setup);
        std::unique_ptr<IDynamicPropertyValue> none(unhosted.Property(0).CreateValue());
        EXPECT_EQ(dynamic_cast<CSelfValue*>(none.get()), nullptr);
    }
    // Must be installed before the core is built. The check right after construction already finds
    // a request, so the value is created at that point and not on first use.
    CSelfValues values;
    CCore core(setup);
    // Exactly one entry: of the three properties only the first led to a request, and it came with
    // a null id.
    EXPECT_EQ(values.ids, std::vector<std::string>{"(null)"});
    std::unique_ptr<IDynamicPropertyValue> value(core.Property(0).CreateValue());
    auto* builtIn = dynamic_cast<CSelfValue*>(value.get());
    ASSERT_NE(builtIn, nullptr);
    Plugin::IAudioPlugin* plugin = builtIn->GetPlugin();
    ASSERT_NE(plugin, nullptr);
    // The wrapped plug-in passes on the core's own objects, not copies: the presets manager and
    // the parameters below are compared by address.
    EXPECT_STREQ(plugin->GetProductInfo()->GetName(), "Probe Filter");
    EXPECT_EQ(plugin->GetPresetsManager(), static_cast<Plugin::IPresetsManager*>(&core.internals->GetPresets()));
    EXPECT_EQ(plugin->GetAudioProcessor()->GetParameters(), core.params.get());
    // The others keep their values.
    for (int i : {1, 2}) {
        std::unique_ptr<IDynamicPropertyValue> kept(core.Property(i).CreateValue());
        EXPECT_EQ(dynamic_cast<CSelfValue*>(kept.get()), nullptr) << i;
    }
}

TEST(AudioPluginConnectionsTest, TheSelfPluginValueIsNotPartOfTheStateAndSurvivesARestore)
{
    const auto self = NumberMetadata("self_plugin", 1);
    CCoreSetup setup;
    setup.customProperties = {&self};
    CSelfValues values;
    CCore core(setup);
    const std::string chunk = StateText(*core.internals);
    ASSERT_FALSE(chunk.empty());
    // The value would have written this word had it been saved, so its absence shows that it was
    // left out.
    EXPECT_EQ(chunk.find("Builtin"), std::string::npos) << chunk;

    // Neither step may remove the value: the restored state holds nothing for this property, and
    // loading the default preset resets the inputs.
    ASSERT_TRUE(RestoreText(*core.internals, chunk));
    EXPECT_TRUE(core.internals->GetPresets().LoadDefaultPreset());
    std::unique_ptr<IDynamicPropertyValue> value(core.Property(0).CreateValue());
    auto* builtIn = dynamic_cast<CSelfValue*>(value.get());
    ASSERT_NE(builtIn, nullptr);
    EXPECT_NE(builtIn->GetPlugin(), nullptr);
}

TEST(AudioPluginConnectionsTest, ACoreWrapperOutlivingShutdownIsInert)
{
    const auto self = NumberMetadata("self_plugin", 1);
    CCoreSetup setup;
    setup.customProperties = {&self};
    CSelfValues values;
    CCore core(setup);
    // This value shares ownership of the wrapper, which is how the wrapper can outlive the
    // internals it refers to.
    std::unique_ptr<IDynamicPropertyValue> value(core.Property(0).CreateValue());
    auto* builtIn = dynamic_cast<CSelfValue*>(value.get());
    ASSERT_NE(builtIn, nullptr);
    core.internals->Shutdown();
    // The parameters are released too, so a wrapper still reaching for them would use freed memory
    // instead of giving null.
    core.params.reset();
    Plugin::IAudioPlugin* plugin = builtIn->GetPlugin();
    ASSERT_NE(plugin, nullptr);
    // The audio processor can still be asked for after shutdown; it is the parameters behind it
    // that are null.
    EXPECT_EQ(plugin->GetAudioProcessor()->GetParameters(), nullptr);
    EXPECT_EQ(plugin->GetPresetsManager(), nullptr);
    // There is no result to check; the call only has to return without touching what is gone.
    plugin->GetAudioProcessor()->SetBypass(true);
    Serialization::CXmlDataObject document("Root", 0);
    EXPECT_FALSE(plugin->Serialize(document));
    // The value, and with it the wrapper, goes after the internals.
    core.internals.reset();
}

} // namespace

// A filter's DSP state read from a state is a change the host adapter's dirty target hears of, once; a state
// from before the DSP state was saved reads none.
TEST(AudioPluginConnectionsTest, ADSPStateReadReachesTheDirtyTargetOnce)
{
    CCounter dirty;
    CCoreSetup setup;
    setup.dirtyTarget = &dirty;
    auto* filter = new TessikExt::VSTPlugin::Testing::CStatefulProbeFilter();
    CCore core(setup, filter);
    filter->trained = 3;
    const std::string text = StateText(*core.internals);
    // Changed after the state was saved, so the 3 expected below must have been read back from the
    // text.
    filter->trained = 0;

    ASSERT_TRUE(RestoreText(*core.internals, text));
    EXPECT_EQ(filter->trained, 3);
    EXPECT_EQ(dirty.count, 1);

    std::string older = text;
    const std::size_t at = older.find("version=\"4\"");
    ASSERT_NE(at, std::string::npos);
    // The text version="4" is 11 characters long: seven letters, the equals sign, two quotes and
    // the digit. The replacement has the same length, so only the digit changes and the saved DSP
    // state is still in the document.
    older.replace(at, 11, "version=\"3\"");
    dirty.count = 0;
    filter->trained = 0;
    ASSERT_TRUE(RestoreText(*core.internals, older));
    // The filter stays at 0 although the text contains its state, because the version decides
    // whether it is read; with nothing read, the dirty target hears nothing.
    EXPECT_EQ(filter->trained, 0);
    EXPECT_EQ(dirty.count, 0);
}

namespace {

// Models whose preferences are a dictionary of one object on the test's own thread.
class CPreferencesModels : public Plugin::CNoAudioPluginModels, public virtual PluginHost::IPreferencesOwner
{
public:
    // Has the signature that the setup's createModels expects; the hook is not used.
    static Plugin::IAudioPluginModels* Create(Plugin::ModelHook) { return new CPreferencesModels(); }
    CPreferencesModels() { m_objects.AddObject("theme", new Runtime::CDynamicObject(1), true); }
    const Runtime::IConstDynamicObjectsDictionary* GetPreferencesObjects() const override { return &m_objects; }
    System::IThreadInvoker* GetThreadInvoker() const override { return &m_invoker; }

private:
    Runtime::CDynamicObjectsDictionary m_objects;
    // Mutable because the const getter above hands out a pointer through which the invoker may be
    // changed.
    mutable CLockedQueueInvoker m_invoker;
};

} // namespace

// Custom-property values reach the model's preferences: a value set after the model came and one read from
// a state; without such a model there are none.
TEST(AudioPluginConnectionsTest, CustomPropertyValuesAreConnectedToTheModelsPreferences)
{
    CCoreSetup setup;
    setup.customProperties = {nullptr};
    setup.createModels = &CPreferencesModels::Create;
    {
        // Built without createModels, so its model owns no preferences and the link reports null.
        CCore bare;
        EXPECT_EQ(bare.internals->GetEditorLink().GetPreferences(), nullptr);
    }
    CCore core(setup);
    ASSERT_NE(core.internals->GetEditorLink().GetPreferences(), nullptr);
    core.Property(0).SetValue(CContextValue(4));
    std::unique_ptr<CContextValue> value = ValueOf(core.Property(0));
    ASSERT_NE(value, nullptr);
    // Only a lower bound is checked, since clones copy the count and a value may be handed
    // preferences more than once on its way.
    EXPECT_GE(value->preferences, 1);

    const std::string text = StateText(*core.internals);
    // A different number before the restore, so the 4 below shows that the value came from the
    // state and was connected anew.
    core.Property(0).SetValue(CContextValue(2));
    ASSERT_TRUE(RestoreText(*core.internals, text));
    value = ValueOf(core.Property(0));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->number, 4);
    EXPECT_GE(value->preferences, 1);
}

namespace {

// Models that remember when they were switched on and off.
class CSwitchedModels : public Plugin::CNoAudioPluginModels
{
public:
    static Plugin::IAudioPluginModels* Create(Plugin::ModelHook) { return new CSwitchedModels(); }
    bool IsEnabled() const override { return enabled; }
    // Each switch is recorded in order. Setting the field directly leaves no entry, which the test
    // below uses.
    void Enable(bool enable) override
    {
        enabled = enable;
        calls.push_back(enable);
    }
    bool enabled = true;
    std::vector<bool> calls;
};

} // namespace

// Without a default preset every input returns to its default while the model's own change handling is off;
// a model that was off stays off.
TEST(AudioPluginConnectionsTest, ResettingWithoutADefaultPresetSwitchesTheModelOffAroundIt)
{
    CCoreSetup setup;
    setup.createModels = &CSwitchedModels::Create;
    CCore core(setup);
    // The cast to a reference throws if the core has another model, so the test fails here and not
    // on a bad access later.
    auto& models = dynamic_cast<CSwitchedModels&>(core.internals->GetEditorLink().GetModel());
    auto& level = core.params->Get(1);
    std::vector<bool> enabledAtChange;
    struct CRecorder : public virtual Core::INotify
    {
        // Notes the model's state at the moment of the change; looking after the load would only
        // show that it is on again.
        void Notify() override { seen.push_back(models.enabled); }
        CSwitchedModels& models;
        std::vector<bool>& seen;
        CRecorder(CSwitchedModels& m, std::vector<bool>& s) : models(m), seen(s) {}
    } recorder(models, enabledAtChange);
    // Declared after the recorder and its list, so it is destroyed before them.
    Tessik::CoreUtilities::CCallbackHelper record(level.GetValueChangedEvent(), recorder);

    // Moves the input away from its default of 5, so that the reset really changes it and the
    // recorder is notified.
    level.SetValue(8.0);
    // The change to 8 was recorded with the model on; both lists are emptied so that only the
    // reset is counted.
    models.calls.clear();
    enabledAtChange.clear();
    ASSERT_TRUE(core.internals->GetPresets().LoadDefaultPreset());
    EXPECT_EQ(level.GetValue(), 5.0);
    // Switched off, then on again, with the one change of the input in between while the model was
    // off.
    EXPECT_EQ(models.calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(enabledAtChange, (std::vector<bool>{false}));

    level.SetValue(8.0);
    // Set directly and not through Enable, so the list of calls stays free of the test's own step.
    models.enabled = false;
    models.calls.clear();
    ASSERT_TRUE(core.internals->GetPresets().LoadDefaultPreset());
    // For a model that is already off, Enable is not called at all. Switching it on at the end
    // would have changed what was set before the reset.
    EXPECT_TRUE(models.calls.empty());
    EXPECT_FALSE(models.enabled);
}
