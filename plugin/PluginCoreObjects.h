// The objects of one plug-in core that its parts share: the core owns them, builds them before its parts
// and releases them after.
#pragma once

#include "dsp/Filter.h"
#include "plugin/AudioSettings.h"
#include "plugin/BlockState.h"
#include "plugin/FilterBypassManager.h"
#include "plugin/HistoryManager.h"
#include "plugin/InputHandOver.h"
#include "plugin/MIDIDefaults.h"
#include "plugin/MIDIMapping.h"
#include "plugin/OutputPublisher.h"
#include "plugin/PluginDescription.h"
#include "plugin/PluginReports.h"

#include <memory>

namespace Tessik::Audio::Plugin {

struct CPluginCoreObjects
{
    // Released by the core's shutdown, after the parts stopped using it.
    const std::unique_ptr<DSP::IFilter>& filter;
    CBlockState& block;
    DSP::CFilterBypassManager& bypassManager;
    CPluginDescription& description;
    CMIDIMapping& midiMapping;
    CMIDIDefaults& midiDefaults;
    COutputPublisher& outputs;
    CInputHandOver& handOver;
    CAudioSettings& audio;
    Serialization::CIncrementalHistoryManager& history;
    // What the core refused on its own, for the host's log and the editor.
    CPluginReports& reports;
};

} // namespace Tessik::Audio::Plugin
