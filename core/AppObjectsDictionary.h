// The application's objects dictionary: the plain dictionary plus a message log that hears of refused
// identifiers.
#pragma once

#include "core/DynamicObjectsDictionary.h"

namespace Tessik::AppEngine {

// Wraps a plain objects dictionary and forwards lookup, iteration, detaching, removal and events
// to it unchanged. Adding also goes to the inner dictionary first, and the log is used only when
// that call returns false. The read-only interface carries the log accessors, so code that cannot
// add objects can still swap the log. Virtual inheritance keeps one shared copy of the read-only
// base under the writable interface.
class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
    // Returns the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    virtual Core::IMessageLog* GetMessageLog() const = 0;
};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary
{};

class CAppObjectsDictionary : public virtual IAppObjectsDictionary
{
public:
    explicit CAppObjectsDictionary(Core::IMessageLog* log) : m_log(log) {}

    virtual Runtime::IDynamicObject* DetachObject(const char* id, bool& owned)
    {
        return m_inner.DetachObject(id, owned);
    }

    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    Core::IMessageLog* GetMessageLog() const override { return m_log; }

    Runtime::IDynamicObject* GetObject(const char* id) const override { return m_inner.GetObject(id); }
    Containers::IIterator<Runtime::IDynamicObject>* CreateObjectsIterator() override
    {
        return m_inner.CreateObjectsIterator();
    }
    Containers::IConstIterator<Runtime::IDynamicObject>* CreateConstObjectsIterator() const override
    {
        return m_inner.CreateConstObjectsIterator();
    }
    Containers::IConstValueIterator<const char*>* CreateIdsIterator() const override
    {
        return m_inner.CreateIdsIterator();
    }
    // Hands out the inner dictionary's own event, so handlers are attached there and this class
    // raises nothing itself.
    EntryEvent& GetObjectAddedEvent() override { return m_inner.GetObjectAddedEvent(); }
    EntryEvent& GetObjectRemovedEvent() override { return m_inner.GetObjectRemovedEvent(); }

    void Clear() override { m_inner.Clear(); }
    bool AddObject(const char* id, Runtime::IDynamicObject* object, bool owned) override;
    void RemoveObject(const char* id) override { m_inner.RemoveObject(id); }

private:
    Runtime::CDynamicObjectsDictionary m_inner;
    // Not deleted here, so the log must outlive this object or be replaced through SetMessageLog
    // first; with null, a refused add is reported by the return value alone.
    Core::IMessageLog* m_log;
};

} // namespace Tessik::AppEngine
