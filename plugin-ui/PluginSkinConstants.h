// The fixed facts about the plug-in that a skin reads as upper-case constants ("PLUGIN_NAME",
// "PLUGIN_INPUT_PARAMS_COUNT", ...), set before a skin or model file is parsed.
#pragma once

#include "plugin/PluginGUI.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::Audio::Plugin {

// Defines each constant whose source exists (replacing a value already there); counts of absent lists are "0".
void ExposePluginConstants(const IPluginGUIConnections& connections, Containers::INamedAttributes& constants);

} // namespace Tessik::Audio::Plugin
