/*
 * Moves a plug-in's state between the live object and text. SetBuiltInPlugin is the centre:
 * removing a plug-in writes its state to the pending text, and hosting one reads pending text into
 * it. LoadBuiltInPlugin creates the object by id and hands it over there. DeSerialize depends on
 * that order: it reads the id and loads the plug-in first, and only then delivers the state or
 * leaves it pending.
 */
#include "plugin/BuiltInPluginPropertyValue.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"
#include "serialization/Base64.h"
#include "serialization/XmlDataObject.h"

#include <cstring>

namespace Tessik::Audio::PluginHost {

CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      m_holder(other.m_holder), m_pluginName(other.m_pluginName), m_pluginId(other.m_pluginId)
{
    // The copy shares the hosted plug-in and so counts itself on the holder. Pending text is
    // duplicated instead, so each copy can change its own.
    if (m_holder != nullptr)
        m_holder->AddRef();
    if (other.m_pendingState)
        m_pendingState = std::make_unique<Core::CCharString>(*other.m_pendingState);
}

CBuiltInPluginPropertyValue::~CBuiltInPluginPropertyValue()
{
    ReleaseHolder();
}

void CBuiltInPluginPropertyValue::ReleaseHolder()
{
    // The member is cleared before the release, so GetPlugin already answers null if deleting the
    // plug-in leads back here.
    CPluginHolder* holder = m_holder;
    m_holder = nullptr;
    if (holder != nullptr)
        holder->Release();
}

void CBuiltInPluginPropertyValue::SetBuiltInPlugin(Plugin::IAudioPlugin* plugin, const char* id)
{
    if (plugin == nullptr) {
        // Taking the plug-in away keeps its settings for the next one.
        if (!m_pendingState)
            m_pendingState = std::make_unique<Core::CCharString>();
        // Written to a local first: if the state cannot be written, the earlier pending text
        // survives. With nothing hosted, pending text still exists from here on, and DeSerialize
        // needs it to store a state.
        Core::CCharString state;
        if (m_holder != nullptr && WritePluginState(state))
            *m_pendingState = state;
    }
    m_pluginId.Assign(id != nullptr ? id : "");
    ReleaseHolder();
    if (plugin == nullptr)
        return;
    m_pluginName.Assign(plugin->GetProductInfo()->GetName());
    m_holder = new CPluginHolder(plugin);
    if (m_pendingState) {
        // Moved out before reading, so the value no longer counts as having pending state, and the
        // text is used once even if the plug-in rejects it.
        const std::unique_ptr<Core::CCharString> pending = std::move(m_pendingState);
        ReadPluginState(pending->GetCString(), nullptr);
    }
}

bool CBuiltInPluginPropertyValue::LoadBuiltInPlugin(const char* id)
{
    auto* created = static_cast<Plugin::IAudioPlugin*>(Runtime::CreateObject(id, Plugin::IAudioPlugin::InterfaceId));
    // Compared before SetBuiltInPlugin overwrites the id. Pending text of another plug-in is
    // dropped only when the new one was really created; null counts as an empty id.
    const bool otherId = !Core::StrEquals(id != nullptr ? id : "", m_pluginId.GetCString());
    if (created != nullptr && otherId)
        m_pendingState.reset();
    if (otherId)
        m_pluginName.Assign("");
    SetBuiltInPlugin(created, id);
    return m_holder != nullptr;
}

const char* CBuiltInPluginPropertyValue::GetPluginName() const
{
    if (const Plugin::IAudioPlugin* plugin = GetPlugin())
        return plugin->GetProductInfo()->GetName();
    return m_pluginName.GetCString();
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* interfaceId)
{
    if (Core::StrEquals(interfaceId, ClassId))
        return this;
    if (Core::StrEquals(interfaceId, Plugin::IAudioPlugin::InterfaceId))
        return GetPlugin();
    return nullptr;
}

const void* CBuiltInPluginPropertyValue::GetInterface(const char* interfaceId) const
{
    // The cast is harmless because the other overload changes nothing.
    return const_cast<CBuiltInPluginPropertyValue*>(this)->GetInterface(interfaceId);
}

// An object of another class answers null for ClassId and is unequal. Two values that host nothing
// are equal when their ids match; name and pending text do not count.
bool CBuiltInPluginPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    const auto* same = static_cast<const CBuiltInPluginPropertyValue*>(other.GetInterface(ClassId));
    return same != nullptr && same->m_holder == m_holder && same->m_pluginId == m_pluginId;
}

