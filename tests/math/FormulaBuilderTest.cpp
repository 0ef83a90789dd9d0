// Formulas built into function objects: constants, curves, surfaces and parametrized formulas.
#include "math/FormulaParser.h"

#include "math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik::Math;

namespace {
const double kBuilderNaN = std::numeric_limits<double>::quiet_NaN();

// One formula without variables and the exact value it must give.
struct ConstantCase
{
    const char* text;
    double value;
};

class FormulaConstant : public testing::TestWithParam<ConstantCase>
{};

// The parser is a temporary that is gone before the constant is evaluated, so a built constant
// must not depend on it. The comparison is exact, with no tolerance for rounding.
TEST_P(FormulaConstant, Evaluates)
{
    std::unique_ptr<IConstant> constant(CFormulaParser().ParseConstant(GetParam().text));
    ASSERT_NE(constant, nullptr) << GetParam().text;
    EXPECT_EQ((*constant)(), GetParam().value) << GetParam().text;
}

// Powers group from the left: 2^3^2 is 8^2 = 64, not 2^9. A minus sign binds tighter than a power,
// so -2^2 is 4. Comparisons give 1 or 0 and also chain from the left: 3 > 2 > 1 becomes 1 > 1,
// which is 0. Logical operators return 1 for any true result, so 0 || 2 is 1. The remainder takes
// the sign of the dividend, halves round away from zero, and the root of a negative number is 0
// instead of NaN.
INSTANTIATE_TEST_SUITE_P(
    Builders, FormulaConstant,
    testing::Values(
        ConstantCase{"2 * pi", 6.283185307179586}, ConstantCase{"1+2*3", 7}, ConstantCase{"(1+2)*3", 9},
        ConstantCase{"2^3^2", 64}, ConstantCase{"-2^2", 4}, ConstantCase{"7 % 3", 1}, ConstantCase{"-7 % 3", -1},
        ConstantCase{"5 - 2 - 1", 2}, ConstantCase{"10 / 4", 2.5}, ConstantCase{".5 + 1.5", 2},
        ConstantCase{"true and not false", 1}, ConstantCase{"1 < 2 < 3", 1}, ConstantCase{"3 > 2 > 1", 0},
        ConstantCase{"1 = 1", 1}, ConstantCase{"1 == 2", 0}, ConstantCase{"1 <> 1", 0}, ConstantCase{"1 != 2", 1},
        ConstantCase{"2 >= 2", 1}, ConstantCase{"2 <= 1", 0}, ConstantCase{"0 or 0", 0}, ConstantCase{"0 || 2", 1},
        ConstantCase{"1 && 0", 0}, ConstantCase{"!0", 1}, ConstantCase{"-(-3)", 3}, ConstantCase{"false", 0},
        ConstantCase{"if(1 > 2, 10, 20)", 20}, ConstantCase{"if(2 > 1, 10, 20)", 10},
        // A condition that evaluates to NaN selects the third argument.
        ConstantCase{"if(0/0, 1, 2)", 2}, ConstantCase{"min(3, 4)", 3}, ConstantCase{"max(3, 4)", 4},
        ConstantCase{"bitvalue(3, 1)", 1}, ConstantCase{"bitvalue(1, 0)", 0}, ConstantCase{"sqrt(-1)", 0},
        ConstantCase{"sqrt(16)", 4}, ConstantCase{"exp(0) + log(1)", 1}, ConstantCase{"cos(0) + sin(0) + tan(0)", 1},
        ConstantCase{"cosh(0) + sinh(0) + tanh(0)", 1}, ConstantCase{"floor(2.5) + ceil(2.1)", 5},
        ConstantCase{"round(2.5) + abs(-3)", 6}, ConstantCase{"round(-2.5)", -3},
        // A stray character is a lexical error only.
        ConstantCase{"?1+2", 3}));

TEST(FormulaBuilder, InvalidConstantsBuildNothing)
{
    // Names are case-sensitive, so "PI" is unknown while "pi" works. Calls need the exact number
    // of arguments, and text or date literals cannot become numbers. A second minus sign needs
    // parentheses: "-(-3)" is valid, "--1" is not. A number may start with the point but not end
    // with it. Very deep nesting is refused as well.
    const char* texts[] = {"x",
                           "PI",
                           "sin()",
                           "sin(1, 2)",
                           "if(1, 2)",
                           "if(1, 2, 3, 4)",
                           "f(1)",
                           "min(1)",
                           "pi(1)",
                           "'abc'",
                           "#12:00#",
                           "1 + 'a'",
                           "1 +",
                           "",
                           "   ",
                           "--1",
                           "1.",
                           "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1)))))))))))))))))))"
                           "))))))))))))))))))))))))))))))))))))))))))))))"};
    // The caller owns what the parser returns, so the result is wrapped first. If a formula is
    // built against expectation, the test fails without leaking it.
    for (const char* text : texts)
        EXPECT_EQ(std::unique_ptr<IConstant>(CFormulaParser().ParseConstant(text)), nullptr) << text;
    EXPECT_EQ(CFormulaParser().ParseConstant(nullptr), nullptr);
}

TEST(FormulaBuilder, NothingIsFolded)
{
    // The result is a node for the addition, not a ready constant 3. The three class identifiers
    // differ, so the sum, the call and the plain number are told apart by class even though each
    // could be reduced to one number.
    std::unique_ptr<IConstant> sum(CFormulaParser().ParseConstant("1+2"));
    ASSERT_NE(sum, nullptr);
    EXPECT_STREQ(sum->GetTypeId(), "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}");
    std::unique_ptr<IConstant> call(CFormulaParser().ParseConstant("sqrt(4)"));
    EXPECT_STREQ(call->GetTypeId(), "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}");
    std::unique_ptr<IConstant> number(CFormulaParser().ParseConstant("4"));
    EXPECT_STREQ(number->GetTypeId(), "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}");
}

TEST(FormulaBuilder, CurvesOfOneNamedVariable)
{
    const CFormulaParser parser;
    // A dotted name is a single variable: for 5, min(5, 2) + 5 = 7. A comparison with NaN is
    // false, so the third argument is chosen. The name pi keeps its meaning even when the variable
    // is called the same: the argument 7 is ignored. As with constants, -x^2 squares the negated
    // value.
    const struct
    {
        const char* text;
        const char* variable;
        double x, y;
    } cases[] = {{"x^2", "x", 3, 9},
                 {"sqrt(x) * 2", "x", 16, 8},
                 {"-x^2", "x", 3, 9},
                 {"if(x > 0.5, 1, 0)", "x", 0.75, 1},
                 {"if(x > 0.5, 1, 0)", "x", kBuilderNaN, 0},
                 {"min(dsp.gain, 2) + dsp.gain", "dsp.gain", 5, 7},
                 {"2 * pi * f", "f", 1, 6.283185307179586},
                 {"pi", "pi", 7, 3.141592653589793}};
    for (const auto& c : cases) {
        std::unique_ptr<IFunction> curve(parser.ParseFunction(c.text, c.variable));
        ASSERT_NE(curve, nullptr) << c.text;
        EXPECT_EQ((*curve)(c.x), c.y) << c.text;
    }
    // Any name that is not the variable makes the build fail, also deep inside a call such as
    // min(t, 2). Case matters, and an empty variable name does not match x.
    for (const auto& [text, variable] : {std::pair{"t^2", "x"}, std::pair{"X", "x"}, std::pair{"x", ""},
                                         std::pair{"min(t, 2) + dsp.gain", "dsp.gain"}})
        EXPECT_EQ(std::unique_ptr<IFunction>(parser.ParseFunction(text, variable)), nullptr) << text;
    EXPECT_EQ(parser.ParseFunction("x", nullptr), nullptr);
}

// Takes ownership of the iterator and frees it on return. The names are copied into strings, so
// the list does not depend on the iterator, and sorted, so comparisons do not depend on the order
// in which they are listed. Duplicates are not removed, so a name listed twice would be noticed.
std::vector<std::string> Names(Tessik::Containers::IConstValueIterator<const char*>* iterator)
{
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> owned(iterator);
    std::vector<std::string> names;
    for (owned->GoToFirst(); !owned->IsEnd(); owned->GoToNext())
        names.push_back(owned->GetValue());
    std::sort(names.begin(), names.end());
    return names;
}

using CNames = std::vector<std::string>;

TEST(FormulaBuilder, ParametrizedConstants)
{
    const CFormulaParser parser;
    // Unknown names become parameters here, while ParseConstant refuses them. A scalar parameter
    // is 0 until it is set.
    std::unique_ptr<TIParametrizedFunction<IConstant>> x(parser.ParseParametrizedConstant("x"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(Names(x->GetConstantParameterNames()), CNames{"x"});
    EXPECT_EQ((*x->GetFunction())(), 0.0);
    EXPECT_TRUE(x->SetConstantParameter("x", 5.0));
    EXPECT_EQ((*x->GetFunction())(), 5.0);

    // Two uses of a name are one parameter: it is listed once, and setting it changes both places,
    // 2 + 2 = 4.
    std::unique_ptr<TIParametrizedFunction<IConstant>> twice(parser.ParseParametrizedConstant("a + a"));
    EXPECT_EQ(Names(twice->GetConstantParameterNames()), CNames{"a"});
    EXPECT_TRUE(twice->SetConstantParameter("a", 2.0));
    EXPECT_EQ((*twice->GetFunction())(), 4.0);

    // 2 * 3 + 2 + 0 = 8. The known constant pi must not appear among the parameters.
    std::unique_ptr<TIParametrizedFunction<IConstant>> ab(parser.ParseParametrizedConstant("a * b + a + pi * 0"));
    EXPECT_EQ(Names(ab->GetConstantParameterNames()), (CNames{"a", "b"}));
    ab->SetConstantParameter("a", 2.0);
    ab->SetConstantParameter("b", 3.0);
    EXPECT_EQ((*ab->GetFunction())(), 8.0);
    // An unknown or null name is reported with false.
    EXPECT_FALSE(ab->SetConstantParameter("c", 1.0));
    EXPECT_FALSE(ab->SetConstantParameter(nullptr, 1.0));

    // One name may be a scalar and a curve parameter at once.
    std::unique_ptr<TIParametrizedFunction<IConstant>> both(parser.ParseParametrizedConstant("g + g(2)"));
    EXPECT_EQ(Names(both->GetConstantParameterNames()), CNames{"g"});
    EXPECT_EQ(Names(both->GetFunctionParameterNames()), CNames{"g"});
    EXPECT_TRUE(Names(both->GetBinaryFunctionParameterNames()).empty());
    // Unset, the scalar g is 0 and the curve g is the identity, so the result is 0 + 2.
    EXPECT_EQ((*both->GetFunction())(), 2.0);
    // The argument is a temporary that no longer exists when the formula is evaluated, so the
    // formula has to hold a copy of its own. Afterwards 1 + 10 = 11.
    EXPECT_TRUE(both->SetFunctionParameter("g", CConstantFunction(10.0)));
    both->SetConstantParameter("g", 1.0);
    EXPECT_EQ((*both->GetFunction())(), 11.0);

    std::unique_ptr<TIParametrizedFunction<IConstant>> none(parser.ParseParametrizedConstant("1 + 2"));
    EXPECT_TRUE(Names(none->GetConstantParameterNames()).empty());
    EXPECT_EQ((*none->GetFunction())(), 3.0);
}

TEST(FormulaBuilder, ParametrizedCurvesAndSurfaces)
{
    const CFormulaParser parser;
    // The variable x is bound by its name and is not listed as a parameter. With g constant 10 and
    // a = 2 the value at 3 is 10 + 2 * 3 = 16.
    std::unique_ptr<TIParametrizedFunction<IFunction>> curve(parser.ParseParametrizedFunction("g(x) + a * x", "x"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(Names(curve->GetFunctionParameterNames()), CNames{"g"});
    EXPECT_EQ(Names(curve->GetConstantParameterNames()), CNames{"a"});
    // Unset, the curve parameter is the identity and the scalar 0.
    EXPECT_EQ((*curve->GetFunction())(3.0), 3.0);
    EXPECT_TRUE(curve->SetFunctionParameter("g", CConstantFunction(10.0)));
    curve->SetConstantParameter("a", 2.0);
    EXPECT_EQ((*curve->GetFunction())(3.0), 16.0);

    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        parser.ParseParametrizedBinaryFunction("x * y + h(x, y)", "x", "y"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Names(surface->GetBinaryFunctionParameterNames()), CNames{"h"});
    // Unset, the surface parameter is the average of x and y.
    EXPECT_EQ((*surface->GetFunction())(2.0, 4.0), 11.0);
    EXPECT_TRUE(surface->SetBinaryFunctionParameter("h", CConstantBinaryFunction(-8.0)));
    EXPECT_EQ((*surface->GetFunction())(2.0, 4.0), 0.0);

    // Surfaces take the first name when both are equal, and a call of a known name stays known.
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> same(
        parser.ParseParametrizedBinaryFunction("u - 2 * max(u, 0)", "u", "u"));
    // With u = 3 the result is 3 - 2 * 3 = -3. Taking the second argument instead would give 100 -
    // 200 = -100.
    EXPECT_EQ((*same->GetFunction())(3.0, 100.0), -3.0);
    EXPECT_TRUE(Names(same->GetBinaryFunctionParameterNames()).empty());

    // Null names match nothing, so the name becomes a parameter.
    std::unique_ptr<TIParametrizedFunction<IFunction>> unnamed(parser.ParseParametrizedFunction("x", nullptr));
    EXPECT_EQ(Names(unnamed->GetConstantParameterNames()), CNames{"x"});
}

TEST(FormulaBuilder, FailedParametrizedBuildsKeepNothing)
{
    const CFormulaParser parser;
    // Calls of unknown names can have one or two arguments, so none and three both fail. Several
    // of these formulas contain valid parameters before the error, and even then no partly built
    // object is returned.
    for (const char* text : {"f(1, 2, 3)", "a + g(b) + 'text'", "h(x, y) + ", "if(a, b, c, d)", "g()"})
        EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IFunction>>(parser.ParseParametrizedFunction(text, "x")),
                  nullptr)
            << text;
    EXPECT_EQ(parser.ParseParametrizedConstant(nullptr), nullptr);

    // "if" is known with three arguments only; with two it is a surface parameter like any other name.
    std::unique_ptr<TIParametrizedFunction<IFunction>> twoArguments(parser.ParseParametrizedFunction("if(x, 2)", "x"));
    ASSERT_NE(twoArguments, nullptr);
    EXPECT_EQ(Names(twoArguments->GetBinaryFunctionParameterNames()), CNames{"if"});
}

TEST(FormulaBuilder, BuiltTreesCloneAndShareNothing)
{
    std::unique_ptr<IFunction> curve(CFormulaParser().ParseFunction("if(x < 0, -x, sqrt(x)) + min(x, 1)", "x"));
    ASSERT_NE(curve, nullptr);
    std::unique_ptr<IFunction> clone(curve->Clone());
    // Deleting the source first means that any part still shared with the clone would be gone when
    // the clone is evaluated.
    curve.reset();
    // For -2 the condition holds: 2 + min(-2, 1) = 0. For 4 the other branch gives 2 + min(4, 1) =
    // 3, so both branches of the clone are used.
    EXPECT_EQ((*clone)(-2.0), 0.0);
    EXPECT_EQ((*clone)(4.0), 3.0);
}
} // namespace
