/*
 * Maps interface identifiers to holders, through which both GetInterface overloads reach the
 * implementation. Each key is a private copy of the identifier made on insertion, so the
 * destructor must release keys as well as entries.
 */
#include "core/DynamicObject.h"

namespace Tessik::Runtime {

namespace {

std::size_t BucketsFor(int requested)
{
    // Doubles from 4 until the request fits: 5 gives 8, while 0 or a negative request stays at 4.
    std::size_t buckets = 4;
    while (requested > 0 && buckets < static_cast<std::size_t>(requested))
        buckets *= 2;
    return buckets;
}

} // namespace

CDynamicObject::CDynamicObject() : CDynamicObject(0)
{
}

CDynamicObject::CDynamicObject(int bucketCount)
{
    m_interfaces.max_load_factor(1.0f);
    // Boost picks its own bucket counts; the requested power of two is the lower bound.
    m_interfaces.rehash(BucketsFor(bucketCount));
}

CDynamicObject::~CDynamicObject()
{
    CoreUtilities::DeleteKeysAndClear(m_interfaces);
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
    if (interfaceId == nullptr)
        return nullptr;
    auto it = m_interfaces.find(interfaceId);
    return it == m_interfaces.end() ? nullptr : it->second->Get();
}

const void* CDynamicObject::GetInterface(const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return nullptr;
    auto it = m_interfaces.find(interfaceId);
    // A const unique_ptr still yields a non-const holder; the cast selects the const Get.
    return it == m_interfaces.end() ? nullptr : static_cast<const Core::IVoid*>(it->second.get())->Get();
}

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId)
{
    // Taken over before any check, so a refusal destroys the holder on return.
    std::unique_ptr<Core::IVoid> owned(holder);
    if (interfaceId == nullptr || *interfaceId == 0 || m_interfaces.find(interfaceId) != m_interfaces.end())
        return false;
    m_interfaces.emplace(Core::StrDuplicate(interfaceId), std::move(owned));
    return true;
}

} // namespace Tessik::Runtime
