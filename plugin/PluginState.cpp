/*
 * Writes and restores the state of a plug-in instance as one keyed stream: preset identity, MIDI
 * settings, input lists, the filter's DSP state, output metadata, model and GUI. The context
 * attribute selects the parts, and a persistency policy decides item by item. All input lists
 * share one serializer template, whose Items argument knows how a single value is written, read
 * and reset. DeSerialize holds the state lock throughout, brackets the inputs with BeginCapture
 * and EndCapture, and takes the hand-over lock for MIDI settings, inputs and DSP state. Keys must
 * match between Serialize and DeSerialize.
 */
#include "plugin/PluginState.h"

#include "datamodel/proxies/SharedMetadata.h"
#include "plugin/PluginGUI.h"

#include "core/CStringUtils.h"
#include "core/CharString.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "core/LimitToRange.h"
#include "core/Lock.h"
#include "core/RootPaths.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/EmptyDataObject.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ObjectsValues.h"
#include "datamodel/ReferenceObject.h"
#include "dsp/IOConfiguration.h"
#include "serialization/ContainerSerializers.h"
#include "serialization/NamedAttributes.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace Tessik::Audio::Plugin {

using Containers::IConstNamedAttributes;
using DataModel::CDataModelPersistencyPolicy;
using DataModel::CMetadataItems;
using DataModel::IConstObjectInfo;
using Serialization::CPresenceTracker;
using Serialization::IDeSerialize;
using Serialization::IReadDataStream;
using Serialization::ISerialize;
using Serialization::IWriteDataStream;
using Serialization::ReadObjectOrEmpty;

namespace {

// DeSerialize compares the stored number to tell older states apart: below 3 the string, curve,
// surface and custom property lists go to their defaults, below 4 the DSP state is not read.
constexpr std::int32_t kStateVersion = 4;

const DataModel::IDataModelPersistencyPolicy& Policy()
{
    return CDataModelPersistencyPolicy::GetInstance();
}

const char* AttributeOf(const IConstNamedAttributes* attributes, const char* name)
{
    return attributes != nullptr ? attributes->GetValue(name) : nullptr;
}

bool IsContext(const IConstNamedAttributes* attributes, const char* context)
{
    return Core::StrEquals(AttributeOf(attributes, "ApplicativeContext"), context);
}

// ItemKey("p", 3) gives "p3". The number is the item's position, so changing the order of a
// plug-in's inputs makes stored values land on other inputs.
std::string ItemKey(const char* prefix, int index)
{
    // Appended, not "prefix + string": g++ 12 takes that form's insert for an overflow once inlined.
    std::string key(prefix);
    key += std::to_string(index);
    return key;
}

// An item's metadata goes under its key followed by ".meta", as far as the policy lets it.
bool WriteItemMetadata(IWriteDataStream& stream, const char* key, const IConstObjectInfo& description)
{
    const CMetadataItems items(&description);
    // An item without metadata has nothing to write, which counts as success.
    if (items.GetMetadata() == nullptr)
        return true;
    const Serialization::Detail::CMetadataValues values(*items.GetMetadata(), &Policy(), stream.GetAttributes());
    // When the policy lets no value through, no empty ".meta" object is written.
    if (values.Names<Serialization::IValueSerialize>().empty())
        return true;
    return stream.WriteObject(Serialization::Detail::MetaName(key).GetCString(), values);
}

// Reads the item's metadata, then answers whether the policy lets the item be restored.
bool ReadItemMetadata(IReadDataStream& stream, const char* key, const IConstObjectInfo& description)
{
    const CMetadataItems items(&description);
    if (items.GetMetadata() != nullptr) {
        Serialization::Detail::CMetadataValues values(*items.GetMetadata(), &Policy(), stream.GetAttributes());
        stream.ReadObject(Serialization::Detail::MetaName(key).GetCString(), values);
    }
    // Asked last, so that the description handed to the policy already carries the metadata just
    // read.
    return Policy().IsRestorable(stream.GetAttributes(), &description);
}

// A restored number outside the description's range would reach the filter: it is limited to the range, and one
// that is not finite takes the default. Either is reported to the plug-in's log.
double RestoredValue(double value, const DataModel::Objects::IConstParamInfo& info, Core::IMessageLog& log)
{
    char text[256];
    // Tested before the limiting, because a NaN compares false with both bounds. An infinity also
    // takes the default, not the nearest bound.
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "The restored value of '%s' is not a number: its default is used",
                      info.GetName());
        log.LogMessage(Core::IMessageLog::Warning, text, 0);
        return info.GetDefault();
    }
    // With a range of 0 to 100, a restored 130 becomes 100 and is reported, while 40 comes back
    // unchanged and without a report.
    const double limited = Math::LimitToRange(value, info.GetMin(), info.GetMax());
    if (limited == value)
        return value;
    // The smaller bound is named first even for a description whose minimum lies above its
    // maximum.
    std::snprintf(text, sizeof text, "The restored value %g of '%s' lies outside %g to %g: it is limited to the range",
                  value, info.GetName(), std::fmin(info.GetMin(), info.GetMax()),
                  std::fmax(info.GetMin(), info.GetMax()));
    log.LogMessage(Core::IMessageLog::Warning, text, 0);
    return limited;
}

