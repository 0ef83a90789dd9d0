/*
 * Keeps the editor's view of the current preset in step with the presets manager and runs loads,
 * saves, steps and clipboard transfers on it. The manager holds the real state; CPresetState
 * caches what it reports, and the commands end their loads and file saves with RefreshPresetState,
 * which updates that cache and fires the events. Loads are framed by BeginPresetLoad and
 * EndPresetLoad of the modified tracking, and the frame is closed before the refresh so that
 * listeners see the settled flag. Operations do nothing when the connection they need is absent,
 * apart from a save, which reports it.
 */
#include "plugin-ui/AudioPluginSkinGUIPresets.h"

#include "core/Clipboard.h"
#include "core/FileSystem.h"
#include "core/TimerCommandAdapter.h"
#include "dsp/FilterProductInfo.h"
#include "gui/FileDialog.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin-ui/AudioPluginSkinGUIReports.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/PluginReports.h"
#include "plugin/PresetsManager.h"
#include "serialization/ObjectClipboard.h"

#include <cstdio>
#include <utility>

namespace Tessik::Audio::Plugin {

using SkinGUIDetail::AdoptText;
using SkinGUIDetail::IsInside;
using SkinGUIDetail::TextOrEmpty;

// ---- the current preset ----

CPresetState::CPresetState(CSkinGUIContext& context, CModifiedTracking& tracking)
    : m_context(context), m_tracking(tracking)
{
}

// Defined here because the header only forward declares CTimerCommandAdapter, and destroying the
// unique_ptr to it needs the complete type.
CPresetState::~CPresetState() = default;

// Rebuilds the cached paths from the manager's current file. Without a manager the old values stay
// and no event fires.
void CPresetState::RefreshPresetState()
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    if (presets == nullptr)
        return;
    // Cleared first, so that a manager without a current file leaves both paths empty, which also
    // disables "Save".
    m_savablePresetPath = "";
    m_relativePresetPath = "";
    m_presetFile = AdoptText(presets->GetCurrentPresetFilePath());
    if (!m_presetFile.IsEmpty()) {
        const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
        const char* factory = paths != nullptr ? paths->GetFactoryPresetsFolder() : nullptr;
        const char* user = paths != nullptr ? paths->GetUserPresetsFolder() : nullptr;
        System::CFilePath relative(m_presetFile);
        // The test does the work too: on success relative already holds the path below the factory
        // folder, and the user folder is tried only when this fails.
        const bool inFactory = !Core::StrIsEmpty(factory) && relative.MakeRelativeTo(factory);
        if (!inFactory && !Core::StrIsEmpty(user))
            relative.MakeRelativeTo(user);
        // With a user folder /u/presets, the file /u/presets/Bass/A.preset gives the relative path
        // Bass/A.preset. A file in neither folder keeps an empty relative path.
        if (inFactory || IsInside(m_presetFile.GetCString(), user))
            m_relativePresetPath = relative.GetPath();
        // Factory presets get no savable path, so "Save" is disabled for them; a file anywhere
        // else is savable, even outside the user folder, and SavePreset decides whether to ask
        // first.
        if (!inFactory)
            m_savablePresetPath = m_presetFile;
    }
    m_revertEnabled = !m_presetFile.IsEmpty() && System::FileExists(m_presetFile.GetCString());
    const Core::CCharString name = AdoptText(presets->GetCurrentPresetName());
    // The name event fires only on a real change, while the path and actions events below fire on
    // every refresh.
    if (!(name == m_presetName)) {
        m_presetName = name;
        m_presetNameChangedEvent.Notify();
    }
    m_presetPathChangedEvent.Notify();
    m_context.GetActionsChangedEvent().Notify();
}

// Only names the current file, without loading it. The plug-in's values therefore need not match
// that file, and the preset is marked as modified.
void CPresetState::SetPresetPath(const char* path)
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    if (presets == nullptr || path == nullptr)
        return;
    System::CFilePath normalised(path);
    normalised.Normalize();
    presets->SetCurrentPresetFilePath(normalised.GetPath());
    // Set before the refresh, because its actions event makes listeners ask IsRevertEnabled, which
    // reads this flag.
    m_tracking.SetModified(true);
    RefreshPresetState();
}

