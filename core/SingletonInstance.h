// A handle on one process-wide object shared by every handle of the same instantiation: the first
// acquisition creates it, the release of the last handle deletes it. Tag keeps owners of different kinds
// apart, so each kind gets its own object.
#pragma once

#include "core/Lock.h"

#include <memory>

namespace Tessik::System {

template <class T, class Tag, class L>
class TSingletonInstance
{
public:
    TSingletonInstance() = default;
    TSingletonInstance(const TSingletonInstance&) = delete;
    TSingletonInstance& operator=(const TSingletonInstance&) = delete;
    ~TSingletonInstance() { Release(); }

    T* Acquire()
    {
        if (m_cached != nullptr)
            return m_cached;
        Record& record = GetRecord();
        Core::CLockGuard guard(record.lock);
        if (record.count++ == 0)
            record.object = new T();
        m_cached = record.object;
        return m_cached;
    }

    // The last release deletes the object, outside any static destructor: owners release before unload.
    void Release()
    {
        if (m_cached == nullptr)
            return;
        Record& record = GetRecord();
        std::unique_ptr<T> doomed;
        {
            Core::CLockGuard guard(record.lock);
            if (--record.count == 0) {
                doomed.reset(record.object);
                record.object = nullptr;
            }
        }
        m_cached = nullptr;
    }

    T* Get() const { return m_cached; }

    // Handles held in the process (for tests).
    static int GetCount()
    {
        Record& record = GetRecord();
        Core::CLockGuard guard(record.lock);
        return record.count;
    }

private:
    struct Record
    {
        T* object = nullptr;
        int count = 0;
        L lock;
    };
    // Never destroyed: a handle may still be taken or released while the process runs its exit handlers.
    static Record& GetRecord()
    {
        static Record& record = *new Record;
        return record;
    }

    T* m_cached = nullptr;
};

} // namespace Tessik::System
