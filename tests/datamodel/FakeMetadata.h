// A clonable metadata factory that counts its live copies, so tests see clones made and released.
#pragma once

#include "datamodel/NamedObjectsFactory.h"

namespace Tessik::Tests {

class CFakeMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CFakeMetadata(int value = 0) : tag(value) { ++live; }
    // A copy has to count itself, because the destructor lowers the count however the object was
    // made. The virtual bases are named here since the most derived class initialises them.
    CFakeMetadata(const CFakeMetadata& other)
        : Runtime::INamedObjectsFactory(), Runtime::IClonableNamedObjectsFactory(), tag(other.tag)
    {
        ++live;
    }
    ~CFakeMetadata() override { --live; }

    void* CreateObject(const char*, const char*, int) const override { return nullptr; }
    bool ReleaseObject(void*, const char*) const override { return false; }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CFakeMetadata(*this); }

    // Gives -1 for null as well as for another class, so tests should use other tags to tell a
    // real clone apart.
    static int TagOf(const Runtime::IClonableNamedObjectsFactory* metadata)
    {
        const auto* fake = dynamic_cast<const CFakeMetadata*>(metadata);
        return fake != nullptr ? fake->tag : -1;
    }

    int tag;
    // One count for the whole program: compare it with a value taken earlier or known to be zero.
    static inline int live = 0;
};

} // namespace Tessik::Tests
