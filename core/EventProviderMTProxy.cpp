#include "core/EventProviderMTProxy.h"

#include "core/CriticalSection.h"

#include <atomic>

namespace Tessik::DataModel {

// The command posted for every source event. The proxy revokes it when it dies, so late deliveries do
// nothing; it frees itself with the last delivery (or with the proxy when none is pending).
class CEventProviderMTProxy::CPostedNotify : public virtual Core::ICommand
{
public:
    explicit CPostedNotify(CEventProviderMTProxy* proxy) : m_proxy(proxy) {}

    // Source thread, while the proxy is subscribed.
    void Post(System::IThreadInvoker& target)
    {
        m_pending.fetch_add(1);
        if (!target.InvokeAsync(this, false))
            m_pending.fetch_sub(1);
    }

    // Target thread. Holding the lock keeps the proxy alive while its listeners run.
    void Execute() override
    {
        bool last = false;
        {
            Core::CLockGuard guard(m_lock);
            m_pending.fetch_sub(1);
            ++m_running;
            if (m_proxy != nullptr)
                m_proxy->System::CMTEventProvider::Notify();
            --m_running;
            last = m_proxy == nullptr && m_pending.load() == 0 && m_running == 0;
        }
        if (last)
            delete this;
    }

    // The proxy's destructor, after it has left the source.
    void Revoke()
    {
        bool last = false;
        {
            Core::CLockGuard guard(m_lock);
            m_proxy = nullptr;
            last = m_pending.load() == 0 && m_running == 0;
        }
        if (last)
            delete this;
    }

private:
    ~CPostedNotify() override = default;

    System::CCriticalSection m_lock;
    CEventProviderMTProxy* m_proxy;
    std::atomic<int> m_pending{0};
    int m_running = 0;
};

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider* source, System::IThreadInvoker* targetInvoker,
                                             System::IThreadInvoker* sourceInvoker)
    : m_sourceInvoker(sourceInvoker), m_targetInvoker(targetInvoker), m_source(source),
      m_sourceListener(this, &CEventProviderMTProxy::OnSourceFired), m_notifyCommand(new CPostedNotify(this))
{
    RunOnSourceThread(&CEventProviderMTProxy::Subscribe);
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
    RunOnSourceThread(&CEventProviderMTProxy::Unsubscribe);
    m_notifyCommand->Revoke();
}

void CEventProviderMTProxy::RunOnSourceThread(void (CEventProviderMTProxy::*method)())
{
    if (m_source == nullptr)
        return;
    // Invoke waits until the command has run, so it can live here.
    Core::TCommand<CEventProviderMTProxy> command(this, method);
    if (m_sourceInvoker != nullptr && m_sourceInvoker->Invoke(&command, false))
        return;
    // No source thread that runs commands: nobody else touches the source's listeners, do it here.
    (this->*method)();
}

void CEventProviderMTProxy::Subscribe()
{
    m_source->AddListener(m_sourceListener);
}

void CEventProviderMTProxy::Unsubscribe()
{
    m_source->RemoveListener(&m_sourceListener);
}

void CEventProviderMTProxy::OnSourceFired()
{
    if (m_targetInvoker == nullptr || m_targetInvoker->IsInvokerThread())
        System::CMTEventProvider::Notify();
    else
        m_notifyCommand->Post(*m_targetInvoker);
}

} // namespace Tessik::DataModel
