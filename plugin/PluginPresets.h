// The presets of one plug-in instance: the factory and user preset lists with their folder trees, the
// identity of the current preset (index, name, file path), loading and saving preset files, stepping
// through them, and the selections MIDI asks for.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/MessageLog.h"
#include "core/MessageLoop.h"
#include "plugin/EditorLink.h"
#include "plugin/GestureRecorder.h"
#include "plugin/PluginCoreObjects.h"
#include "plugin/PluginState.h"
#include "plugin/PluginTimerWork.h"
#include "plugin/PresetLists.h"
#include "plugin/PresetsManager.h"
#include "plugin/XMLPresetFile.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Tessik::Audio::Plugin {

class CPluginPresets : public virtual IPresetsManager, public IPresetFileLoader, public virtual IPresetIdentity
{
public:
    // None is used before Init; a loaded preset is one undo step of gestures, and requests that must run on
    // the main thread go to the timer work's invoker.
    CPluginPresets(const CPluginCoreObjects& core, CPluginState& state, CEditorLink& editor, CGestureRecorder& gestures,
                   const CPluginTimerWork& timerWork);
    CPluginPresets(const CPluginPresets&) = delete;
    CPluginPresets& operator=(const CPluginPresets&) = delete;

    // Scans both lists and decides the default-preset rule; the core runs it once its parts exist.
    void Init();

    // IPresetsManager
    const IPresets& GetFactoryPresets() const override { return m_lists.GetFactory(); }
    const IPresetsFolder& GetFactoryPresetsTree() const override { return m_lists.GetFactoryTree(); }
    const IPresets& GetUserPresets() const override { return m_lists.GetUser(); }
    const IPresetsFolder& GetUserPresetsTree() const override { return m_lists.GetUserTree(); }
    void RescanUserPresets() override;
    char* GetCurrentPresetName() const override;
    char* GetCurrentPresetFilePath() const override;
    int GetCurrentPresetIndex() const override;
    void PreviousPreset() override;
    void NextPreset() override;
    Core::IEventProvider& GetPresetChangedEvent() override { return m_changedEvent; }
    void SetCurrentPresetFilePath(const char* path) override;
    bool SavePreset(const char* path, const char* context) override;
    bool LoadPresetFile(const char* path, const char* context) override;
    bool SaveDefaultPreset() override;
    // The user's or the factory "Default" preset when there is one, else every input to its default.
    bool LoadDefaultPreset() override;
    void RemoveDefaultPreset() override;

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return m_log.exchange(log); }

    // Whether saving may overwrite the current preset file without asking: a path restored from a project
    // or another state is kept for display, and only a file below the user presets folder, or one chosen in
    // this session, is a save target. Factory presets never are.
    bool IsCurrentPresetFileSavable() const;
    const std::vector<int>& GetUserPresetSectionStarts() const { return m_lists.GetUserSectionStarts(); }

    // Program-change and preset-step requests raised by MIDI on the audio thread. A request that rescans
    // the user presets is handed to the main-thread invoker's thread when it arrives elsewhere: the lists
    // are rebuilt only there, where the editor reads them.
    void ApplyPendingPresetRequests();
    void SelectPresetByBankAndProgram(int bank, int program);
    // Wraps around both lists.
    void LoadPresetAtIndex(int index);
    // The preset step places after the current one, wrapping around.
    void StepPreset(int step);

    // The current preset's name and file path in a state (the path relative to its presets folder), and
    // their restore.
    bool WriteIdentity(Serialization::IWriteDataStream& stream) const override;
    void RestoreIdentity(Serialization::IReadDataStream& stream) override;

private:
    // IPresetFileLoader: a preset of the lists, index its place in them.
    bool LoadPresetFile(const char* path, const char* context, int index) override;
    void UpdateCurrentPresetIndexFromPath();
    void SetCurrentPresetIndex(int index);
    void OnPostedRequests();
    bool IsInFolder(const char* path, const char* folder) const;
    void Refuse(const char* path, const char* reason) const;

    const CPluginCoreObjects& m_core;
    CPluginState& m_state;
    CEditorLink& m_editor;
    CGestureRecorder& m_gestures;
    const CPluginTimerWork& m_timerWork;
    CPresetLists m_lists{this};
    System::CMTEventProvider m_changedEvent;
    Core::CCharString m_currentName{"Default Settings"};
    Core::CCharString m_currentPath;
    int m_currentIndex = -1;
    // Recursive: a preset's load runs under it. Taken after the state lock (CPluginState::GetLock), never before.
    mutable System::CCriticalSection m_lock;
    // The current path was chosen in this session (saved or loaded by the user), not restored from a state.
    bool m_pathChosen = false;
    std::atomic<bool> m_requestsPosted{false};
    // The plug-in's log; an editor's own load puts its own in place for the load.
    std::atomic<Core::IMessageLog*> m_log{&m_core.reports};
    Core::TCommand<CPluginPresets> m_requestsCommand{this, &CPluginPresets::OnPostedRequests};
};

} // namespace Tessik::Audio::Plugin
