// A curve of a parameter's recent history: y = the parameter's value t seconds ago (t from -duration to 0),
// sampled at a fixed period.
#pragma once

#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/ObjectOverTime.h"
#include "math/SweptValues.h"

namespace Tessik::DataModel::Objects {

class CCurveFromParamOverTime
    : public Detail::TObjectOverTime<TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>,
                                     TIConstCaptureParam, Math::CSweptValues, CCurveInfo>
{
public:
    // Samples every 50 ms over 10 s until told otherwise; the counter is the system's unless one is given.
    CCurveFromParamOverTime(const TIConstCaptureParam* source, System::ITimerProvider* timers,
                            const System::IPerformanceCounter* counter = nullptr);
    ~CCurveFromParamOverTime() override;

    // A null parameter is not accepted: Disconnect detaches.
    void SetParam(const TIConstCaptureParam* param) { Attach(param); }

    const Math::IFunction& GetValue() const override { return m_history; }
    const IConstCurveInfo& GetInfo() const override { return m_info; }

protected:
    void CopySourceInfo() override;
    void OnDetached() override { m_history.SetDefaultValue(0); }
    void Record(double time) override { m_history.AddPoint(time, m_source->GetValue()); }
    void SetTimeAxis(const CParamInfo& axis) override { m_info.SetXInfo(axis); }
};

} // namespace Tessik::DataModel::Objects