// The MIDI setting records as a vector of stream objects, items "setting0", "setting1", ...
template <class V>
class CSettingItems
{
public:
    explicit CSettingItems(V& settings) : m_settings(settings) {}
    int GetCount() const { return m_settings.GetCount(); }
    // The constness of V decides the constness of the item, so one template serves writer and
    // reader. The reference cast throws std::bad_cast for a record that is not serializable.
    auto& operator[](int index) const
    {
        using Item =
            std::conditional_t<std::is_const_v<V>, const Serialization::ISerializable, Serialization::ISerializable>;
        return dynamic_cast<Item&>(m_settings.Get(index));
    }

private:
    // Only a reference: the settings must outlive this adapter and the writer or reader built on
    // it.
    V& m_settings;
};

// Wraps the records so that they can be passed to WriteObject as one object. It is built as a
// temporary for that single call.
class CSettingsWriter : public virtual ISerialize
{
public:
    explicit CSettingsWriter(const IConstMIDICCSettings& settings) : m_items(settings) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        return Serialization::TVectorSerializer<CSettingItems<const IConstMIDICCSettings>>(m_items, "setting")
            .Serialize(stream);
    }

private:
    CSettingItems<const IConstMIDICCSettings> m_items;
};

// Fills the existing records; the stored count is not read.
class CSettingsReader : public virtual IDeSerialize
{
public:
    explicit CSettingsReader(IMIDICCSettings& settings) : m_items(settings) {}
    bool DeSerialize(IReadDataStream& stream) override
    {
        return Serialization::TVectorDeSerializer<CSettingItems<IMIDICCSettings>>(m_items, "setting")
            .DeSerialize(stream);
    }

private:
    CSettingItems<IMIDICCSettings> m_items;
};

// One input list: "count", then per item its metadata and its value under prefix + i, each as far as the
// persistency policy lets it. A value that is missing or does not read is the default in a full restore
// and unchanged in an incremental one. Items says how one value is written, read and reset.
template <class Items>
class TInputListSerializer : public virtual Serialization::ISerializable
{
public:
    explicit TInputListSerializer(Items items) : m_items(items) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("count", m_items.GetCount());
        for (int i = 0; i < m_items.GetCount(); ++i) {
            const std::string key = ItemKey(Items::kPrefix, i);
            // The call stands before "&& ok", here and below, so that one failed item does not
            // keep the later ones from being written.
            ok = WriteItemMetadata(stream, key.c_str(), m_items.GetInfo(i)) && ok;
            // An item the policy leaves out keeps its number: without p1 the stream holds p0 and
            // p2, and p2 still meets the third input on reading.
            if (Policy().IsPersistent(stream.GetAttributes(), &m_items.GetInfo(i)))
                ok = m_items.Write(stream, key.c_str(), i) && ok;
        }
        return ok;
    }

    bool DeSerialize(IReadDataStream& stream) override
    {
        std::int32_t count = 0;
        // The count only shows whether the list was stored; the loop runs over the inputs that
        // exist now. With 3 stored values and 5 inputs, a full restore gives p3 and p4 their
        // defaults, and stored items beyond the last input are never asked for.
        const bool counted = stream.ReadInt("count", &count);
        for (int i = 0; i < m_items.GetCount(); ++i) {
            const std::string key = ItemKey(Items::kPrefix, i);
            // An item the policy does not let be restored keeps its present value; it is not set
            // to the default either.
            if (!ReadItemMetadata(stream, key.c_str(), m_items.GetInfo(i)))
                continue;
            if (!m_items.Read(stream, key.c_str(), i) && !stream.IsIncremental())
                m_items.SetDefault(i);
        }
        // A full restore without a count answers false, although the items have been handled by
        // then.
        return counted || stream.IsIncremental();
    }

private:
    mutable Items m_items;
};

// "inputParams": the host's input parameters, "Bypass" first, as plain values.
class CInputParamItems
{
public:
    static constexpr const char* kPrefix = "p";
    CInputParamItems(IHostParams& params, Core::IMessageLog& log) : m_params(&params), m_log(&log) {}
    int GetCount() const { return m_params->GetCount(); }
    const DataModel::Objects::IConstParamInfo& GetInfo(int i) const { return m_params->Get(i).GetInfo(); }
    bool Write(IWriteDataStream& stream, const char* key, int i) const
    {
        return stream.WriteDouble(key, m_params->Get(i).GetValue());
    }
    bool Read(IReadDataStream& stream, const char* key, int i)
    {
        double value = 0;
        if (!stream.ReadDouble(key, &value))
            return false;
        // A limited or replaced number still counts as read, so the list does not reset the
        // parameter on top of it.
        m_params->Get(i).SetValue(RestoredValue(value, GetInfo(i), *m_log));
        return true;
    }
    void SetDefault(int i) { m_params->Get(i).SetValue(GetInfo(i).GetDefault()); }

private:
    IHostParams* m_params;
    Core::IMessageLog* m_log;
};

