// Applies custom-property values that finish loading later (on any thread) to their target on the load
// invoker's thread. The value hands over its finished copy through Execute; the handler keeps it as pending
// and runs the load step at once when it is already on that thread, or posts it there.
#pragma once

#include "core/CriticalSection.h"
#include "core/Lock.h"
#include "core/MTEventProvider.h"
#include "core/PostedCommand.h"
#include "core/ThreadInvoker.h"
#include "datamodel/DynamicPropertyValueLoader.h"

#include <atomic>
#include <memory>

namespace Tessik::DataModel::Objects {

// T: anything with SetValue (const IDynamicPropertyValue&) that keeps its own copy.
template <class T>
class CCustomPropertyDelayLoadHandler : public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    // Neither pointer is owned; without an invoker every load step runs on the calling thread.
    CCustomPropertyDelayLoadHandler(T* target, System::IThreadInvoker* loadInvoker)
        : m_target(target), m_loadInvoker(loadInvoker)
    {
    }
    CCustomPropertyDelayLoadHandler(const CCustomPropertyDelayLoadHandler&) = delete;
    CCustomPropertyDelayLoadHandler& operator=(const CCustomPropertyDelayLoadHandler&) = delete;

    // A posted load step that has not run yet does nothing once the handler is gone; one running on the
    // invoker's thread is waited for. Ending the registration stops the value calling Execute again.
    ~CCustomPropertyDelayLoadHandler() override
    {
        m_alive.Revoke();
        TakeRegistration().reset();
        TakePending().reset();
    }

    // Watches a value that has just been read or loaded: a value that loads later calls Execute when done.
    void Watch(IDynamicPropertyValue* value)
    {
        TakeRegistration().reset();
        auto* delayed = value != nullptr ? Runtime::GetInterfaceOf<IDelayLoadValue>(*value) : nullptr;
        if (delayed == nullptr)
            return;
        std::unique_ptr<IDelayLoadValue::IRegistration> registration(delayed->RegisterLoadHandler(this));
        const Core::CLockGuard guard(&m_lock);
        m_registration.swap(registration);
        // A registration that another thread replaced meanwhile dies outside the lock.
    }

    // Takes the finished value over; may come from any thread.
    void Execute(IDynamicPropertyValue* value) override
    {
        std::unique_ptr<IDynamicPropertyValue> previous;
        {
            std::unique_ptr<IDynamicPropertyValue> incoming(value);
            const Core::CLockGuard guard(&m_lock);
            previous.reset(m_pending.release());
            m_pending.swap(incoming);
        }
        previous.reset();
        if (m_loadInvoker == nullptr || m_loadInvoker->IsInvokerThread()) {
            Load();
            return;
        }
        System::CPostedCommand::Post(*m_loadInvoker, m_alive.NewGuardedCommand([this] { Load(); }));
    }

    // The load step: applies the pending value, if any, and notifies the loaded event in every case.
    void Load()
    {
        TakeRegistration().reset();
        std::unique_ptr<IDynamicPropertyValue> pending = TakePending();
        m_loaded.store(pending != nullptr);
        if (pending != nullptr)
            m_target->SetValue(*pending);
        m_loadedEvent.Notify();
    }

    // Notified after every load step, on the thread that ran it.
    Core::IEventProvider& GetLoadedEvent() { return m_loadedEvent; }
    // Whether the last load step had a value to apply.
    bool IsLoaded() const { return m_loaded.load(); }

private:
    std::unique_ptr<IDynamicPropertyValue> TakePending()
    {
        const Core::CLockGuard guard(&m_lock);
        return std::move(m_pending);
    }

    // Registrations are deleted outside the lock: a value may be inside Execute, waiting for it.
    std::unique_ptr<IDelayLoadValue::IRegistration> TakeRegistration()
    {
        const Core::CLockGuard guard(&m_lock);
        return std::move(m_registration);
    }

    T* m_target;
    System::IThreadInvoker* m_loadInvoker;
    System::CMTEventProvider m_loadedEvent;
    System::CCriticalSection m_lock;
    std::unique_ptr<IDynamicPropertyValue> m_pending;
    std::unique_ptr<IDelayLoadValue::IRegistration> m_registration;
    std::atomic<bool> m_loaded{false};
    System::CLivenessToken m_alive;
};

} // namespace Tessik::DataModel::Objects
