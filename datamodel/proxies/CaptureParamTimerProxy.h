// Timer proxies of parameters: a copy of the number refreshed on the tick. Without polling the source is
// read only after it reported a change, and every reported change is passed on; with polling (sources
// without a change event) it is read on every tick and only a real difference is passed on.
#pragma once

#include "core/TimerProvider.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/proxies/TimerProxy.h"
#include "datamodel/proxies/TimerProxyBase.h"

namespace Tessik::DataModel::Objects {

class CConstCaptureParamTimerProxy : public CTimerProxyBase,
                                     public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureParam>
{
public:
    // The source must outlive the proxy; its notifications may come from any thread.
    CConstCaptureParamTimerProxy(const TIConstCaptureParam* source, System::ITimerProvider* timerProvider);
    ~CConstCaptureParamTimerProxy() override;

    void SetPolling(bool polling) { m_polling = polling; }
    bool IsPolling() const { return m_polling; }

    void Refresh() override;

    double GetValue() const override { return m_value; }
    const IConstParamInfo& GetInfo() const override { return m_source->GetInfo(); }
    char* GetValueAsText() const override { return m_source->GetValueAsText(); }

    void Update() override;

protected:
    // Ordered and unequal: a NaN on either side is no change.
    static bool Differs(double a, double b);

    const TIConstCaptureParam* m_source;
    double m_value;
};

class CCaptureParamTimerProxy : public CConstCaptureParamTimerProxy,
                                public virtual TICaptureObjectTimerProxy<TIConstCaptureParam, TICaptureParam>
{
public:
    CCaptureParamTimerProxy(TICaptureParam* source, System::ITimerProvider* timerProvider);

    // Written through at once on the caller's thread.
    void SetValue(double value) override;
    bool SetValueAsText(const char* text) override;
    void BeginCapture() override { WriteBeginCapture(*m_writableSource); }
    void EndCapture() override { WriteEndCapture(*m_writableSource); }

private:
    TICaptureParam* m_writableSource;
};

} // namespace Tessik::DataModel::Objects