// "inputStrings".
class CInputStringItems
{
public:
    static constexpr const char* kPrefix = "s";
    explicit CInputStringItems(CStringInputFactories& strings) : m_strings(&strings) {}
    int GetCount() const { return m_strings->GetCount(); }
    const DataModel::Objects::IConstStringInfo& GetInfo(int i) const { return m_strings->GetFactory(i).GetInfo(); }
    bool Write(IWriteDataStream& stream, const char* key, int i) const
    {
        // The created text is owned here and freed after writing. Null is written as an empty
        // string.
        const std::unique_ptr<char[]> text(m_strings->GetFactory(i).CreateValue());
        return stream.WriteString(key, text != nullptr ? text.get() : "");
    }
    bool Read(IReadDataStream& stream, const char* key, int i)
    {
        char* text = nullptr;
        if (!stream.ReadString(key, text))
            return false;
        // Takes over the array that ReadString allocated. A null text counts as read and sets an
        // empty string, not the default.
        const std::unique_ptr<char[]> owned(text);
        m_strings->GetFactory(i).SetValue(text != nullptr ? text : "");
        return true;
    }
    void SetDefault(int i) { m_strings->GetFactory(i).SetValue(GetInfo(i).GetDefault()); }

private:
    CStringInputFactories* m_strings;
};

// "inputCurves", "inputSurfaces", "inputCustomProperties": typed values under "obj" + i.
template <class Factories>
class TInputObjectItems
{
    using Factory = typename Factories::Factory;
    using Value = typename Factory::Mutable;

public:
    // Curves, surfaces and custom properties share this prefix; each list is stored in an object
    // of its own, so their keys do not meet.
    static constexpr const char* kPrefix = "obj";
    // Chosen at compile time: the self-hosting test, the creation hook and the delayed-load
    // watcher are compiled into the custom property list only.
    static constexpr bool kCustomProperties = std::is_same_v<Value, DataModel::Objects::IDynamicPropertyValue>;
    using CCreatedValueHook = CCustomPropertyValuePostCreateCallback;

    // created (custom properties only, may be null) connects every value the reader creates; watcher
    // (likewise) learns each value read, which may finish loading later.
    explicit TInputObjectItems(Factories& objects, CCreatedValueHook* created = nullptr,
                               CCustomPropertyHooks* watcher = nullptr)
        : m_objects(&objects), m_created(created), m_watcher(watcher)
    {
    }
    int GetCount() const { return m_objects->GetCount(); }
    const auto& GetInfo(int i) const { return m_objects->GetFactory(i).GetInfo(); }
    bool Write(IWriteDataStream& stream, const char* key, int i) const
    {
        // The plug-in itself is not part of its own state.
        if constexpr (kCustomProperties)
            if (CEditorLink::IsSelfHostingProperty(GetInfo(i)))
                return true;
        const std::unique_ptr<Value> value(m_objects->GetFactory(i).CreateValue());
        return stream.WriteObject(key, Serialization::CTypeSerializer(value.get()));
    }
    bool Read(IReadDataStream& stream, const char* key, int i)
    {
        Factory& object = m_objects->GetFactory(i);
        // Answering true keeps the list serializer from resetting a property that was never stored
        // to its default.
        if constexpr (kCustomProperties)
            if (CEditorLink::IsSelfHostingProperty(object.GetInfo()))
                return true;
        // The item is read twice. The first pass only finds out whether it is there, is marked
        // null or names a class; the second reads the value.
        Serialization::CTypeDeSerializerTester tester;
        stream.ReadObject(key, tester);
        // An incremental item without a class updates a copy of the current value; so does any restore of a
        // value that refers to something outside it.
        const bool update = tester.HasRun() && stream.IsIncremental() && !tester.HasNullFlag() && !tester.HasType();
        // Owns the copy of the current value when the stored item is to be applied to it.
        // Otherwise it stays null and the reader has to create the value.
        std::unique_ptr<Value> reused;
        if (update || Serialization::IsReferenceObject(&object.GetInfo()))
            reused.reset(object.CreateValue());
        Value* slot = reused.get();
        Serialization::TRuntimeDeSerializer<Value> reader;
        reader.SetTarget(&slot);
        if constexpr (kCustomProperties) {
            if (m_created != nullptr) {
                // Connected to this item's description before the read, because the hook runs on a
                // value while the reader creates it.
                m_created->Connect(&object.GetInfo());
                reader.SetInitCommand(m_created);
            }
        }
        const bool read = stream.ReadObject(key, reader);
        // The reader either fills the copy in place or puts an object of its own into slot. Only
        // the second case gets an owner here, so the copy is not deleted twice.
        const std::unique_ptr<Value> created(slot != reused.get() ? slot : nullptr);
        // The filter always gets a value: a stored "no value" counts as a value that did not read.
        if (!read || slot == nullptr) {
            // A full restore replaces the value by the default: whatever loaded later is not wanted.
            if constexpr (kCustomProperties)
                if (m_watcher != nullptr && !stream.IsIncremental())
                    m_watcher->WatchDelayedLoad(i, nullptr);
            // The list serializer then sets the default in a full restore and leaves the current
            // value in an incremental one.
            return false;
        }
        if constexpr (kCustomProperties)
            if (m_watcher != nullptr)
                m_watcher->WatchDelayedLoad(i, slot);
        // The value is still owned by reused or created, and both end with this call.
        object.SetValue(*slot);
        return true;
    }
    void SetDefault(int i) { SetDefault(m_objects->GetFactory(i)); }
    // Static and working on a factory alone, so that ResetInputObjectsToDefaults can use it
    // without building a list.
    static void SetDefault(Factory& object)
    {
        const auto* value = TInfoValue<std::remove_cvref_t<decltype(object.GetInfo())>>::Default(object.GetInfo());
        // A description without a default value leaves the object as it is.
        if (value != nullptr)
            object.SetValue(*value);
    }

private:
    Factories* m_objects;
    CCreatedValueHook* m_created;
    CCustomPropertyHooks* m_watcher;
};

