/*
 * Turns a formula text into a function object by creating a builder of the matching kind on the
 * stack, naming its variables where the kind has them, and handing it the text. The builder lives
 * for one call, so no state passes from one parse to the next.
 */
#include "math/FormulaParser.h"

#include "math/FormulaBuilder.h"

using namespace Tessik::Math;

namespace {
const char* NameOrEmpty(const char* name)
{
    return name ? name : "";
}
} // namespace

IConstant* CFormulaParser::ParseConstant(const char* text) const
{
    CConstantFormulaBuilder builder;
    return builder.Build(text);
}

IFunction* CFormulaParser::ParseFunction(const char* text, const char* variable) const
{
    CFunctionFormulaBuilder builder(NameOrEmpty(variable));
    return builder.Build(text);
}

TIParametrizedFunction<IConstant>* CFormulaParser::ParseParametrizedConstant(const char* text) const
{
    TParametrizedFunctionFormulaBuilder<IConstant> builder;
    return builder.BuildParametrized(text);
}

TIParametrizedFunction<IFunction>* CFormulaParser::ParseParametrizedFunction(const char* text,
                                                                             const char* variable) const
{
    CParametrizedFunctionFormulaBuilder builder;
    // Replaces the default "x" before the tree is built: with "t" passed, "x" in the text is no
    // longer the curve's variable but a scalar parameter.
    builder.SetVariable(NameOrEmpty(variable));
    return builder.BuildParametrized(text);
}

TIParametrizedFunction<IBinaryFunction>*
CFormulaParser::ParseParametrizedBinaryFunction(const char* text, const char* first, const char* second) const
{
    CParametrizedBinaryFunctionFormulaBuilder builder;
    // Both names must be set before the build, which matches the text's identifiers against them.
    builder.SetVariables(NameOrEmpty(first), NameOrEmpty(second));
    return builder.BuildParametrized(text);
}
