// Shared objects with an atomic reference count: the item deletes itself, and its object, at zero.
#pragma once

#include "core/CharString.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tessik::Core {

template <class T>
class IRefCountItem
{
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual std::int32_t GetRefCount() const = 0;
    virtual T GetItem() = 0;
    virtual ~IRefCountItem() = default;
};

// The item's hold on one heap object, deleted with the item (null allowed).
template <class T>
class OwnedPtr
{
public:
    explicit OwnedPtr(T* object = nullptr) : m_object(object) {}
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;

    T* Get() const { return m_object.get(); }

private:
    std::unique_ptr<T> m_object;
};

// How an item hands out its object as T: the object itself, or the text of a string.
template <class T, class O>
struct TRefCountItemAccess
{
    static T Get(O& object) { return object; }
};

template <>
struct TRefCountItemAccess<const char*, CCharString>
{
    static const char* Get(const CCharString& text) { return text.GetCString(); }
};

// T is the item type handed out (for instance const IFunction&); O is the owned object's type.
template <class T, class O>
class MTRefCountItem : public virtual IRefCountItem<T>
{
public:
    // The creator holds the first reference.
    explicit MTRefCountItem(O* object) : m_object(object) {}

    void AddRef() override { m_count.fetch_add(1, std::memory_order_relaxed); }

    void Release() override
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    std::int32_t GetRefCount() const override { return m_count.load(std::memory_order_relaxed); }
    T GetItem() override { return TRefCountItemAccess<T, O>::Get(*m_object.Get()); }
    O* GetObject() const { return m_object.Get(); }

protected:
    ~MTRefCountItem() override = default;

private:
    std::atomic<std::int32_t> m_count{1};
    OwnedPtr<O> m_object;
};

// Holds one reference; releases it when cleared, replaced or destroyed.
template <class T>
class RefCountItemPtr
{
public:
    RefCountItemPtr() = default;
    // Takes over a reference that the caller already holds.
    explicit RefCountItemPtr(IRefCountItem<T>* item) : m_item(item) {}
    RefCountItemPtr(const RefCountItemPtr& other) : m_item(other.m_item)
    {
        if (m_item != nullptr)
            m_item->AddRef();
    }
    RefCountItemPtr& operator=(const RefCountItemPtr& other)
    {
        Set(other.m_item);
        return *this;
    }
    ~RefCountItemPtr() { Clear(); }

    // The new item is referenced before the old one is released, so setting the held item is safe.
    void Set(IRefCountItem<T>* item)
    {
        if (item != nullptr)
            item->AddRef();
        IRefCountItem<T>* old = m_item;
        m_item = item;
        if (old != nullptr)
            old->Release();
    }

    void Clear()
    {
        IRefCountItem<T>* old = m_item;
        m_item = nullptr;
        if (old != nullptr)
            old->Release();
    }

    IRefCountItem<T>* Get() const { return m_item; }

private:
    IRefCountItem<T>* m_item = nullptr;
};

} // namespace Tessik::Core
