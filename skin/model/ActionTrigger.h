// Runs an action whenever an event fires: the ACTION_TRIGGER element makes one per event it names. Firings
// while the model is disabled are remembered and run once when it is enabled again.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/PostedCommand.h"
#include "core/ThreadInvoker.h"
#include "datamodel/Action.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureObjectLink.h"
#include "math/Functions.h"

#include <atomic>

namespace Tessik::AppEngine {

class CActionTrigger : public virtual DataModel::IDisconnectAndPause, public virtual Core::ICommand
{
public:
    // Neither is owned; both may be null. The invoker runs asynchronous triggers, the capture is the user
    // edit a firing is nested in.
    CActionTrigger(System::IThreadInvoker* threadInvoker, Core::ICapture* capture);
    CActionTrigger(const CActionTrigger&) = delete;
    CActionTrigger& operator=(const CActionTrigger&) = delete;
    // Does not leave the event: the model disconnects the trigger first.
    ~CActionTrigger() override;

    void SetAction(DataModel::Objects::IConstAction* action) { m_action = action; }
    // Leaves the previous event, if any, and listens to the new one (null listens to none).
    void ConnectEvent(Core::IEventProvider* event);
    void SetAsynchronous(bool asynchronous) { m_asynchronous = asynchronous; }
    // Not owned; while set, firings pass only when it gives a non-zero number.
    void SetCondition(const Math::IConstant* condition) { m_condition = condition; }

    DataModel::Objects::IConstAction* GetAction() const { return m_action; }
    Core::IEventProvider* GetEvent() const { return m_event; }
    bool IsPaused() const { return m_paused; }
    bool IsPending() const { return m_pending; }

    // One firing of the event.
    void Execute() override;
    // Resuming with a firing pending runs it once, however many arrived.
    void Pause(bool paused) override;
    // Leaves the event, forgets the action and ends every capture begun and not yet ended.
    void Disconnect() override;

private:
    void RunAction();
    bool IsCaptureActive() const { return m_capture != nullptr && m_capture->IsCaptured(); }

    Core::IEventProvider* m_event = nullptr;
    DataModel::Objects::IConstAction* m_action = nullptr;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_pending{false};
    bool m_asynchronous = false;
    System::IThreadInvoker* m_threadInvoker;
    const Math::IConstant* m_condition = nullptr;
    Core::ICapture* m_capture;
    // Asynchronous runs end their capture on the invoker's thread.
    std::atomic<int> m_captureDepth{0};
    Core::TCommand<CActionTrigger> m_listener;
    // Last, so that it is revoked first: a posted run that comes later does nothing.
    System::CLivenessToken m_liveness;
};

} // namespace Tessik::AppEngine
