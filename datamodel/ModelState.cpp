/*
 * Captures the values of a model's objects in named lists, moves these lists to and from streams,
 * and puts them back into a model. StoreFromModel or DeSerialize fills the lists, and ApplyToModel
 * then sets collection counts, nested states, defaults and values in that order. Groups and
 * metadata items are held as nested states of the same class, so storing and applying recurse. The
 * persistency policy decides which values take part. The factory supplies initialisers for custom
 * property values, and m_contextApplied tells whether ApplyValues still has to run them.
 */
#include "datamodel/ModelState.h"

#include "core/CStringUtils.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/Collection.h"
#include "datamodel/MetadataItemPersistentProxy.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ObjectsGroup.h"
#include "serialization/ValueSerializer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using Containers::IConstNamedAttributes;
using DataModel::CDataModelPersistencyPolicy;
using DataModel::CMetadataItems;
using DataModel::IConstObjectInfo;
using DataModel::IDataModelPersistencyPolicy;
using Runtime::GetInterfaceOf;
using Runtime::IDynamicObject;

// Counts and metadata states are named by the object identifier plus one of these suffixes.
// Applying strips the same suffix to find the object again, so changing one makes entries already
// stored under the old suffix be skipped.
constexpr const char* CountSuffix = ".count";
constexpr const char* MetaSuffix = ".meta";

const DataModel::IDataModelPersistencyPolicy& Policy()
{
    return CDataModelPersistencyPolicy::GetInstance();
}

bool IsPersistent(const IConstNamedAttributes* attributes, const IConstObjectInfo* info)
{
    return Policy().IsPersistent(attributes, info);
}

bool IsRestorable(const IConstNamedAttributes* attributes, const IConstObjectInfo* info)
{
    return Policy().IsRestorable(attributes, info);
}

Core::CCharString WithSuffix(const char* id, const char* suffix)
{
    Core::CCharString name(id);
    name.Append(suffix);
    return name;
}

// The object identifier of an entry name, or false when the name does not end with the suffix.
bool StripSuffix(const Core::CCharString& name, const char* suffix, std::string& id)
{
    // The length is compared first because the unsigned subtraction would wrap for a name shorter
    // than the suffix. For "list.count" the lengths are 10 and 6, which leaves the four characters
    // "list".
    const std::size_t length = static_cast<std::size_t>(name.GetLength());
    const std::size_t suffixLength = std::strlen(suffix);
    if (length < suffixLength || std::strcmp(name.GetCString() + length - suffixLength, suffix) != 0)
        return false;
    id.assign(name.GetCString(), length - suffixLength);
    return true;
}

// Walks a dictionary's identifiers and objects together.
template <class F>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& model, F visit)
{
    // The two iterators advance in step, so the pairing relies on both giving the same order; the
    // walk ends with the shorter one.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(model.CreateIdsIterator());
    const std::unique_ptr<Containers::IConstIterator<IDynamicObject>> objects(model.CreateConstObjectsIterator());
    if (ids == nullptr || objects == nullptr)
        return;
    for (ids->GoToFirst(), objects->GoToFirst(); !ids->IsEnd() && !objects->IsEnd();
         ids->GoToNext(), objects->GoToNext())
        visit(ids->GetValue(), objects->GetCurrent());
}

template <class E>
void SortByName(std::list<E>& list)
{
    // The list sort is stable, so entries with equal names keep their relative order.
    list.sort([](const E& a, const E& b) { return a.name < b.name; });
}

template <class E>
bool WriteList(Serialization::IWriteDataStream& stream, const char* key, const char* prefix, const std::list<E>& list)
{
    // An empty list leaves no key in the stream, which ReadList turns back into an empty list when
    // the stream is full.
    if (list.empty())
        return true;
    return stream.WriteObject(key, Serialization::TStdContainerSerializer<E>(list, prefix));
}

