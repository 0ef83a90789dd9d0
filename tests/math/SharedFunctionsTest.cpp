/*
 * Checks how functions are shared by copies of the reference-counting proxy and of the property
 * value wrapper. Cloning either holder adds another user of the same held function, while
 * restoring a holder gives it a different one and leaves earlier clones with what they had. The
 * tests therefore take a clone first, restore the original and then evaluate both. ValueUpdate
 * supplies the streams that change a value inside a held function, and the instance counter of
 * CCountingFunction shows when a shared function is really destroyed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MathTestSupport.h"
#include "core/ObjectsFactory.h"
#include "math/Constants.h"
#include "math/FunctionMTRefCountProxy.h"
#include "math/GenericPropertyValueWrapper.h"
#include "math/StatelessFunctions.h"

using namespace Tessik::Math;
using Tessik::DataModel::Objects::GenericPropertyValueWrapper;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using TestSupport::CCountingFunction;
using TestSupport::CMemoryStream;
using TestSupport::Content;
using TestSupport::Create;
using TestSupport::SaveTyped;

namespace {

using SharedFunctionsTest = TestSupport::CountingTest;

// Builds an incremental stream in which the named object carries just a new value for a constant.
// It can change a constant that is already held but cannot bring one into being, as the refusal by
// the empty wrapper in the last test shows.
CMemoryStream ValueUpdate(const char* name, double value)
{
    CMemoryStream stream(true);
    CMemoryStream& object = stream.Object(name);
    object.WriteBool("isNull", false);
    Content(object, CConstantFunction::ClassId).WriteDouble("value", value);
    return stream;
}

} // namespace

TEST_F(SharedFunctionsTest, ProxyCopiesShareOneFunction)
{
    auto* first = new CFunctionMTRefCountProxy(new CCountingFunction(2.0));
    std::unique_ptr<IFunction> second(first->Clone());
    std::unique_ptr<IFunction> third(second->Clone());
    // Three proxies but one counted function: cloning a proxy does not clone what it holds.
    EXPECT_EQ(CCountingFunction::alive, 1);
    EXPECT_EQ((*first)(0), 2.0);
    EXPECT_EQ((*third)(0), 2.0);
    // The original goes first and the copy of a copy goes last, so the function's life cannot
    // depend on the proxy that first received it.
    delete first;
    second.reset();
    EXPECT_EQ(CCountingFunction::alive, 1);
    EXPECT_EQ((*third)(0), 2.0);
    third.reset();
    EXPECT_EQ(CCountingFunction::alive, 0);
}

TEST_F(SharedFunctionsTest, EmptyProxySavesANullObject)
{
    std::unique_ptr<IFunction> proxy(static_cast<IFunction*>(
        Tessik::Runtime::CreateObject(CFunctionMTRefCountProxy::ClassId, IFunction::InterfaceId)));
    ASSERT_NE(proxy, nullptr);
    // A proxy made by the registry holds no function. It still can be evaluated and gives 0
    // instead of dereferencing null.
    EXPECT_EQ((*proxy)(5.0), 0.0);
    CMemoryStream stream;
    ASSERT_TRUE(proxy->Serialize(stream));
    bool isNull = false;
    EXPECT_TRUE(stream.Object("value").ReadBool("isNull", &isNull));
    EXPECT_TRUE(isNull);
}

TEST_F(SharedFunctionsTest, ProxyRestoreNeverTouchesEarlierCopies)
{
    CFunctionMTRefCountProxy saved(new CConstantFunction(3.0));
    CMemoryStream stream;
    saved.Serialize(stream);

    CFunctionMTRefCountProxy target(GetSquareFunction().Clone());
    std::unique_ptr<IFunction> before(target.Clone());
    ASSERT_TRUE(target.DeSerialize(stream));
    EXPECT_EQ(target(4.0), 3.0);
    // The earlier clone still squares, 4 to 16, while the target has become the constant 3.
    // Overwriting the shared function in place would have changed both.
    EXPECT_EQ((*before)(4.0), 16.0);

    // A values-only update changes a private copy in a new item.
    std::unique_ptr<IFunction> beforeUpdate(target.Clone());
    CMemoryStream update = ValueUpdate("value", 5.0);
    ASSERT_TRUE(target.DeSerialize(update));
    EXPECT_EQ(target(0), 5.0);
    EXPECT_EQ((*beforeUpdate)(0), 3.0);

    // An empty incremental stream means that nothing changed, so the 5 stays and the call
    // succeeds. An empty full stream lacks required data: the call fails and also drops the
    // function, after which the proxy gives 0. A false result therefore does not mean that the old
    // state was kept.
    CMemoryStream emptyIncremental(true);
    EXPECT_TRUE(target.DeSerialize(emptyIncremental));
    EXPECT_EQ(target(0), 5.0);
    CMemoryStream emptyFull;
    EXPECT_FALSE(target.DeSerialize(emptyFull));
    EXPECT_EQ(target(1.0), 0.0);
}

TEST_F(SharedFunctionsTest, WrapperEqualityIsItemIdentity)
{
    const CConstantFunction curve(1.0);
    // Each wrapper built from the curve gets an item of its own, so a and b differ although both
    // give 1. A clone refers to the item of its source and is equal to it in both directions.
    GenericPropertyValueWrapper<IFunction> a(&curve), b(&curve);
    std::unique_ptr<IDynamicPropertyValue> clone(a.Clone());
    EXPECT_TRUE(a.Equals(*clone));
    EXPECT_TRUE(clone->Equals(a));
    EXPECT_FALSE(a.Equals(b));
    GenericPropertyValueWrapper<IFunction> emptyA, emptyB;
    EXPECT_TRUE(emptyA.Equals(emptyB));
    GenericPropertyValueWrapper<IBinaryFunction> surface;
    // Two empty wrappers are equal only when they are of the same interface type.
    EXPECT_FALSE(surface.Equals(emptyA));
    EXPECT_FALSE(emptyA.Equals(surface));

    // GetInterface answers for the held function alone. It gives null when nothing is held, for a
    // foreign identifier, and even for the interface that the wrapper itself implements.
    EXPECT_EQ(emptyA.GetInterface(IFunction::InterfaceId), nullptr);
    EXPECT_EQ(a.GetInterface(GenericPropertyValueWrapper<IBinaryFunction>::ClassId), nullptr);
    EXPECT_EQ(a.GetInterface(IDynamicPropertyValue::InterfaceId), nullptr);
    const auto* held = static_cast<const IFunction*>(a.GetInterface(IFunction::InterfaceId));
    ASSERT_NE(held, nullptr);
    // The wrapper holds a copy, so the local curve stays the property of the test and need not
    // outlive the wrapper.
    EXPECT_NE(held, &curve);
    EXPECT_EQ((*held)(0), 1.0);
}

TEST_F(SharedFunctionsTest, WrapperRestoreInstallsANewItem)
{
    const TBinaryFunction<&FunctionsLibrary::Sum> sum;
    const TBinaryFunction<&FunctionsLibrary::Product> product;
    // Sum and product give different results for the same arguments, 2 + 3 = 5 and 2 * 3 = 6,
    // which tells the restored function from the old one.
    GenericPropertyValueWrapper<IBinaryFunction> saved(&sum), target(&product);
    std::unique_ptr<IDynamicPropertyValue> before(target.Clone());
    CMemoryStream stream;
    saved.Serialize(stream);
    ASSERT_TRUE(target.DeSerialize(stream));
    const auto* held = static_cast<const IBinaryFunction*>(target.GetInterface(IBinaryFunction::InterfaceId));
    EXPECT_EQ((*held)(2, 3), 5.0);
    EXPECT_FALSE(before->Equals(target));
    const auto* old = static_cast<const IBinaryFunction*>(before->GetInterface(IBinaryFunction::InterfaceId));
    EXPECT_EQ((*old)(2, 3), 6.0);

    // A factory-made wrapper saves a null object; reading it back empties a wrapper.
    std::unique_ptr<IDynamicPropertyValue> empty(static_cast<IDynamicPropertyValue*>(Tessik::Runtime::CreateObject(
        GenericPropertyValueWrapper<IBinaryFunction>::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(empty, nullptr);
    CMemoryStream nullStream;
    empty->Serialize(nullStream);
    // A stored null is valid data, so reading it succeeds and empties the wrapper. With the object
    // missing, as in the loop below, the wrapper ends up just as empty but the call returns false.
    EXPECT_TRUE(target.DeSerialize(nullStream));
    EXPECT_EQ(target.GetInterface(IBinaryFunction::InterfaceId), nullptr);

    // Missing "object" empties the wrapper whatever the stream.
    for (bool incremental : {false, true}) {
        GenericPropertyValueWrapper<IBinaryFunction> w(&sum);
        CMemoryStream missing(incremental);
        EXPECT_FALSE(w.DeSerialize(missing));
        EXPECT_EQ(w.GetInterface(IBinaryFunction::InterfaceId), nullptr);
    }
}

TEST_F(SharedFunctionsTest, WrapperPartialUpdateWorksOnACopy)
{
    const CConstantFunction curve(1.0);
    GenericPropertyValueWrapper<IFunction> target(&curve);
    std::unique_ptr<IDynamicPropertyValue> before(target.Clone());
    CMemoryStream update = ValueUpdate("object", 4.0);
    EXPECT_TRUE(target.DeSerialize(update));
    // The update went to a private copy: the target now gives 4 and the clone taken before it
    // still gives 1.
    EXPECT_EQ((*static_cast<const IFunction*>(target.GetInterface(IFunction::InterfaceId)))(0), 4.0);
    EXPECT_EQ((*static_cast<const IFunction*>(before->GetInterface(IFunction::InterfaceId)))(0), 1.0);

    GenericPropertyValueWrapper<IFunction> empty;
    CMemoryStream again = ValueUpdate("object", 4.0);
    EXPECT_FALSE(empty.DeSerialize(again));
}
