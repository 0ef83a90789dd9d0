// Choosing the combining function of a multi-link element by name.
#include "skin/model/FunctionsMux.h"

#include "core/CStringUtils.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

// The caller owns the result and can hand it to CFunctionsOperationPrototype, which also accepts
// the null of an unknown name.
CFunctionsOperation* ParseCurveMuxFunction(const Containers::IConstNamedAttributes& attributes)
{
    const char* name = attributes.GetValue("mux_function");
    if (Core::StrEquals(name, "+"))
        return new Math::CFunctionsSum(0, false);
    if (Core::StrEquals(name, "-"))
        return new Math::CFunctionsDifference(0, false);
    if (Core::StrEquals(name, "*"))
        return new Math::CFunctionsProduct(0, false);
    if (Core::StrEquals(name, "/"))
        return new Math::CFunctionsDivision(0, false);
    return nullptr;
}

MuxFunction ParseParamMuxFunction(const Containers::IConstNamedAttributes& attributes)
{
    // Names are compared as whole texts, so "<" and "<=" cannot be confused and the order of the
    // table does not matter.
    static const struct
    {
        const char* name;
        MuxFunction function;
    } functions[] = {
        {"max", &MuxMax},         {"min", &MuxMin},           {"mean", &MuxMean}, {"-max", &MuxNegatedMax},
        {"-min", &MuxNegatedMin}, {"-mean", &MuxNegatedMean}, {"<", &MuxLess},    {"<=", &MuxLessOrEqual},
        {">", &MuxGreater},       {">=", &MuxGreaterOrEqual}, {"=", &MuxEqual},
    };
    const char* name = attributes.GetValue("mux_function");
    if (name != nullptr)
        for (const auto& entry : functions)
            if (Core::StrEquals(name, entry.name))
                return entry.function;
    return &MuxMean;
}

// Each call gives a new object that the caller owns; the prototype keeps its own operation.
// Without one the result is an empty sum that owns its curves.
CFunctionsOperation* CFunctionsOperationPrototype::CreateOperation() const
{
    if (m_operation == nullptr)
        return new Math::CFunctionsSum(0, true);
    // Clone returns the base curve type, so the operation interface has to be recovered by a cast.
    return dynamic_cast<CFunctionsOperation*>(m_operation->Clone());
}

} // namespace Tessik::AppEngine
