// Saving and restoring one model object's value through a single typed value holder; an object's dynamic
// object answers these for the code that saves or restores a whole dictionary.
#pragma once

#include "core/TypeInfo.h"
#include "serialization/DataHolder.h"

namespace Tessik::Serialization {

class IValueSerialize
{
public:
    virtual bool Serialize(IWriteDataHolder& holder) const = 0;
    virtual ~IValueSerialize() = default;
};

class IValueDeSerialize
{
public:
    virtual bool DeSerialize(IReadDataHolder& holder) = 0;
    virtual ~IValueDeSerialize() = default;
};

class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize
{};

} // namespace Tessik::Serialization

template <>
struct Tessik::Runtime::TTypeId<Tessik::Serialization::IValueSerialize>
{
    static constexpr char Id[] = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";
    static constexpr char Name[] = "IValueSerialize";
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Serialization::IValueDeSerialize>
{
    static constexpr char Id[] = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";
    static constexpr char Name[] = "IValueDeSerialize";
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::Serialization::IValueSerializable>
{
    static constexpr char Id[] = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
    static constexpr char Name[] = "IValueSerializable";
};
