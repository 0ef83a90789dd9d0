#include "plugin-ui/AudioPluginSkinGUIModified.h"

#include "core/TimerCommandAdapter.h"
#include "plugin-ui/AudioPluginSkinGUIHelpers.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUIState.h"
#include "plugin/HistoryManager.h"
#include "skin/bindings/GUISkinWidget.h"

namespace Tessik::Audio::Plugin {

void CAudioPluginSkinGUI::CModifiedTracking::SetModified(bool modified)
{
    // Only a change writes the state copies again: every edit of the skin sets the flag.
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    if (modified == m_modified)
        return;
    CStateWrite write(m_gui);
    m_modified = modified;
    m_modifiedChangedEvent.Notify();
    m_gui.m_presetCommands->GetState().GetActionsChangedEvent().Notify();
}

bool CAudioPluginSkinGUI::CModifiedTracking::IsTakingEdits() const
{
    Serialization::IHistoryManager* history = m_gui.m_connections.GetHistoryManager();
    return !m_presetLoading && !m_stateLoading && (history == nullptr || !history->IsApplyingState());
}

void CAudioPluginSkinGUI::CModifiedTracking::Follow(AppEngine::CGUISkinWidget& skin, bool follow)
{
    if (follow) {
        skin.GetModelEvent().AddListener(&m_modelChangedCommand);
        // A user gesture of the skin ends: the step the undo history records.
        skin.GetSkinData().GetEndCaptureEvent().AddListener(&m_undoStepCommand);
        return;
    }
    skin.GetModelEvent().RemoveListener(&m_modelChangedCommand);
    skin.GetSkinData().GetEndCaptureEvent().RemoveListener(&m_undoStepCommand);
}

void CAudioPluginSkinGUI::CModifiedTracking::OnSkinModelChanged()
{
    // Only an edit of the user's (the skin data in a capture) changes the preset; a restore or an undo step
    // does not.
    AppEngine::CGUISkinWidget* skin = m_gui.m_skin.get();
    if (skin != nullptr && skin->GetSkinData().IsCaptured() && IsTakingEdits())
        SetModified(true);
    // The skin's own values are in the state too.
    m_gui.m_stateCopies->Due();
    m_gui.m_changedEvent.Notify();
}

void CAudioPluginSkinGUI::CModifiedTracking::OnUndoStep()
{
    // The count restarts with each gesture: above the count a preset load left, the gesture changed the model.
    AppEngine::CGUISkinWidget* skin = m_gui.m_skin.get();
    if (skin != nullptr && !m_presetLoading && !m_stateLoading && skin->GetChangeCount() > m_changeCountAtPresetLoad)
        SetModified(true);
    m_changeCountAtPresetLoad = 0;
}

void CAudioPluginSkinGUI::CModifiedTracking::OnStateChanged()
{
    if (AppEngine::CGUISkinWidget* skin = m_gui.m_skin.get()) {
        skin->GetModelChangeCommand().Execute();
        skin->GetChangeCountCommand().Execute();
    }
}

void CAudioPluginSkinGUI::CModifiedTracking::NotifyStateEdited()
{
    if (!IsTakingEdits())
        return;
    SetModified(true);
    m_gui.m_changedEvent.Notify();
}

void CAudioPluginSkinGUI::CModifiedTracking::OnHostedPluginChanged()
{
    if (IsTakingEdits())
        SetModified(true);
}

void CAudioPluginSkinGUI::CModifiedTracking::OnMIDISettingChanged()
{
    OnHostedPluginChanged();
    // The state-changed command: the skin's model change reaches the internals' change relay, so the host
    // hears that the state changed.
    OnStateChanged();
}

void CAudioPluginSkinGUI::CModifiedTracking::BeginPresetLoad()
{
    m_modifiedBeforeLoad = m_modified;
    // Cleared before the load: the undo step the load records holds the preset as loaded, unmarked, and
    // undoing it gives the mark back with the values.
    SetModified(false);
    m_presetLoading = true;
    if (m_gui.m_skin != nullptr)
        m_gui.m_skin->GetSkinData().BeginCapture();
}

void CAudioPluginSkinGUI::CModifiedTracking::EndPresetLoad(bool loaded)
{
    if (AppEngine::CGUISkinWidget* skin = m_gui.m_skin.get()) {
        OnStateChanged();
        m_changeCountAtPresetLoad = skin->GetChangeCount();
        skin->GetSkinData().EndCapture();
    }
    m_presetLoading = false;
    SetModified(loaded ? false : m_modifiedBeforeLoad);
    m_gui.m_presetCommands->GetState().RefreshPresetState();
}

// ---- undo ----

void CAudioPluginSkinGUI::CModifiedTracking::RecordUndoState()
{
    Serialization::IHistoryManager* history = m_gui.m_connections.GetHistoryManager();
    if (history != nullptr && !history->IsApplyingState())
        history->PushState();
}

void CAudioPluginSkinGUI::CModifiedTracking::PostUndoState()
{
    std::lock_guard<std::recursive_mutex> lock(m_gui.m_lock);
    Serialization::IHistoryManager* history = m_gui.m_connections.GetHistoryManager();
    AppEngine::CGUISkinWidget* skin = m_gui.m_skin.get();
    if (history == nullptr || history->IsApplyingState() || skin == nullptr || !skin->IsCreated())
        return;
    skin->GetThreadInvoker().InvokeAsync(
        new CPostedCall(m_gui.m_alive, [](CAudioPluginSkinGUI& gui) { gui.m_tracking->RecordUndoState(); }), true);
}

} // namespace Tessik::Audio::Plugin
