/*
 * Checks the factory that wraps model objects in dynamic objects, which are asked for interfaces
 * by identifier. The first tests cover what a wrapper answers, whether the answers lead to the
 * wrapped object itself, and who deletes it. The later ones take the serializing interfaces from a
 * wrapper and pass them a holder, which binds a stream to one attribute name. Reading is tried
 * with present, missing, null and partial values, from full and incremental streams, since these
 * decide between a new value, the default and no change.
 */
#include "datamodel/ModelValueSerializerFactory.h"

#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/FileLoaderSaver.h"
#include "datamodel/ModelFixture.h"
#include "datamodel/ObjectsGroup.h"
#include "serialization/DataBuffer.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/ValueSerializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;
using Runtime::TypeIdOf;
using Serialization::CModelValueSerializerFactory;

namespace {

// Every interface identifier that a model object's dynamic object may answer.
const std::vector<std::pair<std::string, const char*>>& KnownInterfaces()
{
    // Built once, on the first call. The text serves the comparison and the failure message, the
    // identifier is what the object is asked for.
    static const std::vector<std::pair<std::string, const char*>> ids = {
        {"ICaptureParam", TypeIdOf<TICaptureParam>},
        {"IConstCaptureParam", TypeIdOf<TIConstCaptureParam>},
        {"ICaptureString", TypeIdOf<TICaptureString>},
        {"IConstCaptureString", TypeIdOf<TIConstCaptureString>},
        {"ICaptureCurve", TypeIdOf<TICaptureCurve>},
        {"IConstCaptureCurve", TypeIdOf<TIConstCaptureCurve>},
        {"ICaptureSurface", TypeIdOf<TICaptureSurface>},
        {"IConstCaptureSurface", TypeIdOf<TIConstCaptureSurface>},
        {"ICaptureCustomProperty", TypeIdOf<TICaptureCustomProperty>},
        {"IConstCaptureCustomProperty", TypeIdOf<TIConstCaptureCustomProperty>},
        {"IValueChangedEventProvider", TypeIdOf<Core::IValueChangedEventProvider>},
        {"IConstCapture", TypeIdOf<Core::IConstCapture>},
        {"ICapture", TypeIdOf<Core::ICapture>},
        {"IConstObjectInfo", TypeIdOf<DataModel::IConstObjectInfo>},
        {"IValueSerialize", TypeIdOf<Serialization::IValueSerialize>},
        {"IValueDeSerialize", TypeIdOf<Serialization::IValueDeSerialize>},
        {"IValueSerializable", TypeIdOf<Serialization::IValueSerializable>},
        {"IFileLoader", TypeIdOf<DataModel::IFileLoader>},
        {"IFileSaver", TypeIdOf<DataModel::IFileSaver>},
        {"IConstObjectsGroup", TypeIdOf<IConstObjectsGroup>},
        {"IObjectsGroup", TypeIdOf<IObjectsGroup>},
        {"IConstCollection", TypeIdOf<DataModel::IConstCollection>},
        {"ICollection", TypeIdOf<DataModel::ICollection>},
        {"IConstAction", TypeIdOf<IConstAction>},
        {"IEventProvider", TypeIdOf<Core::IEventProvider>},
        {"IDynamicObject", TypeIdOf<Runtime::IDynamicObject>},
    };
    return ids;
}

// Asks for the known interfaces one by one and keeps the names of those that give a pointer. An
// interface absent from the table goes unnoticed, so a new one has to be added there to be
// covered.
std::set<std::string> Answered(const Runtime::IDynamicObject& object)
{
    std::set<std::string> names;
    for (const auto& [name, id] : KnownInterfaces())
        if (object.GetInterface(id) != nullptr)
            names.insert(name);
    return names;
}

// Reports its destruction through a counter owned by the caller, which must outlive the parameter.
class CCountedParam : public CCaptureParam
{
public:
    explicit CCountedParam(int& deleted) : m_deleted(deleted) {}
    ~CCountedParam() override { ++m_deleted; }

private:
    int& m_deleted;
};

// The part shared by the read-only wrappers of objects that hold a value. Collections and actions
// do not start from it.
const std::set<std::string> kConstValued = {"IValueChangedEventProvider", "IConstCapture", "IConstObjectInfo",
                                            "IValueSerialize"};

// Takes the set by value, so the shared constant is not changed by the names added for one row.
std::set<std::string> With(std::set<std::string> names, std::initializer_list<const char*> more)
{
    names.insert(more.begin(), more.end());
    return names;
}

} // namespace

