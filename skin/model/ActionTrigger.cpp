/*
 * Passes firings of the connected event on to the action, at once or through the invoker. Execute
 * checks the pause, then the condition, then joins a capture already in progress; RunAction runs
 * the action and ends one such capture. A pause reduces firings to a single pending flag, which
 * resuming turns into a new Execute.
 */
#include "skin/model/ActionTrigger.h"

#include <cmath>

namespace Tessik::AppEngine {

CActionTrigger::CActionTrigger(System::IThreadInvoker* threadInvoker, Core::ICapture* capture)
    : m_threadInvoker(threadInvoker), m_capture(capture), m_listener(this, &CActionTrigger::Execute)
{
}

CActionTrigger::~CActionTrigger() = default;

void CActionTrigger::ConnectEvent(Core::IEventProvider* event)
{
    if (m_event != nullptr) {
        m_event->RemoveListener(&m_listener);
        m_event = nullptr;
    }
    if (event != nullptr) {
        m_event = event;
        m_event->AddListener(m_listener);
    }
}

void CActionTrigger::Execute()
{
    // Tested ahead of the condition, so a firing held back by a pause has its condition judged on
    // resume, with the values of that moment.
    if (m_paused) {
        m_pending = true;
        return;
    }
    if (m_condition != nullptr) {
        const double value = (*m_condition)();
        if (value == 0 || std::isnan(value))
            return;
    }
    if (IsCaptureActive()) {
        // Begun only inside a capture already open, which keeps that edit open until an
        // asynchronous action has run.
        ++m_captureDepth;
        m_capture->BeginCapture();
    }
    if (!m_asynchronous || m_threadInvoker == nullptr) {
        RunAction();
        return;
    }
    // The run may come after the trigger is gone (the invoker can outlive the model): it is guarded.
    if (System::CPostedCommand::Post(*m_threadInvoker, m_liveness.NewGuardedCommand([this] { RunAction(); })))
        return;
    // The run that would have ended the capture will not come.
    if (IsCaptureActive() && --m_captureDepth >= 0)
        m_capture->EndCapture();
}

void CActionTrigger::RunAction()
{
    // Tested again because an asynchronous run can be posted before a pause and arrive during it.
    if (m_paused) {
        m_pending = true;
        return;
    }
    if (m_action != nullptr)
        m_action->Execute();
    if (m_capture != nullptr && m_captureDepth > 0) {
        --m_captureDepth;
        m_capture->EndCapture();
    }
}

void CActionTrigger::Pause(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!paused && m_pending.exchange(false))
        Execute();
}

void CActionTrigger::Disconnect()
{
    ConnectEvent(nullptr);
    // A posted run that still arrives after this has no action to execute.
    m_action = nullptr;
    if (m_capture != nullptr)
        for (; m_captureDepth > 0; --m_captureDepth)
            m_capture->EndCapture();
}

} // namespace Tessik::AppEngine
