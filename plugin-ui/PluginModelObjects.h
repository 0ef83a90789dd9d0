// The plug-in's constants and standard objects in its skins and model files.
#pragma once

#include "plugin/PluginGUI.h"

namespace Tessik::AppEngine {
class CSkinModelFactory;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

// The plug-in constants as the factory's variables, which every pass of its parser reads.
void DefinePluginConstants(const IPluginGUIConnections& connections, AppEngine::CSkinModelFactory& factory);

// Makes every model file of the plug-in get the constants and the "dsp." objects; idempotent.
void InstallPluginModelObjects();

} // namespace Tessik::Audio::Plugin
