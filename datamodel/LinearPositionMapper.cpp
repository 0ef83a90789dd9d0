/*
 * Converts parameter values to positions in their range and back: with 10 to 20, an unquantized 15
 * lies at 0.5. The divisor m_range is derived from both limits, so each change of a limit has to
 * go through UpdateRange.
 */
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
    double position;
    ValuesToPositions(&value, &position, 1);
    return position;
}

void CLinearPositionMapper::ValuesToPositions(const double* values, double* positions, int count) const
{
    const double min = m_min, max = m_max, range = m_range;
    const int type = m_type;
    // The type is the same for the whole array, so it is tested once and plain types skip the
    // quantizing call.
    if (!Math::QuantizesValues(type)) {
        for (int i = 0; i < count; ++i)
            positions[i] = (values[i] - min) / range;
        return;
    }
    for (int i = 0; i < count; ++i)
        positions[i] = (Math::QuantizeValue(values[i], min, max, type) - min) / range;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
    // The true difference is used here, not m_range: with both limits at 4, a finite position
    // gives 4 before quantizing.
    return Math::QuantizeValue(m_min + (m_max - m_min) * position, m_min, m_max, m_type);
}

} // namespace Tessik::DataModel::Objects
