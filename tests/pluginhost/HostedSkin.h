// A skin model around one hosted plug-in for the host actions' tests: model objects exposed by interface,
// a hosted plug-in with named parameters (and optionally a presets manager that remembers what it loaded),
// and a thread invoker that runs its queue when the test says.
#pragma once

#include "FakeHostedPlugin.h"

#include "core/CStringUtils.h"
#include "core/EventProvider.h"
#include "core/Folder.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/ParamValueToText.h"
#include "plugin/PresetsManager.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "pluginhost/ParamsMappingTable.h"
#include "skin/model/CustomAction.h"
#include "tests/datamodel/QueueInvoker.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Tests {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::TICaptureParam;

// A model object that answers the given interface identifiers.
class CExposed : public virtual Runtime::IDynamicObject
{
public:
    // The pointer is stored untyped, so callers must cast to the exact interface named by the
    // identifier before passing it. With multiple or virtual inheritance an interface can lie at
    // another address than the object, and a reader casts the void pointer straight back to the
    // interface. Adding an identifier again replaces the earlier pointer.
    void Add(const char* id, void* object) { m_interfaces[id] = object; }
    void* GetInterface(const char* id) override
    {
        // A std::string cannot be built from null, so a null identifier is looked up as the empty
        // one.
        const auto it = m_interfaces.find(id != nullptr ? id : "");
        return it != m_interfaces.end() ? it->second : nullptr;
    }
    // The cast only reaches the other overload, which looks up the map without changing it.
    const void* GetInterface(const char* id) const override { return const_cast<CExposed*>(this)->GetInterface(id); }

private:
    // Holds bare pointers; the exposed objects belong to the test and must live as long as anyone
    // may ask for them.
    std::map<std::string, void*> m_interfaces;
};

// Queues what is posted; a test may say that the posting thread is not the model thread.
class CHostedInvoker : public CQueueInvoker
{
public:
    bool IsInvokerThread() const override { return onModelThread; }
    // Set to false to make the code under test believe it was called from another thread; no real
    // thread is needed.
    bool onModelThread = true;
};

class CHostedModel : public virtual AppEngine::IAppModelConnect
{
public:
    // Uses find and not the index operator, so asking for an unknown identifier gives null and
    // does not create an empty object. The returned pointer stays valid when more objects are
    // added, as a std::map does not move its elements.
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        const auto it = objects.find(id != nullptr ? id : "");
        return it != objects.end() ? &it->second : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    // Exposes the parameter under both its writable and its read-only interface, since readers may
    // ask for either identifier.
    void AddParam(const char* id, CCaptureParam& param)
    {
        objects[id].Add(Runtime::TypeIdOf<TICaptureParam>, static_cast<TICaptureParam*>(&param));
        objects[id].Add(Runtime::TypeIdOf<DataModel::Objects::TIConstCaptureParam>,
                        static_cast<DataModel::Objects::TIConstCaptureParam*>(&param));
    }
    void AddString(const char* id, CCaptureString& text)
    {
        objects[id].Add(Runtime::TypeIdOf<DataModel::Objects::TICaptureString>,
                        static_cast<DataModel::Objects::TICaptureString*>(&text));
    }
    // Offers the read-only interface alone: code that asks this object for the writable one gets
    // null. Use AddCustomProperty where the code under test has to write.
    void AddProperty(const char* id, DataModel::Objects::CCaptureCustomProperty& property)
    {
        objects[id].Add(Runtime::TypeIdOf<DataModel::Objects::TIConstCaptureCustomProperty>,
                        static_cast<DataModel::Objects::TIConstCaptureCustomProperty*>(&property));
    }

    void AddCustomProperty(const char* id, DataModel::Objects::CCaptureCustomProperty& property)
    {
        // Adds the read-only interface; the next statement puts the writable one on the same
        // object.
        AddProperty(id, property);
        objects[id].Add(Runtime::TypeIdOf<DataModel::Objects::TICaptureCustomProperty>,
                        static_cast<DataModel::Objects::TICaptureCustomProperty*>(&property));
    }

    void AddAction(const char* id, DataModel::Objects::IConstAction& action)
    {
        objects[id].Add(Runtime::TypeIdOf<DataModel::Objects::IConstAction>, &action);
    }

    std::map<std::string, CExposed> objects;
    CHostedInvoker invoker;
};

