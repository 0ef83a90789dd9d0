// The common body of the model objects that record another object's history and publish it as a function
// of time: one periodic timer from construction to destruction, sampling the source on each tick; time is
// measured with the performance counter and kept in double precision, so that ticks days apart in uptime
// still get distinct times.
#pragma once

#include "core/CStringUtils.h"
#include "core/Command.h"
#include "core/PreciseCPUWatch.h"
#include "core/RefreshTime.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObjectWrapper.h"
#include "datamodel/ParamInfo.h"

#include <algorithm>

namespace Tessik::DataModel::Objects::Detail {

// Limits on what skins may ask for: an hour of history and a million samples.
constexpr int kMaxHistoryDurationMs = 3600 * 1000;
constexpr int kMaxHistorySamples = 1 << 20;

// The time axis of a history of ms milliseconds: from -ms/1000 to 0 seconds.
CParamInfo MakeTimeAxis(int ms);

// I: the exposed interface; S: the source kind; H: the history function; C: the description.
template <class I, class S, class H, class C>
class TObjectOverTime : public virtual I, public virtual Core::IRefreshTime
{
public:
    TObjectOverTime(const TObjectOverTime&) = delete;
    TObjectOverTime& operator=(const TObjectOverTime&) = delete;

    void Disconnect() override { Detach(); }

    // Clamped to [0, 1 hour]; empties the history.
    void SetDuration(int ms)
    {
        ms = std::clamp(ms, 0, kMaxHistoryDurationMs);
        m_durationMs = ms;
        m_history.SetDuration(ms * 0.001);
        m_history.SetCapacity(SamplesCount());
        SetTimeAxis(MakeTimeAxis(ms));
        OnDurationChanged();
    }
    int GetDuration() const { return m_durationMs; }

    // A negative period is refused; 0 reaches the timer provider but sizes the ring as 1 ms.
    void SetRefreshTime(int ms) override
    {
        if (ms < 0)
            return;
        m_period = std::max(ms, 1);
        m_timers->StopTimer(m_timerCommand, true);
        m_timerCommand = new Core::TCommand<TObjectOverTime>(this, &TObjectOverTime::OnTimer);
        m_timers->StartTimer(ms, m_timerCommand);
        m_history.SetCapacity(SamplesCount());
    }
    int GetRefreshTime() const override { return m_period; }

    void SetPaused(bool paused) { m_running = !paused; }
    bool IsPaused() const { return !m_running; }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return false; }
    char* GetValueAsText() const override { return Core::StrDuplicate(m_info.GetName()); }
    C& GetDescription() { return m_info; }
    const H& GetHistory() const { return m_history; }

protected:
    TObjectOverTime(System::ITimerProvider* timers, const System::IPerformanceCounter* counter, int period)
        : m_timers(timers), m_period(period), m_stopwatch(counter)
    {
    }
    ~TObjectOverTime() override
    {
        if (m_timerCommand != nullptr)
            m_timers->StopTimer(m_timerCommand, true);
        m_timerCommand = nullptr;
    }

    // The construction sequence, run by the derived class once its overrides exist.
    void Start(const S* source, int periodMs)
    {
        if (source != nullptr)
            Attach(source);
        SetRefreshTime(periodMs);
        SetDuration(10000);
        m_stopwatch.Start();
    }

    void Attach(const S* source)
    {
        if (source == nullptr)
            return;
        Detach();
        m_source = source;
        CopySourceInfo();
        m_source->GetInfo().GetInfoChangedEvent().AddListener(&m_infoListener);
    }

    void Detach()
    {
        if (m_source != nullptr)
            m_source->GetInfo().GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_infoListener));
        m_source = nullptr;
        OnDetached();
    }

    virtual void CopySourceInfo() = 0;
    virtual void OnDetached() = 0;
    virtual void Record(double time) = 0;
    virtual void SetTimeAxis(const CParamInfo& axis) = 0;
    virtual void OnDurationChanged() {}

    void NotifyValueChanged() { m_valueChangedEvent.Notify(); }

    const S* m_source = nullptr;
    H m_history;
    C m_info;

private:
    int SamplesCount() const { return std::min(int(double(m_durationMs) / m_period), kMaxHistorySamples); }

    void OnTimer()
    {
        if (!m_running || m_source == nullptr)
            return;
        Record(double(m_stopwatch.GetElapsedTicks()) / double(m_stopwatch.GetFrequency()));
        // Also when the history refused the sample.
        m_valueChangedEvent.Notify();
    }

    System::ITimerProvider* m_timers;
    Core::ICommand* m_timerCommand = nullptr;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    int m_durationMs = 0;
    int m_period;
    bool m_running = true;
    System::CPreciseCPUWatch m_stopwatch;
    Core::TCommand<TObjectOverTime> m_infoListener{this, &TObjectOverTime::CopySourceInfo};
};

} // namespace Tessik::DataModel::Objects::Detail
