// Hands out thread-safe proxies of the named objects of a dictionary that lives on another thread: a
// consumer asks by name and interface identifier and gets a new proxy serving that interface, connected
// to the object through the source thread's invoker. Which proxy is built is decided by one process-wide
// table from interface identifier to a pair of create and destroy functions.
#pragma once

#include "core/DynamicObjectsDictionary.h"
#include "core/ThreadInvoker.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Tessik::DataModel::Objects {

class CNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory
{
public:
    // Neither is owned. The dictionary, the objects it hands out and the invoker must outlive every proxy.
    CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary* sourceDictionary,
                                System::IThreadInvoker* sourceInvoker);

    // A new proxy typed as the requested interface, owned by the caller, or null. The sink is the calling
    // thread's invoker through which proxies report changes; null makes them update on demand.
    void* CreateObject(const char* name, const char* interfaceId, System::IThreadInvoker* sink) const;
    // Deletes what CreateObject returned for the same identifier; false for an identifier it does not know.
    bool DestroyObject(void* object, const char* interfaceId) const;

    // The metadata form: no sink, so the proxies update on demand.
    void* CreateObject(const char* name, const char* interfaceId, int reserved) const override;
    bool ReleaseObject(void* object, const char* interfaceId) const override;
    // The source dictionary's identifiers, read on the calling thread.
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;

private:
    const Runtime::IConstDynamicObjectsDictionary* m_sourceDictionary;
    System::IThreadInvoker* m_sourceInvoker;
};

} // namespace Tessik::DataModel::Objects