void CPresetState::SetRelativePresetPath(const char* path)
{
    const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
    if (paths == nullptr || Core::StrIsEmpty(path))
        return;
    // The factory folder comes first, so a relative path that exists in both folders resolves to
    // the factory file.
    for (const char* folder : {paths->GetFactoryPresetsFolder(), paths->GetUserPresetsFolder()}) {
        if (Core::StrIsEmpty(folder))
            continue;
        const Core::CCharString candidate = System::JoinPath(folder, path);
        if (System::FileExists(candidate.GetCString())) {
            SetPresetPath(candidate.GetCString());
            return;
        }
    }
    std::fprintf(stderr, "The preset '%s' is in neither presets folder\n", path);
}

Core::CEventProvider& CPresetState::GetActionsChangedEvent()
{
    return m_context.GetActionsChangedEvent();
}

// Safe to call repeatedly: each call first undoes the previous connection, then builds a new one
// if there are both timers and a manager.
void CPresetState::FollowPresetsManager(System::ITimerProvider* timers)
{
    // The manager followed and the timers are let go whatever the connections hold now.
    if (m_followed != nullptr)
        m_followed->GetPresetChangedEvent().RemoveListener(&m_presetsChangedCommand);
    // m_followed remembers the manager that was subscribed to, since the connections may return
    // another one or null by now. The listener is removed before the adapter it uses is destroyed.
    m_followed = nullptr;
    m_refreshAdapter.reset();
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    if (timers == nullptr || presets == nullptr)
        return;
    // The adapter is created before the listener is added, so the first notification already finds
    // it.
    m_refreshAdapter = std::make_unique<System::CTimerCommandAdapter>(timers, &m_refreshCommand, false);
    presets->GetPresetChangedEvent().AddListener(&m_presetsChangedCommand);
    m_followed = presets;
}

// Does not refresh directly, as the notification may come from any thread; the adapter runs
// m_refreshCommand from the timer instead.
void CPresetState::OnPresetsChanged()
{
    if (m_refreshAdapter != nullptr)
        m_refreshAdapter->Execute();
}

// ---- preset operations ----

bool CPresetCommands::IsSavingAllowed() const
{
    CAudioPluginOptions options;
    return m_context.GetConnections().GetOptions(options).stateSerialization;
}

bool CPresetCommands::IsSaveEnabled() const
{
    // The savable path is empty for a factory preset and when there is no current file, so both
    // disable "Save".
    return IsSavingAllowed() && !Core::StrIsEmpty(m_state.GetSavablePresetPath());
}

bool CPresetCommands::IsRevertEnabled() const
{
    return m_state.IsFileThere() && m_tracking.IsModified();
}

Core::IEventProvider& CPresetCommands::GetActionsChangedEvent()
{
    return m_state.GetActionsChangedEvent();
}

void CPresetCommands::CRefusal::LogMessage(int type, const char* text, int)
{
    // Only errors are kept, and each one replaces the one before, so the box shows the last reason
    // given.
    if (type != Core::IMessageLog::Error || text == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_text = text;
}

std::string CPresetCommands::CRefusal::Take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Reading also empties the text, so one reason is not shown for two failures.
    return std::exchange(m_text, std::string());
}

void CPresetCommands::ShowLoadError(const char* text)
{
    // With a reason the box shows the given text, a blank line and then the reason; without one,
    // the given text alone.
    const std::string reason = m_refusal.Take();
    const std::string shown = reason.empty() ? std::string(text) : std::string(text) + "\n\n" + reason;
    m_context.ShowError(shown.c_str(), "Load Preset Error");
}

void CPresetCommands::ShowPluginReports(bool forget)
{
    CPluginReports* reports = m_context.GetConnections().GetReports();
    if (reports == nullptr)
        return;
    // Taken before forget is looked at, because taking is what drops the reports: with forget they
    // are gone without a box.
    const std::vector<std::string> taken = reports->TakeUnshown();
    if (forget || taken.empty())
        return;
    std::string presets;
    std::string values;
    // Sorts by how the text begins: rfind with position 0 matches only at the start. A report
    // starting with "The preset '" goes to the load error box, and any other goes to the warning
    // about the restored state. Rewording those reports at their source would move them to the
    // other box.
    for (const std::string& report : taken)
        (report.rfind("The preset '", 0) == 0 ? presets : values) += "\n\n" + report;
    // The words of a failed load's box, in one box that does not hold the host's idle until the user answers.
    CHeldReports boxes;
    if (!presets.empty())
        boxes.Add(CHeldReports::EKind::Error, ("Could not load preset file." + presets).c_str(), "Load Preset Error");
    if (!values.empty())
        boxes.Add(CHeldReports::EKind::Warning, ("The restored state was corrected." + values).c_str(),
                  "Restore State");
    boxes.ShowAll(m_context.GetWindow());
}

