// Reads the items of a description's metadata as the persistency rules need them: numbers through the
// read-only parameter interface, texts through the read-only string interface. Every item object asked
// for is given back at once.
#pragma once

#include "core/CharString.h"
#include "core/TypeInfo.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/NamedObjectsFactory.h"
#include "datamodel/ObjectInfo.h"

#include <memory>

namespace Tessik::DataModel {

// Hands an object made by the metadata back to it.
template <class T>
struct CMetadataRelease
{
    const Runtime::INamedObjectsFactory* metadata;
    void operator()(T* object) const { metadata->ReleaseObject(object, Runtime::TypeIdOf<T>); }
};

template <class T>
using TMetadataObject = std::unique_ptr<T, CMetadataRelease<T>>;

// False when there is no metadata or no such item.
bool ReadMetadataNumber(const Runtime::INamedObjectsFactory* metadata, const char* name, double& value);
bool ReadMetadataText(const Runtime::INamedObjectsFactory* metadata, const char* name, Core::CCharString& value);

// The metadata of one description for the persistency policy; a null description or metadata has no items.
class CMetadataItems : public virtual IPersistencyMetadata
{
public:
    explicit CMetadataItems(const Runtime::INamedObjectsFactory* metadata) : m_metadata(metadata) {}
    explicit CMetadataItems(const IConstObjectInfo* description)
        : m_metadata(description != nullptr ? description->GetMetadata() : nullptr)
    {
    }

    const Runtime::INamedObjectsFactory* GetMetadata() const { return m_metadata; }
    // Null without metadata, as the policy expects for "no items".
    const IPersistencyMetadata* Get() const { return m_metadata != nullptr ? this : nullptr; }

    bool GetNumberItem(const char* name, double& value) const override
    {
        return ReadMetadataNumber(m_metadata, name, value);
    }
    bool GetTextItem(const char* name, Core::CCharString& value) const override
    {
        return ReadMetadataText(m_metadata, name, value);
    }

private:
    const Runtime::INamedObjectsFactory* m_metadata;
};

} // namespace Tessik::DataModel
