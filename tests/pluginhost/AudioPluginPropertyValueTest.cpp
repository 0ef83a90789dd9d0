// The hosted plug-in value's base: installing a plug-in (wrapped for oversampling or not), sharing it
// between copies, re-initialising and reloading only on real changes, and the saved audio set-up.
#include "pluginhost/AudioPluginPropertyValue.h"

#include "core/MessageBoxProvider.h"
#include "plugin-ui/DropDownDialog.h"
#include "pluginhost/AudioPluginWrapper.h"
#include "tests/pluginhost/FakeHostedPlugin.h"
#include "tests/pluginhost/Streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessik;
using namespace Tessik::Tests;
using Audio::DSP::CProcessorIOMap;
using Audio::PluginHost::AudioInitInfo;
using Audio::PluginHost::CAudioPluginPropertyValue;
using Audio::PluginHost::CAudioPluginWrapper;

// Loads a fresh fake plug-in on every Reload, as a format value loads its module again.
class CTestValue : public CAudioPluginPropertyValue
{
public:
    CTestValue() = default;
    CTestValue(const CTestValue& other) = default;

    // Each call starts a new history, so its counters begin at zero and a test must read them
    // through value.history again after a reload. The plug-in is initialised here only if Init has
    // already supplied a sample rate; a test that wants initialisation calls Init first.
    bool Reload() override
    {
        ++reloads;
        history = std::make_shared<CFakeHistory>();
        SetPlugin(new CFakeHostedPlugin(history, inputs, 2));
        if (GetHostSetup().sampleRate > 0.0)
            Reinitialise(true);
        return GetPluginRef() != nullptr;
    }
    const Core::CCharString& GetPluginName(Core::CCharString& name) const override
    {
        name = "Fake";
        return name;
    }
    // Copies through the copy constructor, so the clone gets its plug-in holder from the base
    // class and loads nothing itself.
    IDynamicPropertyValue* Clone() const override { return new CTestValue(*this); }
    const char* GetTypeId() const override { return "{0D3F3C8E-1111-4A4A-9B9B-000000000001}"; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return SerializeAudioSetup(stream); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // A reload needs all three: a true result from the base, a plug-in already held and a
        // known host setup. Values restored without a plug-in therefore only take over the
        // settings.
        if (DeSerializeAudioSetup(stream) && GetPluginRef() != nullptr && GetHostSetup().sampleRate > 0.0)
            Reload();
        return true;
    }

    int reloads = 0;
    // Read when Reload builds the plug-in, so it has to be set before that call.
    int inputs = 8;
    // Shared with the plug-in, so a test can still ask whether the plug-in was destroyed after it
    // has gone.
    std::shared_ptr<CFakeHistory> history;

protected:
    void ConnectPreferences(const Runtime::INamedObjectsFactory&) override {}
    void DisconnectPreferences() override {}
};

// Only the input count varies, so two calls with the same number give equal setups and a different
// number gives a real change.
AudioInitInfo HostSetup(int inputs)
{
    AudioInitInfo info;
    info.sampleRate = 48000.0;
    info.maxBlockSize = 256;
    info.inputChannels = inputs;
    info.outputChannels = 2;
    return info;
}

TEST(AudioPluginPropertyValueTest, HolderKeepsThePluginAtRatioOneAndTheWrapperOtherwise)
{
    for (const double ratio : {1.0, 2.0, 0.5}) {
        CTestValue value;
        value.SetOversampling(ratio, 1);
        auto history = std::make_shared<CFakeHistory>();
        auto* plugin = new CFakeHostedPlugin(history);
        ASSERT_TRUE(value.SetPlugin(plugin));
        ASSERT_NE(value.GetPluginRef(), nullptr);
        // The value is the holder's only owner at this point.
        EXPECT_EQ(value.GetPluginRef()->GetRefCount(), 1);
        Audio::Plugin::IAudioPlugin* held = value.GetPluginRef()->GetItem();
        auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(held);
        if (ratio == 1.0) {
            EXPECT_EQ(held, plugin);
        } else {
            ASSERT_NE(wrapper, nullptr) << ratio;
            EXPECT_EQ(wrapper->GetWrappedPlugin(), plugin);
        }
        // The value answers the plug-in interface with what the holder contains: the wrapper when
        // oversampling, not the plug-in inside it.
        EXPECT_EQ(value.GetInterface(Audio::Plugin::IAudioPlugin::InterfaceId), held);
    }
}

