// Choosing the combining function of a multi-link by its "mux_function" text.
#include "skin/model/FunctionsMux.h"

#include "datamodel/CaptureCurve.h"
#include "math/Constants.h"
#include "math/StatelessFunctions.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Tessik::AppEngine {
namespace {

using DataModel::Objects::CFunctionsOperation;
using DataModel::Objects::CMuxValues;

// A null text leaves the attribute out altogether, so a caller can tell an absent mux_function
// from an empty one.
Containers::CNamedAttributes MuxAttribute(const char* text)
{
    Containers::CNamedAttributes attributes;
    if (text != nullptr)
        attributes.SetValue("mux_function", text);
    return attributes;
}

// The values a parameter multi-link hands its mux function.
class CValues : public virtual CMuxValues
{
public:
    // The cursor starts at index 0, so an empty list is at its end from the start and IsEnd() is
    // true before any step.
    explicit CValues(const std::vector<double>& values) : m_values(values.size())
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            m_values[i].SetValue(values[i]);
    }
    bool IsEnd() const override { return m_index >= m_values.size(); }
    void GoToEnd() override { m_index = m_values.size(); }
    void GoToFirst() override { m_index = 0; }
    void GoToNext() override { ++m_index; }
    // The checked at() throws past the end, so a mux function that reads without asking IsEnd()
    // first fails the test instead of reading stray memory.
    const Core::TIConstValue<double>& GetCurrent() const override { return m_values.at(m_index); }

private:
    std::vector<Core::TValue<double>> m_values;
    std::size_t m_index = 0;
};

TEST(FunctionsMux, CurveOperationsByNameFoldTheSourcesOfALink)
{
    const struct
    {
        const char* text;
        const char* classId; // null: no operation
        // Not compared in rows whose classId is null, because the loop leaves them early.
        double atThree;      // x = 3 over the sources x and 2
    } cases[] = {
        {"+", "{B8280134-87FF-44ae-809E-1B645160B214}", 5},
        {"-", "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", 1},
        {"*", "{3D5E106B-C306-476c-8817-24E755168A5C}", 6},
        {"/", "{41B8F3B2-540C-4c85-B874-FFA435C71129}", 1.5},
        {"max", nullptr, 0},
        {"", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        const char* label = c.text != nullptr ? c.text : "(absent)";
        std::unique_ptr<CFunctionsOperation> operation(ParseCurveMuxFunction(MuxAttribute(c.text)));
        if (c.classId == nullptr) {
            EXPECT_EQ(operation, nullptr) << label;
            continue;
        }
        // Stops the test here on null, since the lines below dereference the operation.
        ASSERT_NE(operation, nullptr) << label;
        EXPECT_STREQ(operation->GetTypeId(), c.classId) << label;
        EXPECT_EQ(operation->GetCount(), 0) << label;
        EXPECT_EQ((*operation)(3), 0) << label << ": an empty operation gives 0";

        DataModel::Objects::CCaptureCurve x(Math::GetIdentityFunction().Clone());
        DataModel::Objects::CCaptureCurve two(new Math::CConstantFunction(2));
        DataModel::Objects::CCaptureCurve target;
        // Declared after the three curves and so destroyed before them, while the curves it refers
        // to still exist.
        DataModel::Objects::CMultipleCaptureCurveLink link;
        // The order of the sources decides the result of "-" and "/": with x first, x = 3 gives 3
        // - 2 = 1 and 3 / 2 = 1.5.
        link.AddSource(&x);
        link.AddSource(&two);
        link.AddTarget(&target);
        // release() gives up ownership to the prototype, so operation is null from here on and
        // must not be used again.
        link.SetOperation(CFunctionsOperationPrototype(operation.release()));
        link.Enable(true);
        EXPECT_DOUBLE_EQ(target.GetValue()(3), c.atThree) << label;
        // Changing a source while the link is enabled must recompute the target, which turns the
        // quotient into 3 / 0.
        two.SetValue(Math::CConstantFunction(0));
        if (Core::StrEquals(c.text, "/")) {
            EXPECT_TRUE(std::isinf(target.GetValue()(3))) << "division by zero is plain IEEE division";
        }
    }
}

// NaN entries are skipped by max and min and do not break "=", as {3, nan, 4} still gives 1. The
// order comparisons hold along the whole list, so "<" fails on {1, 2, 2} where "<=" passes. Names
// are case sensitive: "MAX", like empty or absent text, falls back on the mean, (1 + 2 + 6) / 3 =
// 3.
TEST(FunctionsMux, ParameterCombinationsByName)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* text;
        std::vector<double> values;
        double expected;
    } cases[] = {
        {"max", {1, 5, 3}, 5}, {"max", {}, 0},          {"max", {4, nan, 2}, 4}, {"min", {4, 2, 3}, 2},
        {"min", {}, 0},        {"min", {1, nan, 3}, 1}, {"mean", {1, 2, 6}, 3},  {"mean", {}, 0},
        {"-max", {1, 5}, -5},  {"-min", {1, 5}, -1},    {"-mean", {1, 3}, -2},   {"-max", {}, 0},
        {"<", {1, 2, 2}, 0},   {"<=", {1, 2, 2}, 1},    {">", {3, 2, 1}, 1},     {">=", {3, 3, 4}, 0},
        {"<", {7}, 1},         {"=", {3, 3}, 1},        {"=", {3, 3, 4}, 0},     {"=", {3, nan, 4}, 1},
        {"=", {3, nan}, 1},    {"MAX", {1, 2, 6}, 3},   {"", {1, 2, 6}, 3},      {nullptr, {1, 2, 6}, 3},
    };
    for (const auto& c : cases) {
        CValues values(c.values);
        const double result = ParseParamMuxFunction(MuxAttribute(c.text))(values);
        // The comparison is exact, so the rows use inputs whose results a double holds exactly. It
        // does not tell 0 from -0, which matters for "-max" over no values.
        EXPECT_EQ(result, c.expected) << (c.text != nullptr ? c.text : "(absent)") << " over " << c.values.size()
                                      << " values";
    }
}

} // namespace
} // namespace Tessik::AppEngine
