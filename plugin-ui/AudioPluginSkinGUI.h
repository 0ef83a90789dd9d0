// The plug-in's editor: one skin widget that builds the whole user interface from a skin file, inside the
// host's window. Around it: the link to the plug-in (its own copy of the connections), the choice of the skin
// (the global one or one chosen for the plug-in state) with its fallbacks and messages, the zoom, the saved
// GUI state and whether the current preset was changed since it was loaded.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/Lock.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin-ui/PluginMenus.h"
#include "plugin/GUIConnections.h"
#include "plugin/PluginGUI.h"
#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"
#include "skin/model/CustomAction.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessik::DataModel::Objects {
class IConstAction;
} // namespace Tessik::DataModel::Objects

namespace Tessik::System {
class CTimerCommandAdapter;
} // namespace Tessik::System

namespace Tessik::GUI::Dialogs {
class CFileDialog;
} // namespace Tessik::GUI::Dialogs

namespace Tessik::AppEngine {
class CGUISkinAboutDialog;
class CGUISkinWidget;
class CSkinModelFactory;
class CSkinUIVocabulary;
class ISkinModelExposure;
class ISkinModel;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI,
                            public virtual Serialization::ISerializable,
                            public virtual AppEngine::ICustomAppModel
{
public:
    static constexpr const char* kLoadErrorText =
        "Could not load skin. Please choose a valid skin file or cancel to load default.";
    static constexpr const char* kRetryErrorText = "Could not load skin. Please choose a valid skin file or cancel.";
    static constexpr const char* kFactoryErrorText =
        "Could not load factory default skin. Please reinstall the software.";

    // Touches no file and makes no window.
    CAudioPluginSkinGUI();
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
    ~CAudioPluginSkinGUI() override;

    // The factory a deliverable puts into its record.
    static IPluginGUI* Create() { return new CAudioPluginSkinGUI(); }

    // IPluginGUI
    void Connect(IPluginGUIConnections* connections) override;
    // parentWindow is a window of the layer. A second Open into another parent moves the loaded skin there
    // without reading it again. Open runs inside a host's call (the VST 2 editor's rectangle or open): a skin
    // that fails falls back at once, and its reports and the choice of another skin wait for OnEditorIdle.
    bool Open(void* parentWindow) override;
    void Close() override;
    void Show(bool visible) override;
    void SetBounds(const Core::C2DRectangle& bounds) override;
    // The host idles the shown editor: what Open held back is shown now.
    void OnEditorIdle() override;
    Core::C2DSize GetSize() const override;
    const char* GetInfoText() const override { return ""; }
    void* GetWindow() const override;
    Core::IEventProvider* GetSizeChangedEvent() override { return &m_sizeChangedEvent; }
    // Fired on an edit of the skin's model and when the zoom, the skin or confirmed settings changed the
    // plug-in's state.
    Core::IEventProvider* GetChangedEvent() override { return &m_changedEvent; }
    // The host's scale: the skin window does not scale itself.
    double GetContentScaleFactor() const override { return m_scaleFactor; }
    // Whether the skin is loaded and open, changing with it.
    Core::IEventProvider* GetSkinWidgetEvent() override;
    // On the window's thread; posted from another.
    void SuspendSkinModel() override;
    void ResumeSkinModel() override;
    void BeginStateLoad() override;
    void EndStateLoad() override;

    // ICustomPluginGUI: for skin widgets made from now on (the first Open makes one, so does an Open after a
    // Connect).
    bool AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                bool owned) override;

