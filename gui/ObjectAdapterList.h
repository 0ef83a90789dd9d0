// The process-wide list of live object adapters: adapters that outlive their host are detached from
// the native windows they subclassed and deleted when the library unloads, so that no foreign window
// keeps a procedure pointing into unloaded code.
#pragma once

#include "core/CriticalSection.h"

#include <vector>

namespace Tessik::GUI {

class IObjectAdapter
{
public:
    // Restores the adapted window's own procedure and releases the adapter's hold on it.
    virtual void Detach() = 0;
    virtual ~IObjectAdapter() = default;
};

class CObjectAdapterList
{
public:
    static CObjectAdapterList& GetInstance();

    void Add(IObjectAdapter* adapter);
    // Removes every entry of the adapter.
    void Remove(IObjectAdapter* adapter);
    // Detaches and deletes every adapter still listed, in list order (what unloading does).
    void ReleaseAll();

    CObjectAdapterList() = default;
    ~CObjectAdapterList();
    CObjectAdapterList(const CObjectAdapterList&) = delete;
    CObjectAdapterList& operator=(const CObjectAdapterList&) = delete;

private:
    System::CCriticalSection m_lock;
    std::vector<IObjectAdapter*> m_adapters;
};

} // namespace Tessik::GUI
