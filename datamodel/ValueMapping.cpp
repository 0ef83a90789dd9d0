/*
 * Carries a parameter value through a transfer curve into another parameter's range, and turns
 * attribute texts into the integer codes of mapping kinds and parameter types. The functions keep
 * no state of their own, and an unknown text is not reported: it yields a fallback code.
 */
#include "datamodel/ValueMapping.h"

#include "core/CStringUtils.h"

namespace Tessik::DataModel::Objects {

double MapValue(const Math::IBaseFunction& curve, const IConstParamInfo& from, const IConstParamInfo& to, double x,
                bool normalized, bool reversed)
{
    if (normalized) {
        double y = curve(from.GetPositionMapper()->ValueToPosition(x));
        if (reversed)
            y = 1.0 - y;
        return to.GetPositionMapper()->PositionToValue(y);
    }
    const double y = curve(x);
    // Reversing mirrors y about the middle of the target's range: with a range of 10 to 20, y = 12
    // becomes 20 - 12 + 10 = 18.
    return reversed ? to.GetMax() - y + to.GetMin() : y;
}

int ParseValueMapping(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    // No entry carries 6, so that result means the text matched nothing here or was absent.
    static const struct
    {
        const char* text;
        int kind;
    } kKinds[] = {{"log3", 0}, {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
                  {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12}};
    const char* text = attributes.GetValue(name);
    if (text != nullptr)
        for (const auto& entry : kKinds)
            if (Core::StrEquals(text, entry.text))
                return entry.kind;
    return 6;
}

int ParseParamType(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultType)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return defaultType;
    if (Core::StrEquals(text, "boolean"))
        return 0;
    if (Core::StrEquals(text, "integer") || Core::StrEquals(text, "enumeration"))
        return 1;
    return defaultType;
}

} // namespace Tessik::DataModel::Objects
