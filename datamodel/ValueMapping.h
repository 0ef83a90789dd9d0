// The mapping vocabulary shared by links and connections: a value of one parameter carried into another's
// range through a transfer curve, in raw values or in normalized positions, optionally reversed; and the
// skin attribute readers that name the mapping kinds (0 "log3" .. 12 "exp3", 6 linear) and parameter types.
#pragma once

#include "core/LimitToRange.h"
#include "datamodel/ParamInfo.h"
#include "math/Functions.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::DataModel::Objects {

// Normalized: through the position mappers of both descriptions, reversed as 1 - y. Otherwise the curve
// of the raw value, reversed within the target's range. Nothing is clamped here.
double MapValue(const Math::IBaseFunction& curve, const IConstParamInfo& from, const IConstParamInfo& to, double x,
                bool normalized, bool reversed);

using Math::LimitToRange;

// The mapping kind the attribute names, exactly as written; absent or unknown gives 6 (linear).
int ParseValueMapping(const Containers::IConstNamedAttributes& attributes, const char* name);
// "boolean" 0, "integer" and "enumeration" 1; anything else the given default.
int ParseParamType(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultType);

} // namespace Tessik::DataModel::Objects
