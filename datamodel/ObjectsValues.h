// Saves and restores the values of the objects of a dictionary, each under its identifier, as far as the
// persistency policy lets it; the metadata items of an object go under its identifier followed by ".meta".
// Groups save their members this way.
#pragma once

#include "core/CharString.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/EmptyDataObject.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ObjectInfo.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/ValueSerializer.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Tessik::Serialization {

namespace Detail {

inline const DataModel::IConstObjectInfo* DescriptionOf(const Runtime::IDynamicObject& object)
{
    return Runtime::GetInterfaceOf<DataModel::IConstObjectInfo>(object);
}

inline Core::CCharString MetaName(const char* id)
{
    Core::CCharString name(id);
    name.Append(".meta");
    return name;
}

// The metadata items that the policy lets through, one value each under the item's name.
class CMetadataValues : public virtual ISerialize, public virtual IDeSerialize
{
public:
    CMetadataValues(const Runtime::INamedObjectsFactory& metadata, const DataModel::IDataModelPersistencyPolicy* policy,
                    const Containers::IConstNamedAttributes* context)
        : m_metadata(metadata), m_policy(policy), m_context(context)
    {
    }

    // Names of the items that may be saved (or restored) and that serve the given interface; an item saved
    // must also be persistent by its own description.
    template <class I>
    std::vector<Core::CCharString> Names() const
    {
        std::vector<Core::CCharString> names;
        std::unique_ptr<Containers::IConstValueIterator<const char*>> it(m_metadata.CreateNamesIterator());
        if (!it)
            return names;
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext()) {
            const char* name = it->GetValue();
            if (m_policy != nullptr && !m_policy->IsMetadataPersistent(m_context, &m_metadata, name))
                continue;
            void* item = m_metadata.CreateObject(name, Runtime::TypeIdOf<I>, 0);
            if (item == nullptr)
                continue;
            m_metadata.ReleaseObject(item, Runtime::TypeIdOf<I>);
            if (std::is_same_v<I, IValueSerialize> && m_policy != nullptr &&
                !Describe(name, [&](const DataModel::IConstObjectInfo* description) {
                    return m_policy->IsPersistent(m_context, description);
                }))
                continue;
            names.emplace_back(name);
        }
        return names;
    }

    // Each item's own metadata goes before it, under its name followed by ".meta", recursively.
    bool Serialize(IWriteDataStream& stream) const override
    {
        bool result = true;
        for (const Core::CCharString& name : Names<IValueSerialize>()) {
            Describe(name.GetCString(), [&](const DataModel::IConstObjectInfo* description) {
                const DataModel::CMetadataItems items(description);
                if (items.GetMetadata() == nullptr)
                    return true;
                const CMetadataValues inner(*items.GetMetadata(), m_policy, m_context);
                if (!inner.Names<IValueSerialize>().empty())
                    result = stream.WriteObject(MetaName(name.GetCString()).GetCString(), inner) && result;
                return true;
            });
            result = Visit<IValueSerialize>(name,
                                            [&](IValueSerialize& item) {
                                                CWriteDataStreamAttribute holder(&stream, name.GetCString());
                                                return item.Serialize(holder);
                                            }) &&
                     result;
        }
        return result;
    }

    bool DeSerialize(IReadDataStream& stream) override
    {
        bool result = true;
        for (const Core::CCharString& name : Names<IValueDeSerialize>()) {
            const bool restorable = Describe(name.GetCString(), [&](const DataModel::IConstObjectInfo* description) {
                const DataModel::CMetadataItems items(description);
                // As at the outer level: a full restore whose stream lacks the inner metadata reads it as
                // missing.
                if (items.GetMetadata() != nullptr) {
                    CMetadataValues inner(*items.GetMetadata(), m_policy, m_context);
                    ReadObjectOrEmpty(stream, MetaName(name.GetCString()).GetCString(), inner);
                }
                return m_policy == nullptr || m_policy->IsRestorable(m_context, description);
            });
            if (!restorable)
                continue;
            result = Visit<IValueDeSerialize>(name,
                                              [&](IValueDeSerialize& item) {
                                                  CReadDataStreamAttribute holder(&stream, name.GetCString());
                                                  return item.DeSerialize(holder);
                                              }) &&
                     result;
        }
        return result;
    }

private:
    // Calls use with the item's own description (null when it has none), created for the call only.
    template <class F>
    bool Describe(const char* name, F use) const
    {
        const char* id = Runtime::TypeIdOf<DataModel::IConstObjectInfo>;
        auto* description = static_cast<const DataModel::IConstObjectInfo*>(m_metadata.CreateObject(name, id, 0));
        const bool result = use(description);
        if (description != nullptr)
            m_metadata.ReleaseObject(const_cast<DataModel::IConstObjectInfo*>(description), id);
        return result;
    }