TEST(ModelValueSerializerFactoryTest, EachBuilderAnswersExactlyItsInterfaces)
{
    const CModelValueSerializerFactory factory;
    CCaptureParam param;
    CCaptureString text;
    CCaptureCurve curve;
    CCaptureSurface surface;
    CCaptureCustomProperty property;
    CObjectsGroup group;
    Tests::CFakeCollection collection;
    CAction action;

    struct Row
    {
        const char* what;
        // A function and not a ready object: the wrapper is created inside the loop, where a smart
        // pointer takes it at once.
        std::function<Runtime::IDynamicObject*()> build;
        std::set<std::string> expected;
    };
    // A writable wrapper answers the four shared names, its read-only and writable object
    // interfaces, and the three for capture and reading: nine for "param". Properties differ. The
    // read-only one adds IFileSaver, the writable one adds IFileLoader and does not answer
    // IFileSaver. Collections and actions answer their own interfaces alone.
    const Row rows[] = {
        {"const param", [&] { return factory.CreateConstParamSerializer(&param, false); },
         With(kConstValued, {"IConstCaptureParam"})},
        {"param", [&] { return factory.CreateParamSerializer(&param, false); },
         With(kConstValued,
              {"IConstCaptureParam", "ICaptureParam", "ICapture", "IValueSerializable", "IValueDeSerialize"})},
        {"const string", [&] { return factory.CreateConstStringSerializer(&text, false); },
         With(kConstValued, {"IConstCaptureString"})},
        {"string", [&] { return factory.CreateStringSerializer(&text, false); },
         With(kConstValued,
              {"IConstCaptureString", "ICaptureString", "ICapture", "IValueSerializable", "IValueDeSerialize"})},
        {"const curve", [&] { return factory.CreateConstCurveSerializer(&curve, false); },
         With(kConstValued, {"IConstCaptureCurve"})},
        {"curve", [&] { return factory.CreateCurveSerializer(&curve, false); },
         With(kConstValued,
              {"IConstCaptureCurve", "ICaptureCurve", "ICapture", "IValueSerializable", "IValueDeSerialize"})},
        {"const surface", [&] { return factory.CreateConstSurfaceSerializer(&surface, false); },
         With(kConstValued, {"IConstCaptureSurface"})},
        {"surface", [&] { return factory.CreateSurfaceSerializer(&surface, false); },
         With(kConstValued,
              {"IConstCaptureSurface", "ICaptureSurface", "ICapture", "IValueSerializable", "IValueDeSerialize"})},
        {"const property", [&] { return factory.CreateConstCustomPropertySerializer(&property, false); },
         With(kConstValued, {"IConstCaptureCustomProperty", "IFileSaver"})},
        {"property", [&] { return factory.CreateCustomPropertySerializer(&property, false); },
         With(kConstValued, {"IConstCaptureCustomProperty", "ICaptureCustomProperty", "ICapture", "IFileLoader",
                             "IValueSerializable", "IValueDeSerialize"})},
        {"const group", [&] { return factory.CreateConstGroupSerializer(&group, false); },
         With(kConstValued, {"IConstObjectsGroup"})},
        {"group", [&] { return factory.CreateGroupSerializer(&group, false); },
         With(kConstValued,
              {"IConstObjectsGroup", "IObjectsGroup", "ICapture", "IValueSerializable", "IValueDeSerialize"})},
        {"const collection",
         [&] { return factory.CreateConstCollectionSerializer(&collection, false); },
         {"IConstCollection"}},
        {"collection",
         [&] { return factory.CreateCollectionSerializer(&collection, false); },
         {"IConstCollection", "ICollection"}},
        {"action", [&] { return factory.CreateConstActionSerializer(&action, false); }, {"IConstAction"}},
    };
    for (const Row& row : rows) {
        // The wrapped objects are locals of the test, which is why the builders are told not to
        // own them. Destroying the wrapper here must leave them intact for the next row.
        const std::unique_ptr<Runtime::IDynamicObject> object(row.build());
        // Whole sets are compared, so an extra interface fails the row just as a missing one does.
        EXPECT_EQ(Answered(*object), row.expected) << row.what;
    }
}

