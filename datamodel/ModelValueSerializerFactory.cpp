/*
 * Wraps a model object in a new dynamic object and fills it with typed interfaces, so that one
 * holder leads to the object, its state and its serializers. Parameters, strings, curves and
 * surfaces share two templates, one read-only and one writable. Custom properties and groups reuse
 * the same helpers with serializers of their own, while collections and actions are registered
 * without event, description or serializer. Each builder sizes the holder first, then registers
 * the interfaces, and passes the caller's ownership flag to exactly one entry, so the model object
 * is never deleted twice.
 */
#include "datamodel/ModelValueSerializerFactory.h"

#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/ModelValueSerializers.h"

namespace Tessik::Serialization {

namespace {

using namespace DataModel::Objects;

// The room a dynamic object needs: its interfaces and the slots the caller asked for.
Runtime::CDynamicObject* NewDynamicObject(int interfaces, int extraSlots)
{
    // A negative extraSlots counts as zero, so the size never falls below what the builder itself
    // registers: 9 interfaces with 3 extra slots give 12, and with -2 they still give 9.
    return new Runtime::CDynamicObject(interfaces + (extraSlots > 0 ? extraSlots : 0));
}

// An interface of an object that another entry may own: registered without ownership.
template <class T, class O>
void AddView(Runtime::CDynamicObject& dynamicObject, O* object)
{
    // The static_cast selects the T part of the object, which may lie at another address than the
    // object itself, and does not compile for unrelated types. The const_cast only removes the
    // const that this conversion added.
    dynamicObject.AddTypedInterface<T>(const_cast<T*>(static_cast<const T*>(object)), false);
}

// The read-only part of every valued kind (C: its read-only interface): the object, its value-changed
// event, its capture state, its description and its value serializer.
template <class C>
void AddConstValuedInterfaces(Runtime::CDynamicObject& dynamicObject, C* object, bool owned,
                              IValueSerialize* serializer)
{
    // The only entry for the model object that carries the ownership flag. With owned false
    // nothing here deletes the object, so it must outlive the use of every view registered below.
    dynamicObject.AddTypedInterface<C>(object, owned);
    AddView<Core::IValueChangedEventProvider>(dynamicObject, object);
    AddView<Core::IConstCapture>(dynamicObject, object);
    // GetInfo is called right away, so the object must not be null. The address of the returned
    // description is kept, so that description must stay valid as long as the entry is used.
    AddView<DataModel::IConstObjectInfo>(dynamicObject, &object->GetInfo());
    // The serializer is created for this dynamic object alone, so it is owned even when the model
    // object is not.
    dynamicObject.AddTypedInterface<IValueSerialize>(serializer, true);
}

// The writable part (W: its writable interface): the object, its capture control and its deserializer.
template <class W>
void AddWritableInterfaces(Runtime::CDynamicObject& dynamicObject, W* object, IValueSerializable* deserializer)
{
    // Takes no ownership flag: the read-only part, registered first with the same object, already
    // decides who deletes it.
    AddView<W>(dynamicObject, object);
    AddView<Core::ICapture>(dynamicObject, object);
    dynamicObject.AddTypedInterface<IValueSerializable>(deserializer, true);
    // One deserializer answers to two interfaces. The IValueSerializable entry above owns it, so
    // this one must stay a view.
    AddView<IValueDeSerialize>(dynamicObject, deserializer);
}

// One for each registration in AddConstValuedInterfaces: object, event, capture state, description
// and serializer. A registration added there must raise both constants.
constexpr int kConstValuedInterfaces = 5;
// The five read-only entries plus the four of AddWritableInterfaces: W, ICapture,
// IValueSerializable and IValueDeSerialize.
constexpr int kValuedInterfaces = 9;

template <class C, class Serializer>
Runtime::CDynamicObject* CreateConstValued(C* object, bool owned, int extraSlots)
{
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(kConstValuedInterfaces, extraSlots);
    AddConstValuedInterfaces<C>(*dynamicObject, object, owned, new Serializer(object));
    return dynamicObject;
}

// The object is registered first as C and then as W, so W must convert to C and the result answers
// to both. Callers that only read can therefore use the same interface as for a read-only object.
template <class C, class W, class Serializer, class DeSerializer>
Runtime::CDynamicObject* CreateValued(W* object, bool owned, int extraSlots)
{
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(kValuedInterfaces, extraSlots);
    AddConstValuedInterfaces<C>(*dynamicObject, object, owned, new Serializer(object));
    AddWritableInterfaces<W>(*dynamicObject, object, new DeSerializer(object));
    return dynamicObject;
}

using CParamSerializer = ModelValueSerializer<double, IConstParamInfo>;
using CParamDeSerializer = ModelValueDeSerializer<double, IConstParamInfo>;
using CStringSerializer = ModelValueSerializer<const char*, IConstStringInfo>;
using CStringDeSerializer = ModelValueDeSerializer<const char*, IConstStringInfo>;
using CCurveSerializer = ModelTypedValueSerializer<Math::IFunction, IConstCurveInfo>;
using CCurveDeSerializer = ModelTypedValueDeSerializer<Math::IFunction, IConstCurveInfo>;
using CSurfaceSerializer = ModelTypedValueSerializer<Math::IBinaryFunction, IConstSurfaceInfo>;
using CSurfaceDeSerializer = ModelTypedValueDeSerializer<Math::IBinaryFunction, IConstSurfaceInfo>;
using CPropertySerializer = ModelTypedValueSerializer<IDynamicPropertyValue, IConstCustomPropertyInfo>;

} // namespace

// Makes a separate request to the factory on every call; without a factory the result is null and
// is passed on as such.
ICustomPropertyInit* CModelValueSerializerFactory::CreateInit() const
{
    return m_initFactory != nullptr ? m_initFactory->CreateCustomPropertyInit() : nullptr;
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateConstParamSerializer(TIConstCaptureParam* object,
                                                                                  bool owned, int extraSlots) const
{
    return CreateConstValued<TIConstCaptureParam, CParamSerializer>(object, owned, extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateParamSerializer(TICaptureParam* object, bool owned,
                                                                             int extraSlots) const
{
    // With extraSlots 2 the holder is sized for 11 interfaces: nine are filled here and two are
    // left to the caller.
    return CreateValued<TIConstCaptureParam, TICaptureParam, CParamSerializer, CParamDeSerializer>(object, owned,
                                                                                                   extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateConstStringSerializer(TIConstCaptureString* object,
                                                                                   bool owned, int extraSlots) const
{
    return CreateConstValued<TIConstCaptureString, CStringSerializer>(object, owned, extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateStringSerializer(TICaptureString* object, bool owned,
                                                                              int extraSlots) const
{
    return CreateValued<TIConstCaptureString, TICaptureString, CStringSerializer, CStringDeSerializer>(object, owned,
                                                                                                       extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateConstCurveSerializer(TIConstCaptureCurve* object,
                                                                                  bool owned, int extraSlots) const
{
    // Curves and surfaces use the typed-value serializers, parameterised by a function interface,
    // where parameters and strings use the plain-value ones.
    return CreateConstValued<TIConstCaptureCurve, CCurveSerializer>(object, owned, extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateCurveSerializer(TICaptureCurve* object, bool owned,
                                                                             int extraSlots) const
{
    return CreateValued<TIConstCaptureCurve, TICaptureCurve, CCurveSerializer, CCurveDeSerializer>(object, owned,
                                                                                                   extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateConstSurfaceSerializer(TIConstCaptureSurface* object,
                                                                                    bool owned, int extraSlots) const
{
    return CreateConstValued<TIConstCaptureSurface, CSurfaceSerializer>(object, owned, extraSlots);
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateSurfaceSerializer(TICaptureSurface* object, bool owned,
                                                                               int extraSlots) const
{
    return CreateValued<TIConstCaptureSurface, TICaptureSurface, CSurfaceSerializer, CSurfaceDeSerializer>(
        object, owned, extraSlots);
}

Runtime::CDynamicObject*
CModelValueSerializerFactory::CreateConstCustomPropertySerializer(TIConstCaptureCustomProperty* object, bool owned,
                                                                  int extraSlots) const
{
    // The sixth place is for the file saver, which only custom properties have.
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(kConstValuedInterfaces + 1, extraSlots);
    AddConstValuedInterfaces<TIConstCaptureCustomProperty>(*dynamicObject, object, owned,
                                                           new CPropertySerializer(object));
    dynamicObject->AddTypedInterface<DataModel::IFileSaver>(new CCustomPropertyFileSaver(object), true);
    return dynamicObject;
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateCustomPropertySerializer(TICaptureCustomProperty* object,
                                                                                      bool owned, int extraSlots) const
{
    // Ten places: the nine of a writable value and the file loader.
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(kValuedInterfaces + 1, extraSlots);
    AddConstValuedInterfaces<TIConstCaptureCustomProperty>(*dynamicObject, object, owned,
                                                           new CPropertySerializer(object));
    // The entries from here on repeat those of AddWritableInterfaces, with the loader in between,
    // so a change there has to be made here too.
    AddView<TICaptureCustomProperty>(*dynamicObject, object);
    AddView<Core::ICapture>(*dynamicObject, object);
    // The loader and the deserializer below each get the result of their own CreateInit call, but
    // share the same load invoker.
    dynamicObject->AddTypedInterface<DataModel::IFileLoader>(
        new CCustomPropertyFileLoader(object, CreateInit(), m_loadInvoker), true);
    auto* deserializer = new CCustomPropertyDeSerializer(object, CreateInit(), m_loadInvoker);
    dynamicObject->AddTypedInterface<IValueSerializable>(deserializer, true);
    AddView<IValueDeSerialize>(*dynamicObject, deserializer);
    return dynamicObject;
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateConstGroupSerializer(IConstObjectsGroup* group, bool owned,
                                                                                  int extraSlots) const
{
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(kConstValuedInterfaces, extraSlots);
    AddConstValuedInterfaces<IConstObjectsGroup>(*dynamicObject, group, owned,
                                                 new CObjectsGroupContentValueSerializer(group, m_policy));
    return dynamicObject;
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateGroupSerializer(IObjectsGroup* group, bool owned,
                                                                             int extraSlots) const
{
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(kValuedInterfaces, extraSlots);
    AddConstValuedInterfaces<IConstObjectsGroup>(*dynamicObject, group, owned,
                                                 new CObjectsGroupContentValueSerializer(group, m_policy));
    // Receives the same policy pointer as the serializer above, so saving and restoring the
    // group's content are governed by one policy.
    AddWritableInterfaces<IObjectsGroup>(*dynamicObject, group,
                                         new CObjectsGroupContentValueDeSerializer(group, m_policy));
    return dynamicObject;
}

Runtime::CDynamicObject*
CModelValueSerializerFactory::CreateConstCollectionSerializer(DataModel::IConstCollection* collection, bool owned,
                                                              int extraSlots) const
{
    // Only the collection itself is registered, so a value serializer can be found here only if
    // the caller adds one in an extra slot.
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(1, extraSlots);
    dynamicObject->AddTypedInterface<DataModel::IConstCollection>(collection, owned);
    return dynamicObject;
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateCollectionSerializer(DataModel::ICollection* collection,
                                                                                  bool owned, int extraSlots) const
{
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(2, extraSlots);
    AddView<DataModel::IConstCollection>(*dynamicObject, collection);
    // Ownership sits on the writable interface here, unlike the valued kinds, where the read-only
    // entry carries it. The read-only entry above is therefore a view.
    dynamicObject->AddTypedInterface<DataModel::ICollection>(collection, owned);
    return dynamicObject;
}

Runtime::CDynamicObject* CModelValueSerializerFactory::CreateConstActionSerializer(IConstAction* action, bool owned,
                                                                                   int extraSlots) const
{
    Runtime::CDynamicObject* dynamicObject = NewDynamicObject(1, extraSlots);
    // A single entry, which also carries the ownership flag.
    dynamicObject->AddTypedInterface<IConstAction>(action, owned);
    return dynamicObject;
}

} // namespace Tessik::Serialization
