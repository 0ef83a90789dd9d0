// Whether the current preset was changed since it was loaded: the edits of the skin's model and gestures, the
// changes the user made outside it, and the frames of preset and state loads, in which nothing counts as an edit.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"

#include <atomic>

namespace Tessik::AppEngine {
class CGUISkinWidget;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class CSkinGUIContext;

class CModifiedTracking
{
public:
    explicit CModifiedTracking(CSkinGUIContext& context) : m_context(context) {}

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified);
    double GetModifiedValue() const { return m_modified ? 1.0 : 0.0; }
    Core::CEventProvider& GetModifiedChangedEvent() { return m_modifiedChangedEvent; }
    // Frame every preset load; the flag is cleared after a successful load, as it was before otherwise.
    void BeginPresetLoad();
    void EndPresetLoad(bool loaded);
    // A state load's frame, on the loading thread; loads take turns under the plug-in's state lock.
    void BeginStateLoad() { m_stateLoading.store(true); }
    void EndStateLoad() { m_stateLoading.store(false); }
    // A change of the state the user made outside the skin's model (zoom, skin, settings).
    void NotifyStateEdited();
    // A change of a hosted plug-in.
    Core::ICommand& GetHostChangeCommand() { return m_hostChangeCommand; }
    // A change of a control's MIDI setting: a change of the plug-in state, which the skin and the host hear of,
    // and an edit of the preset.
    Core::ICommand& GetMIDISettingChangeCommand() { return m_midiSettingChangeCommand; }
    // A new undo state now, or posted to the window's thread.
    void RecordUndoState();
    void PostUndoState();
    // The skin widget's model and gesture events, while it exists.
    void Follow(AppEngine::CGUISkinWidget& skin, bool follow);

private:
    // Neither a load nor an undo step is running.
    bool IsTakingEdits() const;
    void OnSkinModelChanged();
    // The end of a user gesture in the skin: a gesture that changed the model modifies the preset.
    void OnUndoStep();
    // After a preset load: the skin hears of it as of any model change.
    void OnStateChanged();
    void OnHostedPluginChanged();
    void OnMIDISettingChanged();

    CSkinGUIContext& m_context;
    bool m_modified = false;
    bool m_presetLoading = false;
    // Read on the editor's thread while a load on another thread writes it.
    std::atomic<bool> m_stateLoading{false};
    bool m_modifiedBeforeLoad = false;
    // The skin widget's change count right after the last preset load.
    int m_changeCountAtPresetLoad = 0;
    Core::CEventProvider m_modifiedChangedEvent;
    Core::TCommand<CModifiedTracking> m_modelChangedCommand{this, &CModifiedTracking::OnSkinModelChanged};
    Core::TCommand<CModifiedTracking> m_undoStepCommand{this, &CModifiedTracking::OnUndoStep};
    Core::TCommand<CModifiedTracking> m_hostChangeCommand{this, &CModifiedTracking::OnHostedPluginChanged};
    Core::TCommand<CModifiedTracking> m_midiSettingChangeCommand{this, &CModifiedTracking::OnMIDISettingChanged};
};

} // namespace Tessik::Audio::Plugin
