// A writable parameter in front of another: a write glides the target towards the written value through an
// embedded time link, while a change of the target from elsewhere is taken over at once.
#pragma once

#include "datamodel/CaptureObjectWrapper.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "datamodel/ValueMapping.h"

namespace Tessik::DataModel::Objects {

class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<TICaptureParam>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual Core::IRefreshTime
{
public:
    CCaptureParamAnimation(System::ITimerProvider* timers, TICaptureParam* target = nullptr,
                           const System::IPerformanceCounter* counter = nullptr);
    ~CCaptureParamAnimation() override;

    // A type from 0 to 3 that the mirrored description takes instead of the target's; set before connecting.
    void SetTypeOverride(int type) { m_typeOverride = type; }

    // The target must not be null; Disconnect detaches.
    void Connect(TICaptureParam* target) override;
    void Disconnect() override;

    double GetValue() const override { return m_value; }
    // Not clamped here: the target clamps what the transition writes.
    void SetValue(double value) override;
    bool SetValueAsText(const char* text) override;
    char* GetValueAsText() const override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    const IConstParamInfo& GetInfo() const override { return m_info; }

    void BeginCapture() override { Core::BeginCaptureState(m_captured, m_beginCaptureEvent); }
    void EndCapture() override { Core::EndCaptureState(m_captured, m_endCaptureEvent); }
    bool IsCaptured() const override { return m_captured; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    // Disabled, the target moves at once on every write.
    void Enable(bool enable) override;
    void SetDuration(int milliseconds);
    void Pause(bool paused) override { m_link.Pause(paused); }
    void SetRefreshTime(int milliseconds) override { m_link.SetRefreshTime(milliseconds); }
    int GetRefreshTime() const override { return m_link.GetRefreshTime(); }

    // The embedded link, whose target is the animated parameter.
    CCaptureParamTimeLink& GetLink() { return m_link; }

private:
    void CopyTargetInfo(const TICaptureParam& target);
    void MirrorTargetInfo();
    void OnTargetValueChanged();

    CParamInfo m_info;
    int m_typeOverride = -1;
    double m_value = 0;
    bool m_captured = false;
    bool m_enabled = true;
    int m_duration = 250;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Core::CEventProvider m_enableChangedEvent;
    CCaptureParamTimeLink m_link;
    Core::TCommand<CCaptureParamAnimation> m_targetValueListener{this, &CCaptureParamAnimation::OnTargetValueChanged};
    Core::TCommand<CCaptureParamAnimation> m_targetInfoListener{this, &CCaptureParamAnimation::MirrorTargetInfo};
    bool m_settingValue = false;
};

} // namespace Tessik::DataModel::Objects
