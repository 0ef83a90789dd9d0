// A custom-property value that hosts a plug-in made by the system itself (here the plug-in's own core)
// rather than one loaded from a module file. Copies share the hosted plug-in through a counted holder; the
// last one to go deletes it. The plug-in's state travels as XML text inside the value's own record, and
// waits as pending text while no plug-in is hosted.
#pragma once

#include "core/CharString.h"
#include "math/DynamicPropertyValue.h"
#include "plugin/PluginHolder.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

class CBuiltInPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

    CBuiltInPluginPropertyValue() = default;
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);
    CBuiltInPluginPropertyValue& operator=(const CBuiltInPluginPropertyValue&) = delete;
    ~CBuiltInPluginPropertyValue() override;

    // Takes ownership of plugin (null allowed: the hosted plug-in's state then becomes pending). id may be
    // null. A pending state is read into the new plug-in.
    void SetBuiltInPlugin(Plugin::IAudioPlugin* plugin, const char* id);
    // Asks the object-factory registry for a plug-in of class id; true when one is hosted afterwards.
    bool LoadBuiltInPlugin(const char* id);

    // Null while no plug-in is hosted; a caller that keeps the plug-in takes a reference on the holder.
    Core::IRefCountItem<Plugin::IAudioPlugin*>* GetPluginRef() const { return m_holder; }
    Plugin::IAudioPlugin* GetPlugin() const { return m_holder != nullptr ? m_holder->GetPlugin() : nullptr; }
    const char* GetPluginId() const { return m_pluginId.GetCString(); }
    // The hosted plug-in's product name, else the stored name.
    const char* GetPluginName() const;
    bool HasPendingState() const { return m_pendingState != nullptr; }

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CBuiltInPluginPropertyValue(*this); }
    // Same plug-in id and the same hosted plug-in.
    bool Equals(const IDynamicPropertyValue& other) const override;

private:
    void ReleaseHolder();
    // The key of the plug-in's state: "plugin" and the id, key-safe. Freed with delete[].
    char* StateKey() const;
    // The hosted plug-in's state as XML text under a "Root" element; false when it cannot be written.
    bool WritePluginState(Core::CCharString& text) const;
    bool ReadPluginState(const char* text, const Containers::IConstNamedAttributes* attributes);

    CPluginHolder* m_holder = nullptr;
    Core::CCharString m_pluginName;
    Core::CCharString m_pluginId;
    std::unique_ptr<Core::CCharString> m_pendingState;
};

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue::ClassId;
};
