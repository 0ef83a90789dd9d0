// The editor's settings commands: the settings dialog over the current preset's settings or over the global
// ones, run on copies and applied on "Ok", and the two actions that copy control settings between the two
// layers. The editor implements the host interface and keeps one commands object for its lifetime, which
// also remembers the dialog's state of each kind between runs.
#pragma once

#include "core/CancellableThreadInvoker.h"
#include "core/CharString.h"
#include "core/TimerProvider.h"
#include "plugin-ui/PluginSettingsDialog.h"
#include "plugin/GUIConnections.h"
#include "serialization/MemDataObject.h"

#include <functional>

namespace Tessik::Audio::Plugin {

// What the commands need of the editor.
class ISettingsCommandsHost
{
public:
    virtual const IPluginGUIConnections& GetConnections() const = 0;
    // The skin window the dialogs are modal over; null while there is none.
    virtual Win::HWND GetSkinWindow() const = 0;
    // The skin window's timers (for the live MIDI message) and thread invoker (for deferred work).
    virtual System::ITimerProvider* GetSkinTimers() = 0;
    virtual System::IThreadInvoker* GetSkinInvoker() = 0;
    virtual bool IsSkinChoiceAllowed() const = 0;
    virtual bool IsUsingGlobalSkin() const = 0;
    virtual void SetUsingGlobalSkin(bool useGlobal) = 0;
    virtual const char* GetSkinFile() const = 0;
    // Only names the file; nothing is loaded.
    virtual void SetSkinFile(const char* path) = 0;
    // The global skin, or the factory default skin when that file does not exist.
    virtual Core::CCharString GetDefaultSkinPath() const = 0;
    // Loads the skin file with its fallbacks. The commands call it only from a posted command, never
    // from inside the action or control handler that opened a dialog: the load deletes the skin's widgets.
    virtual void ReloadSkin() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void RecordUndoState() = 0;
    // The editor's changed event.
    virtual void NotifyChanged() = 0;
    virtual ~ISettingsCommandsHost() = default;
};

class CSettingsCommands
{
public:
    // The tabs a command may ask for (counted as if every page existed); -1 keeps the remembered one.
    static constexpr int kRememberedTab = -1;
    static constexpr int kControlInputTab = CPluginSettingsDialog::kInputPage;
    static constexpr int kControlOutputTab = CPluginSettingsDialog::kOutputPage;

    using DialogHook = std::function<void(CPluginSettingsDialog& dialog)>;

    // The host outlives the commands.
    explicit CSettingsCommands(ISettingsCommandsHost& host);
    CSettingsCommands(const CSettingsCommands&) = delete;
    CSettingsCommands& operator=(const CSettingsCommands&) = delete;
    // A skin reload still posted is dropped.
    ~CSettingsCommands();

    // "Preset Settings...", "OpenPresetSettings" (-1) and the control menus' "All Controls Settings..." (1)
    // and "All Controls Output Settings..." (2). Nothing without a MIDI controller.
    void OpenPresetSettings(int tab);
    // "Global Settings...", "OpenGlobalSettings". Nothing without global settings.
    void OpenGlobalSettings();
    // "Use Global Control Settings" ("ResetPresetMIDISettings").
    void UseGlobalControlSettings();
    // "Save As Global Control Settings" ("SavePresetMIDISettingsAsGlobal").
    void SaveAsGlobalControlSettings();

    // Runs on each dialog once it is built, just before its modal run (a caller may script it).
    void SetDialogHook(DialogHook hook) { m_dialogHook = std::move(hook); }
    // The remembered states: [0] current preset, [1] global settings.
    const Serialization::CMemDataObject& GetDialogState(bool global) const { return m_dialogStates[global ? 1 : 0]; }
    bool IsReloadPending() const { return m_reloadPending; }

private:
    // Shows the dialog modally over the skin window; true on "Ok".
    bool Run(CPluginSettingsDialog& dialog, const char* title, bool global, int tab);
    void PostReload();
    void OnReloadPosted();

    ISettingsCommandsHost& m_host;
    Serialization::CMemDataObject m_dialogStates[2];
    DialogHook m_dialogHook;
    std::unique_ptr<System::CCancellableThreadInvoker> m_invoker;
    bool m_reloadPending = false;
};

} // namespace Tessik::Audio::Plugin