// A list that is always empty. There is no element a reference could refer to, so Get aborts the
// test program when a caller ignores the count.
template <class T>
class CNoItems : public virtual Containers::IVector<T>
{
public:
    int GetCount() const override { return 0; }
    const T& Get(int) const override { std::abort(); }
    T& Get(int) override { std::abort(); }
};

// The root of an empty preset tree: no name, no subfolders and no items, so a caller that walks it
// stops at once.
class CNoPresetFolder : public virtual Containers::IFolder<int>
{
public:
    const char* GetName() const override { return ""; }
    const Containers::IVector<Containers::IFolder<int>>& GetSubFolders() const override { return m_folders; }
    const Containers::IVector<int>& GetItems() const override { return m_items; }

private:
    CNoItems<Containers::IFolder<int>> m_folders;
    CNoItems<int> m_items;
};

// Remembers the files it was asked to load and names the last one as its current preset.
class CPathPresets : public virtual Audio::Plugin::IPresetsManager
{
public:
    const Audio::Plugin::IPresets& GetFactoryPresets() const override { return m_none; }
    const Audio::Plugin::IPresetsFolder& GetFactoryPresetsTree() const override { return m_folder; }
    const Audio::Plugin::IPresets& GetUserPresets() const override { return m_none; }
    const Audio::Plugin::IPresetsFolder& GetUserPresetsTree() const override { return m_folder; }
    void RescanUserPresets() override {}
    // Each call returns a newly duplicated string, here and in GetCurrentPresetFilePath, so the
    // caller has to release it.
    char* GetCurrentPresetName() const override { return Core::StrDuplicate(""); }
    char* GetCurrentPresetFilePath() const override { return Core::StrDuplicate(current.c_str()); }
    // The preset lists are empty, so no index could be a valid one.
    int GetCurrentPresetIndex() const override { return -1; }
    void PreviousPreset() override {}
    void NextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    // Changes the path without adding to loaded and without a notification, so a test can tell a
    // restored path from a preset that was really loaded.
    void SetCurrentPresetFilePath(const char* path) override { current = path; }
    bool SavePreset(const char*, const char*) override { return true; }
    // Succeeds for whatever path it gets, without opening a file; the path must not be null.
    bool LoadPresetFile(const char* path, const char*) override
    {
        loaded.emplace_back(path);
        current = path;
        // Comes after current is set, so a listener that asks for the current path during the
        // notification sees the new preset.
        changed.Notify();
        return true;
    }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    bool SaveDefaultPreset() override { return true; }
    bool LoadDefaultPreset() override { return true; }
    void RemoveDefaultPreset() override {}

    std::string current;
    std::vector<std::string> loaded;
    Core::CEventProvider changed;

private:
    CNoItems<Audio::Plugin::IPreset> m_none;
    CNoPresetFolder m_folder;
};

class CParamsList : public virtual Audio::Plugin::IAudioProcessorParams
{
public:
    int GetCount() const override { return static_cast<int>(params.size()); }
    // The index is not checked; it must lie in 0 to GetCount() - 1.
    const TICaptureParam& Get(int i) const override { return *params[static_cast<std::size_t>(i)]; }
    TICaptureParam& Get(int i) override { return *params[static_cast<std::size_t>(i)]; }
    // Held by pointer so that the references CParamsPlugin::Add returns stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<CCaptureParam>> params;
};

// Keeps the recording of the fake processor and replaces only its null parameter list with a real
// one, which the plug-in fills.
class CParamsProcessor : public CFakeProcessor
{
public:
    using CFakeProcessor::CFakeProcessor;
    const Audio::Plugin::IAudioProcessorParams* GetParameters() const override { return &list; }
    Audio::Plugin::IAudioProcessorParams* GetParameters() override { return &list; }
    CParamsList list;
};

// Hosted parameters with names, units and texts, and optionally a presets manager.
class CParamsPlugin : public CFakeHostedPlugin
{
public:
    // The base class builds its own processor and history, but hosts are given the one made here,
    // which records into m_paramsHistory. The inherited Processor() still returns the base's
    // processor.
    explicit CParamsPlugin(bool withPresets)
        : CFakeHostedPlugin(std::make_shared<CFakeHistory>()), m_processor(m_paramsHistory, 2, 2),
          m_presets(withPresets ? std::make_unique<CPathPresets>() : nullptr)
    {
    }
    Audio::Plugin::IAudioProcessor* GetAudioProcessor() override { return &m_processor; }
    // Null when the plug-in was made without presets, which is how hosts see a plug-in that has no
    // presets manager.
    Audio::Plugin::IPresetsManager* GetPresetsManager() override { return m_presets.get(); }
    Audio::Plugin::IPluginEditor* GetEditor() override { return editor; }
    System::IFileLoader* GetPresetFileLoader() override { return presetFiles; }
    System::IFileSaver* GetPresetFileSaver() override { return presetSaver; }

