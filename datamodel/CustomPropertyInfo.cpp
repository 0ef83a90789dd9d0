/*
 * Keeps a default value of its own by cloning, so a description never shares that value with the
 * one it was copied from.
 */
#include "datamodel/CustomPropertyInfo.h"

#include "math/EmptyDynamicPropertyValue.h"

namespace Tessik::DataModel::Objects {

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment,
                                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), m_defaultValue(new CEmptyDynamicPropertyValue())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_defaultValue(other.GetDefaultValue().Clone())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : CCustomPropertyInfo(static_cast<const IConstCustomPropertyInfo&>(other))
{
}

void CCustomPropertyInfo::Assign(const IConstCustomPropertyInfo& other)
{
    // Cloned before anything changes: a clone that throws leaves this description as it was, and
    // self-assignment still reads a live value.
    std::unique_ptr<IDynamicPropertyValue> value(other.GetDefaultValue().Clone());
    CopyAllQuietly(other);
    m_defaultValue = std::move(value);
    // Sent last, so listeners already see the new default value.
    NotifyInfoChanged();
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other)
{
    Assign(static_cast<const IConstCustomPropertyInfo&>(other));
    return *this;
}

} // namespace Tessik::DataModel::Objects
