// One class of a VST 3 module as a hosted plug-in: loads the module, creates and connects the component and
// its edit controller, and builds the processor, editor, program list, preset file and saved state. Also
// the walk over a module's audio classes that discovery uses.
#pragma once

#include "core/CharString.h"
#include "core/Collections.h"
#include "dsp/FilterProductInfo.h"
#include "plugin/AudioPlugin.h"
#include "plugin/PresetsManager.h"
#include "pluginhost/HostedPluginParts.h"
#include "pluginhost/vst/VST3AudioProcessor.h"
#include "pluginhost/vst/VST3EditorAdapter.h"
#include "pluginhost/vst/VST3Module.h"
#include "pluginhost/vst/VST3PresetFile.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <memory>
#include <vector>

// The host identity that hosted plug-ins see.
class CVST3HostApplication : public Steinberg::Vst::HostApplication
{
public:
    static constexpr const char* kName = "Ostrel's VST3 Host";
    // Replaces only the name; the rest of the host interface is inherited from the SDK's
    // HostApplication.
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
};

namespace Tessik::Audio::VST3Host {

// The category number of a class's subcategories text.
int CategoryFromSubCategories(const char* subCategories);

// One program of the plug-in: the id of the program-change parameter and the normalised value that
// selects the program. The controller and handler pointers are borrowed without a reference, which
// is why the adapter's destructor must call Forget on each preset before it releases them.
class CVST3Preset : public virtual Plugin::IPreset
{
public:
    CVST3Preset() = default;
    CVST3Preset(Steinberg::Vst::ParamID id, double value, Steinberg::Vst::IEditController* controller,
                Steinberg::Vst::IComponentHandler* handler, const char* name)
        : m_parameterId(static_cast<Steinberg::int32>(id)), m_value(value), m_controller(controller),
          m_handler(handler), m_name(name)
    {
    }
    const char* GetName() const override { return m_name.GetCString(); }
    bool Load() override;
    double GetValue() const { return m_value; }
    // The adapter's tear-down: afterwards Load does nothing.
    void Forget() { m_controller = nullptr, m_handler = nullptr; }

private:
    // Signed so that -1 can mark a default-built preset, which Load refuses.
    Steinberg::int32 m_parameterId = -1;
    double m_value = 0.0;
    Steinberg::Vst::IEditController* m_controller = nullptr;
    Steinberg::Vst::IComponentHandler* m_handler = nullptr;
    Core::CCharString m_name;
};

// Owns one plug-in instance together with its module and host object. The constructor is private,
// so outside code gets an adapter through Create and must delete it. Pointers from the getters are
// borrowed and end with the adapter.
class CVST3PluginAdapter : public Audio::DSP::CFilterProductInfo, public virtual Plugin::IAudioPlugin
{
public:
    // Walks the audio classes of one module: call GoToFirst, then GoToNext until IsEnd. The file
    // is not opened before GoToFirst, and the destructor closes whatever is still open.
    class CVST3ShellIterator
    {
    public:
        explicit CVST3ShellIterator(const char* path) : m_path(path != nullptr ? path : "") {}
        ~CVST3ShellIterator() { GoToEnd(); }
        CVST3ShellIterator(const CVST3ShellIterator&) = delete;
        CVST3ShellIterator& operator=(const CVST3ShellIterator&) = delete;

        // Also true before GoToFirst and when the module could not be opened.
        bool IsEnd() const { return m_index < 0; }
        // Besides ending the walk, this closes the module; a later GoToFirst opens it again.
        void GoToEnd();
        void GoToFirst();
        void GoToNext();
        // Refers to the current record, which the next successful GoToNext overwrites, so copy the
        // id if it must outlast the step.
        const Steinberg::TUID& GetClassId() const { return m_info.cid; }
        // The class's name, cut at the record's end when the module leaves it unterminated.
        Core::CCharString GetName() const;

    private:
        Core::CCharString m_path;
        CVST3Module m_module;
        // Held until GoToEnd or destruction. Running past the last class does not release it, so
        // the module stays loaded.
        Steinberg::IPluginFactory* m_factory = nullptr;
        Steinberg::PClassInfo m_info{};
        int m_index = -1;
    };

