/*
 * Answers whether an object or metadata item is saved or restored by matching the stream's context
 * name against the lists in the object's metadata. The interface methods wrap a factory or
 * description as metadata items and pass them to the overloads that decide. Restoring builds on
 * saving: CanRestore first asks IsPersistent, then applies the lock. The class keeps no state, so
 * calls need no order.
 */
#include "datamodel/DataModelPersistencyPolicy.h"

#include "core/CStringUtils.h"
#include "datamodel/MetadataItems.h"

namespace Tessik::DataModel {

namespace {

constexpr const char* ContextAttribute = "ApplicativeContext";

const char* ContextOf(const Containers::IConstNamedAttributes* attributes)
{
    return attributes != nullptr ? attributes->GetValue(ContextAttribute) : nullptr;
}

} // namespace

const CDataModelPersistencyPolicy& CDataModelPersistencyPolicy::GetInstance()
{
    // Never destroyed: a state a timer or model thread restores while the host exits still asks it.
    static const CDataModelPersistencyPolicy& instance = *new CDataModelPersistencyPolicy;
    return instance;
}

// A leading minus inverts the result: context "Preset" with list "-Preset;Project" gives false,
// while "Session" gives true. A null list is read as an empty one.
bool CDataModelPersistencyPolicy::MatchesContextList(const char* context, const char* list)
{
    if (list == nullptr)
        list = "";
    if (list[0] == '-')
        return !Core::StrContainsWord(context, list + 1, ';');
    if (list[0] == '+')
        ++list;
    return Core::StrContainsWord(context, list, ';');
}

bool CDataModelPersistencyPolicy::PersistenceContext(const Containers::IConstNamedAttributes* context,
                                                     const IPersistencyMetadata& metadata)
{
    const char* name = ContextOf(context);
    Core::CCharString list;
    // Both a context name and a list are needed to exclude anything; if either is missing, the
    // object is saved.
    if (name == nullptr || !metadata.GetTextItem("persistence_context", list))
        return true;
    return MatchesContextList(name, list.GetCString());
}

bool CDataModelPersistencyPolicy::LockContext(const Containers::IConstNamedAttributes* context,
                                              const IPersistencyMetadata* metadata)
{
    const char* name = ContextOf(context);
    if (name == nullptr)
        return false;
    Core::CCharString list;
    // Without a list of its own the object is locked in the "Preset" context, so a missing item
    // restricts here, unlike in PersistenceContext.
    if (metadata == nullptr || !metadata->GetTextItem("lock_context", list))
        list.Assign("Preset");
    return MatchesContextList(name, list.GetCString());
}

bool CDataModelPersistencyPolicy::IsPersistent(const Containers::IConstNamedAttributes* context,
                                               const IPersistencyMetadata* metadata) const
{
    if (metadata == nullptr)
        return true;
    double persistent = 0;
    // Only an item that is present and exactly 0 rules the object out; an absent item or another
    // number leaves the decision to the contexts.
    if (metadata->GetNumberItem("persistent", persistent) && persistent == 0.0)
        return false;
    return PersistenceContext(context, *metadata);
}

bool CDataModelPersistencyPolicy::CanRestore(const Containers::IConstNamedAttributes* context,
                                             const IPersistencyMetadata* metadata) const
{
    if (metadata == nullptr)
        return true;
    if (!IsPersistent(context, metadata))
        return false;
    double locked = 0;
    if (!metadata->GetNumberItem("locked", locked))
        return true;
    // Exactly 1 turns the lock on, and then just in matching contexts: with locked at 1 and no
    // lock_context, "Preset" is refused and "Project" restored.
    return locked == 1.0 ? !LockContext(context, metadata) : true;
}

bool CDataModelPersistencyPolicy::CanRestoreMetadataValue(const Containers::IConstNamedAttributes* context,
                                                          const IPersistencyMetadata* metadata, const char* name) const
{
    // The lock item itself is held back in a locking context, whatever its current value; other
    // items pass.
    if (!Core::StrEquals(name, "locked"))
        return true;
    return !LockContext(context, metadata);
}

bool CDataModelPersistencyPolicy::IsMetadataPersistent(const Containers::IConstNamedAttributes* attributes,
                                                       const Runtime::INamedObjectsFactory* metadata,
                                                       const char* name) const
{
    // The temporary lives until the call returns, so the pointer from Get can be used throughout
    // it.
    return CanRestoreMetadataValue(attributes, CMetadataItems(metadata).Get(), name);
}

bool CDataModelPersistencyPolicy::IsMetadataRestorable(const Containers::IConstNamedAttributes* attributes,
                                                       const Runtime::INamedObjectsFactory* metadata,
                                                       const char* name) const
{
    return IsMetadataPersistent(attributes, metadata, name);
}

bool CDataModelPersistencyPolicy::IsPersistent(const Containers::IConstNamedAttributes* attributes,
                                               const IConstObjectInfo* description) const
{
    return IsPersistent(attributes, CMetadataItems(description).Get());
}

bool CDataModelPersistencyPolicy::IsRestorable(const Containers::IConstNamedAttributes* attributes,
                                               const IConstObjectInfo* description) const
{
    return CanRestore(attributes, CMetadataItems(description).Get());
}

} // namespace Tessik::DataModel
