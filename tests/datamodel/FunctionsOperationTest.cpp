/*
 * Checks the operations that combine a list of curves into one by sum, difference, product or
 * quotient. Make fills an operation from a list, and the tests then evaluate it, resize it, clone
 * it or send it through a memory stream. Ownership is followed through CCountedLine, whose static
 * count rises with each construction or copy and falls with each destruction.
 */
#include "datamodel/FunctionsOperation.h"
#include "core/ObjectsFactory.h"
#include "datamodel/EmptyDataObject.h"
#include "math/Constants.h"
#include "math/StatelessFunctions.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Tessik;
using Math::CConstantFunction;
using Math::CFunctionsDifference;
using Math::CFunctionsDivision;
using Math::CFunctionsProduct;
using Math::CFunctionsSum;
using Math::IFunction;

namespace {

// Counts live instances, so ownership mistakes show as counts (the sanitizer reports leaks and double frees).
class CCountedLine : public CConstantFunction
{
public:
    static inline int alive = 0;
    explicit CCountedLine(double slope) : m_slope(slope) { ++alive; }
    CCountedLine(const CCountedLine& other) : CConstantFunction(other), m_slope(other.m_slope) { ++alive; }
    ~CCountedLine() override { --alive; }
    double operator()(double x) const override { return m_slope * x; }
    // Must be overridden: the inherited Clone would not know the slope, and its copies would be
    // missing from the count.
    IFunction* Clone() const override { return new CCountedLine(*this); }

private:
    double m_slope;
};

// Sets the functions by position in list order, null ones included. With owned true the operation
// deletes them, so they must come from new; with false they must outlive it.
template <class Op>
std::unique_ptr<Op> Make(std::initializer_list<IFunction*> functions, bool owned)
{
    auto op = std::make_unique<Op>(static_cast<int>(functions.size()), owned);
    int i = 0;
    for (IFunction* f : functions)
        op->SetFunction(i++, f);
    return op;
}

} // namespace

TEST(FunctionsOperation, FoldsTheListedCurvesSkippingNullPositions)
{
    EXPECT_EQ(CFunctionsSum()(3), 0.0) << "no positions";
    auto sum = Make<CFunctionsSum>({new CConstantFunction(2), nullptr, new CConstantFunction(5)}, true);
    EXPECT_EQ((*sum)(1), 7);
    auto difference = Make<CFunctionsDifference>(
        {new CConstantFunction(10), new CConstantFunction(3), new CConstantFunction(2)}, true);
    EXPECT_EQ((*difference)(0), 5) << "(f0 - f1) - f2";
    auto product = Make<CFunctionsProduct>({nullptr, new CConstantFunction(4)}, true);
    EXPECT_EQ((*product)(0), 0) << "a null first position starts the fold from 0";
    // The divisor is the line y = x, so at 0 this is 1 / 0, which must come out as infinity.
    auto quotient = Make<CFunctionsDivision>({new CConstantFunction(1), new CCountedLine(1)}, true);
    EXPECT_TRUE(std::isinf((*quotient)(0)));
    EXPECT_STREQ(sum->GetTypeId(), "{B8280134-87FF-44ae-809E-1B645160B214}");
    EXPECT_STREQ(quotient->GetTypeId(), "{41B8F3B2-540C-4c85-B874-FFA435C71129}");
}

TEST(FunctionsOperation, OwnershipOnResizeAndCopy)
{
    // The count is static and outlives a single test, so it is reset before exact numbers are
    // compared.
    CCountedLine::alive = 0;
    {
        auto op = Make<CFunctionsSum>({new CCountedLine(1), new CCountedLine(2), new CCountedLine(3)}, true);
        op->SetCount(1);
        EXPECT_EQ(CCountedLine::alive, 1) << "an owning operation deletes what it drops";
        // Growing again brings back empty positions, not the deleted lines, so only slope 1 is
        // left and the value at 2 is 2.
        op->SetCount(3);
        EXPECT_EQ(op->GetFunction(1), nullptr);
        EXPECT_EQ((*op)(2), 2);
    }
    EXPECT_EQ(CCountedLine::alive, 0);

    // These live on the stack, so the operation below must not own them.
    CCountedLine a(1), b(2);
    {
        auto borrowed = Make<CFunctionsSum>({&a, &b}, false);
        std::unique_ptr<IFunction> copy(borrowed->Clone());
        // Two originals plus two clones make 4; at 1 the cloned slopes 1 and 2 add up to 3.
        EXPECT_EQ(CCountedLine::alive, 4) << "the copy owns clones";
        EXPECT_EQ((*copy)(1), 3);
    }
    EXPECT_EQ(CCountedLine::alive, 2) << "the originals outlive both";
}

TEST(FunctionsOperation, SavedAndRestoredThroughTheRegistry)
{
    auto op = Make<CFunctionsProduct>({new CConstantFunction(3), nullptr, new CConstantFunction(4)}, true);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(op->Serialize(stream));

    // The object is asked for as IFunction and arrives as void*, so it has to be cast to exactly
    // that type before anything else.
    std::unique_ptr<IFunction> created(
        static_cast<IFunction*>(Runtime::CreateObject(CFunctionsProduct::ClassId, Runtime::TypeIdOf<IFunction>)));
    ASSERT_NE(created, nullptr);
    auto& restored = dynamic_cast<CFunctionsProduct&>(*created);
    EXPECT_EQ(restored.GetCount(), 0);
    EXPECT_FALSE(restored.IsOwned());
    ASSERT_TRUE(restored.DeSerialize(stream));
    EXPECT_EQ(restored.GetCount(), 3);
    // The fresh object owned nothing, but the functions it reads are its own creations, so reading
    // turns ownership on.
    EXPECT_TRUE(restored.IsOwned());
    EXPECT_EQ(restored.GetFunction(1), nullptr);
    // The null in the middle survives saving and is skipped: 3 * 4 = 12.
    EXPECT_EQ(restored(0), 12);

    for (const char* id : {CFunctionsSum::ClassId, CFunctionsDifference::ClassId, CFunctionsDivision::ClassId})
        EXPECT_TRUE(Runtime::IsObjectRegistered(id, Runtime::TypeIdOf<IFunction>)) << id;
}

TEST(FunctionsOperation, MissingContentEmptiesAFullReadOnly)
{
    auto op = Make<CFunctionsSum>({new CConstantFunction(1), new CConstantFunction(2)}, true);
    // In an incremental read, absent content means no change, so the read succeeds and 1 + 2 still
    // gives 3. In the full read below, the same absence is a failure and leaves the operation
    // empty.
    Serialization::CEmptyDataObject incremental(true, nullptr);
    EXPECT_TRUE(op->DeSerialize(incremental));
    EXPECT_EQ((*op)(0), 3);
    Serialization::CEmptyDataObject full(false, nullptr);
    EXPECT_FALSE(op->DeSerialize(full));
    EXPECT_EQ(op->GetCount(), 0);
}