    // Null when the module does not load or does not create the class.
    static CVST3PluginAdapter* Create(const char* path, const Steinberg::TUID classId);
    ~CVST3PluginAdapter() override;
    CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
    CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;

    const DSP::IConstFilterProductInfo* GetProductInfo() const override { return this; }
    Plugin::IAudioProcessor* GetAudioProcessor() override { return m_processor.get(); }
    // Null when the plug-in has no controller or offers no view for this platform.
    Plugin::IPluginEditor* GetEditor() override { return m_editor; }
    // The same view object each time; it is empty, not null, when the plug-in has no programs.
    const Containers::IVector<Plugin::IPreset>* GetPresets() override { return &m_presetsView; }
    System::IFileLoader* GetPresetFileLoader() override { return m_presetFile.get(); }
    System::IFileSaver* GetPresetFileSaver() override { return m_presetFile.get(); }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    CVST3AudioProcessor& GetVST3Processor() { return *m_processor; }
    Steinberg::Vst::IEditController* GetController() const { return m_controller; }
    // Null without a controller, because the handler is created only for one.
    Steinberg::Vst::IComponentHandler* GetComponentHandler() const { return m_handler; }

private:
    // Presents the preset vector through the interface callers expect, without copying it. Indexes
    // are not checked and must lie in 0..GetCount()-1.
    class CPresetsView : public virtual Containers::IVector<Plugin::IPreset>
    {
    public:
        explicit CPresetsView(std::vector<CVST3Preset>& presets) : m_presets(presets) {}
        int GetCount() const override { return static_cast<int>(m_presets.size()); }
        const Plugin::IPreset& Get(int index) const override { return m_presets[static_cast<std::size_t>(index)]; }
        Plugin::IPreset& Get(int index) override { return m_presets[static_cast<std::size_t>(index)]; }

    private:
        std::vector<CVST3Preset>& m_presets;
    };

    CVST3PluginAdapter(std::unique_ptr<CVST3Module> module, Steinberg::Vst::IComponent* component,
                       Steinberg::Vst::IAudioProcessor* processor, Steinberg::Vst::IEditController* controller,
                       CVST3HostApplication* host, const Steinberg::TUID classId,
                       const DSP::CFilterProductInfo& product);
    // Needs m_controller and m_handler to be set, since both are copied into the presets.
    void BuildPresets();
    void ConnectOrDisconnect(bool connect);

    std::unique_ptr<CVST3Module> m_module;
    // The adapter holds its own counted reference to the component and, if there is one, to the
    // controller. The component is not null from construction until the destructor releases it.
    Steinberg::Vst::IComponent* m_component = nullptr;
    Steinberg::Vst::IEditController* m_controller = nullptr;
    std::unique_ptr<CVST3AudioProcessor> m_processor;
    // Counted, not deleted: the destructor closes it and then releases it before the controller is
    // terminated.
    CVST3EditorAdapter* m_editor = nullptr;
    // Given to the plug-in at initialize, so it must live until both component and controller have
    // been terminated.
    std::unique_ptr<CVST3HostApplication> m_host;
    // Holds the reference from its creation, released only after the controller has been told to
    // drop the handler.
    CVST3ComponentHandler* m_handler = nullptr;
    Steinberg::TUID m_classId{};
    std::vector<CVST3Preset> m_presets;
    // Bound to the vector itself, so it follows what BuildPresets adds; the deleted copy
    // operations keep the binding from pointing into another adapter.
    CPresetsView m_presetsView{m_presets};
    std::unique_ptr<CVST3PresetFile> m_presetFile;
};

inline CVST3PluginAdapter* CreateVST3PluginAdapter(const char* path, const Steinberg::TUID classId)
{
    return CVST3PluginAdapter::Create(path, classId);
}

// True when the module's factory lists a class of that id, of any category.
bool VST3ModuleHasClass(const char* path, const Steinberg::TUID classId);

} // namespace Tessik::Audio::VST3Host
