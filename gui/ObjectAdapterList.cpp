#include "gui/ObjectAdapterList.h"

#include "core/Lock.h"

#include <algorithm>

namespace Tessik::GUI {

CObjectAdapterList& CObjectAdapterList::GetInstance()
{
    static CObjectAdapterList list;
    return list;
}

CObjectAdapterList::~CObjectAdapterList()
{
    ReleaseAll();
}

void CObjectAdapterList::Add(IObjectAdapter* adapter)
{
    Core::CLockGuard lock(m_lock);
    m_adapters.push_back(adapter);
}

void CObjectAdapterList::Remove(IObjectAdapter* adapter)
{
    Core::CLockGuard lock(m_lock);
    m_adapters.erase(std::remove(m_adapters.begin(), m_adapters.end(), adapter), m_adapters.end());
}

void CObjectAdapterList::ReleaseAll()
{
    Core::CLockGuard lock(m_lock);
    // An adapter that removes itself while it is detached or deleted must not disturb the walk.
    std::vector<IObjectAdapter*> adapters;
    adapters.swap(m_adapters);
    for (IObjectAdapter* adapter : adapters) {
        adapter->Detach();
        delete adapter;
    }
    m_adapters.clear();
}

} // namespace Tessik::GUI
