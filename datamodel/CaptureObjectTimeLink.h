// A link that moves its target towards the source's new value over a fixed duration, written in steps by a
// periodic timer, instead of copying the value at once. The clock is the performance counter (not the
// number of ticks), so timer jitter changes only how finely the path is sampled.
#pragma once

#include "core/PreciseCPUWatch.h"
#include "core/RefreshTime.h"
#include "core/TimerProvider.h"
#include "datamodel/CaptureObjectLink.h"

namespace Tessik::DataModel {

template <class S, class T>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<S, T>, public virtual Core::IRefreshTime
{
    using Base = TBaseCaptureObjectLink<S, T>;

public:
    // The timer runs from construction to destruction; the counter is the system's unless one is given.
    TCaptureObjectTimeLink(System::ITimerProvider* timers, S* source, T* target,
                           const System::IPerformanceCounter* counter = nullptr)
        : Base(source, target), m_stopwatch(counter), m_timers(timers)
    {
        SetRefreshTime(50);
    }
    ~TCaptureObjectTimeLink() override
    {
        if (m_timers != nullptr)
            m_timers->StopTimer(&m_tickCommand, false);
    }

    void SetRefreshTime(int milliseconds) override
    {
        if (milliseconds == m_refreshPeriod)
            return;
        m_refreshPeriod = milliseconds;
        if (m_timers == nullptr)
            return;
        m_timers->StopTimer(&m_tickCommand, false);
        m_timers->StartTimer(milliseconds, &m_tickCommand);
    }
    int GetRefreshTime() const override { return m_refreshPeriod; }

    // A duration that drops to 0 or below finishes a running transition at once (unless paused).
    virtual void SetDuration(int milliseconds)
    {
        const double duration = milliseconds;
        if (duration == m_duration)
            return;
        const double old = m_duration;
        m_duration = duration;
        if (duration <= 0 && old > 0 && !this->IsPaused())
            OnTimer();
    }
    double GetDuration() const { return m_duration; }

    bool IsAnimating() const { return m_animating; }
    // True only while a step writes the target.
    bool IsStepping() const { return m_stepping; }

    void OnTimer()
    {
        if (!m_animating)
            return;
        double progress = 1.0;
        if (m_duration > 0) {
            const std::int64_t elapsed = m_stopwatch.GetElapsedTicks();
            progress = double(elapsed * 1000) / double(m_stopwatch.GetFrequency()) / m_duration;
        }
        progress = progress > 1.0 ? 1.0 : (progress < 0.0 ? 0.0 : progress);
        if (progress == 1.0)
            m_animating = false;
        m_stepping = true;
        const bool moving = StepTransition(progress);
        m_stepping = false;
        // A target that cannot reach the goal (it clamps or rounds) still ends its transition at progress 1,
        // so that a gesture the source ended meanwhile ends on the target too.
        if (moving && progress < 1.0)
            return;
        if (progress == 1.0 && m_animating)
            return;
        m_animating = false;
        DeliverPendingEnd();
    }

protected:
    virtual bool StartTransition() = 0;
    virtual bool StepTransition(double progress) = 0;

    void Update() override
    {
        m_stopwatch.Start();
        m_animating = StartTransition();
        if (!m_animating)
            DeliverPendingEnd();
        if (m_duration <= 0)
            OnTimer();
    }

    void OnSourceBeginCapture() override
    {
        // The capture held from an earlier gesture stays, and so does its pending end.
        if (this->IsCapturing())
            return;
        Base::OnSourceBeginCapture();
        m_endCapturePending = false;
    }

    void OnSourceEndCapture() override
    {
        if (!this->IsCapturing())
            return;
        if (m_animating) {
            m_endCapturePending = true;
            return;
        }
        Base::OnSourceEndCapture();
    }

private:
    void DeliverPendingEnd()
    {
        if (!m_endCapturePending)
            return;
        this->ReleaseCapture();
        m_endCapturePending = false;
    }

    System::CPreciseCPUWatch m_stopwatch;
    bool m_animating = false;
    bool m_stepping = false;
    bool m_endCapturePending = false;
    System::ITimerProvider* m_timers;
    double m_duration = 250;
    int m_refreshPeriod = 0;
    Core::TCommand<TCaptureObjectTimeLink> m_tickCommand{this, &TCaptureObjectTimeLink::OnTimer};
};

} // namespace Tessik::DataModel
