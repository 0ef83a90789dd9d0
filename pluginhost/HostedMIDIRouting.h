// This plug-in's connections in the skin's shared MIDI routing table: from the skin's MIDI inputs (all
// channels or one) to the plug-in, and from the plug-in to the skin's MIDI outputs.
#pragma once

#include "pluginhost/PluginActionObjects.h"
#include "pluginhost/PluginActionSettings.h"

namespace Tessik::Audio::PluginHost {

class CHostedMIDIRouting
{
public:
    struct MIDIInSpec
    {
        int input = -1;  // a position in "midi_input_ports"; -1 every input
        int channel = 0; // 0 all channels, else 1 to 16
    };

    // bound and settings outlive the routing.
    CHostedMIDIRouting(const CPluginActionObjects& bound, const CPluginActionSettings& settings)
        : m_bound(bound), m_settings(settings)
    {
    }

    // Each does nothing without a routing property or a mapping index; a change is one undo step.
    void ConnectMIDIInput(MIDIInSpec route);
    void DisconnectMIDIInput(MIDIInSpec route);
    // output -1: every output.
    void ConnectMIDIOutput(int output);
    void DisconnectMIDIOutput(int output);

private:
    // Edits a copy of the routing table and stores it when the edit changed something.
    template <class TEdit>
    void EditMIDIRouting(TEdit edit);

    const CPluginActionObjects& m_bound;
    const CPluginActionSettings& m_settings;
};

} // namespace Tessik::Audio::PluginHost