using CInputParamsSerializer = TInputListSerializer<CInputParamItems>;
using CInputStringsSerializer = TInputListSerializer<CInputStringItems>;
template <class Factories>
using TInputObjectsSerializer = TInputListSerializer<TInputObjectItems<Factories>>;

// Lets the compiler deduce the factory type. The two hooks stay null for writing and for curves
// and surfaces; only the restore of custom properties passes them.
template <class Factories>
TInputObjectsSerializer<Factories>
ObjectsSerializer(Factories& objects, typename TInputObjectItems<Factories>::CCreatedValueHook* created = nullptr,
                  CCustomPropertyHooks* watcher = nullptr)
{
    return TInputObjectsSerializer<Factories>(TInputObjectItems<Factories>(objects, created, watcher));
}

// "outputParams": the metadata of each output parameter, no values.
class COutputParamsMetadataSerializer : public virtual Serialization::ISerializable
{
public:
    explicit COutputParamsMetadataSerializer(const IConstHostParams& params) : m_params(params) {}

    bool Serialize(IWriteDataStream& stream) const override
    {
        bool ok = true;
        for (int i = 0; i < m_params.GetCount(); ++i)
            ok = WriteItemMetadata(stream, ItemKey("p", i).c_str(), m_params.Get(i).GetInfo()) && ok;
        return ok;
    }

    bool DeSerialize(IReadDataStream& stream) override
    {
        // The policy's answer is dropped, since no value follows the metadata.
        for (int i = 0; i < m_params.GetCount(); ++i)
            ReadItemMetadata(stream, ItemKey("p", i).c_str(), m_params.Get(i).GetInfo());
        return true;
    }

private:
    const IConstHostParams& m_params;
};

// Visits each input once through its capture interface, the host parameters last. DeSerialize runs
// it twice, first to begin and then to end the captures, so both passes must cover the same
// inputs. Null params means there are no host inputs.
template <class F>
void ForEachInputCapture(IHostParams* params, CStringInputFactories& strings, CCurveInputFactories& curves,
                         CSurfaceInputFactories& surfaces, CCustomPropertyInputFactories& properties, F use)
{
    auto all = [&](auto& factories) {
        for (int i = 0; i < factories.GetCount(); ++i)
            use(static_cast<Core::ICapture&>(factories.GetFactory(i)));
    };
    all(strings);
    all(curves);
    all(surfaces);
    all(properties);
    for (int i = 0; params != nullptr && i < params->GetCount(); ++i)
        use(static_cast<Core::ICapture&>(params->Get(i)));
}

} // namespace

CPluginState::CPluginState(const CPluginCoreObjects& core, CEditorLink& editor, IPresetIdentity& presetIdentity)
    : m_core(core), m_editor(editor), m_presetIdentity(presetIdentity),
      m_dspStateObject(core.filter->GetDSPStateObject())
{
    // Gives the MIDI settings a "locked" entry in a description of their own, so that the
    // persistency policy can be asked about them in the same way as about an input.
    DataModel::Objects::CMTSharedMetadata metadata;
    const DataModel::Objects::CParamInfo locked(0, 0.0, 1.0, 0.0, "locked");
    metadata.AddParam("locked", locked);
    m_midiControllerInfo.SetMetadata(&metadata);
    m_midiControllerInfo.SetName("MIDIController");
}