TEST(ModelValueSerializerFactoryTest, InterfacesLeadToTheObjectAndTheReadOnlySerializerStays)
{
    const CModelValueSerializerFactory factory;
    CCaptureParam param;
    const std::unique_ptr<Runtime::IDynamicObject> object(factory.CreateParamSerializer(&param, false));
    // Addresses are compared: callers must reach the wrapped object and its own description, not
    // copies.
    EXPECT_EQ(Runtime::GetInterfaceOf<TICaptureParam>(*object), &param);
    EXPECT_EQ(Runtime::GetInterfaceOf<DataModel::IConstObjectInfo>(*object), &param.GetInfo());
    auto* serializer = Runtime::GetInterfaceOf<Serialization::IValueSerialize>(*object);
    auto* serializable = Runtime::GetInterfaceOf<Serialization::IValueSerializable>(*object);
    ASSERT_NE(serializer, nullptr);
    // A writable wrapper still answers the plain serializing interface with a separate object. The
    // cast converts to the common base first, so that the two addresses can be compared.
    EXPECT_NE(serializer, static_cast<Serialization::IValueSerialize*>(serializable));
    // Reading, in contrast, goes through the same object that answers as serializable.
    EXPECT_EQ(Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*object),
              static_cast<Serialization::IValueDeSerialize*>(serializable));
}

TEST(ModelValueSerializerFactoryTest, AnOwnedModelObjectIsDeletedOnceWithItsDynamicObject)
{
    const CModelValueSerializerFactory factory;
    for (const bool owned : {true, false}) {
        int deleted = 0;
        auto* param = new CCountedParam(deleted);
        // The wrapper is deleted straight away. An owned parameter must go with it exactly once: a
        // count of 0 would be a leak, 2 a double deletion.
        delete factory.CreateParamSerializer(param, owned, 1);
        EXPECT_EQ(deleted, owned ? 1 : 0);
        // Without ownership the parameter survives its wrapper, so the test still has to delete
        // it.
        if (!owned)
            delete param;
    }
}

TEST(ModelValueSerializerFactoryTest, PlainReadFallsBackToTheDefaultOnlyInAFullHolder)
{
    struct Row
    {
        bool stored;
        bool incremental;
        double expected;
        bool result;
    };
    // The live value is 4, the stored one 6 and the default 1. A stored value wins in both kinds
    // of stream. When it is missing, a full stream resets to 1 and returns false, while an
    // incremental one keeps 4 and returns true, since absence there means no change.
    const Row rows[] = {
        {true, false, 6, true}, {true, true, 6, true}, {false, false, 1, false}, {false, true, 4, true}};
    const CModelValueSerializerFactory factory;
    for (const Row& row : rows) {
        Tests::CModelFixture fixture;
        auto& gain = fixture.AddParam("gain", 4);
        Serialization::CMemDataObject stream;
        if (row.stored)
            stream.WriteDouble("gain", 6);
        Tests::CIncrementalReader incremental(stream);
        Serialization::IReadDataStream& source =
            row.incremental ? static_cast<Serialization::IReadDataStream&>(incremental) : stream;
        Serialization::CReadDataStreamAttribute holder(&source, "gain");
        auto* deserializer =
            Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*fixture.model.GetObject("gain"));
        EXPECT_EQ(deserializer->DeSerialize(holder), row.result);
        EXPECT_EQ(gain.GetValue(), row.expected);
    }
}