// A key absent from a full stream empties the list and is no failure.
template <class E>
bool ReadList(Serialization::IReadDataStream& stream, const char* key, const char* prefix, std::list<E>& list,
              Core::TIArgCommand<E&>* init = nullptr)
{
    Serialization::TStdContainerDeSerializer<E> reader(list, prefix, init);
    const bool read = stream.ReadObject(key, reader);
    // An unvisited reader tells a missing key from a failed read. In an incremental stream the
    // list keeps its entries and the result of ReadObject is passed on.
    if (!reader.IsVisited() && !stream.IsIncremental()) {
        list.clear();
        return true;
    }
    return read;
}

// Gives a nested state read from a stream the reading state's factory.
class CModelStateNameValueInit : public virtual Core::TIArgCommand<CModelState::CStateEntry&>
{
public:
    explicit CModelStateNameValueInit(ICustomPropertyInitFactory* factory) : m_factory(factory) {}
    void Execute(CModelState::CStateEntry& entry) override
    {
        if (m_factory != nullptr)
            entry.value.SetContext(m_factory);
    }

private:
    ICustomPropertyInitFactory* m_factory;
};

// Gives a property entry read from a stream a fresh initialiser, which prepares the value it reads.
class CPropNameValueInit : public virtual Core::TIArgCommand<CModelState::CPropertyEntry&>
{
public:
    explicit CPropNameValueInit(ICustomPropertyInitFactory* factory) : m_factory(factory) {}
    void Execute(CModelState::CPropertyEntry& entry) override
    {
        // Each entry gets an initialiser of its own, because one is later connected to the
        // description of a single property.
        if (m_factory != nullptr)
            entry.SetInitCommand(m_factory->CreateCustomPropertyInit());
    }

private:
    ICustomPropertyInitFactory* m_factory;
};

// Fills the target with a proxy for each metadata item that the policy admits and that offers
// interface T. The result is true when at least one was added; a null policy admits all names,
// leaving just the interface test.
template <class T>
bool CollectMetadata(const Runtime::INamedObjectsFactory& metadata, Runtime::IDynamicObjectsDictionary& target,
                     const IConstNamedAttributes* attributes, const IDataModelPersistencyPolicy* policy, bool storing)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata.CreateNamesIterator());
    if (names == nullptr)
        return false;
    bool added = false;
    for (names->GoToFirst(); !names->IsEnd(); names->GoToNext()) {
        const char* name = names->GetValue();
        // The name is judged before a proxy exists, so a refused item costs no object creation.
        if (policy != nullptr && !(storing ? policy->IsMetadataPersistent(attributes, &metadata, name)
                                           : policy->IsMetadataRestorable(attributes, &metadata, name)))
            continue;
        auto proxy = std::make_unique<CMetadataItemPersistentProxy>(metadata, name);
        // This request makes the metadata create the object. If the item is dropped further down,
        // the proxy's destructor gives the object back.
        bool retained = proxy->GetInterface(Runtime::TypeIdOf<T>) != nullptr;
        // Storing asks a second question, about the item's own description; restoring relies on
        // the name check alone.
        if (retained && storing && policy != nullptr) {
            retained = policy->IsPersistent(
                attributes, GetInterfaceOf<IConstObjectInfo>(*static_cast<IDynamicObject*>(proxy.get())));
        }
        // AddObject stands to the left of the || so that it runs for later items too; the other
        // way round, adding would stop after the first success.
        if (retained)
            added = target.AddObject(name, proxy.release(), true) || added;
    }
    return added;
}

} // namespace

// A null factory is allowed: property entries then get no initialiser, and storing and applying
// return false.
CModelState::CModelState(ICustomPropertyInitFactory* factory)
    : m_factory(factory), m_contextApplied(false), m_incremental(false)
{
}

// Members are copied one by one here and in operator=, so a new member has to be added to both and
// considered in Clear. The copy uses the same factory as the source.
CModelState::CModelState(const CModelState& other)
    : ISerialize(), IDeSerialize(), ISerializable(), m_params(other.m_params), m_curves(other.m_curves),
      m_surfaces(other.m_surfaces), m_strings(other.m_strings), m_properties(other.m_properties),
      m_collectionCounts(other.m_collectionCounts), m_groups(other.m_groups), m_meta(other.m_meta),
      m_factory(other.m_factory), m_contextApplied(other.m_contextApplied), m_attributes(other.m_attributes),
      m_incremental(other.m_incremental)
{
}

