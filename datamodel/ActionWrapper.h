// Model actions made from a member function of an existing object: the immediate wrapper runs it at once,
// the asynchronous one queues it on a thread invoker and may keep an edit gesture open until it has run.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/ThreadInvoker.h"
#include "datamodel/Action.h"
#include "datamodel/Capture.h"
#include "datamodel/MemberCall.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace Tessik::DataModel::Objects {

// Its enabled state may come from the owner (getter), be written to it (setter) and follow the owner's own
// change event (event getter). Execute runs even while disabled: callers that honour the state test it first.
template <class T>
class TActionWrapper : public virtual IAction
{
public:
    template <class M, class G = std::nullptr_t, class E = std::nullptr_t, class S = std::nullptr_t>
    TActionWrapper(T* owner, M command, G enabledGetter = nullptr, E eventGetter = nullptr, S enabledSetter = nullptr)
        : m_owner(owner), m_command(Detail::BindCall<T, void>(command)),
          m_enabledGetter(Detail::BindCall<T, bool>(enabledGetter)),
          m_enabledSetter(Detail::BindSetter<T, bool>(enabledSetter)),
          m_eventGetter(Detail::BindEventGetter<T>(eventGetter)),
          m_listener(this, &TActionWrapper::OnOwnerEnableChanged)
    {
        if (Core::IEventProvider* event = OwnerEvent())
            event->AddListener(m_listener);
    }
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;
    // The owner must still be alive.
    ~TActionWrapper() override
    {
        if (Core::IEventProvider* event = OwnerEvent())
            event->RemoveListener(&m_listener);
    }

    bool IsEnabled() const override
    {
        if (m_enabledGetter && m_owner != nullptr)
            m_enabled = m_enabledGetter(m_owner);
        return m_enabled;
    }

    void Enable(bool enable) override
    {
        if (enable == m_enabled)
            return;
        m_enabled = enable;
        if (m_enabledSetter && m_owner != nullptr)
            m_enabledSetter(m_owner, enable);
        // With both a setter and the owner's event, the owner's event does the notifying.
        if (!m_enabledSetter || !m_eventGetter)
            m_enableChangedEvent.Notify();
    }

    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }

    void Execute() override
    {
        if (++m_depth == 1)
            m_executingChangedEvent.Notify();
        if (m_command && m_owner != nullptr)
            m_command(m_owner);
        if (--m_depth == 0)
            m_executingChangedEvent.Notify();
    }

    bool IsExecuting() const override { return m_depth != 0; }
    Core::IEventProvider& GetExecutingChangedEvent() const override { return m_executingChangedEvent; }
    const IConstActionInfo& GetInfo() const override { return m_info; }
    CActionInfo& GetWritableInfo() { return m_info; }

private:
    Core::IEventProvider* OwnerEvent() const
    {
        return m_eventGetter && m_owner != nullptr ? m_eventGetter(m_owner) : nullptr;
    }
    void OnOwnerEnableChanged() { m_enableChangedEvent.Notify(); }

    CActionInfo m_info;
    T* m_owner;
    std::function<void(T*)> m_command;
    std::function<bool(T*)> m_enabledGetter;
    std::function<void(T*, bool)> m_enabledSetter;
    std::function<Core::IEventProvider*(T*)> m_eventGetter;
    Core::CEventProvider m_enableChangedEvent;
    mutable Core::CEventProvider m_executingChangedEvent;
    Core::TCommand<TActionWrapper> m_listener;
    mutable bool m_enabled = true;
    int m_depth = 0;
};

