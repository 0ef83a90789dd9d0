// The time link over parameters: the target glides in a straight line from its value when the source
// changed to the source's new value.
#pragma once

#include "datamodel/CaptureObjectTimeLink.h"

namespace Tessik::DataModel::Objects {

class CCaptureParamTimeLink : public TCaptureObjectTimeLink<TIConstCaptureParam, TICaptureParam>
{
public:
    CCaptureParamTimeLink(System::ITimerProvider* timers, TIConstCaptureParam* source = nullptr,
                          TICaptureParam* target = nullptr, const System::IPerformanceCounter* counter = nullptr)
        : TCaptureObjectTimeLink(timers, source, target, counter)
    {
    }
    ~CCaptureParamTimeLink() override { Disconnect(); }

protected:
    bool StartTransition() override;
    bool StepTransition(double progress) override;

private:
    double m_startValue = 0;
    double m_goalValue = 0;
};

} // namespace Tessik::DataModel::Objects
