#include "datamodel/LinearPositionMapper.h"

#include "core/QuantizeValue.h"

#include <cmath>

namespace Tessik::DataModel::Objects {

CLinearPositionMapper::CLinearPositionMapper(int type, double min, double max) : m_type(type), m_min(min), m_max(max)
{
    UpdateRange();
}

void CLinearPositionMapper::SetMin(double min)
{
    m_min = min;
    UpdateRange();
}

void CLinearPositionMapper::SetMax(double max)
{
    m_max = max;
    UpdateRange();
}

void CLinearPositionMapper::UpdateRange()
{
    const double range = m_max - m_min;
    // An empty or undefined range would divide by zero: positions then count from the minimum in units.
    m_range = range == 0 || std::isnan(range) ? 1 : range;
}

double CLinearPositionMapper::ValueToPosition(double value) const
{
    return (Math::QuantizeValue(value, m_min, m_max, m_type) - m_min) / m_range;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
    return Math::QuantizeValue(m_min + (m_max - m_min) * position, m_min, m_max, m_type);
}

} // namespace Tessik::DataModel::Objects
