#include "math/LogPositionMapper.h"

#include <cmath>

namespace Tessik::DataModel::Objects {

namespace {

// Parameter types: 0 boolean and 3 two-state snap to a bound, 1 integer rounds half away from zero.
double Quantize(double value, double min, double max, int32_t type)
{
    switch (type) {
    case 0:
    case 3:
        return value - min > (max - min) * 0.5 ? max : min;
    case 1:
        return std::round(value);
    default:
        return value;
    }
}

} // namespace

CLogPositionMapper::CLogPositionMapper(int32_t valueType, double min, double max)
    : m_valueType(valueType), m_min(min), m_max(max),
      m_factor(min != 0.0 && min != max ? 1.0 / std::log(max / min) : 1.0)
{
}

double CLogPositionMapper::ValueToPosition(double value) const
{
    const double q = Quantize(value, m_min, m_max, m_valueType);
    // A range from 0 has no logarithmic scale: only the maximum is at the top.
    if (m_min == 0.0 || std::isnan(m_min))
        return value == m_max ? 1.0 : 0.0;
    return std::log(q / m_min) * m_factor;
}

double CLogPositionMapper::PositionToValue(double position) const
{
    const double v = std::pow(m_min, 1.0 - position) * std::pow(m_max, position);
    return Quantize(v, m_min, m_max, m_valueType);
}

} // namespace Tessik::DataModel::Objects
