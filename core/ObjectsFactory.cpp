#include "core/ObjectsFactory.h"

#include <memory>
#include <string>

namespace Tessik::Runtime {

namespace {

// The key of a pair: class identifier, "-", interface identifier.
std::string MakeKey(const char* classId, const char* interfaceId)
{
    std::string key(classId != nullptr ? classId : "");
    key += '-';
    key += interfaceId != nullptr ? interfaceId : "";
    return key;
}

} // namespace

CObjectsFactory::CObjectsFactory()
{
    Containers::PrepareHashMap(m_factories, 16);
}

CObjectsFactory::~CObjectsFactory()
{
    CoreUtilities::DeleteKeysAndClear(m_factories);
}

CObjectsFactory& CObjectsFactory::GetInstance()
{
    // Created by the first registration at load; destroyed at unload after every registration ran.
    static CObjectsFactory instance;
    return instance;
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    if (classId == nullptr || interfaceId == nullptr)
        return false;
    const std::string key = MakeKey(classId, interfaceId);
    if (m_factories.find(key.c_str()) != m_factories.end())
        return false;
    m_factories.emplace(Core::StrDuplicate(key.c_str()), factory);
    m_pairs.push_back(CPair{classId, interfaceId, factory});
    return true;
}

int CObjectsFactory::CheckRegistrations(int& created) const
{
    created = 0;
    for (const CPair& pair : m_pairs) {
        void* object = pair.factory != nullptr ? pair.factory->CreateObject(pair.classId, pair.interfaceId) : nullptr;
        if (object != nullptr && pair.factory->DeleteObject(pair.interfaceId, object))
            ++created;
    }
    return static_cast<int>(m_pairs.size());
}

bool CObjectsFactory::IsRegistered(const char* classId, const char* interfaceId) const
{
    if (classId == nullptr || interfaceId == nullptr)
        return false;
    return m_factories.find(MakeKey(classId, interfaceId).c_str()) != m_factories.end();
}

void* CObjectsFactory::CreateObject(const char* classId, const char* interfaceId)
{
    if (classId == nullptr || interfaceId == nullptr)
        return nullptr;
    auto it = m_factories.find(MakeKey(classId, interfaceId).c_str());
    if (it == m_factories.end() || it->second == nullptr)
        return nullptr;
    // The factory checks both identifiers again, so a key made ambiguous by a stray "-" creates nothing.
    return it->second->CreateObject(classId, interfaceId);
}

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    return CObjectsFactory::GetInstance().Register(classId, interfaceId, factory);
}

bool IsObjectRegistered(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().IsRegistered(classId, interfaceId);
}

void* CreateObject(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().CreateObject(classId, interfaceId);
}

} // namespace Tessik::Runtime

// The scalar types are registered with the registry itself, so any user of the registry links them in.
template class Tessik::Runtime::TStaticFactory<char, char>;
template class Tessik::Runtime::TStaticFactory<float, float>;
template class Tessik::Runtime::TStaticFactory<double, double>;
