// A hosted-plug-in value for a plug-in made by the system itself (here the plug-in's own core) rather than
// one loaded from a module file. The plug-in is named by a class-identifier text; its state travels as XML
// text inside the value's own record, and waits as pending text while no plug-in is hosted.
#pragma once

#include "core/CharString.h"
#include "datamodel/CaptureParam.h"
#include "plugin/BuiltInPluginValueFactory.h"
#include "pluginhost/AudioPluginPropertyValue.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

class CBuiltInPluginPropertyValue : public CAudioPluginPropertyValue
{
public:
    static constexpr char ClassId[] = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

    CBuiltInPluginPropertyValue() = default;
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);
    ~CBuiltInPluginPropertyValue() override;

    // Takes ownership of plugin (null allowed: the hosted plug-in's state then becomes pending). id may be
    // null. A pending state is read into the new plug-in.
    void SetBuiltInPlugin(Plugin::IAudioPlugin* plugin, const char* id);
    // Asks the object-factory registry for a plug-in of class id; true when one is hosted afterwards.
    bool LoadBuiltInPlugin(const char* id);
    bool Reload() override;

    const char* GetPluginId() const { return m_pluginId.GetCString(); }
    // The hosted plug-in's product name, else the stored name.
    const char* GetPluginName() const;
    const Core::CCharString& GetPluginName(Core::CCharString& name) const override;
    bool HasPendingState() const { return m_pendingState != nullptr; }

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CBuiltInPluginPropertyValue(*this); }
    // The base's comparison and the same plug-in id.
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

protected:
    // Also keeps the skin's "host_controller_locked" object, which decides whether a preset may change the
    // hosted core's MIDI-controller settings.
    void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory& metadata) override;
    void DisconnectMetadata() override;
    // A plug-in made by the system itself needs no folders from the preferences.
    void ConnectPreferences(const Runtime::INamedObjectsFactory&) override {}
    void DisconnectPreferences() override {}

private:
    using CLockHolder =
        Core::MTRefCountItem<const DataModel::Objects::TIConstCaptureParam&, DataModel::Objects::TIConstCaptureParam>;

    void ReleaseLock();
    bool ControllerLocked() const;
    // The key of the plug-in's state: "plugin" and the id, key-safe.
    Core::CCharString StateKey() const;
    // The hosted plug-in's state as XML text under a "Root" element; false when it cannot be written.
    bool WritePluginState(Core::CCharString& text) const;
    bool ReadPluginState(const char* text, const Containers::IConstNamedAttributes* attributes);

    Core::CCharString m_pluginName;
    Core::CCharString m_pluginId;
    std::unique_ptr<Core::CCharString> m_pendingState;
    CLockHolder* m_controllerLock = nullptr;
};

// Makes built-in values for the plug-in core; the deliverable installs it with SetBuiltInPluginValueFactory.
IBuiltInPluginValueFactory& BuiltInPluginValueFactory();

} // namespace Tessik::Audio::PluginHost

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::PluginHost::CBuiltInPluginPropertyValue::ClassId;
};
