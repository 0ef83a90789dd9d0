// The metadata that a skin or the plug-in attaches to a model object: named items created on request.
// Kept small here for the descriptions that carry it; the data model's shared metadata implements it.
#pragma once

#include "core/Iterator.h"

namespace Tessik::Runtime {
class INamedObjectsFactory
{
public:
    // The object of that item serving that interface, or null; given back through ReleaseObject.
    virtual void* CreateObject(const char* name, const char* interfaceId, int reserved) const = 0;
    virtual bool ReleaseObject(void* object, const char* interfaceId) const = 0;
    // A new iterator over the item names (deleted by the caller), or null.
    virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
    // A new copy owned by the caller.
    virtual IClonableNamedObjectsFactory* Clone() const = 0;
};
} // namespace Tessik::Runtime
