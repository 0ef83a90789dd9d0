/*
 * Checks constants in their three shapes, with no, one or two arguments, and the empty property
 * value that carries no data. The constants are evaluated, created by the factory, cloned, and
 * sent through memory streams, where a missing value means 0 for a full stream and no change for
 * an incremental one. The empty property value is compared with its own kind and with a wrapped
 * function.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "MathTestSupport.h"
#include "core/ObjectsFactory.h"
#include "math/Constants.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "math/GenericPropertyValueWrapper.h"

using namespace Tessik::Math;
using Tessik::DataModel::Objects::CEmptyDynamicPropertyValue;
using Tessik::DataModel::Objects::GenericPropertyValueWrapper;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using TestSupport::CMemoryStream;

TEST(ConstantsTest, ValueIgnoresTheArguments)
{
    const CConstantFunction f(3.5);
    // Infinity and NaN are included because a constant that used its argument in arithmetic, even
    // multiplied by 0, would return NaN for them.
    for (double x : {0.0, -1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(f(x), 3.5);
    EXPECT_EQ(CConstantBinaryFunction(-2.0)(1.0, 2.0), -2.0);
    EXPECT_EQ(CConstant(7.0)(), 7.0);
}

TEST(ConstantsTest, FactoryCreatesZeroConstants)
{
    using Tessik::Runtime::CreateObject;
    // The cast must name the same interface as the identifier passed in the call, since the
    // returned pointer stands for that interface.
    std::unique_ptr<IConstant> c(static_cast<IConstant*>(CreateObject(CConstant::ClassId, IConstant::InterfaceId)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((*c)(), 0.0);
    std::unique_ptr<IBinaryFunction> s(
        static_cast<IBinaryFunction*>(CreateObject(CConstantBinaryFunction::ClassId, IBinaryFunction::InterfaceId)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)(4.0, 5.0), 0.0);
    // A known class through another interface is refused.
    EXPECT_EQ(CreateObject(CConstantFunction::ClassId, IBinaryFunction::InterfaceId), nullptr);
}

TEST(ConstantsTest, FullAndIncrementalRestore)
{
    struct Case
    {
        bool incremental;
        bool storeValue;
        bool storeAsText;
        double expected;
        bool result;
    };
    // The function starts at 5, so 9 means read, 5 means kept and 0 means reset to the default. A
    // value stored as text counts as missing, even though "9" looks like a number: the incremental
    // read then succeeds with 5, and the full read fails with 0.
    const Case cases[] = {
        {false, true, false, 9.0, true},   {true, true, false, 9.0, true}, {true, false, false, 5.0, true},
        {false, false, false, 0.0, false}, {true, true, true, 5.0, true},  {false, true, true, 0.0, false},
    };
    for (const Case& c : cases) {
        CMemoryStream stream(c.incremental);
        if (c.storeValue) {
            if (c.storeAsText)
                stream.WriteString("value", "9");
            else
                stream.WriteDouble("value", 9.0);
        }
        CConstantFunction f(5.0);
        EXPECT_EQ(f.DeSerialize(stream), c.result);
        EXPECT_EQ(f(0), c.expected);
    }
}

TEST(ConstantsTest, SaveAndCloneKeepTheValue)
{
    CConstant source(2.5);
    CMemoryStream stream;
    EXPECT_TRUE(source.Serialize(stream));
    // The value is the only entry, as the object does not write its own class identifier.
    EXPECT_EQ(stream.Size(), 1u);
    std::unique_ptr<IConstant> clone(source.Clone());
    EXPECT_EQ(clone->GetTypeId(), source.GetTypeId());
    // Changing the source after cloning shows that the clone has its own value. The stream was
    // also written before this change, so it still restores 2.5.
    source.SetValue(4.0);
    EXPECT_EQ((*clone)(), 2.5);
    CConstant restored;
    EXPECT_TRUE(restored.DeSerialize(stream));
    EXPECT_EQ(restored(), 2.5);
}

TEST(ConstantsTest, EmptyPropertyValuesAreEqualOnlyToEachOther)
{
    CEmptyDynamicPropertyValue a;
    std::unique_ptr<IDynamicPropertyValue> b(a.Clone());
    EXPECT_TRUE(a.Equals(*b));
    EXPECT_TRUE(b->Equals(a));
    const CConstantFunction curve(1.0);
    // The comparison must fail in both directions, whichever side is asked.
    GenericPropertyValueWrapper<IFunction> wrapper(&curve);
    EXPECT_FALSE(a.Equals(wrapper));
    EXPECT_FALSE(wrapper.Equals(a));
    // The object answers only to its class identifier here. Asking for the interface it implements
    // gives null, and so does a null identifier.
    EXPECT_EQ(a.GetInterface(IDynamicPropertyValue::InterfaceId), nullptr);
    EXPECT_EQ(a.GetInterface(nullptr), nullptr);
    EXPECT_EQ(a.GetInterface(CEmptyDynamicPropertyValue::ClassId), static_cast<void*>(&a));

    CMemoryStream stream;
    // There is nothing to store, so an empty stream is its complete form. That is why reading from
    // a full stream without entries succeeds here, unlike for constants.
    EXPECT_TRUE(a.Serialize(stream));
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_TRUE(a.DeSerialize(stream));
}
