// The settings dialogs' side of the editor: the host the settings commands work through, and the settings
// operations of the menus and the built-in actions.
#pragma once

#include "plugin-ui/SettingsCommands.h"

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
class CSkinGUIContext;
class CSkinLoader;

// The host the settings commands work through, and the settings operations of the menus and the built-in
// actions; they post into the skin widget's thread, so they go with it.
class CSkinGUISettings : public virtual ISettingsCommandsHost
{
public:
    CSkinGUISettings(CSkinGUIContext& context, CModifiedTracking& tracking, CSkinLoader& loader)
        : m_context(context), m_tracking(tracking), m_loader(loader)
    {
    }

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
    // The plug-in's "skin choice allowed" option.
    bool IsSkinChoiceAllowed() const override;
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
    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    CSkinLoader& m_loader;
    CSettingsCommands m_commands{*this};
};

} // namespace Tessik::Audio::Plugin
