// The built-in position mapper of parameter descriptions: positions proportional to the value.
#pragma once

#include "math/ParamPositionMapper.h"

namespace Tessik::DataModel::Objects {

class CLinearPositionMapper : public virtual IParamPositionMapper
{
public:
    CLinearPositionMapper(int type, double min, double max);
    CLinearPositionMapper(const CLinearPositionMapper& other) = default;
    CLinearPositionMapper& operator=(const CLinearPositionMapper& other) = default;

    // Both directions snap by the type; neither clamps.
    double ValueToPosition(double value) const override;
    void ValuesToPositions(const double* values, double* positions, int count) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override { return new CLinearPositionMapper(*this); }

    void SetType(int type) { m_type = type; }
    void SetMin(double min);
    void SetMax(double max);

private:
    void UpdateRange();

    int m_type;
    double m_min;
    double m_max;
    double m_range = 1;
};

} // namespace Tessik::DataModel::Objects
