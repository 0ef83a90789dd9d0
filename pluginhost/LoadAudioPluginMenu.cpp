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
#include "plugin/PresetsManager.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/HostedPluginClipboard.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/PluginEditorScaling.h"
#include "pluginhost/PluginModuleValue.h"
#include "pluginhost/PluginNameAndColor.h"
#include "pluginhost/PluginPresetActions.h"
#include "pluginhost/PluginReplacement.h"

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

// A list of up to 20 entries stays flat; with 21 it is split into two cascades, of 20 and 1.
constexpr int kPageSize = 20;
// Bounds the entries made for presets and for parameters. With 9000 parameters, the first 8000 get
// an entry and a closing line points to learn mode; a preset list is cut without such a line.
constexpr int kMaxListEntries = 8000;
// Channels count from 1 to 16 in the menu, and 0 stands for all channels, which is why the channel
// flags below have one slot more than this.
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

// The overloads keep the argument in step with the pattern: this one is for "%.0f" and the next
// for "%d", since snprintf cannot check the type it is given. Text beyond 63 characters is cut
// off.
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

// Returns the position of the sub-menu's entry in menu, which the callers use to tick the entry or
// grey it out.
int AddSubMenu(GUI::IMenu& menu, GUI::IMenu* sub)
{
    return menu.AddSubMenu(sub, true);
}

// Adds the action to menu, or with a page size above 0 to the current cascade of menu, which a full page
// replaces by a new one named after its first entry; the position in the menu or cascade that holds it.
int AddMenuItemPaged(GUI::IMenu& menu, IConstAction* action, bool owned, GUI::IMenu*& cascade, int pageSize)
{
    // Clearing the cascade tells the caller that the returned position counts in menu itself and
    // not in a cascade.
    if (pageSize <= 0) {
        cascade = nullptr;
        return menu.AddItem(action, owned, nullptr);
    }
    // With a page size of 20, the 21st action finds 20 items in the cascade and so starts the next
    // one. The caller has to pass the same cascade variable, null at first, for the whole list.
    if (cascade != nullptr && cascade->GetItemCount() >= pageSize)
        cascade = nullptr;
    if (cascade == nullptr) {
        const char* name = action->GetInfo().GetName();
        cascade = new GUI::CMenu((std::string(name != nullptr ? name : "") + " ...").c_str());
        menu.AddSubMenu(cascade, true);
    }
    return cascade->AddItem(action, owned, nullptr);
}

// Offers loading and saving preset files where the plug-in has a loader or saver, then the
// plug-in's own presets. The files flag records whether a file entry was made; it decides on the
// separator and on whether the sub-menu is usable.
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
    // Paging is settled once, from the full count, so one list never mixes flat entries with
    // cascades.
    const int pageSize = count > kPageSize ? kPageSize : 0;
    for (int i = 0; i < std::min(count, kMaxListEntries); ++i) {
        // The list is the plug-in's and outlives the menu; the entry only points at it.
        auto& preset = const_cast<Plugin::IPreset&>(list->Get(i));
        AddMenuItemPaged(*presets, Entry(preset.GetName(), new CApplyPreset(preset)), true, cascade, pageSize);
    }
    const int at = AddSubMenu(menu, presets);
    // An empty sub-menu is still added, but greyed out, so that the user can see that there is
    // nothing to choose.
    if (count == 0 && !files)
        menu.EnableItem(at, false);
}

