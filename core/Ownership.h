// An object handed between owners travels with an owned flag; the holder deletes it only when it owns it.
#pragma once

#include <memory>

namespace Tessik::Core {

class IDestroy
{
public:
    virtual ~IDestroy() = default;
};

class IVoid : public virtual IDestroy
{
public:
    virtual void* Get() = 0;
    virtual const void* Get() const = 0;
};

template <class T>
class TOwnership : public virtual IVoid
{
public:
    TOwnership() = default;
    TOwnership(T* object, bool owned) : m_object(object), m_owned(owned) {}
    TOwnership(const TOwnership&) = delete;
    TOwnership& operator=(const TOwnership&) = delete;
    ~TOwnership() override { Reset(); }

    void* Get() override { return const_cast<void*>(static_cast<const void*>(m_object)); }
    const void* Get() const override { return m_object; }
    T* GetObject() const { return m_object; }
    bool IsOwned() const { return m_owned; }

    // Setting the object already held only changes the flag.
    void Set(T* object, bool owned)
    {
        if (m_owned && m_object != nullptr && m_object != object)
            delete m_object;
        m_object = object;
        m_owned = owned;
    }

    // Gives up the object without deleting it.
    T* Release()
    {
        T* object = m_object;
        m_object = nullptr;
        m_owned = true;
        return object;
    }

    void Reset()
    {
        if (m_owned && m_object != nullptr)
            delete m_object;
        m_object = nullptr;
        m_owned = true;
    }

private:
    T* m_object = nullptr;
    bool m_owned = true;
};

// An object handed over with an owned flag, taken into an owner: the object when owned, nothing when it
// stays with whoever handed it over.
template <class T>
std::unique_ptr<T> AdoptIfOwned(T* object, bool owned)
{
    return std::unique_ptr<T>(owned ? object : nullptr);
}

} // namespace Tessik::Core
