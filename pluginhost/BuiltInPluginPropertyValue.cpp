/*
 * Hosts a plug-in created from the object registry and keeps its settings while none is hosted.
 * Loading and reloading both end in SetBuiltInPlugin, which turns the state of a plug-in taken
 * away into pending text and reads such text into the next one. Reading a record settles the
 * plug-in id first, since the key of the state entry is built from it, and then hands the state to
 * the plug-in or keeps it as pending text.
 */
#include "pluginhost/BuiltInPluginPropertyValue.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "datamodel/CaptureObjectIds.h"
#include "pluginhost/StreamReads.h"
#include "serialization/Base64.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

#include <cstring>
#include <utility>

namespace Tessik::Audio::PluginHost {

namespace {

class CBuiltInValueFactory : public virtual IBuiltInPluginValueFactory
{
public:
    DataModel::Objects::IDynamicPropertyValue* CreateValue(Plugin::IAudioPlugin* plugin, const char* id) override
    {
        auto* value = new CBuiltInPluginPropertyValue();
        value->SetBuiltInPlugin(plugin, id);
        return value;
    }
};

} // namespace

IBuiltInPluginValueFactory& BuiltInPluginValueFactory()
{
    static CBuiltInValueFactory factory;
    return factory;
}

// The bases named besides CAudioPluginPropertyValue are virtual, so the most derived class
// constructs them. The copy gets its own pending text but shares the lock holder.
CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      IAudioInit(), IPreferencesConnect(), IMetadataConnect(),
      IAudioPluginPropertyValue(), Plugin::IAudioProcessingOptions(), CAudioPluginPropertyValue(other),
      m_pluginName(other.m_pluginName), m_pluginId(other.m_pluginId), m_controllerLock(other.m_controllerLock)
{
    if (other.m_pendingState)
        m_pendingState = std::make_unique<Core::CCharString>(*other.m_pendingState);
    // Each value gives up one reference in ReleaseLock, so the copy needs one of its own; without
    // it the second destructor would release a holder already gone.
    if (m_controllerLock != nullptr)
        m_controllerLock->AddRef();
}

CBuiltInPluginPropertyValue::~CBuiltInPluginPropertyValue()
{
    ReleaseLock();
}

void CBuiltInPluginPropertyValue::ReleaseLock()
{
    CLockHolder* lock = m_controllerLock;
    m_controllerLock = nullptr;
    if (lock != nullptr)
        lock->Release();
}

bool CBuiltInPluginPropertyValue::ControllerLocked() const
{
    // No lock object counts as unlocked.
    return m_controllerLock != nullptr && m_controllerLock->GetItem().GetValue() != 0;
}

void CBuiltInPluginPropertyValue::ConnectMetadata(const Runtime::IClonableNamedObjectsFactory& metadata)
{
    CAudioPluginPropertyValue::ConnectMetadata(metadata);
    // A second connect without a disconnect in between would otherwise overwrite the pointer and
    // lose its reference. It also leaves the value unlocked when the new metadata has no such
    // object.
    ReleaseLock();
    using DataModel::Objects::TIConstCaptureParam;
    void* lock = metadata.CreateObject("host_controller_locked", Runtime::TypeIdOf<TIConstCaptureParam>, 0);
    if (lock != nullptr)
        m_controllerLock = new CLockHolder(static_cast<TIConstCaptureParam*>(lock));
}

void CBuiltInPluginPropertyValue::DisconnectMetadata()
{
    CAudioPluginPropertyValue::DisconnectMetadata();
    ReleaseLock();
}

// The old state has to be written while its plug-in is still hosted, and pending text read only
// after SetPlugin, because ReadPluginState works on the hosted plug-in. Replacing one plug-in
// directly by another carries nothing over; only a null in between does.
void CBuiltInPluginPropertyValue::SetBuiltInPlugin(Plugin::IAudioPlugin* plugin, const char* id)
{
    if (plugin == nullptr) {
        // Taking the plug-in away keeps its settings for the next one.
        if (!m_pendingState)
            m_pendingState = std::make_unique<Core::CCharString>();
        // An older pending text survives when nothing is hosted or the state cannot be written.
        // From here on the text object exists, even if empty, and DeSerialize needs it to store a
        // state for a plug-in that could not be created.
        Core::CCharString state;
        if (GetPlugin() != nullptr && WritePluginState(state))
            *m_pendingState = state;
    }
    m_pluginId.Assign(id != nullptr ? id : "");
    ReleasePlugin();
    if (plugin == nullptr)
        return;
    m_pluginName.Assign(plugin->GetProductInfo()->GetName());
    SetPlugin(plugin);
    if (m_pendingState) {
        // Moved out first, so the pending text serves for one attempt and is gone afterwards, even
        // if the plug-in refuses it.
        const std::unique_ptr<Core::CCharString> pending = std::move(m_pendingState);
        ReadPluginState(pending->GetCString(), nullptr);
    }
    if (GetHostSetup().sampleRate > 0)
        Reinitialise(false);
}

bool CBuiltInPluginPropertyValue::LoadBuiltInPlugin(const char* id)
{
    auto* created = static_cast<Plugin::IAudioPlugin*>(Runtime::CreateObject(id, Plugin::IAudioPlugin::InterfaceId));
    // Pending text is dropped only when a plug-in of another id really arrives. With "A" pending,
    // creating "B" drops it, creating "A" reads it, and failing to create "B" keeps it. A failure
    // still releases the hosted plug-in and records the new id.
    const bool otherId = !Core::StrEquals(id != nullptr ? id : "", m_pluginId.GetCString());
    if (created != nullptr && otherId)
        m_pendingState.reset();
    if (otherId)
        m_pluginName.Assign("");
    SetBuiltInPlugin(created, id);
    return GetPlugin() != nullptr;
}

bool CBuiltInPluginPropertyValue::Reload()
{
    // A copy, because SetBuiltInPlugin assigns to m_pluginId and would otherwise be given that
    // string's own buffer.
    const Core::CCharString id(m_pluginId);
    // Turns the live state into pending text; the unchanged id then makes LoadBuiltInPlugin keep
    // it and read it into the new instance.
    SetBuiltInPlugin(nullptr, id.GetCString());
    return LoadBuiltInPlugin(id.GetCString());
}

const char* CBuiltInPluginPropertyValue::GetPluginName() const
{
    if (const Plugin::IAudioPlugin* plugin = GetPlugin())
        return plugin->GetProductInfo()->GetName();
    return m_pluginName.GetCString();
}

const Core::CCharString& CBuiltInPluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    name.Assign(GetPluginName());
    return name;
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId != nullptr && Core::StrEquals(interfaceId, ClassId))
        return this;
    return CAudioPluginPropertyValue::GetInterface(interfaceId);
}

