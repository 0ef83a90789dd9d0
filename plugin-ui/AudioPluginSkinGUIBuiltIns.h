// The editor's built-in actions, kept between skin loads (each load publishes those its skin uses), and the
// controls' set-up commands of the loaded skin.
#pragma once

#include "core/Command.h"
#include "datamodel/Action.h"
#include "plugin-ui/MIDICCMessageTimerProxy.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {
class ISkinModel;
class ISkinModelExposure;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
class CPresetCommands;
class CSkinChoice;
class CSkinGUIContext;
class CSkinGUIHelp;
class CSkinGUIMenus;
class CSkinGUISettings;
class CSkinLoader;

// The parts of the editor whose operations the built-in actions run.
struct CBuiltInTargets
{
    CSkinGUIMenus& menus;
    CSkinGUIHelp& help;
    // Made with the skin widget, like the actions.
    CSkinGUISettings& settings;
    CPresetCommands& presets;
    CSkinChoice& skinChoice;
    CSkinLoader& loader;
};

class CSkinGUIBuiltIns
{
public:
    // The actions the plug-in's connections allow, on the skin widget's thread.
    CSkinGUIBuiltIns(CSkinGUIContext& context, CModifiedTracking& tracking, const CBuiltInTargets& targets);
    CSkinGUIBuiltIns(const CSkinGUIBuiltIns&) = delete;
    CSkinGUIBuiltIns& operator=(const CSkinGUIBuiltIns&) = delete;
    ~CSkinGUIBuiltIns();

    // The action of the identifier ("OpenMenu", "NextPreset"...), null when the plug-in lacks what it needs.
    DataModel::Objects::IConstAction* Find(const char* id) const;
    // The actions and objects the skin uses, its controls' set-up commands among them.
    void Publish(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used);
    void PublishSetupCommands(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used);
    // Before a skin unloads: they point into the skin's window.
    void DeleteSetupCommands();

private:
    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    CBuiltInTargets m_targets;

    struct CEntry
    {
        std::string id;
        std::unique_ptr<DataModel::Objects::IConstAction> action;
    };
    // In the order the skin model gets them.
    std::vector<CEntry> m_actions;

    // The controls' set-up commands of the loaded skin. Deleted in reverse order: the actions run the
    // commands, whose learners and dialogs follow the message mirror.
    struct CSetups
    {
        std::unique_ptr<CConstMIDICCMessageTimerProxy> mirror;
        std::vector<std::unique_ptr<Core::ICommand>> commands;
        std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> actions;
    };
    std::unique_ptr<CSetups> m_setups;
};

} // namespace Tessik::Audio::Plugin
