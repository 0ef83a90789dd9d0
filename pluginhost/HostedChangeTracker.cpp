/*
 * Counts the open gestures on a hosted plug-in's parameters and turns them into calls of the
 * host's change command. The first value change sets m_gestureChanged and posts a report; when the
 * count falls back to 0, a commit is posted that runs the command again and clears the flag. The
 * listeners only touch the two gesture fields under m_gestureLock, while the command itself runs
 * from posted functions. Undo tracking gates the commit but not the first report.
 */
#include "pluginhost/HostedChangeTracker.h"

#include "datamodel/MetadataItems.h"

#include <algorithm>

namespace Tessik::Audio::PluginHost {

namespace {

// No "persistent" entry, or one above 0.
bool IsPersistent(const DataModel::Objects::IConstParamInfo& info)
{
    double persistent = 1;
    return !DataModel::ReadMetadataNumber(info.GetMetadata(), "persistent", persistent) || persistent > 0;
}

} // namespace

CHostedChangeTracker::CHostedChangeTracker(const CPluginActionObjects& bound, Core::ILock* hostLock,
                                           Core::ICommand* hostChangeCommand)
    : m_bound(bound), m_hostLock(hostLock), m_hostChangeCommand(hostChangeCommand)
{
}

void CHostedChangeTracker::Listen(Plugin::IAudioProcessorParams& params)
{
    for (int i = 0; i < params.GetCount(); ++i) {
        DataModel::Objects::TICaptureParam& parameter = params.Get(i);
        parameter.GetBeginCaptureEvent().AddListener(m_onHostedGestureBegin);
        if (IsPersistent(parameter.GetInfo()))
            parameter.GetValueChangedEvent().AddListener(m_onHostedParamValueChanged);
        parameter.GetEndCaptureEvent().AddListener(m_onHostedGestureEnd);
    }
}

// Persistence is not asked again here: the value listener is removed from each parameter, also
// from those that Listen passed over.
void CHostedChangeTracker::StopListening(Plugin::IAudioProcessorParams& params)
{
    for (int i = 0; i < params.GetCount(); ++i) {
        DataModel::Objects::TICaptureParam& hosted = params.Get(i);
        hosted.GetBeginCaptureEvent().RemoveListener(&m_onHostedGestureBegin);
        hosted.GetValueChangedEvent().RemoveListener(&m_onHostedParamValueChanged);
        hosted.GetEndCaptureEvent().RemoveListener(&m_onHostedGestureEnd);
    }
}

void CHostedChangeTracker::Reset()
{
    Core::CLockGuard guard(m_gestureLock);
    m_gestureCount = 0;
    m_gestureChanged = false;
}

void CHostedChangeTracker::ListenToTrackUndoParam()
{
    if (m_bound.trackUndoParam != nullptr)
        m_bound.trackUndoParam->GetValueChangedEvent().AddListener(m_onTrackUndoParamChanged);
}

void CHostedChangeTracker::StopListeningToTrackUndoParam()
{
    if (m_bound.trackUndoParam != nullptr)
        m_bound.trackUndoParam->GetValueChangedEvent().RemoveListener(&m_onTrackUndoParamChanged);
}

void CHostedChangeTracker::OnTrackUndoParamChanged()
{
    if (m_bound.trackUndoParam != nullptr)
        m_undoTracking = m_bound.trackUndoParam->GetValue() != 0;
}

void CHostedChangeTracker::ToggleTrackUndo()
{
    // The flag flips before the parameter is written, so the listener that the write sets off
    // stores the same value again. Without a bound parameter the flag alone holds the state.
    m_undoTracking = !m_undoTracking.load();
    if (m_bound.trackUndoParam != nullptr)
        SetWithinCapture(*m_bound.trackUndoParam, m_undoTracking ? 1.0 : 0.0);
}

void CHostedChangeTracker::OnHostedGestureBegin()
{
    Core::CLockGuard guard(m_gestureLock);
    ++m_gestureCount;
}

// Gestures may overlap: begin A, begin B, end A leaves a count of 1 and posts nothing; end B
// brings it to 0 and posts the commit.
void CHostedChangeTracker::OnHostedGestureEnd()
{
    int count = 0;
    {
        Core::CLockGuard guard(m_gestureLock);
        // An end whose begin was wiped by Reset must not push the count below 0: max(0 - 1, 0)
        // stays 0, so the next begin counts as 1 again.
        m_gestureCount = std::max(m_gestureCount - 1, 0);
        count = m_gestureCount;
    }
    // Posted after the gesture lock is released, because the commit takes the same lock.
    if (count == 0 && m_undoTracking)
        m_poster.Run(m_bound.invoker, [](CHostedChangeTracker& tracker) { tracker.CommitHostedChange(); });
}

void CHostedChangeTracker::OnHostedParamValueChanged()
{
    {
        Core::CLockGuard guard(m_gestureLock);
        // The flag stays set until a commit or Reset, so fifty changes in one gesture post a
        // single report.
        if (m_gestureChanged)
            return;
        m_gestureChanged = true;
    }
    m_poster.Run(m_bound.invoker, [](CHostedChangeTracker& tracker) { tracker.ReportHostedChange(); });
}

void CHostedChangeTracker::ReportHostedChange()
{
    if (m_hostChangeCommand != nullptr)
        m_hostChangeCommand->Execute();
}

void CHostedChangeTracker::CommitHostedChange()
{
    // Tracking may have been switched off between the post and this run.
    if (!m_undoTracking)
        return;
    bool commit = false;
    {
        Core::CLockGuard guard(m_gestureLock);
        // The count is read again because a new gesture may have begun since the post. A gesture
        // that changed nothing leaves the flag false and gives no commit.
        commit = m_gestureCount == 0 && m_gestureChanged;
        m_gestureChanged = false;
    }
    if (!commit || m_hostChangeCommand == nullptr)
        return;
    // The gesture lock is released by now, so the host lock and the command are not entered while
    // holding it.
    Core::CLockGuard host(m_hostLock);
    m_hostChangeCommand->Execute();
}

} // namespace Tessik::Audio::PluginHost
