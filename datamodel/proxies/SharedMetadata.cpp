/*
 * Stores named values as items in a dictionary and serves them through proxies made on request.
 * AddItem is the one way in: it builds an item on the invoker's lock, gives it description and
 * value, wraps it in a dynamic object and hands that to the dictionary. Lookups and releases ask
 * the optional factory aggregate first and fall back on the proxy factory, which works on the same
 * dictionary and invoker. Copying finds out each item's kind from the interface it answers and
 * sends it through the same add methods, so the copy has its own items under its own lock.
 */
#include "datamodel/proxies/SharedMetadata.h"

#include "core/Lock.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "datamodel/proxies/MTCaptureObjects.h"

#include <type_traits>

namespace Tessik::DataModel::Objects {

namespace {

// Items are registered without policy, initialiser factory or load invoker; read-only ones get no
// value deserializer.
template <class TWritable>
Runtime::CDynamicObject* CreateItemObject(TWritable* item, bool writable)
{
    // The writable interface selects the branch at compile time. The last branch takes whatever is
    // not one of the four kinds named above it, so a further kind needs a branch of its own or it
    // is treated as a custom property.
    const Serialization::CModelValueSerializerFactory factory;
    if constexpr (std::is_same_v<TWritable, TICaptureParam>)
        return writable ? factory.CreateParamSerializer(item, true) : factory.CreateConstParamSerializer(item, true);
    else if constexpr (std::is_same_v<TWritable, TICaptureString>)
        return writable ? factory.CreateStringSerializer(item, true) : factory.CreateConstStringSerializer(item, true);
    else if constexpr (std::is_same_v<TWritable, TICaptureCurve>)
        return writable ? factory.CreateCurveSerializer(item, true) : factory.CreateConstCurveSerializer(item, true);
    else if constexpr (std::is_same_v<TWritable, TICaptureSurface>)
        return writable ? factory.CreateSurfaceSerializer(item, true)
                        : factory.CreateConstSurfaceSerializer(item, true);
    else
        return writable ? factory.CreateCustomPropertySerializer(item, true)
                        : factory.CreateConstCustomPropertySerializer(item, true);
}

// Custom property descriptions are filled with Assign, the others with CopyFrom. The choice is
// made at compile time, so a description class needs only the method of its own kind.
template <class C, class I>
void AssignInfo(C& description, const I& info)
{
    if constexpr (std::is_same_v<I, IConstCustomPropertyInfo>)
        description.Assign(info);
    else
        description.CopyFrom(info);
}

// decltype(auto) keeps the getter's exact return type, so a default returned by reference reaches
// SetValue as that reference and no copy of an abstract type is attempted.
template <class I>
decltype(auto) DefaultOf(const I& info)
{
    if constexpr (std::is_same_v<I, IConstCustomPropertyInfo>)
        return info.GetDefaultValue();
    else
        return info.GetDefault();
}

// Copies one item into the metadata when it answers the interface of that kind (writable first).
template <class V, class I, class F, class G>
bool CopyItem(Runtime::IDynamicObject& object, const char* name, F addWritable, G addConst)
{
    // An object may answer both interfaces. Testing the read-only one first would turn such a
    // writable item into a read-only copy.
    if (auto* writable = Runtime::GetInterfaceOf<TICaptureObject<V, I>>(object)) {
        // The add method leaves the copy at its default, so the current value has to be set
        // afterwards.
        if (auto* copy = addWritable(name, writable->GetInfo()))
            copy->SetValue(writable->GetValue());
        // True even if the add was refused: the kind is settled, and the remaining kinds need not
        // be tried.
        return true;
    }
    if (auto* readOnly = Runtime::GetInterfaceOf<TIConstCaptureObject<V, I>>(object)) {
        if (auto* copy = addConst(name, readOnly->GetInfo()))
            copy->SetValue(readOnly->GetValue());
        return true;
    }
    return false;
}

// AddItem takes an item's first value from its description, so defaultValue is also what the
// "locked" item starts with.
CParamInfo LockedInfo(double defaultValue, const char* comment)
{
    return CParamInfo(0, 0, 1, defaultValue, "Locked", nullptr, comment, new CEnumToText("Off;On", 0));
}

} // namespace

CMTSharedMetadata::CMTSharedMetadata(void* owner) : m_proxies(&m_items, &m_invoker), m_owner(owner)
{
}

// The proxy factory is bound to this object's own dictionary and invoker. Taking over the source's
// would tie the copy's proxies to the source's lifetime.
CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other)
    : m_proxies(&m_items, &m_invoker), m_owner(other.m_owner)
{
    // Held to the end of the constructor, so that names, descriptions and values all come from one
    // state of the source.
    const Core::CLockGuard guard(&other.GetLock());
    if (other.m_factories)
        m_factories = std::make_unique<CNamedObjectsFactoryAggregate>(*other.m_factories);
    // Names and objects come from two iterators that are paired only by advancing in step, which
    // relies on both walking the dictionary in the same order.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(other.m_items.CreateIdsIterator());
    std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> it(other.m_items.CreateConstObjectsIterator());
    for (ids->GoToFirst(), it->GoToFirst(); !ids->IsEnd() && !it->IsEnd(); ids->GoToNext(), it->GoToNext()) {
        // The interface query needs a non-const object; CopyItem then calls nothing on it but
        // GetInfo and GetValue.
        auto& object = const_cast<Runtime::IDynamicObject&>(it->GetCurrent());
        const char* name = ids->GetValue();
        // Turns an add method into a callable taking name and description. The description stays
        // generic because its type differs from kind to kind.
        auto add = [this](auto method) {
            return [this, method](const char* n, const auto& info) { return (this->*method)(n, info); };
        };
        // The chain stops at the first kind that matches, and an object matching none is left out.
        // A read-only "locked" item, for example, fails the writable parameter test, passes the
        // read-only one and is added by AddConstParam with its value; the string test never runs.
        CopyItem<double, IConstParamInfo>(object, name, add(&CMTSharedMetadata::AddParam),
                                          add(&CMTSharedMetadata::AddConstParam)) ||
            CopyItem<const char*, IConstStringInfo>(object, name, add(&CMTSharedMetadata::AddString),
                                                    add(&CMTSharedMetadata::AddConstString)) ||
            CopyItem<const Math::IFunction&, IConstCurveInfo>(object, name, add(&CMTSharedMetadata::AddCurve),
                                                              add(&CMTSharedMetadata::AddConstCurve)) ||
            CopyItem<const Math::IBinaryFunction&, IConstSurfaceInfo>(object, name, add(&CMTSharedMetadata::AddSurface),
                                                                      add(&CMTSharedMetadata::AddConstSurface)) ||
            CopyItem<const IDynamicPropertyValue&, IConstCustomPropertyInfo>(
                object, name, add(&CMTSharedMetadata::AddCustomProperty),
                add(&CMTSharedMetadata::AddConstCustomProperty));
    }
}