// Shows no box itself; callers that want one call ShowLoadError after a false result, while the
// reason is still in m_refusal.
bool CPresetCommands::LoadPresetFile(const char* path, const char* context)
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    if (presets == nullptr)
        return false;
    m_tracking.BeginPresetLoad();
    // Discards a reason left by an earlier load whose caller did not show it.
    m_refusal.Take();
    // Only for this load: the reason is the user's to read when the box below reports it.
    Core::IMessageLog* previous = presets->SetMessageLog(&m_refusal);
    const bool loaded = presets->LoadPresetFile(path, context);
    // The previous log goes back right after the load, so later messages of the manager reach
    // their usual receiver.
    presets->SetMessageLog(previous);
    m_tracking.EndPresetLoad(loaded);
    m_state.RefreshPresetState();
    return loaded;
}

bool CPresetCommands::LoadListedPreset(bool user, int index)
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    if (presets == nullptr)
        return false;
    const IPresets& list = user ? presets->GetUserPresets() : presets->GetFactoryPresets();
    // Checked against the list as it is now, so an index kept from an older, longer list is
    // refused before a load is framed.
    if (index < 0 || index >= list.GetCount())
        return false;
    m_tracking.BeginPresetLoad();
    // The list hands out const presets, but loading is called on a mutable one. The manager's
    // message log is not swapped here, so no reason is collected for a failure.
    const bool loaded = const_cast<IPreset&>(list.Get(index)).Load();
    m_tracking.EndPresetLoad(loaded);
    m_state.RefreshPresetState();
    return loaded;
}

bool CPresetCommands::RevertPreset()
{
    // Held in a string of its own, because the load ends in RefreshPresetState, which assigns the
    // member this path comes from.
    const Core::CCharString file = m_state.GetPresetFile();
    if (m_context.GetConnections().GetPresetsManager() == nullptr || file.IsEmpty())
        return false;
    if (LoadPresetFile(file.GetCString(), nullptr))
        return true;
    ShowLoadError("Could not load preset file.");
    return false;
}

// The shared last step of "Save" and "Save As...". On failure the modified flag and the cached
// paths stay as they were.
bool CPresetCommands::SavePresetTo(const char* path)
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    if (presets == nullptr || !presets->SavePreset(path, nullptr)) {
        m_context.ShowError("Could not save preset file.", "Save Preset Error");
        return false;
    }
    // Cleared before the refresh, so that listeners of its events already see an unmodified
    // preset.
    m_tracking.SetModified(false);
    m_state.RefreshPresetState();
    return true;
}

bool CPresetCommands::SavePreset()
{
    if (m_context.GetConnections().GetPresetsManager() == nullptr || !IsSaveEnabled())
        return false;
    const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
    const Core::CCharString savable = m_state.GetSavablePresetPath();
    const bool inUserFolder = paths != nullptr && IsInside(savable.GetCString(), paths->GetUserPresetsFolder());
    // A path that came with a project or a preset may name any file of the user's: it is not overwritten
    // unasked.
    if (!inUserFolder && m_userChosenPresetPath != savable)
        return SavePresetAs();
    return SavePresetTo(savable.GetCString());
}

bool CPresetCommands::SavePresetAs()
{
    if (m_context.GetConnections().GetPresetsManager() == nullptr)
        return false;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    dialog.SetDefaultExtension("preset");
    // The name typed here is usually that of a new file.
    dialog.SetFileMustExist(false);
    if (const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths()) {
        const CPresetState& state = m_state;
        const char* name = state.GetCurrentPresetName();
        // Proposes the current file when it may be written. For a factory preset named Warm the
        // savable path is empty, so the proposal is Warm in the user presets folder; without a
        // name it is "Preset File".
        const Core::CCharString initial =
            !Core::StrIsEmpty(state.GetSavablePresetPath())
                ? Core::CCharString(state.GetSavablePresetPath())
                : System::JoinPath(paths->GetUserPresetsFolder(), Core::StrIsEmpty(name) ? "Preset File" : name);
        dialog.SetFileName(initial.GetCString());
    }
    Core::CCharString path;
    if (!m_context.AskForFile(dialog, path))
        return false;
    // Recorded before saving, so that a later "Save" to the same path does not ask again. A
    // cancelled dialog returns earlier and keeps the former choice.
    m_userChosenPresetPath = path;
    const bool saved = SavePresetTo(path.GetCString());
    m_tracking.PostUndoState();
    return saved;
}

