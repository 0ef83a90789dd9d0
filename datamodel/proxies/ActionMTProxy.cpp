/*
 * Mirrors an action of another thread for a consumer. Connect registers three listeners on the
 * source thread; enable and description changes set a pending flag and have the sink run Update,
 * which fetches the new state through the source invoker, while executing changes are posted as
 * relay commands. Execute raises the depth itself and silences the source's echo meanwhile. The
 * posted commands are members of the proxy, so it must outlive those still queued.
 */
#include "datamodel/proxies/ActionMTProxy.h"

#include "core/Lock.h"
#include "datamodel/proxies/ProxyDetail.h"

namespace Tessik::DataModel::Objects {

CConstActionMTProxy::CConstActionMTProxy(IConstAction* source, System::IThreadInvoker* sink,
                                         System::IThreadInvoker* sourceInvoker)
    : m_beginExecutingRelayCommand(this, &CConstActionMTProxy::BeginExecutingRelay),
      m_endExecutingRelayCommand(this, &CConstActionMTProxy::EndExecutingRelay),
      m_updateCommand(this, &IProxyValueUpdate::Update), m_infoCopyCommand(this, &CConstActionMTProxy::CopyInfo),
      m_readEnabledCommand(this, &CConstActionMTProxy::ReadEnabled),
      m_executeSourceCommand(this, &CConstActionMTProxy::ExecuteSource), m_sink(sink), m_sourceInvoker(sourceInvoker),
      m_source(source)
{
    Detail::InvokeMember(m_sourceInvoker, this, &CConstActionMTProxy::Connect);
    if (m_depth != 0)
        m_executingChangedEvent.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy()
{
    Detail::InvokeMember(m_sourceInvoker, this, &CConstActionMTProxy::Disconnect);
}

void CConstActionMTProxy::Connect()
{
    m_executingListener = new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceExecutingChanged);
    m_source->GetExecutingChangedEvent().AddListener(m_executingListener);
    m_enableListener = new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceEnableChanged);
    m_source->GetEnableChangedEvent().AddListener(m_enableListener);
    m_infoListener = new Core::TCommand<CConstActionMTProxy>(this, &CConstActionMTProxy::OnSourceInfoChanged);
    m_source->GetInfo().GetInfoChangedEvent().AddListener(m_infoListener);
    CopyInfo();
    // A run already under way counts as one level, which the relayed end later takes back to 0.
    if (m_source->IsExecuting())
        ++m_depth;
}

void CConstActionMTProxy::Disconnect()
{
    m_source->GetExecutingChangedEvent().RemoveListener(m_executingListener, true);
    m_source->GetEnableChangedEvent().RemoveListener(m_enableListener, true);
    m_source->GetInfo().GetInfoChangedEvent().RemoveListener(m_infoListener, true);
}

void CConstActionMTProxy::CopyInfo()
{
    const IConstActionInfo& source = m_source->GetInfo();
    Detail::EnableInfoNotification(m_info, false);
    m_info.Assign(source);
    // The metadata is shared with the source and not owned by the copy, so it is valid only as
    // long as the source keeps it.
    m_info.AdoptMetadata(source.GetMetadata(), false);
    Detail::EnableInfoNotification(m_info, true);
    m_infoPending = false;
}

void CConstActionMTProxy::ReadEnabled()
{
    // Cleared before the read, so that a change noted afterwards sets the flag again and is not
    // lost.
    m_enabledPending = false;
    m_enabled = m_source->IsEnabled();
}

void CConstActionMTProxy::ExecuteSource()
{
    // While this is set, OnSourceExecutingChanged posts nothing: Execute has already counted this
    // run, and a relay would count it twice.
    m_executingThroughProxy = true;
    m_source->Execute();
    m_executingThroughProxy = false;
}

// The source thread waits until the consumer has applied the change.
void CConstActionMTProxy::RequestUpdate(std::atomic<bool>& pending)
{
    pending = true;
    if (m_sink != nullptr)
        m_sink->Invoke(&m_updateCommand, false);
}

void CConstActionMTProxy::OnSourceEnableChanged()
{
    RequestUpdate(m_enabledPending);
}

void CConstActionMTProxy::OnSourceInfoChanged()
{
    RequestUpdate(m_infoPending);
}

void CConstActionMTProxy::OnSourceExecutingChanged()
{
    if (m_sink == nullptr || m_executingThroughProxy)
        return;
    // The state is read here, on the source thread, so the command matches the state at the time
    // of the event and not at the time the sink gets to it.
    m_sink->InvokeAsync(m_source->IsExecuting() ? &m_beginExecutingRelayCommand : &m_endExecutingRelayCommand, false);
}

void CConstActionMTProxy::BeginExecutingRelay()
{
    // Only the step from 0 to 1 notifies: an Execute during a relayed run takes the depth from 1
    // to 2 and back to 1, and listeners hear nothing.
    if (++m_depth == 1)
        m_executingChangedEvent.Notify();
}

void CConstActionMTProxy::EndExecutingRelay()
{
    if (--m_depth == 0)
        m_executingChangedEvent.Notify();
}

void CConstActionMTProxy::Update()
{
    Core::CLockGuard guard(m_lock);
    if (!m_updatesEnabled)
        return;
    if (m_enabledPending) {
        const bool before = m_enabled;
        m_sourceInvoker->Invoke(&m_readEnabledCommand, false);
        if (m_enabled != before)
            m_enableChangedEvent.Notify();
    }
    // The enable listeners may have run since the first check, so the switch is tested again. A
    // refused copy leaves the pending flag set for a later Update and skips the notification.
    if (m_infoPending && m_updatesEnabled && m_sourceInvoker->Invoke(&m_infoCopyCommand, false))
        Detail::NotifyInfoChanged(m_info);
}

void CConstActionMTProxy::SetUpdatesEnabled(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    m_updatesEnabled = enabled;
}

void CConstActionMTProxy::Execute()
{
    // Decides by the last state copied from the source, without asking it again.
    if (!m_enabled)
        return;
    BeginExecutingRelay();
    m_sourceInvoker->Invoke(&m_executeSourceCommand, false);
    EndExecutingRelay();
}

} // namespace Tessik::DataModel::Objects
