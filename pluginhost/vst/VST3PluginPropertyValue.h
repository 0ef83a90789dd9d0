// The custom-property value that holds one VST 3 plug-in: the module file and class it stands for, its
// state while the module cannot be loaded, and the search for a module that moved below the VST 3 folder.
// Around it: the walk over a module's audio classes, the loader of a chosen module file, and the test
// that recognises a moved module.
#pragma once

#include "core/CharString.h"
#include "core/FileSystem.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/PluginModuleValue.h"
#include "pluginhost/vst/VST3PluginAdapter.h"
#include "serialization/MemDataObject.h"

#include "pluginterfaces/base/funknown.h"

#include <memory>

namespace Tessik::Audio::VST3Host {

// 32 upper-case hexadecimal digits.
Core::CCharString ClassIdToText(const Steinberg::FUID& id);
// False, and id unchanged, for a text that is not 32 hexadecimal digits.
bool ClassIdFromText(const char* text, Steinberg::FUID& id);

// The kept copy of a plug-in's saved state.
class CVST3StateData : public virtual Serialization::ISerializable
{
public:
    CVST3StateData() = default;
    CVST3StateData(const CVST3StateData& other) : m_data(other.m_data) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    Serialization::CMemDataObject& GetData() { return m_data; }

private:
    Serialization::CMemDataObject m_data;
};

class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                 public virtual PluginHost::IPluginEditorScaling,
                                 public virtual PluginHost::IPluginModuleValue
{
public:
    static constexpr char ClassId[] = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

    CVST3PluginPropertyValue() = default;
    CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other);
    ~CVST3PluginPropertyValue() override;

    bool Reload() override;
    bool Load(const char* path, const Steinberg::FUID& classId);
    void ReplacePlugin(CVST3PluginAdapter* adapter, const char* path, const Steinberg::FUID& classId);
    bool Relocate(const char* newPath) override;
    const char* GetModulePath() const override { return m_path.GetCString(); }

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CVST3PluginPropertyValue(*this); }
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;
    const Core::CCharString& GetPluginName(Core::CCharString& name) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    void SetAutoScaleEditor(bool autoScale) override;
    bool GetAutoScaleEditor() const override { return m_autoScaleEditor; }

    const char* GetPath() const { return m_path.GetCString(); }
    const Steinberg::FUID& GetClassId() const { return m_classId; }
    bool HasSavedState() const { return m_savedState != nullptr; }

    // Where the relocation search looks; the default VST 3 folder unless a test sets another.
    static void SetPluginsFolderForTests(const char* folder);
    static const char* GetPluginsFolder();

protected:
    void ConnectPreferences(const Runtime::INamedObjectsFactory&) override {}
    void DisconnectPreferences() override {}

private:
    // The relocation search for a module that is not where the restored path says.
    void Relocated(Core::CCharString& target, const Steinberg::FUID& id) const;

    Core::CCharString m_path;
    Core::CCharString m_pluginName;
    Steinberg::FUID m_classId;
    std::unique_ptr<CVST3StateData> m_savedState;
    bool m_autoScaleEditor = false;
};

class CVST3PluginPropertyValueFactory : public virtual PluginHost::IAudioPluginPropertyValueFactory
{
public:
    CVST3PluginPropertyValueFactory(const char* name, const char* path, const Steinberg::FUID& classId)
        : m_name(name), m_path(path), m_classId(classId)
    {
    }
    const char* GetName() const override { return m_name.GetCString(); }
    PluginHost::IAudioPluginPropertyValue* CreateValue() override;
    IAudioPluginPropertyValueFactory* Clone() const override
    {
        return new CVST3PluginPropertyValueFactory(m_name.GetCString(), m_path.GetCString(), m_classId);
    }
    void Set(const char* name, const Steinberg::FUID& classId)
    {
        m_name = name;
        m_classId = classId;
    }

private:
    Core::CCharString m_name;
    Core::CCharString m_path;
    Steinberg::FUID m_classId;
};

class CVST3PluginIterator : public virtual PluginHost::IAudioPluginPropertyValueFactories
{
public:
    explicit CVST3PluginIterator(const char* path) : m_factory("", path, Steinberg::FUID()), m_shell(path) {}
    bool IsEnd() const override { return m_shell.IsEnd(); }
    void GoToEnd() override { m_shell.GoToEnd(); }
    void GoToFirst() override { m_shell.GoToFirst(); }
    void GoToNext() override { m_shell.GoToNext(); }
    // Owned by the iterator and overwritten at the next call.
    const PluginHost::IAudioPluginPropertyValueFactory& GetCurrent() const override;

private:
    mutable CVST3PluginPropertyValueFactory m_factory;
    CVST3PluginAdapter::CVST3ShellIterator m_shell;
};

class CVST3PluginPropertyLoader : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr char ClassId[] = "{5B0B1FE2-600B-465C-8475-406D0F298701}";
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

} // namespace Tessik::Audio::VST3Host

// A moved module: a name close enough to the missing one, the same extension, and the class inside.
class CVST3PluginFileChecker : public virtual Tessik::System::IFindFileCheck
{
public:
    CVST3PluginFileChecker(const char* missingPath, const Steinberg::FUID& classId);
    bool Check(const char* folder, const char* entryName) override;

private:
    Steinberg::FUID m_classId;
    Tessik::Core::CCharString m_fileName;
    Tessik::Core::CCharString m_extension;
    int m_threshold = 2;
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::VST3Host::CVST3PluginPropertyValue>
{
    static constexpr const char* Id = Tessik::Audio::VST3Host::CVST3PluginPropertyValue::ClassId;
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Audio::VST3Host::CVST3PluginPropertyLoader>
{
    static constexpr const char* Id = Tessik::Audio::VST3Host::CVST3PluginPropertyLoader::ClassId;
};