bool CPresetCommands::LoadPresetWithDialog()
{
    if (m_context.GetConnections().GetPresetsManager() == nullptr)
        return false;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    if (const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths()) {
        const char* savable = m_state.GetSavablePresetPath();
        const Core::CCharString initial = !Core::StrIsEmpty(savable)
                                              ? Core::CCharString(savable)
                                              : System::JoinPath(paths->GetUserPresetsFolder(), "Preset File");
        dialog.SetFileName(initial.GetCString());
    }
    Core::CCharString path;
    // Cancelling returns false as a failed load does, but shows no error box.
    if (!m_context.AskForFile(dialog, path))
        return false;
    if (LoadPresetFile(path.GetCString(), nullptr))
        return true;
    ShowLoadError("Could not load preset file. Invalid preset file.");
    return false;
}

// Takes the step as a member pointer, so that both directions share one frame and one refresh.
void CPresetCommands::StepPreset(void (IPresetsManager::*step)())
{
    if (IPresetsManager* presets = m_context.GetConnections().GetPresetsManager()) {
        m_tracking.BeginPresetLoad();
        (presets->*step)();
        // A step returns no result, so the frame is closed as loaded.
        m_tracking.EndPresetLoad(true);
        m_state.RefreshPresetState();
    }
}

void CPresetCommands::LoadNextPreset()
{
    StepPreset(&IPresetsManager::NextPreset);
}

void CPresetCommands::LoadPreviousPreset()
{
    StepPreset(&IPresetsManager::PreviousPreset);
}

bool CPresetCommands::SaveAsUserDefault()
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    // The flag stays when nothing was saved.
    if (presets == nullptr || !presets->SaveDefaultPreset())
        return false;
    // No refresh is needed for the cached paths: saving the default here sets no new current file.
    m_tracking.SetModified(false);
    m_tracking.PostUndoState();
    return true;
}

void CPresetCommands::ClearUserDefault()
{
    if (IPresetsManager* presets = m_context.GetConnections().GetPresetsManager())
        presets->RemoveDefaultPreset();
}

// ---- the clipboard ----

std::string CPresetClipboard::GetClipboardCategory() const
{
    std::string category = "Preset_";
    const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths();
    // A package key wins over the product info: the key K gives "Preset_K". Otherwise maker M and
    // name N give "Preset_M_N_", and with neither the bare "Preset_" remains.
    if (paths != nullptr && !Core::StrIsEmpty(paths->GetPackageKey()))
        return category + paths->GetPackageKey();
    if (const DSP::IConstFilterProductInfo* product = m_context.GetConnections().GetProductInfo())
        category += std::string(TextOrEmpty(product->GetMaker())) + "_" + TextOrEmpty(product->GetName()) + "_";
    return category;
}

bool CPresetClipboard::CopyPreset()
{
    Serialization::ISerializable* state = m_context.GetConnections().GetPluginState();
    if (state == nullptr)
        return false;
    // The clipboard receives the live plug-in state, including unsaved changes, and not the preset
    // file.
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    if (clipboard.Copy(*state, nullptr, GetClipboardCategory().c_str()))
        return true;
    m_context.ShowError("Failed to copy preset to clipboard.", "Copy Preset Error");
    return false;
}

bool CPresetClipboard::PastePreset()
{
    Serialization::ISerializable* state = m_context.GetConnections().GetPluginState();
    if (state == nullptr)
        return false;
    Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    // Reads straight into the live plug-in state; the current preset file and its cached paths are
    // left alone.
    const bool pasted = clipboard.Paste(*state, nullptr, GetClipboardCategory().c_str());
    if (!pasted)
        m_context.ShowError("Could not paste preset from clipboard.", "Paste Preset Error");
    m_tracking.PostUndoState();
    return pasted;
}

bool CPresetClipboard::CanPastePreset() const
{
    if (m_context.GetConnections().GetPluginState() == nullptr)
        return false;
    // Only looks for data under this category and leaves the plug-in state untouched, so it can be
    // asked whenever a menu needs its enabled state.
    const Serialization::CObjectClipboard clipboard(System::CClipboard::GetInstance());
    return clipboard.HasData(nullptr, GetClipboardCategory().c_str());
}

} // namespace Tessik::Audio::Plugin
