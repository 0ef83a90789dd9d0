/*
 * Changes the skin's routing table for one plug-in by copy, edit and store. The connect and
 * disconnect methods build connections with the plug-in's mapping index as one end and pass an
 * edit to EditMIDIRouting, which holds the guards and the capture. The edit reports whether it
 * changed the copy, and that answer decides whether anything is stored.
 */
#include "pluginhost/HostedMIDIRouting.h"

#include "pluginhost/MIDIRoutingTable.h"

namespace Tessik::Audio::PluginHost {

using MIDIConnection = MIDI::CMIDIRoutingTable::MIDIConnection;

template <class TEdit>
void CHostedMIDIRouting::EditMIDIRouting(TEdit edit)
{
    if (m_bound.midiRoutingProperty == nullptr || m_bound.mappingIndex == -1)
        return;
    const auto* current = static_cast<const MIDI::CMIDIRoutingTable*>(
        m_bound.midiRoutingProperty->GetValue().GetInterface(MIDI::CMIDIRoutingTable::ClassId));
    if (current == nullptr)
        return;
    MIDI::CMIDIRoutingTable copy(*current);
    // An edit that changed nothing leaves here, before the capture opens, so it adds no undo step.
    if (!edit(copy))
        return;
    m_bound.midiRoutingProperty->BeginCapture();
    m_bound.midiRoutingProperty->SetValue(copy);
    m_bound.midiRoutingProperty->EndCapture();
}

void CHostedMIDIRouting::ConnectMIDIInput(MIDIInSpec route)
{
    const int inputs = static_cast<int>(m_settings.midiInputPorts.size());
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        bool changed = false;
        // With three ports, -1 visits 0, 1 and 2, while input 2 runs once because the increment
        // ends the equality. AddConnection stands left of the || so that it still runs after an
        // earlier change.
        for (int input = route.input == -1 ? 0 : route.input; route.input == -1 ? input < inputs : input == route.input;
             ++input)
            changed = table.AddConnection(MIDIConnection(0, input, 1, m_bound.mappingIndex, route.channel)) || changed;
        return changed;
    });
}

void CHostedMIDIRouting::DisconnectMIDIInput(MIDIInSpec route)
{
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        // A -1 is handed on as it is, not expanded over the ports as when connecting.
        return table.RemoveConnections(MIDIConnection(0, route.input, 1, m_bound.mappingIndex, route.channel));
    });
}

void CHostedMIDIRouting::ConnectMIDIOutput(int output)
{
    const int outputs = static_cast<int>(m_settings.midiOutputPorts.size());
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        bool changed = false;
        for (int port = output == -1 ? 0 : output; output == -1 ? port < outputs : port == output; ++port)
            changed = table.AddConnection(MIDIConnection(1, m_bound.mappingIndex, 0, port, 0)) || changed;
        return changed;
    });
}

void CHostedMIDIRouting::DisconnectMIDIOutput(int output)
{
    EditMIDIRouting([&](MIDI::CMIDIRoutingTable& table) {
        return table.RemoveConnections(MIDIConnection(1, m_bound.mappingIndex, 0, output, 0));
    });
}

} // namespace Tessik::Audio::PluginHost