    // ICustomAppModel: action types for every skin loaded from now on (each load registers a copy);
    // variables likewise.
    bool AddCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory, bool owned) override;
    void SetVariable(const char* name, const char* value) override;

    // When the value differs: stored, and the skin reloads at the new scale on the window's thread.
    bool SetScaleFactor(double factor) override;
    // A generic editor for a hosted plug-in shows its one skin file: no global or factory skin stands in
    // for it and none is stored. Set before the skin is loaded.
    void SetGenericEditor(bool generic) { m_genericEditor = generic; }
    bool IsGenericEditor() const { return m_genericEditor; }
    // A skin of this state's own: normalised; a different file modifies the state, is one undo step and
    // reloads the skin once it is shown.
    void SetSkinForPreset(const char* path);
    void SetSkinFile(const char* path) { SetSkinForPreset(path); }

    // The GUI state: which skin, the zoom, the modified flag and the skin's own state. Read from a thread
    // other than the window's, it is applied on the window's thread; written from such a thread while the
    // window lives, it is the copy the window's thread keeps (see CStateWrite).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    const char* GetSkinFile() const { return m_skinFile.GetCString(); }
    bool IsUsingGlobalSkin() const { return m_useGlobalSkin; }
    double GetZoom() const { return m_zoom; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified);
    Core::IEventProvider& GetModifiedChangedEvent() { return m_modifiedChangedEvent; }
    // Null before the first Open.
    AppEngine::CGUISkinWidget* GetSkinWidget() const { return m_skin.get(); }
    const CGUIConnections& GetConnections() const { return m_connections; }

    // ---- presets ----
    // Reads the current preset of the presets manager: its file, the path relative to the presets folders, the
    // path "Save" may write, and its name.
    void RefreshPresetState();
    const char* GetPresetFile() const { return m_presetFile.GetCString(); }
    const char* GetSavablePresetPath() const { return m_savablePresetPath.GetCString(); }
    const char* GetRelativePresetPath() const { return m_relativePresetPath.GetCString(); }
    const char* GetCurrentPresetName() const { return m_presetName.GetCString(); }
    // One framed load of a preset file; the modified flag is cleared only when it loaded.
    bool LoadPresetFile(const char* path, const char* context);
    // "Revert": the current preset file again.
    bool RevertPreset();
    // "Save": to the savable path. A file outside the presets folders (one a project or a preset named) is
    // written only when the user chose it in this session; otherwise the user is asked for a file.
    bool SavePreset();
    // "Save As...": asks for a file, then saves there; the file counts as chosen by the user.
    bool SavePresetAs();
    bool IsSaveEnabled() const;
    // While the preset is modified and its file exists.
    bool IsRevertEnabled() const { return m_revertEnabled && m_modified; }

    // ---- menus ----
    // Built afresh each time they are shown.
    void BuildPresetsMenu(CMenuEntries& menu);
    void BuildMainMenu(CMenuEntries& menu);
    // At the mouse position over the skin window; the chosen entry runs once the menu is closed.
    void ShowPresetsMenu();
    void ShowMainMenu();
    void RunMenuEntry(const CMenuEntry& entry);
    // A framed load of a preset of the factory list or the user list.
    bool LoadListedPreset(bool user, int index);
    // A skin of the skins menu for this state; the state is modified only when it loaded.
    bool SelectSkin(const char* path);
    void UseGlobalSkin();
    // "Load..." of the skins menu: a skin chosen in a dialog for this state.
    void LoadSkinForPreset();
    void SaveAsGlobalSkin();

    // ---- built-in actions and objects ----
    // The zoom in percent, as "gui.zoom" shows it; a new value (limited to 70 to 200) reloads the skin.
    double GetZoomPercent() const { return m_zoom * 100.0; }
    void SetZoomPercent(double percent);
    // "gui.skin_file": a new file reloads (the global skin stays while the global skin is chosen).
    void SetSkinFileText(const char* path);
    // "current_preset.absolute_path" and "current_preset.path" (relative to the factory or user presets folder,
    // an existing file of either).
    const char* GetPresetFileText() const { return m_presetFile.GetCString(); }
    void SetPresetPath(const char* path);
    void SetRelativePresetPath(const char* path);
    double GetModifiedValue() const { return m_modified ? 1.0 : 0.0; }
    Core::IEventProvider& GetPresetNameChangedEvent() { return m_presetNameChangedEvent; }
    Core::IEventProvider& GetPresetPathChangedEvent() { return m_presetPathChangedEvent; }
    // The built-in action of the identifier ("OpenMenu", "NextPreset"...), null before the first Open or when
    // the plug-in lacks what it needs.
    DataModel::Objects::IConstAction* FindBuiltInAction(const char* id) const;

    // "Load...": a preset file chosen in a dialog.
    bool LoadPresetWithDialog();
    void LoadNextPreset();
    void LoadPreviousPreset();
    bool SaveAsUserDefault();
    void ClearUserDefault();
    // The plug-in state through the clipboard, under the category of this product.
    bool CopyPreset();
    bool PastePreset();
    bool CanPastePreset() const;
    std::string GetClipboardCategory() const;
    // "Reload Skin": read the skin again even when nothing changed.
    void ReloadSkin();
    // A new undo state now, or posted to the window's thread.
    void RecordUndoState();
    void PostUndoState();

    // The settings dialogs and the control settings commands; nothing before the first Open.
    void OpenPresetSettings();
    void OpenGlobalSettings();
    // The preset settings on their "Control Input" page.
    void OpenAllControlsSettings();
    void UseGlobalControlSettings();
    void SaveAsGlobalControlSettings();

    // The about skin when there is one, else the about message.
    void DisplayAbout();
    void GetAboutMessage(std::string& caption, std::string& text) const;
    // While the about box runs.
    AppEngine::CGUISkinAboutDialog* GetAboutDialog() const { return m_aboutDialog; }
    void OpenManual();
    void OpenLegalInformation();
    void OpenProductWebPage();
    bool IsManualAvailable() const;
    // "Check for Updates" has a page to open.
    bool IsProductPageSet() const;
    // Fired when what enables the preset actions may have changed.
    Core::IEventProvider& GetActionsChangedEvent() { return m_actionsChangedEvent; }

    // The global skin of the global settings, or the factory default skin when that file does not exist;
    // current unchanged without global settings.
    Core::CCharString GetDefaultSkinPath(const Core::CCharString& current) const;
    Core::CCharString GetFactoryDefaultSkinPath(const Core::CCharString& current) const;
    // Whether a skin path read from a state or a preset lies in a folder this plug-in installs or keeps skins in.
    bool IsTrustedSkinPath(const char* path) const;

