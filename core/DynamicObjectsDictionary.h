// Objects by text identifier, owned or not, with events for every addition and removal. A loaded skin, its
// scripts and widgets find model objects through such a dictionary.
#pragma once

#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "core/HashMap.h"
#include "core/Iterator.h"
#include "core/MessageLog.h"
#include "core/Ownership.h"

#include <memory>
#include <type_traits>

namespace Tessik::Runtime {

class IConstDynamicObjectsDictionary
{
public:
    struct Entry
    {
        const char* id;
        IDynamicObject* object;
    };
    using EntryEvent = Core::TIArgEventProvider<const Entry&>;

    virtual IDynamicObject* GetObject(const char* id) const = 0;
    virtual Containers::IIterator<IDynamicObject>* CreateObjectsIterator() = 0;
    virtual Containers::IConstIterator<IDynamicObject>* CreateConstObjectsIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* CreateIdsIterator() const = 0;
    virtual EntryEvent& GetObjectAddedEvent() = 0;
    virtual EntryEvent& GetObjectRemovedEvent() = 0;
    virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    virtual void Clear() = 0;
    // Refuses a null, empty or taken identifier; an owned object is then deleted at once.
    virtual bool AddObject(const char* id, IDynamicObject* object, bool owned) = 0;
    virtual void RemoveObject(const char* id) = 0;
};

class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary,
                                  public virtual IConstDynamicObjectsDictionary
{
public:
    CDynamicObjectsDictionary();
    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;
    ~CDynamicObjectsDictionary() override;

    // Removes the entry without deleting the object; the caller takes over the dictionary's ownership.
    virtual IDynamicObject* DetachObject(const char* id, bool& owned);

    IDynamicObject* GetObject(const char* id) const override;
    Containers::IIterator<IDynamicObject>* CreateObjectsIterator() override;
    Containers::IConstIterator<IDynamicObject>* CreateConstObjectsIterator() const override;
    Containers::IConstValueIterator<const char*>* CreateIdsIterator() const override;
    EntryEvent& GetObjectAddedEvent() override { return m_added; }
    EntryEvent& GetObjectRemovedEvent() override { return m_removed; }

    void Clear() override;
    bool AddObject(const char* id, IDynamicObject* object, bool owned) override;
    void RemoveObject(const char* id) override;

    using Table = Containers::THashMap<std::unique_ptr<Core::TOwnership<IDynamicObject>>>;

private:
    Table m_entries;
    Core::TArgEventProvider<const Entry&> m_added;
    Core::TArgEventProvider<const Entry&> m_removed;
};

// Finds an object and asks it for interface T, logging a missing object or a wrong type (type name such as
// "string", "param", "property", "object") to the log when one is given.
template <class T>
T* FindTypedObject(const IConstDynamicObjectsDictionary& dictionary, const char* id, Core::IMessageLog* log,
                   const char* typeName);

void LogUnknownObject(Core::IMessageLog* log, const char* id);
void LogWrongObjectType(Core::IMessageLog* log, const char* id, const char* typeName);

template <class T>
T* FindTypedObject(const IConstDynamicObjectsDictionary& dictionary, const char* id, Core::IMessageLog* log,
                   const char* typeName)
{
    IDynamicObject* object = dictionary.GetObject(id);
    if (object == nullptr) {
        LogUnknownObject(log, id);
        return nullptr;
    }
    if constexpr (std::is_same_v<std::remove_const_t<T>, IDynamicObject>) {
        return object;
    } else {
        if (T* result = static_cast<T*>(object->GetInterface(TTypeId<std::remove_const_t<T>>::Id)))
            return result;
        LogWrongObjectType(log, id, typeName);
        return nullptr;
    }
}

// Calls visit (identifier, object) for every entry, in the dictionary's order.
template <class F>
void ForEachEntry(IConstDynamicObjectsDictionary& dictionary, F visit)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(dictionary.CreateIdsIterator());
    const std::unique_ptr<Containers::IIterator<IDynamicObject>> objects(dictionary.CreateObjectsIterator());
    if (ids == nullptr || objects == nullptr)
        return;
    for (ids->GoToFirst(), objects->GoToFirst(); !ids->IsEnd() && !objects->IsEnd();
         ids->GoToNext(), objects->GoToNext())
        visit(ids->GetValue(), objects->GetCurrent());
}

} // namespace Tessik::Runtime

namespace Tessik::CoreUtilities {

// Keeps a listener registered with a provider exactly as long as the helper lives.
class CCallbackHelper
{
public:
    CCallbackHelper(Core::IEventProvider& provider, Core::INotify& listener)
        : m_provider(provider), m_listener(listener)
    {
        m_provider.AddListener(m_listener);
    }
    ~CCallbackHelper() { m_provider.RemoveListener(&m_listener); }
    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;

private:
    Core::IEventProvider& m_provider;
    Core::INotify& m_listener;
};

} // namespace Tessik::CoreUtilities