// Lists the plug-in's parameters with the control each is mapped to, below the commands for the
// mapping as a whole. The params pointer may be null, which counts as no parameters and greys the
// sub-menu out.
void AddParamsMapMenu(GUI::IMenu& menu, Plugin::IAudioProcessorParams* params, CHostedParameterMapping& mapping,
                      const CPluginActionObjects& bound)
{
    const int count = params != nullptr ? params->GetCount() : 0;
    // The table leads from a control to its targets, while the menu needs the way back, so it is
    // inverted here once. If control 3 targets parameter 7 of this plug-in, mappedTo[7] becomes 3;
    // -1 means not mapped. Where several controls target one parameter, the lowest control wins,
    // because a filled slot is not overwritten.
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
    // Parameter indices start at 0, so -1 cannot be mistaken for one; here it stands for all
    // assignments.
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
        // A mapped parameter shows its control in brackets: "Cutoff" on a bound control named
        // "Knob 1" reads "Cutoff (Knob 1)". If control 3 has no bound object it reads "Cutoff
        // (Assign # 3)", with the index counted from 0.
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
        // The position came from whichever menu took the entry, so the tick must go to that same
        // menu: the cascade if there is one, otherwise the map menu.
        GUI::IMenu& holder = cascade != nullptr ? *cascade : *map;
        holder.CheckItem(at, true);
        // The cascade in use is the last item of the map menu, as nothing is added behind it
        // during this loop. Ticking it lets the user find mapped parameters without opening each
        // page.
        if (cascade != nullptr)
            map->CheckItem(map->GetItemCount() - 1, true);
    }
    // This line has to come after the loop, which relies on the current cascade being the last
    // item.
    if (count > kMaxListEntries)
        map->AddItemWithAccelerator("More Params Available... Use learn!", nullptr);
    const int at = AddSubMenu(menu, map);
    if (count == 0)
        menu.EnableItem(at, false);
    menu.CheckItem(at, anyMapped);
}

// Works in two steps: the routes are first turned into flags for each port and channel, then the
// menus are built and ticked from those flags. The caller must have checked that the routing
// property is bound. If its value holds no routing table, the flags stay false and "None" is
// ticked.
void AddMIDIMenus(GUI::IMenu& menu, CHostedMIDIRouting& midi, const CPluginActionObjects& bound,
                  const CPluginActionSettings& settings)
{
    const int inputs = static_cast<int>(settings.midiInputPorts.size());
    const int outputs = static_cast<int>(settings.midiOutputPorts.size());
    std::vector<bool> inputRouted(static_cast<std::size_t>(inputs), false);
    // One row for each input port: slot 0 is the route for all channels, slots 1 to 16 are the
    // single channels.
    std::vector<std::vector<bool>> channels(static_cast<std::size_t>(inputs),
                                            std::vector<bool>(kMIDIChannels + 1, false));
    std::vector<bool> outputRouted(static_cast<std::size_t>(outputs), false);
    const auto* routing = static_cast<const MIDI::CMIDIRoutingTable*>(
        bound.midiRoutingProperty->GetValue().GetInterface(MIDI::CMIDIRoutingTable::ClassId));
    if (routing != nullptr)
        for (const MIDI::CMIDIRoutingTable::MIDIConnection& route : routing->GetConnections()) {
            // Type 1 with this plug-in's mapping index marks its end of a route: as the
            // destination it makes an input, as the source an output. Port indices outside the
            // current lists have no entry to tick and would overrun the flags, so they are passed
            // over.
            if (route.destinationType == 1 && route.destinationIndex == bound.mappingIndex && route.sourceIndex >= 0 &&
                route.sourceIndex < inputs) {
                inputRouted[static_cast<std::size_t>(route.sourceIndex)] = true;
                // A route with a channel outside 0 to 16 still marks its port as routed, but ticks
                // no channel.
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
    // This would be true for an empty list as well; it is called only where there is at least one
    // port.
    const auto all = [](const std::vector<bool>& flags) {
        return std::find(flags.begin(), flags.end(), false) == flags.end();
    };

    if (inputs > 0) {
        auto* input = new GUI::CMenu("MIDI Input");
        // Port -1 stands for every input and channel 0 for all channels. AddItem runs first and
        // returns the position that CheckItem then ticks, a pattern used throughout these menus.
        input->CheckItem(
            input->AddItem(Entry("None", &midi, &CHostedMIDIRouting::DisconnectMIDIInput, MIDIInSpec{-1, 0}), true,
                           nullptr),
            !any(inputRouted));
        // Ticked once each port has some route to the plug-in, on whatever channel.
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
            // Looks only at the route saved with channel 0. Such a route leaves the sixteen
            // entries below unticked, and single-channel routes leave this one unticked.
            port->CheckItem(
                port->AddItem(Entry("All Channels", &midi, &CHostedMIDIRouting::ConnectMIDIInput, MIDIInSpec{i, 0}),
                              true, nullptr),
                flagged[0]);
            port->AddSeparator();
            for (int k = 1; k <= kMIDIChannels; ++k) {
                // The command is fixed while the menu is built: a ticked channel gets the
                // disconnecting one, an unticked channel the connecting one. For the second port
                // and channel 10, the argument is {1, 10}. This holds because the menu is built
                // afresh at each run.
                const bool on = flagged[static_cast<std::size_t>(k)];
                const std::string text = Format("Channel %d", k);
                port->CheckItem(port->AddItem(Entry(text.c_str(), &midi,
                                                    on ? &CHostedMIDIRouting::DisconnectMIDIInput
                                                       : &CHostedMIDIRouting::ConnectMIDIInput,
                                                    MIDIInSpec{i, k}),
                                              true, nullptr),
                                on);
            }
            // The port's entry is ticked for a route on any channel, so that routed ports stand
            // out before they are opened.
            input->CheckItem(AddSubMenu(*input, port), inputRouted[static_cast<std::size_t>(i)]);
        }
        menu.CheckItem(AddSubMenu(menu, input), any(inputRouted));
    }
    // Outputs are chosen by port alone, without channels, so each port is a single entry that
    // switches between connecting and disconnecting. As with the inputs, -1 addresses all ports.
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
    // Both settings are read from the held value while the menu is built, and serve only for the
    // ticks.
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
    // At 44100 Hz the third entry reads "4x (176400 Hz)". The exact comparison of doubles works
    // because these factors are powers of two, which a double holds exactly. A ratio outside the
    // list ticks no entry here, but still ticks the sub-menu, as it differs from 1.
    for (const auto& entry : ratios) {
        const std::string text = Format(entry.pattern, rate * entry.factor);
        oversampling->CheckItem(
            oversampling->AddItem(Entry(text.c_str(), &values, &CPluginValueEdits::SetOversamplingRatio, entry.factor),
                                  true, nullptr),
            ratio == entry.factor);
    }
    oversampling->AddSeparator();
    // The position in this array is the quality value that is stored and compared, so the order of
    // the texts must not change.
    const char* qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
    for (int q = 0; q < 3; ++q)
        oversampling->CheckItem(
            oversampling->AddItem(Entry(qualities[q], &values, &CPluginValueEdits::SetOversamplingQuality, q), true,
                                  nullptr),
            quality == q);
    menu.CheckItem(AddSubMenu(menu, oversampling), ratio != 1.0);
}

} // namespace