TEST(AudioPluginPropertyValueTest, ANewPluginReleasesTheOldHolderOnceAndOtherHoldersKeepIt)
{
    CTestValue value;
    auto first = std::make_shared<CFakeHistory>();
    ASSERT_TRUE(value.SetPlugin(new CFakeHostedPlugin(first)));
    Audio::PluginHost::IPluginRef* old = value.GetPluginRef();
    // This second reference has to keep the old plug-in alive when the value replaces it. It is
    // given back below by Release.
    old->AddRef(); // the audio thread, say
    old->GetItem()->GetAudioProcessor()->StartProcessing();

    ASSERT_TRUE(value.SetPlugin(new CFakeHostedPlugin(std::make_shared<CFakeHistory>())));
    EXPECT_NE(value.GetPluginRef(), old);
    // Replacing the plug-in gave up one reference, the value's own, and left the one taken above.
    EXPECT_EQ(old->GetRefCount(), 1);
    EXPECT_FALSE(first->destroyed);
    old->Release();
    EXPECT_TRUE(first->destroyed);
    // Switched off before it went.
    EXPECT_FALSE(first->destroyedWhileProcessing);
    // Exactly one stop for the single start, whether processing is switched off at the replacement
    // or at the last release.
    EXPECT_EQ(first->stops, 1);
}

TEST(AudioPluginPropertyValueTest, APluginThatCannotBeWrappedIsDestroyedAndReported)
{
    CTestValue value;
    // A damaged state's ratio reaches the value through a restore.
    ASSERT_TRUE(LoadXml(value, R"(<Value oversamplingRatio="0"/>)"));
    // Confirms that the zero ratio arrived; otherwise the failure expected next would prove
    // nothing.
    ASSERT_EQ(value.GetOversamplingRatio(), 0.0) << SaveXml(value);
    auto history = std::make_shared<CFakeHistory>();
    // SetPlugin owns its argument even when it fails: the plug-in is destroyed and the caller must
    // not delete it.
    EXPECT_FALSE(value.SetPlugin(new CFakeHostedPlugin(history)));
    EXPECT_TRUE(history->destroyed);
    EXPECT_EQ(value.GetPluginRef(), nullptr);

    CTestValue plain;
    ASSERT_TRUE(plain.SetPlugin(new CFakeHostedPlugin(std::make_shared<CFakeHistory>())));
    // Setting null reports failure, yet it still drops the plug-in held before.
    EXPECT_FALSE(plain.SetPlugin(nullptr));
    EXPECT_EQ(plain.GetPluginRef(), nullptr);
}

TEST(AudioPluginPropertyValueTest, ACloneSharesThePluginHolder)
{
    CTestValue value;
    auto history = std::make_shared<CFakeHistory>();
    ASSERT_TRUE(value.SetPlugin(new CFakeHostedPlugin(history)));
    {
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
        auto* copy = static_cast<CAudioPluginPropertyValue*>(clone->GetInterface(CAudioPluginPropertyValue::ClassId));
        ASSERT_NE(copy, nullptr);
        // Both values point to one holder, and the count of 2 shows that the clone took its own
        // reference instead of loading another plug-in.
        EXPECT_EQ(copy->GetPluginRef(), value.GetPluginRef());
        EXPECT_EQ(value.GetPluginRef()->GetRefCount(), 2);
        EXPECT_TRUE(copy->Equals(value));
    }
    // Destroying the clone returns just its reference, so the original keeps a live plug-in.
    EXPECT_EQ(value.GetPluginRef()->GetRefCount(), 1);
    EXPECT_FALSE(history->destroyed);
}

