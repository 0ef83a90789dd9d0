// What every timer proxy shares: the source's events only raise flags here, and a periodic tick on the
// timer provider's thread turns them into the proxy's own events, so bursts of changes coalesce into one
// notification per tick. The flags are atomics: sources may live on the audio thread.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/RefreshTime.h"
#include "core/TimerProvider.h"
#include "datamodel/Capture.h"
#include "datamodel/proxies/ProxyValueUpdate.h"

#include <atomic>

namespace Tessik::DataModel {

class CTimerProxyBase : public virtual Core::IValueChangedEventProvider,
                        public virtual Core::IConstCapture,
                        public virtual IProxyValueUpdate,
                        public virtual Core::IRefreshTime
{
public:
    static constexpr int kDefaultRefreshTimeMs = 50;

    CTimerProxyBase(const CTimerProxyBase&) = delete;
    CTimerProxyBase& operator=(const CTimerProxyBase&) = delete;
    ~CTimerProxyBase() override;

    // The timer tick.
    virtual void Refresh() = 0;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured; }

    void SetUpdatesEnabled(bool enabled) override;

    // Passed on to the timer provider as it is, which decides what zero or less means.
    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    // The "paused" switch: a paused proxy does not refresh; its flags keep collecting.
    void SetPaused(bool paused) { m_running = !paused; }
    bool IsPaused() const { return !m_running; }

protected:
    explicit CTimerProxyBase(System::ITimerProvider* timerProvider);

    // Registers the three listeners and the timer; the source's events must outlive the proxy.
    void Connect(Core::IEventProvider& valueChanged, const Core::IConstCapture& capture);
    // Idempotent. Derived destructors call it first, so that no tick reaches a half-destroyed proxy.
    void Disconnect();

    struct CCaptureStep
    {
        bool before;
        bool after;
    };
    // Takes over the source's capture state, announcing a begin; EndCaptureRelay announces an end.
    CCaptureStep BeginCaptureRelay();
    void EndCaptureRelay(const CCaptureStep& step);

    // Gestures written through the proxy: announced at once, so the next tick finds nothing to relay.
    void WriteBeginCapture(Core::ICapture& source);
    void WriteEndCapture(Core::ICapture& source);

    bool IsRunning() const { return m_running; }
    bool AreUpdatesEnabled() const { return m_updatesEnabled; }

    // All that a tick with nothing to relay reads, at the front of the proxy next to its virtual table's
    // pointer, and the timer's command with them: a skin ticks dozens of proxies that are mostly idle, each
    // of them out of the caches after the editor's sleep, and such a tick then touches one or two cache
    // lines of a proxy rather than five.
    bool m_captured = false;
    std::atomic<bool> m_sourceCaptured{false};
    std::atomic<bool> m_valuePending{false};
    // Read on every tick by the proxies of parameters that poll their source.
    std::atomic<bool> m_polling{false};

private:
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_updatesEnabled{true};
    bool m_timerStarted = false;
    Core::TCommand<CTimerProxyBase> m_timerCommand{this, &CTimerProxyBase::Refresh};

protected:
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    System::CCriticalSection m_lock;

private:
    void OnSourceBeginCapture() { m_sourceCaptured = true; }
    void OnSourceEndCapture() { m_sourceCaptured = false; }
    void OnSourceValueChanged() { m_valuePending = true; }
    void StartTimer(int milliseconds);

    System::ITimerProvider* m_timerProvider;
    Core::IEventProvider* m_sourceValueChanged = nullptr;
    Core::IEventProvider* m_sourceBeginCapture = nullptr;
    Core::IEventProvider* m_sourceEndCapture = nullptr;
    Core::INotify* m_valueListener = nullptr;
    Core::INotify* m_beginCaptureListener = nullptr;
    Core::INotify* m_endCaptureListener = nullptr;
    std::atomic<int> m_refreshTime{kDefaultRefreshTimeMs};
};

} // namespace Tessik::DataModel