CModelState& CModelState::operator=(const CModelState& other)
{
    if (this == &other)
        return *this;
    m_params = other.m_params;
    m_curves = other.m_curves;
    m_surfaces = other.m_surfaces;
    m_strings = other.m_strings;
    m_properties = other.m_properties;
    m_collectionCounts = other.m_collectionCounts;
    m_groups = other.m_groups;
    m_meta = other.m_meta;
    m_factory = other.m_factory;
    m_contextApplied = other.m_contextApplied;
    m_attributes = other.m_attributes;
    m_incremental = other.m_incremental;
    return *this;
}

CModelState::~CModelState()
{
    Clear();
}

// The factory is kept, so a state can be cleared and filled again in the same context;
// StoreFromModel relies on this for nested states.
void CModelState::Clear()
{
    m_params.clear();
    m_curves.clear();
    m_surfaces.clear();
    m_strings.clear();
    m_properties.clear();
    m_collectionCounts.clear();
    m_groups.clear();
    m_meta.clear();
    m_contextApplied = false;
    m_attributes.Clear();
    m_incremental = false;
}

// Replaces the initialiser of each property entry, or removes it when there is no factory. The
// values themselves are not touched; ApplyValues prepares them.
void CModelState::RenewInitialisers()
{
    for (CPropertyEntry& entry : m_properties)
        entry.SetInitCommand(m_factory != nullptr ? m_factory->CreateCustomPropertyInit() : nullptr);
}

// Passes the factory down through groups and metadata states and returns the previous one, so that
// a caller can put it back. Setting the same factory again changes nothing, which keeps
// initialisers that are already connected.
ICustomPropertyInitFactory* CModelState::SetContext(ICustomPropertyInitFactory* factory)
{
    ICustomPropertyInitFactory* previous = m_factory;
    if (factory == previous)
        return previous;
    m_factory = factory;
    RenewInitialisers();
    for (CStateEntry& entry : m_groups)
        entry.value.SetContext(factory);
    for (CStateEntry& entry : m_meta)
        entry.value.SetContext(factory);
    return previous;
}

void CModelState::ResetContext()
{
    RenewInitialisers();
    for (CStateEntry& entry : m_groups)
        entry.value.ResetContext();
    for (CStateEntry& entry : m_meta)
        entry.value.ResetContext();
    // With the flag down, the next ApplyToModel connects and runs new initialisers for the model
    // it is given.
    m_contextApplied = false;
}

// Storing and reading both end with this, so the order of entries in a stream follows their names
// and not the model's walk.
void CModelState::SortEntries()
{
    SortByName(m_params);
    SortByName(m_curves);
    SortByName(m_surfaces);
    SortByName(m_strings);
    SortByName(m_properties);
    SortByName(m_collectionCounts);
    SortByName(m_groups);
    SortByName(m_meta);
}

bool CModelState::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write stands to the left of && ok, so a failed list does not keep the following ones
    // from being written. A further list needs a higher kVersion and a matching version test in
    // DeSerialize.
    bool ok = stream.WriteInt("version", kVersion);
    ok = WriteList(stream, "params", "p", m_params) && ok;
    ok = WriteList(stream, "curves", "c", m_curves) && ok;
    ok = WriteList(stream, "surfaces", "s", m_surfaces) && ok;
    ok = WriteList(stream, "strings", "s", m_strings) && ok;
    ok = WriteList(stream, "collectionCounts", "c", m_collectionCounts) && ok;
    ok = WriteList(stream, "properties", "p", m_properties) && ok;
    ok = WriteList(stream, "groups", "g", m_groups) && ok;
    ok = WriteList(stream, "meta", "m", m_meta) && ok;
    return ok;
}

