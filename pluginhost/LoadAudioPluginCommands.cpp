// The plug-in action's simple menu commands: bypass, removal, undo tracking, suspend on silence, parameter
// mapping (one or all parameters), MIDI routing, oversampling and centring the editor.
#include "pluginhost/LoadAudioPluginAction.h"

#include "core/MessageBoxProvider.h"
#include "gui/Placement.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginPresetActions.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

using MIDIConnection = MIDI::CMIDIRoutingTable::MIDIConnection;

void CLoadAudioPluginAction::StoreValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    m_bound.pluginProperty->BeginCapture();
    m_bound.pluginProperty->SetValue(value);
    m_bound.pluginProperty->EndCapture();
}

void CLoadAudioPluginAction::ResetPluginSkinObjects()
{
    m_mapping.ApplyPluginParameterMapping(-1);
    if (m_bound.customNameString != nullptr)
        m_bound.customNameString->SetValue("");
    for (TParam* color : m_bound.colorParams)
        if (color != nullptr)
            SetWithinCapture(*color, color->GetInfo().GetDefault());
}

void CLoadAudioPluginAction::RemovePlugin()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    ResetPluginSkinObjects();
    StoreValue(DataModel::Objects::CEmptyDynamicPropertyValue());
}

template <class TEdit>
void CLoadAudioPluginAction::StoreEditedCopy(TEdit edit)
{
    if (m_bound.pluginProperty == nullptr)
        return;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(m_bound.pluginProperty->GetValue().Clone());
    if (copy == nullptr || !edit(*copy))
        return;
    StoreValue(*copy);
}

void CLoadAudioPluginAction::ToggleSuspendOnSilence()
{
    if (m_bound.pluginProperty == nullptr)
        return;
    // The capture brackets the command even when the value offers no such option; the one the copy is
    // stored in then adds none, since captures do not nest.
    m_bound.pluginProperty->BeginCapture();
    StoreEditedCopy([](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* options =
            static_cast<Plugin::IAudioProcessingOptions*>(copy.GetInterface(Plugin::IAudioProcessingOptions::InterfaceId));
        if (options == nullptr)
            return false;
        options->SetInfiniteTail(!options->GetInfiniteTail());
        return true;
    });
    m_bound.pluginProperty->EndCapture();
}

void CLoadAudioPluginAction::SetOversamplingRatio(double ratio)
{
    StoreEditedCopy([ratio](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* value = static_cast<IAudioPluginPropertyValue*>(copy.GetInterface(IAudioPluginPropertyValue::InterfaceId));
        if (value == nullptr)
            return false;
        value->SetOversampling(ratio, value->GetOversamplingQuality());
        return true;
    });
}

void CLoadAudioPluginAction::SetOversamplingQuality(int quality)
{
    StoreEditedCopy([quality](DataModel::Objects::IDynamicPropertyValue& copy) {
        auto* value = static_cast<IAudioPluginPropertyValue*>(copy.GetInterface(IAudioPluginPropertyValue::InterfaceId));
        if (value == nullptr)
            return false;
        value->SetOversampling(value->GetOversamplingRatio(), quality);
        return true;
    });
}

template <class TEdit>
void CLoadAudioPluginAction::EditMIDIRouting(TEdit edit)
{
    if (m_bound.midiRoutingProperty == nullptr || m_bound.mappingIndex == -1)
        return;
    const auto* current = static_cast<const MIDI::CMIDIRoutingTable*>(
        m_bound.midiRoutingProperty->GetValue().GetInterface(MIDI::CMIDIRoutingTable::ClassId));
    if (current == nullptr)
        return;
    MIDI::CMIDIRoutingTable copy(*current);
    if (!edit(copy))
        return;
    m_bound.midiRoutingProperty->BeginCapture();
    m_bound.midiRoutingProperty->SetValue(copy);
    m_bound.midiRoutingProperty->EndCapture();
}

void CLoadAudioPluginAction::ConnectMIDIInput(MIDIInSpec route)
{
    const int inputs = static_cast<int>(m_settings.midiInputPorts.size());
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        bool changed = false;
        for (int input = route.input == -1 ? 0 : route.input; route.input == -1 ? input < inputs : input == route.input;
             ++input)
            changed = table.AddConnection(MIDIConnection(0, input, 1, m_bound.mappingIndex, route.channel)) || changed;
        return changed;
    });
}

void CLoadAudioPluginAction::DisconnectMIDIInput(MIDIInSpec route)
{
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        return table.RemoveConnections(MIDIConnection(0, route.input, 1, m_bound.mappingIndex, route.channel));
    });
}

void CLoadAudioPluginAction::ConnectMIDIOutput(int output)
{
    const int outputs = static_cast<int>(m_settings.midiOutputPorts.size());
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        bool changed = false;
        for (int port = output == -1 ? 0 : output; output == -1 ? port < outputs : port == output; ++port)
            changed = table.AddConnection(MIDIConnection(1, m_bound.mappingIndex, 0, port, 0)) || changed;
        return changed;
    });
}

void CLoadAudioPluginAction::DisconnectMIDIOutput(int output)
{
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        return table.RemoveConnections(MIDIConnection(1, m_bound.mappingIndex, 0, output, 0));
    });
}

} // namespace Tessik::Audio::PluginHost
