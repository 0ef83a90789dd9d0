// The plug-in's live state as "dsp." objects of a skin or model file: engine values, transport and load
// mirrors, and every input and output parameter by index, each through a timer proxy on the model's timer
// provider, so that the skin only ever sees them on its own thread.
#pragma once

#include "core/Command.h"
#include "plugin/PluginGUI.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::Audio::Plugin {

// Publishes into the model (which owns everything made here) every object whose source exists and whose
// identifier the filter accepts (null accepts all), then the "midi." objects of the MIDI controller. The
// listeners (each may be null) run when a value the user may edit changes, the MIDI ones when a MIDI setting of
// their direction does. pollAlways makes every parameter mirror read its source on each tick.
void ExposePluginObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                         const AppEngine::ISkinModel::IdSet* filter, Core::ICommand* changeListener,
                         Core::ICommand* secondChangeListener, Core::ICommand* midiInputListener,
                         Core::ICommand* midiOutputListener, bool pollAlways);

} // namespace Tessik::Audio::Plugin
