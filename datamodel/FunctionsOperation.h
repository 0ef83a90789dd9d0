// Curves merged point by point with one arithmetic operation (sum, difference, product, quotient) of the
// listed curves at the same x; the multiple curve link merges its sources this way.
#pragma once

#include "math/Functions.h"
#include "math/FunctionsAggregate.h"
#include "math/FunctionsLibrary.h"

#include <cstddef>

namespace Tessik::Math {

template <double (*Op)(double, double)>
struct TOperationClassId;

template <>
struct TOperationClassId<&FunctionsLibrary::Sum>
{
    static constexpr char Id[] = "{B8280134-87FF-44ae-809E-1B645160B214}";
};
template <>
struct TOperationClassId<&FunctionsLibrary::Difference>
{
    static constexpr char Id[] = "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
};
template <>
struct TOperationClassId<&FunctionsLibrary::Product>
{
    static constexpr char Id[] = "{3D5E106B-C306-476c-8817-24E755168A5C}";
};
template <>
struct TOperationClassId<&FunctionsLibrary::Division>
{
    static constexpr char Id[] = "{41B8F3B2-540C-4c85-B874-FFA435C71129}";
};

// Folds the listed curves from the first on; null positions are skipped, and a null first position makes
// the fold start from 0. Division is plain: a zero gives an infinity or NaN.
template <double (*Op)(double, double)>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* ClassId = TOperationClassId<Op>::Id;

    explicit TFunctionsOperation(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
    // The copy owns clones of the source's functions.
    TFunctionsOperation(const TFunctionsOperation& other) = default;

    double operator()(double x) const override
    {
        double result = 0.0;
        if (!m_entries.empty() && m_entries[0] != nullptr)
            result = (*m_entries[0])(x);
        for (std::size_t i = 1; i < m_entries.size(); ++i)
            if (m_entries[i] != nullptr)
                result = Op(result, (*m_entries[i])(x));
        return result;
    }

    const char* GetTypeId() const override { return ClassId; }

    const IFunction* GetFunction(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_entries.size() ? m_entries[index] : nullptr;
    }
    bool IsOwned() const { return m_owned == 1; }

protected:
    TNFunctionsAggregate* CreateCopy() const override { return new TFunctionsOperation(*this); }
};

using CFunctionsSum = TFunctionsOperation<&FunctionsLibrary::Sum>;
using CFunctionsDifference = TFunctionsOperation<&FunctionsLibrary::Difference>;
using CFunctionsProduct = TFunctionsOperation<&FunctionsLibrary::Product>;
using CFunctionsDivision = TFunctionsOperation<&FunctionsLibrary::Division>;

} // namespace Tessik::Math