bool CPluginState::IsStateDocument(const IReadDataStream& stream)
{
    const auto* xml = dynamic_cast<const Serialization::CXmlBaseDataObject*>(&stream);
    // A stream that is not XML has no element to judge by and passes.
    if (xml == nullptr)
        return true;
    const tinyxml2::XMLElement* element = xml->GetElement();
    if (element == nullptr)
        return false;
    // The root names a document; a state kept inside another document (the clipboard's) is an object element
    // named by its key there.
    const bool documentRoot = element->Parent() == nullptr || element->Parent()->ToDocument() != nullptr;
    // A root named "Preset" is accepted and a root with any other name refused. The same element
    // nested inside another document passes whatever its name.
    return !documentRoot || Core::StrEquals(element->Name(), "Preset");
}

// With state serialization switched off nothing is written and the answer is still true, so
// SavePreset goes on to save its file.
bool CPluginState::SerializeIfEnabled(IWriteDataStream& stream) const
{
    return !m_core.description.GetOptions().stateSerialization || Serialize(stream);
}

bool CPluginState::Serialize(IWriteDataStream& stream) const
{
    const CEditorLink& editor = m_editor;
    CMIDIDefaults& defaults = m_core.midiDefaults;
    CInputHandOver& inputs = m_core.handOver;
    const IConstNamedAttributes* attributes = stream.GetAttributes();
    const bool preset = IsContext(attributes, "Preset");
    const bool init = IsContext(attributes, "Init");

    bool ok = stream.WriteInt("version", kStateVersion);
    // Left out of "Preset" and "Init" states; DeSerialize does not look for it in either.
    if (m_core.description.GetOptions().selectableIOConfiguration && !preset && !init)
        stream.WriteInt("selectedIOConfig", m_core.audio.selectedIOConfig.GetValue());
    // An "Init" state carries the identity as well, but DeSerialize does not restore it from one.
    if (!preset)
        ok = m_presetIdentity.WriteIdentity(stream) && ok;

    {
        // The MIDI settings change under the hand-over lock when a state is restored on another thread.
        Core::CLockGuard handOver(inputs.GetLock());
        const CMIDIController& midi = m_core.midiMapping.GetController();
        // Written whether or not the settings follow, so that the lock on them can be stored even
        // when they are not.
        WriteItemMetadata(stream, "MIDIController", m_midiControllerInfo);
        if (Policy().IsPersistent(attributes, &m_midiControllerInfo)) {
            ok = stream.WriteBool("MIDIInputDefault", defaults.GetInputDefault().GetValue()) && ok;
            // The records are stored only when they differ from the defaults by choice. With the
            // flag set, a restore takes them from the plug-in's static settings.
            if (!defaults.GetInputDefault().GetValue()) {
                ok = stream.WriteObject("MIDIInputSettings", CSettingsWriter(midi.GetInputCCSettings())) && ok;
                ok = stream.WriteBool("midiOutForInputParamsEnabled", midi.IsMidiOutForInputParamsEnabled()) && ok;
            }
            ok = stream.WriteBool("MIDIOutputDefault", defaults.GetOutputDefault().GetValue()) && ok;
            if (!defaults.GetOutputDefault().GetValue())
                ok = stream.WriteObject("MIDIOutputSettings", CSettingsWriter(midi.GetOutputCCSettings())) && ok;
        }
        // Kept out of presets, so that loading one cannot change which MIDI messages select
        // presets.
        if (!preset) {
            stream.WriteInt("MIDIProgramChangeChannel", defaults.GetProgramChangeChannel().GetValue());
            stream.WriteObject("MIDINextPresetSetting", dynamic_cast<const ISerialize&>(midi.GetNextPresetTrigger()));
            stream.WriteObject("MIDIPrevPresetSetting",
                               dynamic_cast<const ISerialize&>(midi.GetPreviousPresetTrigger()));
        }

        if (inputs.GetHostInputs() != nullptr && inputs.GetHostInputs()->GetCount() > 0)
            ok =
                stream.WriteObject("inputParams",
                                   CInputParamsSerializer(CInputParamItems(*inputs.GetHostInputs(), m_core.reports))) &&
                ok;
        if (inputs.GetStrings().GetCount() > 0)
            ok = stream.WriteObject("inputStrings", CInputStringsSerializer(CInputStringItems(inputs.GetStrings()))) &&
                 ok;
        if (inputs.GetCurves().GetCount() > 0)
            ok = stream.WriteObject("inputCurves", ObjectsSerializer(inputs.GetCurves())) && ok;
        if (inputs.GetSurfaces().GetCount() > 0)
            ok = stream.WriteObject("inputSurfaces", ObjectsSerializer(inputs.GetSurfaces())) && ok;
        if (inputs.GetCustomProperties().GetCount() > 0)
            ok = stream.WriteObject("inputCustomProperties", ObjectsSerializer(inputs.GetCustomProperties())) && ok;
        if (m_dspStateObject != nullptr && m_core.block.hasDSPState) {
            // Taken inside the hand-over lock, in the same order as in DeSerialize; the reverse
            // order in either could deadlock.
            Core::CLockGuard dspState(m_core.block.dspStateLock);
            ok = stream.WriteObject("internalDSPState", *m_dspStateObject) && ok;
        }
        if (editor.GetHostOutputs() != nullptr && editor.GetHostOutputs()->GetCount() > 0)
            ok = stream.WriteObject("outputParams", COutputParamsMetadataSerializer(*editor.GetHostOutputs())) && ok;
    }
    // Model and GUI are written after the hand-over lock has been released.
    ok = stream.WriteObject("model", editor.GetModel()) && ok;
    // The cast gives null both without a GUI and for a GUI that cannot be serialized; neither
    // makes the state fail.
    if (auto* gui = dynamic_cast<const Serialization::ISerializable*>(editor.GetGUI()))
        ok = stream.WriteObject("GUI", *gui) && ok;
    return ok;
}

