// Maps a parameter value to a normalised position (0 at the minimum, 1 at the maximum) and back.
#pragma once

namespace Tessik::DataModel::Objects {

class IParamPositionMapper
{
public:
    virtual double ValueToPosition(double value) const = 0;
    // ValueToPosition over a run; positions may be values itself.
    virtual void ValuesToPositions(const double* values, double* positions, int count) const
    {
        for (int i = 0; i < count; ++i)
            positions[i] = ValueToPosition(values[i]);
    }
    virtual double PositionToValue(double position) const = 0;
    virtual IParamPositionMapper* Clone() const = 0;
    virtual ~IParamPositionMapper() = default;
};

} // namespace Tessik::DataModel::Objects
