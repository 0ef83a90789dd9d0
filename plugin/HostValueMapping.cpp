/*
 * Converts in two stages, from value to mapper position and from position to a share of the range
 * shaped by the curve, and back in reverse. Without a mapper the value is its own position. CSpan
 * is built anew in each call, so a changed setting takes effect with the next conversion.
 */
#include "plugin/HostValueMapping.h"

#include "math/ScaleFunctions.h"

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

// The record's curve pair and the positions of its range.
struct CSpan
{
    CSpan(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting)
        : pMin(Position(info, setting.GetMin())), pMax(Position(info, setting.GetMax()))
    {
        Math::GetScaleFunctions(setting.GetCurve(), curve, inverse);
    }
    const Math::IFunction* curve = nullptr;
    const Math::IFunction* inverse = nullptr;
    double pMin;
    double pMax;
};

} // namespace

double FromNormalised(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double x)
{
    const CSpan span(info, setting);
    // With no mapper, a range of 20 to 120 and a curve that gives 0.25 for x, the result is 20 +
    // 0.25 * 100 = 45.
    return Value(info, span.pMin + (*span.curve)(x) * (span.pMax - span.pMin));
}

double ToNormalised(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double value)
{
    const CSpan span(info, setting);
    double e = Position(info, value) - span.pMin;
    // A reversed range works too: from 100 down to 0, value 75 gives -25 / -100 = 0.25. An empty
    // range skips the division by zero.
    if (span.pMin != span.pMax)
        e /= span.pMax - span.pMin;
    // NaN stays out of the curve: it counts as the bottom of the range.
    e = (e > 0.0) ? std::min(e, 1.0) : 0.0;
    return (*span.inverse)(e);
}

} // namespace Tessik::Audio::Plugin
