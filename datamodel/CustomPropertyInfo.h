// The description of a custom property: an object description with a default property value, which is
// the empty value unless another description's default is assigned.
#pragma once

#include "datamodel/ObjectInfo.h"
#include "math/DynamicPropertyValue.h"

#include <memory>

namespace Tessik::DataModel::Objects {

class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
    virtual const IDynamicPropertyValue& GetDefaultValue() const = 0;
};

class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    explicit CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                                 const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
    CCustomPropertyInfo(const CCustomPropertyInfo& other);

    // Name, comment, metadata and default value; one notification.
    void Assign(const IConstCustomPropertyInfo& other);
    using CObjectInfo::Assign;
    CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);

    const IDynamicPropertyValue& GetDefaultValue() const override { return *m_defaultValue; }

private:
    std::unique_ptr<IDynamicPropertyValue> m_defaultValue;
};

} // namespace Tessik::DataModel::Objects
