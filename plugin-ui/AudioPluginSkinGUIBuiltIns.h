// The editor's built-in actions, kept between skin loads; each load publishes those its skin uses.
#pragma once

#include "core/Command.h"
#include "datamodel/Action.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/MIDICCMessageTimerProxy.h"
#include "plugin-ui/SettingsCommands.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::Audio::Plugin {

struct CAudioPluginSkinGUI::CBuiltIns
{
    CBuiltIns();
    CBuiltIns(const CBuiltIns&) = delete;
    CBuiltIns& operator=(const CBuiltIns&) = delete;
    // Where the settings host is complete.
    ~CBuiltIns();

    struct CEntry
    {
        std::string id;
        std::unique_ptr<DataModel::Objects::IConstAction> action;
    };
    // In the order the skin model gets them.
    std::vector<CEntry> actions;
    // The settings dialogs' commands; they post into the skin widget's thread, so they go with it.
    std::unique_ptr<CSettingsHost> settingsHost;
    std::unique_ptr<CSettingsCommands> settings;

    // The controls' set-up commands of the loaded skin. Deleted in reverse order: the actions run the
    // commands, whose learners and dialogs follow the message mirror.
    struct CSetups
    {
        std::unique_ptr<CConstMIDICCMessageTimerProxy> mirror;
        std::vector<std::unique_ptr<Core::ICommand>> commands;
        std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> actions;
    };
    std::unique_ptr<CSetups> setups;
};

} // namespace Tessik::Audio::Plugin