TEST(ModelValueSerializerFactoryTest, TypedReadOfNullUpdateAndNewValues)
{
    // curve stored as: null, content without class (an update), a full typed value, nothing.
    enum Stored
    {
        Null,
        ContentOnly,
        Typed,
        Nothing
    };
    struct Row
    {
        Stored stored;
        bool incremental;
        double expected;
        bool result;
    };
    // The live curve is 4 and its default 0. Null counts as a valid value: a full read gives the
    // default, an incremental one keeps 4, and both succeed. Content without a class can only
    // update an existing curve, so it gives 9 incrementally, but 0 and false in a full read. A
    // typed value replaces the curve with 7. A missing one resets to 0 and returns false in full,
    // and keeps 4 and returns true incrementally.
    const Row rows[] = {
        {Null, false, 0, true},         {Null, true, 4, true},   {ContentOnly, true, 9, true},
        {ContentOnly, false, 0, false}, {Typed, false, 7, true}, {Nothing, false, 0, false},
        {Nothing, true, 4, true},
    };
    for (const Row& row : rows) {
        Tests::CModelFixture fixture;
        auto& curve = fixture.AddCurve("shape", 4);
        // The description's default curve is y = 0 here.
        curve.GetWritableInfo().SetDefault(Math::CConstantFunction(0));
        Serialization::CMemDataObject stream;
        Serialization::CWriteDataStreamAttribute writer(&stream, "shape");
        if (row.stored == Null) {
            // A null function still writes an entry, which is what sets this case apart from
            // storing nothing.
            writer.SetObject(Serialization::CTypeSerializer(nullptr));
        } else if (row.stored == Typed) {
            const Math::CConstantFunction seven(7);
            writer.SetObject(Serialization::CTypeSerializer(&seven));
        } else if (row.stored == ContentOnly) {
            const Math::CConstantFunction nine(9);
            // Writes the function's data under "content" and names no class. The reader thus has
            // nothing to create a new object from and depends on the curve already present.
            struct CContent : public virtual Serialization::ISerialize
            {
                bool Serialize(Serialization::IWriteDataStream& out) const override
                {
                    return out.WriteObject("content", *function);
                }
                const Math::IFunction* function;
            } content;
            // Must be set before the content is handed to the writer, which calls Serialize
            // through this pointer.
            content.function = &nine;
            writer.SetObject(content);
        }
        Tests::CIncrementalReader incremental(stream);
        Serialization::IReadDataStream& source =
            row.incremental ? static_cast<Serialization::IReadDataStream&>(incremental) : stream;
        Serialization::CReadDataStreamAttribute holder(&source, "shape");
        auto* deserializer =
            Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*fixture.model.GetObject("shape"));
        // The result and the value are checked separately, because a read that returns false has
        // still changed the curve to its default.
        EXPECT_EQ(deserializer->DeSerialize(holder), row.result) << row.stored << row.incremental;
        EXPECT_EQ(Tests::CurveValue(curve), row.expected) << row.stored << row.incremental;
    }
}

TEST(ModelValueSerializerFactoryTest, ValuesRoundTripThroughTheirSerializers)
{
    Tests::CModelFixture source;
    source.AddParam("gain", 3);
    source.AddString("title", "song", "");
    source.AddCurve("shape", 2);
    source.AddProperty("prop", 5);
    Serialization::CMemDataObject stream;
    // The four values share one stream, kept apart by their names. The loop covers a plain number
    // and text as well as a curve and a property, which are objects.
    for (const char* id : {"gain", "title", "shape", "prop"}) {
        Serialization::CWriteDataStreamAttribute holder(&stream, id);
        EXPECT_TRUE(
            Runtime::GetInterfaceOf<Serialization::IValueSerialize>(*source.model.GetObject(id))->Serialize(holder))
            << id;
    }

    Tests::CModelFixture target;
    // The target starts from other values than the source, so a read that did nothing would show.
    auto& gain = target.AddParam("gain", 0);
    auto& title = target.AddString("title", "", "");
    auto& shape = target.AddCurve("shape", 0);
    auto& prop = target.AddProperty("prop", 0);
    for (const char* id : {"gain", "title", "shape", "prop"}) {
        Serialization::CReadDataStreamAttribute holder(&stream, id);
        EXPECT_TRUE(
            Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*target.model.GetObject(id))->DeSerialize(holder))
            << id;
    }
    EXPECT_EQ(gain.GetValue(), 3);
    EXPECT_STREQ(title.GetValue(), "song");
    EXPECT_EQ(Tests::CurveValue(shape), 2);
    EXPECT_EQ(Tests::PropertyNumber(prop), 5);
}

// Explicit instantiation makes the compiler emit the members of this factory here, including those
// that no code in the tests calls by name.
template class Tessik::Runtime::TStaticFactory<Tests::CFakePropertyValue, IDynamicPropertyValue>;