bool CModelState::DeSerialize(Serialization::IReadDataStream& stream)
{
    // The policy is asked with these attributes when the state is applied, so those of an earlier
    // reading must not linger.
    if (const IConstNamedAttributes* attributes = stream.GetAttributes())
        m_attributes = attributes;
    else
        m_attributes.Clear();
    m_incremental = stream.IsIncremental();
    // Starting from 0 means that, unless ReadInt sets a version, a full stream yields just the
    // first four lists.
    int version = 0;
    stream.ReadInt("version", &version);

    bool ok = ReadList(stream, "params", "p", m_params);
    ok = ReadList(stream, "curves", "c", m_curves) && ok;
    ok = ReadList(stream, "surfaces", "s", m_surfaces) && ok;
    ok = ReadList(stream, "strings", "s", m_strings) && ok;
    // Lists that the stored version predates keep what they hold.
    if (version > 1 || m_incremental)
        ok = ReadList(stream, "collectionCounts", "c", m_collectionCounts) && ok;
    // An example: a full stream of version 3 passes this test and the one above but not the two
    // below, so counts and properties are read while groups and metadata keep their contents. An
    // incremental stream tries all the lists whatever its version.
    if (version > 2 || m_incremental) {
        CPropNameValueInit init(m_factory);
        ok = ReadList<CPropertyEntry>(stream, "properties", "p", m_properties, &init) && ok;
    }
    // Groups and metadata states hold properties of their own, so each nested state needs the
    // factory before its entries are read.
    CModelStateNameValueInit nestedInit(m_factory);
    if (version > 3 || m_incremental)
        ok = ReadList<CStateEntry>(stream, "groups", "g", m_groups, &nestedInit) && ok;
    if (version > 4 || m_incremental)
        ok = ReadList<CStateEntry>(stream, "meta", "m", m_meta, &nestedInit) && ok;
    SortEntries();
    // Lists missing from an incremental stream are expected, so a failed list is not reported
    // there.
    return ok || m_incremental;
}

// Selects items whose value can be written to a stream and asks the policy the questions for
// storing.
bool CModelState::CollectPersistentMetadata(const Runtime::INamedObjectsFactory& metadata,
                                            Runtime::IDynamicObjectsDictionary& target,
                                            const IConstNamedAttributes* attributes,
                                            const IDataModelPersistencyPolicy* policy)
{
    return CollectMetadata<Serialization::IValueSerializable>(metadata, target, attributes, policy, true);
}

// The counterpart for applying: items must be able to read a value, and the policy is asked
// whether each name is restorable.
bool CModelState::CollectRestorableMetadata(const Runtime::INamedObjectsFactory& metadata,
                                            Runtime::IDynamicObjectsDictionary& target,
                                            const IConstNamedAttributes* attributes,
                                            const IDataModelPersistencyPolicy* policy)
{
    return CollectMetadata<Serialization::IValueDeSerialize>(metadata, target, attributes, policy, false);
}

