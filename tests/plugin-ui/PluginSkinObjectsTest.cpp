// The "dsp." objects in a model: what a filter lets through, the engine's objects with and without a
// transport, the names, ranges and units of the descriptions, the string, curve and property families with
// the writable twin of a read-only property, the DSP state made only when used, the controller's objects, the
// texts of the I/O configurations and the values read on every tick because they change without an event.
#include "plugin-ui/PluginSkinObjects.h"
#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "dsp/IOConfiguration.h"
#include "math/Constants.h"
#include "plugin/AudioEngineControl.h"
#include "plugin/CpuMeter.h"
#include "plugin/GUIConnections.h"
#include "plugin/MIDIController.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinModel.h"
#include "tests/plugin-ui/FakeTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Core = Tessik::Core;
using Tessik::AppEngine::CSkinModel;
using Tessik::DataModel::Objects::TICaptureParam;
using Tessik::DataModel::Objects::TIConstCaptureParam;

// Replaces real time: commands are collected when a timer starts and run when the test calls Tick,
// so a test decides exactly when the mirrors refresh. The interval is ignored, and a command
// started twice is held once because the collection is a set.
class CTimers : public Tessik::System::ITimerProvider
{
public:
    bool StartTimer(int, Core::ICommand* command) override
    {
        commands.insert(command);
        return true;
    }
    // The command is removed from the set before it is deleted, so no later tick can reach it.
    // With destroy set, ownership passes to this method.
    void StopTimer(Core::ICommand* command, bool destroy) override
    {
        commands.erase(command);
        if (destroy)
            delete command;
    }
    void Tick()
    {
        // Works on a copy, because a command may start or stop timers while it runs and changing
        // the set would upset the loop over it.
        const std::set<Core::ICommand*> now = commands;
        for (Core::ICommand* command : now)
            command->Execute();
    }
    std::set<Core::ICommand*> commands;
};

// SetValue stores the value and then notifies, in that order, so a listener reading back sees the
// new one. The value is public on purpose: writing it directly is a change without an event, which
// the last test needs.
template <typename T>
class TValue : public Core::TIValue<T>
{
public:
    explicit TValue(T initial = T()) : value(initial) {}
    T GetValue() const override { return value; }
    void SetValue(T v) override
    {
        value = v;
        changed.Notify();
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return changed; }
    T value;
    mutable Core::CEventProvider changed;
};

// An engine that runs all the time and has no transport; the null pointer is what keeps the
// transport objects out of the model.
class CEngine : public Plugin::IAudioEngineControl
{
public:
    bool IsRunning() const override { return true; }
    void SetRunning(bool) override {}
    Core::IEventProvider& GetRunningChangedEvent() override { return m_changed; }
    Plugin::ITransportControl* GetTransportControl() override { return nullptr; }

private:
    Core::CEventProvider m_changed;
};

// Accepts the listed identifiers only.
class CIdentifiers : public Tessik::AppEngine::ISkinModelExposure
{
public:
    explicit CIdentifiers(std::set<std::string> ids) : m_ids(std::move(ids)) {}
    void ExposeObjects(const char* id) override { m_ids.insert(id); }
    // Whole identifiers are compared, so "dsp.input_property2" would not let
    // "dsp.input_property2.rw" through.
    bool IsExposed(const char* id) const override { return m_ids.count(id) > 0; }
    void TransferExposures(ISkinModelExposure&, const char*, const char*) const override {}

private:
    std::set<std::string> m_ids;
};

class PluginSkinObjectsTest : public ::testing::Test
{
protected:
    // Connects the three basic sources. Each test adds the further ones it needs, and what stays
    // unset gives no object.
    PluginSkinObjectsTest()
    {
        connections.sampleRate = &rate;
        connections.maxBlockSize = &block;
        connections.engineControl = &engine;
    }
    // Gives null for an identifier the model does not have, which the tests use to check absence.
    const TIConstCaptureParam* Find(const char* id)
    {
        return Tessik::AppEngine::LookupObject<TIConstCaptureParam>(model.GetExposedObjects(), id, false);
    }

