/*
 * Answers interface requests for one metadata item by creating an object through the factory and
 * remembering it under the interface identifier. Repeated requests get the same object, which
 * stays in use until the destructor releases it.
 */
#include "datamodel/MetadataItemPersistentProxy.h"

#include "core/CStringUtils.h"

namespace Tessik::AppEngine {

CMetadataItemPersistentProxy::CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata,
                                                           const char* itemName)
    : m_itemName(itemName), m_metadata(&metadata)
{
    Containers::PrepareHashMap(m_interfaces, 16);
}

CMetadataItemPersistentProxy::~CMetadataItemPersistentProxy()
{
    // Objects go back before the keys are deleted, because ReleaseObject still needs the
    // identifier held in the key.
    for (auto& [id, object] : m_interfaces)
        if (object != nullptr)
            m_metadata->ReleaseObject(object, id);
    CoreUtilities::DeleteKeysAndClear(m_interfaces);
}

const void* CMetadataItemPersistentProxy::GetInterface(const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return nullptr;
    const auto found = m_interfaces.find(interfaceId);
    if (found != m_interfaces.end())
        return found->second;
    void* object = m_metadata->CreateObject(m_itemName.GetCString(), interfaceId, 0);
    // The map keeps its own duplicate of the identifier, which the destructor deletes.
    m_interfaces.emplace(Core::StrDuplicate(interfaceId), object);
    return object;
}

void* CMetadataItemPersistentProxy::GetInterface(const char* interfaceId)
{
    return const_cast<void*>(static_cast<const CMetadataItemPersistentProxy*>(this)->GetInterface(interfaceId));
}

} // namespace Tessik::AppEngine
