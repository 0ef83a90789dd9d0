// Objects that answer at run time for the interfaces added to them, by interface identifier. Everything that
// finds a model object by name asks the object found for the interface it needs.
#pragma once

#include "core/EventProvider.h"
#include "core/HashMap.h"
#include "core/Ownership.h"
#include "core/RefreshTime.h"
#include "core/TypeInfo.h"

#include <memory>

namespace Tessik::Runtime {

class IDynamicObject
{
public:
    // The implementation of the interface, typed as that interface; not owned by the caller. Null when absent.
    virtual void* GetInterface(const char* interfaceId) = 0;
    virtual const void* GetInterface(const char* interfaceId) const = 0;
    virtual ~IDynamicObject() = default;
};

// The typed form of GetInterface.
template <class T>
T* GetInterfaceOf(IDynamicObject& object)
{
    return static_cast<T*>(object.GetInterface(TTypeId<T>::Id));
}

template <class T>
const T* GetInterfaceOf(const IDynamicObject& object)
{
    return static_cast<const T*>(object.GetInterface(TTypeId<T>::Id));
}

class CDynamicObject : public virtual IDynamicObject
{
public:
    CDynamicObject();
    // The smallest power of two of at least bucketCount buckets, never fewer than 4.
    explicit CDynamicObject(int bucketCount);
    CDynamicObject(const CDynamicObject&) = delete;
    CDynamicObject& operator=(const CDynamicObject&) = delete;
    ~CDynamicObject() override;

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;

    // Takes the holder in every case: refused (null, empty or taken identifier) holders are destroyed at once,
    // deleting an owned implementation.
    bool AddInterface(Core::IVoid* holder, const char* interfaceId);

    // Adds an implementation under T's identifier, owned or not.
    template <class T>
    bool AddTypedInterface(T* implementation, bool owned)
    {
        return AddInterface(new Core::TOwnership<T>(implementation, owned), TTypeId<T>::Id);
    }

    bool AddRefreshTime(Core::IRefreshTime* implementation, bool owned)
    {
        return AddTypedInterface(implementation, owned);
    }

    bool AddEventProvider(Core::IEventProvider* implementation, bool owned)
    {
        return AddTypedInterface(implementation, owned);
    }

    std::size_t GetBucketCount() const { return m_interfaces.bucket_count(); }

private:
    Containers::THashMap<std::unique_ptr<Core::IVoid>> m_interfaces;
};

} // namespace Tessik::Runtime

template <>
struct Tessik::Runtime::TTypeId<Tessik::Runtime::IDynamicObject>
{
    static constexpr char Id[] = "{D8677D56-C42F-4831-BB39-F0F1036244A9}";
    static constexpr char Name[] = "Runtime::IDynamicObject";
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::Core::IEventProvider>
{
    static constexpr char Id[] = "{BC06277B-720E-490E-A863-C52138618F0B}";
    static constexpr char Name[] = "IEventProvider";
};