// One run's menu: built from the bound objects as they are now, over fixed entries that live as long as it.
class CPluginMenu
{
public:
    explicit CPluginMenu(CLoadAudioPluginAction& action);
    void Build(GUI::IMenu& popup);

private:
    // A fixed entry over a command of one of the action's parts; the menu does not own it.
    template <class T>
    class TFixedEntry : public DataModel::Objects::TActionWrapper<T>
    {
    public:
        TFixedEntry(const char* name, T& owner, void (T::*command)())
            : DataModel::Objects::TActionWrapper<T>(&owner, command)
        {
            this->GetWritableInfo().SetName(name);
        }
    };

    // The entries over the held value: the editor, relocation of a missing module and bypass.
    void AddValueEntries(GUI::IMenu& popup);
    // Presets, copy, save and centring, with a loaded plug-in.
    void AddLoadedEntries(GUI::IMenu& popup);
    // "Select", loading, pasting and removal, with a writable property.
    void AddStoreEntries(GUI::IMenu& popup);
    // Mapping, MIDI, I/O, oversampling, processing options, renaming and colour, with a loaded plug-in.
    void AddPluginOptions(GUI::IMenu& popup);
    void AddTrackUndoAndScaling(GUI::IMenu& popup);

    // The order of these members matters, as they are initialised in the order of declaration:
    // m_value is obtained from m_current, m_loaded from m_instance, and the fixed entries below
    // from m_action.
    CLoadAudioPluginAction& m_action;
    const CPluginActionObjects& m_bound;
    // This reference and the two pointers after it describe the value held when the menu is made.
    // They are read by the constructor and by Build, before a chosen command can store another
    // value.
    const DataModel::Objects::IDynamicPropertyValue& m_current;
    const IAudioPluginPropertyValue* m_value;
    Plugin::IAudioPlugin* m_instance;
    // Can be false while m_value is set: the property then names a plug-in that has no running
    // instance.
    bool m_loaded;
    bool m_writable;
    // The position of the bypass entry in the popup, or -1 while it has not been added.
    // AddValueEntries sets it and AddPluginOptions ticks the entry through it.
    int m_bypassAt = -1;

