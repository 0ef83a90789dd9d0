#include "plugin/HostValueMapping.h"

#include "gui/ScaleFunctions.h"

#include <algorithm>

namespace Tessik::Audio::Plugin {

namespace {

double Position(const DataModel::Objects::IConstParamInfo& info, double value)
{
    const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
    return mapper ? mapper->ValueToPosition(value) : value;
}

double Value(const DataModel::Objects::IConstParamInfo& info, double position)
{
    const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
    return mapper ? mapper->PositionToValue(position) : position;
}

} // namespace

double FromNormalised(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double x)
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    Math::GetScaleFunctions(setting.GetCurve(), curve, inverse);
    const double pMin = Position(info, setting.GetMin());
    const double pMax = Position(info, setting.GetMax());
    return Value(info, pMin + (*curve)(x) * (pMax - pMin));
}

double ToNormalised(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double value)
{
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    Math::GetScaleFunctions(setting.GetCurve(), curve, inverse);
    const double pMin = Position(info, setting.GetMin());
    const double pMax = Position(info, setting.GetMax());
    double e = Position(info, value) - pMin;
    if (pMin != pMax)
        e /= pMax - pMin;
    // NaN stays out of the curve: it counts as the bottom of the range.
    e = (e > 0.0) ? std::min(e, 1.0) : 0.0;
    return (*inverse)(e);
}

} // namespace Tessik::Audio::Plugin