CMTSharedMetadata::~CMTSharedMetadata() = default;

Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const
{
    auto* copy = new CMTSharedMetadata(*this);
    // The copy constructor carries the owner over, so it has to be cleared here.
    copy->m_owner = nullptr;
    return copy;
}

void* CMTSharedMetadata::CreateObject(const char* name, const char* interfaceId, int reserved) const
{
    // Comes before the null test, so the extra factories see null arguments as they are. An object
    // found here hides an item of the same name.
    if (m_factories)
        if (void* object = m_factories->CreateObject(name, interfaceId, reserved))
            return object;
    if (name == nullptr || interfaceId == nullptr)
        return nullptr;
    // The literal 0 selects the overload without a sink; nullptr would select the one taking an
    // invoker.
    return m_proxies.CreateObject(name, interfaceId, 0);
}

bool CMTSharedMetadata::ReleaseObject(void* object, const char* interfaceId) const
{
    // Nothing records who made an object, so it is offered in the order CreateObject uses, and the
    // proxy factory gets what the others refuse.
    if (m_factories && m_factories->ReleaseObject(object, interfaceId))
        return true;
    // Nothing handed out is null; the proxy factory would report it released.
    if (object == nullptr)
        return false;
    return m_proxies.ReleaseObject(object, interfaceId);
}

Containers::IConstValueIterator<const char*>* CMTSharedMetadata::CreateNamesIterator() const
{
    Containers::IConstValueIterator<const char*>* items = m_items.CreateIdsIterator();
    Containers::IConstValueIterator<const char*>* extra = m_factories ? m_factories->CreateNamesIterator() : nullptr;
    if (extra == nullptr)
        return items;
    return new Containers::TConstValueIteratorMux<const char*>(items, extra);
}

