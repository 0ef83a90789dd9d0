// The editor's presets: the current preset as the presets manager reports it, the preset operations of the menus
// and the built-in actions, and the plug-in state through the clipboard; the preset operations own the other two.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/MessageLog.h"

#include <memory>
#include <mutex>
#include <string>

namespace Tessik::System {
class CTimerCommandAdapter;
class ITimerProvider;
} // namespace Tessik::System

namespace Tessik::Audio::Plugin {

class CModifiedTracking;
class CSkinGUIContext;
class IPresetsManager;

// The current preset: its file, the path relative to the presets folders, the path "Save" may write, and its name.
class CPresetState
{
public:
    CPresetState(CSkinGUIContext& context, CModifiedTracking& tracking);
    CPresetState(const CPresetState&) = delete;
    CPresetState& operator=(const CPresetState&) = delete;
    ~CPresetState();

    // Reads the current preset of the presets manager.
    void RefreshPresetState();
    const char* GetPresetFile() const { return m_presetFile.GetCString(); }
    const char* GetSavablePresetPath() const { return m_savablePresetPath.GetCString(); }
    const char* GetRelativePresetPath() const { return m_relativePresetPath.GetCString(); }
    const char* GetCurrentPresetName() const { return m_presetName.GetCString(); }
    // The current preset file exists.
    bool IsFileThere() const { return m_revertEnabled; }
    // "current_preset.absolute_path" and "current_preset.path" (relative to the factory or user presets folder,
    // an existing file of either).
    void SetPresetPath(const char* path);
    void SetRelativePresetPath(const char* path);
    Core::IEventProvider& GetPresetNameChangedEvent() { return m_presetNameChangedEvent; }
    Core::IEventProvider& GetPresetPathChangedEvent() { return m_presetPathChangedEvent; }
    // Fired when what enables the preset actions may have changed.
    Core::CEventProvider& GetActionsChangedEvent();
    // While the skin window exists, on its timers: a change the presets manager reports (from any thread) is read
    // at the next tick. Null lets go of the timers and the manager.
    void FollowPresetsManager(System::ITimerProvider* timers);

private:
    void OnPresetsChanged();

    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    Core::CCharString m_presetFile;
    Core::CCharString m_savablePresetPath;
    Core::CCharString m_relativePresetPath;
    Core::CCharString m_presetName;
    bool m_revertEnabled = false;
    Core::CEventProvider m_presetNameChangedEvent;
    Core::CEventProvider m_presetPathChangedEvent;
    Core::TCommand<CPresetState> m_refreshCommand{this, &CPresetState::RefreshPresetState};
    Core::TCommand<CPresetState> m_presetsChangedCommand{this, &CPresetState::OnPresetsChanged};
    std::unique_ptr<System::CTimerCommandAdapter> m_refreshAdapter;
    IPresetsManager* m_followed = nullptr;
};

// The plug-in state through the clipboard, under the category of this product.
class CPresetClipboard
{
public:
    CPresetClipboard(CSkinGUIContext& context, CModifiedTracking& tracking) : m_context(context), m_tracking(tracking)
    {
    }

    bool CopyPreset();
    bool PastePreset();
    bool CanPastePreset() const;
    std::string GetClipboardCategory() const;

private:
    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
};

// The presets of the editor: the current preset it keeps, and the preset operations on it (framed loads, save,
// revert, the file dialogs, steps through the list, the user default, and copy and paste).
class CPresetCommands
{
public:
    CPresetCommands(CSkinGUIContext& context, CModifiedTracking& tracking)
        : m_context(context), m_tracking(tracking), m_state(context, tracking), m_clipboard(context, tracking)
    {
    }

    CPresetState& GetState() { return m_state; }
    CPresetClipboard& GetClipboard() { return m_clipboard; }

    // One framed load of a preset file, as the preset action types run it; the modified flag is cleared only
    // when it loaded.
    bool LoadPresetFile(const char* path, const char* context);
    // A framed load of a preset of the factory list or the user list.
    bool LoadListedPreset(bool user, int index);
    // "Load...": a preset file chosen in a dialog.
    bool LoadPresetWithDialog();
    void LoadNextPreset();
    void LoadPreviousPreset();
    // "Revert": the current preset file again.
    bool RevertPreset();
    // "Save": to the savable path. A file outside the presets folders (one a project or a preset named) is
    // written only when the user chose it in this session; otherwise the user is asked for a file.
    bool SavePreset();
    // "Save As...": asks for a file, then saves there; the file counts as chosen by the user.
    bool SavePresetAs();
    bool SaveAsUserDefault();
    void ClearUserDefault();
    bool IsSavingAllowed() const;
    bool IsSaveEnabled() const;
    // While the preset is modified and its file exists.
    bool IsRevertEnabled() const;
    // What the plug-in refused on its own since the last call (a preset MIDI or a preset step named, a restored
    // value), in the box a failed load shows; forget drops them unshown (what came before the editor opened).
    void ShowPluginReports(bool forget = false);
    Core::IEventProvider& GetActionsChangedEvent();

private:
    // The reason the presets manager gives for a file it refuses during one of this editor's loads; a load on
    // another thread may write it at the same time.
    class CRefusal : public virtual Core::IMessageLog
    {
    public:
        void LogMessage(int type, const char* text, int level) override;
        std::string Take();

    private:
        std::mutex m_lock;
        std::string m_text;
    };

    bool SavePresetTo(const char* path);
    // The failed load's box, with the manager's reason when it gave one.
    void ShowLoadError(const char* text);
    // A framed step through the presets manager's list.
    void StepPreset(void (IPresetsManager::*step)());

    CSkinGUIContext& m_context;
    CModifiedTracking& m_tracking;
    CPresetState m_state;
    CPresetClipboard m_clipboard;
    // The file the user picked in a dialog of this session; "Save" may write it wherever it lies.
    Core::CCharString m_userChosenPresetPath;
    CRefusal m_refusal;
};

} // namespace Tessik::Audio::Plugin