const void* CBuiltInPluginPropertyValue::GetInterface(const char* interfaceId) const
{
    return const_cast<CBuiltInPluginPropertyValue*>(this)->GetInterface(interfaceId);
}

bool CBuiltInPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!CAudioPluginPropertyValue::Equals(other))
        return false;
    const auto* same = static_cast<const CBuiltInPluginPropertyValue*>(other.GetInterface(ClassId));
    return same != nullptr && same->m_pluginId == m_pluginId;
}

Core::CCharString CBuiltInPluginPropertyValue::StateKey() const
{
    Core::CCharString key("plugin");
    key.Append(m_pluginId);
    return Core::AdoptText(Serialization::EncodeSafeBase64(key.GetCString(), std::strlen(key.GetCString())));
}

bool CBuiltInPluginPropertyValue::WritePluginState(Core::CCharString& text) const
{
    const Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return false;
    Serialization::CXmlDataObject document("Root", 0);
    if (!plugin->Serialize(document))
        return false;
    char* printed = nullptr;
    const bool written = document.ToString(printed);
    Core::CCharString owned = Core::AdoptText(printed);
    if (!written || printed == nullptr)
        return false;
    text = std::move(owned);
    return true;
}

bool CBuiltInPluginPropertyValue::ReadPluginState(const char* text, const Containers::IConstNamedAttributes* attributes)
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Serialization::CXmlDataObject document("Root", 0);
    if (plugin == nullptr || text == nullptr || !document.Parse(text))
        return false;
    document.SetAttributes(attributes);
    return plugin->DeSerialize(document);
}

