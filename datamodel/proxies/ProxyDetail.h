// Small steps that several proxies share: muting and firing a description copy's event, and running a
// member function synchronously on another thread.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/ThreadInvoker.h"
#include "datamodel/ObjectInfo.h"

namespace Tessik::DataModel {

namespace Detail {

// Every description copy is an object description; its event is muted and fired through these.
inline void EnableInfoNotification(const IConstObjectInfo& info, bool enabled)
{
    if (auto* provider = dynamic_cast<Core::CEventProvider*>(&info.GetInfoChangedEvent()))
        provider->EnableNotification(enabled);
}

inline void NotifyInfoChanged(const IConstObjectInfo& info)
{
    if (auto* notify = dynamic_cast<Core::INotify*>(&info.GetInfoChangedEvent()))
        notify->Notify();
}

// Runs a member function of a target on the invoker's thread and waits; false when it was not run.
template <class C>
bool InvokeMember(System::IThreadInvoker* invoker, C* target, void (C::*method)())
{
    Core::TCommand<C> command(target, method);
    return invoker != nullptr && invoker->Invoke(&command, false);
}

} // namespace Detail

} // namespace Tessik::DataModel
