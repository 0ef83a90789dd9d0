// The plug-in menu: built afresh from the bound objects at each run of the action, shown at the mouse under
// the host lock, and disposed of once the chosen entry's command has run.
#include "pluginhost/LoadAudioPluginAction.h"

#include "actions/DirectoryMenu.h"
#include "core/Lock.h"
#include "datamodel/Action.h"
#include "datamodel/ActionWrapper.h"
#include "gui/Menu.h"
#include "gui/PlatformShims.h"
#include "gui/Win32Helpers.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/PluginModuleValue.h"
#include "pluginhost/PluginPresetActions.h"
#include "serialization/ObjectClipboard.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::PluginHost {

namespace {

using DataModel::Objects::CAction;
using DataModel::Objects::IConstAction;
using MIDIInSpec = CHostedMIDIRouting::MIDIInSpec;
using TFixedEntry = DataModel::Objects::TActionWrapper<CLoadAudioPluginAction>;

constexpr int kPageSize = 20;
constexpr int kMaxListEntries = 8000;
constexpr int kMIDIChannels = 16;

// Runs one preset of the hosted plug-in.
class CApplyPreset : public virtual Core::ICommand
{
public:
    explicit CApplyPreset(Plugin::IPreset& preset) : m_preset(preset) {}
    void Execute() override { m_preset.Load(); }

private:
    Plugin::IPreset& m_preset;
};

// A heap entry over an owned command; the menu that takes it owns it.
CAction* Entry(const char* text, Core::ICommand* command)
{
    auto* action = new CAction(command, true);
    action->GetWritableInfo().SetName(text);
    return action;
}

// Owner is the action or one of its parts.
template <class TOwner, class T>
CAction* Entry(const char* text, TOwner* owner, void (TOwner::*method)(T), T argument)
{
    return Entry(text, Core::NewArgCommandWrapper(owner, method, argument, false));
}

template <class TOwner>
CAction* Entry(const char* text, TOwner* owner, void (TOwner::*method)())
{
    return Entry(text, new Core::TCommand<TOwner>(owner, method));
}

std::string Format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string Format(const char* pattern, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

int AddSubMenu(GUI::IMenu& menu, GUI::IMenu* sub)
{
    return menu.AddSubMenu(sub, true);
}

// Adds the action to menu, or with a page size above 0 to the current cascade of menu, which a full page
// replaces by a new one named after its first entry; the position in the menu or cascade that holds it.
int AddMenuItemPaged(GUI::IMenu& menu, IConstAction* action, bool owned, GUI::IMenu*& cascade, int pageSize)
{
    if (pageSize <= 0) {
        cascade = nullptr;
        return menu.AddItem(action, owned, nullptr);
    }
    if (cascade != nullptr && cascade->GetItemCount() >= pageSize)
        cascade = nullptr;
    if (cascade == nullptr) {
        const char* name = action->GetInfo().GetName();
        cascade = new GUI::CMenu((std::string(name != nullptr ? name : "") + " ...").c_str());
        menu.AddSubMenu(cascade, true);
    }
    return cascade->AddItem(action, owned, nullptr);
}

void AddPresetsMenu(GUI::IMenu& menu, Plugin::IAudioPlugin& plugin, CHostedPresetFiles& presetFiles)
{
    auto* presets = new GUI::CMenu("Presets");
    bool files = false;
    if (plugin.GetPresetFileLoader() != nullptr) {
        presets->AddItem(Entry("Load Preset...", &presetFiles, &CHostedPresetFiles::LoadPresetFile), true, nullptr);
        files = true;
    }
    if (plugin.GetPresetFileSaver() != nullptr) {
        presets->AddItem(Entry("Save Preset As...", &presetFiles, &CHostedPresetFiles::SavePresetFile), true, nullptr);
        files = true;
    }
    const Containers::IVector<Plugin::IPreset>* list = plugin.GetPresets();
    const int count = list != nullptr ? list->GetCount() : 0;
    if (files && count > 0)
        presets->AddSeparator();
    GUI::IMenu* cascade = nullptr;
    const int pageSize = count > kPageSize ? kPageSize : 0;
    for (int i = 0; i < std::min(count, kMaxListEntries); ++i) {
        // The list is the plug-in's and outlives the menu; the entry only points at it.
        auto& preset = const_cast<Plugin::IPreset&>(list->Get(i));
        AddMenuItemPaged(*presets, Entry(preset.GetName(), new CApplyPreset(preset)), true, cascade, pageSize);
    }
    const int at = AddSubMenu(menu, presets);
    if (count == 0 && !files)
        menu.EnableItem(at, false);
}

void AddParamsMapMenu(GUI::IMenu& menu, Plugin::IAudioProcessorParams* params, CHostedParameterMapping& mapping,
                      const CPluginActionObjects& bound)
{
    const int count = params != nullptr ? params->GetCount() : 0;
    std::vector<int> mappedTo(static_cast<std::size_t>(count), -1);
    if (const CParamsMappingTable* table = bound.MappingTable())
        for (std::size_t c = 0; c < table->map.size(); ++c)
            for (const CParamsMappingTable::PluginParamIndex& target : table->map[c].targets)
                if (target.pluginIndex == bound.mappingIndex && target.paramIndex >= 0 && target.paramIndex < count &&
                    mappedTo[static_cast<std::size_t>(target.paramIndex)] == -1)
                    mappedTo[static_cast<std::size_t>(target.paramIndex)] = static_cast<int>(c);

    auto* map = new GUI::CMenu("Params Map");
    map->AddItem(Entry("Map All Params", &mapping, &CHostedParameterMapping::MapAllParameters), true, nullptr);
    const int learn = map->AddItem(Entry(mapping.IsLearning() ? "Learn Mode (On)" : "Learn Mode (Off)", &mapping,
                                         &CHostedParameterMapping::ToggleLearnMode),
                                   true, nullptr);
    map->CheckItem(learn, mapping.IsLearning());
    map->AddItem(Entry("Reset All Assignments", &mapping, &CHostedParameterMapping::TogglePluginParameterMapping, -1),
                 true, nullptr);
    map->AddSeparator();

    bool anyMapped = false;
    GUI::IMenu* cascade = nullptr;
    const int pageSize = count > kPageSize ? kPageSize : 0;
    for (int i = 0; i < std::min(count, kMaxListEntries); ++i) {
        const char* name = params->Get(i).GetInfo().GetName();
        std::string text = name != nullptr ? name : "";
        const int control = mappedTo[static_cast<std::size_t>(i)];
        if (control != -1) {
            const std::size_t c = static_cast<std::size_t>(control);
            const char* controlName = c < bound.mappingControls.size() && bound.mappingControls[c] != nullptr
                                          ? bound.mappingControls[c]->GetInfo().GetName()
                                          : nullptr;
            if (c < bound.mappingControls.size() && bound.mappingControls[c] != nullptr)
                text += std::string(" (") + (controlName != nullptr ? controlName : "") + ")";
            else
                text += " (Assign # " + std::to_string(control) + ")";
        }
        const int at = AddMenuItemPaged(
            *map, Entry(text.c_str(), &mapping, &CHostedParameterMapping::TogglePluginParameterMapping, i), true,
            cascade, pageSize);
        if (control == -1)
            continue;
        anyMapped = true;
        GUI::IMenu& holder = cascade != nullptr ? *cascade : *map;
        holder.CheckItem(at, true);
        if (cascade != nullptr)
            map->CheckItem(map->GetItemCount() - 1, true);
    }
    if (count > kMaxListEntries)
        map->AddItemWithAccelerator("More Params Available... Use learn!", nullptr);
    const int at = AddSubMenu(menu, map);
    if (count == 0)
        menu.EnableItem(at, false);
    menu.CheckItem(at, anyMapped);
}

void AddMIDIMenus(GUI::IMenu& menu, CHostedMIDIRouting& midi, const CPluginActionObjects& bound,
                  const CPluginActionSettings& settings)
{
    const int inputs = static_cast<int>(settings.midiInputPorts.size());
    const int outputs = static_cast<int>(settings.midiOutputPorts.size());
    std::vector<bool> inputRouted(static_cast<std::size_t>(inputs), false);
    std::vector<std::vector<bool>> channels(static_cast<std::size_t>(inputs),
                                            std::vector<bool>(kMIDIChannels + 1, false));
    std::vector<bool> outputRouted(static_cast<std::size_t>(outputs), false);
    const auto* routing = static_cast<const MIDI::CMIDIRoutingTable*>(
        bound.midiRoutingProperty->GetValue().GetInterface(MIDI::CMIDIRoutingTable::ClassId));
    if (routing != nullptr)
        for (const MIDI::CMIDIRoutingTable::MIDIConnection& route : routing->GetConnections()) {
            if (route.destinationType == 1 && route.destinationIndex == bound.mappingIndex && route.sourceIndex >= 0 &&
                route.sourceIndex < inputs) {
                inputRouted[static_cast<std::size_t>(route.sourceIndex)] = true;
                if (route.channel >= 0 && route.channel <= kMIDIChannels)
                    channels[static_cast<std::size_t>(route.sourceIndex)][static_cast<std::size_t>(route.channel)] =
                        true;
            }
            if (route.sourceType == 1 && route.sourceIndex == bound.mappingIndex && route.destinationIndex >= 0 &&
                route.destinationIndex < outputs)
                outputRouted[static_cast<std::size_t>(route.destinationIndex)] = true;
        }
    const auto any = [](const std::vector<bool>& flags) {
        return std::find(flags.begin(), flags.end(), true) != flags.end();
    };
    const auto all = [](const std::vector<bool>& flags) {
        return std::find(flags.begin(), flags.end(), false) == flags.end();
    };

    if (inputs > 0) {
        auto* input = new GUI::CMenu("MIDI Input");
        input->CheckItem(
            input->AddItem(Entry("None", &midi, &CHostedMIDIRouting::DisconnectMIDIInput, MIDIInSpec{-1, 0}), true,
                           nullptr),
            !any(inputRouted));
        input->CheckItem(
            input->AddItem(Entry("All Inputs", &midi, &CHostedMIDIRouting::ConnectMIDIInput, MIDIInSpec{-1, 0}), true,
                           nullptr),
            all(inputRouted));
        input->AddSeparator();
        for (int i = 0; i < inputs; ++i) {
            const std::vector<bool>& flagged = channels[static_cast<std::size_t>(i)];
            auto* port = new GUI::CMenu(settings.midiInputPorts[static_cast<std::size_t>(i)].c_str());
            port->CheckItem(
                port->AddItem(Entry("None", &midi, &CHostedMIDIRouting::DisconnectMIDIInput, MIDIInSpec{i, 0}), true,
                              nullptr),
                !inputRouted[static_cast<std::size_t>(i)]);
            port->CheckItem(
                port->AddItem(Entry("All Channels", &midi, &CHostedMIDIRouting::ConnectMIDIInput, MIDIInSpec{i, 0}),
                              true, nullptr),
                flagged[0]);
            port->AddSeparator();
            for (int k = 1; k <= kMIDIChannels; ++k) {
                const bool on = flagged[static_cast<std::size_t>(k)];
                const std::string text = Format("Channel %d", k);
                port->CheckItem(port->AddItem(Entry(text.c_str(), &midi,
                                                    on ? &CHostedMIDIRouting::DisconnectMIDIInput
                                                       : &CHostedMIDIRouting::ConnectMIDIInput,
                                                    MIDIInSpec{i, k}),
                                              true, nullptr),
                                on);
            }
            input->CheckItem(AddSubMenu(*input, port), inputRouted[static_cast<std::size_t>(i)]);
        }
        menu.CheckItem(AddSubMenu(menu, input), any(inputRouted));
    }
    if (outputs > 0) {
        auto* output = new GUI::CMenu("MIDI Output");
        output->CheckItem(
            output->AddItem(Entry("None", &midi, &CHostedMIDIRouting::DisconnectMIDIOutput, -1), true, nullptr),
            !any(outputRouted));
        output->CheckItem(
            output->AddItem(Entry("All Outputs", &midi, &CHostedMIDIRouting::ConnectMIDIOutput, -1), true, nullptr),
            all(outputRouted));
        output->AddSeparator();
        for (int j = 0; j < outputs; ++j) {
            const bool on = outputRouted[static_cast<std::size_t>(j)];
            output->CheckItem(
                output->AddItem(
                    Entry(settings.midiOutputPorts[static_cast<std::size_t>(j)].c_str(), &midi,
                          on ? &CHostedMIDIRouting::DisconnectMIDIOutput : &CHostedMIDIRouting::ConnectMIDIOutput, j),
                    true, nullptr),
                on);
        }
        menu.CheckItem(AddSubMenu(menu, output), any(outputRouted));
    }
}

// rate: the host's sample rate, which the ratios multiply.
void AddOversamplingMenu(GUI::IMenu& menu, const IAudioPluginPropertyValue& value, CPluginValueEdits& values,
                         double rate)
{
    const double ratio = value.GetOversamplingRatio();
    const int quality = value.GetOversamplingQuality();
    auto* oversampling = new GUI::CMenu("Oversampling");
    const struct
    {
        const char* pattern;
        double factor;
    } ratios[] = {{"None (%.0f Hz)", 1.0},
                  {"2x (%.0f Hz)", 2.0},
                  {"4x (%.0f Hz)", 4.0},
                  {"8x (%.0f Hz)", 8.0},
                  {"16x (%.0f Hz)", 16.0}};
    for (const auto& entry : ratios) {
        const std::string text = Format(entry.pattern, rate * entry.factor);
        oversampling->CheckItem(
            oversampling->AddItem(Entry(text.c_str(), &values, &CPluginValueEdits::SetOversamplingRatio, entry.factor),
                                  true, nullptr),
            ratio == entry.factor);
    }
    oversampling->AddSeparator();
    const char* qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
    for (int q = 0; q < 3; ++q)
        oversampling->CheckItem(
            oversampling->AddItem(Entry(qualities[q], &values, &CPluginValueEdits::SetOversamplingQuality, q), true,
                                  nullptr),
            quality == q);
    menu.CheckItem(AddSubMenu(menu, oversampling), ratio != 1.0);
}

} // namespace

void CLoadAudioPluginAction::Execute()
{
    if (m_bound.constPluginProperty == nullptr || m_bound.sampleRate == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& current = m_bound.constPluginProperty->GetValue();
    const auto* value =
        static_cast<const IAudioPluginPropertyValue*>(current.GetInterface(IAudioPluginPropertyValue::InterfaceId));
    Plugin::IAudioPlugin* instance = GetHostedPlugin();
    const bool loaded = instance != nullptr;
    const bool writable = m_bound.pluginProperty != nullptr;

    TFixedEntry editor(this, &CLoadAudioPluginAction::ToggleEditor);
    editor.GetWritableInfo().SetName(value != nullptr && !loaded ? "More Info"
                                     : m_editor.IsEditorShown()  ? "Hide Editor"
                                                                 : "Show Editor");
    DataModel::Objects::TActionWrapper<CPluginModuleFiles> relocateVST(&m_modules,
                                                                       &CPluginModuleFiles::RelocateVSTPlugin);
    relocateVST.GetWritableInfo().SetName("Relocate...");
    DataModel::Objects::TActionWrapper<CPluginModuleFiles> relocateVST3(&m_modules,
                                                                        &CPluginModuleFiles::RelocateVST3Plugin);
    relocateVST3.GetWritableInfo().SetName("Relocate...");
    DataModel::Objects::TActionWrapper<CHostedBypass> bypass(&m_bypass, &CHostedBypass::ToggleBypass);
    bypass.GetWritableInfo().SetName("Bypass");
    bypass.Enable(loaded);
    TFixedEntry cut(this, &CLoadAudioPluginAction::CutPlugin);
    cut.GetWritableInfo().SetName("Cut");
    TFixedEntry copy(this, &CLoadAudioPluginAction::CopyPlugin);
    copy.GetWritableInfo().SetName("Copy");
    DataModel::Objects::TActionWrapper<CHostedEditor> center(&m_editor, &CHostedEditor::CenterEditor);
    center.GetWritableInfo().SetName("Center Editor");
    TFixedEntry loadVST(this, &CLoadAudioPluginAction::LoadVSTPluginFile);
    loadVST.GetWritableInfo().SetName("Load VST...");
    TFixedEntry loadVST3(this, &CLoadAudioPluginAction::LoadVST3PluginFile);
    loadVST3.GetWritableInfo().SetName("Load VST3...");
    TFixedEntry paste(this, &CLoadAudioPluginAction::PastePlugin);
    paste.GetWritableInfo().SetName("Paste");
    TFixedEntry pasteWithMap(this, &CLoadAudioPluginAction::PastePluginWithMap);
    pasteWithMap.GetWritableInfo().SetName("Paste with Map");
    TFixedEntry remove(this, &CLoadAudioPluginAction::RemovePlugin);
    remove.GetWritableInfo().SetName("Remove Plug-in");
    DataModel::Objects::TActionWrapper<CHostedAudioIO> audioIO(&m_audioIO, &CHostedAudioIO::ShowAudioIOWindow);
    audioIO.GetWritableInfo().SetName("Audio I/O...");
    DataModel::Objects::TActionWrapper<CPluginValueEdits> suspend(&m_values,
                                                                  &CPluginValueEdits::ToggleSuspendOnSilence);
    suspend.GetWritableInfo().SetName("Suspend On Silence");
    TFixedEntry rename(this, &CLoadAudioPluginAction::RenamePlugin);
    rename.GetWritableInfo().SetName("Rename...");
    TFixedEntry color(this, &CLoadAudioPluginAction::SelectPluginColor);
    color.GetWritableInfo().SetName("Select Color...");
    DataModel::Objects::TActionWrapper<CHostedChangeTracker> trackUndo(&m_changes,
                                                                       &CHostedChangeTracker::ToggleTrackUndo);
    trackUndo.GetWritableInfo().SetName("Track Undo");
    DataModel::Objects::TActionWrapper<CPluginValueEdits> autoScale(&m_values,
                                                                    &CPluginValueEdits::ToggleAutoScaleEditor);
    autoScale.GetWritableInfo().SetName("Auto Scale Plugin Window");

    {
        const Serialization::CObjectClipboard clipboard(Clipboard());
        const bool canPaste = clipboard.CanPaste(IAudioPluginPropertyValue::InterfaceId, nullptr);
        paste.Enable(canPaste);
        pasteWithMap.Enable(canPaste && clipboard.HasData(nullptr, "PluginParamsMap"));
    }

    GUI::CPopupMenu popup;
    int bypassAt = -1;
    if (value != nullptr && writable) {
        popup.AddItem(&editor, false, nullptr);
        if (!loaded && current.GetInterface(kVSTPluginValueClassId) != nullptr)
            popup.AddItem(&relocateVST, false, nullptr);
        if (!loaded && current.GetInterface(kVST3PluginValueClassId) != nullptr)
            popup.AddItem(&relocateVST3, false, nullptr);
        bypassAt = popup.AddItem(&bypass, false, nullptr);
    }
    if (loaded) {
        if (value != nullptr)
            AddPresetsMenu(popup, *instance, m_presetFiles);
        if (writable)
            popup.AddItem(&cut, false, nullptr);
        if (m_settings.enableCopyPaste)
            popup.AddItem(&copy, false, nullptr);
        m_objectFiles.AddSaveEntry(popup);
        if (m_bound.showEditorParam != nullptr)
            popup.AddItem(&center, false, nullptr);
    }
    if (writable) {
        if (value != nullptr)
            popup.AddSeparator();
        m_objectFiles.AddSelectMenu(popup, m_loadSelectedObjectFile);
        popup.AddItem(&loadVST, false, nullptr);
        popup.AddItem(&loadVST3, false, nullptr);
        if (m_settings.enableCopyPaste) {
            popup.AddItem(&paste, false, nullptr);
            if (m_bound.mappingProperty != nullptr)
                popup.AddItem(&pasteWithMap, false, nullptr);
        }
        if (value != nullptr)
            popup.AddItem(&remove, false, nullptr);
    }
    popup.AddSeparator();
    if (loaded) {
        Plugin::IAudioProcessor* processor = instance->GetAudioProcessor();
        if (m_bound.mappingProperty != nullptr && m_bound.mappingIndex != -1)
            AddParamsMapMenu(popup, processor != nullptr ? processor->GetParameters() : nullptr, m_mapping, m_bound);
        if (m_bound.midiRoutingProperty != nullptr && m_bound.mappingIndex != -1)
            AddMIDIMenus(popup, m_midi, m_bound, m_settings);
        if (writable)
            popup.AddItem(&audioIO, false, nullptr);
        if (writable && value != nullptr)
            AddOversamplingMenu(popup, *value, m_values, m_bound.sampleRate->GetValue());
        if (writable)
            if (const auto* options = static_cast<const Plugin::IAudioProcessingOptions*>(
                    current.GetInterface(Plugin::IAudioProcessingOptions::InterfaceId)))
                popup.CheckItem(popup.AddItem(&suspend, false, nullptr), !options->GetInfiniteTail());
        popup.AddSeparator();
        if (bypassAt != -1 && value != nullptr) {
            IPluginRef* ref = value->GetPluginRef();
            Plugin::IAudioPlugin* plugin = ref != nullptr ? ref->GetItem() : nullptr;
            Plugin::IAudioProcessor* hosted = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
            popup.CheckItem(bypassAt, hosted != nullptr && hosted->IsBypassed());
        }
        if (m_bound.nameString != nullptr && m_bound.customNameString != nullptr)
            popup.AddItem(&rename, false, nullptr);
        if (m_bound.colorParams[0] != nullptr && m_bound.colorParams[1] != nullptr && m_bound.colorParams[2] != nullptr)
            popup.AddItem(&color, false, nullptr);
    }
    popup.CheckItem(popup.AddItem(&trackUndo, false, nullptr), m_changes.IsTracking());
    if (loaded && writable && GUI::IsThreadDpiAware())
        if (const auto* scaling =
                static_cast<const IPluginEditorScaling*>(current.GetInterface(IPluginEditorScaling::InterfaceId))) {
            popup.AddSeparator();
            popup.CheckItem(popup.AddItem(&autoScale, false, nullptr), scaling->GetAutoScaleEditor());
        }

    if (m_bound.parentWidget != nullptr) {
        GUI::GetMousePosition(m_menuPosition);
        Core::CLockGuard host(m_hostLock);
        if (m_menuShow)
            m_menuShow(popup);
        else
            popup.ShowAt(*m_bound.parentWidget, m_menuPosition);
    }
    m_objectFiles.CloseSelectMenu(m_loadSelectedObjectFile);
}

} // namespace Tessik::Audio::PluginHost
