/*
 * Checks formulas whose parameters are set by name after they have been built. Each formula is a
 * tree of combinations over placeholder objects, and the placeholders are also registered under
 * names; setting a name must reach all placeholders registered under it and so change what the
 * tree returns. Constants, curves and surfaces are covered in turn, and the curve test also counts
 * instances to check ownership.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "MathTestSupport.h"
#include "math/FunctionsCombination.h"
#include "math/FunctionsComposition.h"
#include "math/ParametrizedFunction.h"

using namespace Tessik::Math;
using TestSupport::CCountingFunction;

namespace {

// Takes ownership of the iterator. The set drops order and repeats, so the tests compare which
// names exist, not how often or in what sequence they are listed.
std::set<std::string> NameSet(Tessik::Containers::IConstValueIterator<const char*>* iterator)
{
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> owned(iterator);
    std::set<std::string> names;
    for (owned->GoToFirst(); !owned->IsEnd(); owned->GoToNext())
        names.insert(owned->GetValue());
    return names;
}

// a * b + a, built the way the formula builders build it: one placeholder per occurrence.
TParametrizedFunction<IConstant>* BuildProductPlusA()
{
    auto* p = new TParametrizedFunction<IConstant>;
    auto* a1 = new CConstant;
    auto* b = new CConstant;
    auto* a2 = new CConstant;
    // Two separate placeholders are registered as "a", and each sits at its own place in the tree.
    p->AddConstantParameter("a", a1);
    p->AddConstantParameter("b", b);
    p->AddConstantParameter("a", a2);
    auto* product = new CConstantsCombination(a1, b, GetProductFunction().Clone(), true);
    p->SetFunction(new CConstantsCombination(product, a2, GetSumFunction().Clone(), true));
    return p;
}

} // namespace

TEST(ParametrizedFunctionTest, ScalarParametersSharedByName)
{
    std::unique_ptr<TIParametrizedFunction<IConstant>> p(BuildProductPlusA());
    // Unset constants are zero: 0 * 0 + 0.
    EXPECT_EQ((*p->GetFunction())(), 0.0);
    EXPECT_EQ(NameSet(p->GetConstantParameterNames()), (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(p->SetConstantParameter("a", 2.0));
    EXPECT_TRUE(p->SetConstantParameter("b", 3.0));
    // 2 * 3 + 2 = 8; had only the first "a" been set, the result would be 6.
    EXPECT_EQ((*p->GetFunction())(), 8.0);
    EXPECT_FALSE(p->SetConstantParameter("c", 1.0));
    EXPECT_FALSE(p->SetConstantParameter(nullptr, 1.0));
    // The name exists, but as a constant, so a curve is refused for it.
    EXPECT_FALSE(p->SetFunctionParameter("a", GetIdentityFunction()));
}

TEST(ParametrizedFunctionTest, CurveParameterUsedTwiceSharesOneClone)
{
    {
        // g(x) + g(x)
        auto* p = new TParametrizedFunction<IFunction>;
        auto* g1 = new CFunctionProxy(nullptr);
        auto* g2 = new CFunctionProxy(nullptr);
        p->AddFunctionParameter("g", g1);
        p->AddFunctionParameter("g", g2);
        p->SetFunction(new CFunctionsCombination(g1, g2, GetSumFunction().Clone(), true));
        std::unique_ptr<TIParametrizedFunction<IFunction>> owner(p);
        EXPECT_EQ((*owner->GetFunction())(3.0), 6.0); // unset proxies are the identity

        // Lives on the stack and is destroyed before the owner, so the formula must hold a clone
        // and not this object.
        const CCountingFunction supplied(5.0);
        EXPECT_TRUE(owner->SetFunctionParameter("g", supplied));
        // A clone for each of the two proxies would make this 3.
        EXPECT_EQ(CCountingFunction::alive, 2); // the caller's and one shared clone
        EXPECT_EQ((*owner->GetFunction())(0.0), 10.0);
        EXPECT_FALSE(owner->SetFunctionParameter("h", supplied));
        EXPECT_EQ(NameSet(owner->GetFunctionParameterNames()), (std::set<std::string>{"g"}));
        EXPECT_TRUE(NameSet(owner->GetConstantParameterNames()).empty());
    }
    // Checked outside the block, after the formula and the supplied curve are gone; a leaked clone
    // would leave the count above 0 and a double delete would take it below.
    EXPECT_EQ(CCountingFunction::alive, 0);
}

TEST(ParametrizedFunctionTest, SurfaceParametersAndEmptyIterators)
{
    auto* p = new TParametrizedFunction<IBinaryFunction>;
    auto* h = new CBinaryFunctionProxy(nullptr);
    p->AddBinaryFunctionParameter("h", h);
    // The placeholder is itself the whole formula, with no combination around it.
    p->SetFunction(h);
    std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> owner(p);
    EXPECT_EQ((*owner->GetFunction())(1.0, 3.0), 2.0);
    EXPECT_TRUE(owner->SetBinaryFunctionParameter("h", GetProductFunction()));
    EXPECT_EQ((*owner->GetFunction())(2.0, 3.0), 6.0);

    TParametrizedFunction<IConstant> none;
    // Without parameters there is still an iterator to delete, one that is at its end right after
    // GoToFirst.
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> names(none.GetConstantParameterNames());
    names->GoToFirst();
    EXPECT_TRUE(names->IsEnd());
    EXPECT_EQ(none.GetFunction(), nullptr);
}
