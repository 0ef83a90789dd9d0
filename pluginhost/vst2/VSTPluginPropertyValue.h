// A VST 2 plug-in as the data model holds it: which module and which plug-in inside it, loaded through the
// VST 2 adapter, saved with its state, kept with its state while its module is missing, and found again
// when the module has moved below the plug-in folders. Beside it, the discovery classes that turn a module
// file into loadable entries and into a value.
#pragma once

#include "core/FileSystem.h"
#include "core/RootPaths.h"
#include "datamodel/CaptureString.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/PluginModuleValue.h"
#include "pluginhost/vst2/VSTPluginAdapter.h"

#include <memory>
#include <mutex>
#include <string>

namespace Tessik::Audio::VSTHost {

class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                public virtual PluginHost::IPluginEditorScaling,
                                public virtual PluginHost::IPluginModuleValue
{
public:
    static constexpr char ClassId[] = "{37B3E375-2258-4189-8507-350088B68F4C}";

    CVSTPluginPropertyValue() = default;
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
    ~CVSTPluginPropertyValue() override;

    bool Reload() override;
    // True when a plug-in is loaded afterwards.
    bool Load(const char* path, int pluginID);
    // Installs adapter (owned from then on), or with null unloads, keeping the plug-in's state.
    void ReplacePlugin(CVSTPluginAdapter* adapter, const char* path, int pluginID);
    // The same plug-in from another module file; false, changing nothing, when that file does not hold it.
    bool Relocate(const char* newPath) override;
    const char* GetModulePath() const override { return m_path.GetCString(); }
    System::CRootPaths& GetRootFolders();

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CVSTPluginPropertyValue(*this); }
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const Core::CCharString& GetPluginName(Core::CCharString& name) const override;

    void SetAutoScaleEditor(bool autoScale) override;
    bool GetAutoScaleEditor() const override { return m_autoScaleEditor; }

    const char* GetPath() const { return m_path.GetCString(); }
    int GetPluginID() const { return m_pluginID; }
    bool HasSavedState() const { return m_savedState != nullptr; }
    // "plugin" and the id as an unsigned 32-bit decimal.
    static std::string StateKey(int id);

protected:
    void ConnectPreferences(const Runtime::INamedObjectsFactory& preferences) override;
    void DisconnectPreferences() override;

private:
    using CFolderSetting = DataModel::Objects::TIConstCaptureString;

    // The search for a moved module; target changes when it is found.
    void Relocation(Core::CCharString& target, int id);

    Core::CCharString m_path;
    Core::CCharString m_pluginName;
    std::int32_t m_pluginID = 0;
    // Shared by clones; the string object goes with the last of them.
    std::shared_ptr<CFolderSetting> m_folderSetting;
    System::CRootPaths m_rootFolders;
    std::mutex m_lock;
    std::unique_ptr<CVSTStateData> m_savedState;
    bool m_autoScaleEditor = false;
};

// One plug-in of a module, able to make a value with it loaded.
class CVSTPluginPropertyValueFactory : public virtual PluginHost::IAudioPluginPropertyValueFactory
{
public:
    CVSTPluginPropertyValueFactory(const char* name, const char* path, int id) : m_name(name), m_path(path), m_id(id) {}

    const char* GetName() const override { return m_name.GetCString(); }
    PluginHost::IAudioPluginPropertyValue* CreateValue() override;
    IAudioPluginPropertyValueFactory* Clone() const override { return new CVSTPluginPropertyValueFactory(*this); }

    void Set(const char* name, int id) { m_name = name, m_id = id; }

private:
    Core::CCharString m_name;
    Core::CCharString m_path;
    std::int32_t m_id;
};

// The plug-ins of one module file as factory entries.
class CVSTPluginIterator : public virtual PluginHost::IAudioPluginPropertyValueFactories
{
public:
    explicit CVSTPluginIterator(const char* path) : m_entry("", path, 0), m_shell(path) {}

    bool IsEnd() const override { return m_shell.IsEnd(); }
    void GoToEnd() override { m_shell.GoToEnd(); }
    void GoToFirst() override { m_shell.GoToFirst(); }
    void GoToNext() override { m_shell.GoToNext(); }
    // Owned by the iterator and changed by the next call.
    const PluginHost::IAudioPluginPropertyValueFactory& GetCurrent() const override;

private:
    mutable CVSTPluginPropertyValueFactory m_entry;
    CVSTPluginAdapter::CVSTShellIterator m_shell;
};

// Turns a module file the user chose into a value.
class CVSTPluginPropertyLoader : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr char ClassId[] = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

} // namespace Tessik::Audio::VSTHost

// Recognises a moved module during a folder search: a name close to the missing one, the same extension,
// and a plug-in of the same id inside.
class CVSTPluginFileChecker : public virtual Tessik::System::IFindFileCheck
{
public:
    CVSTPluginFileChecker(const char* missingPath, int id);
    bool Check(const char* folder, const char* entryName) override;
    int GetThreshold() const { return m_threshold; }

private:
    std::int32_t m_id;
    std::string m_fileName;
    std::string m_extension;
    std::int32_t m_threshold;
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::VSTHost::CVSTPluginPropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::VSTHost::CVSTPluginPropertyValue::ClassId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::VSTHost::CVSTPluginPropertyLoader>
{
    static constexpr const char* Id = Tessik::Audio::VSTHost::CVSTPluginPropertyLoader::ClassId;
};