// Entries that are absent or unreadable do not fail the restore; only a document that is no state
// answers false, and it does so before the lock is taken or anything is changed.
bool CPluginState::DeSerialize(IReadDataStream& stream)
{
    CEditorLink& editor = m_editor;
    CInputHandOver& inputs = m_core.handOver;
    // Another document handed over as a state (wrong root) changes nothing.
    if (!IsStateDocument(stream))
        return false;
    const IConstNamedAttributes* attributes = stream.GetAttributes();
    const bool preset = IsContext(attributes, "Preset");
    const bool init = IsContext(attributes, "Init");
    const bool incremental = stream.IsIncremental();
    // With this attribute the stored MIDI defaults, records, channel and triggers are passed over,
    // and the instance keeps its own.
    const bool hostLocked = Core::StrEquals(AttributeOf(attributes, "host_controller_locked"), "true");

    // Recursive, because a preset load already holds it when it arrives here.
    const std::lock_guard<std::recursive_mutex> load(m_lock);
    m_loading = true;
    m_core.midiMapping.ResetLastValues();
    if (editor.GetGUI() != nullptr)
        editor.GetGUI()->BeginStateLoad();
    // Off until each part has been read, so the model does not react to a half-restored state.
    editor.GetModel().Enable(false);

    // A full state without a number counts as 0, older than all version tests below. An
    // incremental one need not carry it, which is why those tests let incremental streams through.
    std::int32_t version = 0;
    stream.ReadInt("version", &version);
    bool dspStateRead = false;

    const DSP::IProcessInfo* processInfo = m_core.filter->GetDefaultIOConfiguration();
    if (m_core.description.GetOptions().selectableIOConfiguration && !preset && !init) {
        const int current = m_core.audio.selectedIOConfig.GetValue();
        // Without a stored entry a full restore selects -1 and an incremental one keeps the
        // current configuration.
        std::int32_t selected = incremental ? current : -1;
        stream.ReadInt("selectedIOConfig", &selected);
        const int configurations = processInfo != nullptr ? processInfo->GetIOConfigurations().GetCount() : 0;
        // With 3 configurations -1 to 2 are accepted. Any other number is ignored and the current
        // choice stays; an unchanged number is not set again.
        if (selected != current && selected >= -1 && selected < configurations)
            m_core.audio.selectedIOConfig.SetValue(selected);
    }

    // Each capture begun here is ended near the bottom of this method, so no return may be added
    // in between.
    ForEachInputCapture(inputs.GetHostInputs(), inputs.GetStrings(), inputs.GetCurves(), inputs.GetSurfaces(),
                        inputs.GetCustomProperties(), [](Core::ICapture& capture) { capture.BeginCapture(); });

    // Done before the hand-over lock is taken, since RestoreIdentity takes the presets' lock and
    // notifies listeners.
    if (!preset && !init)
        m_presetIdentity.RestoreIdentity(stream);

    {
        // Held until MIDI settings, inputs and DSP state are all in, so that another thread taking
        // this lock does not meet a mixture of old and new values.
        Core::CLockGuard handOver(inputs.GetLock());
        RestoreMIDISettings(stream, preset, hostLocked);

        if (inputs.GetHostInputs() != nullptr && inputs.GetHostInputs()->GetCount() > 0) {
            CInputParamsSerializer params{CInputParamItems(*inputs.GetHostInputs(), m_core.reports)};
            ReadObjectOrEmpty(stream, "inputParams", params);
        }
        // An incremental stream is let through whatever its version; items it does not hold stay
        // unchanged.
        if (version > 2 || incremental) {
            CInputStringsSerializer strings{CInputStringItems(inputs.GetStrings())};
            auto curves = ObjectsSerializer(inputs.GetCurves());
            auto surfaces = ObjectsSerializer(inputs.GetSurfaces());
            PluginHost::AudioInitInfo setup;
            // The current audio setup goes to the hook that connects custom property values the
            // reader creates.
            m_core.audio.Fill(setup);
            // Declared before the properties serializer, which keeps only its address and uses it
            // during the read below.
            CCustomPropertyValuePostCreateCallback created(editor.GetPreferences(), setup);
            auto properties = ObjectsSerializer(inputs.GetCustomProperties(), &created, &editor.GetHooks());
            if (inputs.GetStrings().GetCount() > 0)
                ReadObjectOrEmpty(stream, "inputStrings", strings);
            if (inputs.GetCurves().GetCount() > 0)
                ReadObjectOrEmpty(stream, "inputCurves", curves);
            if (inputs.GetSurfaces().GetCount() > 0)
                ReadObjectOrEmpty(stream, "inputSurfaces", surfaces);
            if (inputs.GetCustomProperties().GetCount() > 0)
                ReadObjectOrEmpty(stream, "inputCustomProperties", properties);
        } else {
            // These lists did not exist before version 3.
            ResetInputObjectsToDefaults();
        }
        // Before version 4 a state did not carry the DSP state: the filter keeps its own.
        if (m_dspStateObject != nullptr && m_core.block.hasDSPState && (version >= 4 || incremental)) {
            // The same nesting as in Serialize: the hand-over lock first, then this one.
            Core::CLockGuard dspState(m_core.block.dspStateLock);
            dspStateRead = stream.ReadObject("internalDSPState", *m_dspStateObject);
            // The next hand-over resets the filter onto the state it was given.
            if (dspStateRead)
                inputs.RequestFilterReset();
        }
    }

    if (editor.GetHostOutputs() != nullptr && editor.GetHostOutputs()->GetCount() > 0) {
        COutputParamsMetadataSerializer outputs(*editor.GetHostOutputs());
        ReadObjectOrEmpty(stream, "outputParams", outputs);
    }
    ReadObjectOrEmpty(stream, "model", editor.GetModel());
    if (auto* gui = dynamic_cast<Serialization::ISerializable*>(editor.GetGUI()))
        ReadObjectOrEmpty(stream, "GUI", *gui);

    // Ended only after the model and the GUI have been read, so a capture spans the whole restore.
    ForEachInputCapture(inputs.GetHostInputs(), inputs.GetStrings(), inputs.GetCurves(), inputs.GetSurfaces(),
                        inputs.GetCustomProperties(), [](Core::ICapture& capture) { capture.EndCapture(); });
    // The DSP state goes straight into the filter's object and passes through no input, so its
    // change is announced here.
    if (dspStateRead && editor.GetDirtyTarget() != nullptr)
        editor.GetDirtyTarget()->Execute();
    // Undoes the preparations: the model reacts again before the GUI is told that the load has
    // ended, and m_loading falls last.
    editor.GetModel().Enable(true);
    if (editor.GetGUI() != nullptr)
        editor.GetGUI()->EndStateLoad();
    m_loading = false;
    return true;
}

