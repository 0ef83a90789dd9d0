#include "plugin-ui/AudioPluginSkinGUIModified.h"

#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin/HistoryManager.h"
#include "skin/bindings/GUISkinWidget.h"

namespace Tessik::Audio::Plugin {

void CModifiedTracking::SetModified(bool modified)
{
    // Only a change writes the state copies again: every edit of the skin sets the flag.
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    if (modified == m_modified)
        return;
    CStateWrite write(m_context);
    m_modified = modified;
    m_modifiedChangedEvent.Notify();
    m_context.GetActionsChangedEvent().Notify();
}

bool CModifiedTracking::IsTakingEdits() const
{
    Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager();
    return !m_presetLoading && !m_stateLoading && (history == nullptr || !history->IsApplyingState());
}

void CModifiedTracking::Follow(AppEngine::CGUISkinWidget& skin, bool follow)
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

void CModifiedTracking::OnSkinModelChanged()
{
    // Only an edit of the user's (the skin data in a capture) changes the preset; a restore or an undo step
    // does not.
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (skin != nullptr && skin->GetSkinData().IsCaptured() && IsTakingEdits())
        SetModified(true);
    // The skin's own values are in the state too.
    m_context.NotifySkinValuesChanged();
    m_context.GetChangedEvent().Notify();
}

void CModifiedTracking::OnUndoStep()
{
    // The count restarts with each gesture: above the count a preset load left, the gesture changed the model.
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (skin != nullptr && !m_presetLoading && !m_stateLoading && skin->GetChangeCount() > m_changeCountAtPresetLoad)
        SetModified(true);
    m_changeCountAtPresetLoad = 0;
}

void CModifiedTracking::OnStateChanged()
{
    if (AppEngine::CGUISkinWidget* skin = m_context.GetSkin()) {
        skin->GetModelChangeCommand().Execute();
        skin->GetChangeCountCommand().Execute();
    }
}

void CModifiedTracking::NotifyStateEdited()
{
    if (!IsTakingEdits())
        return;
    SetModified(true);
    m_context.GetChangedEvent().Notify();
}

void CModifiedTracking::OnHostedPluginChanged()
{
    if (IsTakingEdits())
        SetModified(true);
}

void CModifiedTracking::OnMIDISettingChanged()
{
    OnHostedPluginChanged();
    // The state-changed command: the skin's model change reaches the internals' change relay, so the host
    // hears that the state changed.
    OnStateChanged();
}

void CModifiedTracking::BeginPresetLoad()
{
    m_modifiedBeforeLoad = m_modified;
    // Cleared before the load: the undo step the load records holds the preset as loaded, unmarked, and
    // undoing it gives the mark back with the values.
    SetModified(false);
    m_presetLoading = true;
    if (m_context.GetSkin() != nullptr)
        m_context.GetSkin()->GetSkinData().BeginCapture();
}

void CModifiedTracking::EndPresetLoad(bool loaded)
{
    if (AppEngine::CGUISkinWidget* skin = m_context.GetSkin()) {
        OnStateChanged();
        m_changeCountAtPresetLoad = skin->GetChangeCount();
        skin->GetSkinData().EndCapture();
    }
    m_presetLoading = false;
    SetModified(loaded ? false : m_modifiedBeforeLoad);
}

// ---- undo ----

void CModifiedTracking::RecordUndoState()
{
    Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager();
    if (history != nullptr && !history->IsApplyingState())
        history->PushState();
}

void CModifiedTracking::PostUndoState()
{
    std::lock_guard<std::recursive_mutex> lock(m_context.GetLock());
    Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager();
    AppEngine::CGUISkinWidget* skin = m_context.GetSkin();
    if (history == nullptr || history->IsApplyingState() || skin == nullptr || !skin->IsCreated())
        return;
    m_context.Post([this] { RecordUndoState(); });
}

} // namespace Tessik::Audio::Plugin
