// The custom-property value that holds nothing: the default of a property that declares no value.
#pragma once

#include "math/DynamicPropertyValue.h"

namespace Tessik::DataModel::Objects {

class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

    void* GetInterface(const char* id) override;
    const void* GetInterface(const char* id) const override;
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CEmptyDynamicPropertyValue(); }
    bool Equals(const IDynamicPropertyValue& other) const override;
};

} // namespace Tessik::DataModel::Objects