    // The name is left empty because the constructor picks it from the editor's state.
    TFixedEntry<CHostedEditor> m_editor{"", m_action.m_editor, &CHostedEditor::ToggleEditor};
    TFixedEntry<CPluginModuleFiles> m_relocateVST{"Relocate...", m_action.m_modules,
                                                  &CPluginModuleFiles::RelocateVSTPlugin};
    TFixedEntry<CPluginModuleFiles> m_relocateVST3{"Relocate...", m_action.m_modules,
                                                   &CPluginModuleFiles::RelocateVST3Plugin};
    TFixedEntry<CHostedBypass> m_bypass{"Bypass", m_action.m_bypass, &CHostedBypass::ToggleBypass};
    TFixedEntry<CHostedPluginClipboard> m_cut{"Cut", *m_action.m_clipboard, &CHostedPluginClipboard::CutPlugin};
    TFixedEntry<CHostedPluginClipboard> m_copy{"Copy", *m_action.m_clipboard, &CHostedPluginClipboard::CopyPlugin};
    TFixedEntry<CHostedEditor> m_center{"Center Editor", m_action.m_editor, &CHostedEditor::CenterEditor};
    TFixedEntry<CPluginReplacement> m_loadVST{"Load VST...", *m_action.m_replacement,
                                              &CPluginReplacement::LoadVSTPluginFile};
    TFixedEntry<CPluginReplacement> m_loadVST3{"Load VST3...", *m_action.m_replacement,
                                               &CPluginReplacement::LoadVST3PluginFile};
    TFixedEntry<CHostedPluginClipboard> m_paste{"Paste", *m_action.m_clipboard, &CHostedPluginClipboard::PastePlugin};
    TFixedEntry<CHostedPluginClipboard> m_pasteWithMap{"Paste with Map", *m_action.m_clipboard,
                                                       &CHostedPluginClipboard::PastePluginWithMap};
    TFixedEntry<CPluginReplacement> m_remove{"Remove Plug-in", *m_action.m_replacement,
                                             &CPluginReplacement::RemovePlugin};
    TFixedEntry<CHostedAudioIO> m_audioIO{"Audio I/O...", m_action.m_audioIO, &CHostedAudioIO::ShowAudioIOWindow};
    TFixedEntry<CPluginValueEdits> m_suspend{"Suspend On Silence", m_action.m_values,
                                             &CPluginValueEdits::ToggleSuspendOnSilence};
    TFixedEntry<CPluginNameAndColor> m_rename{"Rename...", *m_action.m_names, &CPluginNameAndColor::RenamePlugin};
    TFixedEntry<CPluginNameAndColor> m_color{"Select Color...", *m_action.m_names,
                                             &CPluginNameAndColor::SelectPluginColor};
    TFixedEntry<CHostedChangeTracker> m_trackUndo{"Track Undo", m_action.m_changes,
                                                  &CHostedChangeTracker::ToggleTrackUndo};
    TFixedEntry<CPluginValueEdits> m_autoScale{"Auto Scale Plugin Window", m_action.m_values,
                                               &CPluginValueEdits::ToggleAutoScaleEditor};
};

