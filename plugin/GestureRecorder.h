// Each gesture on an input (a knob drag, a typed value) that ends on the connected editor's thread is one
// undo step; gestures that end elsewhere (MIDI on the audio thread, a hosted copy) record nothing.
#pragma once

#include "core/Command.h"
#include "plugin/HistoryManager.h"
#include "plugin/InputHandOver.h"

#include <atomic>

namespace Tessik::Audio::Plugin {

class CGestureRecorder
{
public:
    // stateLoading is true while a state is restored: its captures are no gestures.
    CGestureRecorder(Serialization::CIncrementalHistoryManager& history, const std::atomic<bool>& stateLoading)
        : m_history(history), m_stateLoading(stateLoading)
    {
    }
    CGestureRecorder(const CGestureRecorder&) = delete;
    CGestureRecorder& operator=(const CGestureRecorder&) = delete;

    // Follows the end of every capture of the host's input parameters and of the input capture objects.
    void Watch(IHostParams* hostInputs, CInputHandOver& inputs) { Listen(true, hostInputs, inputs); }
    // Stops following them (given as Watch had them) and forgets the editor.
    void Stop(IHostParams* hostInputs, CInputHandOver& inputs);
    // The connected editor's thread, 0 while none is.
    void SetEditorThread(unsigned thread) { m_editorThread.store(thread); }
    // Records the state as one undo step when called on the editor's thread, outside a restore.
    void Record();

private:
    void Listen(bool watch, IHostParams* hostInputs, CInputHandOver& inputs);

    Serialization::CIncrementalHistoryManager& m_history;
    const std::atomic<bool>& m_stateLoading;
    std::atomic<unsigned> m_editorThread{0};
    bool m_watching = false;
    Core::TCommand<CGestureRecorder> m_endedCommand{this, &CGestureRecorder::Record};
};

} // namespace Tessik::Audio::Plugin
