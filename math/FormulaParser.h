// The entry points through which skin loading turns formula texts into function objects.
#pragma once

#include "math/Functions.h"
#include "math/ParametrizedFunction.h"

// Stateless; each operation returns a new object owned by the caller, or null when the text is
// not a valid formula of that kind. A null variable name is the empty text, which matches nothing.
class CFormulaParser
{
public:
    Tessik::Math::IConstant* ParseConstant(const char* text) const;
    Tessik::Math::IFunction* ParseFunction(const char* text, const char* variable) const;
    Tessik::Math::TIParametrizedFunction<Tessik::Math::IConstant>* ParseParametrizedConstant(const char* text) const;
    Tessik::Math::TIParametrizedFunction<Tessik::Math::IFunction>*
    ParseParametrizedFunction(const char* text, const char* variable) const;
    Tessik::Math::TIParametrizedFunction<Tessik::Math::IBinaryFunction>*
    ParseParametrizedBinaryFunction(const char* text, const char* first, const char* second) const;
};