TEST(AudioPluginPropertyValueTest, OnlyRealChangesReinitialiseOrReload)
{
    CTestValue value;
    // These are the same settings that a full restore falls back to, and no reload may follow.
    value.SetOversampling(1.0, 1);
    EXPECT_EQ(value.reloads, 0);
    // No plug-in exists yet, so this only records the setup. The Reload below uses it for the
    // first initialisation, the one that resets the plug-in to its defaults.
    value.Init(HostSetup(4));
    ASSERT_TRUE(value.Reload());
    EXPECT_EQ(value.history->inits, 1);
    EXPECT_TRUE(value.history->setup.resetToDefaults);

    value.Init(HostSetup(4));
    EXPECT_EQ(value.history->inits, 1);
    // Setting an equal map must not interrupt the plug-in with another initialisation.
    value.SetIOMap(value.GetIOMap());
    EXPECT_EQ(value.history->inits, 1);
    // A changed input count initialises the same plug-in again, so the counter in the same history
    // goes to 2. The reset flag is off this time.
    value.Init(HostSetup(6));
    EXPECT_EQ(value.history->inits, 2);
    EXPECT_FALSE(value.history->setup.resetToDefaults);
    EXPECT_EQ(value.history->setup.valueChangeSlots, 2);

    // A new ratio changes whether the plug-in is wrapped, so it takes a full reload, the second
    // one, and not just another initialisation.
    value.SetOversampling(2.0, 1);
    EXPECT_EQ(value.reloads, 2);
    EXPECT_NE(dynamic_cast<CAudioPluginWrapper*>(value.GetPlugin()), nullptr);
    // The wrapped plug-in runs at twice the host's rate.
    EXPECT_EQ(value.history->sampleRate, 96000.0);
    value.SetOversampling(2.0, 1);
    EXPECT_EQ(value.reloads, 2);
}

TEST(AudioPluginPropertyValueTest, InputCountsFollowTheMapTheHostAndThePluginsConfiguration)
{
    struct Case
    {
        int mapInputs;
        int pluginInputs;
        int expected;
    };
    // A count in the map wins: 2 stays 2 although the plug-in takes 8. With -1, the automatic
    // setting, the host's 4 channels apply, but a plug-in with 3 inputs limits them to 3.
    for (const Case& c : {Case{2, 8, 2}, Case{-1, 8, 4}, Case{-1, 3, 3}}) {
        CTestValue value;
        value.inputs = c.pluginInputs;
        CProcessorIOMap map;
        map.SetInputsCount(c.mapInputs);
        value.SetIOMap(map);
        value.Init(HostSetup(4));
        ASSERT_TRUE(value.Reload());
        EXPECT_EQ(value.history->setup.inputChannels, c.expected) << c.mapInputs << " " << c.pluginInputs;
    }
}

TEST(AudioPluginPropertyValueTest, RestoreResetsMissingKeysOnlyWhenNotIncremental)
{
    // Each setting stored here differs from its default, so a key lost in saving would show up in
    // the comparison after the round trip.
    CTestValue saved;
    CProcessorIOMap map;
    map.SetOutputsCount(1);
    saved.SetIOMap(map);
    saved.SetOversampling(4.0, 2);
    saved.SetInfiniteTail(true);
    saved.SetLatency(64);
    CTestValue restored;
    ASSERT_TRUE(LoadXml(restored, SaveXml(saved)));
    EXPECT_EQ(restored.GetIOMap(), map);
    EXPECT_EQ(restored.GetOversamplingRatio(), 4.0);
    EXPECT_EQ(restored.GetOversamplingQuality(), 2);
    EXPECT_TRUE(restored.GetInfiniteTail());
    EXPECT_EQ(restored.GetLatency(), 64);

    const std::string empty = "<Value/>";
    // The last argument makes the restore incremental: keys missing from the text leave the
    // current values alone.
    ASSERT_TRUE(LoadXml(restored, empty, true));
    EXPECT_EQ(restored.GetOversamplingRatio(), 4.0);
    EXPECT_EQ(restored.GetLatency(), 64);
    // A full restore puts missing keys back to their defaults: an empty map, ratio 1, quality 1,
    // no infinite tail and latency -1.
    ASSERT_TRUE(LoadXml(restored, empty));
    EXPECT_EQ(restored.GetIOMap(), CProcessorIOMap());
    EXPECT_EQ(restored.GetOversamplingRatio(), 1.0);
    EXPECT_EQ(restored.GetOversamplingQuality(), 1);
    EXPECT_FALSE(restored.GetInfiniteTail());
    EXPECT_EQ(restored.GetLatency(), -1);
}

