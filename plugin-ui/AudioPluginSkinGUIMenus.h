// The editor's presets menu and main menu: built afresh each time they are shown, from the plug-in's connections;
// a chosen entry runs the part of the editor that does it.
#pragma once

#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/PluginMenus.h"

namespace Tessik::Audio::Plugin {

class CAudioPluginSkinGUI::CMenus
{
public:
    explicit CMenus(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    void BuildPresetsMenu(CMenuEntries& menu);
    void BuildMainMenu(CMenuEntries& menu);
    // At the mouse position over the skin window; the chosen entry runs once the menu is closed.
    void ShowPresetsMenu();
    void ShowMainMenu();
    void RunMenuEntry(const CMenuEntry& entry);

private:
    void ShowMenu(const CMenuEntries& menu);
    // Null before the first Open.
    CSettings* Settings() const;

    CAudioPluginSkinGUI& m_gui;
};

} // namespace Tessik::Audio::Plugin