// Called with the hand-over lock held. Works in two halves: the lock metadata, default flags and
// records, which a preset may carry, and then the program-change channel and triggers, which it
// may not.
void CPluginState::RestoreMIDISettings(IReadDataStream& stream, bool preset, bool hostLocked)
{
    const CPluginDescription& description = m_core.description;
    CMIDIDefaults& defaults = m_core.midiDefaults;
    const bool incremental = stream.IsIncremental();
    CMIDIController& midi = m_core.midiMapping.GetController();
    const Runtime::INamedObjectsFactory* metadata = m_midiControllerInfo.GetMetadata();
    // Remembered before the metadata is read, because reading replaces it even when the policy
    // then refuses the settings.
    double lockedBefore = 0;
    const bool hasLocked = DataModel::ReadMetadataNumber(metadata, "locked", lockedBefore);
    if (ReadItemMetadata(stream, "MIDIController", m_midiControllerInfo)) {
        // The metadata has been taken over by now; a host lock holds back only the settings
        // themselves.
        if (!hostLocked) {
            bool value = false;
            // Without a stored flag the current one stays and decides which branch follows.
            if (stream.ReadBool("MIDIInputDefault", &value))
                defaults.GetInputDefault().SetValue(value);
            // With the default flag set, the records come from the plug-in's static settings and
            // any stored ones are ignored. Without static settings they stay as they are.
            if (defaults.GetInputDefault().GetValue()) {
                if (description.GetStaticSettings() != nullptr)
                    description.GetStaticSettings()->GetDefaultSettings().GetInputCCSettings(midi.GetInputCCSettings());
            } else {
                // The records are filled in place; the reader holds a reference to the
                // controller's own settings.
                CSettingsReader reader(midi.GetInputCCSettings());
                stream.ReadObject("MIDIInputSettings", reader);
                // Without a stored entry a full restore switches this off, while an incremental
                // one keeps it.
                if (stream.ReadBool("midiOutForInputParamsEnabled", &value))
                    midi.SetMidiOutForInputParamsEnabled(value);
                else if (!incremental)
                    midi.SetMidiOutForInputParamsEnabled(false);
            }
            if (stream.ReadBool("MIDIOutputDefault", &value))
                defaults.GetOutputDefault().SetValue(value);
            if (defaults.GetOutputDefault().GetValue()) {
                if (description.GetStaticSettings() != nullptr)
                    description.GetStaticSettings()->GetDefaultSettings().GetOutputCCSettings(
                        midi.GetOutputCCSettings());
            } else {
                CSettingsReader reader(midi.GetOutputCCSettings());
                stream.ReadObject("MIDIOutputSettings", reader);
            }
        }
    } else if (hasLocked && metadata != nullptr) {
        // The settings were refused, so the lock value from before the read is put back. Otherwise
        // a refused state could still lock or unlock them.
        void* item = metadata->CreateObject("locked", Runtime::TypeIdOf<DataModel::Objects::TICaptureParam>, 0);
        if (item != nullptr) {
            // The cast from void is valid only because the object was created under this same type
            // id, which must also be given on release.
            static_cast<DataModel::Objects::TICaptureParam*>(item)->SetValue(lockedBefore);
            metadata->ReleaseObject(item, Runtime::TypeIdOf<DataModel::Objects::TICaptureParam>);
        }
    }

    // A preset ends here, matching what Serialize leaves out of one.
    if (preset || hostLocked)
        return;
    // Starts from the current channel, so an incremental stream without an entry keeps it. A full
    // one falls back to the static settings, except in a self-builtin plug-in.
    std::int32_t channel = defaults.GetProgramChangeChannel().GetValue();
    if (!stream.ReadInt("MIDIProgramChangeChannel", &channel) && !incremental && !description.IsSelfBuiltin() &&
        description.GetStaticSettings() != nullptr)
        channel = description.GetStaticSettings()->GetDefaultSettings().GetProgramChangeChannel();
    // A number outside -1 to kChannels becomes -1: a stored -5, for example, is not passed on.
    if (channel < -1 || channel > CMIDIMapping::kChannels)
        channel = -1;
    // Set in two places: Serialize writes the value held in the defaults, while the mapping gets
    // its own copy through the next call.
    defaults.GetProgramChangeChannel().SetValue(channel);
    m_core.midiMapping.SetProgramChangeChannel(channel);
    for (auto [key, trigger] : {std::pair{"MIDINextPresetSetting", &midi.GetNextPresetTrigger()},
                                std::pair{"MIDIPrevPresetSetting", &midi.GetPreviousPresetTrigger()}}) {
        // Throws std::bad_cast for a trigger of another type. The reference lets the reset below
        // replace the controller's own record.
        auto& record = dynamic_cast<CMIDIActionTriggerSetting&>(*trigger);
        // Tells whether the stream held the object at all. An absent trigger is reset to a
        // default-built one in a full restore and left alone in an incremental one.
        CPresenceTracker tracker(record);
        stream.ReadObject(key, tracker);
        if (!tracker.IsPresent() && !incremental)
            record = CMIDIActionTriggerSetting();
    }
}

