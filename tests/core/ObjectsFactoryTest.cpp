/*
 * Exercises a registry that creates objects from a pair of text identifiers, one for the class and
 * one for the interface. The identifiers come from TTypeId specialisations, and explicit
 * instantiations of TStaticFactory enter the square under two interfaces before the tests run.
 * Creation returns an untyped pointer, which the caller casts to the interface it asked for and
 * then owns. The later tests cover refused registrations, scalar types, deletion through a factory
 * and the type descriptions.
 */
#include "core/ObjectsFactory.h"
#include "core/DynamicObject.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::Runtime;

namespace {

// Stand-ins for the classes later layers register.
struct IShape
{
    // The tests delete squares through interface pointers, which needs a virtual destructor in
    // each interface.
    virtual ~IShape() = default;
    virtual int Sides() const = 0;
};
struct IPainted
{
    virtual ~IPainted() = default;
};
// With two polymorphic bases, the IShape and IPainted parts lie at different addresses, so an
// untyped pointer is valid only for the interface it was created as.
struct CSquare : IShape, IPainted
{
    int Sides() const override { return 4; }
};
struct CTriangle : IShape
{
    int Sides() const override { return 3; }
};

} // namespace

// These specialisations must stand before the factory instantiations below, which would otherwise
// use the general template.
template <>
struct Tessik::Runtime::TTypeId<IShape>
{
    static constexpr char Id[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
    static constexpr char Name[] = "IShape";
};
template <>
struct Tessik::Runtime::TTypeId<IPainted>
{
    static constexpr char Id[] = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
};
template <>
struct Tessik::Runtime::TTypeId<CSquare>
{
    static constexpr char Id[] = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";
};
template <>
struct Tessik::Runtime::TTypeId<CTriangle>
{
    static constexpr char Id[] = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";
};

// Registered at load, as every creatable class is.
template class Tessik::Runtime::TStaticFactory<CSquare, IShape>;
// Explicit instantiation also defines the static members, so registration needs no other use of
// the class. CTriangle has no such line and stays unknown to the registry.
template class Tessik::Runtime::TStaticFactory<CSquare, IPainted>;

namespace {

constexpr const char* SquareId = TTypeId<CSquare>::Id;
constexpr const char* ShapeId = TTypeId<IShape>::Id;

TEST(ObjectsFactoryTest, RegisteredAtLoadAndCreatedByExactIdentifiers)
{
    EXPECT_TRUE((TStaticFactory<CSquare, IShape>::registered));
    EXPECT_TRUE((TStaticFactory<CSquare, IPainted>::registered));
    EXPECT_TRUE(IsObjectRegistered(SquareId, ShapeId));

    std::unique_ptr<IShape> shape(static_cast<IShape*>(CreateObject(SquareId, ShapeId)));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Sides(), 4);

    // The same class through its second interface: a new object each time.
    std::unique_ptr<IPainted> p1(static_cast<IPainted*>(CreateObject(SquareId, TTypeId<IPainted>::Id)));
    std::unique_ptr<IPainted> p2(static_cast<IPainted*>(CreateObject(SquareId, TTypeId<IPainted>::Id)));
    ASSERT_NE(p1, nullptr);
    // Both objects are alive here, so different addresses prove that two were made.
    EXPECT_NE(p1, p2);
}

TEST(ObjectsFactoryTest, LetterCaseAndUnknownPairsCreateNothing)
{
    struct Case
    {
        const char* classId;
        const char* interfaceId;
    };
    // The first two rows differ from registered identifiers only in letter case, such as "421C"
    // for "421c", so they show that the comparison is exact.
    const Case cases[] = {
        {SquareId, "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}"}, // upper-case C
        {"{72E2E475-5248-41CB-BBE2-9E1F1E4BAF30}", ShapeId},
        {TTypeId<CTriangle>::Id, ShapeId}, // never registered
        {nullptr, ShapeId},
        {SquareId, nullptr},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateObject(c.classId, c.interfaceId), nullptr);
        EXPECT_FALSE(IsObjectRegistered(c.classId, c.interfaceId));
    }
}

TEST(ObjectsFactoryTest, DuplicateRegistrationIsRefusedAndFirstFactoryStays)
{
    // This factory is a local object, so a registry that kept its address would be left with a
    // dangling pointer after the test.
    TObjectFactory<CTriangle, IShape> triangles;
    EXPECT_FALSE(RegisterObjectFactory(SquareId, ShapeId, &triangles));
    std::unique_ptr<IShape> shape(static_cast<IShape*>(CreateObject(SquareId, ShapeId)));
    // Four sides mean the square's factory still answers; a replaced entry would give a triangle
    // with three.
    EXPECT_EQ(shape->Sides(), 4);
    EXPECT_FALSE(RegisterObjectFactory(nullptr, ShapeId, &triangles));
}

TEST(ObjectsFactoryTest, ScalarTypesAreCreatedAsZero)
{
    // A scalar has no separate interface, so its own identifier fills both places.
    std::unique_ptr<char> c(static_cast<char*>(CreateObject(TTypeId<char>::Id, TTypeId<char>::Id)));
    std::unique_ptr<float> f(static_cast<float*>(CreateObject(TTypeId<float>::Id, TTypeId<float>::Id)));
    std::unique_ptr<double> d(static_cast<double*>(CreateObject(TTypeId<double>::Id, TTypeId<double>::Id)));
    ASSERT_TRUE(c && f && d);
    EXPECT_EQ(*c, 0);
    EXPECT_EQ(*f, 0.0f);
    EXPECT_EQ(*d, 0.0);
    EXPECT_TRUE((TStaticFactory<double, double>::registered));
}

TEST(ObjectsFactoryTest, DeletionThroughTheWrongInterfaceIsRefused)
{
    auto* factory = dynamic_cast<TObjectFactory<CSquare, IShape>*>(TStaticFactory<CSquare, IShape>::GetFactory());
    ASSERT_NE(factory, nullptr);
    void* object = factory->CreateObject(SquareId, ShapeId);
    ASSERT_NE(object, nullptr);
    // A refused deletion leaves ownership with the caller, so the object can still be used and
    // must be deleted below under the right identifier.
    EXPECT_FALSE(factory->DeleteObject(TTypeId<IPainted>::Id, object));
    EXPECT_EQ(static_cast<IShape*>(object)->Sides(), 4); // still alive
    EXPECT_TRUE(factory->DeleteObject(ShapeId, object));
    // Deleting null under the matching interface counts as success.
    EXPECT_TRUE(factory->DeleteObject(ShapeId, nullptr));
}

// Descriptions are compared by address to show one shared instance per interface; the last check
// likewise compares identifier pointers, not their text.
TEST(TypeInfoTest, OneInstancePerInterfaceWithNameAndId)
{
    const IRTTypeInfo* info = TTypeInfo<IDynamicObject>::GetInstance();
    EXPECT_EQ(info, TTypeInfo<IDynamicObject>::GetInstance());
    EXPECT_NE(static_cast<const void*>(info), static_cast<const void*>(TTypeInfo<IShape>::GetInstance()));
    EXPECT_STREQ(info->GetName(), "Runtime::IDynamicObject");
    EXPECT_STREQ(info->GetId(), "{D8677D56-C42F-4831-BB39-F0F1036244A9}");
    EXPECT_STREQ(TTypeInfo<Tessik::Core::IEventProvider>::GetInstance()->GetName(), "IEventProvider");
    // The description hands out the interface's own identifier constant.
    EXPECT_EQ(TTypeInfo<IShape>::GetInstance()->GetId(), static_cast<const char*>(TTypeId<IShape>::Id));
}

} // namespace
