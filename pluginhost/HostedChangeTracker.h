// The undo tracking of a hosted plug-in: gestures on the plug-in's own parameters reach the host through its
// change command, at the first change and once more when the last gesture ends, on the model thread.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/Lock.h"
#include "plugin/AudioPlugin.h"
#include "pluginhost/ModelEdits.h"
#include "pluginhost/PluginActionObjects.h"

#include <atomic>
#include <cstdint>

namespace Tessik::Audio::PluginHost {

class CHostedChangeTracker
{
public:
    // bound outlives the tracker; hostLock and hostChangeCommand are not owned and may be null.
    CHostedChangeTracker(const CPluginActionObjects& bound, Core::ILock* hostLock, Core::ICommand* hostChangeCommand);
    CHostedChangeTracker(const CHostedChangeTracker&) = delete;
    CHostedChangeTracker& operator=(const CHostedChangeTracker&) = delete;

    // The listeners on the hosted plug-in's parameters; changes of parameters that are not saved are no
    // edits of the host's state.
    void Listen(Plugin::IAudioProcessorParams& params);
    void StopListening(Plugin::IAudioProcessorParams& params);
    // Forgets the gesture in progress: the plug-in it came from is gone.
    void Reset();
    // Follows the bound undo-tracking parameter.
    void ListenToTrackUndoParam();
    void StopListeningToTrackUndoParam();
    bool IsTracking() const { return m_undoTracking.load(std::memory_order_relaxed); }
    void ToggleTrackUndo();
    // Queued hand-overs do nothing from now on.
    void Forget() { m_poster.Forget(); }

private:
    void OnHostedGestureBegin();
    void OnHostedParamValueChanged();
    void OnHostedGestureEnd();
    void ReportHostedChange();
    void CommitHostedChange();
    void OnTrackUndoParamChanged();

    const CPluginActionObjects& m_bound;
    Core::ILock* m_hostLock;
    Core::ICommand* m_hostChangeCommand;
    System::CCriticalSection m_gestureLock;
    std::int32_t m_gestureCount = 0;
    bool m_gestureChanged = false;
    // Written on the model thread, read by the gestures of the editor's and the audio thread.
    std::atomic<bool> m_undoTracking{true};
    Core::TCommand<CHostedChangeTracker> m_onHostedGestureBegin{this, &CHostedChangeTracker::OnHostedGestureBegin};
    Core::TCommand<CHostedChangeTracker> m_onHostedParamValueChanged{this,
                                                                     &CHostedChangeTracker::OnHostedParamValueChanged};
    Core::TCommand<CHostedChangeTracker> m_onHostedGestureEnd{this, &CHostedChangeTracker::OnHostedGestureEnd};
    Core::TCommand<CHostedChangeTracker> m_onTrackUndoParamChanged{this,
                                                                   &CHostedChangeTracker::OnTrackUndoParamChanged};
    TModelThreadPoster<CHostedChangeTracker> m_poster{this};
};

} // namespace Tessik::Audio::PluginHost
