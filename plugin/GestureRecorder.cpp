#include "plugin/GestureRecorder.h"

#include "core/Thread.h"

namespace Tessik::Audio::Plugin {

void CGestureRecorder::Listen(bool watch, IHostParams* hostInputs, CInputHandOver& inputs)
{
    auto each = [&](Core::IEventProvider& event) {
        if (watch)
            event.AddListener(&m_endedCommand);
        else
            event.RemoveListener(&m_endedCommand);
    };
    if (hostInputs != nullptr)
        for (int k = 0; k < hostInputs->GetCount(); ++k)
            each(hostInputs->Get(k).GetEndCaptureEvent());
    auto all = [&](auto& factories) {
        for (int i = 0; i < factories.GetCount(); ++i)
            each(factories.GetFactory(i).GetEndCaptureEvent());
    };
    all(inputs.GetStrings());
    all(inputs.GetCurves());
    all(inputs.GetSurfaces());
    all(inputs.GetCustomProperties());
    m_watching = watch;
}

void CGestureRecorder::Stop(IHostParams* hostInputs, CInputHandOver& inputs)
{
    if (m_watching)
        Listen(false, hostInputs, inputs);
    m_editorThread.store(0);
}

void CGestureRecorder::Record()
{
    // The thread first: the history belongs to the editor's thread, and MIDI gestures end on the audio thread.
    const unsigned editor = m_editorThread.load();
    if (editor == 0 || editor != System::CThread::GetCurrentThreadId())
        return;
    // A restore brackets every input in a capture of its own: that is no gesture, and an undo step records
    // nothing while it is applied.
    if (m_stateLoading || m_history.IsApplyingState())
        return;
    m_history.PushState();
}

} // namespace Tessik::Audio::Plugin
