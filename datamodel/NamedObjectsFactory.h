// Factories of named objects: the form in which object descriptions carry their metadata items.
#pragma once

#include "core/Iterator.h"

namespace Tessik::Runtime {

class INamedObjectsFactory
{
public:
    // A new object of the named item answering the interface, owned by the caller, or null. flag is passed on
    // to the maker of the object (0 in every call of the system).
    virtual void* CreateObject(const char* name, const char* interfaceId, int flag) = 0;
    // Takes back an object that CreateObject gave.
    virtual bool ReleaseObject(void* object, const char* interfaceId) = 0;
    // A new iterator over the item names, owned by the caller, or null.
    virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() = 0;
    virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
    virtual IClonableNamedObjectsFactory* Clone() const = 0;
};

} // namespace Tessik::Runtime
