// Whether a model object's value refers to something outside it (its metadata item "is_reference" is above
// 0): restoring such an object updates a copy of its current value instead of building a new one.
#pragma once

#include "datamodel/MetadataItems.h"
#include "datamodel/ObjectInfo.h"

namespace Tessik::Serialization {

inline bool IsReferenceObject(const DataModel::IConstObjectInfo* description)
{
    double value = 0;
    return description != nullptr && DataModel::ReadMetadataNumber(description->GetMetadata(), "is_reference", value) &&
           value > 0;
}

} // namespace Tessik::Serialization