void CPluginState::ResetInputsToDefaults()
{
    // Recursive: LoadDefaultPreset already holds it when it calls this.
    const std::lock_guard<std::recursive_mutex> load(m_lock);
    CInputHandOver& inputs = m_core.handOver;
    // The loop stops at the shorter of the host's list and the description's. Without host inputs
    // only the other lists are reset.
    if (inputs.GetHostInputs() != nullptr) {
        // "Bypass" (0) is locked against presets.
        for (int k = 1;
             k < inputs.GetHostInputs()->GetCount() && k < m_core.description.GetInputParamsInfo().GetCount(); ++k)
            inputs.GetHostInputs()->Get(k).SetValue(m_core.description.GetInputParamsInfo().Get(k).GetDefault());
    }
    ResetInputObjectsToDefaults();
}

// Serves both a full state from before version 3 and a reset to defaults. Curves, surfaces and
// custom properties whose description has no default value keep the current one.
void CPluginState::ResetInputObjectsToDefaults()
{
    CInputHandOver& inputs = m_core.handOver;
    for (int i = 0; i < inputs.GetStrings().GetCount(); ++i)
        CInputStringItems(inputs.GetStrings()).SetDefault(i);
    for (int i = 0; i < inputs.GetCurves().GetCount(); ++i)
        TInputObjectItems<CCurveInputFactories>::SetDefault(inputs.GetCurves().GetFactory(i));
    for (int i = 0; i < inputs.GetSurfaces().GetCount(); ++i)
        TInputObjectItems<CSurfaceInputFactories>::SetDefault(inputs.GetSurfaces().GetFactory(i));
    // A custom property that belongs to the plug-in itself ("self_plugin") keeps its value.
    for (int i = 0; i < inputs.GetCustomProperties().GetCount(); ++i) {
        auto& property = inputs.GetCustomProperties().GetFactory(i);
        // The same exclusion as in Read and Write of the custom property list, so that no path
        // through this class touches such a property.
        if (!CEditorLink::IsSelfHostingProperty(property.GetInfo()))
            TInputObjectItems<CCustomPropertyInputFactories>::SetDefault(property);
    }
}

} // namespace Tessik::Audio::Plugin