// Execute marks the action as executing and queues the owner's member function; the queued run ends the
// execution. When a gesture is in progress on the given capture, one more level of it stays open until the
// run, so that the writes the run makes still belong to the gesture.
//
// The execution and capture depths are plain integers: the caller and the invoker's thread are one thread.
// Runs still queued when the wrapper dies find it gone and do nothing; the levels it still holds are closed.
template <class T>
class TConstAsyncActionWrapper : public virtual IConstAction
{
public:
    template <class M, class G = std::nullptr_t, class E = std::nullptr_t>
    TConstAsyncActionWrapper(System::IThreadInvoker* invoker, T* owner, M command, G enabledGetter = nullptr,
                             E eventGetter = nullptr, Core::ICapture* capture = nullptr)
        : m_alive(std::make_shared<TConstAsyncActionWrapper*>(this)), m_invoker(invoker), m_owner(owner),
          m_command(Detail::BindCall<T, void>(command)), m_enabledGetter(Detail::BindCall<T, bool>(enabledGetter)),
          m_eventGetter(Detail::BindEventGetter<T>(eventGetter)),
          m_listener(this, &TConstAsyncActionWrapper::OnOwnerEnableChanged), m_capture(capture)
    {
        if (Core::IEventProvider* event = OwnerEvent())
            event->AddListener(m_listener);
    }
    TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
    TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;
    ~TConstAsyncActionWrapper() override
    {
        *m_alive = nullptr;
        for (; m_captureDepth > 0; --m_captureDepth)
            m_capture->EndCapture();
        if (Core::IEventProvider* event = OwnerEvent())
            event->RemoveListener(&m_listener);
    }

    bool IsEnabled() const override
    {
        return m_enabledGetter && m_owner != nullptr ? m_enabledGetter(m_owner) : m_enabled;
    }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }

    void Execute() override
    {
        if (++m_depth == 1)
            m_executingChangedEvent.Notify();
        if (m_capture != nullptr && m_capture->IsCaptured()) {
            ++m_captureDepth;
            m_capture->BeginCapture();
        }
        auto run = std::make_unique<CQueuedRun>(m_alive);
        // An invoker that refuses the run leaves it with us: the execution ends without running.
        if (m_invoker != nullptr && m_invoker->InvokeAsync(run.get(), true)) {
            static_cast<void>(run.release());
            return;
        }
        run.reset();
        Finish();
    }

    bool IsExecuting() const override { return m_depth != 0; }
    Core::IEventProvider& GetExecutingChangedEvent() const override { return m_executingChangedEvent; }
    const IConstActionInfo& GetInfo() const override { return m_info; }
    CActionInfo& GetWritableInfo() { return m_info; }

protected:
    // Steps of the queued run around the release of the capture level; nothing by default.
    virtual void OnRunFinished() {}
    virtual void OnCaptureReleased() {}

private:
    // Carries the alive token, not the wrapper: the wrapper may be gone by the time it runs.
    class CQueuedRun : public Core::ICommand
    {
    public:
        explicit CQueuedRun(std::shared_ptr<TConstAsyncActionWrapper*> alive) : m_alive(std::move(alive)) {}
        void Execute() override
        {
            if (*m_alive != nullptr)
                (*m_alive)->RunCommand();
            // The command may have deleted the wrapper.
            if (*m_alive != nullptr)
                (*m_alive)->Finish();
        }

    private:
        std::shared_ptr<TConstAsyncActionWrapper*> m_alive;
    };

    void RunCommand()
    {
        if (m_command && m_owner != nullptr)
            m_command(m_owner);
    }

    void Finish()
    {
        if (--m_depth == 0)
            m_executingChangedEvent.Notify();
        OnRunFinished();
        if (m_capture != nullptr && m_captureDepth > 0) {
            --m_captureDepth;
            m_capture->EndCapture();
        }
        OnCaptureReleased();
    }

    Core::IEventProvider* OwnerEvent() const
    {
        return m_eventGetter && m_owner != nullptr ? m_eventGetter(m_owner) : nullptr;
    }
    void OnOwnerEnableChanged() { m_enableChangedEvent.Notify(); }

    std::shared_ptr<TConstAsyncActionWrapper*> m_alive;
    CActionInfo m_info;
    System::IThreadInvoker* m_invoker;
    T* m_owner;
    std::function<void(T*)> m_command;
    std::function<bool(T*)> m_enabledGetter;
    std::function<Core::IEventProvider*(T*)> m_eventGetter;
    Core::CEventProvider m_enableChangedEvent;
    mutable Core::CEventProvider m_executingChangedEvent;
    Core::TCommand<TConstAsyncActionWrapper> m_listener;
    int m_depth = 0;
    const bool m_enabled = true;
    Core::ICapture* m_capture;
    int m_captureDepth = 0;
};

} // namespace Tessik::DataModel::Objects
