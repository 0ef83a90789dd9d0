// The plug-in's constants and standard objects in its skins and model files.
#pragma once

#include "plugin/PluginGUI.h"

namespace Tessik::AppEngine {
class CSkinModelFactory;
class ISkinModel;
} // namespace Tessik::AppEngine

namespace Tessik::Core {
class ICommand;
} // namespace Tessik::Core

namespace Tessik::Audio::Plugin {

// The plug-in constants as the factory's variables, which every pass of its parser reads.
void DefinePluginConstants(const IPluginGUIConnections& connections, AppEngine::CSkinModelFactory& factory);

// What a skin of the plug-in's editor gets once its pre-pass has named the identifiers it uses: the "dsp." and
// "midi." objects, and the objects of the plug-in's model files (through proxies, under each model's name).
// The listeners (may be null) run when a value the user may edit changes.
void PublishPluginObjectsInSkin(const IPluginGUIConnections& connections, AppEngine::ISkinModel& skin,
                                Core::ICommand* changeListener, Core::ICommand* secondChangeListener);

// Makes every model file of the plug-in get the constants and the "dsp." objects; idempotent.
void InstallPluginModelObjects();

} // namespace Tessik::Audio::Plugin