CPluginMenu::CPluginMenu(CLoadAudioPluginAction& action)
    : m_action(action), m_bound(action.m_bound), m_current(action.m_bound.constPluginProperty->GetValue()),
      m_value(static_cast<const IAudioPluginPropertyValue*>(
          m_current.GetInterface(IAudioPluginPropertyValue::InterfaceId))),
      m_instance(action.m_bound.HostedPlugin()), m_loaded(m_instance != nullptr),
      m_writable(action.m_bound.pluginProperty != nullptr)
{
    // A value without a running plug-in has no editor to show, so "More Info" comes before the
    // choice between hiding and showing.
    m_editor.GetWritableInfo().SetName(m_value != nullptr && !m_loaded     ? "More Info"
                                       : m_action.m_editor.IsEditorShown() ? "Hide Editor"
                                                                           : "Show Editor");
    // The bypass entry is added for a value that did not load too, so it has to be greyed out
    // then.
    m_bypass.Enable(m_loaded);
    const bool canPaste = m_action.m_clipboard->CanPaste();
    m_paste.Enable(canPaste);
    // Pasting with the map asks for everything a plain paste does, and for a map on top of that.
    m_pasteWithMap.Enable(canPaste && m_action.m_clipboard->CanPasteWithMap());
}

// The value entries have to come before the options, which tick the bypass entry by the position
// noted there. A plug-in over a read-only property still gets presets, mapping and the like, but
// no entries that replace it. Undo tracking is offered in every case, even with no plug-in.
void CPluginMenu::Build(GUI::IMenu& popup)
{
    if (m_value != nullptr && m_writable)
        AddValueEntries(popup);
    if (m_loaded)
        AddLoadedEntries(popup);
    if (m_writable)
        AddStoreEntries(popup);
    popup.AddSeparator();
    if (m_loaded)
        AddPluginOptions(popup);
    AddTrackUndoAndScaling(popup);
}

void CPluginMenu::AddValueEntries(GUI::IMenu& popup)
{
    popup.AddItem(&m_editor, false, nullptr);
    // Both relocation entries read the same; the class of the held value decides which one
    // appears, and so which kind of module is looked for.
    if (!m_loaded && m_current.GetInterface(kVSTPluginValueClassId) != nullptr)
        popup.AddItem(&m_relocateVST, false, nullptr);
    if (!m_loaded && m_current.GetInterface(kVST3PluginValueClassId) != nullptr)
        popup.AddItem(&m_relocateVST3, false, nullptr);
    m_bypassAt = popup.AddItem(&m_bypass, false, nullptr);
}

void CPluginMenu::AddLoadedEntries(GUI::IMenu& popup)
{
    if (m_value != nullptr)
        AddPresetsMenu(popup, *m_instance, m_action.m_presetFiles);
    // Cutting also takes the plug-in away, so it needs the writable property; copying does not.
    if (m_writable)
        popup.AddItem(&m_cut, false, nullptr);
    if (m_action.m_settings.enableCopyPaste)
        popup.AddItem(&m_copy, false, nullptr);
    m_action.m_objectFiles.AddSaveEntry(popup);
    if (m_bound.showEditorParam != nullptr)
        popup.AddItem(&m_center, false, nullptr);
}

void CPluginMenu::AddStoreEntries(GUI::IMenu& popup)
{
    if (m_value != nullptr)
        popup.AddSeparator();
    m_action.m_objectFiles.AddSelectMenu(popup, m_action.m_replacement->GetSelectedFileChosen());
    popup.AddItem(&m_loadVST, false, nullptr);
    popup.AddItem(&m_loadVST3, false, nullptr);
    if (m_action.m_settings.enableCopyPaste) {
        popup.AddItem(&m_paste, false, nullptr);
        // Without a mapping property there is nowhere to put the map, so only the plain paste is
        // offered.
        if (m_bound.mappingProperty != nullptr)
            popup.AddItem(&m_pasteWithMap, false, nullptr);
    }
    if (m_value != nullptr)
        popup.AddItem(&m_remove, false, nullptr);
}