    // A parameter over [0, max] showing one decimal.
    CCaptureParam& Add(const char* name, double max, const char* unit)
    {
        auto param = std::make_unique<CCaptureParam>();
        auto& info = param->GetWritableInfo();
        info.SetMax(max);
        info.SetName(name);
        info.SetUnit(unit);
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.1f", false, "{value}"), true);
        m_processor.list.params.push_back(std::move(param));
        // The local pointer was moved from and is null by now, so the reference is taken from the
        // list. A test can go on with it at once, as in Add("Gain", 1, "dB").SetValue(0.5).
        return *m_processor.list.params.back();
    }
    CCaptureParam& Param(int index) { return *m_processor.list.params[static_cast<std::size_t>(index)]; }
    CPathPresets* Presets() { return m_presets.get(); }

    // This and the two pointers below are null until a test sets them, and the plug-in does not
    // delete what they point to.
    Audio::Plugin::IPluginEditor* editor = nullptr;
    System::IFileLoader* presetFiles = nullptr;
    System::IFileSaver* presetSaver = nullptr;

private:
    // Must stay declared before m_processor, which is built with a reference to it.
    CFakeHistory m_paramsHistory;
    CParamsProcessor m_processor;
    std::unique_ptr<CPathPresets> m_presets;
};

// A skin model holding one hosted plug-in, a string and a position and an index parameter.
struct CHostedSkin
{
    // Wires everything up before a test binds an action: the plug-in goes into the property, and
    // the model exposes it as "plugin" next to "text", "index" and "position".
    explicit CHostedSkin(bool withPresets = false) : plugin(new CParamsPlugin(withPresets))
    {
        Audio::PluginHost::CBuiltInPluginPropertyValue value;
        value.SetBuiltInPlugin(plugin, "self");
        property.SetValue(value);
        model.AddProperty("plugin", property);
        model.AddString("text", text);
        // The range reaches below zero, so negative indices can be tried as well.
        index.GetWritableInfo().SetMin(-10);
        index.GetWritableInfo().SetMax(10);
        model.AddParam("index", index);
        position.GetWritableInfo().SetMax(1);
        model.AddParam("position", position);
    }
    // One edit gesture on a hosted parameter.
    void Gesture(int which, double value)
    {
        // The value is set between BeginCapture and EndCapture, so listeners see one complete edit
        // and not a bare change of value.
        auto& param = plugin->Param(which);
        param.BeginCapture();
        param.SetValue(value);
        param.EndCapture();
    }
    // Hosts another plug-in in the property.
    void Replace(CParamsPlugin* next)
    {
        // Updated before the property, so a listener that reacts to the new value already finds
        // the new plug-in here.
        plugin = next;
        Audio::PluginHost::CBuiltInPluginPropertyValue value;
        value.SetBuiltInPlugin(next, "other");
        property.SetValue(value);
    }
    // Leaves the property without a plug-in (a hosted value with none loaded).
    void Unload() { property.SetValue(Audio::PluginHost::CBuiltInPluginPropertyValue()); }

    // Not deleted by this struct. Replace points it at the new plug-in while Unload leaves it
    // unchanged, so use it only while the property hosts that plug-in.
    CParamsPlugin* plugin;
    DataModel::Objects::CCaptureCustomProperty property;
    CCaptureString text;
    CCaptureParam index;
    CCaptureParam position;
    // Declared last and therefore destroyed first, before the property, string and parameters its
    // entries point to.
    CHostedModel model;
};

// The mapping table a custom property holds (it must hold one).
inline const Audio::PluginHost::CParamsMappingTable&
MappingTableOf(const DataModel::Objects::CCaptureCustomProperty& property)
{
    using Audio::PluginHost::CParamsMappingTable;
    return *static_cast<const CParamsMappingTable*>(property.GetValue().GetInterface(CParamsMappingTable::ClassId));
}

} // namespace Tessik::Tests
