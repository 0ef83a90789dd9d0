// One named item of an object's metadata seen as a dynamic object, so that a saved model state can store and
// apply metadata items with the same procedure as model objects.
#pragma once

#include "core/CharString.h"
#include "core/DynamicObject.h"
#include "core/HashMap.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Tessik::AppEngine {

class CMetadataItemPersistentProxy : public virtual Runtime::IDynamicObject
{
public:
    // The metadata is not owned and must outlive the proxy.
    CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata, const char* itemName);
    CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
    CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;
    // Gives every object obtained back to the metadata.
    ~CMetadataItemPersistentProxy() override;

    // Each interface is asked of the metadata once; null answers are remembered too.
    const void* GetInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;

private:
    mutable Containers::THashMap<void*> m_interfaces;
    Core::CCharString m_itemName;
    const Runtime::INamedObjectsFactory* m_metadata;
};

} // namespace Tessik::AppEngine