// Replaces the whole content with a snapshot of the model. The result tells whether a factory was
// there to prepare property values, so false does not mean that storing failed.
bool CModelState::StoreFromModel(const Runtime::IConstDynamicObjectsDictionary& model,
                                 const IConstNamedAttributes* attributes, bool incremental)
{
    Clear();
    if (attributes != nullptr)
        m_attributes = attributes;
    m_incremental = incremental;
    const IConstNamedAttributes* context = attributes;

    // Counts are stored whatever the policy says: a restore sets them before the items' values.
    ForEachObject(model, [&](const char* id, const IDynamicObject& object) {
        if (const auto* collection = GetInterfaceOf<DataModel::ICollection>(object)) {
            CCountEntry& entry = m_collectionCounts.emplace_back();
            entry.name = WithSuffix(id, CountSuffix);
            entry.value = collection->GetCount();
        }
    });

    // The tests below do not exclude each other: an object offering several interfaces gets an
    // entry in each matching list, under the same identifier.
    ForEachObject(model, [&](const char* id, const IDynamicObject& object) {
        const auto* info = GetInterfaceOf<IConstObjectInfo>(object);
        // Metadata is stored apart from the object's value, so its items can be kept even when the
        // policy refuses the value itself.
        if (info != nullptr && info->GetMetadata() != nullptr) {
            Runtime::CDynamicObjectsDictionary items;
            if (CollectPersistentMetadata(*info->GetMetadata(), items, context, &Policy())) {
                CStateEntry& entry = m_meta.emplace_back();
                entry.name = WithSuffix(id, MetaSuffix);
                // The context comes before the nested StoreFromModel, which takes its property
                // initialisers from its own factory.
                entry.value.SetContext(m_factory);
                entry.value.StoreFromModel(items, context, incremental);
            }
        }
        if (const auto* param = GetInterfaceOf<TICaptureParam>(object);
            param && IsPersistent(context, &param->GetInfo())) {
            CParamEntry& entry = m_params.emplace_back();
            entry.name.Assign(id);
            entry.value = param->GetValue();
        }
        if (const auto* curve = GetInterfaceOf<TICaptureCurve>(object);
            curve && IsPersistent(context, &curve->GetInfo())) {
            CCurveEntry& entry = m_curves.emplace_back();
            entry.name.Assign(id);
            // The entry takes a clone, so later changes of the model's curve do not reach the
            // stored state. Surfaces and properties are cloned for the same reason.
            entry.SetValue(curve->GetValue().Clone());
        }
        if (const auto* surface = GetInterfaceOf<TICaptureSurface>(object);
            surface && IsPersistent(context, &surface->GetInfo())) {
            CSurfaceEntry& entry = m_surfaces.emplace_back();
            entry.name.Assign(id);
            entry.SetValue(surface->GetValue().Clone());
        }
        if (const auto* text = GetInterfaceOf<TICaptureString>(object);
            text && IsPersistent(context, &text->GetInfo())) {
            CStringEntry& entry = m_strings.emplace_back();
            entry.name.Assign(id);
            entry.value.Assign(text->GetValue());
        }
        if (const auto* property = GetInterfaceOf<TICaptureCustomProperty>(object);
            property && IsPersistent(context, &property->GetInfo())) {
            CPropertyEntry& entry = m_properties.emplace_back();
            entry.name.Assign(id);
            entry.SetValue(property->GetValue().Clone());
            if (m_factory != nullptr) {
                if (ICustomPropertyInit* init = m_factory->CreateCustomPropertyInit()) {
                    // The initialiser is connected but not run, because the value was just taken
                    // from this very model. ApplyValues relies on that once m_contextApplied is
                    // set.
                    init->Connect(&property->GetInfo());
                    entry.SetInitCommand(init);
                }
            }
        }
        if (const auto* group = GetInterfaceOf<IObjectsGroup>(object);
            group && IsPersistent(context, &group->GetInfo())) {
            CStateEntry& entry = m_groups.emplace_back();
            entry.name.Assign(id);
            entry.value.SetContext(m_factory);
            // The group's objects go into a state of their own, so their identifiers need to be
            // unique just within the group.
            entry.value.StoreFromModel(group->GetObjects(), context, incremental);
        }
    });

    SortEntries();
    m_contextApplied = m_factory != nullptr;
    return m_contextApplied;
}

// The order matters. Counts come first because they can create the objects that later steps look
// up, and stored values come last so that the default reset cannot overwrite them. An incremental
// state skips the reset, leaving objects it does not mention as they are.
bool CModelState::ApplyToModel(const Runtime::IConstDynamicObjectsDictionary& model)
{
    ApplyCollectionCounts(model);
    ApplyNestedStates(model);
    if (!m_incremental)
        ResetUnnamedObjects(model);
    ApplyValues(model);
    m_contextApplied = m_factory != nullptr;
    return m_contextApplied;
}