bool CBuiltInPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = SerializeAudioSetup(stream);
    // The write stands left of && so that it runs even after an earlier one has failed; the result
    // stays false all the same.
    ok = stream.WriteString("type", "Builtin") && ok;
    ok = stream.WriteString("pluginID", m_pluginId.GetCString()) && ok;
    ok = stream.WriteBool("savedState", GetPlugin() != nullptr || m_pendingState != nullptr) && ok;
    const Core::CCharString key = StateKey();
    Core::CCharString state;
    if (WritePluginState(state))
        ok = stream.WriteString(key.GetCString(), state.GetCString()) && ok;
    else if (GetPlugin() == nullptr && m_pendingState)
        ok = stream.WriteString(key.GetCString(), m_pendingState->GetCString()) && ok;
    ok = stream.WriteString("pluginName", GetPluginName()) && ok;
    return ok;
}

bool CBuiltInPluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    // Read before the id, so that a plug-in created below already meets the new setup.
    const bool setupChanged = DeSerializeAudioSetup(stream);
    const bool typeRead = ReadText(stream, "type").read;

    Core::CCharString id(incremental ? m_pluginId.GetCString() : "");
    const CStreamText idText = ReadText(stream, "pluginID");
    const bool idRead = idText.read;
    if (idRead)
        id.Assign(idText.Get());
    // A record without an id leaves the hosted plug-in in place. A new id loads a plug-in anyway,
    // so a changed setup calls for a reload only when the id stays.
    const bool idChanged = idRead && id != m_pluginId;
    if (idChanged)
        LoadBuiltInPlugin(id.GetCString());
    else if (setupChanged && GetPlugin() != nullptr && GetHostSetup().sampleRate > 0)
        Reload();

    bool result = false;
    // An incremental record may carry a state without savedState; a full one needs the flag. With
    // type, id and savedState false, the result is true and no state is sought; with savedState
    // true, a missing state makes it false for a full record.
    bool stateFollows = incremental;
    bool saved = false;
    if (stream.ReadBool("savedState", &saved)) {
        stateFollows = saved;
        result = typeRead && idRead;
    }
    if (stateFollows) {
        const CStreamText state = ReadText(stream, StateKey().GetCString());
        if (!state.read) {
            result = false;
        } else if (GetPlugin() != nullptr) {
            const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
            const bool preset = attributes != nullptr && attributes->IsValueEqual("ApplicativeContext", "Preset");
            if (preset && ControllerLocked()) {
                // The core's state reader then leaves its MIDI-controller settings as they are.
                Containers::CNamedAttributes locked;
                // The mark goes on a copy that lives for this read alone, as the stream's
                // attributes are const.
                locked = attributes;
                locked.SetValue("host_controller_locked", "true");
                result = ReadPluginState(state.Get(), &locked);
            } else {
                result = ReadPluginState(state.Get(), attributes);
            }
        } else if (m_pendingState) {
            // With no plug-in to take it, the text waits for a later one, and result stays as the
            // savedState branch left it.
            m_pendingState->Assign(state.Get());
        }
    }

    if (const CStreamText name = ReadText(stream, "pluginName"); name.read)
        m_pluginName.Assign(name.Get());
    else if (!incremental)
        m_pluginName.Assign("");
    return incremental || result;
}

} // namespace Tessik::Audio::PluginHost

// Saved values are re-created by class identifier, as hosted-plug-in values and as property values.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue,
                                               Tessik::Audio::PluginHost::IAudioPluginPropertyValue>;
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
