/*
 * Has the object registry create an object for each row of a table of class and interface
 * identifiers, then checks that it can be saved, re-created from the saved data and saved again
 * with equal results. CreateAs turns the registry's untyped pointer into an owned object, and
 * ExpectRoundTrip makes the save, load and save pass with the help of LoadAs and Values. The first
 * test feeds it objects in the state the registry leaves them in; the second feeds it nested
 * functions with settings of their own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MathTestSupport.h"
#include "core/ObjectsFactory.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "math/EnvelopeTransformFunction.h"
#include "math/FunctionMTRefCountProxy.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsCombination.h"
#include "math/FunctionsComposition.h"
#include "math/GenericPropertyValueWrapper.h"
#include "math/IfFunction.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"

using namespace Tessik::Math;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using TestSupport::CMemoryStream;

namespace {

struct Registration
{
    const char* classId;
    const char* interfaceId;
};

// Both entry macros drop the name and the prototype and keep the identifier. The trailing comma
// belongs to the row, which is why no comma stands between a list macro and the next brace in the
// table.
#define TESSIK_UNARY_ENTRY(name, id, proto) {id, IFunction::InterfaceId},
#define TESSIK_BINARY_ENTRY(name, id, proto) {id, IBinaryFunction::InterfaceId},

const Registration kRegistrations[] = {
    {"{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", IFunction::InterfaceId},
    {"{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}", IFunction::InterfaceId},
    TESSIK_UNARY_FUNCTIONS(TESSIK_UNARY_ENTRY){"{FA439331-DF20-4e00-8922-1FEEE83F9B39}", IFunction::InterfaceId},
    {"{C6B18AB7-10C4-46c3-975E-91255060ECA9}", IFunction::InterfaceId},
    {"{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}", IFunction::InterfaceId},
    {"{04B682F9-E95D-4c47-846E-E9E4EA5C3BF9}", IFunction::InterfaceId},
    {"{3E3CADA2-B8CD-4360-AF31-5DD582AC4DF4}", IFunction::InterfaceId},
    {"{D21815E0-885C-4996-B493-90E08E953055}", IBinaryFunction::InterfaceId},
    {"{3CBEA486-8961-436A-8448-1A70D5E80E37}", IBinaryFunction::InterfaceId},
    TESSIK_BINARY_FUNCTIONS(TESSIK_BINARY_ENTRY){"{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}",
                                                 IBinaryFunction::InterfaceId},
    {"{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}", IBinaryFunction::InterfaceId},
    {"{3F409A8F-20F5-4531-80DA-99441215C125}", IBinaryFunction::InterfaceId},
    {"{549EE09F-9F56-4242-88D7-AE4A6F915E8B}", IConstant::InterfaceId},
    {"{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", IConstant::InterfaceId},
    {"{5145420A-1DCF-449e-8AC4-0006CF96D0F2}", IConstant::InterfaceId},
    {"{83F37E7C-0ABF-4083-9F35-DD6310CC0951}", IConstant::InterfaceId},
    {"{161949FE-1A10-44e5-80F6-0B946CA65F5B}", IDynamicPropertyValue::InterfaceId},
    {"{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}", IDynamicPropertyValue::InterfaceId},
    {"{60E838D9-DCCA-411A-ACB4-8467D45379C0}", IDynamicPropertyValue::InterfaceId},
};

using Object = std::unique_ptr<Tessik::Serialization::ITypeSerializable>;

// A new object made by the registry, typed as the interface it was asked for.
Object CreateAs(const Registration& r)
{
    // The result is a void pointer to the requested interface, so it has to be cast to exactly
    // that interface first. The conversion to ITypeSerializable happens after that, when the
    // compiler knows the real type and can adjust the address.
    void* object = Tessik::Runtime::CreateObject(r.classId, r.interfaceId);
    // Held as a std::string so that the comparisons below look at characters and not at pointer
    // addresses.
    const std::string iid = r.interfaceId;
    if (!object)
        return nullptr;
    if (iid == IFunction::InterfaceId)
        return Object(static_cast<IFunction*>(object));
    if (iid == IBinaryFunction::InterfaceId)
        return Object(static_cast<IBinaryFunction*>(object));
    if (iid == IConstant::InterfaceId)
        return Object(static_cast<IConstant*>(object));
    // Any identifier not matched above ends up here. A table row with a further interface needs
    // its own branch both here and in LoadAs, or the pointer is cast to the wrong type.
    return Object(static_cast<IDynamicPropertyValue*>(object));
}

// Reads a typed object back through the registry, as the interface of that identifier.
Object LoadAs(const std::string& interfaceId, Tessik::Serialization::IReadDataStream& saved)
{
    if (interfaceId == IFunction::InterfaceId)
        return TestSupport::LoadTyped<IFunction>(saved);
    if (interfaceId == IBinaryFunction::InterfaceId)
        return TestSupport::LoadTyped<IBinaryFunction>(saved);
    if (interfaceId == IConstant::InterfaceId)
        return TestSupport::LoadTyped<IConstant>(saved);
    return TestSupport::LoadTyped<IDynamicPropertyValue>(saved);
}

// The values of a memory data object in a stream that compares, nested objects included.
CMemoryStream Values(const Tessik::Serialization::CMemDataObject& data)
{
    CMemoryStream values;
    data.WriteValuesTo(values);
    return values;
}

// Saved as a typed object into the in-memory data object, re-created by its stored class and saved again:
// the same data.
void ExpectRoundTrip(const Tessik::Serialization::ITypeSerializable& object, const char* interfaceId)
{
    Tessik::Serialization::CMemDataObject saved;
    // A failed ASSERT leaves just this helper, not the calling test, so the table loop goes on to
    // the next kind and one run can report several broken kinds.
    ASSERT_TRUE(Tessik::Serialization::CTypeSerializer(&object).Serialize(saved)) << object.GetTypeId();
    const Object restored = LoadAs(interfaceId, saved);
    ASSERT_NE(restored, nullptr) << object.GetTypeId();
    EXPECT_STREQ(restored->GetTypeId(), object.GetTypeId());
    Tessik::Serialization::CMemDataObject again;
    Tessik::Serialization::CTypeSerializer(restored.get()).Serialize(again);
    // Comparing the saved forms lets one check serve all four interfaces, without asking each kind
    // for its own settings.
    EXPECT_TRUE(Values(again) == Values(saved)) << object.GetTypeId();
}

} // namespace

TEST(RegisteredKindsTest, EveryKindIsCreatedByItsIdentifiersAndRoundTrips)
{
    // Guards the table against silent loss or growth. 19 rows are written out by hand, so the two
    // list macros have to supply the other 53; a function added to either list means raising this
    // number.
    EXPECT_EQ(std::size(kRegistrations), 72u);
    for (const Registration& r : kRegistrations) {
        EXPECT_TRUE(Tessik::Runtime::IsObjectRegistered(r.classId, r.interfaceId)) << r.classId;
        const Object created = CreateAs(r);
        // Must stop the test here, since the lines below dereference the object.
        ASSERT_NE(created, nullptr) << r.classId;
        EXPECT_STREQ(created->GetTypeId(), r.classId);
        ExpectRoundTrip(*created, r.interfaceId);
    }
}

TEST(RegisteredKindsTest, ConfiguredCompoundsRoundTripToEqualObjects)
{
    const CFunctionMTRefCountProxy shared(new CFunctionsCombination(
        new CConstantFunction(2.0), GetTanhFunction().Clone(), GetMaxFunction().Clone(), true));
    // Only index 0 is given a function, so whatever the composition holds by default elsewhere has
    // to survive the round trip too.
    auto* chain = new CFunctionsComposition(2, true);
    chain->SetFunction(0, GetSquareFunction().Clone());
    const CFunctionProxy proxy(chain, true);
    const CBinaryFunctionsIf conditional(GetGreaterThanFunction().Clone(), new CConstantBinaryFunction(1.5),
                                         GetPowerFunction().Clone(), true);
    const CConstantComposition constant(GetExpFunction().Clone(), new CConstant(1.0), true);
    ExpectRoundTrip(shared, IFunction::InterfaceId);
    ExpectRoundTrip(proxy, IFunction::InterfaceId);
    ExpectRoundTrip(conditional, IBinaryFunction::InterfaceId);
    ExpectRoundTrip(constant, IConstant::InterfaceId);

    CMemoryStream savedShared = TestSupport::SaveTyped(&shared);
    auto restoredShared = TestSupport::LoadTyped<IFunction>(savedShared);
    // The restored curve must still compute, not just save alike: the combination takes the
    // maximum of the constant 2 and tanh(-1), about -0.76, which gives 2.
    EXPECT_EQ((*restoredShared)(-1.0), 2.0);
}
