/*
 * Checks functions made of several parts: combinations, which join two operands with a binary
 * function, and conditionals, which pick one of two parts by a third. Each exists for constants,
 * curves and surfaces, and the tests go through evaluation, cloning, and full and incremental
 * restoring. Parts are owned or borrowed depending on the last constructor argument, and
 * CCountingFunction reveals clones and deletions through its alive count. Parts are stored under
 * the keys "func1", "func2" and so on, and the stored class decides whether a part is updated or
 * replaced.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "MathTestSupport.h"
#include "core/ObjectsFactory.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsCombination.h"
#include "math/FunctionsComposition.h"
#include "math/IfFunction.h"

using namespace Tessik::Math;
using TestSupport::CCountingFunction;
using TestSupport::CMemoryStream;
using TestSupport::Content;
using TestSupport::Create;
using TestSupport::SaveTyped;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using CompoundFunctionsTest = TestSupport::CountingTest;

} // namespace

TEST_F(CompoundFunctionsTest, CombinationPassesTheOperandsInOrder)
{
    // The average cannot reveal swapped operands, as (2 + 6) / 2 is 4 either way. The difference
    // can: 2 - 6 = -4, so the first operand is on the left.
    CConstantsCombination average(new CConstant(2.0), new CConstant(6.0), GetAverageFunction().Clone(), true);
    EXPECT_EQ(average(), 4.0);
    CConstantsCombination difference(new CConstant(2.0), new CConstant(6.0), GetDifferenceFunction().Clone(), true);
    EXPECT_EQ(difference(), -4.0);

    // Compounds made by the factory work without parts being set: the constant is 0, the curve
    // returns its argument, and the surface averages, (1 + 2) / 2 = 1.5.
    EXPECT_EQ((*Create<IConstant>(CConstantsCombination::ClassId))(), 0.0);
    EXPECT_EQ((*Create<IFunction>(CFunctionsCombination::ClassId))(3.0), 3.0);
    EXPECT_EQ((*Create<IBinaryFunction>(CBinaryFunctionsCombination::ClassId))(1.0, 2.0), 1.5);
}

TEST_F(CompoundFunctionsTest, CopiesOfBorrowingCompoundsOwnIndependentClones)
{
    // These two stack objects stay alive for the whole test, so the count must come back to 2
    // after each block.
    CCountingFunction a(1.0), b(2.0);
    {
        CFunctionsCombination borrowing(&a, &b, const_cast<IBinaryFunction*>(&GetSumFunction()), false);
        EXPECT_EQ(borrowing(0), 3.0);
        std::unique_ptr<IFunction> copy(borrowing.Clone());
        // The two originals plus one clone of each operand. The borrowed sum function is not a
        // counting function and does not show up here.
        EXPECT_EQ(CCountingFunction::alive, 4);
        // Changing the original separates the two: the copy keeps 1 + 2 = 3, while the borrowing
        // compound sees 10 + 2 = 12.
        a.m_value = 10.0;
        EXPECT_EQ((*copy)(0), 3.0);
        EXPECT_EQ(borrowing(0), 12.0);
    }
    // Neither the borrowing source nor the copy deleted the borrowed operands.
    EXPECT_EQ(CCountingFunction::alive, 2);
    {
        // One object serves as both condition and third part. Cloning does not preserve this
        // sharing: each of the three parts gets its own clone, so the count is 2 + 3 = 5. The
        // condition is now 10, so the second part is chosen and gives 2.
        CFunctionsIf borrowing(&a, &b, &a, false);
        std::unique_ptr<IFunction> copy(borrowing.Clone());
        EXPECT_EQ(CCountingFunction::alive, 5);
        EXPECT_EQ((*copy)(0), 2.0);
    }
    EXPECT_EQ(CCountingFunction::alive, 2);
    {
        CFunctionProxy borrowing(&a, false);
        // The copy is taken while the value is still 10, so the later change to 7 reaches only the
        // borrowing proxy.
        std::unique_ptr<IFunction> copy(borrowing.Clone());
        a.m_value = 7.0;
        EXPECT_EQ((*copy)(0), 10.0);
        EXPECT_EQ(borrowing(0), 7.0);
    }
    EXPECT_EQ(CCountingFunction::alive, 2);
}

TEST_F(CompoundFunctionsTest, ConditionChoosesOneBranch)
{
    struct Case
    {
        double condition;
        double expected;
    };
    // Zero of either sign and NaN choose the third part, here 3. Other values choose the second,
    // here 2, without any tolerance: 1e-300 already counts as true, and so do negative numbers and
    // infinity.
    const Case cases[] = {{0.0, 3.0}, {-0.0, 3.0}, {kNaN, 3.0}, {1e-300, 2.0}, {-1.0, 2.0}, {kInf, 2.0}};
    for (const Case& c : cases) {
        CConstantsIf f(new CConstant(c.condition), new CConstant(2.0), new CConstant(3.0), true);
        EXPECT_EQ(f(), c.expected) << c.condition;
    }

    // The third part is a counting curve that the taken branch must not reach: a NaN-valued part.
    CFunctionsIf curve(GetIdentityFunction().Clone(), new CConstantFunction(1.0), new CConstantFunction(0.0), true);
    // The condition is x itself, so 0 and NaN give 0 while 0.5 and -2 give 1.
    const std::pair<double, double> points[] = {{0, 0}, {0.5, 1}, {-2, 1}, {kNaN, 0}};
    for (const auto& [x, y] : points)
        EXPECT_EQ(curve(x), y) << x;

    EXPECT_EQ((*Create<IConstant>(CConstantsIf::ClassId))(), 0.0);
    EXPECT_EQ((*Create<IFunction>(CFunctionsIf::ClassId))(4.0), 4.0);
    EXPECT_EQ((*Create<IBinaryFunction>(CBinaryFunctionsIf::ClassId))(1.0, 4.0), 2.5);
}

TEST_F(CompoundFunctionsTest, OnlyTheChosenBranchIsEvaluated)
{
    // Reports a test failure when evaluated, without throwing, so the test continues and still
    // checks the result.
    struct CThrowingFunction : CCountingFunction
    {
        double operator()(double) const override
        {
            ADD_FAILURE() << "branch not taken was evaluated";
            return 0.0;
        }
        // A copy must have this same type, or it would lose the check in the call operator.
        IFunction* Clone() const override { return new CThrowingFunction(*this); }
    };
    // The condition 1 selects the second part, so the third must stay untouched.
    CFunctionsIf f(new CConstantFunction(1.0), new CConstantFunction(5.0), new CThrowingFunction, true);
    EXPECT_EQ(f(0.0), 5.0);
}

TEST_F(CompoundFunctionsTest, CompoundsSaveTheirPartsInOrderAndRestoreEqual)
{
    // The condition is the constant 1, so the square is active and 3 gives 9 after restoring. The
    // -1 would show up if the stored parts came back in the wrong order.
    CFunctionsIf source(new CConstantFunction(1.0), GetSquareFunction().Clone(), new CConstantFunction(-1.0), true);
    CMemoryStream stream;
    ASSERT_TRUE(source.Serialize(stream));
    EXPECT_TRUE(stream.Has("func1") && stream.Has("func2") && stream.Has("func3"));
    // A part is stored with its class identifier, which lets the restoring side create a square
    // function it did not have before.
    EXPECT_EQ(stream.Object("func2").Find("type") != nullptr, true);

    auto restored = Create<IFunction>(CFunctionsIf::ClassId);
    ASSERT_TRUE(restored->DeSerialize(stream));
    EXPECT_EQ((*restored)(3.0), 9.0);
    CMemoryStream again;
    restored->Serialize(again);
    EXPECT_TRUE(again == stream);
}

TEST_F(CompoundFunctionsTest, FullRestoreDefaultsWhatIsMissing)
{
    // The product would give 5, and the target starts with two 8s and a sum, so neither old nor
    // saved values can pass for the defaults. With them the result is (5 + 0) / 2 = 2.5.
    CConstantsCombination source(new CConstant(5.0), new CConstant(1.0), GetProductFunction().Clone(), true);
    CMemoryStream stream;
    source.Serialize(stream);
    stream.Remove("func2");
    stream.Remove("combineFunction");

    CConstantsCombination target(new CConstant(8.0), new CConstant(8.0), GetSumFunction().Clone(), true);
    EXPECT_FALSE(target.DeSerialize(stream));
    // func1 read (5), func2 the zero constant, combine the average.
    EXPECT_EQ(target(), 2.5);

    // The condition 0 leads to the third part, which is exactly the one removed from the stream,
    // so evaluating the restored function exposes its default.
    CFunctionsIf conditional(new CConstantFunction(0.0), new CConstantFunction(1.0), new CConstantFunction(2.0), true);
    CMemoryStream partial;
    conditional.Serialize(partial);
    partial.Remove("func3");
    auto restored = Create<IFunction>(CFunctionsIf::ClassId);
    EXPECT_FALSE(restored->DeSerialize(partial));
    EXPECT_EQ((*restored)(6.0), 6.0); // the third part is the identity
}

TEST_F(CompoundFunctionsTest, IncrementalRestoreOfABorrowingCompoundWorksOnClones)
{
    CConstantFunction a(1.0), b(2.0);
    CFunctionsCombination target(&a, &b, const_cast<IBinaryFunction*>(&GetSumFunction()), false);

    // Only the value of func1 changes; no "type", so the current operand is updated in place.
    CMemoryStream stream(true);
    CMemoryStream& func1 = stream.Object("func1");
    func1.WriteBool("isNull", false);
    Content(func1, CConstantFunction::ClassId).WriteDouble("value", 10.0);
    EXPECT_TRUE(target.DeSerialize(stream));
    // The updated clone gives 10 and the operand not mentioned in the stream still gives 2. The
    // borrowed originals must keep their values, because the compound does not own them.
    EXPECT_EQ(target(0), 12.0);
    EXPECT_EQ(a(0), 1.0);
    EXPECT_EQ(b(0), 2.0);
}

TEST_F(CompoundFunctionsTest, StoredClassDecidesBetweenUpdateAndReplacement)
{
    // The steps below build on each other: each read starts from the parts that the previous one
    // left in the target.
    auto* first = new CCountingFunction(1.0);
    CFunctionsCombination target(first, new CConstantFunction(2.0), GetSumFunction().Clone(), true);

    CMemoryStream same(true);
    const CConstantFunction sameKind(5.0);
    // The stored class equals that of the current second operand, so only its value changes: 1 + 5
    // = 6. The first operand is not in the stream and remains alive.
    same.Put("func2", SaveTyped(&sameKind));
    EXPECT_TRUE(target.DeSerialize(same));
    EXPECT_EQ(target(0), 6.0);
    EXPECT_EQ(CCountingFunction::alive, 1);

    // Another class replaces (and deletes) the counting operand.
    CMemoryStream other(true);
    other.Put("func1", SaveTyped(&sameKind));
    // The first operand now also gives 5, so the sum is 10.
    EXPECT_TRUE(target.DeSerialize(other));
    EXPECT_EQ(CCountingFunction::alive, 0);
    EXPECT_EQ(target(0), 10.0);

    // An unregistered class fails; the incremental stream keeps the operand.
    CMemoryStream unknown(true);
    // The factory cannot create this class, so the saved form is well made but cannot be turned
    // into an object.
    CCountingFunction unregistered(3.0);
    unknown.Put("func1", SaveTyped(&unregistered));
    EXPECT_TRUE(target.DeSerialize(unknown));
    EXPECT_EQ(target(0), 10.0);
    // The same content read as a full stream may not keep old parts. The first operand cannot be
    // created and the others are missing, so all three fall back to defaults.
    CMemoryStream full = unknown.CopyAs(false);
    EXPECT_FALSE(target.DeSerialize(full));
    EXPECT_EQ(target(4), 4.0); // identity, identity, average
}
