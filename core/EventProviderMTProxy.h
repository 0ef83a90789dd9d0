// Re-publishes an event raised on one thread as an event of its own on another: it listens to a source
// provider on the source's thread and raises its own (locked) event on the target thread through that
// thread's invoker. Widgets follow events of model objects living on another thread this way.
#pragma once

#include "core/Command.h"
#include "core/MTEventProvider.h"
#include "core/ThreadInvoker.h"

namespace Tessik::DataModel {

class CEventProviderMTProxy : public System::CMTEventProvider
{
public:
    // Subscribes to the source on the source thread and waits until that is done. A null target invoker
    // notifies on the source thread.
    CEventProviderMTProxy(Core::IEventProvider* source, System::IThreadInvoker* targetInvoker,
                          System::IThreadInvoker* sourceInvoker);
    CEventProviderMTProxy(const CEventProviderMTProxy&) = delete;
    CEventProviderMTProxy& operator=(const CEventProviderMTProxy&) = delete;
    // Unsubscribes on the source thread; notifications already posted to the target thread then do nothing.
    ~CEventProviderMTProxy() override;

private:
    class CPostedNotify;

    void OnSourceFired();
    void Subscribe();
    void Unsubscribe();
    void RunOnSourceThread(void (CEventProviderMTProxy::*method)());

    System::IThreadInvoker* m_sourceInvoker;
    System::IThreadInvoker* m_targetInvoker;
    Core::IEventProvider* m_source;
    Core::TCommand<CEventProviderMTProxy> m_sourceListener;
    // Shared with the deliveries posted to the target thread; the last of them frees it once the proxy is gone.
    CPostedNotify* m_notifyCommand;
};

} // namespace Tessik::DataModel