private:
    struct CStateSnapshot;
    struct CAliveToken;
    struct CBuiltIns;
    class CSettingsHost;
    class CApplyStateCommand;
    class CPostedCall;
    class CUndoStateCommand;
    struct CStateCopy;
    // Holds the editor's lock for a change of the GUI state. When the outermost one ends on the window's
    // thread, the copy of the state that other threads serialise is written again.
    class CStateWrite
    {
    public:
        explicit CStateWrite(CAudioPluginSkinGUI& gui);
        CStateWrite(const CStateWrite&) = delete;
        CStateWrite& operator=(const CStateWrite&) = delete;
        ~CStateWrite();

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        CAudioPluginSkinGUI& m_gui;
    };
    // The editor's lock as the hosting actions take it.
    class CHostLock : public virtual Core::ILock
    {
    public:
        explicit CHostLock(std::recursive_mutex& mutex) : m_mutex(mutex) {}
        void Lock() override { m_mutex.lock(); }
        void Unlock() override { m_mutex.unlock(); }

    private:
        std::recursive_mutex& m_mutex;
    };

    // The built-in actions, objects and action types of every skin this editor loads.
    void PublishBuiltIns(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used);
    void RegisterActionTypes(AppEngine::CSkinModelFactory& factory);
    void CreateBuiltIns();
    void CreateSettingsCommands();
    // The set-up commands of the controls the skin uses, with the actions that run them.
    void PublishSetupCommands(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& used);
    // Before a skin unloads: they point into the skin's window.
    void DeleteSetupCommands();
    void OnHostedPluginChanged();
    // Any thread: the refresh runs at the next tick of the window's timer.
    void OnPresetsChanged();
    bool IsPresetSavingAllowed() const;
    // A framed step through the presets manager's list.
    void StepPreset(void (IPresetsManager::*step)());

    void EnsureSkinWidget();
    bool LoadSkin(void* parent);
    // Interactive: the error box and the file dialog when the skin fails, as a user's choice of skin wants.
    // Otherwise the fallbacks load at once and the choice is due at the next OnEditorIdle.
    bool LoadSkinWithFallback(bool interactive = true);
    // The load of a host's call (an open, a restored state, a posted reload): not interactive, its reports held
    // for OnEditorIdle.
    bool LoadSkinHeld();
    // The global skin for a skin of the state, then the factory default skin.
    bool LoadFallbackSkin();
    void StoreGlobalSkinIfChanged();
    bool ChooseSkinFile();
    void StoreGlobalSkin(const char* path);
    bool CreateSkinWindow(void* parent);
    void DestroySkinWindow();
    void RequestReload();
    void OnReloadPosted();
    void ReportSizeChange();
    void OnSkinSizeChanged();
    void OnSkinModelChanged();
    // The end of a user gesture in the skin: a gesture that changed the model modifies the preset.
    void OnUndoStep();
    // After a preset load or a MIDI set-up change: the skin hears of it as of any model change.
    void OnStateChanged();
    // A change of the state the user made outside the skin's model (zoom, skin, settings).
    void NotifyStateEdited();
    void DisableSkinModel();
    void UpdateSkinModelEnabled();
    int ShowError(const char* text);
    bool IsWindowThread() const;
    // A window lives and runs on another thread than the caller's.
    bool IsForeignToWindow() const;
    void WriteState(Serialization::IWriteDataStream& stream) const;
    // Under the lock: the state copies again, on the window's thread (posted there from another thread).
    void RefreshStateCopies();
    void OnStateCopyDue();
    void StopStateCopies();
    // From the copy of the stream's context (the context-free one until the window's thread keeps that one).
    bool WriteStateCopy(Serialization::IWriteDataStream& stream) const;
    // Reads the state into a snapshot (nothing changes here).
    void ReadState(Serialization::IReadDataStream& stream, CStateSnapshot& snapshot) const;
    void ApplySnapshot(CStateSnapshot& snapshot);
    double LoadScale() const { return m_zoom * m_scaleFactor; }
    void BeginPresetLoad();
    // The modified flag: cleared after a successful load, as it was before otherwise.
    void EndPresetLoad(bool loaded);
    bool SavePresetTo(const char* path);
    int ShowPresetError(const char* text, const char* caption) const;
    // The dialog owned by the editor's window; false when cancelled.
    bool AskForFile(GUI::Dialogs::CFileDialog& dialog, Core::CCharString& path) const;
    void ShowMenu(const CMenuEntries& menu);

    mutable std::recursive_mutex m_lock;
    CHostLock m_hostLock{m_lock};
    // CStateWrite scopes open on the lock's thread.
    int m_writeDepth = 0;
    // The thread of the window whose state copies are current; none without a window.
    std::atomic<std::thread::id> m_windowThread{};
    // Guards the copies alone, for a moment: a host thread never waits for the window's thread.
    mutable std::mutex m_copyLock;
    // One per context asked for, never removed (a skin's kept state points at their attributes); the
    // context-free one first.
    std::vector<std::unique_ptr<CStateCopy>> m_stateCopies;
    // Contexts that host threads asked for, kept from the next refresh on.
    mutable std::vector<std::string> m_wantedContexts;
    // Edits of the skin's own values refresh the copies at most once a tick.
    Core::TCommand<CAudioPluginSkinGUI> m_stateCopyCommand{this, &CAudioPluginSkinGUI::OnStateCopyDue};
    std::unique_ptr<System::CTimerCommandAdapter> m_stateCopyAdapter;
    Core::TCommand<CAudioPluginSkinGUI> m_hostChangeCommand{this, &CAudioPluginSkinGUI::OnHostedPluginChanged};
    Core::CEventProvider m_presetNameChangedEvent;
    Core::CEventProvider m_presetPathChangedEvent;
    Core::CEventProvider m_actionsChangedEvent;
    Core::TCommand<CAudioPluginSkinGUI> m_refreshCommand{this, &CAudioPluginSkinGUI::RefreshPresetState};
    Core::TCommand<CAudioPluginSkinGUI> m_presetsChangedCommand{this, &CAudioPluginSkinGUI::OnPresetsChanged};
    // While the skin window exists.
    std::unique_ptr<System::CTimerCommandAdapter> m_refreshAdapter;
    AppEngine::CGUISkinAboutDialog* m_aboutDialog = nullptr;
    // Custom widget types registered before the skin widget was made.
    struct CCustomWidgetType
    {
        std::string name;
        const AppEngine::ICustomWidgetFactory* factory;
        bool owned;
    };
    std::vector<CCustomWidgetType> m_customWidgetTypes;
    bool m_useGlobalSkin = true;
    bool m_genericEditor = false;
    Core::CCharString m_skinFile;
    double m_zoom = 1.0;
    double m_scaleFactor = 1.0;
    Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_changedEvent;
    Core::CEventProvider m_modifiedChangedEvent;
    Core::TCommand<CAudioPluginSkinGUI> m_sizeCommand{this, &CAudioPluginSkinGUI::OnSkinSizeChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_modelChangedCommand{this, &CAudioPluginSkinGUI::OnSkinModelChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_undoStepCommand{this, &CAudioPluginSkinGUI::OnUndoStep};
    Core::TCommand<CAudioPluginSkinGUI> m_stateChangedCommand{this, &CAudioPluginSkinGUI::OnStateChanged};
    // The skin widget's change count right after the last preset load.
    int m_changeCountAtPresetLoad = 0;
    // Base of skin paths kept relative when there are no data paths.
    Core::CCharString m_dataFolder;
    struct CCustomActionType
    {
        std::string name;
        std::unique_ptr<AppEngine::ICustomActionFactory> owned;
        AppEngine::ICustomActionFactory* factory;
    };
    std::vector<CCustomActionType> m_customActionTypes;
    std::vector<std::pair<std::string, std::string>> m_variables;
    bool m_sizeChangePending = false;
    // The reports of a load inside a host's call, and whether the choice of another skin is still due (with
    // the skin and skin flag that failed, and whether the factory default skin failed too).
    CHeldReports m_heldReports;
    bool m_choiceDue = false;
    bool m_choiceGlobal = true;
    Core::CCharString m_failedSkinFile;
    bool m_factoryFailed = false;
    bool m_skinLoaded = true;
    bool m_reloadPosted = false;
    bool m_forceReload = false;
    bool m_modified = false;
    bool m_stateLoading = false;
    bool m_periodicRunning = false;
    void* m_parentWindow = nullptr;
    Core::CCharString m_presetFile;
    Core::CCharString m_savablePresetPath;
    Core::CCharString m_relativePresetPath;
    Core::CCharString m_presetName;
    // The file the user picked in a dialog of this session; "Save" may write it wherever it lies.
    Core::CCharString m_userChosenPresetPath;
    // The current preset file exists.
    bool m_revertEnabled = false;
    bool m_presetLoading = false;
    bool m_modifiedBeforeLoad = false;
    CGUIConnections m_connections;
    // Outlives the skin widget, which reads it.
    std::unique_ptr<AppEngine::CSkinUIVocabulary> m_vocabulary;
    std::unique_ptr<AppEngine::CGUISkinWidget> m_skin;
    // Made with the skin widget, whose thread runs them; gone after it.
    std::unique_ptr<CBuiltIns> m_builtIns;
    // The skin's own state read before the skin widget existed.
    std::unique_ptr<Serialization::CMemDataObject> m_pendingSkinState;
    // Cleared when this object goes: posted commands that outlive it do nothing.
    std::shared_ptr<CAliveToken> m_alive;
};

} // namespace Tessik::Audio::Plugin
