// The conditional function of formulas: the condition picks the second or the third part.
#pragma once

#include "math/Constants.h"
#include "math/OwnedSlots.h"
#include "math/StatelessFunctions.h"

// The order has to match m_func1, m_func2 and m_func3 in TIfFunction, where the first is the
// condition.
struct CIfPartNames
{
    static constexpr const char* Value[3] = {"func1", "func2", "func3"};
};

// func1 is the condition, func2 the value when it holds, func3 the value when it does not.
template <class T>
class TIfFunction : public Tessik::Math::Detail::TThreeParts<T, T, CIfPartNames>
{
    using Parts = Tessik::Math::Detail::TThreeParts<T, T, CIfPartNames>;

public:
    using Parts::Parts;

protected:
    // The third part takes the same default as the others, so a concrete conditional defines one
    // default in CreateDefaultFunction.
    T* CreateDefaultThird() const override { return this->CreateDefaultFunction(); }

    // The argument pack lets one body serve conditionals of no, one or two arguments; the
    // condition and the chosen branch get the same ones. If func1 is the identity, x = 2 returns
    // func2(2) and x = 0 returns func3(0).
    template <class... Args>
    double Choose(Args... args) const
    {
        // Only the chosen branch is evaluated; 0, -0 and NaN choose the third part.
        return Tessik::Math::IsTrue((*this->m_func1)(args...)) ? (*this->m_func2)(args...) : (*this->m_func3)(args...);
    }
};

// With the default parts the condition is 0, so the third constant is read and the result is 0.
class CConstantsIf : public TIfFunction<Tessik::Math::IConstant>
{
public:
    static constexpr char ClassId[] = "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}";
    CConstantsIf();
    using TIfFunction::TIfFunction;

    double operator()() const override { return Choose(); }
    Tessik::Math::IConstant* Clone() const override { return new CConstantsIf(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    Tessik::Math::IConstant* CreateDefaultFunction() const override { return new Tessik::Math::CConstant(0.0); }
};

// With three identity parts the result is x whichever branch the condition picks.
class CFunctionsIf : public TIfFunction<Tessik::Math::IFunction>
{
public:
    static constexpr char ClassId[] = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";
    CFunctionsIf();
    using TIfFunction::TIfFunction;

    double operator()(double x) const override { return Choose(x); }
    Tessik::Math::IFunction* Clone() const override { return new CFunctionsIf(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    // Clones the prototype rather than returning it, because the result is a separate, modifiable
    // object; the constructor borrows the shared one instead.
    Tessik::Math::IFunction* CreateDefaultFunction() const override
    {
        return Tessik::Math::GetIdentityFunction().Clone();
    }
};

class CBinaryFunctionsIf : public TIfFunction<Tessik::Math::IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{3CBEA486-8961-436A-8448-1A70D5E80E37}";
    CBinaryFunctionsIf();
    using TIfFunction::TIfFunction;

    double operator()(double x, double y) const override { return Choose(x, y); }
    Tessik::Math::IBinaryFunction* Clone() const override { return new CBinaryFunctionsIf(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    // Returns a clone for the same reason as CFunctionsIf, here of the shared average function.
    Tessik::Math::IBinaryFunction* CreateDefaultFunction() const override
    {
        return Tessik::Math::GetAverageFunction().Clone();
    }
};
