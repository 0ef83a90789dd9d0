// Decides, from an object's metadata and the stream's "ApplicativeContext" attribute, whether the object is
// saved and whether a restore may change it. The metadata items read are "persistent" and "locked" (numbers)
// and "persistence_context" and "lock_context" (";"-separated context lists).
#pragma once

#include "core/CharString.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::Runtime {
class INamedObjectsFactory;
}

namespace Tessik::DataModel {

class IConstObjectInfo;

// Which model objects and metadata items a stream with these attributes saves and restores. A null
// description or metadata has no items.
class IDataModelPersistencyPolicy
{
public:
    virtual bool IsMetadataPersistent(const Containers::IConstNamedAttributes* attributes,
                                      const Runtime::INamedObjectsFactory* metadata, const char* name) const = 0;
    // The answer of IsMetadataPersistent.
    virtual bool IsMetadataRestorable(const Containers::IConstNamedAttributes* attributes,
                                      const Runtime::INamedObjectsFactory* metadata, const char* name) const = 0;
    virtual bool IsPersistent(const Containers::IConstNamedAttributes* attributes,
                              const IConstObjectInfo* description) const = 0;
    virtual bool IsRestorable(const Containers::IConstNamedAttributes* attributes,
                              const IConstObjectInfo* description) const = 0;
    virtual ~IDataModelPersistencyPolicy() = default;
};

// The metadata items as the policy reads them; the data model answers them from a description's metadata
// (its read-only parameter and string items). Each returns false when the item is absent.
class IPersistencyMetadata
{
public:
    virtual bool GetNumberItem(const char* name, double& value) const = 0;
    virtual bool GetTextItem(const char* name, Core::CCharString& value) const = 0;
    virtual ~IPersistencyMetadata() = default;
};

class CDataModelPersistencyPolicy : public virtual IDataModelPersistencyPolicy
{
public:
    static const CDataModelPersistencyPolicy& GetInstance();

    bool IsMetadataPersistent(const Containers::IConstNamedAttributes* attributes,
                              const Runtime::INamedObjectsFactory* metadata, const char* name) const override;
    bool IsMetadataRestorable(const Containers::IConstNamedAttributes* attributes,
                              const Runtime::INamedObjectsFactory* metadata, const char* name) const override;
    bool IsPersistent(const Containers::IConstNamedAttributes* attributes,
                      const IConstObjectInfo* description) const override;
    bool IsRestorable(const Containers::IConstNamedAttributes* attributes,
                      const IConstObjectInfo* description) const override;

    // A null context or metadata stands for "none" (no attributes, no description or no metadata).
    bool CanRestoreMetadataValue(const Containers::IConstNamedAttributes* context, const IPersistencyMetadata* metadata,
                                 const char* name) const;
    bool IsPersistent(const Containers::IConstNamedAttributes* context, const IPersistencyMetadata* metadata) const;
    bool CanRestore(const Containers::IConstNamedAttributes* context, const IPersistencyMetadata* metadata) const;

    // "-a;b" matches any context but a and b; "+a;b" and "a;b" match a and b (whole words).
    static bool MatchesContextList(const char* context, const char* list);

private:
    CDataModelPersistencyPolicy() = default;
    ~CDataModelPersistencyPolicy() override = default;

    static bool PersistenceContext(const Containers::IConstNamedAttributes* context,
                                   const IPersistencyMetadata& metadata);
    static bool LockContext(const Containers::IConstNamedAttributes* context, const IPersistencyMetadata* metadata);
};

} // namespace Tessik::DataModel