    // The plug-in's objects outlive the model, which mirrors them.
    TValue<double> rate, block;
    CEngine engine;
    Plugin::CGUIConnections connections;
    CTimers timers;
    // Comes last because members are destroyed in reverse order: the model goes while the timers
    // it was given and the sources it mirrors still exist.
    CSkinModel model{&timers, nullptr};
};

TEST_F(PluginSkinObjectsTest, AFilterLetsThroughOnlyWhatTheSkinUsesAndNoTransportMeansNoTransportObjects)
{
    const CIdentifiers onlyRate({"dsp.sample_rate"});
    // Block size and engine state are connected too, so their absence below is due to the filter
    // alone.
    Plugin::ExposePluginObjects(connections, model, &onlyRate, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_NE(Find("dsp.sample_rate"), nullptr);
    for (const char* id : {"dsp.max_block_size", "dsp.running", "dsp.transport.playing"})
        EXPECT_EQ(Find(id), nullptr) << id;
    // Counting the timer commands shows that objects held back by the filter cost nothing on the
    // tick either.
    EXPECT_EQ(timers.commands.size(), 1u) << "one mirror, one timer";
}

TEST_F(PluginSkinObjectsTest, TheFixedObjectsCarryTheirDescriptionsAndTheMirrorsFollowOnTheTick)
{
    // A null filter lets everything through.
    Plugin::ExposePluginObjects(connections, model, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    // The large maximum is the greatest finite double, so the sample rate and block size have in
    // effect no upper limit.
    const struct
    {
        const char* id;
        const char* name;
        const char* unit;
        int type;
        double max;
    } cases[] = {
        {"dsp.sample_rate", "Sample Rate", "Hz", 2, 1.7976931348623157e308},
        {"dsp.max_block_size", "Max Block Size", "samples", 2, 1.7976931348623157e308},
        {"dsp.running", "DSP Running", "", 0, 1},
    };
    for (const auto& c : cases) {
        const TIConstCaptureParam* param = Find(c.id);
        ASSERT_NE(param, nullptr) << c.id;
        EXPECT_STREQ(param->GetInfo().GetName(), c.name);
        // A description without a unit may return null, which is treated as an empty text because
        // both mean that no unit is shown.
        EXPECT_STREQ(param->GetInfo().GetUnit() != nullptr ? param->GetInfo().GetUnit() : "", c.unit);
        EXPECT_EQ(param->GetInfo().GetType(), c.type);
        EXPECT_EQ(param->GetInfo().GetMax(), c.max);
    }
    EXPECT_EQ(Find("dsp.transport.playing"), nullptr) << "the engine has no transport";

    const TIConstCaptureParam* mirror = Find("dsp.sample_rate");
    // This call fires the change event, and still the mirror holds its starting 0 until the tick.
    // Readers of the model therefore see changes at tick time, not in the middle of the setter.
    rate.SetValue(48000);
    EXPECT_EQ(mirror->GetValue(), 0) << "the skin sees it at the tick";
    timers.Tick();
    EXPECT_EQ(mirror->GetValue(), 48000);
}

TEST_F(PluginSkinObjectsTest, MIDIObjectsAreNamedAfterTheirParametersAndSettingsWithoutAParameterAreLeftOut)
{
    // Three input settings, two input parameters: the third setting has no name to take.
    Plugin::CMIDIController controller(3, 0);
    Tessik::CoreUtilities::TCollection<Tessik::DataModel::Objects::CCaptureParam, TICaptureParam> inputs(2);
    using Tessik::DataModel::Objects::CCaptureParam;
    // The arguments after the type are minimum, maximum and default, then name and unit. The cast
    // to a reference throws if the collection held another class.
    dynamic_cast<CCaptureParam&>(inputs.Get(0))
        .GetWritableInfo()
        .CopyFrom(Tessik::DataModel::Objects::CParamInfo(2, 20, 20000, 1000, "Gain", "Hz"));
    dynamic_cast<CCaptureParam&>(inputs.Get(1))
        .GetWritableInfo()
        .CopyFrom(Tessik::DataModel::Objects::CParamInfo(2, 0, 1, 0, "Mix"));
    connections.midiController = &controller;
    connections.inputParams = &inputs;
    const CIdentifiers noMidi({"dsp.sample_rate"});
    {
        // A model of its own in a short scope, so its mirrors are gone before the unfiltered model
        // is built on the same sources.
        CSkinModel filtered(&timers, nullptr);
        Plugin::ExposePluginObjects(connections, filtered, &noMidi, nullptr, nullptr, nullptr, nullptr, false);
        EXPECT_NE(filtered.GetExposedObjects().GetObject("midi.last_message"), nullptr) << "whatever the filter says";
        EXPECT_EQ(
            Tessik::AppEngine::LookupObject<TIConstCaptureParam>(filtered.GetExposedObjects(), "midi.input0.cc", false),
            nullptr);
    }
    // After the controller and the parameters it mirrors, so that it goes first.
    CSkinModel full(&timers, nullptr);
    auto find = [&full](const char* id) {
        return Tessik::AppEngine::LookupObject<TIConstCaptureParam>(full.GetExposedObjects(), id, false);
    };
    Plugin::ExposePluginObjects(connections, full, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    // Names are the parameter's name plus a suffix. The limits of "min" come from the parameter,
    // here 20 to 20000 with default 1000 in Hz, while channel and controller have fixed ranges. An
    // input channel begins at 0, the channel of the last message at 1.
    const struct
    {
        const char* id;
        const char* name;
        double min, max, defaultValue;
        const char* unit;
    } cases[] = {
        {"midi.input0.channel", "Gain Channel", 0, 16, 0, ""},  {"midi.input0.cc", "Gain CC", 0, 127, 65, ""},
        {"midi.input0.min", "Gain min", 20, 20000, 1000, "Hz"}, {"midi.input1.enabled", "Mix Enabled", 0, 1, 0, ""},
        {"midi.last_message.channel", "Channel", 1, 16, 1, ""},
    };
    for (const auto& c : cases) {
        const TIConstCaptureParam* param = find(c.id);
        ASSERT_NE(param, nullptr) << c.id;
        EXPECT_STREQ(param->GetInfo().GetName(), c.name);
        EXPECT_EQ(param->GetInfo().GetMin(), c.min) << c.id;
        EXPECT_EQ(param->GetInfo().GetMax(), c.max) << c.id;
        EXPECT_EQ(param->GetInfo().GetDefault(), c.defaultValue) << c.id;
        EXPECT_STREQ(param->GetInfo().GetUnit() != nullptr ? param->GetInfo().GetUnit() : "", c.unit) << c.id;
    }
    // The controller has this setting, but with two parameters there is no name for index 2, so it
    // is skipped and does not become a nameless object.
    EXPECT_EQ(find("midi.input2.channel"), nullptr);
    // The text comes as an array the caller has to free, hence the owning pointer. The default 0
    // of a switch reads "Off".
    std::unique_ptr<char[]> text(find("midi.input1.enabled")->GetValueAsText());
    EXPECT_STREQ(text.get(), "Off");
}

// Counts both as a command and as a listener, so an edit is seen whichever of the two interfaces
// the objects call.
struct CEditCount : Core::ICommand, Core::INotify
{
    void Execute() override { ++count; }
    void Notify() override { ++count; }
    int count = 0;
};
// A command that is no listener: the objects run it through a listener of their own.
struct CPlainEditCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// Presents a fixed array of pointers as a list. It does not own the entries, checks no index and
// leaves the slots unset at first, so each one must be filled before the list is read.
template <class Info, int N>
struct CDescriptions : Tessik::Containers::IConstVector<Info>
{
    int GetCount() const override { return N; }
    const Info& Get(int i) const override { return *items[i]; }
    const Info* items[N];
};

// Gives null when the identifier is missing and also when the object does not offer the type asked
// for. The second case is how the tests tell a read-only object from a writable one.
template <class T>
T* FindIn(CSkinModel& model, const char* id)
{
    return Tessik::AppEngine::LookupObject<T>(model.GetExposedObjects(), id, false);
}

TEST_F(PluginSkinObjectsTest, StringsCurvesAndPropertiesAreMirroredAndAReadOnlyPropertyHasAWritableTwin)
{
    namespace Objects = Tessik::DataModel::Objects;
    // Shared by the string, curve and property sources, and declared ahead of them so that it
    // outlives them all.
    Tessik::System::CCriticalSection lock;
    const Objects::CStringInfo title("Title", nullptr, "hello");
    CDescriptions<Objects::IConstStringInfo, 1> stringInfos;
    stringInfos.items[0] = &title;
    Plugin::CStringInputFactories strings(stringInfos, &lock);

    Tessik::Math::CConstantFunction flat(1.0);
    Plugin::CCurveOutputFactories::Factory curve;
    curve.SetInfo(Objects::CCurveInfo("Spectrum"));
    curve.SetSharedLock(&lock);
    curve.AdoptOutputValue(&flat);
    struct CMirroredCurves
        : Tessik::Containers::IConstVector<
              Tessik::DataModel::TIConstCaptureObjectFactory<const Tessik::Math::IFunction&, Objects::IConstCurveInfo>>
    {
        // A list of exactly one factory; Get ignores the index and dereferences the pointer, which
        // therefore has to be set before the objects are exposed.
        int GetCount() const override { return 1; }
        const Tessik::DataModel::TIConstCaptureObjectFactory<const Tessik::Math::IFunction&, Objects::IConstCurveInfo>&
        Get(int) const override
        {
            return *item;
        }
        const Plugin::CCurveOutputFactories::Factory* item = nullptr;
    } curves;
    curves.item = &curve;

    Tessik::DataModel::Objects::CMTSharedMetadata readOnly;
    // The default of this parameter is 1. Metadata with this entry is what marks the third
    // property as read-only; the plain ones have none.
    readOnly.AddConstParam("read_only", Objects::CParamInfo(0, 0, 1, 1, "read_only"));
    Objects::CCustomPropertyInfo plain("Plain"), locked("Locked");
    locked.SetMetadata(&readOnly);
    CDescriptions<Objects::IConstCustomPropertyInfo, 3> propertyInfos;
    // Indices 0 and 1 share the plain description and index 2 is the locked one, so the two kinds
    // can be compared within one list.
    propertyInfos.items[0] = &plain;
    propertyInfos.items[1] = &plain;
    propertyInfos.items[2] = &locked;
    Plugin::CCustomPropertyInputFactories properties(propertyInfos, &lock);

    connections.inputStrings = &strings;
    connections.outputCurves = &curves;
    connections.inputCustomProperties = &properties;
    CEditCount edits;
    CPlainEditCount plainEdits;
    // After the sources it mirrors, so that it goes first.
    CSkinModel skin(&timers, nullptr);
    // Receives both counters: one can listen by itself, the other is just a command. Later both
    // must have counted the same number of edits.
    Plugin::ExposePluginObjects(connections, skin, nullptr, &edits, &plainEdits, nullptr, nullptr, false);

    auto* text = FindIn<Objects::TICaptureString>(skin, "dsp.input_string0");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetValue(), "hello");
    // The edit goes the other way from a mirror update: it reaches the source at once, which is
    // checked before any tick has run.
    text->SetValue("typed");
    std::unique_ptr<char[]> written(strings.Get(0).GetValueAsText());
    EXPECT_STREQ(written.get(), "typed") << "written through to the plug-in";
    // The edit counters are checked after this tick, and at least one call is demanded, since the
    // exact number is not part of the rule.
    timers.Tick();
    EXPECT_GE(edits.count, 1) << "a persistent input is an edit";
    EXPECT_EQ(plainEdits.count, edits.count) << "a plain command hears of the edits too";

    EXPECT_NE(FindIn<Objects::TIConstCaptureCurve>(skin, "dsp.output_curve0"), nullptr);
    // Same identifier as above but the writable type: the object exists and refuses it.
    EXPECT_EQ(FindIn<Objects::TICaptureCurve>(skin, "dsp.output_curve0"), nullptr) << "outputs are read-only";
    EXPECT_EQ(FindIn<Objects::TIConstCaptureCurve>(skin, "dsp.input_curve0"), nullptr) << "no list, no object";

    // A writable property needs no twin, so the ".rw" name is absent for index 0. For index 2 the
    // plain name is read-only and the twin under ".rw" accepts writes.
    EXPECT_NE(FindIn<Objects::TICaptureCustomProperty>(skin, "dsp.input_property0"), nullptr);
    EXPECT_EQ(FindIn<Objects::TICaptureCustomProperty>(skin, "dsp.input_property0.rw"), nullptr);
    EXPECT_NE(FindIn<Objects::TIConstCaptureCustomProperty>(skin, "dsp.input_property2"), nullptr);
    EXPECT_EQ(FindIn<Objects::TICaptureCustomProperty>(skin, "dsp.input_property2"), nullptr);
    EXPECT_NE(FindIn<Objects::TICaptureCustomProperty>(skin, "dsp.input_property2.rw"), nullptr);
    // Each family gets a writable switch under the object's identifier plus ".paused", for the
    // read-only objects as well.
    for (const char* id : {"dsp.input_string0.paused", "dsp.output_curve0.paused", "dsp.input_property2.paused"})
        EXPECT_NE(FindIn<TICaptureParam>(skin, id), nullptr) << id;
    EXPECT_EQ(FindIn<TICaptureParam>(skin, "dsp.input_property2.rw.paused"), nullptr)
        << "the switch is named after the plain identifier";
}

// Counts how often a state is requested. The new object is returned without keeping a pointer to
// it, so the caller has to take it over.
class CStateFactory : public Plugin::ICustomPropertyFactory
{
public:
    Tessik::DataModel::Objects::TICaptureCustomProperty* CreateCustomPropertyValue() override
    {
        ++made;
        return new Tessik::DataModel::Objects::CCaptureCustomProperty();
    }
    int made = 0;
};

TEST_F(PluginSkinObjectsTest, TheDSPStateIsMadeOnlyForASkinThatUsesItAndTheControllersObjectsGoUnderItsName)
{
    CStateFactory state;
    connections.customPropertyFactory = &state;
    Plugin::CMIDIController controller(0, 0);
    connections.midiController = &controller;
    Tessik::DataModel::Objects::CMTSharedMetadata controllerObjects;
    // Offered by the controller as "locked" and found in the model as "dsp.controller.locked". The
    // prefix is fixed and does not come from the name "MIDIController" in the description.
    controllerObjects.AddParam("locked", Tessik::DataModel::Objects::CParamInfo(0, 0, 1, 0, "locked"));
    Tessik::DataModel::CObjectInfo controllerInfo("MIDIController");
    controllerInfo.SetMetadata(&controllerObjects);
    connections.midiControllerInfo = &controllerInfo;

    const CIdentifiers neither({"dsp.sample_rate"});
    CSkinModel skin(&timers, nullptr);
    Plugin::ExposePluginObjects(connections, skin, &neither, nullptr, nullptr, nullptr, nullptr, false);
    // Checked before the unfiltered model is built: leaving out the state must also avoid creating
    // it, not merely hide it.
    EXPECT_EQ(state.made, 0);
    EXPECT_EQ(FindIn<TICaptureParam>(skin, "dsp.controller.locked"), nullptr);

    CSkinModel full(&timers, nullptr);
    Plugin::ExposePluginObjects(connections, full, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    // One model that uses the state makes exactly one.
    EXPECT_EQ(state.made, 1);
    EXPECT_NE(FindIn<Tessik::DataModel::Objects::TICaptureCustomProperty>(full, "dsp.state"), nullptr);
    TICaptureParam* locked = FindIn<TICaptureParam>(full, "dsp.controller.locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_STREQ(locked->GetInfo().GetName(), "locked");
}

} // namespace

namespace {

using CPolledTransport = Tessik::Testing::CStillTransport;

// Returns its own transport, public so that a test can move the position directly and without any
// event.
class CEngineWithTransport : public Plugin::IAudioEngineControl
{
public:
    bool IsRunning() const override { return true; }
    void SetRunning(bool) override {}
    Core::IEventProvider& GetRunningChangedEvent() override { return m_changed; }
    Plugin::ITransportControl* GetTransportControl() override { return &transport; }
    CPolledTransport transport;

private:
    Core::CEventProvider m_changed;
};

// Load values with no way to announce a change, so whoever shows them has to ask again on each
// tick.
class CPolledMeter : public Plugin::ICpuMeter
{
public:
    double GetLoad() const override { return load; }
    double GetMaxLoad() const override { return maxLoad; }
    double load = 0;
    double maxLoad = 0;
};

TEST_F(PluginSkinObjectsTest, TheIOConfigurationsAreNamedWithTheirChannelsAndLoadAndPositionAreReadOnEveryTick)
{
    Tessik::Audio::DSP::CProcessInfo io(2, 2);
    auto& alternatives = io.GetIOConfigurationsCollection();
    alternatives.Resize(2);
    alternatives.GetElement(0) = Tessik::Audio::DSP::CIOConfiguration(2, 2, "Stereo");
    // Has no name, to check that its text is then made from the channel counts alone.
    alternatives.GetElement(1) = Tessik::Audio::DSP::CIOConfiguration(1, 2, nullptr);
    // -1 is the automatic choice, which lies below the first valid index.
    TValue<int> selected(-1);
    CPolledMeter meter;
    CEngineWithTransport engineWithTransport;
    connections.ioConfigurations = &io;
    connections.selectedIOConfig = &selected;
    connections.cpuMeter = &meter;
    connections.engineControl = &engineWithTransport;
    // After the objects it mirrors, so that it goes first.
    CSkinModel skin(&timers, nullptr);
    Plugin::ExposePluginObjects(connections, skin, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    const auto find = [&skin](const char* id) { return FindIn<TIConstCaptureParam>(skin, id); };

    const TIConstCaptureParam* configuration = find("dsp.audio_io_configuration");
    ASSERT_NE(configuration, nullptr);
    // The range follows the list: from -1 for the automatic choice up to the last index, so two
    // configurations give 1.
    EXPECT_EQ(configuration->GetInfo().GetMin(), -1);
    EXPECT_EQ(configuration->GetInfo().GetMax(), 1);
    // A named configuration puts its channels in brackets after the name. Without a name the
    // channels stand alone, with no brackets.
    const struct
    {
        double value;
        const char* text;
    } texts[] = {{-1, "Auto"}, {0, "Stereo (2 in-2 out)"}, {1, "1 in-2 out"}};
    const auto* converter = configuration->GetInfo().GetValueToText();
    ASSERT_NE(converter, nullptr);
    for (const auto& c : texts) {
        char* text = nullptr;
        Core::CCharString written;
        // The converter hands back a buffer, and Adopt takes it over so that it is released with
        // the string.
        written.Adopt(converter->ValueToText(c.value, text));
        EXPECT_STREQ(written.GetCString(), c.text) << c.value;
    }

    // These change without an event: the tick reads them. The sample rate announces its changes, so a
    // change it did not announce stays unseen.
    meter.load = 0.5;
    meter.maxLoad = 0.75;
    engineWithTransport.transport.position = 44100;
    rate.value = 96000;
    // The first three are polled and must show the new values after the tick. The sample rate is
    // expected to stay 0 although its source now holds 96000, because the field was written past
    // SetValue and no event was fired.
    const struct
    {
        const char* id;
        double value;
    } polled[] = {{"dsp.load", 0.5}, {"dsp.max_load", 0.75}, {"dsp.transport.position", 44100}, {"dsp.sample_rate", 0}};
    for (const auto& c : polled) {
        ASSERT_NE(find(c.id), nullptr) << c.id;
        // Nothing may arrive before the tick, not even for the polled values.
        EXPECT_EQ(find(c.id)->GetValue(), 0) << c.id << " before the tick";
    }
    timers.Tick();
    for (const auto& c : polled)
        EXPECT_EQ(find(c.id)->GetValue(), c.value) << c.id;
    // A second round proves that polling goes on and was not a single read at the start. The load
    // of 1.25 also has to come through without being cut to 1.
    meter.load = 1.25;
    engineWithTransport.transport.position = 88200;
    timers.Tick();
    EXPECT_EQ(find("dsp.load")->GetValue(), 1.25);
    EXPECT_EQ(find("dsp.transport.position")->GetValue(), 88200);
}

} // namespace
