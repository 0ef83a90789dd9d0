/*
 * Supplies the parts of the two recorders that depend on the kind of source: how its description
 * maps onto the recorded one and which default the history takes. CopySourceInfo runs on attaching
 * and again whenever the source's description changes.
 */
#include "datamodel/CaptureSurfaceFromCurveOverTime.h"
#include "datamodel/CurveFromParamOverTime.h"

namespace Tessik::DataModel::Objects {

namespace Detail {

CParamInfo MakeTimeAxis(int ms)
{
    return CParamInfo(2, ms * -0.001, 0, 0, "time", "s");
}

} // namespace Detail

CCurveFromParamOverTime::CCurveFromParamOverTime(const TIConstCaptureParam* source, System::ITimerProvider* timers,
                                                 const System::IPerformanceCounter* counter)
    : TObjectOverTime(timers, counter, 50)
{
    // Start calls virtual methods, so it runs here and not in the base constructor. Its 10000 ms
    // at a period of 50 ms give room for 200 samples.
    Start(source, 50);
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    // Detach calls OnDetached, which the base leaves pure, so it must run before this part of the
    // object is gone.
    Detach();
}

void CCurveFromParamOverTime::CopySourceInfo()
{
    if (m_source == nullptr)
        return;
    m_info.SetYInfo(m_source->GetInfo());
    m_history.SetDefaultValue(m_source->GetInfo().GetDefault());
}

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(const TIConstCaptureCurve* source,
                                                                   System::ITimerProvider* timers,
                                                                   const System::IPerformanceCounter* counter)
    : TObjectOverTime(timers, counter, 100)
{
    Start(source, 100);
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    Detach();
}

void CCaptureSurfaceFromCurveOverTime::CopySourceInfo()
{
    if (m_source == nullptr)
        return;
    const IConstCurveInfo& info = m_source->GetInfo();
    m_history.SetDefaultValue(Math::CConstantFunction(info.GetYInfo().GetDefault()));
    // The curve's X description moves to the surface's Y, and its Y to Z.
    m_info.SetYInfo(info.GetXInfo());
    m_info.SetZInfo(info.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::OnDetached()
{
    m_history.SetDefaultValue(Math::CConstantFunction(0));
    NotifyValueChanged();
}

} // namespace Tessik::DataModel::Objects