template <class TItem, class TInfo>
TItem* CMTSharedMetadata::AddItem(const char* name, const TInfo& info, bool writable)
{
    using Value = typename TItem::ValueType;
    auto* item = new TItem(&m_invoker.GetLock());
    // The description goes in first, so SetValue runs on an item that is already described.
    AssignInfo(item->GetWritableInfo(), info);
    item->SetValue(DefaultOf(info));
    // The flag limits only what the dynamic object answers. The returned item pointer can still
    // set a read-only item, which is how the copy constructor restores its value.
    Runtime::CDynamicObject* object = CreateItemObject<TICaptureObject<Value, TInfo>>(item, writable);
    // A taken name refuses the object, which the dictionary then deletes.
    return m_items.AddObject(name, object, true) ? item : nullptr;
}

// The add methods differ only in item class and flag. Their parameter must stay the interface
// type: TInfo is deduced from it and decides both the registered interface and the branches in
// AssignInfo and DefaultOf.
CMTCaptureParam* CMTSharedMetadata::AddParam(const char* name, const IConstParamInfo& info)
{
    return AddItem<CMTCaptureParam>(name, info, true);
}
CMTCaptureParam* CMTSharedMetadata::AddConstParam(const char* name, const IConstParamInfo& info)
{
    return AddItem<CMTCaptureParam>(name, info, false);
}
CMTCaptureString* CMTSharedMetadata::AddString(const char* name, const IConstStringInfo& info)
{
    return AddItem<CMTCaptureString>(name, info, true);
}
CMTCaptureString* CMTSharedMetadata::AddConstString(const char* name, const IConstStringInfo& info)
{
    return AddItem<CMTCaptureString>(name, info, false);
}
CMTCaptureCurve* CMTSharedMetadata::AddCurve(const char* name, const IConstCurveInfo& info)
{
    return AddItem<CMTCaptureCurve>(name, info, true);
}
CMTCaptureCurve* CMTSharedMetadata::AddConstCurve(const char* name, const IConstCurveInfo& info)
{
    return AddItem<CMTCaptureCurve>(name, info, false);
}
CMTCaptureSurface* CMTSharedMetadata::AddSurface(const char* name, const IConstSurfaceInfo& info)
{
    return AddItem<CMTCaptureSurface>(name, info, true);
}
CMTCaptureSurface* CMTSharedMetadata::AddConstSurface(const char* name, const IConstSurfaceInfo& info)
{
    return AddItem<CMTCaptureSurface>(name, info, false);
}
CMTCaptureCustomProperty* CMTSharedMetadata::AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info)
{
    return AddItem<CMTCaptureCustomProperty>(name, info, true);
}
CMTCaptureCustomProperty* CMTSharedMetadata::AddConstCustomProperty(const char* name,
                                                                    const IConstCustomPropertyInfo& info)
{
    return AddItem<CMTCaptureCustomProperty>(name, info, false);
}

void CMTSharedMetadata::SetLocked()
{
    // AddItem refuses a taken name, so without the removal the old item would stay in force.
    m_items.RemoveObject("locked");
    AddConstParam("locked", LockedInfo(1, "Item is Locked when loading presets"));
}

// Both overloads share one name and the last call wins: SetLocked() followed by SetLocked(false)
// leaves a writable item holding 0.
void CMTSharedMetadata::SetLocked(bool locked)
{
    m_items.RemoveObject("locked");
    AddParam("locked", LockedInfo(locked ? 1 : 0, "If true, item is Locked when loading presets"));
}

void CMTSharedMetadata::SetLockContext(const char* contexts)
{
    // The new item is registered writable, unlike the persistence context below, so it can be
    // changed through the metadata.
    m_items.RemoveObject("lock_context");
    AddString("lock_context", CStringInfo("Lock Context", "", contexts));
}

void CMTSharedMetadata::SetPersistenceContext(const char* contexts)
{
    m_items.RemoveObject("persistence_context");
    AddConstString("persistence_context", CStringInfo("Persistence Context", "", contexts));
}

void CMTSharedMetadata::AddFactory(const IClonableNamedObjectsFactory* factory)
{
    if (factory == nullptr)
        return;
    // Created on first use; the other methods take a null aggregate to mean that there are no
    // extra factories.
    if (!m_factories)
        m_factories = std::make_unique<CNamedObjectsFactoryAggregate>();
    m_factories->Append(factory->Clone());
}

} // namespace Tessik::DataModel::Objects
