/*
 * Checks function objects built around other functions: compositions with an outer function,
 * chains applied step by step, and proxies. The tests evaluate a holder, change or restore it
 * through a memory stream, and evaluate it again, so the result shows which parts are in place. A
 * flag passed with the held functions says whether the holder owns them, and the alive count of
 * CCountingFunction shows when an owned one is deleted or a copy is made. Streams are full by
 * default: what they lack falls back to a default, while a stream constructed with true is
 * incremental and leaves the current part alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MathTestSupport.h"
#include "core/ObjectsFactory.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsComposition.h"

using namespace Tessik::Math;
using TestSupport::CCountingFunction;
using TestSupport::CMemoryStream;
using TestSupport::Content;
using TestSupport::Create;
using TestSupport::SaveTyped;

namespace {

using CompositionsTest = TestSupport::CountingTest;

} // namespace

TEST_F(CompositionsTest, CompositionsApplyTheOuterFunction)
{
    // A composition made by the factory has no parts set, yet it can be evaluated and gives 0.
    auto constant = Create<IConstant>(CConstantComposition::ClassId);
    EXPECT_EQ((*constant)(), 0.0);
    CConstantComposition root(GetSquareRootFunction().Clone(), new CConstant(4.0), true);
    EXPECT_EQ(root(), 2.0);

    // Without parts the surface is the average of its arguments, (1 + 2) / 2 = 1.5. With parts,
    // the inner sum gives 3 and the outer function negates it.
    auto surface = Create<IBinaryFunction>(CBinaryFunctionComposition::ClassId);
    EXPECT_EQ((*surface)(1.0, 2.0), 1.5);
    CBinaryFunctionComposition negatedSum(GetNegateFunction().Clone(), GetSumFunction().Clone(), true);
    EXPECT_EQ(negatedSum(1.0, 2.0), -3.0);

    // Entries run from index 0 upwards: 3 is squared to 9, then negated to -9. The reverse order
    // would give 9.
    CFunctionsComposition chain(2, true);
    chain.SetFunction(0, GetSquareFunction().Clone());
    chain.SetFunction(1, GetNegateFunction().Clone());
    // This function lives on the stack. If the owning chain accepted it, the chain would later
    // delete an object that was not allocated with new.
    TFunction<&FunctionsLibrary::Negate> outside;
    chain.SetFunction(2, &outside); // beyond the count: ignored, stays the caller's
    EXPECT_EQ(chain(3.0), -9.0);
    // An empty entry passes its input through, so only the negation is left and 3 gives -3. The
    // count stays 2 because clearing an entry does not remove it.
    chain.SetFunction(0, nullptr);
    EXPECT_EQ(chain(3.0), -3.0);
    EXPECT_EQ(chain.GetCount(), 2);
    EXPECT_EQ((*Create<IFunction>(CFunctionsComposition::ClassId))(5.0), 5.0);
}

TEST_F(CompositionsTest, ProxiesStandForAFunctionSetLater)
{
    // A proxy without a function acts as the identity for curves and as the average for surfaces,
    // (1 + 4) / 2 = 2.5.
    CFunctionProxy curve(nullptr);
    EXPECT_EQ(curve(4.0), 4.0);
    CBinaryFunctionProxy surface(nullptr);
    EXPECT_EQ(surface(1.0, 4.0), 2.5);

    // Two proxies of one name share one clone; the first owns it.
    auto* first = new CFunctionProxy(nullptr);
    auto* second = new CFunctionProxy(nullptr);
    auto* shared = new CCountingFunction(6.0);
    first->SetFunction(shared, true);
    second->SetFunction(shared, false);
    EXPECT_EQ((*second)(0), 6.0);
    // The borrower goes first, so it never holds a pointer to a deleted function. The count of 1
    // afterwards shows that it left the shared object to its owner.
    delete second;
    EXPECT_EQ(CCountingFunction::alive, 1);
    delete first;
    EXPECT_EQ(CCountingFunction::alive, 0);
}

TEST_F(CompositionsTest, ChainCopiesAndRestores)
{
    CCountingFunction borrowed(2.0);
    CFunctionsComposition chain(3, false);
    // The cast is needed because SetFunction takes a non-const pointer. The chain was created with
    // false, so it does not delete the library's shared square function. Entry 1 stays empty on
    // purpose of the slot order: 0 and 2 are set around it.
    chain.SetFunction(0, const_cast<IFunction*>(&GetSquareFunction()));
    chain.SetFunction(2, &borrowed);
    {
        // Cloning a borrowing chain clones its entries too, so the count is the borrowed object
        // plus one clone. The last entry ignores its input and returns 2, whatever the square
        // before it gives.
        std::unique_ptr<IFunction> copy(chain.Clone());
        EXPECT_EQ(CCountingFunction::alive, 2);
        EXPECT_EQ((*copy)(3.0), 2.0);
    }

    CFunctionsComposition owned(2, true);
    owned.SetFunction(0, GetSquareFunction().Clone());
    owned.SetFunction(1, new CConstantFunction(-1.0));
    CMemoryStream stream;
    ASSERT_TRUE(owned.Serialize(stream));
    CMemoryStream& functions = stream.Object("functions");
    int count = 0;
    EXPECT_TRUE(functions.ReadInt("itemCount", &count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(functions.Has("item0") && functions.Has("item1"));

    // The chain made by the factory starts without these entries, so both come from the stream.
    // The last one returns -1 for any input, and saving again must reproduce the same stream.
    auto restored = Create<IFunction>(CFunctionsComposition::ClassId);
    ASSERT_TRUE(restored->DeSerialize(stream));
    EXPECT_EQ((*restored)(3.0), -1.0);
    CMemoryStream again;
    restored->Serialize(again);
    EXPECT_TRUE(again == stream);

    // A borrowing chain read from a full stream never keeps a borrowed entry.
    CMemoryStream nullEntries;
    CMemoryStream& list = nullEntries.Object("functions");
    list.WriteInt("itemCount", 3);
    for (const char* item : {"item0", "item1", "item2"})
        list.Object(item).WriteBool("isNull", true);
    // Three null entries replace the square and the borrowed constant, which turns the chain into
    // the identity. The borrowed object is still alive, and the clone made by the copy above is
    // gone.
    EXPECT_TRUE(chain.DeSerialize(nullEntries));
    EXPECT_EQ(chain(3.0), 3.0);
    EXPECT_EQ(CCountingFunction::alive, 1);
}

TEST_F(CompositionsTest, ChainRefusesBadStoredCounts)
{
    // The middle value is the smallest 32-bit int, written as a subtraction because its positive
    // literal would not fit in an int. The last is far larger than the number of stored items, of
    // which there are none.
    for (int bad : {-1, -2147483647 - 1, 1 << 30}) {
        for (bool incremental : {false, true}) {
            CFunctionsComposition chain(1, true);
            chain.SetFunction(0, GetNegateFunction().Clone());
            CMemoryStream stream(incremental);
            stream.Object("functions").WriteInt("itemCount", bad);
            // An incremental read accepts the stream and keeps the one existing entry. A full read
            // fails and leaves the chain empty.
            EXPECT_EQ(chain.DeSerialize(stream), incremental) << bad;
            EXPECT_EQ(chain.GetCount(), incremental ? 1 : 0) << bad;
        }
    }
}

TEST_F(CompositionsTest, HoldersRestoreByTheirRules)
{
    // An incremental stream holding only "function": the constant composition fails, the surface one not.
    CMemoryStream onlyFunction(true);
    onlyFunction.Put("function", SaveTyped(&GetNegateFunction()));
    CConstantComposition constant(GetIdentityFunction().Clone(), new CConstant(4.0), true);
    // The failed read still takes over the function it found, so the identity becomes a negation
    // and the kept value 4 gives -4. A false result therefore does not mean that the object is
    // unchanged.
    EXPECT_FALSE(constant.DeSerialize(onlyFunction));
    EXPECT_EQ(constant(), -4.0);
    CBinaryFunctionComposition surface(GetIdentityFunction().Clone(), GetProductFunction().Clone(), true);
    EXPECT_TRUE(surface.DeSerialize(onlyFunction));
    // The inner product was not in the stream and is kept: 2 * 3 = 6, negated to -6.
    EXPECT_EQ(surface(2.0, 3.0), -6.0);

    // Full streams without values give the defaults.
    CMemoryStream empty;
    EXPECT_FALSE(constant.DeSerialize(empty));
    EXPECT_EQ(constant(), 0.0);
    EXPECT_FALSE(surface.DeSerialize(empty));
    EXPECT_EQ(surface(2.0, 4.0), 3.0);
    CFunctionProxy proxy(new CConstantFunction(3.0), true);
    EXPECT_FALSE(proxy.DeSerialize(empty));
    EXPECT_EQ(proxy(5.0), 5.0);
    CMemoryStream emptyIncremental(true);
    proxy.SetFunction(new CConstantFunction(3.0), true);
    EXPECT_TRUE(proxy.DeSerialize(emptyIncremental));
    EXPECT_EQ(proxy(5.0), 3.0);
}

TEST_F(CompositionsTest, BorrowedHeldObjectIsNeverWritten)
{
    CConstantFunction borrowed(1.0);
    CFunctionProxy proxy(&borrowed, false);
    CMemoryStream update(true);
    CMemoryStream& value = update.Object("value");
    value.WriteBool("isNull", false);
    Content(value, CConstantFunction::ClassId).WriteDouble("value", 8.0);
    // The proxy must switch to a clone of its own before applying the new value, because it does
    // not own the original. Evaluation gives 8 while the borrowed constant still gives 1.
    EXPECT_TRUE(proxy.DeSerialize(update));
    EXPECT_EQ(proxy(0), 8.0);
    EXPECT_EQ(borrowed(0), 1.0);

    // A stored null leaves the holder empty, and the default takes its place.
    CMemoryStream stored;
    stored.Object("value").WriteBool("isNull", true);
    EXPECT_TRUE(proxy.DeSerialize(stored));
    EXPECT_EQ(proxy(7.0), 7.0);
}

TEST_F(CompositionsTest, ChainIncrementalUpdateInPlaceAndShrink)
{
    // The raw pointer is kept to tell an update in place from a replacement. The chain owns the
    // object, so the pointer is valid only while entry 0 holds it.
    auto* first = new CConstantFunction(1.0);
    CFunctionsComposition chain(2, true);
    chain.SetFunction(0, first);
    chain.SetFunction(1, new CCountingFunction(4.0));

    // One entry left, whose values change without a class identifier: the same object is updated.
    CMemoryStream update(true);
    CMemoryStream& functions = update.Object("functions");
    functions.WriteInt("itemCount", 1);
    CMemoryStream& item = functions.Object("item0");
    item.WriteBool("isNull", false);
    Content(item, CConstantFunction::ClassId).WriteDouble("value", 7.0);
    EXPECT_TRUE(chain.DeSerialize(update));
    EXPECT_EQ(chain.GetCount(), 1);
    // Shrinking from two entries to one deletes the owned counting function.
    EXPECT_EQ(CCountingFunction::alive, 0);
    EXPECT_EQ(chain(0.0), 7.0);
    EXPECT_EQ((*first)(0.0), 7.0);

    // Growing adds empty entries, which pass the 7 through. A count of 0 drops the constant as
    // well and leaves the identity, so the raw pointer is not read after that.
    chain.SetCount(3);
    EXPECT_EQ(chain(2.0), 7.0);
    chain.SetCount(0);
    EXPECT_EQ(chain(2.0), 2.0);
}
