// The proxy of an action living on another thread. Enable and description changes are applied by Update,
// which the source thread requests synchronously through the sink; executing changes are posted. Execute
// runs the source's command on the source thread and waits; the proxy reports its own executing depth.
// Sink and source invoker must let a thread waiting in Invoke still run commands invoked on it.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/ThreadInvoker.h"
#include "datamodel/Action.h"
#include "datamodel/proxies/ProxyValueUpdate.h"

#include <atomic>

namespace Tessik::DataModel::Objects {

class IConstActionProxy : public virtual IConstAction, public virtual IProxyValueUpdate
{};

class CConstActionMTProxy : public virtual IConstActionProxy
{
public:
    // Connects on the source thread and waits. The sink may be null: changes are then only noted.
    CConstActionMTProxy(IConstAction* source, System::IThreadInvoker* sink, System::IThreadInvoker* sourceInvoker);
    CConstActionMTProxy(const CConstActionMTProxy&) = delete;
    CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;
    ~CConstActionMTProxy() override;

    // True until the source reports an enable change.
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Execute() override;
    bool IsExecuting() const override { return m_depth != 0; }
    Core::IEventProvider& GetExecutingChangedEvent() const override { return m_executingChangedEvent; }
    const IConstActionInfo& GetInfo() const override { return m_info; }

    void Update() override;
    void SetUpdatesEnabled(bool enabled) override;

private:
    // Consumer thread.
    void BeginExecutingRelay();
    void EndExecutingRelay();
    // Source thread.
    void Connect();
    void Disconnect();
    void CopyInfo();
    void ReadEnabled();
    void ExecuteSource();
    void OnSourceExecutingChanged();
    void OnSourceEnableChanged();
    void OnSourceInfoChanged();
    void RequestUpdate(std::atomic<bool>& pending);

    CActionInfo m_info;
    Core::TCommand<CConstActionMTProxy> m_beginExecutingRelayCommand;
    Core::TCommand<CConstActionMTProxy> m_endExecutingRelayCommand;
    Core::TCommand<IProxyValueUpdate> m_updateCommand;
    Core::TCommand<CConstActionMTProxy> m_infoCopyCommand;
    Core::TCommand<CConstActionMTProxy> m_readEnabledCommand;
    Core::TCommand<CConstActionMTProxy> m_executeSourceCommand;
    Core::INotify* m_executingListener = nullptr;
    Core::INotify* m_enableListener = nullptr;
    Core::INotify* m_infoListener = nullptr;
    System::IThreadInvoker* m_sink;
    System::IThreadInvoker* m_sourceInvoker;
    IConstAction* m_source;
    Core::CEventProvider m_enableChangedEvent;
    mutable Core::CEventProvider m_executingChangedEvent;
    std::atomic<bool> m_enabled{true};
    std::atomic<int> m_depth{0};
    std::atomic<bool> m_executingThroughProxy{false};
    bool m_updatesEnabled = true; // guarded by the lock
    std::atomic<bool> m_infoPending{false};
    std::atomic<bool> m_enabledPending{false};
    System::CCriticalSection m_lock;
};

} // namespace Tessik::DataModel::Objects
