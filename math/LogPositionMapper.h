// Logarithmic value-to-position mapping: equal steps of position are equal ratios of value.
#pragma once

#include <cstdint>

#include "math/ParamPositionMapper.h"

namespace Tessik::DataModel::Objects {

class CLogPositionMapper : public virtual IParamPositionMapper
{
public:
    CLogPositionMapper(int32_t valueType, double min, double max);

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override { return new CLogPositionMapper(*this); }

private:
    int32_t m_valueType;
    double m_min;
    double m_max;
    double m_factor;
};

} // namespace Tessik::DataModel::Objects
