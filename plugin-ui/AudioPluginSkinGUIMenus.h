// The editor's presets menu and main menu: built afresh each time they are shown, from the plug-in's connections;
// a chosen entry runs the part of the editor that does it.
#pragma once

#include "plugin-ui/PluginMenus.h"

namespace Tessik::Audio::Plugin {

class CPresetCommands;
class CSkinChoice;
class CSkinGUIContext;
class CSkinGUIHelp;
class CSkinGUISettings;

class CSkinGUIMenus
{
public:
    CSkinGUIMenus(CSkinGUIContext& context, CPresetCommands& presets, CSkinGUIHelp& help, CSkinChoice& skinChoice)
        : m_context(context), m_presets(presets), m_help(help), m_skinChoice(skinChoice)
    {
    }

    void BuildPresetsMenu(CMenuEntries& menu);
    void BuildMainMenu(CMenuEntries& menu);
    // At the mouse position over the skin window; the chosen entry runs once the menu is closed.
    void ShowPresetsMenu();
    void ShowMainMenu();
    void RunMenuEntry(const CMenuEntry& entry);
    // The settings dialogs come and go with the skin widget; null without one.
    void SetSettings(CSkinGUISettings* settings) { m_settings = settings; }

private:
    void ShowMenu(const CMenuEntries& menu);

    CSkinGUIContext& m_context;
    CPresetCommands& m_presets;
    CSkinGUIHelp& m_help;
    CSkinChoice& m_skinChoice;
    CSkinGUISettings* m_settings = nullptr;
};

} // namespace Tessik::Audio::Plugin
