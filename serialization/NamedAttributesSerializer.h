// Saves and restores a dictionary of name and value texts as the list value "namedValues" whose elements
// "item0", "item1", ... (count "itemCount") each hold a "name" and a "value", sorted by name.
#pragma once

#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::Serialization {

class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(const Containers::IConstNamedAttributes* attributes) : m_attributes(attributes)
    {
    }
    bool Serialize(IWriteDataStream& stream) const override;

private:
    const Containers::IConstNamedAttributes* m_attributes;
};

class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Containers::INamedAttributes* attributes) : m_attributes(attributes) {}
    // Clears the dictionary, then sets the pairs read; an incremental stream updates the current pairs.
    bool DeSerialize(IReadDataStream& stream) override;

private:
    Containers::INamedAttributes* m_attributes;
};

// An attribute set that saves and restores itself in the same form.
class CSerializableNamedAttributes : public Containers::CNamedAttributes, public virtual ISerializable
{
public:
    using Containers::CNamedAttributes::CNamedAttributes;

    bool Serialize(IWriteDataStream& stream) const override
    {
        return CNamedAttributesSerializer(this).Serialize(stream);
    }
    bool DeSerialize(IReadDataStream& stream) override
    {
        return CNamedAttributesDeSerializer(this).DeSerialize(stream);
    }
};

} // namespace Tessik::Serialization
