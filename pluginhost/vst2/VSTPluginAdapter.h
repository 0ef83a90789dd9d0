// One VST 2 plug-in loaded from a module file, seen as a hosted plug-in: it opens the plug-in, gathers its
// names and programs, owns its processor, editor and preset files, and writes and reads its state. Beside it:
// the list of the plug-ins of a module (several in a shell module), one program of the plug-in, and a copy
// of a saved state kept while no plug-in holds it.
#pragma once

#include "dsp/FilterProductInfo.h"
#include "plugin/AudioPlugin.h"
#include "plugin/PresetsManager.h"
#include "pluginhost/vst2/VSTAudioProcessor.h"
#include "pluginhost/vst2/VSTEditorAdapter.h"
#include "pluginhost/vst2/VSTModule.h"
#include "pluginhost/vst2/VSTPresetFile.h"
#include "serialization/MemDataObject.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::VSTHost {

// The callback every hosted VST 2 plug-in receives.
VST2::VstIntPtr VSTHostCallback(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index,
                                VST2::VstIntPtr value, void* ptr, float opt);

class CVSTPreset : public virtual Plugin::IPreset
{
public:
    CVSTPreset(int index, VST2::AEffect* effect) : m_index(index), m_effect(effect) {}

    const char* GetName() const override;
    // Makes this program the plug-in's current one.
    bool Load() override;

private:
    int m_index;
    VST2::AEffect* m_effect;
    mutable char m_name[96] = {};
};

class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin
{
public:
    // The plug-ins of one module: one (id 0) for an ordinary module, each sub-plug-in of a shell.
    class CVSTShellIterator
    {
    public:
        explicit CVSTShellIterator(const char* modulePath) : m_path(modulePath != nullptr ? modulePath : "") {}
        CVSTShellIterator(const CVSTShellIterator&) = delete;
        CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;
        virtual ~CVSTShellIterator() { GoToEnd(); }
        virtual bool IsEnd() const { return m_id == -1; }
        virtual void GoToEnd();
        virtual void GoToFirst();
        virtual void GoToNext();

        int GetId() const { return m_id; }
        const char* GetName() const { return m_name.c_str(); }

    private:
        int m_id = -1;
        std::string m_name;
        PluginModule m_module = nullptr;
        VST2::AEffect* m_effect = nullptr;
        std::string m_path;
        bool m_shell = false;
    };

    // Opens the effect; the adapter owns the module from then on.
    CVSTPluginAdapter(VST2::AEffect* effect, PluginModule module, const char* fallbackName);
    CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
    CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;
    ~CVSTPluginAdapter() override;

    const DSP::IConstFilterProductInfo* GetProductInfo() const override { return &m_product; }
    Plugin::IAudioProcessor* GetAudioProcessor() override { return m_processor.get(); }
    Plugin::IPluginEditor* GetEditor() override { return m_editor.get(); }
    const Containers::IVector<Plugin::IPreset>* GetPresets() override { return &m_presets; }
    System::IFileLoader* GetPresetFileLoader() override { return m_presetFile.get(); }
    System::IFileSaver* GetPresetFileSaver() override { return m_presetFile.get(); }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    int GetUniqueID() const { return m_effect->uniqueID; }
    VST2::AEffect* GetEffect() const { return m_effect; }
    bool IsReady() const { return m_ready.load(std::memory_order_acquire); }
    CVSTAudioProcessor& GetProcessor() { return *m_processor; }
    CVSTEditorAdapter* GetEditorAdapter() { return m_editor.get(); }
    int GetStateVersion() const { return m_stateVersion; }

    // The adapter of an effect, or null while it is not attached (during opening, shell listing).
    static CVSTPluginAdapter* Of(VST2::AEffect* effect);

private:
    class CPresets : public virtual Containers::IVector<Plugin::IPreset>
    {
    public:
        int GetCount() const override { return static_cast<int>(presets.size()); }
        const Plugin::IPreset& Get(int index) const override { return *presets[static_cast<std::size_t>(index)]; }
        Plugin::IPreset& Get(int index) override { return *presets[static_cast<std::size_t>(index)]; }
        std::vector<std::unique_ptr<CVSTPreset>> presets;
    };

    std::atomic<bool> m_ready{false};
    DSP::CFilterProductInfo m_product;
    PluginModule m_module;
    VST2::AEffect* m_effect;
    std::unique_ptr<CVSTAudioProcessor> m_processor;
    std::unique_ptr<CVSTEditorAdapter> m_editor;
    int m_stateVersion = 2;
    CPresets m_presets;
    std::unique_ptr<CVSTPresetFile> m_presetFile;
};

// The plug-in shellId of the module (0 for an ordinary module), or null when it does not load.
CVSTPluginAdapter* LoadVSTPlugin(const char* path, int shellId);
// Whether the module's plug-in of that id loads and answers the id.
bool HasVSTPluginID(const char* path, int id);
// The shell id answered to audioMasterCurrentId: non-zero only inside an entry call of LoadVSTPlugin.
int GetRequestedShellId();

// A copy of a plug-in's saved state as named values, kept while no plug-in holds it.
class CVSTStateData : public virtual Serialization::ISerializable
{
public:
    CVSTStateData() = default;
    CVSTStateData(const CVSTStateData& other) : m_data(other.m_data) {}
    CVSTStateData& operator=(const CVSTStateData&) = delete;

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return m_data.WriteValuesTo(stream), true;
    }
    // Merges: values missing from a full read are removed, from an incremental read kept.
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    Serialization::CMemDataObject& GetData() { return m_data; }

private:
    Serialization::CMemDataObject m_data;
};

} // namespace Tessik::Audio::VSTHost
