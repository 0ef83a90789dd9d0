// The editor's built-in actions, kept between skin loads (each load publishes those its skin uses), and the
// settings dialogs' side of the editor.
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

// The host the settings commands work through, and the settings operations of the menus and the built-in
// actions; they post into the skin widget's thread, so they go with it.
class CAudioPluginSkinGUI::CSettings : public virtual ISettingsCommandsHost
{
public:
    explicit CSettings(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    void OpenPresetSettings() { m_commands.OpenPresetSettings(CSettingsCommands::kRememberedTab); }
    void OpenGlobalSettings() { m_commands.OpenGlobalSettings(); }
    // The preset settings on their "Control Input" page.
    void OpenAllControlsSettings() { m_commands.OpenPresetSettings(CSettingsCommands::kControlInputTab); }
    void UseGlobalControlSettings() { m_commands.UseGlobalControlSettings(); }
    void SaveAsGlobalControlSettings() { m_commands.SaveAsGlobalControlSettings(); }
    CSettingsCommands& GetCommands() { return m_commands; }

    const IPluginGUIConnections& GetConnections() const override;
    Win::HWND GetSkinWindow() const override;
    System::ITimerProvider* GetSkinTimers() override;
    System::IThreadInvoker* GetSkinInvoker() override;
    bool IsSkinChoiceAllowed() const override { return true; }
    bool IsUsingGlobalSkin() const override;
    void SetUsingGlobalSkin(bool useGlobal) override;
    const char* GetSkinFile() const override;
    void SetSkinFile(const char* path) override;
    Core::CCharString GetDefaultSkinPath() const override;
    void ReloadSkin() override;
    void SetModified(bool modified) override;
    void RecordUndoState() override;
    void NotifyChanged() override;

private:
    CAudioPluginSkinGUI& m_gui;
    CSettingsCommands m_commands{*this};
};

struct CAudioPluginSkinGUI::CBuiltIns
{
    // The actions the plug-in's connections allow, on the skin widget's thread.
    explicit CBuiltIns(CAudioPluginSkinGUI& gui);
    CBuiltIns(const CBuiltIns&) = delete;
    CBuiltIns& operator=(const CBuiltIns&) = delete;
    ~CBuiltIns();

    // The action of the identifier ("OpenMenu", "NextPreset"...), null when the plug-in lacks what it needs.
    DataModel::Objects::IConstAction* Find(const char* id) const;
    // The actions and objects the skin uses, its controls' set-up commands among them.
    void Publish(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used);
    void PublishSetupCommands(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used);
    // Before a skin unloads: they point into the skin's window.
    void DeleteSetupCommands();

    CAudioPluginSkinGUI& m_gui;

    struct CEntry
    {
        std::string id;
        std::unique_ptr<DataModel::Objects::IConstAction> action;
    };
    // In the order the skin model gets them.
    std::vector<CEntry> actions;
    // The settings dialogs' commands; they post into the skin widget's thread, so they go with it.
    std::unique_ptr<CSettings> settings;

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
