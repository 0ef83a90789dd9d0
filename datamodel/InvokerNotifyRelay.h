// Hands notifications on to a listener on one invoker's thread: a change made on another thread reaches the
// listener where its owner lives, never on the thread that made it.
#pragma once

#include "core/EventProvider.h"
#include "core/PostedCommand.h"
#include "core/ThreadInvoker.h"

namespace Tessik::DataModel {

class CInvokerNotifyRelay : public virtual Core::INotify
{
public:
    // Neither is owned; without an invoker every notification passes at once.
    CInvokerNotifyRelay(Core::INotify& listener, System::IThreadInvoker* invoker)
        : m_listener(listener), m_invoker(invoker)
    {
    }
    CInvokerNotifyRelay(const CInvokerNotifyRelay&) = delete;
    CInvokerNotifyRelay& operator=(const CInvokerNotifyRelay&) = delete;
    // A delivery still queued does nothing once the relay is gone.
    ~CInvokerNotifyRelay() override { m_alive.Revoke(); }

    // One delivery per notification: listeners may count them.
    void Notify() override
    {
        if (m_invoker == nullptr || m_invoker->IsInvokerThread()) {
            m_listener.Notify();
            return;
        }
        System::CPostedCommand::Post(*m_invoker, m_alive.NewGuardedCommand([this] { m_listener.Notify(); }));
    }

private:
    Core::INotify& m_listener;
    System::IThreadInvoker* m_invoker;
    System::CLivenessToken m_alive;
};

} // namespace Tessik::DataModel
