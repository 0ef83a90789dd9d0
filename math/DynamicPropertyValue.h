// The polymorphic value of a custom property.
#pragma once

#include "core/DynamicObject.h"
#include "core/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Tessik::DataModel::Objects {

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject,
                              public virtual Serialization::ISerializable,
                              public virtual Serialization::ITypeSerializable
{
public:
    static constexpr char InterfaceId[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

    virtual IDynamicPropertyValue* Clone() const = 0;
    // Implementations ask `other` for an interface of their own class.
    virtual bool Equals(const IDynamicPropertyValue& other) const = 0;
};

} // namespace Tessik::DataModel::Objects

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IDynamicPropertyValue>
{
    static constexpr const char* Id = Tessik::DataModel::Objects::IDynamicPropertyValue::InterfaceId;
};