TEST(AudioPluginPropertyValueTest, LoadErrorsShowTheExactTextInAnErrorBox)
{
    class CBoxes : public virtual Core::IMessageBoxProvider
    {
    public:
        int ShowErrorMessageBox(void*, const char* text, const char* caption) override
        {
            // Appends instead of assigning, so a second error box would make the compared text too
            // long.
            shown += std::string(caption) + "|" + text;
            return 1;
        }
        int ShowWarningMessageBox(void*, const char*, const char*) override { return 1; }
        int ShowInformationMessageBox(void*, const char*, const char*) override { return 1; }
        std::string shown;
    } boxes;
    // The provider is global and the test's one is a local object, so the previous one must be put
    // back before the test ends.
    Core::IMessageBoxProvider* previous = Core::SetMessageBoxProvider(&boxes);
    CAudioPluginPropertyValue::ReportLoadError(nullptr, "Lead", "VST");
    Core::SetMessageBoxProvider(previous);
    EXPECT_EQ(boxes.shown, "Error Loading the Plug-In|Could not load \"Lead\"\n\n"
                           "Please check that this is a compatible 64-bit Intel VST plug-in.");
}

// Supplies nothing but a name, which is what the choice works with; CreateValue gives null because
// the test creates no value.
class CFactoryEntry : public virtual Audio::PluginHost::IAudioPluginPropertyValueFactory
{
public:
    explicit CFactoryEntry(std::string entryName) : name(std::move(entryName)) {}
    const char* GetName() const override { return name.c_str(); }
    Audio::PluginHost::IAudioPluginPropertyValue* CreateValue() override { return nullptr; }
    IAudioPluginPropertyValueFactory* Clone() const override { return new CFactoryEntry(name); }
    std::string name;
};

// Walks over a list of named entries. GetCurrent may be called only while IsEnd is false, and its
// reference is valid only as long as this object lives.
class CEntries : public virtual Audio::PluginHost::IAudioPluginPropertyValueFactories
{
public:
    explicit CEntries(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            m_entries.emplace_back(name);
    }
    bool IsEnd() const override { return m_at >= m_entries.size(); }
    void GoToEnd() override { m_at = m_entries.size(); }
    void GoToFirst() override { m_at = 0; }
    void GoToNext() override { ++m_at; }
    const Audio::PluginHost::IAudioPluginPropertyValueFactory& GetCurrent() const override { return m_entries[m_at]; }

private:
    std::vector<CFactoryEntry> m_entries;
    std::size_t m_at = 0;
};

class CChooser : public virtual GUI::Dialogs::IListChooser
{
public:
    bool Choose(Win::HWND, const char* title, const char* label, const char* const* names, int count,
                int& selected) override
    {
        // Records the title, label, count and last name in one string, so a single comparison
        // covers the whole request. It reads the last name, so the count must be at least 1.
        asked = std::string(title) + "|" + label + "|" + std::to_string(count) + "|" + names[count - 1];
        selected = answer;
        return confirm;
    }
    std::string asked;
    // A zero-based index: 1 picks "B" from A, B and C. It is handed out even when confirm is
    // false, so a cancelled choice must be recognised by the return value.
    int answer = 1;
    bool confirm = true;
};

TEST(AudioPluginPropertyValueTest, AShellChoiceAsksOnlyAmongSeveralEntries)
{
    CChooser chooser;
    GUI::Dialogs::IListChooser* previous = GUI::Dialogs::SetListChooser(&chooser);
    const auto choose = [](const std::vector<std::string>& names) {
        CEntries entries(names);
        // The caller owns the result, so it can't be an entry that belongs to the list. The name
        // is copied into a string before the factory and the list are destroyed.
        std::unique_ptr<Audio::PluginHost::IAudioPluginPropertyValueFactory> chosen(
            CAudioPluginPropertyValue::ChooseShellPlugin(nullptr, entries, "VST"));
        return chosen ? std::string(chosen->GetName()) : std::string("(none)");
    };
    EXPECT_EQ(choose({}), "(none)");
    EXPECT_EQ(choose({"Only"}), "Only");
    // Still empty after both calls: no entry gives nothing and a single entry is taken directly,
    // without asking the user.
    EXPECT_EQ(chooser.asked, "");
    EXPECT_EQ(choose({"A", "B", "C"}), "B");
    EXPECT_EQ(chooser.asked, "VST Plug-In Shell - Select|Please select the plug-in to insert:|3|C");
    // Cancelling gives no factory at all, although the chooser still reports index 1.
    chooser.confirm = false;
    EXPECT_EQ(choose({"A", "B"}), "(none)");
    GUI::Dialogs::SetListChooser(previous);
}

} // namespace