void CPluginMenu::AddPluginOptions(GUI::IMenu& popup)
{
    // May be null for a loaded plug-in; the parameter menu is then added empty and greyed out.
    Plugin::IAudioProcessor* processor = m_instance->GetAudioProcessor();
    // Mapping and MIDI routes name a plug-in by its index. At -1 it has none, so its routes could
    // not be told from those of others, and both menus are left out.
    if (m_bound.mappingProperty != nullptr && m_bound.mappingIndex != -1)
        AddParamsMapMenu(popup, processor != nullptr ? processor->GetParameters() : nullptr, m_action.m_mapping,
                         m_bound);
    if (m_bound.midiRoutingProperty != nullptr && m_bound.mappingIndex != -1)
        AddMIDIMenus(popup, m_action.m_midi, m_bound, m_action.m_settings);
    if (m_writable)
        popup.AddItem(&m_audioIO, false, nullptr);
    // The sample rate can be read without a check because Execute returns early when it is not
    // bound.
    if (m_writable && m_value != nullptr)
        AddOversamplingMenu(popup, *m_value, m_action.m_values, m_bound.sampleRate->GetValue());
    // The option is stored the other way round from its label: an infinite tail means that the
    // plug-in is not suspended on silence, hence the negation.
    if (m_writable)
        if (const auto* options = static_cast<const Plugin::IAudioProcessingOptions*>(
                m_current.GetInterface(Plugin::IAudioProcessingOptions::InterfaceId)))
            popup.CheckItem(popup.AddItem(&m_suspend, false, nullptr), !options->GetInfiniteTail());
    popup.AddSeparator();
    // The tick shows the state of the running processor, reached through the value's plug-in
    // reference. If a link of that chain is missing, the entry stays unticked.
    if (m_bypassAt != -1 && m_value != nullptr) {
        IPluginRef* ref = m_value->GetPluginRef();
        Plugin::IAudioPlugin* plugin = ref != nullptr ? ref->GetItem() : nullptr;
        Plugin::IAudioProcessor* hosted = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
        popup.CheckItem(m_bypassAt, hosted != nullptr && hosted->IsBypassed());
    }
    if (m_bound.nameString != nullptr && m_bound.customNameString != nullptr)
        popup.AddItem(&m_rename, false, nullptr);
    if (m_bound.colorParams[0] != nullptr && m_bound.colorParams[1] != nullptr && m_bound.colorParams[2] != nullptr)
        popup.AddItem(&m_color, false, nullptr);
}

void CPluginMenu::AddTrackUndoAndScaling(GUI::IMenu& popup)
{
    popup.CheckItem(popup.AddItem(&m_trackUndo, false, nullptr), m_action.m_changes.IsTracking());
    // Windows itself stretches the windows of a thread that is not DPI aware, so the entry is
    // offered only to an aware one, and only if the value has the scaling interface.
    if (m_loaded && m_writable && GUI::IsThreadDpiAware())
        if (const auto* scaling =
                static_cast<const IPluginEditorScaling*>(m_current.GetInterface(IPluginEditorScaling::InterfaceId))) {
            popup.AddSeparator();
            popup.CheckItem(popup.AddItem(&m_autoScale, false, nullptr), scaling->GetAutoScaleEditor());
        }
}

void CLoadAudioPluginAction::Execute()
{
    // Both are dereferenced later without a check: the property in the menu's constructor, the
    // sample rate for the oversampling entries.
    if (m_bound.constPluginProperty == nullptr || m_bound.sampleRate == nullptr)
        return;
    // The popup goes before the entries it points at.
    CPluginMenu menu(*this);
    GUI::CPopupMenu popup;
    menu.Build(popup);
    if (m_bound.parentWidget != nullptr) {
        // Kept in a member because RenamePlugin places its dialog at the same spot.
        GUI::GetMousePosition(m_menuPosition);
        Core::CLockGuard host(m_hostLock);
        // A handler set here takes the place of the normal display and receives the finished
        // popup.
        if (m_menuShow)
            m_menuShow(popup);
        else
            popup.ShowAt(*m_bound.parentWidget, m_menuPosition);
    }
    // Stands outside the block, as Build may have made the "Select" menu even if there was no
    // widget to show the popup on. It runs after the host lock has been released.
    m_objectFiles.CloseSelectMenu(m_replacement->GetSelectedFileChosen());
}

} // namespace Tessik::Audio::PluginHost
