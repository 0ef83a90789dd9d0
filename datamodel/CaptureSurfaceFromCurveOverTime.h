// A surface of a curve's recent history (a spectrum over time): z = the curve's value at x, t seconds ago,
// sampled at a fixed period; each sample keeps a clone of the curve.
#pragma once

#include "datamodel/CaptureCurve.h"
#include "datamodel/ObjectOverTime.h"
#include "math/SweptCurvesFunction.h"

namespace Tessik::DataModel::Objects {

class CCaptureSurfaceFromCurveOverTime
    : public Detail::TObjectOverTime<TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>,
                                     TIConstCaptureCurve, Math::CSweptCurvesFunction, CSurfaceInfo>
{
public:
    // Samples every 100 ms over 10 s until told otherwise.
    CCaptureSurfaceFromCurveOverTime(const TIConstCaptureCurve* source, System::ITimerProvider* timers,
                                     const System::IPerformanceCounter* counter = nullptr);
    ~CCaptureSurfaceFromCurveOverTime() override;

    void SetCurve(const TIConstCaptureCurve* curve) { Attach(curve); }

    const Math::IBinaryFunction& GetValue() const override { return m_history; }
    const IConstSurfaceInfo& GetInfo() const override { return m_info; }

protected:
    void CopySourceInfo() override;
    void OnDetached() override;
    void Record(double time) override { m_history.AddPoint(time, m_source->GetValue()); }
    void SetTimeAxis(const CParamInfo& axis) override { m_info.SetXInfo(axis); }
    void OnDurationChanged() override { NotifyValueChanged(); }
};

} // namespace Tessik::DataModel::Objects
