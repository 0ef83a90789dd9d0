// An invoker front for threads that must not allocate or wait (the audio thread): queued commands that the
// caller keeps (not destroyed after) go into a preallocated lock-free ring; Flush, on any other thread, hands
// one drain command to the target invoker, which runs the ring's commands in order on its own thread.
// Everything else goes to the target as it is.
#pragma once

#include "core/BoundedQueue.h"
#include "core/Command.h"
#include "core/ThreadInvoker.h"

#include <atomic>

namespace Tessik::System {

class CRealTimeInvoker : public virtual IThreadInvoker
{
public:
    // Room for at least capacity queued commands.
    CRealTimeInvoker(IThreadInvoker* target, int capacity);
    CRealTimeInvoker(const CRealTimeInvoker&) = delete;
    CRealTimeInvoker& operator=(const CRealTimeInvoker&) = delete;

    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    // Kept commands are queued without allocating or locking; false when the ring is full.
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override;
    bool IsInvokerThread() const override;

    // Not on the real-time thread: runs the queue here when this is the target's thread, else posts the drain.
    void Flush();
    // Runs what is queued, on the target's thread.
    void Drain();
    bool IsEmpty() const;

private:
    IThreadInvoker* m_target;
    Core::TBoundedQueue<Core::ICommand*> m_queue;
    std::atomic<bool> m_drainQueued{false};
    Core::TCommand<CRealTimeInvoker> m_drain{this, &CRealTimeInvoker::Drain};
};

} // namespace Tessik::System
