// The process-wide registry that creates objects from a class identifier and the identifier of the interface
// they are handed out through. Readers of saved data re-create objects through it; every creatable class is
// registered at load by a TStaticFactory.
#pragma once

#include "core/HashMap.h"
#include "core/TypeInfo.h"

#include <cstring>
#include <vector>

namespace Tessik::Runtime {

class IObjectFactory
{
public:
    // A new object as a pointer to its interface part, or null.
    virtual void* CreateObject(const char* classId, const char* interfaceId) = 0;
    // Deletes an object it made, handed over through the interface named; false when it cannot.
    virtual bool DeleteObject(const char* /*interfaceId*/, void* /*object*/) { return false; }
    virtual ~IObjectFactory() = default;
};

namespace Detail {
inline bool SameId(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}
} // namespace Detail

// Creates a default-constructed C handed out as I; value-initialised, so the scalar types start at zero.
template <class C, class I>
class TObjectFactory : public virtual IObjectFactory
{
public:
    // Deletes through I only when asked with I's identifier.
    bool DeleteObject(const char* interfaceId, void* object) override
    {
        if (!Detail::SameId(interfaceId, TTypeId<I>::Id))
            return false;
        delete static_cast<I*>(object);
        return true;
    }

    void* CreateObject(const char* classId, const char* interfaceId) override
    {
        if (!Detail::SameId(classId, TTypeId<C>::Id) || !Detail::SameId(interfaceId, TTypeId<I>::Id))
            return nullptr;
        I* object = new C();
        return object;
    }
};

class CObjectsFactory : public virtual IObjectFactory
{
public:
    static CObjectsFactory& GetInstance();

    // False, leaving the first factory in place, when the pair is already registered.
    bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);
    bool IsRegistered(const char* classId, const char* interfaceId) const;
    void* CreateObject(const char* classId, const char* interfaceId) override;
    // Asks every registered factory for its object and deletes it again: the number of pairs registered, and
    // in created the number whose factory made and deleted an object.
    int CheckRegistrations(int& created) const;

    ~CObjectsFactory() override;

private:
    CObjectsFactory();

    Containers::THashMap<IObjectFactory*> m_factories;
    struct CPair
    {
        const char* classId;
        const char* interfaceId;
        IObjectFactory* factory;
    };
    // In registration order; the identifiers are the registrations' own static texts.
    std::vector<CPair> m_pairs;
};

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);
bool IsObjectRegistered(const char* classId, const char* interfaceId);
void* CreateObject(const char* classId, const char* interfaceId);

// Registration of one pair at load. The registering source file instantiates it explicitly:
//   template class Tessik::Runtime::TStaticFactory<CMyClass, IMyInterface>;
// which runs the initialiser of `registered` when the module loads.
template <class C, class I>
class TStaticFactory
{
public:
    __attribute__((visibility("default"))) static const bool registered;

    static IObjectFactory* GetFactory()
    {
        static TObjectFactory<C, I> factory;
        return &factory;
    }
};

template <class C, class I>
const bool TStaticFactory<C, I>::registered = RegisterObjectFactory(TTypeId<C>::Id, TTypeId<I>::Id, GetFactory());

} // namespace Tessik::Runtime
