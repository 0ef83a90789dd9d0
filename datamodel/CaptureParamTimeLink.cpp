#include "datamodel/CaptureParamTimeLink.h"

#include <cmath>

namespace Tessik::DataModel::Objects {

bool CCaptureParamTimeLink::StartTransition()
{
    if (GetTarget() == nullptr || GetSource() == nullptr)
        return false;
    m_startValue = GetTarget()->GetValue();
    m_goalValue = GetSource()->GetValue();
    // A NaN on either side counts as equal: there is no path to follow.
    if (std::isnan(m_startValue) || std::isnan(m_goalValue))
        return false;
    return m_startValue != m_goalValue;
}

bool CCaptureParamTimeLink::StepTransition(double progress)
{
    TICaptureParam* target = GetTarget();
    if (target == nullptr)
        return true;
    if (target->GetValue() == m_goalValue)
        return false;
    target->SetValue(m_startValue + (m_goalValue - m_startValue) * progress);
    return target->GetValue() != m_goalValue;
}

} // namespace Tessik::DataModel::Objects