void CModelState::ApplyCollectionCounts(const Runtime::IConstDynamicObjectsDictionary& model) const
{
    // A new count can make other collections appear (items holding collections), hence the scan starts again
    // after every change; each entry is set at most once, so a collection that keeps another count than the
    // stored one cannot make it run forever.
    std::vector<bool> applied(m_collectionCounts.size(), false);
    bool restart = true;
    while (restart) {
        restart = false;
        std::size_t index = 0;
        for (const CCountEntry& entry : m_collectionCounts) {
            const std::size_t current = index++;
            std::string id;
            if (applied[current] || !StripSuffix(entry.name, CountSuffix, id))
                continue;
            // The object is looked up afresh in each scan, since a collection missing now may
            // appear after another count has been set.
            IDynamicObject* object = model.GetObject(id.c_str());
            auto* collection = object != nullptr ? GetInterfaceOf<DataModel::ICollection>(*object) : nullptr;
            if (collection == nullptr)
                continue;
            const auto* info = GetInterfaceOf<IConstObjectInfo>(*object);
            // A negative stored count becomes 0. If the description is also a parameter
            // description, its limits apply: with limits 1 and 8 a stored 12 becomes 8.
            int count = std::max(entry.value, 0);
            // The inner maximum keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow. Limits of 5 and 3 thus give 5.
            if (const auto* range = dynamic_cast<const IConstParamInfo*>(info))
                count = static_cast<int>(std::clamp(static_cast<double>(count), range->GetMin(),
                                                    std::max(range->GetMin(), range->GetMax())));
            // A count that already fits is not marked as applied, so it can still be set if
            // another collection's change alters it later.
            if (collection->GetCount() == count)
                continue;
            // A collection without a description is set without asking the policy.
            if (info != nullptr && !IsRestorable(&m_attributes, info))
                continue;
            // Each restart uses up one entry, so with three entries there are at most three
            // changes and four scans.
            applied[current] = true;
            collection->SetCount(count);
            restart = true;
            break;
        }
    }
}

// Metadata states go before group states, and both apply themselves recursively. An object without
// a stored metadata entry keeps its metadata as it is.
void CModelState::ApplyNestedStates(const Runtime::IConstDynamicObjectsDictionary& model)
{
    for (CStateEntry& entry : m_meta) {
        std::string id;
        if (!StripSuffix(entry.name, MetaSuffix, id))
            continue;
        IDynamicObject* object = model.GetObject(id.c_str());
        const auto* info = object != nullptr ? GetInterfaceOf<IConstObjectInfo>(*object) : nullptr;
        if (info == nullptr || info->GetMetadata() == nullptr)
            continue;
        // The proxies stay in this dictionary while the nested state is applied to them.
        Runtime::CDynamicObjectsDictionary items;
        // Items refused here are absent from the dictionary, so their stored entries find no
        // object and are passed over.
        if (CollectRestorableMetadata(*info->GetMetadata(), items, &m_attributes, &Policy()))
            entry.value.ApplyToModel(items);
    }
    for (CStateEntry& entry : m_groups) {
        IDynamicObject* object = model.GetObject(entry.name.GetCString());
        auto* group = object != nullptr ? GetInterfaceOf<IObjectsGroup>(*object) : nullptr;
        if (group != nullptr && IsRestorable(&m_attributes, &group->GetInfo()))
            entry.value.ApplyToModel(group->GetObjects());
    }
}

