// What the analyser plug-in hands its editor, without an audio engine: the descriptions of the stereo or
// the mono build, the input parameters at their defaults, the outputs at rest and every spectrum as one test
// spectrum, so that the editor's own skin loading publishes the plug-in's constants and objects to any skin
// written for the plug-in.
#pragma once

#include "core/CStringUtils.h"
#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/Folder.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/Value.h"
#include "dsp/Filter.h"
#include "math/Functions.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/GUIConnections.h"
#include "plugin/MIDIController.h"
#include "plugin/MTCaptureObjectFactory.h"
#include "plugin/PresetsManager.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::Tools {

class CPluginStandIns
{
public:
    // skinPath is the skin the editor shows: its folder stands for the plug-in's skins and data folders.
    CPluginStandIns(bool stereo, const std::string& skinPath);
    ~CPluginStandIns();
    CPluginStandIns(const CPluginStandIns&) = delete;
    CPluginStandIns& operator=(const CPluginStandIns&) = delete;

    // The plug-in constants ("$PLUGIN_...$") and objects ("dsp.", "midi.") that a loading report names: what
    // a skin that failed without stand-ins needed of them. Each once, in the report's order.
    static std::vector<std::string> PluginNamesIn(const std::string& report);

    Audio::Plugin::CGUIConnections& GetConnections() { return m_connections; }
    const Audio::DSP::IConstFilterProductInfo& GetProductInfo() const { return *m_connections.productInfo; }

private:
    struct CDataPaths : public Audio::Plugin::IAudioPluginDataPath
    {
        const char* GetModelFilePath() const override { return ""; }
        const char* GetSharedModelFilePath() const override { return ""; }
        const char* GetGlobalModelFilePath() const override { return ""; }
        const char* GetManualFilePath() const override { return ""; }
        const char* GetAboutFilePath() const override { return ""; }
        const char* GetDefaultSkinFilePath() const override { return skin.c_str(); }
        const char* GetDataFolder() const override { return folder.c_str(); }
        const char* GetFactoryPresetsFolder() const override { return ""; }
        const char* GetSkinsFolder() const override { return folder.c_str(); }
        const char* GetLegalFolder() const override { return ""; }
        const char* GetGlobalSettingsFilePath() const override { return ""; }
        const char* GetSettingsFolder() const override { return ""; }
        const char* GetUserDataFolder() const override { return ""; }
        const char* GetUserPresetsFolder() const override { return ""; }
        const char* GetUserSkinsFolder() const override { return folder.c_str(); }
        const char* GetPackageKey() const override { return ""; }

        std::string skin, folder;
    };
    // One preset, the factory default, which is never loaded or saved.
    class CPresets : public virtual Audio::Plugin::IPresetsManager
    {
    public:
        const Audio::Plugin::IPresets& GetFactoryPresets() const override { return m_none; }
        const Audio::Plugin::IPresetsFolder& GetFactoryPresetsTree() const override { return m_tree; }
        const Audio::Plugin::IPresets& GetUserPresets() const override { return m_none; }
        const Audio::Plugin::IPresetsFolder& GetUserPresetsTree() const override { return m_tree; }
        void RescanUserPresets() override {}
        char* GetCurrentPresetName() const override { return Core::StrDuplicate("Default"); }
        char* GetCurrentPresetFilePath() const override { return Core::StrDuplicate(""); }
        int GetCurrentPresetIndex() const override { return -1; }
        void PreviousPreset() override {}
        void NextPreset() override {}
        Core::IEventProvider& GetPresetChangedEvent() override { return m_changed; }
        void SetCurrentPresetFilePath(const char*) override {}
        bool SavePreset(const char*, const char*) override { return false; }
        bool LoadPresetFile(const char*, const char*) override { return false; }
        Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
        bool SaveDefaultPreset() override { return false; }
        bool LoadDefaultPreset() override { return false; }
        void RemoveDefaultPreset() override {}

    private:
        class CNoPreset : public Audio::Plugin::IPreset
        {
        public:
            const char* GetName() const override { return ""; }
            bool Load() override { return false; }
        };
        CoreUtilities::TCollection<CNoPreset, Audio::Plugin::IPreset> m_none;
        Containers::Folder<int> m_tree;
        Core::CEventProvider m_changed;
    };
    using CInputParams =
        CoreUtilities::TCollection<DataModel::Objects::CCaptureParam, DataModel::Objects::TICaptureParam>;
    using COutputParams =
        CoreUtilities::TCollection<DataModel::Objects::CCaptureParam, DataModel::Objects::TIConstCaptureParam,
                                   Containers::IConstVector<DataModel::Objects::TIConstCaptureParam>>;

    std::unique_ptr<Audio::DSP::IFilter> m_filter;
    System::CCriticalSection m_lock;
    CInputParams m_inputs;
    COutputParams m_outputs;
    std::vector<std::unique_ptr<Math::IFunction>> m_spectra;
    std::unique_ptr<Audio::Plugin::CCurveOutputFactories> m_curves;
    std::unique_ptr<Audio::Plugin::CStringInputFactories> m_inputStrings;
    std::unique_ptr<Audio::Plugin::CMIDIController> m_midi;
    CPresets m_presets;
    CDataPaths m_paths;
    Core::TValue<double> m_sampleRate;
    Core::TValue<double> m_blockSize;
    Audio::Plugin::CGUIConnections m_connections;
};

} // namespace Tessik::Tools