    template <class I, class F>
    bool Visit(const Core::CCharString& name, F use) const
    {
        void* item = m_metadata.CreateObject(name.GetCString(), Runtime::TypeIdOf<I>, 0);
        if (item == nullptr)
            return true;
        const bool result = use(*static_cast<I*>(item));
        m_metadata.ReleaseObject(item, Runtime::TypeIdOf<I>);
        return result;
    }

    const Runtime::INamedObjectsFactory& m_metadata;
    const DataModel::IDataModelPersistencyPolicy* m_policy;
    const Containers::IConstNamedAttributes* m_context;
};

} // namespace Detail

// A null policy lets everything through. An object that cannot save its value, or that the policy skips,
// counts as success.
inline bool WriteObjectsValues(IWriteDataStream& stream, const Runtime::IConstDynamicObjectsDictionary& objects,
                               const DataModel::IDataModelPersistencyPolicy* policy)
{
    bool result = true;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.CreateIdsIterator());
    std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> it(objects.CreateConstObjectsIterator());
    for (ids->GoToFirst(), it->GoToFirst(); !it->IsEnd() && !ids->IsEnd(); it->GoToNext(), ids->GoToNext()) {
        const Runtime::IDynamicObject& object = it->GetCurrent();
        const auto* serializer = Runtime::GetInterfaceOf<IValueSerialize>(object);
        if (serializer == nullptr)
            continue;
        const char* id = ids->GetValue();
        const DataModel::IConstObjectInfo* description = Detail::DescriptionOf(object);
        const DataModel::CMetadataItems items(description);
        if (items.GetMetadata() != nullptr) {
            const Detail::CMetadataValues meta(*items.GetMetadata(), policy, stream.GetAttributes());
            if (!meta.Names<IValueSerialize>().empty())
                result = stream.WriteObject(Detail::MetaName(id).GetCString(), meta) && result;
        }
        if (policy != nullptr && !policy->IsPersistent(stream.GetAttributes(), description))
            continue;
        CWriteDataStreamAttribute holder(&stream, id);
        result = serializer->Serialize(holder) && result;
    }
    return result;
}

// Objects whose metadata item "persistence_priority" is above 0 are restored first (a collection's count
// before its elements). A missing ".meta" object leaves the metadata as it is.
inline bool ReadObjectsValues(IReadDataStream& stream, Runtime::IDynamicObjectsDictionary& objects,
                              const DataModel::IDataModelPersistencyPolicy* policy)
{
    struct Entry
    {
        Core::CCharString id;
        Runtime::IDynamicObject* object;
        bool first;
    };
    std::vector<Entry> entries;
    {
        std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.CreateIdsIterator());
        std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(objects.CreateObjectsIterator());
        for (ids->GoToFirst(), it->GoToFirst(); !it->IsEnd() && !ids->IsEnd(); it->GoToNext(), ids->GoToNext()) {
            Runtime::IDynamicObject& object = it->GetCurrent();
            double priority = 0;
            const DataModel::CMetadataItems items(Detail::DescriptionOf(object));
            const bool first = items.GetNumberItem("persistence_priority", priority) && priority > 0;
            entries.push_back(Entry{Core::CCharString(ids->GetValue()), &object, first});
        }
    }
    bool result = true;
    for (bool firstPass : {true, false})
        for (Entry& entry : entries) {
            if (entry.first != firstPass)
                continue;
            auto* deserializer = Runtime::GetInterfaceOf<IValueDeSerialize>(*entry.object);
            if (deserializer == nullptr)
                continue;
            const DataModel::IConstObjectInfo* description = Detail::DescriptionOf(*entry.object);
            const DataModel::CMetadataItems items(description);
            if (items.GetMetadata() != nullptr) {
                Detail::CMetadataValues meta(*items.GetMetadata(), policy, stream.GetAttributes());
                stream.ReadObject(Detail::MetaName(entry.id.GetCString()).GetCString(), meta);
            }
            if (policy != nullptr && !policy->IsRestorable(stream.GetAttributes(), description))
                continue;
            CReadDataStreamAttribute holder(&stream, entry.id.GetCString());
            result = deserializer->DeSerialize(holder) && result;
        }
    return result;
}

} // namespace Tessik::Serialization
