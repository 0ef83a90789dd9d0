// Two function objects of one kind joined by a two-variable function.
#pragma once

#include "math/Constants.h"
#include "math/OwnedSlots.h"
#include "math/StatelessFunctions.h"

namespace Tessik::Math {

// The names stand in the order of the parts, with the combine function last.
struct CCombinationPartNames
{
    static constexpr const char* Value[3] = {"func1", "func2", "combineFunction"};
};

// The third part is the combine function: its first argument is the value of func1, its second that of func2.
template <class T>
class TNFunctionsCombination : public Detail::TThreeParts<T, IBinaryFunction, CCombinationPartNames>
{
    using Parts = Detail::TThreeParts<T, IBinaryFunction, CCombinationPartNames>;

public:
    using Parts::Parts;

    // One flag covers the three objects, so a caller cannot mix borrowed and owned parts in a
    // single call.
    void SetFunctions(T* func1, T* func2, IBinaryFunction* combineFunction, bool owned)
    {
        this->Replace(func1, func2, combineFunction, owned);
    }

protected:
    // A clone is returned, not the shared prototype, so the receiver may own and free it.
    IBinaryFunction* CreateDefaultThird() const override { return GetAverageFunction().Clone(); }

    // The pack is empty for constants, x for curves and x, y for surfaces, and both parts receive
    // the same arguments. None of the three parts may be null here, as they are called unchecked.
    template <class... Args>
    double Combine(Args... args) const
    {
        // Separate variables fix the order, func1 before func2; as direct arguments of the combine
        // call their order would be unspecified. Their positions matter too: values 5 and 3 joined
        // by a difference give 2, not -2.
        const double first = (*this->m_func1)(args...);
        const double second = (*this->m_func2)(args...);
        return (*this->m_func3)(first, second);
    }
};

class CConstantsCombination : public TNFunctionsCombination<IConstant>
{
public:
    static constexpr char ClassId[] = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";
    CConstantsCombination();
    using TNFunctionsCombination::TNFunctionsCombination;

    double operator()() const override { return Combine(); }
    IConstant* Clone() const override { return new CConstantsCombination(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    IConstant* CreateDefaultFunction() const override { return new CConstant(0.0); }
};

class CFunctionsCombination : public TNFunctionsCombination<IFunction>
{
public:
    static constexpr char ClassId[] = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";
    CFunctionsCombination();
    using TNFunctionsCombination::TNFunctionsCombination;

    double operator()(double x) const override { return Combine(x); }
    IFunction* Clone() const override { return new CFunctionsCombination(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    IFunction* CreateDefaultFunction() const override { return GetIdentityFunction().Clone(); }
};

// The parts and the combine function share one interface here, so arguments passed in the wrong
// order to SetFunctions still compile.
class CBinaryFunctionsCombination : public TNFunctionsCombination<IBinaryFunction>
{
public:
    static constexpr char ClassId[] = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";
    CBinaryFunctionsCombination();
    using TNFunctionsCombination::TNFunctionsCombination;

    double operator()(double x, double y) const override { return Combine(x, y); }
    IBinaryFunction* Clone() const override { return new CBinaryFunctionsCombination(*this); }
    const char* GetTypeId() const override { return ClassId; }

protected:
    IBinaryFunction* CreateDefaultFunction() const override { return GetAverageFunction().Clone(); }
};

} // namespace Tessik::Math
