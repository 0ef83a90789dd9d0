#include "math/EmptyDynamicPropertyValue.h"

#include <cstring>

namespace Tessik::DataModel::Objects {

const void* CEmptyDynamicPropertyValue::GetInterface(const char* id) const
{
    // Answers for its class identifier only, so that only another empty value is equal to it.
    if (id && std::strcmp(id, ClassId) == 0)
        return static_cast<const CEmptyDynamicPropertyValue*>(this);
    return nullptr;
}

void* CEmptyDynamicPropertyValue::GetInterface(const char* id)
{
    return const_cast<void*>(static_cast<const CEmptyDynamicPropertyValue*>(this)->GetInterface(id));
}

bool CEmptyDynamicPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    return other.GetInterface(ClassId) != nullptr;
}

} // namespace Tessik::DataModel::Objects