// A full state stands for the whole model, so an object it does not name goes back to its default
// instead of keeping a value from before. If just "gain" is stored, a restorable "offset" is
// reset, while "gain" is left to ApplyValues.
void CModelState::ResetUnnamedObjects(const Runtime::IConstDynamicObjectsDictionary& model) const
{
    std::set<std::string> named;
    const auto addNames = [&named](const auto& list) {
        for (const auto& entry : list)
            named.emplace(entry.name.GetCString());
    };
    addNames(m_params);
    addNames(m_curves);
    addNames(m_surfaces);
    addNames(m_strings);
    addNames(m_properties);
    addNames(m_collectionCounts);

    ForEachObject(model, [&](const char* id, const IDynamicObject& constObject) {
        if (named.count(id) != 0)
            return;
        // The dictionary hands out its objects for writing; the walk only sees them as const.
        IDynamicObject& object = const_cast<IDynamicObject&>(constObject);
        // The same policy question guards the reset as guards stored values, so an object that may
        // not be restored is not reset either.
        if (!IsRestorable(&m_attributes, GetInterfaceOf<IConstObjectInfo>(object)))
            return;
        if (auto* param = GetInterfaceOf<TICaptureParam>(object))
            param->SetValue(param->GetInfo().GetDefault());
        if (auto* curve = GetInterfaceOf<TICaptureCurve>(object))
            curve->SetValue(curve->GetInfo().GetDefault());
        if (auto* surface = GetInterfaceOf<TICaptureSurface>(object))
            surface->SetValue(surface->GetInfo().GetDefault());
        if (auto* text = GetInterfaceOf<TICaptureString>(object))
            text->SetValue(text->GetInfo().GetDefault());
        if (auto* property = GetInterfaceOf<TICaptureCustomProperty>(object))
            property->SetValue(property->GetInfo().GetDefaultValue());
    });
}

// Entries whose object is missing or lacks the expected interface are skipped, so a state can be
// applied to a model that has changed since it was stored.
void CModelState::ApplyValues(const Runtime::IConstDynamicObjectsDictionary& model)
{
    // The model object of an entry, asked for interface T; null when either is missing.
    const auto find = [&model]<class T>(const Core::CCharString& name, T*) -> T* {
        IDynamicObject* object = model.GetObject(name.GetCString());
        return object != nullptr ? GetInterfaceOf<T>(*object) : nullptr;
    };
    // The null pointer argument merely tells find which interface type to ask for; it is not read.
    for (const CParamEntry& entry : m_params)
        if (auto* param = find(entry.name, static_cast<TICaptureParam*>(nullptr));
            param != nullptr && IsRestorable(&m_attributes, &param->GetInfo()))
            param->SetValue(entry.value);
    // An entry may hold no curve, in which case the model keeps the one it has.
    for (const CCurveEntry& entry : m_curves)
        if (auto* curve = find(entry.name, static_cast<TICaptureCurve*>(nullptr));
            curve != nullptr && entry.GetValue() != nullptr && IsRestorable(&m_attributes, &curve->GetInfo()))
            curve->SetValue(*entry.GetValue());
    for (const CSurfaceEntry& entry : m_surfaces)
        if (auto* surface = find(entry.name, static_cast<TICaptureSurface*>(nullptr));
            surface != nullptr && entry.GetValue() != nullptr && IsRestorable(&m_attributes, &surface->GetInfo()))
            surface->SetValue(*entry.GetValue());
    for (const CStringEntry& entry : m_strings)
        if (auto* text = find(entry.name, static_cast<TICaptureString*>(nullptr));
            text != nullptr && IsRestorable(&m_attributes, &text->GetInfo()))
            text->SetValue(entry.value.GetCString());
    // The entries are not const here because the initialiser works on the stored value in place.
    for (CPropertyEntry& entry : m_properties) {
        auto* property = find(entry.name, static_cast<TICaptureCustomProperty*>(nullptr));
        if (property == nullptr)
            continue;
        // A state read from a stream prepares its values for this model once.
        if (!m_contextApplied && m_factory != nullptr) {
            if (ICustomPropertyInit* init = m_factory->CreateCustomPropertyInit()) {
                // Connecting comes before running, so that the initialiser knows the description
                // of this model's property when it prepares the value. If the factory gives none,
                // the entry keeps its present initialiser.
                init->Connect(&property->GetInfo());
                entry.SetInitCommand(init);
                init->Execute(entry.GetValue());
            }
        }
        // The policy is asked after the preparation, so a value is prepared even when it may not
        // be restored now.
        if (entry.GetValue() != nullptr && IsRestorable(&m_attributes, &property->GetInfo()))
            property->SetValue(*entry.GetValue());
    }
}

} // namespace Tessik::AppEngine