// With the id in the key, a state stored for one plug-in is not found when another is loaded.
char* CBuiltInPluginPropertyValue::StateKey() const
{
    Core::CCharString key("plugin");
    key.Append(m_pluginId);
    return Serialization::EncodeSafeBase64(key.GetCString(), std::strlen(key.GetCString()));
}

// Assigns text only on success, so callers keep what they had after a failure.
bool CBuiltInPluginPropertyValue::WritePluginState(Core::CCharString& text) const
{
    const Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return false;
    Serialization::CXmlDataObject document("Root", 0);
    if (!plugin->Serialize(document))
        return false;
    char* printed = nullptr;
    if (!document.ToString(printed) || printed == nullptr) {
        delete[] printed;
        return false;
    }
    text = Core::CCharString(printed, true);
    return true;
}

// Text that does not parse is refused before the plug-in is touched.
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
    bool ok = stream.WriteString("type", "Builtin");
    // The write stands before "&& ok", so later fields are still written after one has failed.
    ok = stream.WriteString("pluginID", m_pluginId.GetCString()) && ok;
    ok = stream.WriteBool("savedState", m_holder != nullptr || m_pendingState != nullptr) && ok;
    const std::unique_ptr<char[]> key(StateKey());
    Core::CCharString state;
    if (WritePluginState(state))
        ok = stream.WriteString(key.get(), state.GetCString()) && ok;
    else if (m_holder == nullptr && m_pendingState)
        ok = stream.WriteString(key.get(), m_pendingState->GetCString()) && ok;
    ok = stream.WriteString("pluginName", GetPluginName()) && ok;
    return ok;
}

bool CBuiltInPluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    char* text = nullptr;
    const bool typeRead = stream.ReadString("type", text);
    delete[] text;

    text = nullptr;
    Core::CCharString id(incremental ? m_pluginId.GetCString() : "");
    const bool idRead = stream.ReadString("pluginID", text);
    if (idRead)
        id.Assign(text != nullptr ? text : "");
    delete[] text;
    // Must come before the state is read: it creates the plug-in that receives it and sets the id
    // from which StateKey is built. An unchanged id keeps the hosted plug-in.
    if (idRead && id != m_pluginId)
        LoadBuiltInPlugin(id.GetCString());

    bool result = false;
    // Without a "savedState" entry an incremental read still looks for a state, while a full read
    // skips it and reports failure.
    bool stateFollows = incremental;
    bool saved = false;
    if (stream.ReadBool("savedState", &saved)) {
        stateFollows = saved;
        result = typeRead && idRead;
    }
    if (stateFollows) {
        const std::unique_ptr<char[]> key(StateKey());
        char* state = nullptr;
        if (!stream.ReadString(key.get(), state)) {
            result = false;
        } else {
            // Frees the text on each branch below. With no plug-in hosted, the state replaces the
            // pending text and waits there.
            const std::unique_ptr<char[]> owned(state);
            if (m_holder != nullptr)
                result = ReadPluginState(state, nullptr);
            else if (m_pendingState)
                m_pendingState->Assign(state != nullptr ? state : "");
        }
    }

    // Read last because loading a plug-in above overwrites the stored name. A missing entry clears
    // it in a full read and keeps it in an incremental one.
    text = nullptr;
    if (stream.ReadString("pluginName", text))
        m_pluginName.Assign(text != nullptr ? text : "");
    else if (!incremental)
        m_pluginName.Assign("");
    delete[] text;
    // An incremental read may leave out entries, so it reports success whatever was found.
    return incremental || result;
}

} // namespace Tessik::Audio::PluginHost

// Saved values are re-created by class identifier.
template class Tessik::Runtime::TStaticFactory<Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue,
                                                Tessik::DataModel::Objects::IDynamicPropertyValue>;
